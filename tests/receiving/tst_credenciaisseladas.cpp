/*
 * Sends receiving-account credentials through RecebimentosApi to a local test server and checks
 * that certificate, password and token travel only inside a sealed field. A normal send is two
 * requests: a GET for the server's public key, then, if that key is the pinned one, a POST or PUT
 * with the account. The tests open the seal with the test key and compare the plaintext byte for
 * byte. init() gives each test and each data row a fresh server that publishes the right key and
 * accepts the account, so a test that needs another reply sets it before sending. Other cases
 * check that a refused key or a missing token stops the account request, and that the caller's
 * buffers are wiped.
 */
#include "support/AmbienteTeste.h"
#include "support/CapturaResultado.h"
#include "support/ChaveSeloTeste.h"
#include "support/ServidorRecebimentosTeste.h"

#include "receiving/RecebimentosApi.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <sodium.h>

#include <memory>

using RecebimentosApi::Resultado;
using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;
// QTest::addColumn and QFETCH store values in a QVariant, which needs the type declared as a
// metatype. The macro has to stand at global scope and before the first use of the type as a
// column.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Compared with the message shown to the user character by character, line breaks included, so a
// change of wording in the client has to be repeated here.
const QString kNaoConferida
    = QStringLiteral("Não foi possível conferir a chave do servidor. Nada foi enviado.\n\n"
                     "Se o problema continuar, atualize o Orvela ou fale com o suporte.");

// Standard alphabet with padding: the two bytes "ab" give "YWI=". Base64 is pure ASCII, so reading
// it as Latin-1 loses nothing.
QString base64(const QByteArray& b)
{
    return QString::fromLatin1(b.toBase64());
}

// The plaintext as a standard JSON writer (Qt's own) makes it.
QByteArray jsonEsperado(const QByteArray& pfx, const QString& senha, const QString& token)
{
    // QJsonObject writes its keys in sorted order, whatever the order of insertion. The output is
    // therefore always pfx_base64, senha, token_sandbox, less those left out.
    QJsonObject o;
    // The password belongs to the certificate: without a certificate it is dropped, even when
    // typed. With a certificate it is written even when empty, as "senha":"".
    if (!pfx.isEmpty()) {
        o.insert(QStringLiteral("pfx_base64"), base64(pfx));
        o.insert(QStringLiteral("senha"), senha);
    }
    // The token depends on neither of the others, so it can be the sole key of the object.
    if (!token.isEmpty())
        o.insert(QStringLiteral("token_sandbox"), token);
    // Compact leaves out all optional white space, which matters because the sealed text is
    // compared by bytes.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A well-formed key of the right length that is not the pinned one, so the comparison with the pin
// is what has to refuse it. The secret half is thrown away, as nothing is ever opened with it.
QByteArray outraChave()
{
    // The buffers are sized but not filled. crypto_box_keypair writes every byte of both, and both
    // must have exactly the library's lengths.
    QByteArray pk(crypto_box_PUBLICKEYBYTES, Qt::Uninitialized);
    QByteArray sk(crypto_box_SECRETKEYBYTES, Qt::Uninitialized);
    crypto_box_keypair(
        reinterpret_cast<unsigned char*>(pk.data()), reinterpret_cast<unsigned char*>(sk.data()));
    return pk;
}

} // namespace

// One slot per rule of the sending path. A slot with a _data twin runs once per row, with init()
// and cleanup() around each row, so no request or reply carries over from one row to the next.
class TesteCredenciaisSeladas : public QObject {
    Q_OBJECT

    ServidorRecebimentosTeste* servidor = nullptr;
    // Passed to every call of the API. init() creates it with the server, and cleanup() hands both
    // to the same closing helper.
    QNetworkAccessManager* nam = nullptr;

