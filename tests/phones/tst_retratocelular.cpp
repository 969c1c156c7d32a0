/*
 * Checks the agenda snapshot that the phones read: its JSON text, the shortened patient names, and
 * the key and version given to an appointment. Before a test or data row runs, init opens the test
 * database and pins the clock to Monday 2025-03-10 at 07:30. The test then stores rows, through
 * the AgendaTeste helpers or plain SQL, and montarRetrato builds the snapshot from them. Some
 * checks parse that text with documento and flatten a day into short strings, others compare raw
 * bytes. Rows have to be stored before montarRetrato is called; a later change is seen by calling
 * it again.
 */
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "agenda/Agenda.h"
#include "app/Relogio.h"
#include "phones/Celulares.h"
#include "phones/FormatoNome.h"
#include "phones/RetratoCelular.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

#include <cstdlib>
#include <ctime>

using namespace AgendaCelular;

namespace {

// Monday; weekday 2 in the agenda tables.
const QDate kHoje(2025, 3, 10);
// Later weekdays are written as sums and must move together with the date: kSegunda + 1 goes with
// kHoje.addDays(1), the Tuesday.
constexpr int kSegunda = 2;

// The first 12 hexadecimal digits of the SHA-256 of `texto`, by libsodium.
QString doze(const QString& texto)
{
    // The hash runs over UTF-8 bytes, so the length passed on is the byte count, which is larger
    // than the character count for accented text.
    const QByteArray b = texto.toUtf8();
    unsigned char d[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(b.constData()), quint64(b.size()));
    // The length is given explicitly because a digest may hold zero bytes, where a C string would
    // end. Its 32 bytes make 64 lower-case hex digits, and the 12 kept stand for the first 6
    // bytes.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(d), sizeof d).toHex().left(12));
}

// Folds a JSON null and an absent key into the same "-", so the expected rows do not tell them
// apart. An empty string stays empty and would still show as a difference.
QString ouTraco(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined() ? QStringLiteral("-") : v.toString();
}

// "consulta 08:00-08:50 Ana aguardando - s" (the key's kind last).
QStringList itensDe(const QJsonObject& dia)
{
    // A day without "itens" gives an empty list, as toArray() on an undefined value yields an
    // empty array.
    QStringList lista;
    for (const QJsonValue& v : dia.value(QStringLiteral("itens")).toArray()) {
        const QJsonObject i = v.toObject();
        // An item without "sessao", such as the block of a day without attendance, ends up with an
        // empty id here and is written as "-".
        const QString chave
            = i.value(QStringLiteral("sessao")).toObject().value(QStringLiteral("id")).toString();
        // The arg() overload with several strings fills all places in one pass, so a name that
        // held "%1" would not be filled again. Of the key just the first letter is kept, "s" or
        // "e", because the rest holds a row id that the data tables cannot know beforehand.
        lista << QStringLiteral("%1 %2-%3 %4 %5 %6 %7")
                     .arg(i.value(QStringLiteral("tipo")).toString(),
                         i.value(QStringLiteral("inicio")).toString(),
                         i.value(QStringLiteral("fim")).toString(),
                         ouTraco(i.value(QStringLiteral("paciente"))),
                         ouTraco(i.value(QStringLiteral("confirmacao"))),
                         ouTraco(i.value(QStringLiteral("observacao"))),
                         chave.isEmpty() ? QStringLiteral("-") : chave.left(1));
    }
    return lista;
}

// The document as the phones read it.
QJsonObject documento()
{
    // The snapshot is built anew on each call, which lets raiz change a row and look at the result
    // again. Text that does not parse would come back as an empty object.
    return QJsonDocument::fromJson(montarRetrato().texto()).object();
}

// Writes the free times of a day as "09:00-10:00", in the order of the document, so that a change
// of order fails the comparison too.
QStringList vagosDe(const QJsonObject& dia)
{
    QStringList lista;
    for (const QJsonValue& v : dia.value(QStringLiteral("vagos")).toArray())
        lista << v[QStringLiteral("inicio")].toString() + QLatin1Char('-')
                + v[QStringLiteral("fim")].toString();
    return lista;
}

} // namespace

