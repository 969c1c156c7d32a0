/*
 * Checks that a Transacao undoes its work when it ends unconfirmed, keeps it once confirmed and
 * stays inactive inside another one; init() removes the 'teste' rows first, so that contar()
 * starts from zero in each test.
 */
#include "support/AmbienteTeste.h"

#include "db/DbLocal.h"
#include "db/Transacao.h"

#include <QApplication>
#include <QSqlQuery>

namespace {

int contar()
{
    // The -1 keeps a failed query from passing for a count of zero.
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE nome = 'teste'"));
    return q.next() ? q.value(0).toInt() : -1;
}

bool inserir()
{
    return QSqlQuery().exec(
        QStringLiteral("INSERT INTO feriados (nome, dia, mes, ativo) VALUES ('teste', 1, 2, 1)"));
}

} // namespace

class TesteTransacao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(DbLocal::abrir()); }
    void init() { QSqlQuery().exec(QStringLiteral("DELETE FROM feriados WHERE nome = 'teste'")); }

    void semConfirmarDesfaz()
    {
        {
            // The inner braces end the transaction before contar() reads the table.
            Transacao t;
            QVERIFY(t.ativa());
            QVERIFY(inserir());
        }
        QCOMPARE(contar(), 0);
    }

    void confirmadaFica()
    {
        Transacao t(QSqlDatabase::database(), true);
        QVERIFY(inserir());
        QVERIFY(t.confirmar());
        QCOMPARE(contar(), 1);
    }

    void dentroDeOutraNaoComeca()
    {
        Transacao externa;
        Transacao interna;
        QVERIFY(!interna.ativa());
        QString erro;
        QVERIFY(!interna.confirmar(&erro));
        QVERIFY(!erro.isEmpty());
        QVERIFY(externa.ativa());
    }
};

ORVELA_TESTE_MAIN(TesteTransacao)
#include "tst_transacao.moc"
