// The backup's calls to the maker's server against the loopback backup
// service: what goes on the wire, both error tables, the activation with its
// local write, the version list, the data key of a version and the plan.
#include "support/AbridorBackupTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CapturaRetorno.h"
#include "support/EstadoBackupTeste.h"
#include "support/ServidorBackupTeste.h"

#include "backup/ChaveRecuperacao.h"
#include "backup/ChavesBackup.h"
#include "backup/EstadoBackup.h"
#include "backup/ServidorBackup.h"
#include "server/ApiHttp.h"
#include "server/CofreToken.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <ctime>
#include <memory>
#include <optional>

using Resposta = ServidorHttpTeste::Resposta;
// Lets QTest carry Resposta, and QList<Resposta> with it, as a data column. The macro specialises
// a Qt template, so it must stand at global scope, outside the unnamed namespace, and before the
// first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Spaces and a non-ASCII letter are deliberate test material: the backup code and the test's own
// derivation must turn the same text into the same bytes, or the password wrap does not open in
// ativacao().
const QString kSenha = QStringLiteral("Senha do backup ç 2026");

// Text that does not parse, or whose top level is not an object, comes back as an empty object
// with no failure reported, so a typo in a fixture shows up as {} and not as an error here.
QJsonObject json(const char* texto)
{
    return QJsonDocument::fromJson(texto).object();
}

// What one activation told its callback. It is held by shared_ptr and captured by value, so a
// callback arriving after the wait gave up still writes to live memory. vezes separates "not
// answered yet" from a failure, and shows a second call.
struct Ativacao {
    int vezes = 0;
    bool ok = false;
    QString erro;
    QByteArray chaveRecuperacao;
};

// The result of one key lookup, shared with the callback in the same way as Ativacao. vezes must
// be checked before chave, because an empty key is also the state before the answer.
struct Chave {
    int vezes = 0;
    QByteArray chave;
    QString erro;
};

} // namespace

// Each test gets its own loopback server, network manager and prepared database from init(). The
// helpers below start a call and collect its callback; the tests then look at three places: the
// callback's values, the requests the server recorded, and the meu_cadastro row.
class TesteServidorBackup : public QObject {
    Q_OBJECT

    ServidorBackupTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;

    // Runs a whole activation with kSenha and returns once the callback has come or 20 seconds
    // have passed. Callers must check ok themselves: after a timeout the result still has vezes 0
    // and ok false.
    std::shared_ptr<Ativacao> ativar()
    {
        auto a = std::make_shared<Ativacao>();
        BackupNuvem::ativar(nam, kSenha, [a](bool ok, const QString& erro, const QByteArray& chave) {
            ++a->vezes;
            a->ok = ok;
            a->erro = erro;
            a->chaveRecuperacao = chave;
        });
        // QVERIFY expands to a plain return on failure, which does not compile in a function that
        // returns a value, hence the lambda. A failure therefore leaves just the lambda; it is
        // recorded, but ativar() goes on and returns.
        [&] { QVERIFY(QTest::qWaitFor([a] { return a->vezes > 0; }, 20000)); }();
        return a;
    }

    // Starts the lookup and returns without waiting, unlike ativar(). That lets chaveDaVersao()
    // see whether the callback ran inside the call itself; for an answer over the network the
    // caller must wait for vezes to rise before reading the rest.
    std::shared_ptr<Chave> chaveDaVersao(const QString& token, const QString& id, int versao, bool porSenha,
        const QString& segredo, bool ignorarLocal)
    {
        auto c = std::make_shared<Chave>();
        BackupNuvem::chaveDaVersao(
            nam, token, id, versao, porSenha, segredo,
            [c](const QByteArray& chave, const QString& erro) {
                ++c->vezes;
                c->chave = chave;
                c->erro = erro;
            },
            ignorarLocal);
        return c;
    }

    // Keeps the backup requests in the order they arrived and drops those for other paths, such as
    // session calls, so that counts and "nothing was sent" checks speak of the backup alone.
    QList<ServidorHttpTeste::Pedido> pedidosDoBackup() const
    {
        QList<ServidorHttpTeste::Pedido> r;
        for (const auto& p : servidor->pedidos())
            if (p.caminho.startsWith(QLatin1String("/v1/backup")))
                r << p;
        return r;
    }