    // A new account with the given credentials, sent and answered.
    void enviarNova(const QByteArray& pfx, const QString& senha, const QString& token, Resultado* r)
    {
        // The callback made from this object stores each result in its list, so esperarUm() can
        // wait for the answer while the event loop runs. A failed QVERIFY leaves only this helper,
        // and *r is filled only after a result has come.
        auto recebidos = CapturaResultado::nova();
        // The empty id asks for a new account, which goes out as a POST. The tests that use this
        // helper vary just the credentials; everything else is fixed here.
        RecebimentosApi::enviarConta(nam, QString(), QStringLiteral("producao"), false,
            QStringLiteral("Conta"), QStringLiteral("001"), QStringLiteral("cid"),
            QStringLiteral("52998224725"), pfx, senha, token, CapturaResultado::em(recebidos));
        QVERIFY(recebidos->esperarUm());
        *r = recebidos->lista.first();
    }

private Q_SLOTS:
    // sodium_init() gives 0 the first time, 1 when the library is already set up and -1 on
    // failure, hence the >= 0. It runs before any data function, and outraChave() needs it.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    // Runs before every test and every data row. The two replies set at the end are defaults: a
    // test replaces one by registering another for the same request.
    void init()
    {
        // The session state outlives a test, so it is cleared before this test's token is put in.
        Sessao::detalhe::zerar();
        servidor = new ServidorRecebimentosTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-rec"));
        nam = new QNetworkAccessManager;
        servidor->publicarChaveDeTeste();
        // The id c-9 comes back in Resultado::dados, where textoSelado() looks for it to show that
        // the server's answer reached the caller.
        servidor->quandoReceberConta(Resposta::json(200, { { "conta_id", "c-9" } }));
    }

    void cleanup()
    {
        // Also runs when a test has failed halfway, so the server and the network manager are
        // closed on that path too.
        ServidorApiTeste::encerrar(servidor, nam);
    }

