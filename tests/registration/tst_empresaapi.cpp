// The company client against the loopback stand-in of the maker's server: the
// one message of every reply, and the text rules of the CNPJ, the labels and
// the paths built from server ids.
#include "support/AmbienteTeste.h"
#include "support/CapturaRetorno.h"
#include "support/ServidorEmpresaTeste.h"

#include "app/Preferencias.h"
#include "registration/EmpresaApi.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSettings>

using Resposta = ServidorHttpTeste::Resposta;
// Makes the reply a metatype, which QTest::addColumn requires of a column type. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Three ways lead to this text: the codes muitas_requisicoes and muitos_convites, and the bare
// status 429 whatever its body says, apart from consultorio_inativo.
const QString kMuitas
    = QStringLiteral("Muitas tentativas em pouco tempo. Aguarde alguns minutos e tente de novo.");
// The rows about "detalhes" build on this text: either a "Detalhe:" paragraph follows it or it
// stands alone.
const QString kPayload = QStringLiteral("Algum dado está faltando ou em formato inválido.");

} // namespace

// The network tests share one path: init() starts a fresh loopback server and sets a token, the
// test plants a reply with quando(), sends through EmpresaApi::chamar, and CapturaRetorno keeps
// the status, body, error text and number of calls that the callback received. The tests of CNPJ
// texts, labels and id paths call their functions directly and use no reply. A slot ending in
// _data fills the table of the slot with the same name, and init() and cleanup() run around every
// row, so no row sees the requests of another.
class TesteEmpresaApi : public QObject {
    Q_OBJECT

    ServidorEmpresaTeste* servidor = nullptr;
    // Created in init() and deleted in cleanup(), like the server, so both pointers are good only
    // inside a test function.
    QNetworkAccessManager* nam = nullptr;

private Q_SLOTS:
    void init()
    {
        // The session state belongs to no object of this class, so creating a new server and
        // manager would not reset it. It is cleared before and after each test.
        Sessao::detalhe::zerar();
        servidor = new ServidorEmpresaTeste;
        QVERIFY(servidor->ligar());
        // Without a token a call ends before anything is sent, as semTokenNadaSai() shows, so the
        // tests that expect a request depend on this line.
        ServidorApiTeste::usarToken(QStringLiteral("tok-empresa"));
        nam = new QNetworkAccessManager;
    }
    void cleanup()
    {
        // The manager goes before the server. Its replies are its children by Qt's default and go
        // with it, so none is left waiting on a server that no longer exists.
        delete nam;
        delete servidor;
        Sessao::detalhe::zerar();
    }

    // The rows fix the order in which a message is chosen: a 2xx status gives none, then comes the
    // inactive practice, then status 429, then the text of a known code, and last the plain status
    // number.
    void mensagemDaResposta_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("mensagem");

        // The server's code stands on the left and the exact text the user reads on the right,
        // blank lines included. A new code needs its pair added to this list to be covered.
        const QList<QPair<QString, QString>> codigos {
            { "consultorio_inativo", "Este consultório está inativo no servidor." },
            { "muitas_requisicoes", kMuitas },
            { "muitos_convites", kMuitas },
            { "cnpj_invalido", "O CNPJ informado não é válido (dígitos verificadores não conferem)." },
            { "cnpj_ja_cadastrado",
                "Já existe uma empresa cadastrada com este CNPJ.\n\nSe ela é sua, peça ao responsável para "
                "convidar você, ou fale com o suporte." },
            { "ja_tem_empresa",
                "Você já participa de uma empresa. Para cadastrar ou entrar em outra, saia da atual "
                "primeiro." },
            { "cnpj_nao_alteravel", "O CNPJ da empresa não pode ser alterado." },
            { "sem_empresa", "Você não participa de nenhuma empresa." },
            { "somente_dono", "Só o responsável pela empresa pode fazer isso." },
            { "id_sistema_nao_encontrado",
                "Não existe nenhum profissional ativo com este ID Sistema.\n\nConfira o ID: ele aparece no "
                "\"Meu Cadastro\" e na barra de status do sistema do profissional." },
            { "convite_para_si_mesmo",
                "Este ID Sistema é o seu. Informe o ID do profissional que você quer convidar." },
            { "ja_e_membro", "Este profissional já faz parte da empresa." },
            { "convidado_ja_tem_empresa", "Este profissional já participa de outra empresa." },
            { "convite_nao_encontrado", "O convite não foi encontrado (talvez tenha sido cancelado)." },
            { "convite_ja_respondido", "Este convite já foi respondido ou cancelado." },
            { "empresa_encerrada", "A empresa foi encerrada depois do convite." },
            { "membro_nao_encontrado", "Este profissional não faz parte da empresa." },
            { "dono_nao_pode_sair",
                "O responsável não pode sair enquanto houver outros profissionais ativos na empresa.\n\n"
                "Remova os outros profissionais primeiro." },
            { "payload_invalido", kPayload },
        };
        // All codes arrive with the same status 409, so the differing texts can come only from the
        // code. The "%s" is needed because addRow takes a printf format, and the code becomes the
        // row's name in a failure report.
        for (const auto& [codigo, texto] : codigos)
            QTest::addRow("%s", qPrintable(codigo)) << ServidorApiTeste::erro(409, codigo) << texto;