// Qt Test runs init and cleanup around each data row and not just around each test function, so
// rows stored for one entry of a table are not meant to be seen by the next.
class TesteRetratoCelular : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The zone is set before the tests touch a date, and tzset() makes the C library read it.
        // The "fuso" value checked in raiz is this same name.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        // sodium_init() returns 0 the first time, 1 when the library is already set up and -1 on
        // failure, hence the test for not negative.
        QVERIFY(sodium_init() >= 0);
    }
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // The fortnight in the document starts on the clock's day, so the dates expected below
        // hold whatever day the tests run on.
        Relogio::fixar(QDateTime(kHoje, QTime(7, 30)));
    }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed test as well, so a pinned clock does not leak into
        // the next one.
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void nomes_data()
    {
        QTest::addColumn<QString>("nome");
        // The format travels as an int and not as the enum, which lets the last row pass 7, a
        // value outside the named formats.
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("esperado");
        const QString joana = QStringLiteral("Joana Ribeiro da Costa");
        QTest::newRow("full") << joana << int(Completo) << joana;
        // The particle "da" is dropped and the last word left, "Costa", is cut to "C."; the words
        // before it stay whole. The full format in the row above keeps the particle.
        QTest::newRow("initial") << joana << int(Inicial) << QStringLiteral("Joana Ribeiro C.");
        QTest::newRow("initials") << joana << int(Iniciais) << QStringLiteral("J. R. C.");
        // The last remaining word gives the initial, whatever the particles.
        QTest::newRow("particles") << QStringLiteral("Joana das Neves Rodo") << int(Inicial)
                                   << QStringLiteral("Joana Neves R.");
        // Just the initial is raised to a capital. A word that is kept whole stays as typed, so
        // "joana" does not become "Joana".
        QTest::newRow("lower case") << QStringLiteral("joana ribeiro") << int(Inicial)
                                    << QStringLiteral("joana R.");
        QTest::newRow("lower case initials")
            << QStringLiteral("joana ribeiro") << int(Iniciais) << QStringLiteral("J. R.");
        // Particles match in capitals too: "DA", "E" and "DOS" go, leaving JOANA, COSTA and Reis
        // for "J. C. R.".
        QTest::newRow("particles in capitals")
            << QStringLiteral("JOANA DA COSTA E DOS Reis") << int(Iniciais) << QStringLiteral("J. C. R.");
        // Only a particle itself, lowered as Unicode lowers it, is dropped.
        QTest::newRow("accented short word")
            << QStringLiteral("Ana Dé İDA dİ Souza") << int(Inicial) << QStringLiteral("Ana Dé İDA dİ S.");
        // Dropping particles must not empty a name: when nothing else is left, the word itself is
        // the result, and it is not cut to an initial.
        QTest::newRow("only particles") << QStringLiteral("da") << int(Inicial) << QStringLiteral("da");
        QTest::newRow("empty") << QString() << int(Iniciais) << QString();
        // With one word there is no surname to shorten, so this format returns it whole, while the
        // initials format in the next row still cuts it to "J.".
        QTest::newRow("one word") << QStringLiteral("Joana") << int(Inicial) << QStringLiteral("Joana");
        QTest::newRow("one word initials")
            << QStringLiteral("Joana") << int(Iniciais) << QStringLiteral("J.");
        // Even the full format tidies blanks: the ends are trimmed, and runs of spaces and tabs
        // become one space.
        QTest::newRow("blanks") << QStringLiteral("  Ana \t Maria  Souza ") << int(Completo)
                                << QStringLiteral("Ana Maria Souza");
        // The emoji takes two UTF-16 units. Taking a single QChar as the initial would leave half
        // a pair, so the whole code point has to be kept.
        QTest::newRow("emoji kept whole")
            << QStringLiteral("Ana 😀lva") << int(Iniciais) << QStringLiteral("A. 😀.");
        // The name is not escaped at this stage; the tags count as ordinary characters of the
        // first word.
        QTest::newRow("markup as typed")
            << QStringLiteral("<b>Ana</b> Lima") << int(Inicial) << QStringLiteral("<b>Ana</b> L.");
        // An unknown number gives the same result as Inicial, so a name is not sent in full by
        // accident.
        QTest::newRow("unknown format") << joana << 7 << QStringLiteral("Joana Ribeiro C.");
    }
    void nomes()
    {
        QFETCH(QString, nome);
        QFETCH(int, formato);
        QFETCH(QString, esperado);
        QCOMPARE(abreviarNome(nome, formato), esperado);
    }

    // The HorarioDia values are filled by hand instead of read from the database, so the ids
    // inside the keys and hashes are known numbers.
    void chaveEVersao()
    {
        Agenda::HorarioDia semanal;
        semanal.semanal.id = 57;
        semanal.semanal.idPaciente = 12;
        semanal.semanal.idAtendimento = 3;
        semanal.semanal.inicio = QStringLiteral("14h00");
        semanal.semanal.fim = QStringLiteral("14h50");
        // A weekly row comes back week after week, so its key needs the date besides the id 57 to
        // point at one appointment.
        QCOMPARE(chaveDoItem(semanal, kHoje), QStringLiteral("s:57:2025-03-10"));
        // The hashed text is key, patient, idAtendimento, date, start and end, joined by bars. The
        // stored "14h00" enters as "14:00"; another order or spelling gives a different version.
        QCOMPARE(versaoDoItem(semanal, kHoje),
            doze(QStringLiteral("s:57:2025-03-10|12|3|2025-03-10|14:00|14:50")));

        // The copy keeps the weekly fields filled, so the checks below prove that the exception
        // wins: 12 becomes 2, 3 becomes 4, and the key turns into "e:418" without a date. No time
        // is set on the exception, so 14:00 and 14:50 still come from the weekly row. The copy is
        // taken before the weekly start is changed further down.
        Agenda::HorarioDia encaixe = semanal;
        encaixe.excecao.id = 418;
        encaixe.excecao.nomePacienteSubstituto = QStringLiteral("Bia");
        encaixe.excecao.idPacienteSubstituto = 2;
        encaixe.excecao.idAtendimentoSubstituto = 4;
        QCOMPARE(chaveDoItem(encaixe, kHoje), QStringLiteral("e:418"));
        QCOMPARE(versaoDoItem(encaixe, kHoje), doze(QStringLiteral("e:418|2|4|2025-03-10|14:00|14:50")));

        // An unreadable time is hashed empty.
        semanal.semanal.inicio = QStringLiteral("8h");
        // The empty field keeps its bar, so the text reads "2025-03-10||14:50" and the other
        // fields stay in their places.
        QCOMPARE(
            versaoDoItem(semanal, kHoje), doze(QStringLiteral("s:57:2025-03-10|12|3|2025-03-10||14:50")));
    }

    void dias_data()
    {
        // An empty string here means that no working hours are stored. Otherwise the text has two
        // parts around a bar, and the second may be empty.
        QTest::addColumn<QString>("expediente");
        QTest::addColumn<QStringList>("semanais");
        // An exception line names the booked patient before the ">" and the substitute after it.
        // "Ana>" frees the slot, and "Ana>Bia" puts Bia in it.
        QTest::addColumn<QStringList>("excecoes");
        QTest::addColumn<QString>("semAtendimento");
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<QStringList>("vagos");
        const QStringList nada;
        QTest::newRow("no slots") << QString() << nada << nada << QString() << nada << nada;
        // Ana's appointment ends at 08:50, yet the free time expected starts at 09:00 and runs to
        // the end of the working hours.
        QTest::newRow("booked and free")
            << QStringLiteral("08h00-10h00|") << QStringList { QStringLiteral("08h00-08h50 Ana") } << nada
            << QString() << QStringList { QStringLiteral("consulta 08:00-08:50 Ana - - s") }
            << QStringList { QStringLiteral("09:00-10:00") };
        // The block comes first and spans the day, but the appointments stay listed, by start time
        // although Bia is stored first. No free time is offered even though the working hours run
        // to 12:00.
        QTest::newRow("day without attendance")
            << QStringLiteral("08h00-12h00|")
            << QStringList { QStringLiteral("09h00-09h50 Bia"), QStringLiteral("08h00-08h50 Ana") } << nada
            << QStringLiteral("Congresso")
            << QStringList { QStringLiteral("bloqueio 00:00-23:59 - - Sem atendimento: Congresso -"),
                   QStringLiteral("consulta 08:00-08:50 Ana - - s"),
                   QStringLiteral("consulta 09:00-09:50 Bia - - s") }
            << nada;
        // The free slot comes from the cancelled appointment alone, as no working hours are
        // stored; it must not show up among the items as well.
        QTest::newRow("cancelled slot is only free")
            << QString() << QStringList { QStringLiteral("08h00-08h50 Ana") }
            << QStringList { QStringLiteral("08h00-08h50 Ana>") } << QString() << nada
            << QStringList { QStringLiteral("08:00-08:50") };
        QTest::newRow("fit-in in a cancelled slot")
            << QString() << QStringList { QStringLiteral("08h00-08h50 Ana") }
            << QStringList { QStringLiteral("08h00-08h50 Ana>Bia") } << QString()
            << QStringList { QStringLiteral("consulta 08:00-08:50 Bia - - e") } << nada;
        // A time that cannot be read is passed on as stored, "8h" and "25h00", instead of being
        // dropped or turned into "08:00", so the appointment is still seen.
        QTest::newRow("stored time that does not read")
            << QString() << QStringList { QStringLiteral("8h-25h00 Caio") } << nada << QString()
            << QStringList { QStringLiteral("consulta 8h-25h00 Caio - - s") } << nada;
    }
    void dias()
    {
        QFETCH(QString, expediente);
        QFETCH(QStringList, semanais);
        QFETCH(QStringList, excecoes);
        QFETCH(QString, semAtendimento);
        QFETCH(QStringList, itens);
        QFETCH(QStringList, vagos);
        if (!expediente.isEmpty())
            AgendaTeste::gravarExpediente(kSegunda, expediente);
        for (const QString& l : semanais)
            AgendaTeste::gravarSemanal(kSegunda, l);
        for (const QString& l : excecoes)
            AgendaTeste::gravarExcecao(kHoje, l);
        if (!semAtendimento.isEmpty())
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO dias_sem_atendimento (data_inicio, data_fim, "
                               "motivo) VALUES (?, ?, ?)"),
                { kHoje.toString(Qt::ISODate), kHoje.toString(Qt::ISODate), semAtendimento }));
        const QJsonObject retrato = documento();
        const QJsonArray dias = retrato.value(QStringLiteral("dias")).toArray();
        // The document holds 14 days whatever is stored, also for the row with nothing in it, and
        // they must follow each other without a gap.
        QCOMPARE(dias.size(), 14);
        for (int i = 0; i < dias.size(); ++i)
            QCOMPARE(dias.at(i)[QStringLiteral("data")].toString(), kHoje.addDays(i).toString(Qt::ISODate));
        // Just the first day is compared in detail. A weekly row applies to the Monday a week
        // later too, which is not looked at here.
        const QJsonObject hoje = dias.first().toObject();
        QCOMPARE(itensDe(hoje), itens);
        QCOMPARE(vagosDe(hoje), vagos);
        // The fit-in carries the substitute's key and version.
        for (const Agenda::HorarioDia& h : Agenda::horariosDoDia(kHoje, QStringLiteral("01h00"))) {
            // This check concerns the fit-in row of the table; the others have no such slot and
            // pass through the loop without comparing.
            if (h.tipo() != Agenda::HorarioDia::Tipo::Encaixe)
                continue;
            // Index 0 is right because the fit-in is the one item of that day. Its row id is given
            // by the database, so it is read from the agenda and put into the expected key.
            const QJsonObject sessao = hoje[QStringLiteral("itens")][0][QStringLiteral("sessao")].toObject();
            QCOMPARE(sessao[QStringLiteral("id")].toString(), QStringLiteral("e:%1").arg(h.excecao.id));
            // In the order shown in chaveEVersao, 2 is the substitute's patient id and 1 its
            // idAtendimento.
            QCOMPARE(sessao[QStringLiteral("v")].toString(),
                doze(QStringLiteral("e:%1|2|1|2025-03-10|08:00|08:50").arg(h.excecao.id)));
        }
    }

    // Confirmation states and missed marks of the appointments of one day,
    // with `ref` exactly when a confirmation was asked.
    void marcas_data()
    {
        QTest::addColumn<QString>("pedido"); // "": none; "pedido": asked; else the answer
        QTest::addColumn<int>("compareceu"); // -1: nothing recorded
        QTest::addColumn<int>("cobrar");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<QString>("observacao");
        QTest::newRow("nothing") << QString() << -1 << 0 << "-"
                                 << "-";
        QTest::newRow("asked") << "pedido" << -1 << 0 << "aguardando"
                               << "-";
        QTest::newRow("confirmed") << "confirmou" << -1 << 0 << "confirmou"
                                   << "-";
        QTest::newRow("will not come") << "nao_vai" << -1 << 0 << "nao_vai"
                                       << "-";
        // The charge shows up just inside the missed mark. With compareceu at 1, as in the last
        // row, cobrar is 1 too and the note stays empty.
        QTest::newRow("missed and charged") << QString() << 0 << 1 << "-"
                                            << "falta (cobrada)";
        // The two marks do not exclude each other: an appointment still waiting for an answer can
        // be recorded as missed.
        QTest::newRow("missed") << "pedido" << 0 << 0 << "aguardando"
                                << "falta";
        QTest::newRow("attended") << QString() << 1 << 1 << "-"
                                  << "-";
    }
    void marcas()
    {
        QFETCH(QString, pedido);
        QFETCH(int, compareceu);
        QFETCH(int, cobrar);
        QFETCH(QString, confirmacao);
        QFETCH(QString, observacao);
        const QDate amanha = kHoje.addDays(1);
        // The SQL below refers to this appointment by patient id 4 and the stored time "14h00". If
        // either differed, the rows would not belong to it and no mark would appear.
        AgendaTeste::gravarSemanal(kSegunda + 1, QStringLiteral("14h00-14h50 Davi"));
        if (!pedido.isEmpty())
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO avisos_lembrete (data, horario, id_paciente, "
                               "com_confirmacao) VALUES (?, '14h00', 4, 1)"),
                { amanha.toString(Qt::ISODate) }));
        // An answer is stored on top of the request row above and does not replace it.
        if (!pedido.isEmpty() && pedido != QLatin1String("pedido"))
            QVERIFY(
                BancoTeste::executar(QStringLiteral("INSERT INTO confirmacoes_consulta (confirmacao_id, "
                                                    "id_paciente, data, horario, resposta, respondido_em) "
                                                    "VALUES ('9', 4, ?, '14h00', ?, '2025-03-10T08:00:00Z')"),
                    { amanha.toString(Qt::ISODate), pedido }));
        if (compareceu >= 0)
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, "
                               "compareceu, cobrar) VALUES (?, '14h00', 4, ?, ?)"),
                { amanha.toString(Qt::ISODate), compareceu, cobrar }));
        // Day 1 is tomorrow and item 0 its single appointment, because the day was given nothing
        // else.
        const QJsonObject item
            = documento()[QStringLiteral("dias")][1][QStringLiteral("itens")][0].toObject();
        QCOMPARE(ouTraco(item[QStringLiteral("confirmacao")]), confirmacao);
        QCOMPARE(ouTraco(item[QStringLiteral("observacao")]), observacao);
        const QJsonObject ref = item[QStringLiteral("ref")].toObject();
        QCOMPARE(item.contains(QStringLiteral("ref")), confirmacao != QLatin1String("-"));
        if (!ref.isEmpty()) {
            // The id goes out as a string and the time as "14:00", although the tables hold a
            // number and "14h00". The extra parentheses keep the macro from splitting the braces
            // at their commas.
            QCOMPARE(ref,
                (QJsonObject { { QStringLiteral("id_paciente"), QStringLiteral("4") },
                    { QStringLiteral("data"), amanha.toString(Qt::ISODate) },
                    { QStringLiteral("horario"), QStringLiteral("14:00") } }));
        }
    }

    void raiz()
    {
        QJsonObject r = documento();
        QCOMPARE(r[QStringLiteral("profissional")].toString(), QString()); // no registration row
        QVERIFY(!r.contains(QStringLiteral("respostas_desde")));
        // The name is trimmed, and a marker made of blanks counts as none, so its key must be
        // absent and not merely empty.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meu_cadastro (id, nome, confirmacoes_desde) VALUES (1, '  Dra. Léa  ', '   ')")));
        r = documento();
        QCOMPARE(r[QStringLiteral("profissional")].toString(), QStringLiteral("Dra. Léa"));
        QVERIFY(!r.contains(QStringLiteral("respostas_desde")));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET confirmacoes_desde = ' c-42 '")));
        r = documento();
        QCOMPARE(r[QStringLiteral("respostas_desde")].toString(), QStringLiteral("c-42"));
        QCOMPARE(r[QStringLiteral("v")].toInt(), 2);
        QCOMPARE(r[QStringLiteral("fuso")].toString(), QStringLiteral("America/Sao_Paulo"));
        QCOMPARE(r[QStringLiteral("inicio")].toString(), QStringLiteral("2025-03-10"));
        // The end date belongs to the fortnight: 10 March plus 13 days is 23 March.
        QCOMPARE(r[QStringLiteral("fim")].toString(), QStringLiteral("2025-03-23"));

        // Each phone's text is the document's compact JSON with the stamp and
        // its own permission, byte for byte, whatever the names hold.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET nome = ?"),
            { QStringLiteral("Dra. \"Léa\",\"profissional\":\\ \x01 😀 ,\"inicio\":\"x</b>") }));
        // The names hold pieces that look like keys of the document. They must stay inside their
        // strings and not be taken for the places where the stamp and the permission go.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, "
                           "inicio_atendimento, fim_atendimento, id_paciente, nome_paciente) "
                           "VALUES (?, 1, '14h00', '15h00', 4, ?)"),
            { kSegunda, QStringLiteral("Ana\",\"inicio\":\"07:00\"\t Lima") }));
        const TextoDoRetrato texto = montarRetrato();
        r = QJsonDocument::fromJson(texto.texto()).object();
        // QJsonDocument writes the keys of an object in sorted order, so parsing and writing again
        // gives equal bytes just when the text was already sorted, compact and escaped the same
        // way.
        QCOMPARE(texto.texto(), QJsonDocument(r).toJson(QJsonDocument::Compact));
        // The permission is stored for cel-1 alone; cel-2 is not listed, and its text must say
        // false.
        QVERIFY(sincronizarCelulares(QJsonArray { QJsonObject {
            { QStringLiteral("id"), QStringLiteral("cel-1") }, { QStringLiteral("pode_alterar"), true } } }));
        const QString carimbo = QStringLiteral("2025-03-10T10:00:00-03:00");
        for (const QString& id : { QStringLiteral("cel-1"), QStringLiteral("cel-2") }) {
            Celular c;
            c.celularId = id;
            QJsonObject esperado = r;
            // The object puts new keys in their sorted place: "gerado_em" falls between "fuso" and
            // "inicio", and "pode_alterar" between "inicio" and "profissional". The phone's text
            // has to carry them there and not at the end.
            esperado.insert(QStringLiteral("gerado_em"), carimbo);
            esperado.insert(QStringLiteral("pode_alterar"), id == QLatin1String("cel-1"));
            QCOMPARE(texto.doCelular(carimbo, c), QJsonDocument(esperado).toJson(QJsonDocument::Compact));
        }
        sincronizarCelulares({});
    }
    // Whatever a name holds, the text is what QJsonDocument writes for it.
    void escrita_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c/d");
        // The blank before the "b" ends the escape, as \x7fb would be read as one longer number.
        // The names in this table also begin and end with characters that are not blanks, because
        // the name is trimmed.
        QTest::newRow("control characters") << QStringLiteral("a\x01\b\f\n\r\t\x1f\x7f b");
        // These sit at the edges of the UTF-8 lengths: U+0080 and U+07FF are the first and last
        // with two bytes, U+0800 the first with three.
        QTest::newRow("two and three bytes") << QStringLiteral("\u00e9\u0080\u07ff\u0800\u20ac\u2028\ufeff");
        QTest::newRow("pair") << QStringLiteral("a\U0001F600b");
    }
    void escrita()
    {
        QFETCH(QString, nome);
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, ?)"), { nome }));
        const QByteArray texto = montarRetrato().texto();
        const QJsonObject r = QJsonDocument::fromJson(texto).object();
        QCOMPARE(r[QStringLiteral("profissional")].toString(), nome);
        // Comparing the parsed name alone would accept a different but valid escape; the bytes
        // must match as well.
        QCOMPARE(texto, QJsonDocument(r).toJson(QJsonDocument::Compact));
    }

    // A fortnight with every kind of row, compared byte for byte with the
    // texts this program has always sent for it: the document, then the
    // text of a phone allowed to change the agenda.
    void textoDaQuinzena()
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome, confirmacoes_desde) VALUES (1, ?, 'c-7')"),
            { QStringLiteral("Dra. \"Léa\" \\ 😀 <b>") }));
        AgendaTeste::gravarExpediente(kSegunda, QStringLiteral("08h00-10h00|14h00-15h00"));
        AgendaTeste::gravarExpediente(kSegunda + 2, QStringLiteral("10h00-11h00|"));
        AgendaTeste::gravarSemanal(kSegunda, QStringLiteral("08h00-08h50 Ana"));
        AgendaTeste::gravarSemanal(kSegunda, QStringLiteral("09h00-09h50 Bia 2025-03-03"));
        AgendaTeste::gravarSemanal(kSegunda + 1, QStringLiteral("14h00-14h50 Davi"));
        AgendaTeste::gravarSemanal(kSegunda + 1, QStringLiteral("8h-25h00 Caio"));
        AgendaTeste::gravarSemanal(kSegunda + 2, QStringLiteral("10h00-10h50 Ana"));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, "
                           "inicio_atendimento, fim_atendimento, id_paciente, nome_paciente) "
                           "VALUES (?, 1, '07h30', '08h20', 9, ?)"),
            { kSegunda + 3, QStringLiteral("Joana Ribeiro da Costa") }));
        AgendaTeste::gravarExcecao(kHoje, QStringLiteral("14h00-14h30 >Caio"));
        // A week later the same weekly slot of Ana goes to Bia, so the text holds both the plain
        // and the replaced form of one weekly row.
        AgendaTeste::gravarExcecao(kHoje.addDays(7), QStringLiteral("08h00-08h50 Ana>Bia"));
        AgendaTeste::gravarExcecao(kHoje.addDays(8), QStringLiteral("14h00-14h50 Davi>"));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO dias_sem_atendimento (data_inicio, data_fim, "
                                                "motivo) VALUES ('2025-03-12', '2025-03-12', 'Congresso')")));
        // The fields are date, time and patient id. The first request gets no answer below, so it
        // stays waiting; the other two are answered.
        const char* pedidos[][3] = { { "2025-03-10", "08h00", "1" }, { "2025-03-11", "14h00", "4" },
            { "2025-03-17", "08h00", "2" } };
        for (const auto& p : pedidos)
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO avisos_lembrete (data, horario, id_paciente, "
                               "com_confirmacao) VALUES (?, ?, ?, 1)"),
                { QString::fromLatin1(p[0]), QString::fromLatin1(p[1]), QString::fromLatin1(p[2]).toInt() }));
        const char* respostas[][4]
            = { { "1", "2025-03-11", "4", "nao_vai" }, { "2", "2025-03-17", "2", "confirmou" } };
        // The time is picked by the tenth character of the date: "2025-03-11" has a 1 there and
        // gives 14h00, "2025-03-17" has a 7 and gives 08h00. Another answer in the list has to fit
        // this rule.
        for (const auto& r : respostas)
            QVERIFY(
                BancoTeste::executar(QStringLiteral("INSERT INTO confirmacoes_consulta (confirmacao_id, "
                                                    "id_paciente, data, horario, resposta, respondido_em) "
                                                    "VALUES (?, ?, ?, ?, ?, '2025-03-09T08:00:00Z')"),
                    { QString::fromLatin1(r[0]), QString::fromLatin1(r[2]).toInt(), QString::fromLatin1(r[1]),
                        r[1][9] == '1' ? QStringLiteral("14h00") : QStringLiteral("08h00"),
                        QString::fromLatin1(r[3]) }));
        AgendaTeste::gravarRealizada(kHoje, QStringLiteral("08h00 Ana aberto"));
        // There is no WHERE, so this changes every row of the table. It has to run before the next
        // insert, which stores a missed appointment without a charge.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("UPDATE agenda_realizada SET compareceu = 0, cobrar = 1")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, "
                           "compareceu, cobrar) VALUES ('2025-03-11', '14h00', 4, 0, 0)")));
        QVERIFY(sincronizarCelulares(QJsonArray { QJsonObject {
            { QStringLiteral("id"), QStringLiteral("cel-1") }, { QStringLiteral("pode_alterar"), true } } }));
        Celular c;
        c.celularId = QStringLiteral("cel-1");
        // Both texts come from one snapshot, so they describe the same state of the tables.
        const TextoDoRetrato texto = montarRetrato();
        const QByteArray obtido
            = texto.texto() + '\n' + texto.doCelular(QStringLiteral("2025-03-10T07:30:00-03:00"), c) + '\n';
        // The phones are cleared before the comparison, because a failing QCOMPARE returns at once
        // and would skip it.
        sincronizarCelulares({});
        QFile esperado(QFINDTESTDATA("phones/esperados/retrato.txt"));
        QVERIFY(esperado.open(QIODevice::ReadOnly));
        // The file is read without text translation and must hold two lines, each ended by a
        // newline. A change in key order, spacing or escapes fails here, even if the JSON still
        // means the same.
        QCOMPARE(obtido, esperado.readAll());
    }
};

// The moc output is included by hand below because the Q_OBJECT class is declared in a .cpp and
// not in a header.
ORVELA_TESTE_MAIN(TesteRetratoCelular)
#include "tst_retratocelular.moc"
