// Recovery and reconnect against the loopback backup service: the proof the
// server compares with the stored one, every refusal before and after the
// parameters, replies that do not carry a token, and a reconnect that counts
// only once the new token is kept (here with the desktop's secret store).
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/EstadoBackupTeste.h"
#include "support/ServidorBackupTeste.h"

#include "backup/ChaveRecuperacao.h"
#include "backup/ChavesBackup.h"
#include "backup/EstadoBackup.h"
#include "backup/RecuperacaoBackup.h"
#include "server/ApiHttp.h"
#include "server/CofreToken.h"
#include "server/CofreTokenJobs.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <algorithm>
#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
// Test-table columns must be of a type known to QVariant. Declaring the element type is enough for
// the QList<Resposta> columns below.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// The password the shared keyring is made with; any other text must be turned down by the server.
const QString kSenha = QStringLiteral("outra senha de backup");

// What the callback of one recovery left behind. vezes counts the calls, so a callback that runs
// twice is told apart from one that runs once.
struct Recuperado {
    int vezes = 0;
    bool ok = false;
    QString erro;
    QString token;
    QString nome;
};

// Asks the secret store itself and not tokenApi(), so a test can tell where the token is kept.
// texto stays empty unless the read fills it.
QString tokenNoCofre()
{
    QString texto;
    CofreToken::lerDoCofre(CofreToken::servico(), CofreToken::entradaDaPasta(QStringLiteral("token_api")), &texto);
    return texto;
}

} // namespace

// The keyring is made once in initTestCase(), because deriving its keys is slow, while init()
// gives each test its own database, server and network manager. The server holds that keyring's
// recovery data, so kSenha and textoChave are the two secrets it accepts. A test that needs
// another answer scripts it with roteirizar() before it starts the recovery.
class TesteRecuperacaoBackup : public QObject {
    Q_OBJECT

    ServidorBackupTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;
    // Filled once and then only read. A test that changed it would change what the server accepts
    // in the tests after it.
    BackupNuvem::ChaveiroNovo novo;
    // The recovery key of novo in its written form, as a user would have it on paper.
    QString textoChave;

    // Starts a recovery and returns at once with the record its callback will fill; hand it to
    // esperar() before reading it. The callback shares ownership, so an answer that comes after a
    // failed wait still writes to live memory.
    std::shared_ptr<Recuperado> recuperar(const QString& id, bool porSenha, const QString& segredo)
    {
        auto r = std::make_shared<Recuperado>();
        BackupNuvem::recuperar(nam, id, porSenha, segredo,
            [r](bool ok, const QString& erro, const QString& token, const QString& nome) {
                // Counted before the assignment, which replaces the whole struct and carries the
                // new count over.
                ++r->vezes;
                *r = { r->vezes, ok, erro, token, nome };
            });
        return r;
    }

    // The limit only stops a hung recovery: the key derivations alone take
    // seconds on a loaded machine.
    bool esperar(const std::shared_ptr<Recuperado>& r)
    {
        return QTest::qWaitFor([r] { return r->vezes > 0; }, 2 * PrazosTeste::kLongoMs);
    }

    // What recovery must never touch.
    QVariantList local() const
    {
        return BancoTeste::valor(QStringLiteral("SELECT json_array(token_api, id_sistema, backup_nuvem_ativo, "
                                                "backup_chave_dados, backup_ultimo_hash) FROM meu_cadastro"))
            .toList();
    }

private Q_SLOTS:
    void initTestCase()
    {
        CofreToken::definirPrazoJobMs(10000);
        QString erro;
        QVERIFY2(BackupNuvem::criarChaveiro(kSenha, &novo, &erro), qPrintable(erro));
        textoChave = BackupNuvem::codificarChaveRecuperacao(novo.chaveRecuperacao);
    }

