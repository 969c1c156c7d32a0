/*
 * Runs the RecebimentosApi operations against a test HTTP server and checks both ends: the request
 * that arrived, and the Resultado handed to the callback. Most tests are Qt Test tables, where a
 * _data slot fills the rows, some of them holding the operation itself as a callable, and the slot
 * of the same name runs once per row. Before each row init resets the session and builds a new
 * server, token and network manager, which cleanup then ends, so request counts belong to one row.
 * The choice of error text is checked by direct calls first, and again with replies that travel
 * over HTTP.
 */
#include "support/AmbienteTeste.h"
#include "support/CapturaResultado.h"
#include "support/ServidorRecebimentosTeste.h"

#include "receiving/RecebimentosApi.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <memory>
#include <time.h>

using RecebimentosApi::Resultado;
using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;
using Operacao = std::function<void(QNetworkAccessManager*, RecebimentosApi::Callback)>;
using OperacaoComId = std::function<void(QNetworkAccessManager*, const QString&, RecebimentosApi::Callback)>;
// addColumn and QFETCH carry values through the Qt metatype system, so each type used as a column
// has to be declared, at global scope and before its first use. The aliases also keep the commas
// of the std::function signatures out of the macro's argument list.
Q_DECLARE_METATYPE(Operacao)
Q_DECLARE_METATYPE(OperacaoComId)
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Text that does not parse, or whose root is not an object, silently becomes an empty object. A
// typo in a literal therefore raises no error here; it only shows if the comparison that uses it
// differs.
QJsonObject json(const char* texto)
{
    return QJsonDocument::fromJson(texto).object();
}

using namespace RecebimentosApi;

} // namespace

class TesteRecebimentosApi : public QObject {
    Q_OBJECT

    ServidorRecebimentosTeste* servidor = nullptr;
    // Like the server, it is created without a parent in init and handed to
    // ServidorApiTeste::encerrar in cleanup, so neither may be kept from one row to the next.
    QNetworkAccessManager* nam = nullptr;

private Q_SLOTS:
    // Qt Test runs this once, before the first init, so the zone is already set when the expiry
    // dates in mensagemDeErro are turned into local days.
    void initTestCase()
    {
        // Local dates of server times are read in a zone that is not UTC.
        qputenv("TZ", "America/Sao_Paulo");
        // Makes the C library read TZ again; changing the variable alone need not affect a zone
        // that was already loaded.
        tzset();
    }

    // Qt Test calls this before each data row, not just before each test function, so a row that
    // clears the token or registers a reply cannot influence the next one.
    void init()
    {
        // The reset comes before usarToken, so that the token set below is the one the operations
        // find.
        Sessao::detalhe::zerar();
        servidor = new ServidorRecebimentosTeste;
        QVERIFY(servidor->ligar());
        // The authorization header expected in pedidos is built from this token, so the two have
        // to change together.
        ServidorApiTeste::usarToken(QStringLiteral("tok-rec"));
        nam = new QNetworkAccessManager;
    }

    void cleanup() { ServidorApiTeste::encerrar(servidor, nam); }

    // ---- What goes on the wire -----------------------------------------------

