// What the forum page reads out of server replies, without widgets: item
// texts, paging of any shape, the topic query and the card actions by role.
#include "support/AmbienteTeste.h"

#include "community/ForumDados.h"

#include <QJsonDocument>

namespace {

// Text that does not parse as a JSON object comes back as an empty object, with no error. A row
// whose text is mistyped would therefore be tested as if its keys were missing, so the literals
// below have to be valid JSON even where their values are odd.
QJsonObject json(const QString& texto)
{
    return QJsonDocument::fromJson(texto.toUtf8()).object();
}

} // namespace

// Qt Test pairs the slots by name: the one ending in _data builds the table, and its namesake runs
// once for each row. A new case is usually just a new row, with its values streamed in the order
// of the addColumn calls.
class TesteForumDados : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In all these rows the expected page lies between 1 and the total, and the total is at least
    // 1. Page 9 of 3 is brought down to 3, and page -3 of -1 becomes 1 of 1.
    void paginacao_data()
    {
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<int>("total");
        QTest::newRow("missing") << "{}" << 1 << 1;
        QTest::newRow("normal") << R"({"pagina": 2, "total_paginas": 3})" << 2 << 3;
        QTest::newRow("beyond the last") << R"({"pagina": 9, "total_paginas": 3})" << 3 << 3;
        QTest::newRow("zero pages") << R"({"pagina": 0, "total_paginas": 0})" << 1 << 1;
        // 1e30 is a valid JSON number but does not fit an int. The total falls back to 1, and page
        // 2 is then past the end, so it becomes 1 too.
        QTest::newRow("huge") << R"({"pagina": 2, "total_paginas": 1e30})" << 1 << 1;
        QTest::newRow("other types") << R"({"pagina": "2", "total_paginas": true})" << 1 << 1;
        // The two fields are judged apart: the fractional page falls back to 1 while the good
        // total of 4 is kept.
        QTest::newRow("fraction") << R"({"pagina": 1.5, "total_paginas": 4})" << 1 << 4;
        QTest::newRow("negative") << R"({"pagina": -3, "total_paginas": -1})" << 1 << 1;
    }
    void paginacao()
    {
        QFETCH(QString, corpo);
        QFETCH(int, pagina);
        QFETCH(int, total);
        const ForumDados::Paginacao p = ForumDados::lerPaginacao(json(corpo));
        QCOMPARE(p.pagina, pagina);
        QCOMPARE(p.total, total);
    }

    // The tipo column picks the function that textos() calls, so the rows may mix groups, topics,
    // attachments and author lines in one table.
    void textos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("objeto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("group, 1 unread") << "grupo"
                                         << R"({"nome": "TCC", "nao_lidas": 1})"
                                         << "👥 TCC  (1 nova)";
        // The tags in the name are expected back untouched: these functions return plain text, and
        // any escaping is up to whoever shows it as rich text.
        QTest::newRow("group, admin, 2 unread")
            << "grupo"
            << R"({"nome": "<b>X</b>", "nao_lidas": 2, "meu_papel": "administrador"})"
            << "👥 <b>X</b>  (2 novas)  · administrador";
        QTest::newRow("group, admin, none unread") << "grupo"
                                                   << R"({"nome": "Y", "meu_papel": "administrador"})"
                                                   << "👥 Y  · administrador";
        QTest::newRow("group, wrong types") << "grupo"
                                            << R"({"nome": 5, "nao_lidas": "3"})"
                                            << "👥 ";
        // Names and titles from the server are cut as every name is.
        const QString longo(1 << 20, QLatin1Char('n'));
        // The cut keeps 149 letters and adds the ellipsis, which makes 150 characters out of
        // 1,048,576.
        const QString cortado = QString(149, QLatin1Char('n')) + QChar(0x2026);
        QTest::newRow("group, name of 1 MB")
            << "grupo" << QStringLiteral(R"({"nome": "%1", "nao_lidas": 1})").arg(longo)
            << QStringLiteral("👥 %1  (1 nova)").arg(cortado);
        // One arg() call fills every %1 of the pattern, so title and author get the same long text
        // and both have to come out cut.
        QTest::newRow("topic, title and author of 1 MB")
            << "assunto"
            << QStringLiteral(R"({"titulo": "%1", "autor": {"nome": "%1"}, "total_mensagens": 2})").arg(longo)
            << QStringLiteral("%1\n%1 · 2 mensagens · ").arg(cortado);
        // "nada" is not a date, so nothing follows the last separator. The row also fixes the
        // order of the marks: hidden, followed, title, unread count.
        QTest::newRow("topic, hidden, followed, 1 unread, 1 message")
            << "assunto"
            << R"({"titulo": "Sono", "nao_lidas": 1, "seguindo": true, "moderacao": {"oculto": true},
                 "autor": {"nome": "Ana"}, "total_mensagens": 1, "ultima_atividade_em": "nada"})"
            << "[OCULTO] ★ Sono  (1 nova)\nAna · 1 mensagem · ";
        // With no author the name is empty but its separator stays, and zero messages take the
        // plural.
        QTest::newRow("topic, plain, 0 messages") << "assunto"
                                                  << R"({"titulo": "T", "total_mensagens": 0})"
                                                  << "T\n · 0 mensagens · ";
        // Outside text holding "%n" is put in once, never read as a place
        // for what comes after it.
        QTest::newRow("topic, author named %4")
            << "assunto"
            << R"({"titulo": "%1", "autor": {"nome": "%4"}, "total_mensagens": 2, "ultima_atividade_em": "nada"})"
            << "%1\n%4 · 2 mensagens · ";
        QTest::newRow("topic, author named %3%3")
            << "assunto"
            << R"({"titulo": "T", "autor": {"nome": "%3%3"}, "total_mensagens": 1})"
            << "T\n%3%3 · 1 mensagem · ";
        // A button reads a single & as the mark of a shortcut key, so the name needs && to show
        // one. The size is 12345 / 1024, about 12.06, shown as 12 KB.
        QTest::newRow("attachment, ampersand, pdf, 12345 bytes")
            << "anexo"
            << R"({"nome": "a&b.pdf", "tipo": "pdf", "tamanho": 12345.7})"
            << "📎 a&&b.pdf  (PDF, 12 KB)";
        // A size below zero is shown as 0 bytes, and a missing type leaves its place before the
        // comma empty.
        QTest::newRow("attachment, negative size") << "anexo"
                                                   << R"({"nome": "x", "tamanho": -5})"
                                                   << "📎 x  (, 0 bytes)";
        // The mere presence of editado_em brings the edited mark, since "x" is no date. The id is
        // added last, and only when the moderator flag is passed.
        QTest::newRow("author line, edited, moderator sees id")
            << "autorModerador"
            << R"({"autor": {"nome": "Bia", "id_sistema": "ID1"}, "editado_em": "x"})"
            << "Bia · CRP ·  (editada) · ID ID1";
        QTest::newRow("author line, no id for others") << "autor"
                                                       << R"({"autor": {"nome": "Bia", "id_sistema": "ID1"}})"
                                                       << "Bia · CRP · ";
    }
    void textos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, objeto);
        QFETCH(QString, esperado);
        const QJsonObject o = json(objeto);
        QString t;
        if (tipo == QLatin1String("grupo"))
            t = ForumDados::textoItemGrupo(o);
        else if (tipo == QLatin1String("assunto"))
            t = ForumDados::textoItemAssunto(o);
        else if (tipo == QLatin1String("anexo"))
            t = ForumDados::textoBotaoAnexo(o);
        else {
            // The author line comes in three parts with the name on its own, so the test joins
            // them again to compare one string. Any tipo not matched above ends up here, a
            // misspelt one included.
            const ForumDados::ComNome l = ForumDados::linhaAutor(o, tipo == QLatin1String("autorModerador"));
            t = l.antes + l.nome + l.depois;
        }
        QCOMPARE(t, esperado);
    }

    void consulta_data()
    {
        QTest::addColumn<QString>("busca");
        QTest::addColumn<bool>("ocultos");
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("esperado");
        // Filters that are empty or false leave no key in the query at all; only the page number
        // is sent.
        QTest::newRow("general") << "" << false << ""
                                 << "pagina=1";
        // The space, the & and the / have to be percent-encoded: a bare & would end the busca
        // value and start another key. The comparison is on the whole string, so the order of the
        // keys counts as well.
        QTest::newRow("search, hidden, group")
            << "saúde & mente" << true << "g/1"
            << "pagina=1&busca=sa%C3%BAde%20%26%20mente&incluir_ocultos=1&escopo=grupo&grupo_id=g%2F1";
    }
    void consulta()
    {
        QFETCH(QString, busca);
        QFETCH(bool, ocultos);
        QFETCH(QString, grupo);
        QFETCH(QString, esperado);
        QCOMPARE(ForumDados::consultaAssuntos(1, busca, ocultos, grupo), esperado);
    }

    // Which actions a card offers: E editar, A apagar, D denunciar, O
    // ocultar, R reexibir, S suspender; the number of open reports last.
    void acoes_data()
    {
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("podeModerar");
        // The two flags are separate: a group administrator has podeModerar without moderador, and
        // a moderator in a group run by others has moderador without podeModerar. In the second
        // case the card offers no more than a participant gets.
        QTest::addColumn<bool>("moderador");
        QTest::addColumn<bool>("geral");
        QTest::addColumn<QString>("esperado");
        // Against the clock set in acoes(), noon UTC, this deadline is twenty minutes ahead and
        // the next one is one second past.
        const QString minhaEditavel
            = R"({"autor": {"eu": true}, "editavel_ate": "2030-01-01T12:20:00.000Z"})";
        const QString minhaVencida = R"({"autor": {"eu": true}, "editavel_ate": "2030-01-01T11:59:59.000Z"})";
        const QString outra = R"({"autor": {"id_sistema": "X"}, "moderacao": {"denuncias_abertas": 2}})";
        const QString ocultaModeracao
            = R"({"oculta": true, "autor": {"id_sistema": "X"}, "moderacao": {"ocultada_por": "moderacao"}})";
        // Hidden by its own author, unlike the one above: no action is left on it, not even
        // showing it again for a moderator.
        const QString removida
            = R"({"oculta": true, "autor": {"eu": true}, "moderacao": {"ocultada_por": "autor"}})";
        QTest::newRow("own, editable") << minhaEditavel << false << false << true << "EA0";
        QTest::newRow("own, deadline passed") << minhaVencida << false << false << true << "A0";
        QTest::newRow("own, malformed deadline")
            << R"({"autor": {"eu": true}, "editavel_ate": "amanhã"})" << false << false << true << "A0";
        // The body holds two open reports, yet a participant is expected to see 0; the count shows
        // only where podeModerar is true.
        QTest::newRow("other, participant") << outra << false << false << true << "D0";
        QTest::newRow("other, moderator, general") << outra << true << true << true << "DOS2";
        QTest::newRow("other, moderator in a group of others") << outra << false << true << false << "D0";
        QTest::newRow("other, group admin") << outra << true << false << false << "DO2";
        QTest::newRow("hidden by moderation, moderator") << ocultaModeracao << true << true << true << "RS0";
        QTest::newRow("hidden by moderation, participant")
            << ocultaModeracao << false << false << true << "0";
        QTest::newRow("removed by its author, moderator") << removida << true << true << true << "0";
        // Moderating one's own message adds hiding, but neither reporting nor suspending oneself.
        QTest::newRow("own, moderator") << minhaVencida << true << true << true << "AO0";
    }
    void acoes()
    {
        QFETCH(QString, mensagem);
        QFETCH(bool, podeModerar);
        QFETCH(bool, moderador);
        QFETCH(bool, geral);
        QFETCH(QString, esperado);
        // The current time is passed in, so the rows do not depend on the day or the time zone of
        // the run.
        const QDateTime agora(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC);
        const ForumDados::Acoes a
            = ForumDados::acoesDaMensagem(json(mensagem), podeModerar, moderador, geral, agora);
        QString t;
        // The letters are added in this fixed order, so the expected strings have to keep it:
        // "DOS2" can match, "ODS2" never.
        t += a.editar ? "E" : "";
        t += a.apagar ? "A" : "";
        t += a.denunciar ? "D" : "";
        t += a.ocultar ? "O" : "";
        t += a.reexibir ? "R" : "";
        t += a.suspender ? "S" : "";
        t += QString::number(a.denuncias);
        QCOMPARE(t, esperado);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included after it for
// the test to link.
ORVELA_TESTE_MAIN(TesteForumDados)
#include "tst_forumdados.moc"