        // Success is an empty message. The "200 not JSON" row below shows that an unreadable body
        // does not turn a 2xx status into an error.
        QTest::newRow("201 with a body") << Resposta::json(201, { { "ok", true } }) << QString();
        QTest::newRow("401 without a token")
            << ServidorApiTeste::erro(401, "token_ausente") << ApiHttp::textoSemAcesso();
        // The no-access text belongs to the code token_ausente and not to status 401 as such:
        // another code with 401 falls through to the status number.
        QTest::newRow("another 401") << ServidorApiTeste::erro(401, "token_invalido")
                                     << "Erro no servidor (código 401).";
        QTest::newRow("200 not JSON") << Resposta::texto(200, "<html>ok</html>") << QString();
        // The status decides first: 429 with cnpj_invalido reads as too many attempts, not as a
        // bad CNPJ. The row two below is the exception, where consultorio_inativo keeps its own
        // text even with 429.
        QTest::newRow("429 outranks a CNPJ code") << ServidorApiTeste::erro(429, "cnpj_invalido") << kMuitas;
        QTest::newRow("429 with no code") << Resposta::texto(429, "slow down") << kMuitas;
        QTest::newRow("429 does not outrank the inactive practice") << ServidorApiTeste::erro(
            429, "consultorio_inativo") << "Este consultório está inativo no servidor.";
        // Codes are compared exactly. Upper case, or the blank at the end of "sem_empresa " in the
        // next row, makes a code unknown, and the message falls back to the status number.
        QTest::newRow("code in the wrong case")
            << ServidorApiTeste::erro(409, "CNPJ_INVALIDO") << "Erro no servidor (código 409).";
        QTest::newRow("code with a blank")
            << ServidorApiTeste::erro(400, "sem_empresa ") << "Erro no servidor (código 400).";
        // A code counts only as a JSON text inside an object. The number 7, a body that is no JSON
        // and a code inside an array all end in the fallback with the status.
        QTest::newRow("code that is not a text")
            << Resposta::json(400, { { "erro", 7 } }) << "Erro no servidor (código 400).";
        QTest::newRow("500 not JSON")
            << Resposta::texto(500, "Internal Server Error") << "Erro no servidor (código 500).";
        QTest::newRow("404 JSON array")
            << Resposta::texto(404, "[\"sem_empresa\"]") << "Erro no servidor (código 404).";
        QTest::newRow("unknown code")
            << ServidorApiTeste::erro(418, "bule") << "Erro no servidor (código 418).";
        // An object is appended in compact form, without blanks. QJsonObject keeps its keys
        // sorted, which makes "campo" come before "n" in the expected text.
        QTest::newRow("details as an object, compact")
            << ServidorApiTeste::erro(422, "payload_invalido",
                   { { "detalhes", QJsonObject { { "campo", "cnpj" }, { "n", 2 } } } })
            << kPayload + "\n\nDetalhe: {\"campo\":\"cnpj\",\"n\":2}";
        QTest::newRow("details as a text")
            << ServidorApiTeste::erro(422, "payload_invalido", { { "detalhes", "uf: 3 letras" } })
            << kPayload + "\n\nDetalhe: uf: 3 letras";
        // Details that are an array, a number or an empty text add nothing, not even the
        // "Detalhe:" label.
        QTest::newRow("details as an array")
            << ServidorApiTeste::erro(422, "payload_invalido", { { "detalhes", QJsonArray { "a" } } })
            << kPayload;
        QTest::newRow("details as a number")
            << ServidorApiTeste::erro(422, "payload_invalido", { { "detalhes", 3 } }) << kPayload;
        QTest::newRow("details as an empty text")
            << ServidorApiTeste::erro(422, "payload_invalido", { { "detalhes", "" } }) << kPayload;
    }
    void mensagemDaResposta()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, mensagem);
        servidor->quando("GET", ServidorEmpresaTeste::kEmpresa, resposta);
        auto c = CapturaRetorno::nova();
        EmpresaApi::chamar(nam, "GET", ServidorEmpresaTeste::kEmpresa, nullptr, CapturaRetorno::em(c));
        QVERIFY(c->esperar());
        // The callback has already run once. This short wait gives a second, unwanted call time to
        // arrive, so that the count below would show it.
        QTest::qWait(20);
        QCOMPARE(c->vezes, 1);
        // The callback gets the HTTP status unchanged for failures too, so a caller can tell a
        // refusal from a missing connection, which has status 0.
        QCOMPARE(c->status, resposta.status);
        QCOMPARE(c->erro, mensagem);
        // The body goes on as the server sent it, also on failure.
        QCOMPARE(c->corpo, QJsonDocument::fromJson(resposta.corpo).object());
    }

    void semResposta_data()
    {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("mensagem");
        // Port 1 on the loopback is expected to refuse the connection at once. This row compares
        // the reason in brackets as well, so it depends on Qt's English wording of the error.
        QTest::newRow("server down")
            << "http://127.0.0.1:1"
            << "Sem conexão com o servidor do Orvela da Dolvek (Connection refused).";
        // The expected text stops at the opening bracket, since the reason that follows is not
        // fixed by this test. The closing is checked separately in the test body.
        QTest::newRow("plain http to another host") << "http://exemplo.com.br"
                                                    << "Sem conexão com o servidor do Orvela da Dolvek (";
    }
    void semResposta()
    {
        QFETCH(QString, endereco);
        QFETCH(QString, mensagem);
        Preferencias::loja().setValue(QStringLiteral("servidor/url_api"), endereco);
        auto c = CapturaRetorno::nova();
        // The body is passed by address and lives on the stack until the test ends, which outlasts
        // the wait for the callback.
        const QJsonObject corpo { { "x", 1 } };
        EmpresaApi::chamar(nam, "PUT", ServidorEmpresaTeste::kEmpresa, &corpo, CapturaRetorno::em(c));
        QVERIFY(c->esperar());
        // Status 0 means that no HTTP reply came. It is what separates a connection failure from
        // every answer of the server.
        QCOMPARE(c->status, 0);
        QVERIFY2(c->erro.startsWith(mensagem), qPrintable(c->erro));
        // Together with the check above, this accepts whatever reason stands in the brackets but
        // insists that the sentence is closed after it.
        QVERIFY(c->erro.endsWith(QLatin1String(").")));
    }

    void semTokenNadaSai()
    {
        // Takes back the token that init() has set.
        ServidorApiTeste::usarToken(QString());
        auto c = CapturaRetorno::nova();
        EmpresaApi::chamar(nam, "GET", ServidorEmpresaTeste::kEmpresa, nullptr, CapturaRetorno::em(c));
        // There is no wait before this check: without a token the callback runs inside chamar()
        // itself. Callers must be ready to be called back before the call returns.
        QCOMPARE(c->vezes, 1);
        QCOMPARE(c->erro, ApiHttp::textoSemAcesso());
        // An empty callback is simply not called.
        EmpresaApi::chamar(nam, "GET", ServidorEmpresaTeste::kEmpresa, nullptr, ApiHttp::Retorno());
        QTest::qWait(50);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    void corpoEnviadoComoDado()
    {
        servidor->quando("PATCH", ServidorEmpresaTeste::kMembros + "*", Resposta::json(200, {}));
        const QJsonObject corpo { { "pode_receber_pix", false } };
        auto c = CapturaRetorno::nova();
        EmpresaApi::chamar(
            nam, "PATCH", ServidorEmpresaTeste::kMembros + "ABCDEF123456", &corpo, CapturaRetorno::em(c));
        QVERIFY(c->esperar());
        QCOMPARE(c->erro, QString());
        const auto pedidos = servidor->pedidosDe("PATCH", ServidorEmpresaTeste::kMembros);
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos[0].caminho, ServidorEmpresaTeste::kMembros + "ABCDEF123456");
        // The comparison is byte for byte: compact JSON, and false sent as a JSON boolean rather
        // than as text or a number.
        QCOMPARE(pedidos[0].corpo, QByteArray("{\"pode_receber_pix\":false}"));
        QCOMPARE(pedidos[0].cabecalho("content-type"), QByteArray("application/json"));
    }

    // An id must stay a single path segment. Letters, digits and the marks - . _ ~ pass unchanged;
    // the rest becomes percent-encoded UTF-8, so "é x" turns into %C3%A9%20x.
    void caminhoComId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("aceito");
        QTest::addColumn<QString>("caminho");
        QTest::newRow("ordinary ID Sistema") << "AB12CD34EF56" << true << "/m/AB12CD34EF56";
        QTest::newRow("uuid-like id") << "6f1c-22_a.b~c" << true << "/m/6f1c-22_a.b~c";
        QTest::newRow("slash") << "../convites/x" << true << "/m/..%2Fconvites%2Fx";
        QTest::newRow("query and fragment") << "a?b#c" << true << "/m/a%3Fb%23c";
        // The percent sign is itself encoded, so an id that already looks encoded arrives as the
        // three characters "%2F" and is not read as a slash.
        QTest::newRow("percent") << "%2F" << true << "/m/%252F";
        QTest::newRow("blank and accent") << "é x" << true << "/m/%C3%A9%20x";
        QTest::newRow("three dots are a plain name") << "..." << true << "/m/...";
        // Encoding cannot help for an empty id, "." or "..": the first would address the
        // collection, and the other two keep their meaning as path steps because dots are not
        // encoded. They are refused, and the output path stays empty.
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("dot") << "." << false << "";
        QTest::newRow("two dots") << ".." << false << "";
    }
    void caminhoComId()
    {
        QFETCH(QString, id);
        QFETCH(bool, aceito);
        QFETCH(QString, caminho);
        QString feito;
        QCOMPARE(ApiHttp::caminhoCom(QStringLiteral("/m/"), id, &feito), aceito);
        QCOMPARE(feito, caminho);
    }

    // What the server receives for an id with path characters.
    void idCodificadoChegaInteiro()
    {
        servidor->quando("DELETE", ServidorEmpresaTeste::kMembros + "*", Resposta::json(200, {}));
        QString caminho;
        // The id holds three slashes, a question mark, a hash and a percent sign, so a single
        // missed character would change which resource the request reaches.
        QVERIFY(ApiHttp::caminhoCom(
            ServidorEmpresaTeste::kMembros, QStringLiteral("x/../../sessao?y#z%"), &caminho));
        auto c = CapturaRetorno::nova();
        EmpresaApi::chamar(nam, "DELETE", caminho, nullptr, CapturaRetorno::em(c));
        QVERIFY(c->esperar());
        QCOMPARE(servidor->pedidos().size(), 1);
        QCOMPARE(servidor->pedidos()[0].caminho,
            ServidorEmpresaTeste::kMembros + "x%2F..%2F..%2Fsessao%3Fy%23z%25");
        // An empty query shows that the question mark travelled as %3F inside the path and did not
        // split the address.
        QCOMPARE(servidor->pedidos()[0].consulta, QString());
    }

    // Normalising keeps ASCII letters and digits and raises the letters to upper case. Masking
    // adds separators as far as the text goes, for a field being typed in. Formatting adds them
    // only to exactly fourteen characters and otherwise returns the normalised text.
    void cnpj_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("normalizado");
        QTest::addColumn<QString>("mascarado");
        QTest::addColumn<QString>("formatado");
        QTest::newRow("alphanumeric with blanks and separators") << " ab12.cd3/4ef5-601 "
                                                                 << "AB12CD34EF5601"
                                                                 << "AB.12C.D34/EF56-01"
                                                                 << "AB.12C.D34/EF56-01";
        QTest::newRow("short") << "123"
                               << "123"
                               << "12.3"
                               << "123";
        QTest::newRow("partial with separators") << "12.345/6"
                                                 << "123456"
                                                 << "12.345.6"
                                                 << "123456";
        QTest::newRow("four") << "1234"
                              << "1234"
                              << "12.34"
                              << "1234";
        // A separator appears with the character after it, not before: eight characters end in
        // "678", and the ninth in the next row brings the slash. The hyphen likewise waits for the
        // thirteenth.
        QTest::newRow("eight, no separator at the end") << "12345678"
                                                        << "12345678"
                                                        << "12.345.678"
                                                        << "12345678";
        QTest::newRow("nine") << "123456789"
                              << "123456789"
                              << "12.345.678/9"
                              << "123456789";
        // Only the mask cuts. Sixteen characters lose the last two there, while the other two
        // functions keep all sixteen, so an overlong entry is not mistaken for a complete CNPJ.
        QTest::newRow("sixteen, cut at fourteen when masking") << "1234567890123456"
                                                               << "1234567890123456"
                                                               << "12.345.678/9012-34"
                                                               << "1234567890123456";
        QTest::newRow("twelve, no hyphen yet") << "123456789012"
                                               << "123456789012"
                                               << "12.345.678/9012"
                                               << "123456789012";
        QTest::newRow("emoji and accents dropped") << "1\U0001F600é2"
                                                   << "12"
                                                   << "12"
                                                   << "12";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void cnpj()
    {
        QFETCH(QString, texto);
        QFETCH(QString, normalizado);
        QFETCH(QString, mascarado);
        QFETCH(QString, formatado);
        QCOMPARE(EmpresaApi::normalizarCnpj(texto), normalizado);
        QCOMPARE(EmpresaApi::mascararCnpj(texto), mascarado);
        QCOMPARE(EmpresaApi::formatarCnpj(texto), formatado);
    }

    void cnpjValido_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        // Worked check digits for 112223330001: the weighted sum is 102, remainder 3 by 11, giving
        // 8. With that 8 included the second sum is 120, remainder 10, giving 1. So 81 is right
        // and 82 is not.
        QTest::newRow("numeric, formatted") << "11.222.333/0001-81" << true;
        QTest::newRow("numeric, wrong digit") << "11.222.333/0001-82" << false;
        // Letters count as their ASCII code minus 48, so A is 17. The sums are 459 and 424, with
        // remainders 8 and 6, which give the digits 3 and 5.
        QTest::newRow("alphanumeric") << "12.ABC.345/01DE-35" << true;
        QTest::newRow("alphanumeric in lower case") << "12abc34501de35" << true;
        QTest::newRow("all equal") << "00000000000000" << false;
        QTest::newRow("empty") << "" << false;
    }
    void cnpjValido()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(EmpresaApi::cnpjValido(texto), valido);
    }

    // Every code is put to both functions, which treat unknown input differently: a tax regime
    // that is not known gives an empty label, while an unknown state comes back as the server sent
    // it, so the user still sees something.
    void rotulos_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("regime");
        QTest::addColumn<QString>("situacao");
        QTest::newRow("simples") << "simples"
                                 << "Simples Nacional"
                                 << "simples";
        QTest::newRow("mei") << "mei"
                             << "MEI"
                             << "mei";
        QTest::newRow("presumido") << "presumido"
                                   << "Lucro Presumido"
                                   << "presumido";
        QTest::newRow("real") << "real"
                              << "Lucro Real"
                              << "real";
        // The regime codes are case-sensitive: "Simples" is not "simples" and gets no label.
        QTest::newRow("capital S") << "Simples"
                                   << ""
                                   << "Simples";
        QTest::newRow("ativo") << "ativo"
                               << ""
                               << "Ativo";
        QTest::newRow("convidado") << "convidado"
                                   << ""
                                   << "Convite pendente";
        QTest::newRow("recusado") << "recusado"
                                  << ""
                                  << "Recusou o convite";
        QTest::newRow("removido") << "removido"
                                  << ""
                                  << "Removido";
        QTest::newRow("unknown state kept") << "suspenso"
                                            << ""
                                            << "suspenso";
        QTest::newRow("state in the wrong case") << "Ativo"
                                                 << ""
                                                 << "Ativo";
    }
    void rotulos()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, regime);
        QFETCH(QString, situacao);
        QCOMPARE(EmpresaApi::rotuloRegime(codigo), regime);
        QCOMPARE(EmpresaApi::rotuloSituacao(codigo), situacao);
    }
};

// The moc include below has to follow the class, because a Q_OBJECT class defined in a .cpp file
// needs its meta-object code in the same translation unit.
ORVELA_TESTE_MAIN(TesteEmpresaApi)
#include "tst_empresaapi.moc"