    void init()
    {
        // Set again for each test because recusada() leaves its own limit behind, which may be the
        // short one for silent servers.
        ApiHttp::definirTempoLimiteMs(30000);
        QVERIFY(EstadoBackupTeste::prepararBanco());
        servidor = new ServidorBackupTeste(this);
        QVERIFY(servidor->ligar());
        // Ties the new server to the shared keyring. Without it the proofs made from kSenha and
        // textoChave would have nothing to match.
        servidor->recuperacao = novo.recuperacao;
        nam = new QNetworkAccessManager(this);
    }

    void cleanup()
    {
        // The manager goes first and takes its replies with it while the server they talk to still
        // exists. Both have this object as parent, but would otherwise pile up until the last test
        // is over.
        delete nam;
        delete servidor;
    }

    void recupera_data()
    {
        QTest::addColumn<bool>("porSenha");
        QTest::addColumn<QString>("segredo");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("senha") << true << kSenha << "senha";
        // The secret is left empty here because recupera() builds the typed form from textoChave.
        QTest::newRow("chave como digitada") << false << QString() << "chave";
    }

    void recupera()
    {
        QFETCH(bool, porSenha);
        QFETCH(QString, segredo);
        QFETCH(QString, tipo);
        // Types the key loosely: two spaces in front, lower case, and spaces for the hyphens. A
        // group pair such as AB-CD arrives as "ab cd" and must still be read as the same key.
        if (!porSenha)
            segredo = QStringLiteral("  ") + textoChave.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
        const QVariantList antes = local();
        // The blank, the tab and the lower case must all be gone before the ID is sent: both
        // requests checked below carry ABCD12345678.
        const auto r = recuperar(QStringLiteral(" abcd12345678\t"), porSenha, segredo);
        QVERIFY(esperar(r));
        QVERIFY2(r->ok, qPrintable(r->erro));
        QCOMPARE(r->vezes, 1);
        QCOMPARE(r->token, servidor->tokenRecuperado);
        QCOMPARE(r->nome, servidor->nomeConsultorio);
        QVERIFY(r->erro.isEmpty());

        const auto ps = servidor->pedidosPara(ServidorBackupTeste::kParametros);
        QCOMPARE(ps.size(), 1);
        QCOMPARE(ps.first().consulta, QStringLiteral("id_sistema=ABCD12345678"));
        const auto posts = servidor->pedidosPara(ServidorBackupTeste::kRecuperacao);
        QCOMPARE(posts.size(), 1);
        const QJsonObject corpo = posts.first().json();
        QCOMPARE(corpo.value("id_sistema").toString(), QStringLiteral("ABCD12345678"));
        QCOMPARE(corpo.value("tipo").toString(), tipo);
        // keys() comes back sorted, so the expected list is alphabetical. Comparing the whole list
        // makes an extra field, such as the password itself, fail the test.
        QCOMPARE(corpo.keys(), (QStringList { "comprovante", "id_sistema", "tipo" }));
        // The caller has no token yet at this point, so neither request may carry an Authorization
        // header.
        for (const auto& p : { ps.first(), posts.first() })
            QVERIFY(p.cabecalho("Authorization").isEmpty());
        QCOMPARE(local(), antes);
    }

