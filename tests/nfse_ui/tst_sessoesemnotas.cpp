/*
 * Checks which appointments of a month sessoesEmNotas marks as covered by an issued note, and the
 * note lines it can hand back. A data row gives appointment values and notes in a compact text;
 * sessoes() and gravarNotas() turn them into dated appointments and nfse_notas rows, and
 * descrever() folds the marks into one string to compare. The appointments must be built before
 * the notes, since a note stores keys made from their date and time. Both helpers and the calls
 * rely on the same patient, 7, and month, October 2026.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "nfse/NfseConfig.h"
#include "nfse/NfseTabelas.h"
#include "nfse_ui/NotaPacienteDados.h"

#include <QApplication>
#include <QTest>

namespace {

// The appointments of October 2026 worth `valores`, one a day at 08h00.
QList<Nfse::SessaoCobrada> sessoes(const QList<double>& valores)
{
    QList<Nfse::SessaoCobrada> lista;
    for (int i = 0; i < valores.size(); ++i)
        lista << Nfse::SessaoCobrada { QDate(2026, 10, 1 + i), QStringLiteral("08h00"), false, valores.at(i),
            QStringLiteral("Psicoterapia") };
    return lista;
}

// "situacao|ambiente|competencia|valor|indices" where indices names the
// appointments the note lists ("" for an older note without the list, or a
// day that has no appointment); DPS number = position in the list + 1.
bool gravarNotas(const QStringList& notas, const QList<Nfse::SessaoCobrada>& lista)
{
    for (int n = 0; n < notas.size(); ++n) {
        // An older note ends in a bar, as in "emitida|2|2026-10|250|"; split keeps the empty fifth
        // part, so p.at(4) exists for it too.
        const QStringList p = notas.at(n).split(QLatin1Char('|'));
        QStringList chaves;
        for (const QString& i : p.at(4).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // An index past the end stands for a deleted appointment: with three values, "9"
            // becomes the key of 28 October, a day sessoes() reaches only from 28 values on.
            const int k = i.toInt();
            chaves << (k < lista.size() ? Nfse::chaveSessao(lista.at(k).data, lista.at(k).horario)
                                        : Nfse::chaveSessao(QDate(2026, 10, 28), QStringLiteral("08h00")));
        }
        if (BancoTeste::inserir(QStringLiteral("INSERT INTO nfse_notas (id_paciente, situacao, ambiente, competencia, "
                                               "valor, n_dps, sessoes) VALUES (7, ?, ?, ?, ?, ?, ?)"),
                { p.at(0), p.at(1), p.at(2), p.at(3).toDouble(), QString::number(n + 1), chaves.join(QLatin1Char(',')) })
            < 0)
            return false;
    }
    return true;
}

QString descrever(const QHash<int, QString>& marcas, int quantas)
{
    QStringList partes;
    for (int i = 0; i < quantas; ++i)
        partes << marcas.value(i, QStringLiteral("-"));
    return partes.join(QLatin1Char('|'));
}

} // namespace

class TesteSessoesEmNotas : public QObject {
    Q_OBJECT

    Nfse::Config config_;

private Q_SLOTS:
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Nfse::garantirTabelas();
        config_ = Nfse::Config();
        config_.ambiente = QStringLiteral("2");
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    void marcas_data()
    {
        QTest::addColumn<QList<double>>("valores");
        QTest::addColumn<QStringList>("notas");
        QTest::addColumn<QString>("esperado");
        const QList<double> tres { 100, 150, 200 };
        QTest::newRow("no note") << tres << QStringList() << "-|-|-";
        QTest::newRow("listed keys") << tres << QStringList { "emitida|2|2026-10|300|0,2" } << "nº 1|-|nº 1";
        // The note's 100 equals the first appointment, yet a note that has a list is not matched
        // by value when its key finds nothing.
        QTest::newRow("listed appointment deleted since")
            << tres << QStringList { "emitida|2|2026-10|100|9" } << "-|-|-";
        QTest::newRow("only issued notes of the month and environment")
            << tres
            << QStringList { "cancelada|2|2026-10|100|0", "emitida|1|2026-10|150|1", "emitida|2|2026-09|200|2",
                   "pendente|2|2026-10|100|0" }
            << "-|-|-";
        QTest::newRow("the older note keeps a shared appointment")
            << tres << QStringList { "emitida|2|2026-10|100|0", "emitida|2|2026-10|250|0,1" } << "nº 1|nº 2|-";
        QTest::newRow("older note, one combination")
            << tres << QStringList { "emitida|2|2026-10|250|" } << "nº 1|nº 1|-";
        // 100 + 150 and 250 alone both give 250, so the note marks nothing instead of picking one.
        QTest::newRow("older note, two combinations")
            << QList<double> { 100, 150, 250 } << QStringList { "emitida|2|2026-10|250|" } << "-|-|-";
        QTest::newRow("older note, no combination")
            << tres << QStringList { "emitida|2|2026-10|120|" } << "-|-|-";
        // Were the listed note not settled first, 100 would fit either of the first two
        // appointments and mark neither.
        QTest::newRow("older note after the listed ones")
            << QList<double> { 100, 100, 50 } << QStringList { "emitida|2|2026-10|100|0", "emitida|2|2026-10|100|" }
            << "nº 1|nº 2|-";
        QTest::newRow("older notes one after the other")
            << QList<double> { 100, 50, 70 } << QStringList { "emitida|2|2026-10|50|", "emitida|2|2026-10|170|" }
            << "nº 2|nº 1|nº 2";
        // In doubles 0.1 + 0.2 gives 0.30000000000000004, not 0.3; in cents it is 10 + 20 = 30.
        QTest::newRow("cents compared, not sums of doubles")
            << QList<double> { 0.1, 0.2 } << QStringList { "emitida|2|2026-10|0.3|" } << "nº 1|nº 1";
        // { 100 } and { 0, 100 } both reach 100, so the choice is open.
        QTest::newRow("an appointment worth zero makes two combinations")
            << QList<double> { 0, 100 } << QStringList { "emitida|2|2026-10|100|" } << "-|-";
        // Choosing no appointment also sums to zero but does not count as a combination, which
        // leaves the first appointment as the single answer.
        QTest::newRow("absence of value, note of zero")
            << QList<double> { 0, 100 } << QStringList { "emitida|2|2026-10|0|" } << "nº 1|-";
        QTest::newRow("huge values")
            << QList<double> { 999999.99, 0.01 } << QStringList { "emitida|2|2026-10|1000000|" } << "nº 1|nº 1";
        const QList<double> vinte(20, 10.0);
        QTest::newRow("twenty free appointments are searched")
            << vinte << QStringList { "emitida|2|2026-10|200|" }
            << QStringList(20, QStringLiteral("nº 1")).join(QLatin1Char('|'));
        // The 21 appointments add up to 210 in just one way, yet stay unmarked: the limit decides
        // here, not the sum.
        QTest::newRow("twenty-one are not")
            << QList<double>(21, 10.0) << QStringList { "emitida|2|2026-10|210|" }
            << QStringList(21, QStringLiteral("-")).join(QLatin1Char('|'));
    }
    void marcas()
    {
        QFETCH(QList<double>, valores);
        QFETCH(QStringList, notas);
        QFETCH(QString, esperado);
        const QList<Nfse::SessaoCobrada> lista = sessoes(valores);
        QVERIFY(gravarNotas(notas, lista));
        QCOMPARE(descrever(sessoesEmNotas(7, 2026, 10, config_, lista, nullptr), lista.size()), esperado);
    }

    // The lines of the month's issued notes, for the form of chosen
    // appointments; nothing else is marked by asking for them.
    void linhasDasNotasDoMes()
    {
        const QList<Nfse::SessaoCobrada> lista = sessoes({ 1234.5, 80 });
        QVERIFY(gravarNotas({ "emitida|2|2026-10|1234.5|0", "cancelada|2|2026-10|80|1", "emitida|2|2026-10|80|" },
            lista));
        // "antes" shows that the lines are appended to what the list already holds. The note
        // inserted later comes first, and the cancelled nº 2 has no line.
        QStringList linhas { QStringLiteral("antes") };
        QCOMPARE(descrever(sessoesEmNotas(7, 2026, 10, config_, lista, &linhas), 2), QStringLiteral("nº 1|nº 3"));
        QCOMPARE(linhas, (QStringList { "antes", "nº 3 (R$ 80,00)", "nº 1 (R$ 1.234,50)" }));
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output is included here, after the class
// it needs to see.
ORVELA_TESTE_MAIN(TesteSessoesEmNotas)
#include "tst_sessoesemnotas.moc"
