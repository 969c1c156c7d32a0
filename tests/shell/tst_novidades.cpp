// Reading the server's news answer into the texts of the status bar: the
// forum lines and their limit, plural forms, support and staff lines,
// invitations, and answers that are malformed or hostile.
#include "support/AmbienteTeste.h"

#include "shell/Novidades.h"
#include "ui/RotuloNome.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Fixtures must be well-formed JSON with an object at the top. QJsonDocument::fromJson gives a
// null document for text it cannot parse, and object() then returns an empty object, so a typo
// would read as an answer with no news. Rows that expect an empty tooltip would still pass and
// test nothing.
QJsonObject json(const char* texto)
{
    return QJsonDocument::fromJson(QByteArray(texto)).object();
}

// Groups named G1 to Gn, each carrying its own unread total, so a test's headline must show n
// times naoLidas: grupos(7, 2) adds up to 14.
QJsonArray grupos(int n, int naoLidas)
{
    QJsonArray a;
    for (int i = 1; i <= n; ++i)
        a.append(QJsonObject { { "nao_lidas_total", naoLidas },
            { "grupo", QJsonObject { { "nome", QStringLiteral("G%1").arg(i) } } } });
    return a;
}

// Topics T1 to Tn with one unread message each. The array holds no total: the caller sets
// nao_lidas_total beside it, as the headline is taken from there and not from the topics.
QJsonArray assuntos(int n)
{
    QJsonArray a;
    for (int i = 1; i <= n; ++i)
        a.append(QJsonObject { { "titulo", QStringLiteral("T%1").arg(i) }, { "nao_lidas", 1 } });
    return a;
}

// Closes every forum tooltip that has something to say. An empty tooltip must stay empty, without
// this line.
const QString kCliqueForum = QStringLiteral("<br><br><i>Clique para abrir o Grupo de Discussões.</i>");
const QString kCliqueSuporte = QStringLiteral("<br><br><i>Clique para abrir o Fale conosco.</i>");

} // namespace