    // What the server opens is, byte for byte, the compact JSON of the
    // credentials. (The test build pins the key's digest in upper case, so
    // every success here also shows the pin is read without regard to case.)
    void textoSelado_data()
    {
        QTest::addColumn<QByteArray>("pfx");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("token");
        // The exact plaintext expected once the seal is open.
        QTest::addColumn<QByteArray>("texto");

        // The length is given because the third byte is zero and a plain C string would end there.
        // The bytes 30 82 00 ff 01 become "MIIA/wE=": the slash shows the standard Base64
        // alphabet, not the URL one, and also that JSON leaves it unescaped.
        const QByteArray pfx("\x30\x82\x00\xff\x01", 5);
        QTest::newRow("certificado e senha")
            << pfx << "s3nh@"
            << "" << QByteArray(R"({"pfx_base64":"MIIA/wE=","senha":"s3nh@"})");
        QTest::newRow("só o token") << QByteArray() << ""
                                    << "tok-sbx" << QByteArray(R"({"token_sandbox":"tok-sbx"})");
        // With no credentials at all there is still a seal, around an empty object, so the request
        // has the same form in every case.
        QTest::newRow("nada") << QByteArray() << ""
                              << "" << QByteArray("{}");
        // The password alone is not sent: the sealed text is the same as with nothing.
        QTest::newRow("senha sem certificado") << QByteArray() << "sozinha"
                                               << "" << QByteArray("{}");
        // Blanks around a password may be part of it, so they must arrive untrimmed.
        QTest::newRow("os três")
            << QByteArray("ab") << " com brancos "
            << "t" << QByteArray(R"({"pfx_base64":"YWI=","senha":" com brancos ","token_sandbox":"t"})");
        // An empty password is still stated next to a certificate, unlike an empty token, whose
        // key is left out.
        QTest::newRow("certificado sem senha") << QByteArray("abc") << ""
                                               << "" << QByteArray(R"({"pfx_base64":"YWJj","senha":""})");
        const QString especial = QStringLiteral("a\"b\\c/d\ne\tf\r\b\f") + QChar(0x01) + QChar(0x1f)
            + QChar(0x7f) + QStringLiteral("çé😀") + QChar(0x2028);
        QTest::newRow("senha com escapes")
            << pfx << especial << especial << jsonEsperado(pfx, especial, especial);
        // 200000 bytes become 266668 Base64 characters, so this row takes a large text through
        // writing, sealing and sending.
        const QByteArray grande(200000, '\xA5');
        QTest::newRow("certificado grande") << grande << "senha-longa"
                                            << "" << jsonEsperado(grande, "senha-longa", "");
    }
    void textoSelado()
    {
        QFETCH(QByteArray, pfx);
        QFETCH(QString, senha);
        QFETCH(QString, token);
        QFETCH(QByteArray, texto);
        QCOMPARE(jsonEsperado(pfx, senha, token), texto); // the table agrees with a standard writer

        // Buffers of this row's own: the wipe reaches every holder of the
        // buffer it is given, the test table's copies included.
        Resultado r;
        // The constructors that take a pointer and a length copy the characters, which keeps the
        // fetched values intact for the comparisons below.
        enviarNova(QByteArray(pfx.constData(), pfx.size()), QString(senha.constData(), senha.size()),
            QString(token.constData(), token.size()), &r);
        QVERIFY(r.ok);
        QCOMPARE(r.dados.value("conta_id").toString(), QStringLiteral("c-9"));

        const QList<Pedido> todos = servidor->pedidos();
        // Exactly two requests, in this order: the key first, since nothing can be sealed before
        // it is known, then the account.
        QCOMPARE(todos.size(), 2);
        QCOMPARE(todos[0].metodo, QByteArray("GET"));
        QCOMPARE(todos[0].caminho, ServidorRecebimentosTeste::kChavePublica);
        QVERIFY(todos[0].corpo.isEmpty());

        const Pedido conta = todos[1];
        QCOMPARE(ServidorRecebimentosTeste::abrirSelo(conta), texto);
        // The field is decoded again here, apart from abrirSelo(), because the size check below
        // needs the raw sealed bytes.
        const QByteArray selado
            = QByteArray::fromBase64(conta.json().value("credenciais_seladas").toString().toLatin1());
        // A libsodium sealed box is 48 bytes longer than its text: a one-off public key of 32 and
        // a tag of 16. The text "{}" thus gives 50 bytes.
        QCOMPARE(selado.size(), texto.size() + 48);
        // Nothing of the credentials travels beside the seal.
        if (senha.size() >= 5) // shorter ones may turn up in the Base64 by chance
            QVERIFY(!conta.corpo.contains(senha.toUtf8()));
        // An empty certificate has to be skipped, because contains() is true for an empty pattern
        // and the check would fail for no reason.
        if (!pfx.isEmpty())
            QVERIFY(!conta.corpo.contains(pfx.toBase64()));
    }