    void pedidos_data()
    {
        // The column types must match the QFETCH types exactly. A bare string literal streamed
        // into a row is stored as a QString, which is why methods and bodies are wrapped in
        // QByteArray while paths and queries are not.
        QTest::addColumn<Operacao>("operacao");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QByteArray>("corpo"); // empty: no body at all

        // The explicit Operacao is needed because the row stores the type it is given, and a bare
        // lambda would not match the column. The auto parameters take their types from the
        // std::function signature.
        QTest::newRow("bancos") << Operacao([](auto n, auto cb) { listarBancos(n, cb); }) << QByteArray("GET")
                                << "/v1/recebimentos/bancos"
                                << "" << QByteArray();
        // The code is trimmed before it is sent: the spaces and the newline around 123456 must not
        // reach the body, since users tend to paste them along.
        QTest::newRow("confirmar conta")
            << Operacao([](auto n, auto cb) { confirmarConta(n, "c-1", " 123456 \n", cb); })
            << QByteArray("POST") << "/v1/recebimentos/contas/c-1/confirmar"
            << "" << QByteArray(R"({"codigo":"123456"})");
        QTest::newRow("listar contas") << Operacao([](auto n, auto cb) { listarContas(n, "producao", cb); })
                                       << QByteArray("GET") << "/v1/recebimentos/contas"
                                       << "ambiente=producao" << QByteArray();
        QTest::newRow("desativar conta") << Operacao([](auto n, auto cb) { desativarConta(n, "c_9", cb); })
                                         << QByteArray("DELETE") << "/v1/recebimentos/contas/c_9"
                                         << "" << QByteArray();
        // Bodies are compared byte for byte. This works because QJsonObject keeps its keys sorted,
        // so ambiente, codigo and titular come out in that order however they were inserted.
        QTest::newRow("confirmar titular")
            << Operacao([](auto n, auto cb) { confirmarContaTitular(n, "empresa", "sandbox", "  77 ", cb); })
            << QByteArray("POST") << "/v1/recebimentos/conta/confirmar"
            << "" << QByteArray(R"({"ambiente":"sandbox","codigo":"77","titular":"empresa"})");
        QTest::newRow("consultar titular")
            << Operacao([](auto n, auto cb) { consultarContaTitular(n, "sandbox", cb); }) << QByteArray("GET")
            << "/v1/recebimentos/conta"
            << "ambiente=sandbox" << QByteArray();
        // The DELETE takes its parameters in the query and has no body, so pedidos also expects it
        // to have no content type.
        QTest::newRow("desativar titular")
            << Operacao([](auto n, auto cb) { desativarContaTitular(n, "empresa", "producao", cb); })
            << QByteArray("DELETE") << "/v1/recebimentos/conta"
            << "titular=empresa&ambiente=producao" << QByteArray();
        // Separators inside a value must be encoded, or a&b=c would be read as a second parameter.
        // The plus sign becomes %2B because many servers decode a bare plus as a space.
        QTest::newRow("titular e ambiente codificados")
            << Operacao([](auto n, auto cb) { desativarContaTitular(n, "a&b=c", "x y+z", cb); })
            << QByteArray("DELETE") << "/v1/recebimentos/conta"
            << "titular=a%26b%3Dc&ambiente=x%20y%2Bz" << QByteArray();
        // The whole text has to stay the value of a single ambiente; unencoded, it would add a
        // second ambiente that contradicts the first.
        QTest::newRow("ambiente codificado")
            << Operacao([](auto n, auto cb) { listarContas(n, "producao&ambiente=sandbox", cb); })
            << QByteArray("GET") << "/v1/recebimentos/contas"
            << "ambiente=producao%26ambiente%3Dsandbox" << QByteArray();
        // The account goes under conta even when it is all digits, unlike in criarCobranca, where
        // 17 is sent as conta_id.
        QTest::newRow("preferência") << Operacao([](auto n, auto cb) {
            definirPreferencia(n, "17", "producao", cb);
        }) << QByteArray("PUT") << "/v1/recebimentos/preferencia"
                                     << "" << QByteArray(R"({"ambiente":"producao","conta":"17"})");
        // An empty account clears the preference: conta is sent as an explicit null, not as an
        // empty string, and ambiente is left out although the caller passed it.
        QTest::newRow("sem preferência")
            << Operacao([](auto n, auto cb) { definirPreferencia(n, "", "producao", cb); })
            << QByteArray("PUT") << "/v1/recebimentos/preferencia"
            << "" << QByteArray(R"({"conta":null})");
        // The account is the last argument, after the callback. The text 17 is sent as conta_id,
        // still as a JSON string, while conta-abc in the next row is sent as conta.
        QTest::newRow("cobrança para conta_id")
            << Operacao([](auto n, auto cb) { criarCobranca(n, 15000, "42", "2026-05", "idem-1", cb, "17"); })
            << QByteArray("POST") << "/v1/recebimentos/cobrancas"
            << ""
            << QByteArray(
                   R"({"conta_id":"17","idempotencia":"idem-1",)"
                   R"("referencia":{"competencia":"2026-05","id_paciente":"42"},"valor_centavos":15000})");
        // An empty competencia is left out of referencia altogether instead of being sent as an
        // empty string.
        QTest::newRow("cobrança para conta")
            << Operacao([](auto n, auto cb) { criarCobranca(n, 1, "7", "", "idem-2", cb, "conta-abc"); })
            << QByteArray("POST") << "/v1/recebimentos/cobrancas"
            << ""
            << QByteArray(R"({"conta":"conta-abc","idempotencia":"idem-2",)"
                          R"("referencia":{"id_paciente":"7"},"valor_centavos":1})");
        // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold. If the
        // amount passed through a double on its way it would arrive as 9007199254740992, so this
        // row proves it stays an integer. With the account argument omitted, neither conta nor
        // conta_id is sent.
        QTest::newRow("cobrança sem conta")
            << Operacao(
                   [](auto n, auto cb) { criarCobranca(n, 9007199254740993LL, "7", "2026-01", "i", cb); })
            << QByteArray("POST") << "/v1/recebimentos/cobrancas"
            << ""
            << QByteArray(R"({"idempotencia":"i","referencia":{"competencia":"2026-01","id_paciente":"7"},)"
                          R"("valor_centavos":9007199254740993})");
        QTest::newRow("consultar cobrança")
            << Operacao([](auto n, auto cb) { consultarCobranca(n, "cob-1", cb); }) << QByteArray("GET")
            << "/v1/recebimentos/cobrancas/cob-1"
            << "" << QByteArray();
        QTest::newRow("cancelar cobrança")
            << Operacao([](auto n, auto cb) { cancelarCobranca(n, "cob-1", cb); }) << QByteArray("DELETE")
            << "/v1/recebimentos/cobrancas/cob-1"
            << "" << QByteArray();
        // This POST has no parameters but still sends an empty JSON object, so unlike the rows
        // with an empty QByteArray it must carry a content type.
        QTest::newRow("simular pagamento")
            << Operacao([](auto n, auto cb) { simularPagamento(n, "cob-1", cb); }) << QByteArray("POST")
            << "/v1/recebimentos/simulado/pagar/cob-1"
            << "" << QByteArray("{}");
        QTest::newRow("simular devolução")
            << Operacao([](auto n, auto cb) { simularDevolucao(n, "cob-1", 500, cb); }) << QByteArray("POST")
            << "/v1/recebimentos/simulado/devolver/cob-1"
            << "" << QByteArray(R"({"valor_centavos":500})");
        // The plus of the zone offset is the critical character here: decoded as a space it would
        // spoil the timestamp. The colons are encoded too, while the milliseconds pass unchanged.
        QTest::newRow("pagamentos desde")
            << Operacao([](auto n, auto cb) { listarPagamentos(n, "2026-05-01T10:00:00.123+03:00", cb); })
            << QByteArray("GET") << "/v1/recebimentos/pagamentos"
            << "desde=2026-05-01T10%3A00%3A00.123%2B03%3A00" << QByteArray();
        // The trailing 17 becomes conta_id and is sent beside conta, not in place of it. The query
        // is compared as one string, so the order of the parameters is fixed by this row as well.
        QTest::newRow("repasse completo")
            << Operacao([](auto n, auto cb) {
                   consultarRepasse(n, "2026-01-01", "2026-01-31", "conta x", "sandbox", cb, "17");
               })
            << QByteArray("GET") << "/v1/recebimentos/repasse"
            << "de=2026-01-01&ate=2026-01-31&conta_id=17&conta=conta%20x&ambiente=sandbox" << QByteArray();
        // Empty optional filters are dropped from the query; none of them is sent as a name with
        // an empty value.
        QTest::newRow("repasse só datas")
            << Operacao([](auto n, auto cb) { consultarRepasse(n, "2026-01-01", "2026-01-31", "", "", cb); })
            << QByteArray("GET") << "/v1/recebimentos/repasse"
            << "de=2026-01-01&ate=2026-01-31" << QByteArray();
    }
    // One body serves the whole table: it registers a reply for the row's method and path, runs
    // the operation, then checks the recorded request and the result that reached the callback.
    void pedidos()
    {
        QFETCH(Operacao, operacao);
        QFETCH(QByteArray, metodo);
        QFETCH(QString, caminho);
        QFETCH(QString, consulta);
        QFETCH(QByteArray, corpo);
        // The reply is registered before the operation runs, and its extra field n lets the last
        // check prove that dados holds the server's whole object and not just the known keys.
        servidor->quando(metodo, caminho, Resposta::json(200, json(R"({"status":"ok","n":3})")));

        // The capture is shared between this function and the callback made by em, which appends
        // each Resultado to lista. A second callback for the same request would therefore be
        // visible as a second entry.
        auto r = CapturaResultado::nova();
        operacao(nam, CapturaResultado::em(r));
        QVERIFY(r->esperarUm());

        // The exact count catches a repeated request, and it also guards the first() below, which
        // must not be called on an empty list.
        QCOMPARE(servidor->pedidos().size(), 1);
        const Pedido p = servidor->pedidos().first();
        QCOMPARE(p.metodo, metodo);
        QCOMPARE(p.caminho, caminho);
        QCOMPARE(p.consulta, consulta);
        QCOMPARE(p.corpo, corpo);
        // Compares two conditions: a content type is present exactly when the row expects a body.
        QCOMPARE(p.cabecalho("content-type").isEmpty(), corpo.isEmpty());
        QCOMPARE(p.cabecalho("authorization"), QByteArray("Bearer tok-rec"));

        const Resultado x = r->lista.first();
        QVERIFY(x.ok);
        QCOMPARE(x.status, 200);
        // QString equality treats null and empty as the same, so this accepts either form of no
        // error.
        QCOMPARE(x.erro, QString());
        QCOMPARE(x.mensagem, QString());
        QCOMPARE(x.dados, json(R"({"status":"ok","n":3})"));
    }

