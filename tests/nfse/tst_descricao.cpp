/*
 * Checks how the service description of a note is built from a template and a month's summary, and
 * how free text is cleaned and cut to size. The database is opened once for the whole class with
 * one registration row, which supplies the professional's data, so a test that changes the row
 * must put it back. Texts that reach a limit are also given to NfseCore::validarDps, which ties
 * the cutting here to the limits that the checker of outgoing notes applies.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RastroSql.h"

#include "nfse/NfseDescricao.h"
#include "nfse/NfseValidacao.h"

#include <QApplication>

namespace {

using Nfse::Medida;

// A negative quantity means "as many as the days". The patient and the customer get different
// names so that a template filled with the wrong one is noticed.
Nfse::ResumoMes linha(const QStringList& dias, const QStringList& descricoes, int quantidade = -1)
{
    Nfse::ResumoMes r;
    r.nome = QStringLiteral("Júlia Prado");
    r.tomador = QStringLiteral("Maria Prado");
    r.dias = dias;
    r.descricoes = descricoes;
    r.quantidade = quantidade < 0 ? int(dias.size()) : quantidade;
    return r;
}

// The id is fixed at 1 because only that row counts as the registration: profissional_data moves
// it to id 2 and expects empty values.
bool cadastro(const QString& nome, const QString& cpf, const QString& crp)
{
    return BancoTeste::executar(
        QStringLiteral("INSERT INTO meu_cadastro (id, nome, cpf, crp) VALUES (1, ?, ?, ?)"),
        { nome, cpf, crp });
}

// The messages of the checker of outgoing notes for a text in one field.
std::string problemas(const QString& descricao, const QString& motivo = QString())
{
    // The rest of the note stays empty, so the checker may have other complaints. Callers
    // therefore look for one message in the result and do not expect it to be empty.
    NfseCore::Dps d;
    d.xDescServ = descricao.toStdString();
    // Only a null reason skips the substitution fields; an empty one still fills them and is
    // checked as a reason.
    if (!motivo.isNull()) {
        d.chSubstda = std::string(50, '1');
        d.cMotivo = "99";
        d.xMotivo = motivo.toStdString();
    }
    return NfseCore::validarDps(d);
}

} // namespace

// QFETCH and addColumn can carry a ResumoMes only if its type is known to QVariant. The macro has
// to stand outside any namespace and before the first use in a table.
Q_DECLARE_METATYPE(Nfse::ResumoMes)

class TesteDescricao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // The values are stored with stray blanks and a tab on purpose. The tests expect the name
        // with single blanks, and the CPF and council number without the outer ones.
        QVERIFY(cadastro(QStringLiteral("  Ana \t Paula  Reis "), QStringLiteral(" 529.982.247-25 "),
            QStringLiteral(" 06/ 12345 ")));
    }

    void descricao_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<Nfse::ResumoMes>("linha");
        QTest::addColumn<int>("mes");
        QTest::addColumn<QString>("esperado");

        const QStringList psico { QStringLiteral("Psicoterapia") };
        // All four services are the same, so the name appears once without a count, and the four
        // days give "4 sessões". Month 10 with the year 2026, fixed in descricao(), gives
        // "outubro/2026".
        QTest::newRow("default template, whole")
            << QStringLiteral("{atendimentos} referente a {mes_ano}: {quantidade}, nos dias {dias}.\n"
                              "Psicóloga responsável: {profissional} - CPF: {cpf_profissional} - CRP-{crp}")
            << linha({ "02", "09", "16", "23" },
                   { "Psicoterapia", "Psicoterapia", "Psicoterapia", "Psicoterapia" })
            << 10
            << QStringLiteral("Psicoterapia referente a outubro/2026: 4 sessões, nos dias 02, 09, 16 e 23.\n"
                              "Psicóloga responsável: Ana Paula Reis - CPF: 529.982.247-25 - CRP-06/ 12345");
        // A day ending in F is printed as it is, and one such day is enough to add the legend once
        // at the end.
        QTest::newRow("charged absence among the days")
            << "{dias}" << linha({ "02", "09F", "16" }, psico) << 10 << "02, 09F e 16 (F = falta cobrada)";
        QTest::newRow("one charged absence")
            << "{dias}" << linha({ "02F" }, psico) << 10 << "02F (F = falta cobrada)";
        // Two appointments on the same day are both listed, so the number of days printed still
        // agrees with the quantity.
        QTest::newRow("two days") << "{dias}" << linha({ "14", "14" }, psico) << 10 << "14 e 14";
        QTest::newRow("no days") << "[{dias}]" << linha({}, {}) << 10 << "[]";
        QTest::newRow("one appointment") << "{quantidade}" << linha({ "02" }, psico) << 10 << "1 sessão";
        QTest::newRow("no appointment") << "{quantidade}" << linha({}, {}, 0) << 10 << "0 sessões";
        // Names are trimmed before they are counted, so both spellings of the first service add up
        // to 2. Counts appear only when there is more than one distinct service.
        QTest::newRow("services with counts")
            << "{atendimentos}"
            << linha({ "02", "09", "16" }, { "Psicoterapia", " Psicoterapia ", "Avaliação" }) << 10
            << "Psicoterapia (2 sessões) e Avaliação (1 sessão)";
        // Services keep the order in which they first appear: A comes first with its two sessions,
        // although its second one is after B.
        QTest::newRow("three services")
            << "{atendimentos}" << linha({ "1", "2", "3", "4" }, { "A", "B", "A", "C" }) << 10
            << "A (2 sessões), B (1 sessão) e C (1 sessão)";
        QTest::newRow("one service repeated")
            << "{atendimentos}"
            << linha({ "1", "2", "3" }, { "Psicoterapia", "Psicoterapia", "Psicoterapia" }) << 10
            << "Psicoterapia";
        QTest::newRow("blank services")
            << "{atendimentos}" << linha({ "1", "2" }, { "", "  " }) << 10 << "Atendimento psicológico";
        // The blank entry takes the default name before the grouping, so both fall in one group
        // and no counts are printed.
        QTest::newRow("blank counts with the default name")
            << "{atendimentos}" << linha({ "1", "2" }, { "", "Atendimento psicológico" }) << 10
            << "Atendimento psicológico";
        QTest::newRow("no services") << "{atendimentos}" << linha({}, {}) << 10 << "Atendimento psicológico";
        QTest::newRow("services differing in case")
            << "{atendimentos}" << linha({ "1", "2" }, { "psicoterapia", "Psicoterapia" }) << 10
            << "psicoterapia (1 sessão) e Psicoterapia (1 sessão)";
        QTest::newRow("month with an accent") << "{mes_ano}" << linha({}, {}) << 3 << "março/2026";
        QTest::newRow("the patient, not the holder") << "{paciente}" << linha({}, {}) << 10 << "Júlia Prado";
        QTest::newRow("unknown and misspelt placeholders stay")
            << "{Paciente} {nome} {dias {} }{" << linha({ "02" }, psico) << 10
            << "{Paciente} {nome} {dias {} }{";
        // Placeholders are filled one after the other over the whole text. A service name that
        // contains {dias} or {crp} is put in first, so those are filled in turn.
        QTest::newRow("a value holding a later placeholder is filled")
            << "{atendimentos}" << linha({ "02" }, { "Sessão {dias} CRP {crp}" }) << 10
            << "Sessão 02 CRP 06/ 12345";
        // The finished text goes through the same cleaning as limpar_data shows: quotes and dashes
        // become plain ones, the ellipsis becomes three dots and the emoji two question marks.
        QTest::newRow("emoji and typographic marks")
            << "“{paciente}” – 😀…" << linha({}, {}) << 10 << "\"Júlia Prado\" - ??...";
        QTest::newRow("empty template") << "" << linha({ "02" }, psico) << 10 << "";
    }
    void descricao()
    {
        QFETCH(QString, modelo);
        QFETCH(Nfse::ResumoMes, linha);
        QFETCH(int, mes);
        QFETCH(QString, esperado);
        QCOMPARE(Nfse::descricaoServico(modelo, linha, 2026, mes), esperado);
    }

    // The registration is read only for a template that asks for the
    // professional's data.
    void leituraDoCadastro_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<bool>("le");
        // {Crp} differs in case and {profissional is not closed, so neither is a placeholder and
        // the table must not be read.
        QTest::newRow("no professional placeholder")
            << "{atendimentos} {paciente} {Crp} {profissional" << false;
        QTest::newRow("only the council number") << "CRP {crp}" << true;
        QTest::newRow("only the CPF") << "{cpf_profissional}" << true;
        QTest::newRow("only the name") << "{profissional}" << true;
    }
    void leituraDoCadastro()
    {
        QFETCH(QString, modelo);
        QFETCH(bool, le);
        // The trace has to exist before the call to record its statements. Expecting exactly one
        // also catches a registration that is read more than once for the same description.
        const RastroSql rastro;
        Nfse::descricaoServico(modelo, linha({ "02" }, { "Psicoterapia" }), 2026, 10);
        QCOMPARE(rastro.com(QStringLiteral("meu_cadastro")).size(), le ? 1 : 0);
    }

    void profissional_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("CPF of eleven digits with punctuation")
            << "UPDATE meu_cadastro SET cpf = '529.982.247-25'"
            << "Ana Paula Reis|529.982.247-25|06/ 12345";
        QTest::newRow("CPF of eleven plain digits") << "UPDATE meu_cadastro SET cpf = '52998224725'"
                                                    << "Ana Paula Reis|529.982.247-25|06/ 12345";
        // Only eleven digits get the CPF mask. With ten, the stored text is shown as it was typed,
        // without the outer blanks.
        QTest::newRow("CPF of ten digits as stored") << "UPDATE meu_cadastro SET cpf = ' 529.982.247-2 '"
                                                     << "Ana Paula Reis|529.982.247-2|06/ 12345";
        // A mask with no digits in it counts as no CPF, so the punctuation is not printed.
        QTest::newRow("CPF left blank in its mask") << "UPDATE meu_cadastro SET cpf = '..-'"
                                                    << "Ana Paula Reis||06/ 12345";
        QTest::newRow("NULL values") << "UPDATE meu_cadastro SET nome = NULL, cpf = NULL, crp = NULL"
                                     << "||";
        QTest::newRow("no registration row") << "DELETE FROM meu_cadastro"
                                             << "||";
        QTest::newRow("registration only at another row") << "UPDATE meu_cadastro SET id = 2"
                                                          << "||";
        // A query that fails gives the same blanks as a missing row, so the description is still
        // produced.
        QTest::newRow("registration unreadable") << "DROP TABLE meu_cadastro"
                                                 << "||";
    }
    void profissional()
    {
        QFETCH(QString, sql);
        QFETCH(QString, esperado);
        // Each case changes the registration only for itself.
        QVERIFY(BancoTeste::executar(QStringLiteral("BEGIN")));
        QVERIFY(BancoTeste::executar(sql));
        const QString d = Nfse::descricaoServico(
            QStringLiteral("{profissional}|{cpf_profissional}|{crp}"), linha({ "02" }, { "X" }), 2026, 10);
        // The rollback comes before the comparison because QCOMPARE leaves the function when it
        // fails, which would keep the transaction open for the next rows. SQLite also undoes a
        // DROP TABLE this way.
        QVERIFY(BancoTeste::executar(QStringLiteral("ROLLBACK")));
        QCOMPARE(d, esperado);
    }

    // A long description is cut to what the checker of outgoing notes
    // accepts, even when accented letters take two bytes each.
    void descricaoLonga_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<int>("bytes");
        QTest::newRow("plain letters")
            << QString(5000, QLatin1Char('a')) << QString(2000, QLatin1Char('a')) << 2000;
        // Each ç takes two bytes in UTF-8, so the limit of 2000 bytes is reached with 1000
        // letters.
        QTest::newRow("accented letters") << QString(5000, QChar(0xE7)) << QString(1000, QChar(0xE7)) << 2000;
        // The single "a" shifts the pairs: 1 + 2 × 999 = 1999 bytes, and one more letter would
        // make 2001. The letter is left out whole, so the result ends one byte short of the limit.
        QTest::newRow("an accented letter across the limit")
            << QLatin1Char('a') + QString(1500, QChar(0xE7)) << QLatin1Char('a') + QString(999, QChar(0xE7))
            << 1999;
        // The blank is the 2000th byte and would be the last one kept. It is removed after the
        // cut, which leaves 1999.
        QTest::newRow("cut before a blank") << QString(1999, QLatin1Char('a')) + QStringLiteral(" bcd")
                                            << QString(1999, QLatin1Char('a')) << 1999;
        // The limit applies to the text after filling. Each repetition takes 13 bytes, so 153 of
        // them make 1989 and the last 11 bytes come from a name cut in the middle.
        QTest::newRow("placeholders filled many times")
            << QStringLiteral("{paciente} ").repeated(400) << QStringLiteral("Júlia Prado Júlia") << 2000;
    }
    void descricaoLonga()
    {
        QFETCH(QString, modelo);
        QFETCH(QString, inicio);
        QFETCH(int, bytes);
        const QString d = Nfse::descricaoServico(modelo, linha({}, {}), 2026, 10);
        QVERIFY(d.startsWith(inicio));
        QCOMPARE(d.toUtf8().size(), bytes);
        QCOMPARE(problemas(d).find("descrição do serviço passou"), std::string::npos);
    }

    void limpar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("manterLinhas");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<int>("medida");
        QTest::addColumn<QString>("esperado");
        // The measure travels through the table as an int, which needs no metatype declaration,
        // and limpar() converts it back to Medida.
        const int caracteres = int(Medida::Caracteres);
        const int bytes = int(Medida::BytesUtf8);

        QTest::newRow("typographic quotes")
            << QStringLiteral("‘a’ “b”") << false << 100 << caracteres << "'a' \"b\"";
        QTest::newRow("dashes, bullet, ellipsis")
            << QStringLiteral("a – b — c • d…") << false << 100 << caracteres << "a - b - c - d...";
        QTest::newRow("no-break space")
            << QStringLiteral("a\u00A0\u00A0b") << false << 100 << caracteres << "a b";
        // Characters that cannot be kept become one question mark per UTF-16 unit: two for the
        // emoji, one for each of the two ideographs and one for the euro sign.
        QTest::newRow("emoji and other scripts")
            << QStringLiteral("ok 😀 日本 €") << false << 100 << caracteres << "ok ?? ?? ?";
        QTest::newRow("accented letters stay")
            << QStringLiteral("Sessão de avaliação ÇÃÕ ü ß") << false << 100 << caracteres
            << QStringLiteral("Sessão de avaliação ÇÃÕ ü ß");
        // All three kinds of line ending become \n. The empty line in the middle stays, while the
        // blanks around each line and the empty end of the text go.
        QTest::newRow("lines kept, each simplified")
            << QStringLiteral("  um   dois \r\n\r\n três\rquatro\n  ") << true << 100 << caracteres
            << "um dois\n\ntrês\nquatro";
        QTest::newRow("one line") << QStringLiteral(" um\r\ndois\n\n três ") << false << 100 << caracteres
                                  << "um dois três";
        QTest::newRow("only blanks of every kind")
            << QStringLiteral(" \t\u00A0\u2003\u2009\r\n \u3000 ") << true << 100 << caracteres << "";
        QTest::newRow("cut") << QStringLiteral("abcdef") << false << 3 << caracteres << "abc";
        // The first three characters are "ab" and a blank, and the blank is removed after the cut,
        // so the result can be shorter than the limit.
        QTest::newRow("cut leaving a blank at the end")
            << QStringLiteral("ab cd") << false << 3 << caracteres << "ab";
        // Replacement comes before the cut: the text is already "ab..." when it is cut to four
        // characters, so only two of the dots remain. In the opposite order the result could
        // exceed the limit.
        QTest::newRow("ellipsis counts as three")
            << QStringLiteral("ab…") << false << 4 << caracteres << "ab..";
        QTest::newRow("emoji counts as two") << QStringLiteral("a😀b") << false << 2 << caracteres << "a?";
        QTest::newRow("limit zero") << QStringLiteral("abc") << false << 0 << caracteres << "";
        QTest::newRow("accents by character") << QStringLiteral("ação") << false << 2 << caracteres << "aç";
        QTest::newRow("accents by byte, letter fits")
            << QStringLiteral("ação") << false << 3 << bytes << "aç";
        // The "a" takes one byte and the "ç" two, so a limit of 2 falls inside the letter, which
        // is dropped entirely. With 3, in the row above, it fits.
        QTest::newRow("accents by byte, letter does not fit")
            << QStringLiteral("ação") << false << 2 << bytes << "a";
        QTest::newRow("bytes, nothing to cut") << QStringLiteral("ação") << false << 6 << bytes << "ação";
        // Control characters that are not blanks or line breaks pass through unchanged, so a
        // caller that cannot accept them has to deal with them itself.
        QTest::newRow("control characters stay")
            << QStringLiteral("a\u0001b") << false << 10 << caracteres << QStringLiteral("a\u0001b");
    }
    void limpar()
    {
        QFETCH(QString, texto);
        QFETCH(bool, manterLinhas);
        QFETCH(int, maximo);
        QFETCH(int, medida);
        QFETCH(QString, esperado);
        QCOMPARE(Nfse::limparTexto(texto, manterLinhas, maximo, Medida(medida)), esperado);
    }

    // A reason cut by bytes passes the 255-byte check of a substitution; cut
    // by characters, an accented one would not.
    void motivoNoLimite()
    {
        // Each é takes two bytes. Cut by bytes, 127 letters give 254, and one more would make 256,
        // past the limit of 255.
        const QString motivo = QString(300, QChar(0xE9));
        const QString porBytes = Nfse::limparTexto(motivo, false, 255, Medida::BytesUtf8);
        QCOMPARE(porBytes, QString(127, QChar(0xE9)));
        QCOMPARE(problemas(QStringLiteral("x"), porBytes).find("motivo passou"), std::string::npos);
        // Without the last argument the measure is characters: 255 letters are kept, which is 510
        // bytes, and the checker must complain.
        const QString porCaracteres = Nfse::limparTexto(motivo, false, 255);
        QVERIFY(problemas(QStringLiteral("x"), porCaracteres).find("motivo passou") != std::string::npos);
    }
};

ORVELA_TESTE_MAIN(TesteDescricao)
#include "tst_descricao.moc"