    void corpoDoPedido_data()
    {
        QTest::addColumn<int>("operacao"); // 0 enviarConta, 1 enviarContaTitular
        QTest::addColumn<QString>("contaId");
        QTest::addColumn<QString>("apelido");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QByteArray>("corpo"); // without "credenciais_seladas"

        // The nickname is trimmed but the Pix key is not: " chave " keeps both its blanks in the
        // body.
        QTest::newRow("nova conta") << 0 << ""
                                    << " Consultório " << QByteArray("POST") << "/v1/recebimentos/contas"
                                    << QByteArray(
                                           R"({"ambiente":"sandbox","apelido":"Consultório","banco":"077",)"
                                           R"("chave_pix":" chave ","client_id":"cid","da_empresa":true})");
        // Nicknames are cut at 40 characters, so 40 of the 50 arrive.
        QTest::newRow("apelido de 50")
            << 0 << "" << QString(50, QLatin1Char('a')) << QByteArray("POST") << "/v1/recebimentos/contas"
            << QByteArray(R"({"ambiente":"sandbox","apelido":")") + QByteArray(40, 'a')
                + QByteArray(R"(","banco":"077","chave_pix":" chave ","client_id":"cid","da_empresa":true})");
        // After trimming nothing is left, and an empty nickname is omitted from the body rather
        // than sent as "".
        QTest::newRow("apelido de brancos")
            << 0 << ""
            << "   " << QByteArray("POST") << "/v1/recebimentos/contas"
            << QByteArray(R"({"ambiente":"sandbox","banco":"077",)"
                          R"("chave_pix":" chave ","client_id":"cid","da_empresa":true})");
        // 39 letters and an emoji are 41 UTF-16 units. A plain cut at 40 would keep half of the
        // surrogate pair, so the whole emoji goes and 39 letters arrive.
        QTest::newRow("apelido cortado sem partir emoji")
            << 0 << "" << QString(39, QLatin1Char('a')) + QStringLiteral("😀") << QByteArray("POST")
            << "/v1/recebimentos/contas"
            << QByteArray(R"({"ambiente":"sandbox","apelido":")") + QByteArray(39, 'a')
                + QByteArray(R"(","banco":"077","chave_pix":" chave ","client_id":"cid","da_empresa":true})");
        // An id turns the POST into a PUT on that account. The environment and da_empresa are
        // passed to the call all the same, but do not appear in the body of an existing account.
        QTest::newRow("conta existente")
            << 0 << "c-1"
            << "Apelido" << QByteArray("PUT") << "/v1/recebimentos/contas/c-1"
            << QByteArray(R"({"apelido":"Apelido","banco":"077","chave_pix":" chave ",)"
                          R"("client_id":"cid"})");
        // The slash is percent-encoded, so the id stays one segment of the path and cannot address
        // some other resource.
        QTest::newRow("conta com barra no id")
            << 0 << "c/1"
            << "" << QByteArray("PUT") << "/v1/recebimentos/contas/c%2F1"
            << QByteArray(R"({"banco":"077","chave_pix":" chave ","client_id":"cid"})");
        // This operation has no id or nickname: the path is fixed and the body says whose account
        // it is in "titular".
        QTest::newRow("titular") << 1 << ""
                                 << "" << QByteArray("PUT") << "/v1/recebimentos/conta"
                                 << QByteArray(R"({"ambiente":"sandbox","banco":"077","chave_pix":" chave ",)"
                                               R"("client_id":"cid","titular":"empresa"})");
    }
    void corpoDoPedido()
    {
        QFETCH(int, operacao);
        QFETCH(QString, contaId);
        QFETCH(QString, apelido);
        QFETCH(QByteArray, metodo);
        QFETCH(QString, caminho);
        QFETCH(QByteArray, corpo);
        auto r = CapturaResultado::nova();
        // Everything the table does not vary is the same in both calls, so a single expected seal
        // serves every row.
        if (operacao == 0)
            RecebimentosApi::enviarConta(nam, contaId, QStringLiteral("sandbox"), true, apelido,
                QStringLiteral("077"), QStringLiteral("cid"), QStringLiteral(" chave "), QByteArray("pfx"),
                QStringLiteral("senha"), QStringLiteral("tok"), CapturaResultado::em(r));
        else
            RecebimentosApi::enviarContaTitular(nam, QStringLiteral("empresa"), QStringLiteral("sandbox"),
                QStringLiteral("077"), QStringLiteral("cid"), QStringLiteral(" chave "), QByteArray("pfx"),
                QStringLiteral("senha"), QStringLiteral("tok"), CapturaResultado::em(r));
        QVERIFY(r->esperarUm());
        QVERIFY(r->lista.first().ok);

        // pedidosDeConta() leaves out the request for the key, so one entry here means one account
        // request.
        const QList<Pedido> contas = servidor->pedidosDeConta();
        QCOMPARE(contas.size(), 1);
        QCOMPARE(contas[0].metodo, metodo);
        QCOMPARE(contas[0].caminho, caminho);
        QCOMPARE(ServidorRecebimentosTeste::abrirSelo(contas[0]),
            QByteArray(R"({"pfx_base64":"cGZ4","senha":"senha","token_sandbox":"tok"})"));
        // Sealing uses a new one-off key each time, so the sealed field differs from run to run
        // and is taken out before the rest is compared.
        QJsonObject semSelo = contas[0].json();
        QVERIFY(semSelo.contains("credenciais_seladas"));
        semSelo.remove("credenciais_seladas");
        // The object is written anew with sorted keys. Each expected body must therefore list its
        // keys alphabetically, while the order used on the wire does not matter.
        QCOMPARE(QJsonDocument(semSelo).toJson(QJsonDocument::Compact), corpo);
    }

    // The account request answered by the server reaches the caller as it is.
    void respostaDaConta()
    {
        // Replaces the success set by init(). The key is still the right one, so the request does
        // get as far as the account.
        servidor->quandoReceberConta(ServidorApiTeste::erro(400, "certificado_senha_incorreta"));
        Resultado r;
        enviarNova("pfx", "errada", "", &r);
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.erro, QStringLiteral("certificado_senha_incorreta"));
        // The code stays in erro for the program, while mensagem carries the sentence meant for
        // the user.
        QCOMPARE(
            r.mensagem, QStringLiteral("A senha não abre o certificado. Confira a senha do arquivo .pfx."));
    }

    // A key that is equal in bytes but written loosely in Base64 is the same key.
    void chaveEmBase64Folgado()
    {
        // The line break and the blank change the text but not the 32 bytes it stands for. A
        // comparison of the Base64 strings would refuse this key, so the decoded bytes are what
        // must match the pin.
        QString folgado = base64(ChaveSeloTeste::publica());
        folgado.insert(10, QStringLiteral("\n"));
        folgado.insert(20, QStringLiteral(" "));
        servidor->publicarChave(folgado);
        Resultado r;
        enviarNova("pfx", "s", "", &r);
        QVERIFY(r.ok);
        QCOMPARE(servidor->pedidosDeConta().size(), 1);
        QCOMPARE(ServidorRecebimentosTeste::abrirSelo(servidor->pedidosDeConta().first()),
            QByteArray(R"({"pfx_base64":"cGZ4","senha":"s"})"));
    }

    // Nothing but the key request ever reaches the server when the key is not
    // the pinned one or cannot be had.
    void nadaEnviadoSemChaveConferida_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("mensagem"); // empty: the no-connection text

        // Takes any JSON value, not just a string, so that the rows can also put a number, an
        // array or an object where the key belongs.
        const auto chave = [](const QJsonValue& v) {
            return Resposta::json(200, { { "chave_publica", v } });
        };
        const QString b64 = base64(ChaveSeloTeste::publica());
        // Right type, right length, decodes well: the pin is the one thing this key fails.
        QTest::newRow("outra chave") << chave(base64(outraChave())) << 200 << "chave_nao_conferida"
                                     << kNaoConferida;
        QTest::newRow("sem chave") << Resposta::json(200, { { "ok", true } }) << 200 << "chave_nao_conferida"
                                   << kNaoConferida;
        QTest::newRow("chave vazia") << chave("") << 200 << "chave_nao_conferida" << kNaoConferida;
        QTest::newRow("chave numérica") << chave(42) << 200 << "chave_nao_conferida" << kNaoConferida;
        QTest::newRow("chave em lista")
            << chave(QJsonArray { b64 }) << 200 << "chave_nao_conferida" << kNaoConferida;
        QTest::newRow("chave em objeto")
            << chave(QJsonObject { { "chave", b64 } }) << 200 << "chave_nao_conferida" << kNaoConferida;
        QTest::newRow("não é base64")
            << chave("!!!*** não ***!!!") << 200 << "chave_nao_conferida" << kNaoConferida;
        // The 32 bytes take 44 Base64 characters; the first 40 decode cleanly to 30 bytes, so the
        // key is too short without being malformed.
        QTest::newRow("chave cortada")
            << chave(b64.left(40)) << 200 << "chave_nao_conferida" << kNaoConferida;
        // The right key with one byte after it: a comparison of just the first 32 bytes would let
        // it through.
        QTest::newRow("chave com byte a mais") << chave(base64(ChaveSeloTeste::publica() + 'x')) << 200
                                               << "chave_nao_conferida" << kNaoConferida;
        // Hexadecimal digits are all valid Base64 characters, so these 64 decode without error,
        // but to 48 bytes that are not the key.
        QTest::newRow("chave em hexadecimal") << chave(QString::fromLatin1(ChaveSeloTeste::publica().toHex()))
                                              << 200 << "chave_nao_conferida" << kNaoConferida;
        // The right key is somewhere in the body, but the body is not JSON, as with a login page
        // put in the way by a network.
        QTest::newRow("html com 200") << Resposta::texto(200, "<html>" + b64.toLatin1() + "</html>") << 200
                                      << "chave_nao_conferida" << kNaoConferida;
        // A refusal by the server keeps its own status, code and message and is not turned into
        // the text about the key.
        QTest::newRow("recusada") << ServidorApiTeste::erro(403, "consultorio_inativo") << 403
                                  << "consultorio_inativo"
                                  << QStringLiteral("Este consultório está inativo no servidor.");
        // Even with the right key in the body, a status other than 200 counts as a failure of the
        // key request.
        QTest::newRow("201 também não serve") << Resposta::json(201, { { "chave_publica", b64 } }) << 201
                                              << "" << QStringLiteral("Erro no servidor (código 201).");
        QTest::newRow("erro sem corpo")
            << Resposta::texto(500, "") << 500 << "" << QStringLiteral("Erro no servidor (código 500).");
        QTest::newRow("sem resposta") << Resposta::nenhuma() << 0 << "" << QString();
    }
    void nadaEnviadoSemChaveConferida()
    {
        QFETCH(Resposta, resposta);
        QFETCH(int, status);
        QFETCH(QString, erro);
        QFETCH(QString, mensagem);
        // Only the silent server waits a deadline out.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? 200 : PrazosTeste::kLongoMs);
        // Takes the place of the good key published by init().
        servidor->quando("GET", ServidorRecebimentosTeste::kChavePublica, resposta);

        Resultado r;
        enviarNova("pfx", "s", "t", &r);
        QVERIFY(!r.ok);
        QCOMPARE(r.status, status);
        QCOMPARE(r.erro, erro);
        // Status 0 means that no HTTP answer came. The text goes on with a detail in parentheses,
        // so only its beginning is compared.
        if (status == 0)
            QVERIFY2(
                r.mensagem.startsWith(QStringLiteral("Sem conexão com o servidor do Orvela da Dolvek (")),
                qPrintable(r.mensagem));
        else
            QCOMPARE(r.mensagem, mensagem);
        // A key that was refused hands nothing of its reply to the caller: in the row "sem chave"
        // the server sends "ok", and dados is empty all the same.
        if (erro == QLatin1String("chave_nao_conferida"))
            QCOMPARE(r.dados, QJsonObject());
        // The key was asked for once (a silent server's short deadline may
        // end the request before it got there), and the account never.
        if (status == 0)
            QVERIFY(servidor->pedidos().size() <= 1);
        else
            QCOMPARE(servidor->pedidos().size(), 1);
        QVERIFY(servidor->pedidosDeConta().isEmpty());
    }

    void semTokenNadaSaiENadaEspera()
    {
        // Takes away the token set by init().
        ServidorApiTeste::usarToken(QString());
        auto r = CapturaResultado::nova();
        RecebimentosApi::enviarConta(nam, QString(), QStringLiteral("producao"), false, QString(),
            QStringLiteral("001"), QStringLiteral("cid"), QStringLiteral("k"), QByteArray("pfx"),
            QStringLiteral("s"), QString(), CapturaResultado::em(r));
        // With no token the callback runs before enviarConta() returns, so a caller must have its
        // own state ready before making the call.
        QCOMPARE(r->lista.size(), 1); // inside the call
        QCOMPARE(r->lista.first().status, 401);
        QCOMPARE(r->lista.first().erro, QStringLiteral("token_ausente"));
        QCOMPARE(r->lista.first().mensagem, ApiHttp::textoSemAcesso());
        // Lets the event loop run for a moment, so that a second callback or a stray request would
        // show up in the two checks that follow.
        QTest::qWait(20);
        QCOMPARE(r->lista.size(), 1);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    // The wipe reaches the buffer the caller handed over, not a copy of it:
    // another holder of the same buffer sees zeros (bytes) and blanks (text)
    // as soon as the call returns, before the key has even been asked for.
    void credenciaisApagadasNaHora_data()
    {
        QTest::addColumn<QString>("contaId");
        QTest::addColumn<bool>("titular");
        // False where the call is refused on the client side, before any request. The wipe is
        // expected there too.
        QTest::addColumn<bool>("enviado");
        QTest::newRow("nova") << "" << false << true;
        QTest::newRow("existente") << "c-1" << false << true;
        // As a segment of a path, ".." would mean the level above, so it is not accepted as an id.
        QTest::newRow("id recusado") << ".." << false << false;
        QTest::newRow("titular") << "" << true << true;
    }
    void credenciaisApagadasNaHora()
    {
        QFETCH(QString, contaId);
        QFETCH(bool, titular);
        QFETCH(bool, enviado);
        // detach() gives each value a buffer of its own on the heap. The data of a QStringLiteral
        // is static and shared, so a write would go to a new copy and the watchers below would
        // never see it.
        QByteArray pfx("conteudo-do-certificado");
        pfx.detach();
        QString senha = QStringLiteral("senha secreta");
        senha.detach();
        QString token = QStringLiteral("token-de-teste");
        token.detach();
        // Copies of Qt's strings share the buffer until somebody writes through the normal
        // interface, which first makes a separate copy. These watchers can change only if the wipe
        // writes straight into the shared memory.
        const QByteArray espiaoPfx = pfx;
        const QString espiaoSenha = senha;
        const QString espiaoToken = token;
        // The sizes are taken now because the three variables are moved from below.
        const qsizetype n = pfx.size(), ns = senha.size(), nt = token.size();

        auto r = CapturaResultado::nova();
        if (titular)
            RecebimentosApi::enviarContaTitular(nam, QStringLiteral("empresa"), QStringLiteral("sandbox"),
                QStringLiteral("077"), QStringLiteral("cid"), QStringLiteral("k"), std::move(pfx),
                std::move(senha), std::move(token), CapturaResultado::em(r));
        else
            RecebimentosApi::enviarConta(nam, contaId, QStringLiteral("sandbox"), false, QString(),
                QStringLiteral("077"), QStringLiteral("cid"), QStringLiteral("k"), std::move(pfx),
                std::move(senha), std::move(token), CapturaResultado::em(r));

        // Checked before the event loop runs again, so the wipe cannot be waiting for an answer
        // from the network. The lengths stay the same; only the contents are overwritten.
        QCOMPARE(espiaoPfx, QByteArray(n, '\0'));
        QCOMPARE(espiaoSenha, QString(ns, QLatin1Char(' ')));
        QCOMPARE(espiaoToken, QString(nt, QLatin1Char(' ')));

        if (!enviado) {
            // The refusal of the id, like the missing token, is reported inside the call.
            QCOMPARE(r->lista.size(), 1);
            QCOMPARE(r->lista.first().erro, QStringLiteral("identificador_invalido"));
            QTest::qWait(20);
            QVERIFY(servidor->pedidos().isEmpty());
            return;
        }
        QVERIFY(r->esperarUm());
        QVERIFY(r->lista.first().ok);
        // What was sealed before the wipe is intact.
        QCOMPARE(ServidorRecebimentosTeste::abrirSelo(servidor->pedidosDeConta().first()),
            QByteArray(R"({"pfx_base64":"Y29udGV1ZG8tZG8tY2VydGlmaWNhZG8=","senha":"senha secreta",)"
                       R"("token_sandbox":"token-de-teste"})"));
    }
};

// The class with Q_OBJECT lives in a .cpp, so the code moc makes for it has to be included here,
// after the class.
ORVELA_TESTE_MAIN(TesteCredenciaisSeladas)
#include "tst_credenciaisseladas.moc"