    // Each way a recovery ends without a token, and how far it went.
    void recusada_data()
    {
        QTest::addColumn<bool>("porSenha");
        QTest::addColumn<QString>("segredo");
        QTest::addColumn<QList<Resposta>>("parametros");
        QTest::addColumn<QList<Resposta>>("recuperacao");
        // Requests the server must have seen in total: 0 when the secret is refused locally, 1
        // when the recovery stops at the parameters, 2 when the proof was sent.
        QTest::addColumn<int>("pedidos");
        QTest::addColumn<QString>("mensagem");
        // An empty script, which leaves that step to the server's usual answer.
        const QList<Resposta> nada;
        const QString recusada = QStringLiteral(
            "Não foi possível recuperar: confira o ID Sistema e a senha de backup (ou a chave de recuperação). Lembre "
            "que só é possível recuperar um consultório que já tinha o backup na nuvem ativado.");
        const QString preparar = QStringLiteral("Não foi possível preparar a recuperação.");
        const QString doServidor200 = QStringLiteral("Erro no servidor (código 200).");
        // Starts from the keyring's real parameters and overwrites just the given ones, so a row
        // differs from a good answer in a single value: { versao, 2 } keeps all the others. It can
        // read novo because QtTest runs initTestCase() before the data functions.
        const auto parametros = [this](QJsonObject mudar) {
            QJsonObject p = novo.recuperacao.value("parametros").toObject();
            for (auto it = mudar.begin(); it != mudar.end(); ++it)
                p.insert(it.key(), it.value());
            return QList<Resposta> { Resposta::json(200, { { "parametros", p } }) };
        };
        const auto ok200 = [](const char* corpo) { return QList<Resposta> { Resposta::texto(200, corpo) }; };

        QTest::newRow("chave com 51 símbolos") << false << QStringLiteral("short") << nada << nada << 0
                                               << "A chave de recuperação está incompleta ou tem caracteres inválidos. "
                                                  "Confira com a folha de recuperação.";
        QTest::newRow("senha errada") << true << QStringLiteral("errada") << nada << nada << 2 << recusada;
        // 32 bytes of value 1 encode to a well-formed key. It passes the local check, so the
        // refusal has to come from the server, after both requests.
        QTest::newRow("chave de outro") << false << BackupNuvem::codificarChaveRecuperacao(QByteArray(32, '\x01')) << nada
                                        << nada << 2 << recusada;
        // This row and the next two stop after one request: no proof may be derived or sent from
        // parameters of another version, of a lower cost or missing altogether.
        QTest::newRow("parâmetros versão 2") << true << kSenha << parametros({ { "versao", 2 } }) << nada << 1 << preparar;
        QTest::newRow("parâmetros fracos") << true << kSenha << parametros({ { "opslimit", 1 } }) << nada << 1 << preparar;
        QTest::newRow("parâmetros ausentes, por senha") << true << kSenha << ok200("{}") << nada << 1 << preparar;
        QTest::newRow("parâmetros recusados")
            << true << kSenha << QList<Resposta> { ServidorApiTeste::erro(403, "recuperacao_recusada") } << nada << 1 << recusada;
        // From this row on, an empty secret stands for the right recovery key. A refused status on
        // the parameters ends the recovery even by key, although the key does not need their
        // content.
        QTest::newRow("muitas tentativas nos parâmetros")
            << false << QString() << QList<Resposta> { ServidorApiTeste::erro(429, "muitas_tentativas") } << nada << 1
            << "Muitas tentativas. Tente de novo mais tarde.";
        QTest::newRow("ID inválido") << true << kSenha << QList<Resposta> { ServidorApiTeste::erro(400, "payload_invalido") }
                                     << nada << 1 << "O ID Sistema deve ter 12 letras ou números.";
        // With no error name in the body the text comes from the status alone, which is why it
        // differs from the one for muitas_tentativas above.
        QTest::newRow("429 sem erro") << false << QString() << nada << QList<Resposta> { Resposta::json(429, {}) } << 2
                                      << "Muitas tentativas em pouco tempo. Tente mais tarde.";
        QTest::newRow("404 sem erro") << false << QString() << nada << QList<Resposta> { Resposta::json(404, {}) } << 2
                                      << "Erro no servidor (código 404).";
        // A 200 is a success only with a token that is a non-blank string. Two spaces, a number, a
        // page of HTML and a bare array all end in the same server error.
        QTest::newRow("token vazio") << false << QString() << nada << ok200(R"({"token":"  ","consultorio":{"nome":"X"}})")
                                     << 2 << doServidor200;
        QTest::newRow("token número") << false << QString() << nada << ok200(R"({"token":12,"consultorio":{"nome":"X"}})")
                                      << 2 << doServidor200;
        QTest::newRow("HTML") << false << QString() << nada << ok200("<html>ok</html>") << 2 << doServidor200;
        QTest::newRow("array") << false << QString() << nada << ok200(R"(["tok"])") << 2 << doServidor200;
        // The body does carry a token, but no status other than 200 counts as a recovery.
        QTest::newRow("201") << false << QString() << nada << QList<Resposta> { Resposta::json(201, { { "token", "t" } }) } << 2
                             << "Erro no servidor (código 201).";
        // The 3 s in the text follow from the short limit that recusada() sets for silent servers,
        // so the two have to change together.
        QTest::newRow("sem resposta")
            << false << QString() << nada << QList<Resposta> { Resposta::nenhuma() } << 2
            << "Sem conexão com o servidor do Orvela da Dolvek (O servidor não respondeu em 3 s.).";
    }