    // The row as activation left it.
    void conferirAtivado(int versao, const QByteArray& chaveDados)
    {
        // A QCOMPARE that fails here returns from this helper, not from the test that called it.
        // The key comparison goes through chaveDados(), so it covers reading the stored form back;
        // the empty hash means something because ativacao() first fills that field with 'antigo'.
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_nuvem_ativo"), QStringLiteral("1"));
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_chaveiro_versao").toInt(), versao);
        QCOMPARE(BackupNuvem::chaveDados(), chaveDados);
        QVERIFY(BackupNuvem::lerCampoCadastro("backup_ultimo_hash").isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The retry times in textoDeErroRecuperacao() are local times, so the zone is fixed before
        // the first test. tzset() makes the C library take the new TZ value at once.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        CofreToken::definirPrazoJobMs(10000);
    }

    void init()
    {
        Sessao::detalhe::zerar();
        // The deadline is process-wide and pedidoDiretoSemResposta() may leave it at 400 ms, so it
        // is put back before every test. Without this, slower calls in later tests could be cut
        // off.
        ApiHttp::definirTempoLimiteMs(30000);
        QVERIFY(EstadoBackupTeste::prepararBanco());
        servidor = new ServidorBackupTeste(this);
        QVERIFY(servidor->ligar());
        nam = new QNetworkAccessManager(this);
    }

    void cleanup()
    {
        // The manager goes first: deleting it also deletes the replies it owns, so calls still
        // pending end while the server they talk to exists.
        delete nam;
        delete servidor;
    }

    // ---- Request builder ------------------------------------------------------

    void pedidoDireto_data()
    {
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("comCorpo");
        QTest::newRow("GET com token") << QByteArray("GET") << "/v1/backup/versoes"
                                       << "tok-dado" << false;
        // The query is already percent-encoded: %20 must reach the wire as %20, neither decoded
        // nor encoded again to %2520.
        QTest::newRow("GET sem token, com consulta")
            << QByteArray("GET") << "/v1/backup/recuperacao/parametros?id_sistema=AB%20C" << QString()
            << false;
        QTest::newRow("POST sem token")
            << QByteArray("POST") << "/v1/backup/recuperacao" << QString() << true;
        // The ç in the token shows how the header is encoded: the check below expects its UTF-8
        // bytes after "Bearer ".
        QTest::newRow("PUT com token") << QByteArray("PUT") << "/v1/backup/plano"
                                       << "tok-ç" << true;
    }

    void pedidoDireto()
    {
        QFETCH(QByteArray, metodo);
        QFETCH(QString, caminho);
        QFETCH(QString, token);
        QFETCH(bool, comCorpo);
        // Scripted answers are registered by path without the query, so
        // ".../parametros?id_sistema=AB%20C" is scripted as ".../parametros". Status 202 is one
        // that a caller assuming 200 would get wrong, so it proves the status is passed through.
        servidor->roteirizar(
            metodo, caminho.section(QLatin1Char('?'), 0, 0), { Resposta::json(202, json(R"({"a":1})")) });
        // The explicit null must be sent as null and not dropped. The keys are out of alphabetical
        // order here, while QJsonObject keeps them sorted, which is why the bytes expected below
        // begin with "n".
        const QJsonObject corpo { { "plano", "mais" }, { "n", QJsonValue() }, { "texto", "ç" } };
        auto c = CapturaRetorno::nova();
        // A null pointer means no body at all, which differs from an empty object. The pointer is
        // to a local, which lives until the end of the test and so outlasts the wait for the
        // answer.
        BackupNuvem::requisicaoDireta(
            nam, metodo, caminho, token, comCorpo ? &corpo : nullptr, CapturaRetorno::em(c));
        QVERIFY(c->esperar());
        QCOMPARE(c->vezes, 1);
        QCOMPARE(c->status, 202);
        QCOMPARE(c->corpo, json(R"({"a":1})"));

        const auto pedidos = pedidosDoBackup();
        QCOMPARE(pedidos.size(), 1);
        const auto& p = pedidos.first();
        QCOMPARE(p.metodo, metodo);
        // The server records path and query apart; they are joined again, with the question mark
        // just when there is a query, to compare with the text the caller passed.
        QCOMPARE(p.caminho + (p.consulta.isEmpty() ? QString() : QLatin1Char('?') + p.consulta), caminho);
        // Only the token given: never the stored one behind the caller's back.
        QCOMPARE(p.cabecalho("Authorization"), token.isEmpty() ? QByteArray() : "Bearer " + token.toUtf8());
        // The installation identifier is expected in every row, with or without a token.
        QCOMPARE(p.cabecalho("X-Instalacao"), Sessao::idInstalacao().toLatin1());
        if (comCorpo) {
            QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
            // Compares raw bytes rather than parsed JSON, which fixes the compact form, the key
            // order, the kept null and the unescaped UTF-8 ç.
            QCOMPARE(p.corpo, QByteArray(R"({"n":null,"plano":"mais","texto":"ç"})"));
        } else {
            QVERIFY(p.corpo.isEmpty());
        }
    }

    // The small calls carry the envelope's deadline and its redirect rule,
    // and never wait for the badge. A 200 that drips past the deadline was
    // answered: it is told as an answer that came cut.
    void pedidoDiretoSemResposta_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("inicio");
        const QString semConexao = QStringLiteral("Sem conexão com o servidor do Orvela da Dolvek (");
        QTest::newRow("silêncio") << Resposta::nenhuma() << semConexao;
        QTest::newRow("gotejando") << [] {
            Resposta r = Resposta::texto(200, QByteArray(200, 'x'));
            r.gotejarMs = 50;
            return r;
        }() << QStringLiteral("A resposta do servidor chegou incompleta (");
        // A different host and port make this another origin than the loopback server. The
        // expected text is the one for no connection, so the 302 is not passed on as a server
        // status.
        QTest::newRow("para outra origem")
            << Resposta::redirecionar(QStringLiteral("http://localhost:1/v1/backup/versoes")) << semConexao;
    }