// Every test hands a JSON object to Novidades::ler and compares the resulting texts whole, so a
// changed line break or plural fails a row. No window or server is involved.
class TesteNovidades : public QObject {
    Q_OBJECT

private slots:
    // The headline adds the groups' totals to the forum's total. Below it come at most five lines,
    // groups before topics, and reports for moderation go last.
    void forum_data()
    {
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("dica");

        QTest::newRow("nada") << QJsonObject() << "";
        QTest::newRow("uma mensagem, singular") << json(
            R"({"forum": {"nao_lidas_total": 1, "assuntos": [{"titulo": "Supervisão", "nao_lidas": 1}]}})")
                                                << "<b>1 mensagem nova</b> em assuntos que você segue:<br>• "
                                                   "Supervisão (1)"
                + kCliqueForum;
        // A total without a topic list is enough for the headline, which then goes straight from
        // its colon to the closing line.
        QTest::newRow("três mensagens, plural")
            << json(R"({"forum": {"nao_lidas_total": 3}})")
            << "<b>3 mensagens novas</b> em assuntos que você segue:" + kCliqueForum;
        // The headline counts all seven groups, 7 x 2 = 14, though only five are listed. Groups
        // left out leave no "..." behind; that mark stands for topics.
        QTest::newRow("sete grupos: cinco linhas e nada mais")
            << QJsonObject { { "grupos", grupos(7, 2) } }
            << "<b>14 mensagens novas</b> em assuntos que você segue:<br>• 👥 G1 (2)<br>• 👥 G2 (2)<br>• 👥 G3 "
               "(2)<br>• 👥 G4 (2)<br>• 👥 G5 (2)"
                + kCliqueForum;
        // Both kinds share the five lines: three groups leave room for T1 and T2, and "..." stands
        // for T3 and T4. The headline is 3 x 1 + 4 = 7.
        QTest::newRow("três grupos e quatro assuntos")
            << QJsonObject { { "grupos", grupos(3, 1) },
                   { "forum", QJsonObject { { "nao_lidas_total", 4 }, { "assuntos", assuntos(4) } } } }
            << "<b>7 mensagens novas</b> em assuntos que você segue:<br>• 👥 G1 (1)<br>• 👥 G2 (1)<br>• 👥 G3 "
               "(1)<br>• T1 (1)<br>• T2 (1)<br>• ..."
                + kCliqueForum;
        // With no groups, topics get all five lines, and the length of the tooltip does not grow
        // with the list.
        QTest::newRow("milhares de assuntos") << QJsonObject { { "forum",
            QJsonObject { { "nao_lidas_total", 5000 }, { "assuntos", assuntos(5000) } } } }
                                              << "<b>5000 mensagens novas</b> em assuntos que você "
                                                 "segue:<br>• T1 (1)<br>• T2 (1)<br>• T3 (1)<br>• T4 "
                                                 "(1)<br>• T5 (1)<br>• ..."
                + kCliqueForum;
        // Open reports are summed over the forum and the groups, 1 + 2 = 3. With nothing unread
        // there is no headline, and the line must not start with the breaks that would separate it
        // from one.
        QTest::newRow("só denúncias")
            << json(R"({"forum": {"moderacao": {"denuncias_abertas": 1}},
                        "grupos": [{"moderacao": {"denuncias_abertas": 2}}]})")
            << "🛡️ <b>3 denúncia(s) aberta(s)</b> para a moderação" + kCliqueForum;
        // Here the headline comes first, so two breaks set the reports apart from it.
        QTest::newRow("mensagens e denúncias")
            << json(R"({"forum": {"nao_lidas_total": 1, "moderacao": {"denuncias_abertas": 1}}})")
            << "<b>1 mensagem nova</b> em assuntos que você segue:<br><br>🛡️ <b>1 denúncia(s) "
               "aberta(s)</b> para "
               "a moderação"
                + kCliqueForum;
        // The headline says 1 although the topic has 2 unread: only nao_lidas_total counts, and
        // the forum's is absent, which adds zero. Names are escaped because the tooltip itself is
        // markup.
        QTest::newRow("nomes com marcação aparecem como são")
            << json(R"({"grupos": [{"nao_lidas_total": 1, "grupo": {"nome": "<img src=x>&"}}],
                        "forum": {"assuntos": [{"titulo": "<b>oi</b>", "nao_lidas": 2}]}})")
            << "<b>1 mensagem nova</b> em assuntos que você segue:<br>• 👥 &lt;img src=x&gt;&amp; (1)<br>• "
               "&lt;b&gt;oi&lt;/b&gt; (2)"
                + kCliqueForum;
        // Guards against filling the text with chained QString::arg calls, where a "%1" inside a
        // name already inserted would be replaced by the next argument.
        QTest::newRow("nomes com %n aparecem como são")
            << json(R"({"grupos": [{"nao_lidas_total": 1, "grupo": {"nome": "%2%2"}}],
                        "forum": {"assuntos": [{"titulo": "%1", "nao_lidas": 2}]}})")
            << "<b>1 mensagem nova</b> em assuntos que você segue:<br>• 👥 %2%2 (1)<br>• %1 (2)"
                + kCliqueForum;
        // A negative count says nothing: it neither hides the others nor lists.
        QTest::newRow("contagem negativa")
            << json(R"({"forum": {"nao_lidas_total": 2},
                        "grupos": [{"nao_lidas_total": -2, "grupo": {"nome": "G"}},
                                   {"moderacao": {"denuncias_abertas": -9}}]})")
            << "<b>2 mensagens novas</b> em assuntos que você segue:" + kCliqueForum;
        // Each group's count is capped at 2147483647, the largest 32-bit int, and the sum of the
        // two, 4294967294, needs a wider type. The forum's 1e300 adds nothing to it.
        QTest::newRow("contagens enormes não estouram")
            << json(R"({"forum": {"nao_lidas_total": 1e300},
                        "grupos": [{"nao_lidas_total": 99999999999, "grupo": {"nome": "A"}},
                                   {"nao_lidas_total": 99999999999, "grupo": {"nome": "B"}}]})")
            << "<b>4294967294 mensagens novas</b> em assuntos que você segue:<br>• 👥 A (2147483647)<br>• 👥 B "
               "(2147483647)"
                + kCliqueForum;
        // A section of the wrong JSON type reads as if it were absent.
        QTest::newRow("tipos trocados") << json(R"({"forum": "muitas", "grupos": {"nao_lidas_total": 3},
                        "suporte": [1], "convites_empresa": {"convites": "x"}})")
                                        << "";
        // Numbers in quotes and booleans are not converted: "7" and true both count as zero.
        QTest::newRow("contagens como texto")
            << json(R"({"forum": {"nao_lidas_total": "7", "moderacao": {"denuncias_abertas": true}}})") << "";
    }
    void forum()
    {
        // The names and types given to QFETCH must match the columns added in the _data method, or
        // the row fails at run time.
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, dica);
        QCOMPARE(Novidades::ler(resposta).dicaForum, dica);
    }

    // The three results are independent: whether the chat is available, the id of the topic with
    // an answer to read, and the tooltip.
    void suporte_data()
    {
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<bool>("disponivel");
        QTest::addColumn<QString>("pendente");
        QTest::addColumn<QString>("dica");

        QTest::newRow("nada") << QJsonObject() << false << ""
                              << "";
        // Availability alone is no news, so it brings no tooltip.
        QTest::newRow("disponível sem novidade") << json(R"({"suporte": {"disponivel": true}})") << true << ""
                                                 << "";
        // The pending topic is the first with unread messages: a1 has none, so it is neither
        // chosen nor listed, and a2 wins over a3. An unavailable chat does not hide the team's
        // answers.
        QTest::newRow("equipe respondeu, chat fechado")
            << json(R"({"suporte": {"disponivel": false, "nao_lidas_total": 2, "assuntos": [
                        {"id": "a1", "titulo": "Lido", "nao_lidas": 0},
                        {"id": "a2", "titulo": "Boleto <pago>", "nao_lidas": 1},
                        {"id": "a3", "titulo": "Agenda", "nao_lidas": 1}]}})")
            << false << "a2"
            << "<b>Fale conosco: a equipe respondeu</b><br>• Boleto &lt;pago&gt;<br>• Agenda"
                + kCliqueSuporte;
        QTest::newRow("equipe com assuntos aguardando, sem mensagem")
            << json(R"({"suporte": {"disponivel": true, "equipe": {"aguardando_equipe": 2}}})") << true << ""
            << "<b>Equipe: 2 assunto(s) aguardando</b>" + kCliqueSuporte;
        // The staff block appears with zero topics waiting because 4 client messages are unread.
        // It follows the customer's own block after a blank line.
        QTest::newRow("resposta e equipe") << json(R"({"suporte": {"disponivel": true, "nao_lidas_total": 1,
                        "assuntos": [{"id": "x", "titulo": "T", "nao_lidas": 1}],
                        "equipe": {"aguardando_equipe": 0, "nao_lidas_total": 4}}})")
                                           << true << "x"
                                           << "<b>Fale conosco: a equipe respondeu</b><br>• "
                                              "T<br><br><b>Equipe: 0 assunto(s) aguardando</b><br>4 "
                                              "mensagem(ns) nova(s) de clientes"
                + kCliqueSuporte;
        // Only a JSON true makes support available; a text such as "sim" reads as false.
        QTest::newRow("disponível de outro tipo")
            << json(R"({"suporte": {"disponivel": "sim"}})") << false << ""
            << "";
    }
    void suporte()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(bool, disponivel);
        QFETCH(QString, pendente);
        QFETCH(QString, dica);
        const Novidades::Resumo r = Novidades::ler(resposta);
        QCOMPARE(r.suporteDisponivel, disponivel);
        QCOMPARE(r.assuntoSuportePendente, pendente);
        QCOMPARE(r.dicaSuporte, dica);
    }

    // Thousands of support topics still make a tooltip of a few lines.
    void suporteComMilharesDeAssuntos()
    {
        QJsonArray lista;
        for (int i = 0; i < 3000; ++i)
            lista.append(QJsonObject { { "id", QString::number(i) }, { "titulo", "A" }, { "nao_lidas", 1 } });
        const Novidades::Resumo r = Novidades::ler(QJsonObject {
            { "suporte", QJsonObject { { "nao_lidas_total", 3000 }, { "assuntos", lista } } } });
        // The first unread topic is kept; later ones must not overwrite it.
        QCOMPARE(r.assuntoSuportePendente, QStringLiteral("0"));
        // Same limit as the forum: five topics, then "...".
        QCOMPARE(r.dicaSuporte,
            "<b>Fale conosco: a equipe respondeu</b><br>• A<br>• A<br>• A<br>• A<br>• A<br>• ..."
                + kCliqueSuporte);
    }

    void convites_data()
    {
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<int>("empresas");
        QTest::addColumn<int>("grupos");
        QTest::addColumn<QString>("dica");

        // One break is enough here, since the lines above it already end in their own; together
        // they make the blank line.
        const QString clique = QStringLiteral("<br><i>Clique para ver e responder.</i>");
        QTest::newRow("nenhum") << QJsonObject() << 0 << 0 << "";
        // Company invitations are only counted in the tooltip, and one without company data still
        // counts.
        QTest::newRow("um de empresa")
            << json(R"({"convites_empresa": {"convites": [{"id": "e1"}]}})") << 1 << 0
            << "<b>1 convite(s) para fazer parte de uma empresa</b><br>" + clique;
        // Group invitations are also listed by name, escaped like the forum's.
        QTest::newRow("empresa e grupos")
            << json(R"({"convites_empresa": {"convites": [{"id": "e1"}, {"id": "e2"}]},
                        "convites_grupo": {"convites": [{"id": "g1", "grupo": {"nome": "Clínica <Sul>"}},
                                                        {"id": "g2", "grupo": {"nome": "TCC"}}]}})")
            << 2 << 2
            << "<b>2 convite(s) para fazer parte de uma empresa</b><br><b>2 convite(s) para grupos de "
               "discussão</b><br>• 👥 Clínica &lt;Sul&gt;<br>• 👥 TCC<br>"
                + clique;
    }
    void convites()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(int, empresas);
        QFETCH(int, grupos);
        QFETCH(QString, dica);
        const Novidades::Resumo r = Novidades::ler(resposta);
        QCOMPARE(r.convitesEmpresa.size(), empresas);
        QCOMPARE(r.convitesGrupo.size(), grupos);
        QCOMPARE(r.dicaConvites, dica);
    }

    // Names and titles of a megabyte are cut as they are read, so the
    // question about an invitation and the tooltips cost what short names do.
    void nomesDeUmMegabyteSaoCortados()
    {
        const QString longo = QString(1 << 20, QLatin1Char('x'));
        // The expected name comes from the same cutting function, so a change of its limit needs
        // no change here.
        const QString cortado = RotuloNome::cortar(longo);
        // Shared by both invitations. The "crp" beside the name must not end up in convidadoPor,
        // which is compared with the cut name alone.
        const QJsonObject quem { { "nome", longo }, { "crp", "06/1" } };
        const Novidades::Resumo r = Novidades::ler(QJsonObject {
            { "grupos",
                QJsonArray { QJsonObject {
                    { "nao_lidas_total", 1 }, { "grupo", QJsonObject { { "nome", longo } } } } } },
            { "forum",
                QJsonObject { { "nao_lidas_total", 1 },
                    { "assuntos",
                        QJsonArray { QJsonObject { { "titulo", longo }, { "nao_lidas", 1 } } } } } },
            { "suporte",
                QJsonObject { { "nao_lidas_total", 1 },
                    { "assuntos",
                        QJsonArray { QJsonObject { { "titulo", longo }, { "nao_lidas", 1 } } } } } },
            { "convites_grupo",
                QJsonObject { { "convites",
                    QJsonArray { QJsonObject { { "id", "g1" }, { "grupo", QJsonObject { { "nome", longo } } },
                        { "convidado_por", quem } } } } } },
            { "convites_empresa",
                QJsonObject { { "convites",
                    QJsonArray { QJsonObject { { "id", "e1" },
                        { "empresa", QJsonObject { { "nome_fantasia", longo } } },
                        { "convidado_por", quem } } } } } } });
        QCOMPARE(r.convitesGrupo.first().grupo, cortado);
        QCOMPARE(r.convitesGrupo.first().convidadoPor, cortado);
        QCOMPARE(r.convitesEmpresa.first().empresa, cortado);
        QCOMPARE(r.convitesEmpresa.first().convidadoPor, cortado);
        // Checking the size alone would also pass with the name missing, so the cut name must be
        // present too. In the invitations' tooltip it is the group's name, as companies are not
        // listed.
        for (const QString& dica : { r.dicaForum, r.dicaSuporte, r.dicaConvites })
            QVERIFY(dica.contains(cortado) && dica.size() < longo.size());
    }

    void textoDoConviteDeEmpresa_data()
    {
        QTest::addColumn<QJsonObject>("convite");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nome fantasia")
            << json(R"({"id": "e1", "convidado_por": {"nome": "Ana"},
                        "empresa": {"nome_fantasia": "Clínica Sol", "razao_social": "Sol Ltda",
                                    "cnpj": "11222333000181"}})")
            << "Ana convidou você para fazer parte de Clínica Sol (CNPJ 11.222.333/0001-81).";
        // An empty trade name counts as missing. The inviter's name keeps its tags here, unlike in
        // the tooltips: this is plain text, and whoever shows it must not let it be read as
        // markup.
        QTest::newRow("sem nome fantasia, a razão social")
            << json(R"({"id": "e1", "convidado_por": {"nome": "<b>Bia</b>"},
                        "empresa": {"nome_fantasia": "", "razao_social": "Sol Ltda", "cnpj": "11222333000181"}})")
            << "<b>Bia</b> convidou você para fazer parte de Sol Ltda (CNPJ 11.222.333/0001-81).";
    }
    void textoDoConviteDeEmpresa()
    {
        QFETCH(QJsonObject, convite);
        QFETCH(QString, texto);
        // The invitation goes through ler instead of being built by hand, so the choice of company
        // name is tested together with the sentence.
        const Novidades::Resumo r = Novidades::ler(
            QJsonObject { { "convites_empresa", QJsonObject { { "convites", QJsonArray { convite } } } } });
        // Must come before first(), which needs a list that is not empty; a failed QCOMPARE leaves
        // the test here.
        QCOMPARE(r.convitesEmpresa.size(), 1);
        QCOMPARE(r.convitesEmpresa.first().id, QStringLiteral("e1"));
        QCOMPARE(Novidades::textoConviteEmpresa(r.convitesEmpresa.first()), texto);
    }
};

// The .moc include below has to stay: a Q_OBJECT class declared in a .cpp gets its meta-object
// code from it, and linking fails without it.
ORVELA_TESTE_MAIN(TesteNovidades)
#include "tst_novidades.moc"
