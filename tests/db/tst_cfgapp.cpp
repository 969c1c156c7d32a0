// The interface settings row: created on first use, read and written whole.
#include "support/AmbienteTeste.h"

#include "db/CfgApp.h"
#include "db/DbLocal.h"

#include <QSqlQuery>

namespace {

// Gives -1 when the query itself fails, so a missing table is not mistaken for an empty one, which
// gives 0.
int linhas()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM cfg_app")) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TesteCfgApp : public QObject {
    Q_OBJECT

private slots:
    // The DELETE starts every test with no settings row, whatever opening the database left there,
    // so a row counted later comes from the CfgApp calls.
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("DELETE FROM cfg_app")));
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    void primeiraLeituraCriaALinha()
    {
        const CfgApp cfg = CfgApp::carregar();
        QCOMPARE(cfg.tema, QStringLiteral("claro"));
        QCOMPARE(cfg.janelaLargura, 1024);
        QCOMPARE(cfg.janelaAltura, 768);
        QCOMPARE(cfg.janelaPosX, -1);
        QCOMPARE(cfg.janelaPosY, -1);
        QCOMPARE(linhas(), 1);
        // The second read must find the row that the first one made; inserting again would give 2.
        CfgApp::carregar();
        QCOMPARE(linhas(), 1);
    }

    // With no read first, the saves themselves must cope with the missing row. The theme is saved
    // second and must leave the position (40, 60) and size (1200 x 800) as they were.
    void salvarAntesDeLer()
    {
        CfgApp::salvarJanela(40, 60, 1200, 800);
        CfgApp::salvarTema(QStringLiteral("grafite"));
        const CfgApp cfg = CfgApp::carregar();
        QCOMPARE(cfg.tema, QStringLiteral("grafite"));
        QCOMPARE(cfg.janelaPosX, 40);
        QCOMPARE(cfg.janelaPosY, 60);
        QCOMPARE(cfg.janelaLargura, 1200);
        QCOMPARE(cfg.janelaAltura, 800);
        QCOMPARE(linhas(), 1);
    }
};

ORVELA_TESTE_MAIN(TesteCfgApp)
#include "tst_cfgapp.moc"
