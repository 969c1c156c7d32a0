/*
 * Exercises AgendaDiaDados against a test database and compares the outcome as plain lines of
 * text. A case adds its bookings by SQL, reads the day with ler, hands a row found by linhaDe to
 * an action and then reads the day or the tables back. descrever shows the day as the program
 * reads it, while marcas and linhas show what is stored. retratoAgenda is taken before and after a
 * refused or failed action to prove that nothing was written. Cases that move money also run
 * conferirRazao.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/InvariantesRazao.h"

#include "agenda/AgendaDiaDados.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "finance/Pagamentos.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>

// The daily agenda's data: what a day shows, what its actions write, and the
// ledger's rules around closing and reopening a day. Every case runs on a
// Monday with working hours 08h00-12h00 and three patients.
namespace {

using AgendaDiaDados::Linha;
using AgendaDiaDados::Marcacao;
using Tipo = Agenda::HorarioDia::Tipo;

// Both constants name the same day, one for calls and one for SQL. The literal dates in the INSERT
// statements, the holidays and the fortnightly references depend on it too, so moving the day
// means changing them all.
const QDate kSegunda(2025, 3, 10);
const QString kData = QStringLiteral("2025-03-10");

// Stops at the first statement that fails, which makes init fail the case. The tests rely on these
// ids and prices: service 1 costs 120 and service 2 costs 200. Weekday number 2 is Monday, here
// and in semanal.
bool semear()
{
    return BancoTeste::abrirNovo()
        && BancoTeste::executar(QStringLiteral(
            "INSERT INTO meus_pacientes (id, nome) VALUES (1, 'Álvaro'), (2, 'Bia'), (3, 'Caio')"))
        && BancoTeste::executar(QStringLiteral("INSERT INTO meus_atendimentos (id, descricao, tempo, valor, "
                                               "periodico) VALUES (1, 'Sessão', '01h00', 120, 'Semanal'), "
                                               "(2, 'Avaliação', '01h00', 200, 'Eventual')"))
        && BancoTeste::executar(QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, "
                                               "inicio_manha, fim_manha) VALUES (2, 1, '08h00', '12h00')"));
}

// One hour after a whole-hour start.
QString umaHoraDepois(const QString& inicio)
{
    // Reads only the two hour digits and pads the result to two: \"08h00\" gives 8, then 9, then
    // \"09h00\". Minutes in the input would be dropped.
    return QStringLiteral("%1h00").arg(inicio.left(2).toInt() + 1, 2, 10, QLatin1Char('0'));
}

// A weekly appointment on Mondays.
QString semanal(const QString& inicio, int idPaciente, const QString& nome, double valor,
    const QString& referencia = QString())
{
    // The row always uses service 1. A date in `referencia` makes the appointment fortnightly,
    // counted from that date. A `valor` of 0 leaves the price to the catalogue.
    return QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
                          "tempo_atendimento, inicio_atendimento, fim_atendimento, valor_atendimento, "
                          "data_referencia, id_paciente, nome_paciente) VALUES (2, 1, 'Sessão', '01h00', "
                          "'%1', '%2', %3, '%4', %5, '%6')")
        .arg(inicio, umaHoraDepois(inicio), QString::number(valor), referencia, QString::number(idPaciente),
            nome);
}

QString dinheiro(double v)
{
    return QString::number(v, 'f', 2);
}

// "08h00 Álvaro consulta 150.00 [falta cobrada 80.00]" for each row that is
// not a free proposal.
QStringList descrever(const AgendaDiaDados::Dia& dia)
{
    QStringList r;
    // A loose mark (`avulsa`) is tested first, because it has no appointment behind it: its slot
    // type must not hide it, and its name comes from the mark. A cancelled slot shows the original
    // patient, and the other rows show whatever consultaDe finds.
    for (const Linha& l : dia.linhas) {
        const Tipo t = l.horario.tipo();
        if (!l.avulsa && t == Tipo::Livre)
            continue;
        QString s = l.horario.semanal.inicio + QLatin1Char(' ');
        if (l.avulsa)
            s += l.marca.nomePaciente + QStringLiteral(" avulsa");
        else if (t == Tipo::Cancelado)
            s += l.horario.excecao.nomePacienteOriginal + QStringLiteral(" cancelado");
        else {
            const AgendaDiaDados::Consulta c = AgendaDiaDados::consultaDe(l.horario);
            s += c.nomePaciente
                + (t == Tipo::Encaixe ? QStringLiteral(" encaixe ") : QStringLiteral(" consulta "))
                + dinheiro(c.valor);
        }
        // The bracket comes from the stored mark and not from the appointment, so its amount may
        // differ from the price before it. A charged absence reads \"[faltou 80.00]\", an
        // uncharged one \"[faltou sem cobrar 0.00]\".
        if (l.marcada())
            s += QStringLiteral(" [%1%2 %3]")
                     .arg(l.marca.compareceu ? QStringLiteral("compareceu") : QStringLiteral("faltou"),
                         l.marca.cobrar ? QString() : QStringLiteral(" sem cobrar"),
                         dinheiro(l.marca.valorCobrado));
        r << s;
    }
    return r;
}

// Returns the first row that starts at `inicio`, skipping free proposals unless `livre` is true.
// The pointer leads into `dia`, so the day must outlive it. Calls such as *linhaDe(ler(...), ...)
// are valid because the temporary day lives until the end of the full expression. They also need
// the row to exist, as the result is null when none matches.
const Linha* linhaDe(const AgendaDiaDados::Dia& dia, const QString& inicio, bool livre = false)
{
    for (const Linha& l : dia.linhas)
        if (l.horario.semanal.inicio == inicio && (livre || l.horario.tipo() != Tipo::Livre || l.avulsa))
            return &l;
    return nullptr;
}

// Gives one string per result row with the columns joined by spaces; a NULL column becomes empty
// text. Values are bound to the question marks in order.
QStringList linhas(const QString& sql, const QVariantList& valores = {})
{
    QStringList r;
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    q.exec();
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i)
            campos << q.value(i).toString();
        r << campos.join(QLatin1Char(' '));
    }
    return r;
}

// The day's stored marks, "horario paciente compareceu cobrar valor_cobrado valor_pago fechamento id".
QStringList marcas()
{
    // Amounts are printed with two decimals so that whole and fractional values compare alike.
    // \"08h00 1 0 1 150.00 0.00 0\" reads as patient 1 at 08h00, absent, charged 150.00, nothing
    // paid, day open.
    return linhas(
        QStringLiteral("SELECT horario, id_paciente, compareceu, cobrar, printf('%.2f', valor_cobrado), "
                       "printf('%.2f', valor_pago), fechamento_dia FROM agenda_realizada WHERE data = ? "
                       "ORDER BY horario"),
        { kData });
}

// Joins the three tables an action on the day could touch, ordered by id so that equal contents
// give equal text. SELECT * brings every column into the comparison, including ones added later.
QString retratoAgenda()
{
    return (linhas(QStringLiteral("SELECT * FROM agenda_realizada ORDER BY id"))
        + linhas(QStringLiteral("SELECT * FROM agenda_excecoes ORDER BY id"))
        + linhas(QStringLiteral("SELECT * FROM mp_pagamento_consulta ORDER BY id")))
        .join(QLatin1Char('\n'));
}

// Records a payment and then lets the ledger spread the patient's credits. With the day still open
// the amount stays as credit until fecharDia spends it; with the day closed it goes to the charged
// rows at once. fecharPagarReabrir uses both orders.
void pagar(int idPaciente, double valor)
{
    QVERIFY(BancoTeste::executar(
        QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago) VALUES (?, ?, ?)"),
        { idPaciente, kData, valor }));
    QString erro;
    QVERIFY2(Pagamentos::aplicarCreditos(idPaciente, &erro), qPrintable(erro));
}

// The failure message lists the broken rules, joined by semicolons, so one run shows them all.
void conferirRazao()
{
    const QStringList violadas = InvariantesRazao::violadas();
    QVERIFY2(violadas.isEmpty(), qPrintable(violadas.join(QStringLiteral("; "))));
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table that
// the slot of the same name reads with QFETCH. init and cleanup run around each data row, not just
// around each function, so no row sees what another one wrote.
class TesteAgendaDia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(semear()); }
    // Releases the clock even when a case fails halfway, so the time set by fecharSoDiaQueChegou
    // cannot reach the next case.
    void cleanup() { Relogio::liberar(); }
    void cleanupTestCase() { AmbienteTeste::limparDados(); }

    void dia_data()
    {
        QTest::addColumn<QStringList>("preparo");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<QString>("motivo");

        // Patient id 0 means nobody. With 0 as the original patient the exception is a fit-in on a
        // free slot, with 0 as the substitute it is a cancellation, and with both ids set it is a
        // fit-in on a cancelled slot.
        const QString excecao = QStringLiteral(
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_original, "
            "nome_paciente_original, id_atendimento_original, id_paciente_substituto, "
            "nome_paciente_substituto, "
            "id_atendimento_substituto, descricao_atendimento_substituto, valor_substituto) VALUES "
            "('2025-03-10', '%1', '%2', %3, '%4', %5, %6, '%7', %8, 'Avaliação', %9)");
        // The price of 150 differs from the catalogue's 120 on purpose, so the expected text shows
        // which of the two was used.
        const QString alvaro = semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150);

        QTest::newRow("weekly") << QStringList { alvaro } << QStringList { "08h00 Álvaro consulta 150.00" }
                                << QString();
        QTest::newRow("weekly without price takes the catalogue's")
            << QStringList { semanal(QStringLiteral("09h00"), 2, QStringLiteral("Bia"), 0) }
            << QStringList { "09h00 Bia consulta 120.00" } << QString();
        // The reference date is one week before the tested Monday, an odd number of weeks, so the
        // appointment does not fall on it. The next row goes back two weeks, to 24 February, and
        // it does.
        QTest::newRow("fortnightly, off week") << QStringList {
            semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150, "2025-03-03")
        } << QStringList() << QString();
        QTest::newRow("fortnightly, on week") << QStringList { semanal(
            QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150, "2025-02-24") }
                                              << QStringList { "08h00 Álvaro consulta 150.00" } << QString();
        // A substitute price of 0 falls back to service 2 in the catalogue, hence 200.00. The next
        // row stores 90 and keeps it.
        QTest::newRow("fit-in in a free slot, catalogue price")
            << QStringList { excecao.arg("09h00", "10h00", "0", "", "0", "2", "Bia", "2", "0") }
            << QStringList { "09h00 Bia encaixe 200.00" } << QString();
        QTest::newRow("fit-in in a cancelled slot, own price") << QStringList {
            alvaro, excecao.arg("08h00", "09h00", "1", "Álvaro", "1", "2", "Bia", "2", "90")
        } << QStringList { "08h00 Bia encaixe 90.00" } << QString();
        QTest::newRow("cancelled") << QStringList { alvaro,
            excecao.arg("08h00", "09h00", "1", "Álvaro", "1", "0", "", "0", "0") }
                                   << QStringList { "08h00 Álvaro cancelado" } << QString();
        // The holiday is stored by day and month, without a year. The markup in its name must come
        // back unchanged in the reason: ler neither strips nor escapes it.
        QTest::newRow("holiday keeps its bookings and says why") << QStringList {
            alvaro, "INSERT INTO feriados (nome, dia, mes) VALUES ('Padroeira <b>local</b>', 10, 3)"
        } << QStringList { "08h00 Álvaro consulta 150.00" } << "Feriado: Padroeira <b>local</b>";
        // The period from 8 to 12 March covers the tested day, and the spaces around the stored
        // reason are trimmed.
        QTest::newRow("day off") << QStringList {
            "INSERT INTO dias_sem_atendimento (data_inicio, data_fim, motivo) VALUES "
            "('2025-03-08', '2025-03-12', ' Congresso ')"
        } << QStringList() << "Sem atendimento: Congresso";
        QTest::newRow("missed and charged, written by the phone") << QStringList { alvaro,
            "INSERT INTO agenda_realizada (data, horario, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, valor_atendimento, id_paciente, nome_paciente, compareceu, cobrar, "
            "valor_cobrado, fechamento_dia) VALUES ('2025-03-10','08h00',1,'Sessão','01h00',150,1,"
            "'Álvaro',0,1,80,0)" } << QStringList { "08h00 Álvaro consulta 150.00 [faltou 80.00]" }
                                                                  << QString();
        // NULL in `compareceu` reads as attended and NULL in `cobrar` as charged, while a NULL
        // amount counts as 0. Hence the text has neither \"faltou\" nor \"sem cobrar\". The time
        // 10h10 matches no slot and still gets its own row.
        QTest::newRow("mark without an appointment, off the grid, NULL amounts") << QStringList {
            "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
            "compareceu, cobrar, valor_cobrado) VALUES ('2025-03-10', '10h10', 3, 'Caio', NULL, "
            "NULL, NULL)"
        } << QStringList { "10h10 Caio avulsa [compareceu 0.00]" } << QString();
        // A mark belongs to an appointment only when the patient matches as well as the time.
        // Caio's mark therefore stands as a second row at 08h00 and leaves Álvaro's appointment
        // unmarked.
        QTest::newRow("mark of another patient at a booked time")
            << QStringList { alvaro,
                   "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, compareceu, "
                   "cobrar, "
                   "valor_cobrado) VALUES ('2025-03-10', '08h00', 3, 'Caio', 0, 0, 0)" }
            << QStringList { "08h00 Álvaro consulta 150.00", "08h00 Caio avulsa [faltou sem cobrar 0.00]" }
            << QString();
        QTest::newRow("fit-in off the grid, outside working hours")
            << QStringList { excecao.arg("12h10", "13h10", "0", "", "0", "2", "Bia", "2", "0") }
            << QStringList { "12h10 Bia encaixe 200.00" } << QString();
    }
    void dia()
    {
        QFETCH(QStringList, preparo);
        QFETCH(QStringList, esperado);
        QFETCH(QString, motivo);
        for (const QString& sql : preparo)
            QVERIFY(BancoTeste::executar(sql));
        const AgendaDiaDados::Dia d = AgendaDiaDados::ler(kSegunda);
        QCOMPARE(descrever(d), esperado);
        QCOMPARE(d.semAtendimento.motivo, motivo);
        QVERIFY(!d.fechado);

        // Whatever the day holds, closing it keeps the ledger sound and
        // closes every mark of the day.
        QString erro;
        QVERIFY2(AgendaDiaDados::fecharDia(kSegunda, &erro), qPrintable(erro));
        // A day that holds no marks may still read as open after closing, so the closed state is
        // demanded only when there are marks.
        QVERIFY(AgendaDiaDados::ler(kSegunda).fechado || marcas().isEmpty());
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT COUNT(*) FROM agenda_realizada WHERE fechamento_dia = 0")),
            QVariant(0));
        conferirRazao();
    }

    void marcar_data()
    {
        // The mark travels as an int and is cast back in the test, which spares registering the
        // enum as a meta type.
        QTest::addColumn<int>("marcacao");
        QTest::addColumn<QString>("esperado");
        // An attended session and a charged absence both take the full price of 150.00; a plain
        // absence stores 0.00 and is not charged.
        QTest::newRow("attended") << int(Marcacao::Compareceu) << "08h00 1 1 1 150.00 0.00 0";
        QTest::newRow("missed") << int(Marcacao::Faltou) << "08h00 1 0 0 0.00 0.00 0";
        QTest::newRow("missed and charged") << int(Marcacao::FaltaCobrada) << "08h00 1 0 1 150.00 0.00 0";
        // After the first mark (a charged absence) only the charge goes.
        QTest::newRow("not charged") << int(Marcacao::SemCobrar) << "08h00 1 0 0 0.00 0.00 0";
    }
    void marcar()
    {
        QFETCH(int, marcacao);
        QFETCH(QString, esperado);
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150)));
        QString erro;
        // Marked twice: the second mark replaces the first in the same row.
        const Linha primeira = *linhaDe(AgendaDiaDados::ler(kSegunda), QStringLiteral("08h00"));
        QVERIFY2(AgendaDiaDados::marcar(kSegunda, primeira, Marcacao::FaltaCobrada, &erro), qPrintable(erro));
        // The id is compared again at the end: the same id shows that the second mark updated the
        // row, where a delete followed by an insert could leave equal contents under a new id.
        const int id = BancoTeste::valor(QStringLiteral("SELECT id FROM agenda_realizada")).toInt();
        // The day is read again because `primeira` was taken before any mark existed. The second
        // call must start from a row that already carries the first mark.
        const Linha l = *linhaDe(AgendaDiaDados::ler(kSegunda), QStringLiteral("08h00"));
        QVERIFY2(AgendaDiaDados::marcar(kSegunda, l, Marcacao(marcacao), &erro), qPrintable(erro));
        QCOMPARE(marcas(), QStringList { esperado });
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id FROM agenda_realizada")).toInt(), id);
    }

    void recusas_data()
    {
        // `acao` selects both the preparation and the call made in recusas; `trecho` is a piece of
        // the message the refusal must contain.
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("trecho");
        for (const char* acao :
            { "marcar", "encaixar", "cancelar", "restaurar", "remover encaixe", "remarcar dia" })
            QTest::newRow(qPrintable(QStringLiteral("closed day: %1").arg(QLatin1String(acao))))
                << QString::fromLatin1(acao) << "fechado";
        QTest::newRow("marking a free slot") << "marcar livre"
                                             << "consulta";
        QTest::newRow("fitting into a booked slot") << "encaixar ocupado"
                                                    << "livre ou cancelado";
        QTest::newRow("fit-in of a patient no longer registered") << "encaixar sem paciente"
                                                                  << "cadastro";
        QTest::newRow("cancelling a paid appointment") << "cancelar pago"
                                                       << "pagamento";
        QTest::newRow("reopening an open day") << "reabrir aberto"
                                               << "não está fechado";
    }
    void recusas()
    {
        QFETCH(QString, acao);
        QFETCH(QString, trecho);
        const QString excecao = QStringLiteral(
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_original, "
            "nome_paciente_original, id_paciente_substituto, nome_paciente_substituto) VALUES "
            "('2025-03-10', '%1', '%2', %3, '%4', %5, '%6')");
        // The four slots get one state each: 08h00 booked for Álvaro, 09h00 a fit-in of Caio,
        // 10h00 Bia's cancelled appointment and 11h00 free. That gives every action a row of the
        // kind it works on.
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150)));
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("10h00"), 2, QStringLiteral("Bia"), 150)));
        QVERIFY(BancoTeste::executar(excecao.arg("10h00", "11h00", "2", "Bia", "0", "")));
        QVERIFY(BancoTeste::executar(excecao.arg("09h00", "10h00", "0", "", "3", "Caio")));
        QString erro;
        if (acao.startsWith(QLatin1String("cancelar pago"))) {
            // A payment reaches the row only once the day is closed. The flag is then cleared
            // directly in the table, so the day is open and the refusal has to come from the
            // payment, not from the closed day.
            QVERIFY(AgendaDiaDados::fecharDia(kSegunda, &erro));
            pagar(1, 150);
            // Names of a single word, plus the two listed here, are the closed-day cases. Other
            // names with a second word, such as \"marcar livre\", leave the day open so that their
            // own reason for refusal is reached.
            QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE agenda_realizada SET fechamento_dia = 0")));
        } else if (!acao.contains(QLatin1Char(' ')) || acao == QLatin1String("remover encaixe")
            || acao == QLatin1String("remarcar dia")) {
            QVERIFY2(AgendaDiaDados::fecharDia(kSegunda, &erro), qPrintable(erro));
        }
        if (acao == QLatin1String("fechar dois"))
            QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 3, QStringLiteral("Caio"), 150)));
        // Taken after the preparation, which may itself close the day, so the comparison at the
        // end covers the refused action alone.
        const QString antes = retratoAgenda();
        const AgendaDiaDados::Dia d = AgendaDiaDados::ler(kSegunda);
        const Linha* consulta = linhaDe(d, QStringLiteral("08h00"));
        const Linha* cancelada = linhaDe(d, QStringLiteral("10h00"));
        const Linha* encaixe = linhaDe(d, QStringLiteral("09h00"));
        const Linha* livre = linhaDe(d, QStringLiteral("11h00"), true);
        QVERIFY(consulta && cancelada && encaixe && livre);
        bool ok = true;
        if (acao == QLatin1String("marcar"))
            ok = AgendaDiaDados::marcar(kSegunda, *consulta, Marcacao::Faltou, &erro);
        else if (acao == QLatin1String("marcar livre"))
            ok = AgendaDiaDados::marcar(kSegunda, *livre, Marcacao::Faltou, &erro);
        else if (acao == QLatin1String("encaixar"))
            ok = AgendaDiaDados::encaixar(kSegunda, *livre, 2, 1, 0, &erro);
        else if (acao == QLatin1String("encaixar ocupado"))
            ok = AgendaDiaDados::encaixar(kSegunda, *consulta, 2, 1, 0, &erro);
        else if (acao == QLatin1String("encaixar sem paciente"))
            ok = AgendaDiaDados::encaixar(kSegunda, *livre, 99, 1, 0, &erro);
        else if (acao.startsWith(QLatin1String("cancelar")))
            ok = AgendaDiaDados::cancelar(kSegunda, *consulta, &erro);
        else if (acao == QLatin1String("restaurar"))
            ok = AgendaDiaDados::restaurar(kSegunda, *cancelada, &erro);
        else if (acao == QLatin1String("remover encaixe"))
            ok = AgendaDiaDados::removerEncaixe(kSegunda, *encaixe, &erro);
        else if (acao == QLatin1String("remarcar dia"))
            ok = AgendaDiaDados::enviarParaRemarcar(kSegunda, &erro);
        else if (acao == QLatin1String("fechar dois"))
            ok = AgendaDiaDados::fecharDia(kSegunda, &erro);
        else if (acao == QLatin1String("reabrir aberto"))
            ok = AgendaDiaDados::reabrirDia(kSegunda, &erro);
        else
            QFAIL("ação desconhecida");
        QVERIFY(!ok);
        QVERIFY2(erro.contains(trecho), qPrintable(erro));
        QCOMPARE(retratoAgenda(), antes);
    }

    void encaixesECancelamentos()
    {
        const QString excecoes
            = QStringLiteral("SELECT inicio_atendimento, id_paciente_original, "
                             "id_paciente_substituto, printf('%.2f', valor_substituto) FROM "
                             "agenda_excecoes ORDER BY inicio_atendimento");
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150)));
        QString erro;
        // Cancel the weekly appointment (its unpaid mark goes), fit Bia in
        // there and Caio into a free slot.
        QVERIFY(AgendaDiaDados::marcar(
            kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "08h00"), Marcacao::Faltou, &erro));
        QVERIFY2(AgendaDiaDados::cancelar(kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "08h00"), &erro),
            qPrintable(erro));
        QCOMPARE(marcas(), QStringList());
        QVERIFY2(AgendaDiaDados::encaixar(
                     kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "08h00"), 2, 2, 95, &erro),
            qPrintable(erro));
        QVERIFY2(AgendaDiaDados::encaixar(
                     kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "10h00", true), 3, 1, 0, &erro),
            qPrintable(erro));
        // The original patient stays in the exception at 08h00, which is what allows a later
        // restore. At 10h00 the stored price remains 0.00, and the 120.00 in the next check is the
        // catalogue's price found when the day is read.
        QCOMPARE(linhas(excecoes), (QStringList { "08h00 1 2 95.00", "10h00 0 3 0.00" }));
        QCOMPARE(descrever(AgendaDiaDados::ler(kSegunda)),
            (QStringList { "08h00 Bia encaixe 95.00", "10h00 Caio encaixe 120.00" }));

        // Marks of both fit-ins, then remove them: from the cancelled slot only
        // the substitute goes, from the free one the whole exception; their
        // unpaid marks go too.
        for (const char* inicio : { "08h00", "10h00" })
            QVERIFY(AgendaDiaDados::marcar(
                kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), inicio), Marcacao::Compareceu, &erro));
        for (const char* inicio : { "08h00", "10h00" })
            QVERIFY2(AgendaDiaDados::removerEncaixe(
                         kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), inicio), &erro),
                qPrintable(erro));
        // The exception at 08h00 is a plain cancellation again: Álvaro is still the original, the
        // substitute is back to 0 and the price of 95.00 is gone.
        QCOMPARE(linhas(excecoes), QStringList { "08h00 1 0 0.00" });
        QCOMPARE(marcas(), QStringList());

        // Restoring gives the slot back to the weekly appointment.
        QVERIFY2(AgendaDiaDados::restaurar(kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "08h00"), &erro),
            qPrintable(erro));
        QCOMPARE(linhas(excecoes), QStringList());
        QCOMPARE(descrever(AgendaDiaDados::ler(kSegunda)), QStringList { "08h00 Álvaro consulta 150.00" });
    }

    void fecharPagarReabrir()
    {
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150)));
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("09h00"), 2, QStringLiteral("Bia"), 100)));
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("10h00"), 3, QStringLiteral("Caio"), 100)));
        QString erro;
        // Caio's absence is not charged, so no payment can land on his row. That is why the
        // refusal to reopen must not name him.
        QVERIFY(AgendaDiaDados::marcar(
            kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "10h00"), Marcacao::Faltou, &erro));
        // A credit paid in advance is spent when the day closes.
        pagar(1, 100);
        QVERIFY2(AgendaDiaDados::fecharDia(kSegunda, &erro), qPrintable(erro));
        // Closing turns the unmarked appointments of Álvaro and Bia into attended, charged rows.
        // Álvaro's credit of 100 covers part of his 150.00, Bia's row is still unpaid, and Caio's
        // mark is only closed.
        QCOMPARE(marcas(),
            (QStringList {
                "08h00 1 1 1 150.00 100.00 1", "09h00 2 1 1 100.00 0.00 1", "10h00 3 0 0 0.00 0.00 1" }));
        conferirRazao();
        QVERIFY(AgendaDiaDados::ler(kSegunda).fechado);

        // The day is closed by now, so this payment settles Bia's 100.00 straight away. Two
        // patients then have money on the day, which the refusal below must list.
        pagar(2, 100);
        conferirRazao();
        const QStringList ids = linhas(QStringLiteral("SELECT id FROM agenda_realizada ORDER BY horario"));
        const QStringList pagos = marcas();

        // Closing again changes neither the rows nor what they were paid.
        QVERIFY2(AgendaDiaDados::fecharDia(kSegunda, &erro), qPrintable(erro));
        QCOMPARE(linhas(QStringLiteral("SELECT id FROM agenda_realizada ORDER BY horario")), ids);
        QCOMPARE(marcas(), pagos);
        conferirRazao();

        // Reopening is refused while payments sit on the day, listing those
        // patients in alphabetical order regardless of accents.
        QVERIFY(!AgendaDiaDados::reabrirDia(kSegunda, &erro));
        QVERIFY2(erro.contains(QStringLiteral("Álvaro\nBia\n")), qPrintable(erro));
        QVERIFY(!erro.contains(QStringLiteral("Caio")));
        QCOMPARE(marcas(), pagos);

        // Every payment is reversed, the advance credit included, since either one would keep the
        // day from being reopened.
        for (const QString& id : linhas(QStringLiteral("SELECT id FROM mp_pagamentos")))
            QVERIFY2(Pagamentos::estornar(id.toInt(), &erro), qPrintable(erro));
        conferirRazao();
        QVERIFY2(AgendaDiaDados::reabrirDia(kSegunda, &erro), qPrintable(erro));
        // The flag is 0 or 1, so a sum of 0 means that no row stayed closed. The ids compared next
        // show that reopening keeps the rows instead of deleting them.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT SUM(fechamento_dia) FROM agenda_realizada")),
            QVariant(0));
        QCOMPARE(linhas(QStringLiteral("SELECT id FROM agenda_realizada ORDER BY horario")), ids);
        QVERIFY(!AgendaDiaDados::ler(kSegunda).fechado);
        conferirRazao();
    }

    // Closing charges the day's sessions, so only a day that has come may
    // be closed; "today" is the program's clock.
    void fecharSoDiaQueChegou_data()
    {
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<bool>("fecha");
        // The rule compares dates, not hours: one minute before midnight on the eve is refused,
        // while five minutes past midnight on the day is accepted, long before the session at
        // 08h00.
        QTest::newRow("the eve, late at night") << QDateTime(kSegunda.addDays(-1), QTime(23, 59)) << false;
        QTest::newRow("two weeks ahead") << QDateTime(kSegunda.addDays(-14), QTime(9, 0)) << false;
        QTest::newRow("today, before its first session") << QDateTime(kSegunda, QTime(0, 5)) << true;
        QTest::newRow("a week later") << QDateTime(kSegunda.addDays(7), QTime(9, 0)) << true;
    }
    void fecharSoDiaQueChegou()
    {
        QFETCH(QDateTime, agora);
        QFETCH(bool, fecha);
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150)));
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("09h00"), 2, QStringLiteral("Bia"), 100)));
        // A credit the closing would spend.
        pagar(1, 100);
        const QString antes = retratoAgenda();
        // Fixed only after the bookings and the payment are in place, so the chosen time affects
        // just the calls under test.
        Relogio::fixar(agora);
        QString erro;
        QCOMPARE(AgendaDiaDados::fecharDia(kSegunda, &erro), fecha);
        const QString texto = fecha
            ? QString()
            : QStringLiteral(
                "O dia 10/03/2025 ainda não chegou: só é possível fechá-lo a partir dessa data.");
        // recusaDeDiaFuturo gives an empty text when the day may be closed, and otherwise the same
        // sentence that fecharDia puts in `erro`.
        QCOMPARE(AgendaDiaDados::recusaDeDiaFuturo(kSegunda), texto);
        if (fecha) {
            QCOMPARE(marcas(), (QStringList { "08h00 1 1 1 150.00 100.00 1", "09h00 2 1 1 100.00 0.00 1" }));
        } else {
            QCOMPARE(erro, texto);
            QCOMPARE(retratoAgenda(), antes);
        }
        conferirRazao();
    }

    // What the question before closing counts: every appointment, and as
    // charged those not marked (at a price above 0) and those marked charged.
    void previaDoFechamento()
    {
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150)));
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("09h00"), 2, QStringLiteral("Bia"), 100)));
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("10h00"), 3, QStringLiteral("Caio"), 100)));
        // With the catalogue at 0 the booking at 11h00 has no price to fall back on. At the usual
        // 120 it would count as charged and the expected number would be 4.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_atendimentos SET valor = 0")));
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("11h00"), 3, QStringLiteral("Caio"), 0)));
        QString erro;
        QVERIFY(AgendaDiaDados::marcar(
            kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "09h00"), Marcacao::Faltou, &erro));
        QVERIFY(AgendaDiaDados::marcar(
            kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "10h00"), Marcacao::FaltaCobrada, &erro));
        // A mark without an appointment, charged.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, cobrar, valor_cobrado) "
            "VALUES ('2025-03-10', '12h10', 2, 'Bia', 1, 80)")));
        const AgendaDiaDados::PreviaFechamento p
            = AgendaDiaDados::previaDoFechamento(AgendaDiaDados::ler(kSegunda));
        // The bookings at 08h00, 09h00, 10h00 and 11h00. The mark at 12h10 has no appointment
        // behind it, so it adds to the charged count alone.
        QCOMPARE(p.consultas, 4);
        // 08h00 unmarked, 10h00 a charged absence, the mark at 12h10; not the
        // absence at 09h00 nor the session at no price at 11h00.
        QCOMPARE(p.cobradas, 3);
    }

    void fechamentoFalha_data()
    {
        // Each row makes a different write of the closing fail: the allocation of Álvaro's credit,
        // the new row for his unmarked appointment, and the flag on the day's marks.
        QTest::addColumn<QString>("gatilho");
        QTest::newRow("the ledger's write") << "BEFORE INSERT ON mp_pagamento_consulta";
        QTest::newRow("a day row's write") << "BEFORE INSERT ON agenda_realizada";
        QTest::newRow("closing the day's marks") << "BEFORE UPDATE OF fechamento_dia ON agenda_realizada";
    }
    void fechamentoFalha()
    {
        QFETCH(QString, gatilho);
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150)));
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("09h00"), 2, QStringLiteral("Bia"), 100)));
        QString erro;
        // Bia's mark exists beforehand while Álvaro has none, so closing has both a row to insert
        // and a row to update.
        QVERIFY(AgendaDiaDados::marcar(
            kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "09h00"), Marcacao::FaltaCobrada, &erro));
        pagar(1, 100);
        const QString antes = retratoAgenda();
        // In SQLite, RAISE(ABORT) undoes only the statement that fired the trigger and leaves
        // earlier writes of the transaction in place. The unchanged snapshot therefore shows that
        // fecharDia takes back the rest itself.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TEMP TRIGGER falha %1 BEGIN SELECT RAISE(ABORT, 'disco recusou'); END")
                .arg(gatilho)));
        QVERIFY(!AgendaDiaDados::fecharDia(kSegunda, &erro));
        QVERIFY2(erro.contains(QStringLiteral("disco recusou")), qPrintable(erro));
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER falha")));
        QCOMPARE(retratoAgenda(), antes);
        QVERIFY(!AgendaDiaDados::ler(kSegunda).fechado);
        conferirRazao();
    }

    void marcaPagaDeOutroPaciente()
    {
        // An older version left a paid row of Caio at Álvaro's time: closing
        // must not hand Caio's payment to Álvaro.
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150)));
        // Inserted as already closed so that the payment below is applied to it. Clearing the flag
        // afterwards leaves an open day with a paid mark of another patient at a booked time.
        const int id = BancoTeste::inserir(QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, cobrar, valor_cobrado, "
            "fechamento_dia) VALUES ('2025-03-10', '08h00', 3, 'Caio', 1, 120, 1)"));
        pagar(3, 120);
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE agenda_realizada SET fechamento_dia = 0")));
        const QString antes = retratoAgenda();
        QString erro;
        QVERIFY(!AgendaDiaDados::fecharDia(kSegunda, &erro));
        QVERIFY2(erro.contains(QStringLiteral("Caio")), qPrintable(erro));
        // linhaDe returns the first row at 08h00, Álvaro's appointment. Marking it is refused as
        // well, because Caio's paid row occupies that time.
        QVERIFY(!AgendaDiaDados::marcar(
            kSegunda, *linhaDe(AgendaDiaDados::ler(kSegunda), "08h00"), Marcacao::Compareceu, &erro));
        QCOMPARE(retratoAgenda(), antes);
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT id_paciente FROM agenda_realizada WHERE id = ?"), { id }),
            QVariant(3));
    }

    void remarcacao()
    {
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("08h00"), 1, QStringLiteral("Álvaro"), 150)));
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_substituto, "
            "nome_paciente_substituto, id_atendimento_substituto, descricao_atendimento_substituto) VALUES "
            "('2025-03-10', '10h00', '11h00', 2, 'Bia', 2, 'Avaliação')")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO feriados (nome, dia, mes) VALUES ('Padroeira', 10, 3)")));
        // The search looks a limited number of days ahead: starting on 4 March it finds the 10th,
        // six days later, but starting on 3 March, seven days before, it finds nothing. The count
        // of 2 takes in the weekly appointment and the fit-in.
        const QList<AgendaDiaDados::DiaSemAtendimento> dias
            = AgendaDiaDados::diasSemAtendimentoComConsultas(kSegunda.addDays(-6));
        QCOMPARE(dias.size(), 1);
        QCOMPARE(dias.first().data, kSegunda);
        QCOMPARE(dias.first().consultas, 2);
        QVERIFY(AgendaDiaDados::diasSemAtendimentoComConsultas(kSegunda.addDays(-7)).isEmpty());

        QString erro;
        QVERIFY2(AgendaDiaDados::enviarParaRemarcar(kSegunda, &erro), qPrintable(erro));
        // Sending the day to be rebooked leaves no appointment on it, so it drops out of this list
        // while both patients appear in remarcacoes.
        QVERIFY(AgendaDiaDados::diasSemAtendimentoComConsultas(kSegunda).isEmpty());
        QList<AgendaDiaDados::Remarcacao> lista = AgendaDiaDados::remarcacoes();
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista.at(0).nomePaciente, QStringLiteral("Álvaro"));
        QCOMPARE(lista.at(1).nomePaciente, QStringLiteral("Bia"));
        QCOMPARE(lista.at(1).descricao, QStringLiteral("Avaliação"));

        // Rebook Álvaro a week later at 09h00; a taken time or a closed day is
        // refused with nothing written.
        const QDate seguinte = kSegunda.addDays(7);
        // A weekly booking holds its time on the following Monday too, which gives the refusal
        // below a taken slot. The first Monday offers no time at all, as it is a holiday.
        QVERIFY(BancoTeste::executar(semanal(QStringLiteral("11h00"), 3, QStringLiteral("Caio"), 100)));
        QVERIFY(AgendaDiaDados::horariosLivres(seguinte).contains(QStringLiteral("09h00")));
        QVERIFY(!AgendaDiaDados::horariosLivres(seguinte).contains(QStringLiteral("11h00")));
        QVERIFY(AgendaDiaDados::horariosLivres(kSegunda).isEmpty());
        const QString antes = retratoAgenda();
        QVERIFY(!AgendaDiaDados::remarcar(lista.at(0).idExcecao, seguinte, QStringLiteral("11h00"), &erro));
        QVERIFY(!AgendaDiaDados::remarcar(lista.at(0).idExcecao, kSegunda, QStringLiteral("09h00"), &erro));
        QCOMPARE(retratoAgenda(), antes);
        QVERIFY2(AgendaDiaDados::remarcar(lista.at(0).idExcecao, seguinte, QStringLiteral("09h00"), &erro),
            qPrintable(erro));
        // The rebooked session appears as a fit-in at Álvaro's original price of 150.00, beside
        // his regular appointment of that week.
        QCOMPARE(descrever(AgendaDiaDados::ler(seguinte)),
            (QStringList { "08h00 Álvaro consulta 150.00", "09h00 Álvaro encaixe 150.00",
                "11h00 Caio consulta 100.00" }));
        // `remarcar` holds the state of the request: 2 once it is rebooked, with the new date and
        // time kept as text, and 3 once it is dismissed, as checked at the end.
        QCOMPARE(linhas(QStringLiteral("SELECT remarcar, remarcada_para FROM agenda_excecoes WHERE id = ?"),
                     { lista.at(0).idExcecao }),
            QStringList { "2 17/03/2025 às 09h00" });

        QVERIFY2(AgendaDiaDados::dispensar(lista.at(1).idExcecao, &erro), qPrintable(erro));
        // A request can be dismissed only once; the second call fails because it is no longer
        // pending.
        QVERIFY(!AgendaDiaDados::dispensar(lista.at(1).idExcecao, &erro));
        QVERIFY(AgendaDiaDados::remarcacoes().isEmpty());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT remarcar FROM agenda_excecoes WHERE id = ?"),
                     { lista.at(1).idExcecao }),
            QVariant(3));
    }
};

ORVELA_TESTE_MAIN(TesteAgendaDia)
#include "tst_agenda_dia.moc"
