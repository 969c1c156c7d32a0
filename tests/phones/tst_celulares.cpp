/*
 * Checks the storage of paired phones and the separate map of what each phone may change. Pairings
 * are saved, listed and removed through the database, with the clock moved to control their order.
 * Permissions come from lists handed to sincronizarCelulares, whose result tells whether the map
 * changed. That map outlives a test's database, so cleanup has to empty it.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "app/Relogio.h"
#include "phones/Celulares.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

using namespace AgendaCelular;

namespace {

QJsonObject celular(const QJsonValue& id, const QJsonValue& podeAlterar)
{
    QJsonObject o { { QStringLiteral("id"), id } };
    // An undefined value leaves the key out altogether, which differs from an entry holding null.
    if (!podeAlterar.isUndefined())
        o.insert(QStringLiteral("pode_alterar"), podeAlterar);
    return o;
}

} // namespace

class TesteCelulares : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    void cleanup()
    {
        Relogio::liberar();
        // A new database does not reset the permission map. Without this, the change results in
        // permissoes would depend on which test ran before.
        sincronizarCelulares({});
        AmbienteTeste::limparDados();
    }

    void guardarListarRemover()
    {
        const QByteArray k1(32, '\x01'), k2(32, '\x02');
        Relogio::parar(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        salvarCelular(QStringLiteral("b"), QStringLiteral("Moto"), k1);
        Relogio::parar(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
        salvarCelular(QStringLiteral("a"), QStringLiteral("iPhone"), k1);
        Relogio::parar(QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
        // Saving an id again renews its pairing time. "a" moves from 08:00 to 10:00 and so falls
        // behind "b" at 09:00; had it kept 08:00, it would be listed first.
        salvarCelular(QStringLiteral("a"), QStringLiteral("iPhone novo"), k2); // replaces
        QList<Celular> lista = listarCelulares();
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista.at(0).celularId, QStringLiteral("b")); // oldest pairing first
        QCOMPARE(lista.at(1).nome, QStringLiteral("iPhone novo"));
        QCOMPARE(lista.at(1).chave, k2);
        QCOMPARE(lista.at(1).conectadoEm, QStringLiteral("2025-03-10 10:00:00"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT chave FROM celulares_agenda WHERE celular_id = 'a'")).toString(),
            QString::fromLatin1(k2.toBase64()));
        removerCelular(QStringLiteral("b"));
        QCOMPARE(listarCelulares().size(), 1);

        // A key text that is not Base64 of 32 bytes reads as another length.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE celulares_agenda SET chave = 'não é base64'")));
        // A damaged key does not hide its phone from the list, so whoever uses the key has to
        // check its length.
        QVERIFY(listarCelulares().first().chave.size() != 32);
    }

    void permissoes()
    {
        QVERIFY(!permissaoDoCelular(QStringLiteral("a")));
        // Two entries are wrongly typed on purpose: the id 7 is not a string, and "sim" is not a
        // boolean, so it grants nothing. The resulting map is a false, b true, "" true, c false.
        const QJsonArray lista { celular(QStringLiteral("a"), true), celular(QStringLiteral("a"), false),
            celular(QStringLiteral("b"), true), celular(7, true), celular(QStringLiteral("c"), QStringLiteral("sim")) };
        QVERIFY(sincronizarCelulares(lista));
        QVERIFY(!permissaoDoCelular(QStringLiteral("a"))); // the later entry wins
        QVERIFY(permissaoDoCelular(QStringLiteral("b"))); // not paired here: only the map knows it
        QVERIFY(permissaoDoCelular(QString())); // an id that is not a string counts as ""
        QVERIFY(!permissaoDoCelular(QStringLiteral("c")));
        // The same list again gives the same map, so no change is reported despite the repeated
        // "a".
        QVERIFY(!sincronizarCelulares(lista));
        QVERIFY(sincronizarCelulares({ celular(QStringLiteral("b"), false) }));
        QVERIFY(!permissaoDoCelular(QStringLiteral("b")));
        // Going from b false to an empty map counts as a change, though b is denied in both cases:
        // the result compares maps, not effective permissions.
        QVERIFY(sincronizarCelulares({}));
        QVERIFY(!sincronizarCelulares({}));
        // The first list that brings any value, false included, is a change.
        QVERIFY(sincronizarCelulares({ celular(QStringLiteral("a"), false) }));
    }
};

ORVELA_TESTE_MAIN(TesteCelulares)
#include "tst_celulares.moc"
