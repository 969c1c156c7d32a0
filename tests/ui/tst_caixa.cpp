// Where a save dialog opens: the path the screen proposes when its folder
// exists, else the home folder with the same file name (a dialog given a
// folder that does not exist would open in the program's working folder).
#include "support/AmbienteTeste.h"

#include "ui/Caixa.h"

#include <QDir>
#include <QStandardPaths>

class TesteCaixa : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Caixa::limpar(); }

    void pastaProposta_data()
    {
        // "~/" stands for the home folder.
        QTest::addColumn<QString>("sugerido");
        QTest::addColumn<bool>("criarPasta");
        QTest::addColumn<QString>("proposto");
        QTest::newRow("pasta que existe") << "~/Documentos/recibos.csv" << true << "~/Documentos/recibos.csv";
        QTest::newRow("pasta que não existe") << "~/Documentos/recibos.csv" << false << "~/recibos.csv";
        QTest::newRow("só o nome") << "recibos.csv" << false << "~/recibos.csv";
        QTest::newRow("sem nada") << "" << false << "";
    }
    void pastaProposta()
    {
        QFETCH(QString, sugerido);
        QFETCH(bool, criarPasta);
        QFETCH(QString, proposto);
        const QDir casa = QDir::home();
        const auto caminho = [&casa](const QString& texto) {
            return texto.startsWith(QLatin1String("~/")) ? casa.filePath(texto.mid(2)) : texto;
        };
        const QString pasta = casa.filePath(QStringLiteral("Documentos"));
        QDir(pasta).removeRecursively();
        if (criarPasta)
            QVERIFY(casa.mkpath(QStringLiteral("Documentos")));

        Caixa::arquivoParaSalvar(nullptr, QStringLiteral("Exportar planilha"), caminho(sugerido),
            QStringLiteral("Planilha CSV (*.csv)"));
        const QList<Caixa::DialogoArquivo> vistos = Caixa::dialogosDeArquivo();
        QCOMPARE(vistos.size(), 1);
        QCOMPARE(vistos.first().caminho, caminho(proposto));
        // The folder the screen wanted is not made behind the user's back.
        QCOMPARE(QFileInfo::exists(pasta), criarPasta);
    }
};

ORVELA_TESTE_MAIN(TesteCaixa)
#include "tst_caixa.moc"
