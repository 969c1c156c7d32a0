/*
 * Table-driven checks of the text conversions in Fmt: ages, dates, minutes, hours, weekdays, money
 * amounts and text cutting. Qt Test runs a slot once per row of its matching _data slot, and
 * QFETCH picks the row's values by column name and exact type. Where several functions share a
 * signature, the function pointer is itself a column, so one test body drives them all. Expected
 * values are written out by hand, except in dataIso, which takes Qt's own ISO text as the
 * reference. The one state shared between rows is the application clock, which idade fixes and
 * cleanup releases.
 */
#include "support/AmbienteTeste.h"

#include "app/Relogio.h"
#include "ui/Fmt.h"

#include <QApplication>

using TextoParaTexto = QString (*)(const QString&);
using InteiroParaTexto = QString (*)(int);
using DoisTextos = QString (*)(const QString&, const QString&);
// Registering the pointer types lets addColumn and QFETCH carry them as row values. The aliases
// matter: the macro takes a single argument, and a pointer type with two parameters, written out,
// would bring in a comma that splits it.
Q_DECLARE_METATYPE(TextoParaTexto)
Q_DECLARE_METATYPE(InteiroParaTexto)
Q_DECLARE_METATYPE(DoisTextos)

class TesteFmt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each row, a failed one included, so a date fixed by idade cannot
    // leak into a later test that reads the clock.
    void cleanup() { Relogio::liberar(); }

    // Age is counted in whole years, then whole months, then leftover days. The rows at month ends
    // pin down what happens when the day of birth does not exist in the month being counted to.
    void idade_data()
    {
        QTest::addColumn<QString>("nascimento");
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QString>("esperado");
        const QDate d(2024, 3, 30);
        // From 2000-01-31, 24 years lead to 2024-01-31. One month more is clamped to 29 February,
        // the next gives 29 March, and one day is left to 30 March. Counting both months straight
        // from day 31 would overshoot 30 March and give another result.
        QTest::newRow("anchor clamped at the end of February") << "2000-01-31" << d << "24a, 2m e 1d";
        QTest::newRow("born today") << "2024-03-30" << d << "0a, 0m e 0d";
        // A birth after the reference day has no age and gives an empty text, while a birth on
        // that very day is a valid age of zero.
        QTest::newRow("born tomorrow") << "2024-03-31" << d << "";
        QTest::newRow("birthday not reached yet") << "1990-04-15" << d << "33a, 11m e 15d";
        QTest::newRow("birthday today") << "1990-03-30" << d << "34a, 0m e 0d";
        QTest::newRow("leap day in a common year") << "2020-02-29" << QDate(2023, 3, 1) << "3a, 0m e 1d";
        // The clamped day stays clamped: two years from 2020-02-29 give 2022-02-28, eleven months
        // more give 2023-01-28, and 30 days remain to 27 February. Going back to day 29 would
        // leave 29 days.
        QTest::newRow("leap day, day before") << "2020-02-29" << QDate(2023, 2, 27) << "2a, 11m e 30d";
        QTest::newRow("months across the year end") << "2000-08-31" << QDate(2001, 3, 1) << "0a, 6m e 1d";
        // From here on the birth date is not a plain, existing yyyy-MM-dd date. The result is an
        // empty text, not an error message and not a partly read date.
        QTest::newRow("Brazilian layout") << "31/12/2000" << d << "";
        QTest::newRow("invalid day") << "2001-02-30" << d << "";
        QTest::newRow("date and time") << "2000-01-31 10:00" << d << "";
        QTest::newRow("letters in the year") << "20x0-01-31" << d << "";
        QTest::newRow("empty") << "" << d << "";
    }
    void idade()
    {
        QFETCH(QString, nascimento);
        QFETCH(QDate, hoje);
        QFETCH(QString, esperado);
        // The one-argument form takes today from the clock, so fixing it to the row's date makes
        // that result predictable. The second comparison passes the same day explicitly, and both
        // forms have to agree.
        Relogio::fixar(QDateTime(hoje, QTime(12, 0)));
        QCOMPARE(Fmt::idade(nascimento), esperado);
        QCOMPARE(Fmt::idade(nascimento, hoje), esperado);
    }

    // Each converter accepts just its own input layout. A date already in the target layout is not
    // passed through but gives an empty text, as does a day that the calendar lacks, such as
    // 31/02.
    void conversoesDeData_data()
    {
        QTest::addColumn<TextoParaTexto>("funcao");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("br->iso") << &Fmt::dataParaIso << "07/03/2024"
                                 << "2024-03-07";
        QTest::newRow("br->iso leap day") << &Fmt::dataParaIso << "29/02/2024"
                                          << "2024-02-29";
        QTest::newRow("br->iso 31/02") << &Fmt::dataParaIso << "31/02/2024"
                                       << "";
        QTest::newRow("br->iso given iso") << &Fmt::dataParaIso << "2024-03-07"
                                           << "";
        QTest::newRow("br->iso empty") << &Fmt::dataParaIso << ""
                                       << "";
        QTest::newRow("iso->br") << &Fmt::dataParaBr << "2024-03-07"
                                 << "07/03/2024";
        QTest::newRow("iso->br given br") << &Fmt::dataParaBr << "07/03/2024"
                                          << "";
        QTest::newRow("iso->br 2023-02-29") << &Fmt::dataParaBr << "2023-02-29"
                                            << "";
        QTest::newRow("month-day") << &Fmt::mesDiaParaBr << "12/31"
                                   << "31/12";
        // The input holds month and day alone, so 29 February is refused even though some years
        // have it. A caller with such a date gets an empty text.
        QTest::newRow("month-day 02/29 has no year to be leap") << &Fmt::mesDiaParaBr << "02/29"
                                                                << "";
        // The month comes first in the input, so 13 is out of range here; the text is not reread
        // as 13 January.
        QTest::newRow("month-day 13/01") << &Fmt::mesDiaParaBr << "13/01"
                                         << "";
    }
    void conversoesDeData()
    {
        QFETCH(TextoParaTexto, funcao);
        QFETCH(QString, entrada);
        QFETCH(QString, esperado);
        QCOMPARE(funcao(entrada), esperado);
    }

    // The stored form of a date, as Qt's own ISO text gives it, at the edges
    // of the years it writes.
    void dataIso_data()
    {
        QTest::addColumn<QDate>("data");
        QTest::newRow("ordinary") << QDate(2025, 3, 10);
        QTest::newRow("leap day") << QDate(2024, 2, 29);
        // QDate has no year 0, so this row holds an invalid date and expects the same result as
        // the one named invalid.
        QTest::newRow("year 0") << QDate(0, 12, 31);
        QTest::newRow("year 9999") << QDate(9999, 12, 31);
        QTest::newRow("year 10000") << QDate(10000, 1, 1);
        QTest::newRow("before year 0") << QDate(-1, 1, 1);
        QTest::newRow("invalid") << QDate();
    }
    void dataIso()
    {
        QFETCH(QDate, data);
        QCOMPARE(Fmt::dataIso(data), data.toString(Qt::ISODate));
        // QCOMPARE treats a null and an empty QString as equal, so the comparison above cannot
        // tell them apart. This line also requires dataIso to return a null text exactly where Qt
        // does, as for years outside 0 to 9999.
        QCOMPARE(Fmt::dataIso(data).isNull(), data.toString(Qt::ISODate).isNull());
    }

    // Three kinds of result share this table: a full hours text, the same text guarded by a range,
    // and one half of it alone. They treat values out of range differently, so they are not
    // interchangeable.
    void minutosEmTexto_data()
    {
        QTest::addColumn<InteiroParaTexto>("funcao");
        QTest::addColumn<int>("minutos");
        QTest::addColumn<QString>("esperado");
        const QString invalida = QStringLiteral("Minutos inválidos (deve ser entre 15 e 600)");
        QTest::newRow("0") << &Fmt::minutosParaHoras << 0 << "00h00";
        QTest::newRow("59") << &Fmt::minutosParaHoras << 59 << "00h59";
        QTest::newRow("90") << &Fmt::minutosParaHoras << 90 << "01h30";
        QTest::newRow("1440 not capped") << &Fmt::minutosParaHoras << 1440 << "24h00";
        QTest::newRow("1500") << &Fmt::minutosParaHoras << 1500 << "25h00";
        // Two digits are a minimum width, not a limit: 5999 is 99 * 60 + 59, and one minute more
        // simply widens the hours to three digits.
        QTest::newRow("5999 last with two digits") << &Fmt::minutosParaHoras << 5999 << "99h59";
        QTest::newRow("6000 three digits") << &Fmt::minutosParaHoras << 6000 << "100h00";
        // Integer division truncates towards zero, so -90 / 60 is -1 and -90 % 60 is -30. Both
        // halves keep the sign and already fill two places, so no zero is added.
        QTest::newRow("-90 keeps the sign") << &Fmt::minutosParaHoras << -90 << "-1h-30";
        // Outside the range the message itself is returned in place of the hours, so a caller has
        // to tell the two texts apart. Both limits, 15 and 600, are accepted.
        QTest::newRow("duration 14") << &Fmt::duracaoValida << 14 << invalida;
        QTest::newRow("duration 15") << &Fmt::duracaoValida << 15 << "00h15";
        QTest::newRow("duration 600") << &Fmt::duracaoValida << 600 << "10h00";
        QTest::newRow("duration 601") << &Fmt::duracaoValida << 601 << invalida;
        QTest::newRow("hours of 135") << &Fmt::parteHoras << 135 << "02";
        QTest::newRow("hours of 1500") << &Fmt::parteHoras << 1500 << "25";
        // The split parts turn a negative number into 00, unlike minutosParaHoras, which keeps the
        // sign. Large values are still not capped: 1500 minutes give 25 hours.
        QTest::newRow("hours of -1") << &Fmt::parteHoras << -1 << "00";
        QTest::newRow("minutes of 135") << &Fmt::parteMinutos << 135 << "15";
        QTest::newRow("minutes of 5") << &Fmt::parteMinutos << 5 << "05";
        QTest::newRow("minutes of -1") << &Fmt::parteMinutos << -1 << "00";
    }
    void minutosEmTexto()
    {
        QFETCH(InteiroParaTexto, funcao);
        QFETCH(int, minutos);
        QFETCH(QString, esperado);
        QCOMPARE(funcao(minutos), esperado);
    }

    // Unreadable text gives 0, the same number as a real zero duration, so the result alone does
    // not tell a caller whether the text was valid.
    void horasParaMinutos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("minutos");
        QTest::newRow("07h30") << "07h30" << 450;
        QTest::newRow("8h5") << "8h5" << 485;
        QTest::newRow("colon") << "07:30" << 450;
        // The parts are combined without a range check: 1 * 60 + 75 is 135. This is looser than a
        // time of day, and hours above 24 pass as well.
        QTest::newRow("minutes not range-checked") << "1h75" << 135;
        QTest::newRow("above 24 hours") << "25h00" << 1500;
        QTest::newRow("upper-case H") << "07H30" << 0;
        QTest::newRow("three parts") << "08:30:00" << 0;
        QTest::newRow("empty minutes") << "08h" << 0;
        QTest::newRow("letters") << "ahb" << 0;
        QTest::newRow("empty") << "" << 0;
        // The hours part is all digits but exceeds a 32-bit int; it has to count as unreadable and
        // not wrap around to some other number.
        QTest::newRow("does not fit an int") << "99999999999h00" << 0;
    }
    void horasParaMinutos()
    {
        QFETCH(QString, texto);
        QFETCH(int, minutos);
        QCOMPARE(Fmt::horasParaMinutos(texto), minutos);
        // Both names have to give the same answer for each row, so a change to the parsing of one
        // must keep the other in step.
        QCOMPARE(Fmt::duracaoParaMinutos(texto), minutos);
    }

    // An empty operand and an unreadable one are treated differently: an empty one empties the
    // result, while an unreadable one counts as zero minutes, so 01h30 plus xx stays 01h30.
    void contasDeHoras_data()
    {
        QTest::addColumn<DoisTextos>("funcao");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sum") << &Fmt::somarHoras << "01h30"
                             << "00h45"
                             << "02h15";
        // These are amounts of time, not times of day: 1410 + 60 minutes are 1470, written 24h30
        // without wrapping at midnight. Compare somarMinutos, which does wrap.
        QTest::newRow("sum past a day") << &Fmt::somarHoras << "23h30"
                                        << "01h00"
                                        << "24h30";
        QTest::newRow("sum with unreadable") << &Fmt::somarHoras << "01h30"
                                             << "xx"
                                             << "01h30";
        QTest::newRow("sum with empty") << &Fmt::somarHoras << "01h30"
                                        << ""
                                        << "";
        QTest::newRow("difference") << &Fmt::subtrairHoras << "09h00"
                                    << "07h30"
                                    << "01h30";
        QTest::newRow("difference zero") << &Fmt::subtrairHoras << "09h00"
                                         << "09h00"
                                         << "00h00";
        // A difference below zero gives an empty text, whereas a difference of exactly zero is a
        // proper result, 00h00.
        QTest::newRow("negative difference") << &Fmt::subtrairHoras << "08h00"
                                             << "09h00"
                                             << "";
        QTest::newRow("difference with empty") << &Fmt::subtrairHoras << ""
                                               << "09h00"
                                               << "";
    }
    void contasDeHoras()
    {
        QFETCH(DoisTextos, funcao);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, esperado);
        QCOMPARE(funcao(a, b), esperado);
    }

    // Here the text is a time of day, so the sum wraps in both directions: 23:30 plus 45 is 1455
    // minutes, less 1440 leaves 00:15; 00:10 less 20 falls back to 23:50.
    void somarMinutos_data()
    {
        QTest::addColumn<QString>("hora");
        QTest::addColumn<int>("minutos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("plain") << "09:30" << 50 << "10:20";
        QTest::newRow("past midnight") << "23:30" << 45 << "00:15";
        QTest::newRow("negative") << "00:10" << -20 << "23:50";
        // A text that is not a valid HH:mm time comes back untouched, so the caller sees the
        // original value and gets no sign that nothing was added.
        QTest::newRow("not HH:mm stays") << "9h30" << 15 << "9h30";
        QTest::newRow("25:00 stays") << "25:00" << 15 << "25:00";
    }
    void somarMinutos()
    {
        QFETCH(QString, hora);
        QFETCH(int, minutos);
        QFETCH(QString, esperado);
        QCOMPARE(Fmt::somarMinutos(hora, minutos), esperado);
    }

    // Times arrive as numbers or text. A number is read as hours followed by two digits of
    // minutes, so 930 is first filled up to 0930 and then split into 09:30.
    void normalizarHora_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("int 930") << QVariant(930) << "09:30";
        QTest::newRow("longlong 1745") << QVariant(qlonglong(1745)) << "17:45";
        QTest::newRow("double 1745") << QVariant(1745.0) << "17:45";
        QTest::newRow("text 0930") << QVariant(QStringLiteral("0930")) << "09:30";
        QTest::newRow("text 07h30") << QVariant(QStringLiteral(" 07h30 ")) << "07:30";
        // A text that already has a colon is kept as it is, without a leading zero, so the result
        // is not guaranteed to be five characters wide.
        QTest::newRow("text 9:30 as it stands") << QVariant(QStringLiteral("9:30")) << "9:30";
        QTest::newRow("text with letters") << QVariant(QStringLiteral("10h15min")) << "10:15";
        // Five digits cannot be split into hours and minutes, so the value falls back to 00:00.
        // Callers cannot tell that fallback from a real midnight.
        QTest::newRow("text 12345") << QVariant(QStringLiteral("12345")) << "00:00";
        QTest::newRow("text abc") << QVariant(QStringLiteral("abc")) << "00:00";
        QTest::newRow("empty text") << QVariant(QString()) << "00:00";
        // This QVariant has the type int but holds no value, a different case from the next row,
        // where the QVariant has no type at all.
        QTest::newRow("null") << QVariant(QMetaType::fromType<int>()) << "00:00";
        QTest::newRow("invalid") << QVariant() << "00:00";
    }
    void normalizarHora()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, esperado);
        QCOMPARE(Fmt::normalizarHora(valor), esperado);
    }

    // Days are numbered from 1 for Domingo to 7 for Sábado, with 0 for no day. The third column is
    // separate because indexes out of range do not survive the round trip: 8 gives an empty name,
    // which leads back to 0.
    void diasDaSemana_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("indiceDoNome");
        QTest::newRow("no day") << 0 << "" << 0;
        QTest::newRow("Sunday") << 1 << "Domingo" << 1;
        QTest::newRow("Tuesday") << 3 << "Terça" << 3;
        QTest::newRow("Saturday") << 7 << "Sábado" << 7;
        QTest::newRow("below range") << -1 << "" << 0;
        QTest::newRow("above range") << 8 << "" << 0;
    }
    void diasDaSemana()
    {
        QFETCH(int, indice);
        QFETCH(QString, nome);
        QFETCH(int, indiceDoNome);
        QCOMPARE(Fmt::nomeDiaSemana(indice), nome);
        QCOMPARE(Fmt::indiceDiaSemana(nome), indiceDoNome);
    }

    void nomeDesconhecido_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("lower case") << "terça";
        QTest::newRow("without cedilla") << "Terca";
        QTest::newRow("long form") << "Segunda-feira";
    }
    void nomeDesconhecido()
    {
        QFETCH(QString, nome);
        // Names match exactly, accents and case included. An unmatched name gives 1, the index of
        // Domingo, whereas an empty name gives 0, as diasDaSemana shows.
        QCOMPARE(Fmt::indiceDiaSemana(nome), 1);
    }

    void listasDeEscolha()
    {
        const QStringList horarios = Fmt::opcoesHorario();
        // One placeholder entry plus 24 hours of four quarters makes 97. The placeholder comes
        // first, so a time's position is one more than its count of quarters.
        QCOMPARE(horarios.size(), 97);
        QCOMPARE(horarios.mid(0, 3), (QStringList { "--h--", "00h00", "00h15" }));
        QCOMPARE(horarios.last(), QStringLiteral("23h45"));

        const QStringList duracoes = Fmt::opcoesDuracao();
        // Quarter-hour steps from 15 to 300 minutes make 20 entries. Index 17 is therefore 18 * 15
        // = 270 minutes, 04h30, and zero is left out because the list starts at one step.
        QCOMPARE(duracoes.size(), 20);
        QCOMPARE(duracoes.first(), QStringLiteral("00h15"));
        QCOMPARE(duracoes.mid(17), (QStringList { "04h30", "04h45", "05h00" }));
        QVERIFY(!duracoes.contains(QStringLiteral("00h00")));
    }

    // Amounts go from the Brazilian layout to a point-separated text with two decimals. The flag
    // separates failure from success, and a failed read also gives an empty text.
    void valorParaNumero_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<bool>("ok");
        QTest::newRow("grouped") << "1.234,50"
                                 << "1234.50" << true;
        QTest::newRow("blanks around") << "  1.234,56 "
                                       << "1234.56" << true;
        QTest::newRow("one decimal, no grouping") << "1234,5"
                                                  << "1234.50" << true;
        QTest::newRow("whole") << "12"
                               << "12.00" << true;
        QTest::newRow("rounds to cents") << "0,005"
                                         << "0.01" << true;
        QTest::newRow("negative") << "-3,10"
                                  << "-3.10" << true;
        QTest::newRow("currency sign") << "R$ 5,00"
                                       << "" << false;
        QTest::newRow("letters") << "abc"
                                 << "" << false;
        // In the Brazilian layout the point groups thousands, so 1234.5 is refused, not quietly
        // read as another amount.
        QTest::newRow("C-locale point") << "1234.5"
                                        << "" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
        // Qt's number parsing reads inf and nan as doubles, so a successful parse is not enough;
        // the value has to be finite too.
        QTest::newRow("infinity is no amount") << "inf"
                                               << "" << false;
        QTest::newRow("nan is no amount") << "nan"
                                          << "" << false;
    }
    void valorParaNumero()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QFETCH(bool, ok);
        // Starting from the opposite of the expected flag proves that the function writes it on
        // success and on failure alike. The last call leaves the pointer out and has to give the
        // same text.
        bool lido = !ok;
        QCOMPARE(Fmt::valorParaNumero(texto, &lido), esperado);
        QCOMPARE(lido, ok);
        QCOMPARE(Fmt::valorParaNumero(texto), esperado);
    }

    // This is the way back, from point-separated text to the layout with grouped thousands. The
    // input may be looser than what valorParaNumero writes: one decimal, none, or an exponent.
    void numeroParaValor_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<bool>("ok");
        QTest::newRow("one decimal") << "1234.5"
                                     << "1.234,50" << true;
        QTest::newRow("millions") << "1234567.8"
                                  << "1.234.567,80" << true;
        QTest::newRow("negative whole") << "-3"
                                        << "-3,00" << true;
        QTest::newRow("exponent") << "1e3"
                                  << "1.000,00" << true;
        QTest::newRow("query text back") << "150.00"
                                         << "150,00" << true;
        QTest::newRow("Brazilian comma") << "1,5"
                                         << "" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
        // The exponent is well formed but the value overflows a double, so it is refused like a
        // text that is no number.
        QTest::newRow("out of range") << "1e999"
                                      << "" << false;
        QTest::newRow("nan is no amount") << "nan"
                                          << "" << false;
    }
    void numeroParaValor()
    {
        QFETCH(QString, numero);
        QFETCH(QString, esperado);
        QFETCH(bool, ok);
        bool lido = !ok;
        QCOMPARE(Fmt::numeroParaValor(numero, &lido), esperado);
        QCOMPARE(lido, ok);
    }

    // A text is cut between two whole characters at or before the limit:
    // never inside a letter and its combining accents, a flag or an emoji
    // sequence. The "…" comes after the limit's units.
    void cortarTexto_data()
    {
        // The limit counts UTF-16 units, the same units as QString::size(), not visible
        // characters. That is why the rows below depend on how many units each character takes.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("limite");
        QTest::addColumn<QString>("esperado");
        const QString reticencias(QChar(0x2026));
        // "José" and "Ângela" as decomposed letters (NFD), a flag pair and a
        // family of three joined by ZWJ (eight units).
        const QString jose = QStringLiteral("Jose\u0301 Ma\u0302ngela");
        // Each indicator is a surrogate pair, so a flag takes four units and the two flags eight.
        // The possible cuts are at 0, 4 and 8.
        const QString bandeiras = QStringLiteral("\U0001F1E7\U0001F1F7\U0001F1F5\U0001F1F9");
        const QString familia = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("short") << "Ana" << 10 << "Ana";
        QTest::newRow("exact length") << "Ana" << 3 << "Ana";
        QTest::newRow("plain cut") << "Ana Lúcia" << 3 << "Ana" + reticencias;
        QTest::newRow("limit 1") << "Ana" << 1 << "A" + reticencias;
        // With no room for a character, a cut text becomes the ellipsis alone, and a negative
        // limit behaves like zero. An empty text has nothing to cut and stays empty, as two rows
        // below show.
        QTest::newRow("limit 0") << "Ana" << 0 << reticencias;
        QTest::newRow("negative limit") << "Ana" << -5 << reticencias;
        QTest::newRow("empty, limit 0") << "" << 0 << "";
        QTest::newRow("empty, negative limit") << "" << -1 << "";
        QTest::newRow("NFD accent at the cut") << jose << 4 << "Jos" + reticencias;
        QTest::newRow("NFD letter whole") << jose << 5 << "Jose\u0301" + reticencias;
        // size() returns qsizetype while the column is declared int, and Qt Test requires the
        // exact type, hence the cast.
        QTest::newRow("NFD exact length") << jose << int(jose.size()) << jose;
        QTest::newRow("NFD, limit 1") << "e\u0301" << 1 << reticencias;
        QTest::newRow("two accents") << "a\u0323\u0302b" << 2 << reticencias;
        QTest::newRow("flag halves") << bandeiras << 2 << reticencias;
        QTest::newRow("first flag") << bandeiras << 4 << "\U0001F1E7\U0001F1F7" + reticencias;
        // Three regional indicators fit, but the third pairs with the fourth.
        QTest::newRow("no lone indicator") << bandeiras << 6 << "\U0001F1E7\U0001F1F7" + reticencias;
        // The leading letter shifts the flags by one unit, so cuts fall at 1, 5 and 9. Limit 7
        // goes back to 5; pairing indicators by even position in the text would split a flag.
        QTest::newRow("flags, odd start") << "a" + bandeiras << 7 << "a\U0001F1E7\U0001F1F7" + reticencias;
        QTest::newRow("flags exact length") << bandeiras << 8 << bandeiras;
        QTest::newRow("flag, limit 1") << bandeiras << 1 << reticencias;
        // The family fills units 3 to 10 of this text, so limit 7 falls inside it and the cut goes
        // back to 3. Limit 11 in the next row falls just after it and keeps it whole.
        QTest::newRow("inside the family") << "Oi " + familia + "!" << 7 << "Oi " + reticencias;
        QTest::newRow("family whole") << "Oi " + familia + "!" << 11 << "Oi " + familia + reticencias;
        QTest::newRow("family exact length") << familia << 8 << familia;
        QTest::newRow("family, limit 1") << familia << 1 << reticencias;
        QTest::newRow("skin tone") << "\U0001F44D\U0001F3FD!" << 3 << reticencias;
        // CR LF counts as one character, so a limit between the two goes back before both.
        QTest::newRow("CR LF at the cut") << "ab\r\ncd" << 3 << "ab" + reticencias;
        QTest::newRow("after CR LF") << "ab\r\ncd" << 4 << "ab\r\n" + reticencias;
        QTest::newRow("surrogate pair at the cut") << "ab\U0001F389" << 3 << "ab" + reticencias;
        // Only the start of a long text is read: a megabyte of accents on
        // one letter is one character, and a megabyte of letters gives the
        // first ones.
        QTest::newRow("a megabyte of accents") << "e" + QString(1 << 20, QChar(0x0301)) << 255 << reticencias;
        QTest::newRow("a megabyte of letters")
            << QString(1 << 20, QLatin1Char('x')) << 255 << QString(255, QLatin1Char('x')) + reticencias;
    }
    void cortarTexto()
    {
        QFETCH(QString, texto);
        QFETCH(int, limite);
        QFETCH(QString, esperado);
        QCOMPARE(Fmt::cortarTexto(texto, limite), esperado);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc file has to be included here, after the
// class it refers to.
ORVELA_TESTE_MAIN(TesteFmt)
#include "tst_fmt.moc"