    void pedidoDiretoSemResposta()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, inicio);
        // The silent and dripping servers wait this out; the redirect's
        // answer must be what ends its call.
        ApiHttp::definirTempoLimiteMs(resposta.status == 302 ? PrazosTeste::kLongoMs : 400);
        // A badge that never answers must not hold these calls.
        servidor->quandoAbrir(Resposta::nenhuma());
        servidor->quandoRenovar(Resposta::nenhuma());
        // cleanup() deletes this manager while the session state still points to it; init()
        // therefore resets the session state before another test runs.
        Sessao::detalhe::estado().nam = nam;
        servidor->roteirizar("GET", ServidorBackupTeste::kVersoes, { resposta });
        auto versoes = std::make_shared<QString>();
        // An empty token asks for the stored one, as the "guardado" row of versoes_data() also
        // shows. The callback keeps the error text alone, since these rows all expect a failure.
        BackupNuvem::listarVersoes(
            nam, QString(), [versoes](const QJsonArray&, const QString& erro) { *versoes = erro; });
        // The wait ends on a non-empty error, so a call that wrongly succeeded would show up here
        // as a timeout.
        QVERIFY(QTest::qWaitFor([versoes] { return !versoes->isEmpty(); }, PrazosTeste::kLongoMs));
        QVERIFY2(versoes->startsWith(inicio), qPrintable(*versoes));
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kAbrir).isEmpty());
    }

    // ---- Error tables ---------------------------------------------------------

    void textoDeErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");
        const QString incompleto
            = QStringLiteral("O envio chegou incompleto (a conexão pode ter caído). Tente de novo.");
        const QString grande
            = QStringLiteral("O backup ficou maior que o limite permitido. Fale com o suporte do Orvela.");
        // Status 0 stands for a call without an HTTP answer. It is the one row whose text includes
        // the detail passed as third argument, here "caiu".
        QTest::newRow("0") << 0 << QByteArray("{}")
                           << "Sem conexão com o servidor do Orvela da Dolvek (caiu).";
        // The status decides before the code: consultorio_inativo under 401 gives the text for a
        // disconnected computer, while the same code under 403, two rows down, gives the text for
        // an inactive practice.
        QTest::newRow("401 antes do código") << 401 << QByteArray(R"({"erro":"consultorio_inativo"})")
                                             << "Este computador não está mais conectado a este consultório "
                                                "(o ID pode ter sido recuperado em outro "
                                                "computador). Verifique em \"Meu Cadastro\".";
        // The one 401 here that its code changes: a missing token gets the text that ApiHttp uses
        // for having no access.
        QTest::newRow("401 sem token")
            << 401 << QByteArray(R"({"erro":"token_ausente"})") << ApiHttp::textoSemAcesso();
        QTest::newRow("inativo") << 403 << QByteArray(R"({"erro":"consultorio_inativo"})")
                                 << "Este consultório está inativo no servidor.";
        // The daily limit must be told from the general 429 further down, so its code has to be
        // looked at before the bare status.
        QTest::newRow("limite diário")
            << 429 << QByteArray(R"({"erro":"limite_diario_envios"})")
            << "O limite de backups por dia foi atingido. O próximo envio fica para amanhã.";
        QTest::newRow("grande demais") << 413 << QByteArray(R"({"erro":"arquivo_grande_demais"})") << grande;
        QTest::newRow("limite técnico")
            << 413 << QByteArray(R"({"erro":"limite_tecnico_excedido"})") << grande;
        QTest::newRow("tamanho") << 400 << QByteArray(R"({"erro":"tamanho_divergente"})") << incompleto;
        QTest::newRow("sha256") << 400 << QByteArray(R"({"erro":"sha256_divergente"})") << incompleto;
        QTest::newRow("sem espaço") << 507 << QByteArray(R"({"erro":"servidor_sem_espaco"})")
                                    << "O servidor está temporariamente sem espaço. Tente mais tarde.";
        QTest::newRow("chaveiro")
            << 409 << QByteArray(R"({"erro":"chaveiro_desatualizado"})")
            << "A configuração do backup foi alterada em outro computador. Tente de novo.";
        QTest::newRow("não configurado")
            << 503 << QByteArray(R"({"erro":"backup_nao_configurado"})")
            << "O backup na nuvem está temporariamente indisponível no servidor.";
        // The rate-limit text can be reached two ways: by status 429 without a known code, and, in
        // the next row, by the code muitas_requisicoes under another status such as 400.
        QTest::newRow("429 sem erro")
            << 429 << QByteArray("{}") << "Muitas tentativas em pouco tempo. Tente mais tarde.";
        QTest::newRow("muitas requisições") << 400 << QByteArray(R"({"erro":"muitas_requisicoes"})")
                                            << "Muitas tentativas em pouco tempo. Tente mais tarde.";
        QTest::newRow("500") << 500 << QByteArray("{}") << "Erro no servidor (código 500).";
        QTest::newRow("404") << 404 << QByteArray("{}") << "Erro no servidor (código 404).";
        // A code that is a number counts as no code, so the 409 falls through to the generic text
        // with the status in it, not to the key ring text.
        QTest::newRow("erro que não é texto")
            << 409 << QByteArray(R"({"erro":7})") << "Erro no servidor (código 409).";
    }

    void textoDeErro()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        QCOMPARE(
            BackupNuvem::textoDeErro(status, QJsonDocument::fromJson(corpo).object(), QStringLiteral("caiu")),
            esperado);
    }

    void textoDeErroRecuperacao_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");
        // The body carries a known recovery code, yet status 0 wins: the connection text comes
        // before any look at the code.
        QTest::newRow("0") << 0 << QByteArray(R"({"erro":"recuperacao_recusada"})")
                           << "Sem conexão com o servidor do Orvela da Dolvek (caiu).";
        QTest::newRow("recusada")
            << 403 << QByteArray(R"({"erro":"recuperacao_recusada"})")
            << "Não foi possível recuperar: confira o ID Sistema e a senha de backup (ou a chave de "
               "recuperação). Lembre que só é possível recuperar um consultório que já tinha o "
               "backup na nuvem ativado.";
        // São Paulo is at UTC-3 all year.
        QTest::newRow("próximo em UTC")
            << 429 << QByteArray(R"({"erro":"muitas_tentativas","proximo_em":"2025-03-10T17:05:00Z"})")
            << "Muitas tentativas. Tente de novo depois das 14h05.";
        // Fractions of a second must parse too. 02:30 UTC is 23:30 of the day before in São Paulo;
        // the message shows the time without a date.
        QTest::newRow("com milissegundos")
            << 429 << QByteArray(R"({"erro":"muitas_tentativas","proximo_em":"2025-03-10T02:30:00.250Z"})")
            << "Muitas tentativas. Tente de novo depois das 23h30.";
        // An explicit offset has to be honoured: 17:05 at +01:00 is 16:05 UTC, which is 13:05
        // local. Reading the time as UTC would give 14h05.
        QTest::newRow("com fuso")
            << 429 << QByteArray(R"({"erro":"muitas_tentativas","proximo_em":"2025-03-10T17:05:00+01:00"})")
            << "Muitas tentativas. Tente de novo depois das 13h05.";
        // A time that cannot be read gives the same sentence as a missing one, without an hour, so
        // the raw text from the server does not reach the user.
        QTest::newRow("próximo em inválido")
            << 429 << QByteArray(R"({"erro":"muitas_tentativas","proximo_em":"amanhã"})")
            << "Muitas tentativas. Tente de novo mais tarde.";
        QTest::newRow("sem próximo em") << 429 << QByteArray(R"({"erro":"muitas_tentativas"})")
                                        << "Muitas tentativas. Tente de novo mais tarde.";
        // chaveDaVersao() expects the beginning of this same text when the parameters request is
        // refused for a malformed ID.
        QTest::newRow("payload") << 400 << QByteArray(R"({"erro":"payload_invalido"})")
                                 << "O ID Sistema deve ter 12 letras ou números.";
        // What this table does not know goes on to the general one, so the 401 text matches the
        // one in textoDeErro_data().
        QTest::newRow("cai na geral")
            << 401 << QByteArray("{}")
            << "Este computador não está mais conectado a este consultório (o ID pode ter sido "
               "recuperado em outro computador). Verifique em \"Meu Cadastro\".";
        // Without the code muitas_tentativas a 429 takes the general wording; the recovery wording
        // depends on the code, not on the status.
        QTest::newRow("429 geral") << 429 << QByteArray("{}")
                                   << "Muitas tentativas em pouco tempo. Tente mais tarde.";
    }

    void textoDeErroRecuperacao()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        QCOMPARE(BackupNuvem::textoDeErroRecuperacao(
                     status, QJsonDocument::fromJson(corpo).object(), QStringLiteral("caiu")),
            esperado);
    }

    // ---- Activation -------------------------------------------------------------

    void ativacao_data()
    {
        // guardada is the version in the local row, noServidor the number of key rings the server
        // already has, and anterior the versao_anterior expected in the request. The local version
        // is kept as text so that a row can hold something that is not a number.
        QTest::addColumn<QString>("guardada");
        QTest::addColumn<int>("noServidor");
        QTest::addColumn<QJsonValue>("anterior");
        QTest::newRow("primeira vez") << QStringLiteral("0") << 0 << QJsonValue();
        QTest::newRow("de novo") << QStringLiteral("7") << 7 << QJsonValue(7);
        // A stored version that is not a number is treated like a first activation: null is sent,
        // and with an empty server the new key ring becomes version 1.
        QTest::newRow("número ilegível") << QStringLiteral("sete") << 0 << QJsonValue();
    }

    void ativacao()
    {
        QFETCH(QString, guardada);
        QFETCH(int, noServidor);
        QFETCH(QJsonValue, anterior);
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET backup_chaveiro_versao = ?, "
                                                    "backup_ultimo_hash = 'antigo' WHERE id = 1"),
            { guardada }));
        // Fills numbers 1 to noServidor so that the server's current version agrees with the local
        // row; otherwise the first PUT would be refused as out of date, the case of
        // ativacaoChaveiroDesatualizado().
        for (int n = 1; n <= noServidor; ++n)
            servidor->chaveiros.insert(n, QJsonObject { { "antigo", n } });

        const auto a = ativar();
        QVERIFY2(a->ok, qPrintable(a->erro));
        QCOMPARE(a->vezes, 1);
        QCOMPARE(a->chaveRecuperacao.size(), 32);

        const auto puts = servidor->pedidosPara(ServidorBackupTeste::kChaveiro);
        QCOMPARE(puts.size(), 1);
        const QJsonObject corpo = puts.first().json();
        // A missing key would read as undefined, which is not equal to null, so for the first
        // activation this also checks that versao_anterior is present in the body with an explicit
        // null.
        QCOMPARE(corpo.value("versao_anterior"), anterior);
        QCOMPARE(puts.first().cabecalho("Authorization"), QByteArray("Bearer tok-teste"));

        // Opened here, with libsodium alone, from what the user holds.
        const QJsonObject chaveiro = corpo.value("chaveiro").toObject();
        // The derivation parameters are taken from the key ring that was sent, which shows that
        // the password and the uploaded data are enough to get the password key back.
        const QByteArray chaveSenha
            = AbridorBackupTeste::chaveDaSenha(kSenha, chaveiro.value("parametros").toObject());
        const QByteArray dados = AbridorBackupTeste::abrirEmbrulho(chaveiro.value("por_senha").toObject(),
            AbridorBackupTeste::subchave(chaveSenha, 1, BackupNuvem::kContextoSenha));
        // The length is checked before the two openings are compared, because two empty results
        // would also be equal. Both wraps must give the same 32-byte data key.
        QCOMPARE(dados.size(), 32);
        QCOMPARE(AbridorBackupTeste::abrirEmbrulho(chaveiro.value("por_chave").toObject(),
                     AbridorBackupTeste::subchave(a->chaveRecuperacao, 1, BackupNuvem::kContextoChave)),
            dados);
        // Subkey 1 of each secret opens its wrap, and subkey 2 is the proof sent to the server.
        // Keeping the numbers apart means that the proof is not the key that opens the wrap;
        // swapping or merging them would break that.
        const QJsonObject rec = corpo.value("recuperacao").toObject();
        QCOMPARE(QByteArray::fromBase64(rec.value("comprovante_senha").toString().toLatin1()),
            AbridorBackupTeste::subchave(chaveSenha, 2, BackupNuvem::kContextoSenha));
        QCOMPARE(QByteArray::fromBase64(rec.value("comprovante_chave").toString().toLatin1()),
            AbridorBackupTeste::subchave(a->chaveRecuperacao, 2, BackupNuvem::kContextoChave));

        // The row must hold the number the server gave: 0 key rings lead to version 1, and 7 lead
        // to version 8.
        conferirAtivado(noServidor + 1, dados);
        // The data key is never stored in the clear.
        QVERIFY(BackupNuvem::lerCampoCadastro("backup_chave_dados") != QString::fromLatin1(dados.toBase64()));
    }

    void ativacaoChaveiroDesatualizado()
    {
        // The server is at version 9 while the local row knows of none, so the first PUT carries
        // null and is refused, and the second carries 9 and creates version 10.
        for (int n = 1; n <= 9; ++n)
            servidor->chaveiros.insert(n, QJsonObject { { "antigo", n } });
        const auto a = ativar();
        QVERIFY2(a->ok, qPrintable(a->erro));
        const auto puts = servidor->pedidosPara(ServidorBackupTeste::kChaveiro);
        QCOMPARE(puts.size(), 2);
        QCOMPARE(puts.at(0).json().value("versao_anterior"), QJsonValue());
        QCOMPARE(puts.at(1).json().value("versao_anterior"), QJsonValue(9));
        // The retry sends the identical key ring. A new one for the second attempt would have to
        // come with a new recovery key, and the user must get the key that belongs to what the
        // server stored.
        QCOMPARE(puts.at(0).json().value("chaveiro"), puts.at(1).json().value("chaveiro"));
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_chaveiro_versao"), QStringLiteral("10"));
    }

    // Every refusal leaves the computer as it was, and no recovery key goes out.
    void ativacaoRecusada_data()
    {
        QTest::addColumn<QList<Resposta>>("respostas");
        QTest::addColumn<int>("puts");
        QTest::addColumn<QString>("mensagem");
        // The refusal names version 4 as current, which allows one more attempt. A second refusal
        // ends the activation with two PUTs sent, so two computers changing the key ring cannot
        // keep it looping.
        const Resposta desatualizado
            = ServidorApiTeste::erro(409, "chaveiro_desatualizado", { { "versao_atual", 4 } });
        QTest::newRow("409 duas vezes")
            << QList<Resposta> { desatualizado, desatualizado } << 2
            << "A configuração do backup foi alterada em outro computador. Tente de novo.";
        // Success is exactly 201 with a usable version number. This row and the next three each
        // miss one part of that, and the user sees the generic text even though the status is in
        // the 200 range.
        QTest::newRow("200 no lugar de 201")
            << QList<Resposta> { Resposta::json(200, json(R"({"versao":3})")) } << 1
            << "Erro no servidor (código 200).";
        QTest::newRow("versão em texto") << QList<Resposta> { Resposta::json(201, json(R"({"versao":"3"})")) }
                                         << 1 << "Erro no servidor (código 201).";
        QTest::newRow("versão negativa") << QList<Resposta> { Resposta::json(201, json(R"({"versao":-2})")) }
                                         << 1 << "Erro no servidor (código 201).";
        QTest::newRow("201 em HTML") << QList<Resposta> { Resposta::texto(201, "<html>ok</html>") } << 1
                                     << "Erro no servidor (código 201).";
        QTest::newRow("sem espaço") << QList<Resposta> { ServidorApiTeste::erro(507, "servidor_sem_espaco") }
                                    << 1 << "O servidor está temporariamente sem espaço. Tente mais tarde.";
    }

    void ativacaoRecusada()
    {
        QFETCH(QList<Resposta>, respostas);
        QFETCH(int, puts);
        QFETCH(QString, mensagem);
        // The scripted answers are given out in order, one per PUT, so the list must be as long as
        // the number of requests the row expects.
        servidor->roteirizar("PUT", ServidorBackupTeste::kChaveiro, respostas);
        const auto a = ativar();
        QVERIFY(!a->ok);
        QCOMPARE(a->erro, mensagem);
        QVERIFY(a->chaveRecuperacao.isEmpty());
        QCOMPARE(servidor->pedidosPara(ServidorBackupTeste::kChaveiro).size(), puts);
        // The flag is still "0" and no data key is stored, so a refused activation leaves nothing
        // that would later pass for an active backup.
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_nuvem_ativo"), QStringLiteral("0"));
        QVERIFY(BackupNuvem::lerCampoCadastro("backup_chave_dados").isEmpty());
    }

    void ativacaoSemToken()
    {
        // With an empty stored token the activation must fail before it sends anything; the last
        // check sees that no backup request reached the server.
        CofreToken::definirToken(QString());
        const auto a = ativar();
        QVERIFY(!a->ok);
        QCOMPARE(a->erro, ApiHttp::textoSemAcesso());
        QVERIFY(pedidosDoBackup().isEmpty());
    }

    // The server took the key ring but this computer cannot keep it: no
    // success and no recovery sheet; a new activation replaces the key ring.
    void ativacaoSemGravarAqui()
    {
        // Without the row there is nowhere to write the key. The failure comes after the PUT,
        // which is why the server is at version 1 although the activation reports an error.
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM meu_cadastro")));
        const auto a = ativar();
        QVERIFY(!a->ok);
        QCOMPARE(a->erro,
            QStringLiteral("Este computador não conseguiu guardar a chave do backup, e o backup na nuvem "
                           "não foi ativado. Ative de novo."));
        QVERIFY(a->chaveRecuperacao.isEmpty());
        QCOMPARE(servidor->versaoAtual(), 1);

        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meu_cadastro (id) VALUES (1)")));
        // The second run does not depend on the half-finished first one: the server moves from 1
        // to 2 and the restored row ends up with the same number.
        const auto b = ativar();
        QVERIFY2(b->ok, qPrintable(b->erro));
        QCOMPARE(servidor->versaoAtual(), 2);
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_chaveiro_versao"), QStringLiteral("2"));
    }

    // ---- Versions ------------------------------------------------------------------

    void versoes_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<int>("quantas");
        QTest::addColumn<QString>("erro");
        // An empty token means the stored one, and a default Resposta means that the server's
        // normal handler answers, with the two versions the test sets up.
        QTest::newRow("guardado") << QString() << Resposta() << 2 << QString();
        QTest::newRow("dado") << QStringLiteral("tok-teste") << Resposta() << 2 << QString();
        // A missing list counts as an empty one, without an error. A list of the wrong type, in
        // the next row, is an error, so the two must not be merged.
        QTest::newRow("sem a lista") << QString() << Resposta::json(200, json(R"({"outra":1})")) << 0
                                     << QString();
        QTest::newRow("lista que não é lista")
            << QString() << Resposta::json(200, json(R"({"versoes":{"a":1}})")) << 0
            << "Erro no servidor (código 200).";
        QTest::newRow("array no topo")
            << QString() << Resposta::texto(200, "[1,2]") << 0 << "Erro no servidor (código 200).";
        QTest::newRow("HTML") << QString() << Resposta::texto(200, "<html></html>", 0) << 0
                              << "Erro no servidor (código 200).";
        // The body is a little over 17 MB and valid JSON, so size is the reason it is refused: the
        // limit in the message is 16 MB.
        QTest::newRow("enorme") << QString()
                                << Resposta::texto(
                                       200, "{\"versoes\":[\"" + QByteArray(17 * 1024 * 1024, 'a') + "\"]}")
                                << 0 << "A resposta do servidor é grande demais (mais de 16 MB).";
        QTest::newRow("servidor sem o token")
            << QString() << Resposta::json(401, json(R"({"erro":"token_ausente"})")) << 0
            << ApiHttp::textoSemAcesso();
        // The stored token would have worked, as the first row shows. The error proves that a
        // token passed in is used as it is, with no second try using the stored one.
        QTest::newRow("token dado errado")
            << QStringLiteral("tok-velho") << Resposta() << 0
            << "Este computador não está mais conectado a este consultório (o ID pode ter "
               "sido recuperado em outro computador). Verifique em \"Meu Cadastro\".";
    }

    void versoes()
    {
        QFETCH(QString, token);
        QFETCH(Resposta, resposta);
        QFETCH(int, quantas);
        QFETCH(QString, erro);
        servidor->versoes = { { 1, 1, "a" }, { 2, 1, "bb" } };
        // Scripts an answer just when the row brings one. A row with status 200 and an empty body
        // would be taken for the default and go to the normal handler, so that case cannot be
        // expressed here.
        if (resposta.status != 200 || !resposta.corpo.isEmpty())
            servidor->roteirizar("GET", ServidorBackupTeste::kVersoes, { resposta });
        // The count starts at -1 because 0 is a real result, given by each failing row; the wait
        // ends when the count leaves -1.
        auto fim = std::make_shared<QPair<int, QString>>(-1, QString());
        BackupNuvem::listarVersoes(nam, token, [fim](const QJsonArray& v, const QString& e) {
            *fim = { int(v.size()), e };
        });
        QVERIFY(QTest::qWaitFor([fim] { return fim->first >= 0; }, 5000));
        QCOMPARE(fim->first, quantas);
        QCOMPARE(fim->second, erro);
    }

    // ---- Data key of a version ---------------------------------------------------------

    void chaveDaVersao()
    {
        const auto a = ativar();
        QVERIFY2(a->ok, qPrintable(a->erro));
        const QByteArray local = BackupNuvem::chaveDados();
        // The lookup takes its secret as text, so the 32 raw bytes from the activation are first
        // put in the written form of a recovery key.
        const QString textoChave = BackupNuvem::codificarChaveRecuperacao(a->chaveRecuperacao);
        servidor->limparPedidos();

        // This computer's own key ring: answered at once, nothing sent.
        auto c = chaveDaVersao(QString(), QString(), 1, true, QStringLiteral("qualquer"), false);
        // Read without a wait, so the callback ran inside the call. The secret "qualquer" is
        // wrong, which shows that the local key is returned without trying the secret.
        QCOMPARE(c->vezes, 1);
        QCOMPARE(c->chave, local);
        QVERIFY(pedidosDoBackup().isEmpty());

        // The cases share version, key and answer, and differ in the reason the local shortcut is
        // not taken. Each must make one request for the key ring and end with the same data key.
        struct Caso {
            const char* nome;
            QString token;
            int versao;
            bool porSenha;
            QString segredo;
            bool ignorar;
            QString consulta;
            bool buscaParametros;
        };
        // Three ways to the server: the flag to ignore the local key, a token passed in, and
        // version 0. Version 0 means no particular number, so its request carries no versao in the
        // query.
        const QList<Caso> casos {
            { "ignorando a local", QString(), 1, true, kSenha, true, "versao=1", false },
            { "com token dado", QStringLiteral("tok-teste"), 1, false, textoChave, false, "versao=1", false },
            { "número 0", QString(), 0, false, textoChave, false, QString(), false },
        };
        for (const Caso& k : casos) {
            // Cleared on each round, since the check below counts exactly one request and would
            // otherwise include those of the case before.
            servidor->limparPedidos();
            auto d = chaveDaVersao(k.token, QString(), k.versao, k.porSenha, k.segredo, k.ignorar);
            QVERIFY2(QTest::qWaitFor([d] { return d->vezes > 0; }, 20000), k.nome);
            QVERIFY2(d->chave == local, qPrintable(QString::fromLatin1(k.nome) + QLatin1Char(' ') + d->erro));
            const auto pedidos = pedidosDoBackup();
            QVERIFY2(pedidos.size() == 1, k.nome);
            QCOMPARE(pedidos.first().caminho, ServidorBackupTeste::kChaveiro);
            QCOMPARE(pedidos.first().consulta, k.consulta);
        }

        // A key ring without its parameters, opened by password, fetches them
        // for the ID given (trimmed, upper-cased, percent-encoded).
        QJsonObject semParametros = servidor->chaveiros.value(1);
        // The wraps stay as they were; just the password parameters are gone. The key ring stays
        // like this for the rest of the test, which is what makes the later opening by recovery
        // key meaningful.
        semParametros.remove("parametros");
        servidor->chaveiros.insert(1, semParametros);
        servidor->limparPedidos();
        auto e = chaveDaVersao(
            QStringLiteral("tok-teste"), QStringLiteral("  abcd12345678 "), 1, true, kSenha, false);
        QVERIFY(QTest::qWaitFor([e] { return e->vezes > 0; }, 20000));
        QCOMPARE(e->chave, local);
        auto ps = servidor->pedidosPara(ServidorBackupTeste::kParametros);
        QCOMPARE(ps.size(), 1);
        QCOMPARE(ps.first().consulta, QStringLiteral("id_sistema=ABCD12345678"));
        // The parameters are asked for without a token, although one was given for the key ring
        // itself.
        QVERIFY(ps.first().cabecalho("Authorization").isEmpty());

        // The stored ID, and one with a character that must be encoded.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET id_sistema = ' AB&CD ' WHERE id = 1")));
        servidor->limparPedidos();
        // An empty ID falls back to the stored one. ' AB&CD ' is trimmed and sent as AB%26CD;
        // unencoded, the & would end the value and start a second parameter. The server refuses
        // the ID for its length, and that error is what the caller gets.
        auto f = chaveDaVersao(QStringLiteral("tok-teste"), QString(), 1, true, kSenha, false);
        QVERIFY(QTest::qWaitFor([f] { return f->vezes > 0; }, 20000));
        QVERIFY(f->chave.isEmpty());
        QVERIFY(f->erro.startsWith(QStringLiteral("O ID Sistema deve ter 12")));
        ps = servidor->pedidosPara(ServidorBackupTeste::kParametros);
        QCOMPARE(ps.size(), 1);
        QCOMPARE(ps.first().consulta, QStringLiteral("id_sistema=AB%26CD"));

        // By recovery key it opens directly.
        servidor->limparPedidos();
        auto g = chaveDaVersao(QStringLiteral("tok-teste"), QString(), 1, false, textoChave, false);
        QVERIFY(QTest::qWaitFor([g] { return g->vezes > 0; }, 5000));
        QCOMPARE(g->chave, local);
        // The recovery key needs no password derivation, so the missing parameters must not cause
        // a request for them.
        QVERIFY(servidor->pedidosPara(ServidorBackupTeste::kParametros).isEmpty());

        // Unknown number, wrong secret.
        auto h = chaveDaVersao(QStringLiteral("tok-teste"), QString(), 5, false, textoChave, false);
        QVERIFY(QTest::qWaitFor([h] { return h->vezes > 0; }, 5000));
        // The server has no key ring 5, and the 404 is told in the general table's words.
        QCOMPARE(h->erro, QStringLiteral("Erro no servidor (código 404)."));
        // A well-formed key of 32 bytes that is simply the wrong one: it passes the decoding and
        // fails at opening the wrap, so the message is about this backup and not about the key's
        // format.
        auto i = chaveDaVersao(QStringLiteral("tok-teste"), QString(), 1, false,
            BackupNuvem::codificarChaveRecuperacao(QByteArray(32, 'x')), false);
        QVERIFY(QTest::qWaitFor([i] { return i->vezes > 0; }, 5000));
        QCOMPARE(i->erro, QStringLiteral("A chave de recuperação não abre este backup."));
        QVERIFY(i->chave.isEmpty());
    }

    // ---- Plan ---------------------------------------------------------------------------

    void plano()
    {
        auto lido = std::make_shared<QPair<QJsonObject, QString>>();
        BackupNuvem::obterPlano(nam, [lido](const QJsonObject& p, const QString& e) { *lido = { p, e }; });
        // Waits for either a plan or an error, so an unexpected failure is reported by the checks
        // below at once and not as a timeout.
        QVERIFY(QTest::qWaitFor([lido] { return !lido->first.isEmpty() || !lido->second.isEmpty(); }, 5000));
        QCOMPARE(lido->first.value("plano").toString(), QStringLiteral("basico"));
        QVERIFY(lido->second.isEmpty());

        // An HTML page with status 200 must end as an error with an empty plan, and not pass for a
        // plan without fields.
        servidor->roteirizar("GET", ServidorBackupTeste::kPlano, { Resposta::texto(200, "<html/>") });
        *lido = {};
        BackupNuvem::obterPlano(nam, [lido](const QJsonObject& p, const QString& e) { *lido = { p, e }; });
        QVERIFY(QTest::qWaitFor([lido] { return !lido->second.isEmpty(); }, 5000));
        QVERIFY(lido->first.isEmpty());
    }

    void trocaDePlano()
    {
        // The sizes are 100 to 500 bytes, all different, so the number of bytes to be freed tells
        // which versions the preview counts.
        for (int i = 1; i <= 5; ++i)
            servidor->versoes.append({ i, 1, QByteArray(100 * i, 'v') });
        // Makes one plan change and waits for its result. A confirmar of -1 means no confirmation
        // and is sent as null; other values give the number of deletions the user agreed to.
        auto trocar = [this](const QString& codigo, int confirmar) {
            auto r = std::make_shared<std::optional<BackupNuvem::ResultadoTroca>>();
            BackupNuvem::trocarPlano(
                nam, codigo, confirmar, [r](const BackupNuvem::ResultadoTroca& t) { *r = t; });
            [&] { QVERIFY(QTest::qWaitFor([r] { return r->has_value(); }, 5000)); }();
            // After a timeout the optional is empty; value_or returns a default result, so the
            // caller's checks run on it where value() would throw.
            return r->value_or(BackupNuvem::ResultadoTroca {});
        };

        // Going down asks first, with what it would delete.
        auto r = trocar(QStringLiteral("basico"), -1);
        QVERIFY(!r.ok);
        QVERIFY(r.precisaConfirmar);
        // The smaller plan keeps three versions, so of five the two oldest would go: 100 + 200 =
        // 300 bytes. Nothing is deleted by this call.
        QCOMPARE(r.versoesAApagar, 2);
        QCOMPARE(r.bytesALiberar, qint64(300));
        QVERIFY(r.mensagem.isEmpty());
        QCOMPARE(servidor->pedidosPara(ServidorBackupTeste::kPlano).last().corpo,
            QByteArray(R"({"confirmar_apagar":null,"plano":"basico"})"));

        // Meanwhile one more version: the preview is out of date.
        servidor->versoes.append({ 6, 1, QByteArray(50, 'v') });
        // Confirms 2, but with six versions three would now go, 100 + 200 + 300 = 600 bytes. The
        // numbers differ, so the server asks again with the new ones and deletes nothing.
        r = trocar(QStringLiteral("basico"), 2);
        QVERIFY(r.precisaConfirmar);
        QCOMPARE(r.versoesAApagar, 3);
        QCOMPARE(r.bytesALiberar, qint64(600));

        // The confirmed number now matches the three to be deleted, so the change goes through and
        // 6 - 3 = 3 versions remain.
        r = trocar(QStringLiteral("basico"), 3);
        QVERIFY(r.ok);
        QVERIFY(!r.precisaConfirmar);
        QCOMPARE(r.versoesApagadas, 3);
        QCOMPARE(servidor->pedidosPara(ServidorBackupTeste::kPlano).last().json().value("confirmar_apagar"),
            QJsonValue(3));
        QCOMPARE(servidor->versoes.size(), 3);

        struct Caso {
            QString codigo;
            QString mensagem;
        };
        // Refusals of the plan code come as a message to show, with precisaConfirmar false, so the
        // caller does not open a confirmation for them.
        for (const Caso& k : { Caso { QStringLiteral("antigo"),
                                   QStringLiteral("Este plano não está mais disponível para contratação.") },
                 Caso { QStringLiteral("nenhum"), QStringLiteral("Plano desconhecido.") } }) {
            r = trocar(k.codigo, -1);
            QVERIFY(!r.ok && !r.precisaConfirmar);
            QCOMPARE(r.mensagem, k.mensagem);
        }
        // Two answers, used up in order by the next two calls. The first has the confirmation code
        // but text in place of its numbers.
        servidor->roteirizar("PUT", ServidorBackupTeste::kPlano,
            { ServidorApiTeste::erro(
                  409, "confirmacao_necessaria", json(R"({"versoes_a_apagar":"2","bytes_a_liberar":"x"})")),
                Resposta::json(502, QJsonObject()) });
        r = trocar(QStringLiteral("mais"), -1);
        // The code alone decides that a confirmation is needed; numbers of the wrong type read as
        // 0 and do not turn the answer into an error.
        QVERIFY(r.precisaConfirmar);
        QCOMPARE(r.versoesAApagar, 0);
        QCOMPARE(r.bytesALiberar, qint64(0));
        r = trocar(QStringLiteral("mais"), -1);
        QCOMPARE(r.mensagem, QStringLiteral("Erro no servidor (código 502)."));
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here at the end, after the full class definition; without it the test would not link.
ORVELA_TESTE_MAIN(TesteServidorBackup)
#include "tst_servidorbackup.moc"