    void recusada()
    {
        QFETCH(bool, porSenha);
        QFETCH(QString, segredo);
        QFETCH(QList<Resposta>, parametros);
        QFETCH(QList<Resposta>, recuperacao);
        QFETCH(int, pedidos);
        QFETCH(QString, mensagem);
        // The rows leave the secret empty to mean the right key, so an empty secret as such cannot
        // be tested through this table.
        if (segredo.isEmpty())
            segredo = textoChave;
        // A silent server waits this out; the parameters' answer before it
        // comes well within it.
        const auto calada = [](const QList<Resposta>& rs) {
            return std::any_of(rs.begin(), rs.end(), [](const Resposta& r) { return r.calada(); });
        };
        // Has to be set before the recovery starts. Only rows with a silent answer get the short
        // limit; for the others it could cut off a slow but proper answer and change the message.
        ApiHttp::definirTempoLimiteMs(
            calada(parametros) || calada(recuperacao) ? PrazosTeste::kCaladoMs : PrazosTeste::kLongoMs);
        servidor->roteirizar("GET", ServidorBackupTeste::kParametros, parametros);
        servidor->roteirizar("POST", ServidorBackupTeste::kRecuperacao, recuperacao);
        const QVariantList antes = local();
        const auto r = recuperar(QStringLiteral("ABCD12345678"), porSenha, segredo);
        QVERIFY(esperar(r));
        QCOMPARE(r->vezes, 1);
        QVERIFY(!r->ok);
        QCOMPARE(r->erro, mensagem);
        QVERIFY(r->token.isEmpty() && r->nome.isEmpty());
        // Counts requests to every path, so a stray call to some other address fails the row as
        // well.
        QCOMPARE(servidor->pedidos().size(), pedidos);
        QCOMPARE(local(), antes);
    }

    // By recovery key only the parameters' status counts.
    void chaveSemParametros()
    {
        servidor->roteirizar("GET", ServidorBackupTeste::kParametros, { Resposta::texto(200, "<html/>") });
        // The answer has a token and no practice name. That is still a success, and the name
        // simply stays empty.
        servidor->roteirizar("POST", ServidorBackupTeste::kRecuperacao,
            { Resposta::json(200, { { "token", "tok-novo" } }) });
        const auto r = recuperar(QStringLiteral("ABCD12345678"), false, textoChave);
        QVERIFY(esperar(r));
        QVERIFY2(r->ok, qPrintable(r->erro));
        QCOMPARE(r->token, QStringLiteral("tok-novo"));
        QVERIFY(r->nome.isEmpty());
        QCOMPARE(servidor->pedidosPara(ServidorBackupTeste::kRecuperacao).first().json().value("tipo").toString(),
            QStringLiteral("chave"));
    }

    // ---- Reconnect ----------------------------------------------------------------