    // Without a server token each operation answers inside the call, and
    // nothing reaches the server.
    void semTokenRespondeNaHora_data() { pedidos_data(); }
    // Reuses the table of pedidos but fetches only the operation, so an operation added there is
    // covered here as well.
    void semTokenRespondeNaHora()
    {
        QFETCH(Operacao, operacao);
        ServidorApiTeste::usarToken(QString());
        auto r = CapturaResultado::nova();
        operacao(nam, CapturaResultado::em(r));
        // Checked without waiting, so the callback must already have run when the operation
        // returns. Callers have to be ready for it to fire before their next statement.
        QCOMPARE(r->lista.size(), 1);
        const Resultado x = r->lista.first();
        QVERIFY(!x.ok);
        // No server took part: the 401 and the code are made by the client, in the same form as a
        // server's own token_ausente reply in respostasEstranhas.
        QCOMPARE(x.status, 401);
        QCOMPARE(x.erro, QStringLiteral("token_ausente"));
        QCOMPARE(x.mensagem, ApiHttp::textoSemAcesso());
        // Lets the event loop run for a moment, so that a late second callback or a request still
        // queued would show up in the two checks below.
        QTest::qWait(10);
        QCOMPARE(r->lista.size(), 1);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    // Operations must accept a default-constructed callback. The test covers a reply that arrives
    // with nobody to receive it, and calls that are refused before anything is sent.
    void semCallbackNadaQuebra()
    {
        servidor->quando(
            "GET", QStringLiteral("/v1/recebimentos/bancos"), Resposta::json(500, QJsonObject()));
        listarBancos(nam, {});
        QVERIFY(servidor->esperarPedidos(1));
        // The server having seen the request does not mean the client has handled the 500; this
        // wait gives the reply time to reach the code that would invoke the callback.
        QTest::qWait(10);
        ServidorApiTeste::usarToken(QString());
        cancelarCobranca(nam, QStringLiteral(".."), {});
        listarBancos(nam, {});
        // Still the single request from the first listarBancos: neither of the calls made after
        // the token was cleared reached the server.
        QCOMPARE(servidor->pedidos().size(), 1);
    }

    // ---- Identifiers in paths ------------------------------------------------

    void identificadores_data()
    {
        // Each operation is crossed with each identifier, so 6 operations and 11 identifiers give
        // 66 rows, and 18 of them expect a refusal.
        QTest::addColumn<OperacaoComId>("operacao");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("segmento"); // empty: refused, nothing sent

        // Each entry holds the fixed path text before and after the identifier. The expected path
        // is antes + segmento + depois, and only confirmar has text after it.
        const QList<std::tuple<const char*, OperacaoComId, QByteArray, QString, QString>> ops {
            { "confirmar", [](auto n, const QString& id, auto cb) { confirmarConta(n, id, "1", cb); }, "POST",
                "/v1/recebimentos/contas/", "/confirmar" },
            { "desativar", [](auto n, const QString& id, auto cb) { desativarConta(n, id, cb); }, "DELETE",
                "/v1/recebimentos/contas/", "" },
            { "consultar", [](auto n, const QString& id, auto cb) { consultarCobranca(n, id, cb); }, "GET",
                "/v1/recebimentos/cobrancas/", "" },
            { "cancelar", [](auto n, const QString& id, auto cb) { cancelarCobranca(n, id, cb); }, "DELETE",
                "/v1/recebimentos/cobrancas/", "" },
            { "pagar", [](auto n, const QString& id, auto cb) { simularPagamento(n, id, cb); }, "POST",
                "/v1/recebimentos/simulado/pagar/", "" },
            { "devolver", [](auto n, const QString& id, auto cb) { simularDevolucao(n, id, 1, cb); }, "POST",
                "/v1/recebimentos/simulado/devolver/", "" },
        };
        // An identifier has to stay one path segment, so a slash inside it becomes %2F and
        // non-ASCII letters become their UTF-8 bytes: ç gives %C3%A7. Percent-encoding leaves dots
        // alone, so . and .. would still act as path steps and are refused, while ... is an
        // ordinary name and passes.
        const QList<QPair<QString, QString>> ids {
            { QStringLiteral("Abc-123_xyz"), QStringLiteral("Abc-123_xyz") },
            { QStringLiteral("a/b"), QStringLiteral("a%2Fb") },
            { QStringLiteral("../contas"), QStringLiteral("..%2Fcontas") },
            { QStringLiteral("x?y=1#z"), QStringLiteral("x%3Fy%3D1%23z") },
            { QStringLiteral("50%"), QStringLiteral("50%25") },
            { QStringLiteral("a b"), QStringLiteral("a%20b") },
            { QStringLiteral("ação"), QStringLiteral("a%C3%A7%C3%A3o") },
            { QStringLiteral("..."), QStringLiteral("...") },
            { QStringLiteral(".."), QString() },
            { QStringLiteral("."), QString() },
            { QString(), QString() },
        };
        // addRow formats its name like printf, so both arguments must be C strings. The temporary
        // behind qPrintable lives until the end of the statement, which is long enough for addRow.
        // The placeholder keeps rows with an empty identifier readable in the output.
        for (const auto& [nome, op, metodo, antes, depois] : ops)
            for (const auto& [id, segmento] : ids)
                QTest::addRow("%s %s", nome, qPrintable(id.isEmpty() ? QStringLiteral("<vazio>") : id))
                    << op << metodo << antes << depois << id << segmento;
    }
    // Follows two paths, chosen by whether the row expects a segment: either an immediate refusal
    // with no request, or one request with the exact encoded path.
    void identificadores()
    {
        QFETCH(OperacaoComId, operacao);
        QFETCH(QByteArray, metodo);
        QFETCH(QString, antes);
        QFETCH(QString, depois);
        QFETCH(QString, id);
        QFETCH(QString, segmento);
        // The reply is registered for a wildcard, not for the expected path, so a wrongly encoded
        // path still gets an answer and fails at the path comparison, where the difference is
        // printed.
        servidor->quando(metodo, QStringLiteral("/v1/*"), Resposta::json(200, QJsonObject()));

        auto r = CapturaResultado::nova();
        operacao(nam, id, CapturaResultado::em(r));
        if (segmento.isEmpty()) {
            QCOMPARE(r->lista.size(), 1); // at once
            QVERIFY(!r->lista.first().ok);
            // This code is produced by the client, before any network use, which is why the result
            // can be read without waiting.
            QCOMPARE(r->lista.first().erro, QStringLiteral("identificador_invalido"));
            QCOMPARE(r->lista.first().mensagem,
                QStringLiteral("Identificador inválido no pedido ao servidor (erro interno do desktop)."));
            QTest::qWait(10);
            QCOMPARE(r->lista.size(), 1);
            QVERIFY(servidor->pedidos().isEmpty());
            return;
        }
        QVERIFY(r->esperarUm());
        QVERIFY(r->lista.first().ok);
        QCOMPARE(servidor->pedidos().size(), 1);
        // The path is compared in its encoded form; a decoded one would hide the difference
        // between a/b and a%2Fb.
        QCOMPARE(servidor->pedidos().first().caminho, antes + segmento + depois);
        // For x?y=1#z this proves that the question mark stayed in the path and did not start a
        // query.
        QCOMPARE(servidor->pedidos().first().consulta, QString());
    }

    // ---- Replies -------------------------------------------------------------

    void montarResultado_data()
    {
        // The rows sit on both sides of each limit: 199 and 300 fail, 200 and 299 succeed. The
        // status alone decides ok, so the 204 row succeeds and reports no erro even though its
        // body has one.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("erro");
        QTest::newRow("200") << 200 << QByteArray(R"({"a":1})") << true << "";
        QTest::newRow("204 com erro no corpo") << 204 << QByteArray(R"({"erro":"x"})") << true << "";
        QTest::newRow("299") << 299 << QByteArray("{}") << true << "";
        QTest::newRow("199") << 199 << QByteArray(R"({"erro":"x"})") << false << "x";
        QTest::newRow("300") << 300 << QByteArray("{}") << false << "";
        QTest::newRow("409 com código")
            << 409 << QByteArray(R"({"erro":"cobranca_paga","x":2})") << false << "cobranca_paga";
        // A code that is not a JSON string counts as absent; 42 is not turned into text.
        QTest::newRow("erro que não é texto") << 400 << QByteArray(R"({"erro":42})") << false << "";
        QTest::newRow("sem resposta") << 0 << QByteArray() << false << "";
    }
    void montarResultado()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        QFETCH(bool, ok);
        QFETCH(QString, erro);
        const QJsonObject obj = QJsonDocument::fromJson(resposta).object();
        // Called directly, without server or network, with a fixed network error text that the row
        // without a reply, status 0, can use.
        const Resultado r = RecebimentosApi::montarResultado(status, obj, QStringLiteral("falhou"));
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.status, status);
        QCOMPARE(r.erro, erro);
        // The object is passed on whole in failures too, so callers can read extra fields such as
        // x in the 409 row.
        QCOMPARE(r.dados, obj);
        // Only checks that the message comes from mensagemDeErro, or is empty on success; the
        // wording itself is covered by the table below.
        QCOMPARE(r.mensagem,
            ok ? QString() : RecebimentosApi::mensagemDeErro(status, obj, QStringLiteral("falhou")));
        // A failure must have something to show the user, even with an empty body and status 0.
        QVERIFY(ok || !r.mensagem.isEmpty());
    }

    void mensagemDeErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("erroRede");
        QTest::addColumn<QString>("mensagem");

        // Leaves the network error empty, since these rows all have a real HTTP status. The two
        // rows with status 0 are written out in full because they need that column.
        const auto linha = [](const char* nome, int status, const char* resposta, const QString& mensagem) {
            QTest::newRow(nome) << status << QByteArray(resposta) << QString() << mensagem;
        };
        // Status 0 outranks the body: although a known code is present, the text is about the
        // connection and quotes the network error.
        QTest::newRow("sem conexão") << 0 << QByteArray(R"({"erro":"consultorio_inativo"})") << "cancelado"
                                     << QStringLiteral(
                                            "Sem conexão com o servidor do Orvela da Dolvek (cancelado).");
        QTest::newRow("sem conexão sem texto")
            << 0 << QByteArray() << ""
            << QStringLiteral("Sem conexão com o servidor do Orvela da Dolvek ().");
        linha("inativo", 403, R"({"erro":"consultorio_inativo"})",
            QStringLiteral("Este consultório está inativo no servidor."));
        linha("muitas requisições", 429, R"({"erro":"muitas_requisicoes"})",
            QStringLiteral("Muitas chamadas ao servidor em pouco tempo. Aguarde alguns minutos."));
        linha("não configurado", 503, R"({"erro":"recebimentos_nao_configurado"})",
            QStringLiteral("O recebimento por PIX está temporariamente indisponível no servidor."));
        // The detail is ignored for this code. It is shown for banco_recusou and for unknown
        // codes, as later rows check.
        linha("payload", 400, R"({"erro":"payload_invalido","detalhes":"x"})",
            QStringLiteral("Dados inválidos no pedido ao servidor."));
        linha("ambiente", 403, R"({"erro":"ambiente_nao_permitido"})",
            QStringLiteral("Este ambiente ainda não está liberado no servidor (produção ou teste)."));
        // The same code has two texts, chosen by status: 503 means the bank is down for now, 400
        // that it is not offered yet.
        linha("banco indisponível 503", 503, R"({"erro":"banco_nao_disponivel"})",
            QStringLiteral("O banco desta conta está temporariamente indisponível."));
        linha("banco indisponível 400", 400, R"({"erro":"banco_nao_disponivel"})",
            QStringLiteral("Este banco ainda não está disponível no Orvela."));
        linha("selo", 400, R"({"erro":"selo_invalido"})",
            QStringLiteral(
                "O servidor não conseguiu abrir o certificado enviado. Tente de novo; se continuar, "
                "atualize o Orvela."));
        linha("certificado obrigatório", 400, R"({"erro":"certificado_obrigatorio"})",
            QStringLiteral("Faltou o certificado (.pfx) ou a senha."));
        linha("token sandbox", 400, R"({"erro":"token_sandbox_obrigatorio"})",
            QStringLiteral("Faltou o token do ambiente de teste do banco."));
        linha("senha", 400, R"({"erro":"certificado_senha_incorreta"})",
            QStringLiteral("A senha não abre o certificado. Confira a senha do arquivo .pfx."));
        linha("ilegível", 400, R"({"erro":"certificado_ilegivel"})",
            QStringLiteral("O arquivo não é um certificado válido (.pfx corrompido ou de outro tipo)."));
        linha("sem documento", 400, R"({"erro":"certificado_sem_documento"})",
            QStringLiteral("O certificado não tem CNPJ nem CPF da ICP-Brasil. Use o e-CNPJ ou e-CPF."));
        linha("divergente", 400, R"({"erro":"certificado_documento_divergente"})",
            QStringLiteral("O documento no nome do certificado é diferente do documento oficial dele."));
        // Noon UTC is 09:00 in the test zone, three hours behind, so the day does not change. The
        // fraction of a second must not stop the parsing.
        linha("vencido com milissegundos", 400,
            R"({"erro":"certificado_vencido","vence_em":"2025-03-01T12:00:00.000Z"})",
            QStringLiteral("O certificado venceu em 01/03/2025."));
        // 01:30 UTC on 1 March is 22:30 on 28 February in the test zone, and the message shows the
        // user's local day.
        linha("vencido na hora local", 400,
            R"({"erro":"certificado_vencido","vence_em":"2025-03-01T01:30:00Z"})",
            QStringLiteral("O certificado venceu em 28/02/2025."));
        // 23:30 at five hours behind UTC is 04:30 UTC on 2 March, or 01:30 in the test zone, so
        // the date moves forward a day. Ignoring the offset would give 1 March.
        linha("vencido com fuso", 400,
            R"({"erro":"certificado_vencido","vence_em":"2025-03-01T23:30:00.5-05:00"})",
            QStringLiteral("O certificado venceu em 02/03/2025."));
        // Text that is not a date is quoted as received instead of being dropped.
        linha("vencido ilegível", 400, R"({"erro":"certificado_vencido","vence_em":"logo ali"})",
            QStringLiteral("O certificado venceu em logo ali."));
        // Empty, missing and non-text dates share one sentence without a date, so the message
        // never ends in a blank.
        linha("vencido vazio", 400, R"({"erro":"certificado_vencido","vence_em":""})",
            QStringLiteral("O certificado está vencido."));
        linha("vencido sem data", 400, R"({"erro":"certificado_vencido"})",
            QStringLiteral("O certificado está vencido."));
        linha("vencido com número", 400, R"({"erro":"certificado_vencido","vence_em":20250301})",
            QStringLiteral("O certificado está vencido."));
        linha("ainda não vale", 400, R"({"erro":"certificado_ainda_nao_valido"})",
            QStringLiteral("O certificado ainda não começou a valer (data de início no futuro)."));
        // The document is quoted in parentheses when the server sends it; the next row shows that
        // the parentheses disappear along with it.
        linha("outro cnpj com documento", 400,
            R"({"erro":"certificado_outro_cnpj","documento_do_certificado":"11.222.333/0001-81"})",
            QStringLiteral(
                "O certificado é de outro CNPJ (11.222.333/0001-81). Na conta da empresa, o certificado "
                "tem que ser do CNPJ da empresa."));
        linha("outro cnpj sem documento", 400, R"({"erro":"certificado_outro_cnpj"})",
            QStringLiteral(
                "O certificado é de outro CNPJ. Na conta da empresa, o certificado tem que ser do CNPJ "
                "da empresa."));
        linha("chave outro cnpj", 400, R"({"erro":"chave_pix_outro_cnpj"})",
            QStringLiteral("A chave PIX é um CNPJ diferente do CNPJ da empresa."));
        linha("somente dono", 403, R"({"erro":"somente_dono"})",
            QStringLiteral("Só o responsável pela empresa pode cadastrar ou desativar a conta da empresa."));
        linha("sem empresa", 403, R"({"erro":"sem_empresa"})",
            QStringLiteral("Este consultório não faz parte de uma empresa."));
        // Template for the three rows below, where %1 is the limit sent by the server.
        const QString limite = QStringLiteral(
            "Limite de contas com baixa automática atingido (%1). Desative uma antes de cadastrar outra.");
        linha("limite de contas", 409, R"({"erro":"limite_contas","limite":3})", limite.arg(3));
        // A missing limit is shown as 0, and so is the text "3" in the next row: only a JSON
        // number is read, with no conversion from text.
        linha("limite ausente", 409, R"({"erro":"limite_contas"})", limite.arg(0));
        linha("limite como texto", 409, R"({"erro":"limite_contas","limite":"3"})", limite.arg(0));
        linha("chave em outra conta", 409, R"({"erro":"chave_pix_em_outra_conta"})",
            QStringLiteral(
                "Esta chave PIX já está em outra conta com baixa automática. Desative a outra (e espere "
                "ela encerrar) ou use outra chave."));
        linha("já desativada", 409, R"({"erro":"conta_ja_desativada"})",
            QStringLiteral("Esta conta já estava desativada."));
        linha("muitas trocas", 429, R"({"erro":"muitas_trocas_de_conta"})",
            QStringLiteral("Limite de envios de certificado por hoje atingido. Tente amanhã."));
        linha("nada a confirmar", 409, R"({"erro":"nada_a_confirmar"})",
            QStringLiteral("Não há envio esperando código. Envie o certificado de novo."));
        linha("código incorreto sem tentativas", 400, R"({"erro":"codigo_incorreto"})",
            QStringLiteral("Código incorreto."));
        // Zero is a real value here and must be shown, so the code has to tell a missing field
        // from 0, unlike the account limit above. A number sent as text counts as missing.
        linha("código incorreto com zero", 400, R"({"erro":"codigo_incorreto","tentativas_restantes":0})",
            QStringLiteral("Código incorreto. Tentativas restantes: 0."));
        linha("código incorreto com duas", 400, R"({"erro":"codigo_incorreto","tentativas_restantes":2})",
            QStringLiteral("Código incorreto. Tentativas restantes: 2."));
        linha("tentativas como texto", 400, R"({"erro":"codigo_incorreto","tentativas_restantes":"2"})",
            QStringLiteral("Código incorreto."));
        linha("código expirado", 400, R"({"erro":"codigo_expirado"})",
            QStringLiteral(
                "O código venceu (vale 15 minutos). Envie o certificado de novo para receber outro."));
        linha("muitas tentativas", 429, R"({"erro":"muitas_tentativas"})",
            QStringLiteral(
                "Código errado muitas vezes. O envio foi cancelado; envie o certificado de novo."));
        // The server's detail follows the sentence after a blank line; without a detail, as in the
        // next row, nothing is appended.
        linha("banco recusou com detalhe", 502, R"({"erro":"banco_recusou","detalhes":"saldo"})",
            QStringLiteral("O banco recusou a operação.\n\nDetalhe: saldo"));
        linha("banco recusou", 502, R"({"erro":"banco_recusou"})",
            QStringLiteral("O banco recusou a operação."));
        // The scopes are joined with a comma and a space, and entries that are not text are
        // skipped, so the 3 leaves no gap between cob.read and x.
        linha("escopo perigoso", 400,
            R"({"erro":"escopo_perigoso","escopos":["pix.write","cob.read",3,"x"]})",
            QStringLiteral(
                "O aplicativo no portal do banco tem permissões que movem dinheiro (pix.write, cob.read, "
                "x). Crie o aplicativo só com: cob.read, cob.write, pix.read, webhook.read e "
                "webhook.write."));
        // A value that is not a list yields no scopes. The parentheses stay empty, but the advice
        // on which scopes to use is still given.
        linha("escopos que não são lista", 400, R"({"erro":"escopo_perigoso","escopos":"pix.write"})",
            QStringLiteral(
                "O aplicativo no portal do banco tem permissões que movem dinheiro (). Crie o aplicativo "
                "só com: cob.read, cob.write, pix.read, webhook.read e webhook.write."));
        linha("conta não encontrada", 404, R"({"erro":"conta_nao_encontrada"})",
            QStringLiteral("Conta não encontrada no servidor (desativada, ou de outro consultório)."));
        linha("sem permissão", 403, R"({"erro":"sem_permissao_receber"})",
            QStringLiteral("Você não tem permissão para receber PIX na conta da empresa."));
        linha("conta não ativa", 409, R"({"erro":"conta_nao_ativa"})",
            QStringLiteral("A conta escolhida ainda não está ativa."));
        linha("conta não escolhida", 409, R"({"erro":"conta_nao_escolhida"})",
            QStringLiteral("Nenhuma conta escolhida para receber: será usado o PIX simples."));
        linha("idempotência", 409, R"({"erro":"idempotencia_conflito"})",
            QStringLiteral("Conflito na identificação da cobrança (erro interno do desktop)."));
        linha("muitas cobranças", 429, R"({"erro":"muitas_cobrancas"})",
            QStringLiteral("Muitas cobranças em pouco tempo. Aguarde alguns minutos."));
        linha("cobrança não encontrada", 404, R"({"erro":"cobranca_nao_encontrada"})",
            QStringLiteral("Cobrança não encontrada."));
        linha("cobrança paga", 409, R"({"erro":"cobranca_paga"})",
            QStringLiteral("Essa cobrança já foi paga."));
        linha("desde obrigatório", 400, R"({"erro":"desde_obrigatorio"})",
            QStringLiteral("Faltou a data inicial na busca dos pagamentos (erro interno do desktop)."));
        linha("período inválido", 400, R"({"erro":"periodo_invalido"})", QStringLiteral("Período inválido."));
        linha("período longo", 400, R"({"erro":"periodo_longo_demais"})",
            QStringLiteral("O período pode ter no máximo um ano."));
        linha("simulado recusou", 409, R"({"erro":"simulado_recusou"})",
            QStringLiteral("O banco simulado recusou (cobrança já paga, cancelada ou sem pagamento)."));
        linha("não encontrado", 404, R"({"erro":"nao_encontrado"})",
            QStringLiteral("Modo de teste não disponível para este consultório."));
        // An unknown code falls back to the status number, and the detail is added so that the
        // cause is not lost.
        linha("código desconhecido com detalhe", 500, R"({"erro":"pane","detalhes":"disco cheio"})",
            QStringLiteral("Erro no servidor (código 500).\n\nDetalhe: disco cheio"));
        // Codes are matched with case: COBRANCA_PAGA is unknown although cobranca_paga has its own
        // text.
        linha("código em maiúsculas", 409, R"({"erro":"COBRANCA_PAGA"})",
            QStringLiteral("Erro no servidor (código 409)."));
        linha("sem código", 502, R"({})", QStringLiteral("Erro no servidor (código 502)."));
        // A code inside a list is not looked up, and a numeric detail is not shown, so only the
        // status is left to report.
        linha("código que não é texto", 400, R"({"erro":["cobranca_paga"],"detalhes":7})",
            QStringLiteral("Erro no servidor (código 400)."));
        // Gives the same text as the refusal made without a token, so the user reads one message
        // whichever side noticed it. Other 401 codes get the general text.
        linha("sem token", 401, R"({"erro":"token_ausente"})", ApiHttp::textoSemAcesso());
        linha("outro 401", 401, R"({"erro":"token_invalido"})",
            QStringLiteral("Erro no servidor (código 401)."));
    }
    void mensagemDeErro()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, erroRede);
        QFETCH(QString, mensagem);
        // An empty reply parses to an empty object, which is how the status 0 row without a body
        // reaches the function.
        QCOMPARE(
            RecebimentosApi::mensagemDeErro(status, QJsonDocument::fromJson(resposta).object(), erroRede),
            mensagem);
    }

    // Replies a broken or hostile server may send, through the real envelope.
    void respostasEstranhas_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("erro");
        // The root is a list, so there is no object to read a code from, even though the list
        // contains the name of a known one.
        QTest::newRow("lista") << Resposta::texto(400, R"(["erro","cobranca_paga"])") << false << 400
                               << QStringLiteral("Erro no servidor (código 400).") << "";
        QTest::newRow("vazia") << Resposta::texto(500, "") << false << 500
                               << QStringLiteral("Erro no servidor (código 500).") << "";
        QTest::newRow("html") << Resposta::texto(502, "<html><body>Bad gateway</body></html>") << false << 502
                              << QStringLiteral("Erro no servidor (código 502).") << "";
        // The closing brace is missing, so the body does not parse. The known code inside it must
        // not be picked out of the raw text; the result is the general message for 409.
        QTest::newRow("json quebrado") << Resposta::texto(409, R"({"erro":"cobranca_paga")") << false << 409
                                       << QStringLiteral("Erro no servidor (código 409).") << "";
        QTest::newRow("erro numérico") << Resposta::json(409, json(R"({"erro":12})")) << false << 409
                                       << QStringLiteral("Erro no servidor (código 409).") << "";
        QTest::newRow("limite de outro tipo")
            << Resposta::json(409, json(R"({"erro":"limite_contas","limite":[1]})")) << false << 409
            << QStringLiteral("Limite de contas com baixa automática atingido "
                              "(0). Desative uma antes de cadastrar outra.")
            << "limite_contas";
        QTest::newRow("servidor sem o token") << ServidorApiTeste::erro(401, "token_ausente") << false << 401
                                              << ApiHttp::textoSemAcesso() << "token_ausente";
        QTest::newRow("outro 401") << ServidorApiTeste::erro(401, "token_invalido") << false << 401
                                   << QStringLiteral("Erro no servidor (código 401).") << "token_invalido";
        // Success depends on the status alone, so a page that is not JSON still gives ok, with an
        // empty dados. Callers that need fields must check for them.
        QTest::newRow("html com 200")
            << Resposta::texto(200, "<html></html>") << true << 200 << QString() << "";
        // Cut at the cap, a reply is no answer, success or not; it is told
        // from no connection by the envelope's own code.
        const QString grande = QStringLiteral("A resposta do servidor é grande demais (mais de 16 MB).");
        // The body has to be larger than ApiHttp::kMaxCorpoResposta for the cut to happen. Raising
        // that limit past 17 * 1024 * 1024 bytes means enlarging both of these rows too.
        QTest::newRow("grande demais") << Resposta::texto(500, QByteArray(17 * 1024 * 1024, ' ')) << false
                                       << 0 << grande << "resposta_incompleta";
        QTest::newRow("sucesso grande demais") << Resposta::texto(200, QByteArray(17 * 1024 * 1024, ' '))
                                               << false << 0 << grande << "resposta_incompleta";
    }
    void respostasEstranhas()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, ok);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        QFETCH(QString, erro);
        servidor->quando("GET", QStringLiteral("/v1/recebimentos/bancos"), resposta);
        auto r = CapturaResultado::nova();
        listarBancos(nam, CapturaResultado::em(r));
        QVERIFY(r->esperarUm());
        const Resultado x = r->lista.first();
        QCOMPARE(x.ok, ok);
        QCOMPARE(x.status, status);
        QCOMPARE(x.erro, erro);
        QCOMPARE(x.mensagem, mensagem);
        // Works out from the body size which dados to expect, so the table needs no extra column:
        // past the limit the client supplies its own object, and otherwise dados is the parsed
        // body, empty for anything that is not a JSON object.
        const bool grande = resposta.corpo.size() > ApiHttp::kMaxCorpoResposta;
        const QJsonObject cortada { { "erro", "resposta_incompleta" } };
        QCOMPARE(x.dados, grande ? cortada : QJsonDocument::fromJson(resposta.corpo).object());
    }

    // A server that accepts the request and stays silent must end in a single result once the time
    // limit passes, not leave the caller waiting.
    void servidorQueNaoResponde()
    {
        // Set before the request is made, and short so that the test ends quickly. The 200 ms come
        // back as 0.2 s in the message checked below.
        ApiHttp::definirTempoLimiteMs(200);
        servidor->quando("GET", QStringLiteral("/v1/recebimentos/bancos"), Resposta::nenhuma());
        auto r = CapturaResultado::nova();
        listarBancos(nam, CapturaResultado::em(r));
        QVERIFY(r->esperarUm());
        const Resultado x = r->lista.first();
        QVERIFY(!x.ok);
        QCOMPARE(x.status, 0);
        // A timeout has status 0 and no code, which separates it from a reply cut at the size
        // limit: that one also has status 0 but carries resposta_incompleta.
        QCOMPARE(x.erro, QString());
        // Only the start, the time and the end of the message are checked, leaving the rest of the
        // network error text free. QVERIFY2 prints the whole message on failure.
        QVERIFY2(x.mensagem.startsWith(QStringLiteral("Sem conexão com o servidor do Orvela da Dolvek (")),
            qPrintable(x.mensagem));
        QVERIFY2(x.mensagem.contains(QStringLiteral("0.2 s")), qPrintable(x.mensagem));
        QVERIFY(x.mensagem.endsWith(QStringLiteral(").")));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below, after the full definition; without it the link fails for lack of the
// meta-object.
ORVELA_TESTE_MAIN(TesteRecebimentosApi)
#include "tst_recebimentosapi.moc"