    void reconecta()
    {
        // Without a session bus there is no secret store to reach, and the token would stay in the
        // row, against the checks at the end.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the private secret store of ./scripts/testar.sh");
        // The blanks around the stored ID must not keep the reconnect from working. The hash 'h'
        // is a marker: a reconnect may replace the token but has to leave the backup state alone.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET id_sistema = ' ABCD12345678 ', "
                                                    "backup_ultimo_hash = 'h' WHERE id = 1")));
        QVERIFY(EstadoBackupTeste::guardarTokenNoBanco(QStringLiteral("tok-antigo")));
        auto fim = std::make_shared<QPair<int, QString>>(0, QString());
        BackupNuvem::reconectar(nam, true, kSenha, [fim](bool ok, const QString& erro) { *fim = { ok ? 1 : -1, erro }; });
        QVERIFY(QTest::qWaitFor([fim] { return fim->first != 0; }, 20000));
        QVERIFY2(fim->first == 1, qPrintable(fim->second));
        // The token went on into the secret store; the row keeps no copy.
        QCOMPARE(tokenApi(), servidor->tokenRecuperado);
        QCOMPARE(tokenNoCofre(), servidor->tokenRecuperado);
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro")).toString().isEmpty());
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_ultimo_hash"), QStringLiteral("h"));
    }

    // The server has moved the practice here already: a token this computer
    // does not keep is a failure with the reason.
    void reconectaSemGuardar_data()
    {
        QTest::addColumn<bool>("semLinha");
        QTest::addColumn<QString>("motivo");
        // semLinha does not delete the row. It installs a trigger that drops the write, and a
        // write that changes no row has to be reported as refused.
        QTest::newRow("linha ausente") << true << "o banco de dados recusou a gravação";
        QTest::newRow("lido de volta outro") << false << "o token lido de volta não confere";
    }

    void reconectaSemGuardar()
    {
        QFETCH(bool, semLinha);
        QFETCH(QString, motivo);
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET id_sistema = ? WHERE id = 1"),
            { servidor->idSistema }));
        // A write that runs and changes nothing; otherwise the vault reads its
        // own copy, not the row, so what is written there never comes back.
        if (semLinha)
            QVERIFY(EstadoBackupTeste::guardarTokenNoBanco(QStringLiteral("tok-antigo")));
        // RAISE(IGNORE) skips the row without an error, so the UPDATE succeeds with zero rows
        // changed. The trigger is created after the old token is stored, since it would drop that
        // write too.
        if (semLinha)
            QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER sem_token BEFORE UPDATE OF token_api ON "
                                                        "meu_cadastro BEGIN SELECT RAISE(IGNORE); END")));
        auto fim = std::make_shared<QPair<int, QString>>(0, QString());
        // By recovery key this time, so the two reconnect tests between them cover both kinds of
        // secret.
        BackupNuvem::reconectar(nam, false, textoChave, [fim](bool ok, const QString& erro) { *fim = { ok ? 1 : -1, erro }; });
        QVERIFY(QTest::qWaitFor([fim] { return fim->first != 0; }, 20000));
        QCOMPARE(fim->first, -1);
        QVERIFY2(fim->second.contains(motivo), qPrintable(fim->second));
        // The fixed opening tells the user that the server's side is already done; the reason is
        // looked for anywhere in the text.
        QVERIFY(fim->second.startsWith(QStringLiteral("O consultório foi reconectado no servidor, mas")));
        // A token that was not kept must not be in use either, or it would work only until the
        // program closes.
        QVERIFY(tokenApi() != servidor->tokenRecuperado);
    }

    // The new row holds no ID, and the request still goes out with an empty value. The refusal is
    // the server's 400 turned into a message, and it ends there: one request in total, with no
    // proof sent.
    void reconectaSemId()
    {
        servidor->roteirizar("GET", ServidorBackupTeste::kParametros, { ServidorApiTeste::erro(400, "payload_invalido") });
        auto fim = std::make_shared<QPair<int, QString>>(0, QString());
        BackupNuvem::reconectar(nam, true, kSenha, [fim](bool ok, const QString& erro) { *fim = { ok ? 1 : -1, erro }; });
        QVERIFY(QTest::qWaitFor([fim] { return fim->first != 0; }, 5000));
        QCOMPARE(fim->first, -1);
        QCOMPARE(fim->second, QStringLiteral("O ID Sistema deve ter 12 letras ou números."));
        QCOMPARE(servidor->pedidos().first().consulta, QStringLiteral("id_sistema="));
        QCOMPARE(servidor->pedidos().size(), 1);
    }
};

ORVELA_TESTE_MAIN(TesteRecuperacaoBackup)
#include "tst_recuperacaobackup.moc"
