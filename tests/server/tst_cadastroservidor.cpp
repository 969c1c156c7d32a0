// The registration sync against the loopback stand-in of the maker's server:
// the body sent, the pending flag after every kind of reply, the resend, and
// the profession read back.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/PrazosTeste.h"
#include "support/RegistroLog.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "server/CadastroServidor.h"
#include "server/SessaoEstado.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
// Lets the reply tables of this class carry whole responses as QVariant cells.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

struct Desfecho {
    // To be checked before the other fields: until the callback runs, enviado and pendente are
    // false, the same as a send that was refused for good.
    int vezes = 0;
    bool enviado = false;
    bool pendente = false;
    QString mensagem;
};

// Takes raw string literals with real double quotes. A typing mistake in one gives an empty object
// without any warning, which then differs from what the row expects.
QJsonObject json(const char* texto)
{
    return QJsonDocument::fromJson(texto).object();
}

// Writes the row by SQL, not through the sync, and names five columns only. The rest take the
// table's defaults, among them the profession "psicologia" that buscarProfissaoFalha expects. A
// failed insert is recorded, but the calling test goes on.
void criarCadastro(const QString& nome, const QString& email, const QString& celular, const QString& telefone)
{
    QVERIFY(BancoTeste::executar(
        QStringLiteral(
            "INSERT INTO meu_cadastro (id, nome, email, celular, telefone) VALUES (1, ?, ?, ?, ?)"),
        { nome, email, celular, telefone }));
}

} // namespace

class TesteCadastroServidor : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;

    // Returns without running the event loop, so right after it a test can tell a callback made
    // inside the call (vezes is already 1) from one that still has to be waited for. The callback
    // shares ownership of the Desfecho and may run after the test has ended.
    std::shared_ptr<Desfecho> enviar()
    {
        auto d = std::make_shared<Desfecho>();
        CadastroServidor::enviar(nam, [d](bool enviado, bool pendente, const QString& mensagem) {
            ++d->vezes;
            d->enviado = enviado;
            d->pendente = pendente;
            d->mensagem = mensagem;
        });
        return d;
    }

    // The body of the one PUT the server received.
    QJsonObject corpoEnviado()
    {
        const auto pedidos = servidor->pedidosPara(ServidorApiTeste::kCadastro);
        // Anything but a single PUT gives an object with the count, such as {"pedidos":2}, so the
        // comparison in the test fails with a readable value and first() is never called on an
        // empty list.
        if (pedidos.size() != 1 || pedidos.first().metodo != "PUT")
            return QJsonObject { { "pedidos", int(pedidos.size()) } };
        return pedidos.first().json();
    }

    // Sends and waits for the callback; the body the server got is returned.
    QJsonObject enviarEsperando()
    {
        servidor->quandoEnviarCadastro(Resposta::json(200, QJsonObject()));
        auto d = enviar();
        // On a timeout the empty object makes the caller's comparison fail.
        if (!QTest::qWaitFor([d] { return d->vezes > 0; }, 5000))
            return QJsonObject();
        return corpoEnviado();
    }

    // The caller brings the counter, so one counter can add up several fetches, as
    // buscarSemTokenOuSemCadastro does. The returned flag means something only after the counter
    // has gone up, as it starts as false.
    std::shared_ptr<bool> buscar(std::shared_ptr<int> vezes)
    {
        auto mudou = std::make_shared<bool>(false);
        CadastroServidor::buscarProfissao(nam, [mudou, vezes](bool m) {
            *mudou = m;
            ++*vezes;
        });
        return mudou;
    }

private Q_SLOTS:
    void init()
    {
        QString erro;
        // The database comes first: the tests write the registration into it, and the sync reads
        // from it and keeps its pending flag there.
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Sessao::detalhe::zerar();
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-cad"));
        nam = new QNetworkAccessManager;
    }

    void cleanup()
    {
        ServidorApiTeste::encerrar(servidor, nam);
        // Undoes the fixed clock of janelaPrincipal, which would otherwise stay at its 2025 date
        // for the tests after it.
        Relogio::liberar();
        // Each data row inserts its registration with the same fixed id, so the rows of the
        // previous one have to be gone.
        AmbienteTeste::limparDados();
    }

    void normalizarTelefone_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("normalizado");
        // The mask goes first, leaving 5511987654321; those 13 digits start with 55, which is
        // dropped to leave 11.
        QTest::newRow("celular com país e máscara") << "+55 (11) 98765-4321"
                                                    << "11987654321";
        QTest::newRow("fixo com país") << "55 11 3456-7890"
                                       << "1134567890";
        // Having 12 digits is not enough: without 55 in front nothing is cut, and the number stays
        // too long to be valid.
        QTest::newRow("12 dígitos sem 55") << "441134567890"
                                           << "441134567890";
        QTest::newRow("13 dígitos sem 55") << "4411987654321"
                                           << "4411987654321";
        // Here 55 is the area code. With 11 digits the number is already complete, so the prefix
        // has to stay.
        QTest::newRow("11 dígitos começando com 55") << "55987654321"
                                                     << "55987654321";
        QTest::newRow("vazio") << ""
                               << "";
        QTest::newRow("só letras") << "sem número"
                                   << "";
    }
    void normalizarTelefone()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, normalizado);
        QCOMPARE(CadastroServidor::normalizarTelefone(digitado), normalizado);
    }

    // What goes up for each kind of field; "aviso_desmarcacao" always follows.
    void corpoDoEnvio_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("celular");
        QTest::addColumn<QString>("telefone");
        QTest::addColumn<QJsonObject>("esperado");
        QTest::addColumn<QStringList>("avisos");

        // Ten characters over the 120 that are sent.
        const QString nome130 = QString(130, QLatin1Char('a'));
        QTest::newRow("completo, com país e máscaras")
            << "  Ana Luíza  "
            << " ana@exemplo.com.br "
            << "+55 (11) 98765-4321"
            << "+55 11 3456-7890"
            << json(R"({"nome":"Ana Luíza","email":"ana@exemplo.com.br","whatsapp":"11987654321",)"
                    R"("telefone":"1134567890"})")
            << QStringList();
        // Empty phones are sent as an explicit null, while an empty e-mail is left out of the
        // body.
        QTest::newRow("vazios vão como null")
            << "Ana"
            << ""
            << ""
            << "" << json(R"({"nome":"Ana","whatsapp":null,"telefone":null})") << QStringList();
        // An address without @ is treated like an empty one: the key is missing and no warning is
        // logged.
        QTest::newRow("nome longo cortado, e-mail sem arroba")
            << nome130 << "ana.exemplo.com"
            << ""
            << ""
            << QJsonObject { { "nome", QString(120, QLatin1Char('a')) }, { "whatsapp", QJsonValue::Null },
                   { "telefone", QJsonValue::Null } }
            << QStringList();
        // The name is trimmed before it is tested, so one made of spaces is left out and not sent
        // as an empty string.
        QTest::newRow("nome só de espaços")
            << "   "
            << "a@b.c"
            << ""
            << "" << json(R"({"email":"a@b.c","whatsapp":null,"telefone":null})") << QStringList();
        // An invalid number is neither sent nor turned into null: its key is missing and the log
        // says so. 9876-5432 has no area code, and 1194567890 has 10 digits but a 9 after the area
        // code, which is no landline.
        QTest::newRow("celular de 8 dígitos e fixo inválido")
            << "Ana"
            << ""
            << "9876-5432"
            << "1194567890" << json(R"({"nome":"Ana"})")
            << QStringList { "CadastroServidor: celular do Meu Cadastro inválido, não enviado",
                   "CadastroServidor: telefone fixo do Meu Cadastro inválido, não enviado" };
        // normalizarTelefone leaves these 13 digits as they are, and this is where they are turned
        // down.
        QTest::newRow("13 dígitos sem 55 ficam de fora")
            << "Ana"
            << ""
            << "4411987654321"
            << "" << json(R"({"nome":"Ana","telefone":null})")
            << QStringList { "CadastroServidor: celular do Meu Cadastro inválido, não enviado" };
        // A valid mobile number in the landline field is a case of its own: null is sent and
        // nothing is logged, unlike the invalid landline above.
        QTest::newRow("celular no campo do fixo")
            << "Ana"
            << ""
            << ""
            << "(11) 98765-4321" << json(R"({"nome":"Ana","whatsapp":null,"telefone":null})")
            << QStringList();
        // Eleven digits, but the third is 8 where a mobile number has 9.
        QTest::newRow("celular sem o nove")
            << "Ana"
            << ""
            << "11887654321"
            << "" << json(R"({"nome":"Ana","telefone":null})")
            << QStringList { "CadastroServidor: celular do Meu Cadastro inválido, "
                             "não enviado" };
    }
    void corpoDoEnvio()
    {
        QFETCH(QString, nome);
        QFETCH(QString, email);
        QFETCH(QString, celular);
        QFETCH(QString, telefone);
        QFETCH(QJsonObject, esperado);
        QFETCH(QStringList, avisos);
        criarCadastro(nome, email, celular, telefone);
        // Starts before the send, so that it catches the warnings written while the body is built.
        RegistroLog log;
        QJsonObject corpo = enviarEsperando();
        // take removes the notice from the body, so the table only has to list the registration
        // fields. With nothing saved the notice is off and by e-mail.
        QCOMPARE(corpo.take("aviso_desmarcacao").toObject(), json(R"({"ativo":false,"canal":"email"})"));
        QCOMPARE(corpo, esperado);
        for (const QString& aviso : avisos)
            QVERIFY2(log.contem(aviso), qPrintable(aviso));
        if (avisos.isEmpty())
            QVERIFY(!log.contem(QStringLiteral("não enviado")));
    }

    void nomeNaoPartidoAoMeioDeUmCaractere()
    {
        // The emoji takes two UTF-16 units, the 120th and 121st. A plain cut at 120 would leave
        // half of it, so the name has to end one unit earlier, at 119.
        criarCadastro(QString(119, QLatin1Char('a')) + QStringLiteral("😀fim"), "", "", "");
        const QString nome = enviarEsperando().value("nome").toString();
        QCOMPARE(nome, QString(119, QLatin1Char('a')));
    }

    void avisoProfissional_data()
    {
        QTest::addColumn<bool>("gravar");
        QTest::addColumn<int>("ativo");
        QTest::addColumn<QString>("canal");
        QTest::addColumn<QJsonObject>("esperado");
        QTest::newRow("sem linha") << false << 0 << "" << json(R"({"ativo":false,"canal":"email"})");
        QTest::newRow("whatsapp ativo")
            << true << 1 << "whatsapp" << json(R"({"ativo":true,"canal":"whatsapp"})");
        // An unknown channel falls back to e-mail without turning the notice off.
        QTest::newRow("canal desconhecido")
            << true << 1 << "sms" << json(R"({"ativo":true,"canal":"email"})");
        QTest::newRow("maiúsculas não valem")
            << true << 0 << "WhatsApp" << json(R"({"ativo":false,"canal":"email"})");
        // Only the value 1 counts as active; 2 is not taken as true.
        QTest::newRow("ativo diferente de 1")
            << true << 2 << "email" << json(R"({"ativo":false,"canal":"email"})");
    }
    void avisoProfissional()
    {
        QFETCH(bool, gravar);
        QFETCH(int, ativo);
        QFETCH(QString, canal);
        QFETCH(QJsonObject, esperado);
        // The table is the sync's own: it comes back when missing.
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TABLE cfg_aviso_profissional")));
        if (gravar) {
            // Saving a valid notice first brings back the dropped table and its row. The UPDATE
            // then puts in values this call cannot express, such as ativo = 2 or an arbitrary
            // channel.
            CadastroServidor::gravarAvisoProfissional({ true, QStringLiteral("whatsapp") });
            QVERIFY(BancoTeste::executar(
                QStringLiteral("UPDATE cfg_aviso_profissional SET ativo = ?, canal = ? WHERE id = 1"),
                { ativo, canal }));
        }
        // In the row without a record the table does not exist at all at this point, and reading
        // must still give the defaults.
        const CadastroServidor::AvisoProfissional lido = CadastroServidor::lerAvisoProfissional();
        QCOMPARE(lido.ativo, esperado.value("ativo").toBool());
        QCOMPARE(lido.canal, esperado.value("canal").toString());

        criarCadastro("Ana", "", "", "");
        // The value read and the value sent must agree, so the same expectation is checked again
        // on the body.
        QCOMPARE(enviarEsperando().value("aviso_desmarcacao").toObject(), esperado);
    }

    void gravarAvisoSubstituiALinha()
    {
        CadastroServidor::gravarAvisoProfissional({ true, QStringLiteral("whatsapp") });
        CadastroServidor::gravarAvisoProfissional({ false, QStringLiteral("email") });
        // A second save must replace the row with id 1 and not add another.
        QCOMPARE(BancoTeste::valor("SELECT COUNT(*) FROM cfg_aviso_profissional").toInt(), 1);
        QCOMPARE(
            BancoTeste::valor("SELECT ativo || canal FROM cfg_aviso_profissional WHERE id = 1").toString(),
            QStringLiteral("0email"));
    }

    void bandeiraPendente()
    {
        QVERIFY(!CadastroServidor::estaPendente()); // no row
        CadastroServidor::marcarPendente();
        QVERIFY(!CadastroServidor::estaPendente()); // still no row to mark
        // The flag lives in the registration row: without one there is nothing to mark, and
        // marking does not create it.
        criarCadastro("Ana", "", "", "");
        CadastroServidor::marcarPendente();
        QVERIFY(CadastroServidor::estaPendente());
        CadastroServidor::definirPendente(false);
        QVERIFY(!CadastroServidor::estaPendente());
    }

    // Every kind of reply: what the caller is told and whether the send stays owed.
    void respostaDoEnvio_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("enviado");
        QTest::addColumn<bool>("pendente");
        QTest::addColumn<QString>("mensagem");

        // Builds an error reply from a status and a code; mais carries the extra fields some codes
        // bring, such as a date or the list of fields.
        const auto erro = [](int status, const char* codigo, const char* mais = "{}") {
            return ServidorApiTeste::erro(status, QString::fromLatin1(codigo), json(mais));
        };
        const QString naoAceitou = QStringLiteral("O servidor não aceitou os dados do cadastro.");

        QTest::newRow("200") << Resposta::json(200, QJsonObject()) << true << false << QString();
        // Success depends on the status alone, so a 200 with an unreadable body also clears the
        // debt.
        QTest::newRow("200 sem JSON") << Resposta::texto(200, "ok") << true << false << QString();
        // The date is turned into the form used on screen: 2025-03-10T14:30:00 becomes 10/03/2025
        // às 14h30.
        QTest::newRow("muitos reenvios com data")
            << erro(429, "muitos_reenvios", R"({"tentar_depois_em":"2025-03-10T14:30:00"})") << false << true
            << "Foram muitas trocas de e-mail em pouco tempo. Tente salvar de novo a partir de 10/03/2025 às "
               "14h30.";
        // The code decides here and not the status: a 400 is normally final, but with this code
        // the send stays owed.
        QTest::newRow("muitos reenvios sem data")
            << erro(400, "muitos_reenvios") << false << true
            << "Foram muitas trocas de e-mail em pouco tempo. Tente salvar de novo mais tarde.";
        // A date that cannot be read gives the same text as a missing one.
        QTest::newRow("muitos reenvios com data ilegível")
            << erro(400, "muitos_reenvios", R"({"tentar_depois_em":"amanhã"})") << false << true
            << "Foram muitas trocas de e-mail em pouco tempo. Tente salvar de novo mais tarde.";
        QTest::newRow("e-mail falhou")
            << erro(502, "email_falhou") << false << true
            << "O e-mail de confirmação para o endereço novo não pôde ser enviado agora. "
               "Tente salvar de novo em alguns minutos.";
        // For a code without a rule of its own the status decides: 429 and the 5xx range stay
        // owed, other refusals do not.
        QTest::newRow("429") << erro(429, "devagar") << false << true
                             << "O servidor não respondeu como esperado (código 429).";
        QTest::newRow("503") << Resposta::json(503, QJsonObject()) << false << true
                             << "O servidor não respondeu como esperado (código 503).";
        QTest::newRow("500 sem JSON") << Resposta::texto(500, "<html>erro</html>") << false << true
                                      << "O servidor não respondeu como esperado (código 500).";
        // No valid access is final for this send: the flag is cleared, and nothing goes up again
        // until something marks it anew.
        QTest::newRow("401") << Resposta::json(401, QJsonObject()) << false << false
                             << "Este computador não tem acesso válido ao servidor do Orvela.";
        QTest::newRow("401 sem token")
            << erro(401, "token_ausente") << false << false << ApiHttp::textoSemAcesso();
        QTest::newRow("token ausente") << erro(403, "token_ausente") << false << false
                                       << "Este computador não tem acesso válido ao servidor do Orvela.";
        QTest::newRow("consultório inativo") << erro(403, "consultorio_inativo") << false << false
                                             << "Este consultório está inativo no servidor.";
        // The server's own sentence about the field is shown after its label, followed by what the
        // user has to do.
        QTest::newRow("cadastro inválido com e-mail")
            << erro(422, "cadastro_invalido", R"({"campos":{"email":"O domínio não recebe e-mails."}})")
            << false << false << "E-mail: O domínio não recebe e-mails. Confira o e-mail e salve de novo.";
        QTest::newRow("cadastro inválido sem campos")
            << erro(422, "cadastro_invalido") << false << false << naoAceitou;
        QTest::newRow("whatsapp não cadastrado") << erro(422, "whatsapp_nao_cadastrado") << false << false
                                                 << "Para receber o aviso de desmarcação pelo WhatsApp, "
                                                    "cadastre o seu Celular (aba Dados), ou escolha "
                                                    "receber por e-mail.";
        // The field keys become the labels the user knows, joined by commas.
        QTest::newRow("payload inválido, objeto fora de ordem")
            << erro(400, "payload_invalido", R"({"detalhes":{"telefone":"curto","nome":"vazio"}})") << false
            << false << "O servidor não aceitou os dados do cadastro. Confira: Nome, Telefone.";
        // The details may also be plain text, in which case the known keys are looked for inside
        // it.
        QTest::newRow("payload inválido, texto")
            << erro(400, "payload_invalido", R"({"detalhes":"whatsapp e aviso_desmarcacao inválidos"})")
            << false << false
            << "O servidor não aceitou os dados do cadastro. Confira: Celular (WhatsApp), Aviso de "
               "desmarcação (aba "
               "Avisos aos pacientes).";
        // Keys are matched exactly, so "Nome" is not "nome"; with no field recognised, the general
        // sentence stands alone.
        QTest::newRow("payload inválido sem chaves conhecidas")
            << erro(400, "payload_invalido", R"({"detalhes":{"Nome":1}})") << false << false << naoAceitou;
        QTest::newRow("outro código") << erro(418, "bule") << false << false
                                      << "O servidor recusou a atualização do cadastro (código 418).";
        QTest::newRow("400 sem JSON") << Resposta::texto(400, "mal formado") << false << false
                                      << "O servidor recusou a atualização do cadastro (código 400).";
        // A badge refusal gets no special text here: it ends as any other refused update, with its
        // 409 shown.
        QTest::newRow("sem badge neste computador") << ServidorApiTeste::recusa("outro_computador",
            "Recepção") << false << false << "O servidor recusou a atualização do cadastro (código 409).";
    }
    void respostaDoEnvio()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, enviado);
        QFETCH(bool, pendente);
        QFETCH(QString, mensagem);
        criarCadastro("Ana", "ana@exemplo.com.br", "", "");
        // Marked first, so that the rows expecting false prove that the reply cleared the flag and
        // not that it was never set.
        CadastroServidor::marcarPendente();
        servidor->quandoEnviarCadastro(resposta);
        auto d = enviar();
        QVERIFY(QTest::qWaitFor([d] { return d->vezes > 0; }, 5000));
        QCOMPARE(d->enviado, enviado);
        QCOMPARE(d->pendente, pendente);
        QCOMPARE(d->mensagem, mensagem);
        // The value told to the caller and the one stored must be the same in each row.
        QCOMPARE(CadastroServidor::estaPendente(), pendente);
        QTest::qWait(50);
        QCOMPARE(d->vezes, 1);
    }

    void semRespostaMantemPendente()
    {
        ApiHttp::definirTempoLimiteMs(300);
        criarCadastro("Ana", "", "", "");
        CadastroServidor::marcarPendente();
        servidor->quandoEnviarCadastro(Resposta::nenhuma());
        auto d = enviar();
        QVERIFY(QTest::qWaitFor([d] { return d->vezes > 0; }, 5000));
        QVERIFY(!d->enviado);
        QVERIFY(d->pendente);
        // The prefix has 28 characters and the ending 2, so more than 30 means that some reason
        // stands between the parentheses.
        QVERIFY2(d->mensagem.startsWith(QStringLiteral("Sem conexão com o servidor ("))
                && d->mensagem.endsWith(").") && d->mensagem.size() > 30,
            qPrintable(d->mensagem));
        QVERIFY(CadastroServidor::estaPendente());
    }

    // Nothing to send, or no way to send it: answered at once, the flag untouched.
    void naoEnvia_data()
    {
        QTest::addColumn<bool>("comCadastro");
        QTest::addColumn<bool>("comToken");
        QTest::addColumn<bool>("pendente");
        QTest::addColumn<QString>("mensagem");
        // The answer says nothing is owed, as there is no row that could hold the flag.
        QTest::newRow("sem cadastro")
            << false << true << false << "Não há dados do Meu Cadastro para enviar ao servidor.";
        QTest::newRow("sem token") << true << false << true << ApiHttp::textoSemAcesso();
    }
    void naoEnvia()
    {
        QFETCH(bool, comCadastro);
        QFETCH(bool, comToken);
        QFETCH(bool, pendente);
        QFETCH(QString, mensagem);
        if (comCadastro) {
            criarCadastro("Ana", "", "", "");
            CadastroServidor::marcarPendente();
        }
        if (!comToken)
            ServidorApiTeste::usarToken(QString());
        auto d = enviar();
        // Checked before any event loop runs, so the callback must have been called inside enviar.
        QCOMPARE(d->vezes, 1);
        QVERIFY(!d->enviado);
        QCOMPARE(d->pendente, pendente);
        QCOMPARE(d->mensagem, mensagem);
        // The flag was set only in the row with a registration, and it must still be set there
        // after the failed attempt.
        QCOMPARE(CadastroServidor::estaPendente(), comCadastro);
        QTest::qWait(100);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    // The resend goes only while owed and with a token, and stops once taken.
    void reenvio()
    {
        criarCadastro("Ana", "", "", "");
        // A success reply is ready, so the silence of the next two calls comes from
        // reenviarSePendente itself and not from a failed request.
        servidor->quandoEnviarCadastro(Resposta::json(200, QJsonObject()));

        CadastroServidor::reenviarSePendente(nam); // nothing owed
        CadastroServidor::marcarPendente();
        ServidorApiTeste::usarToken(QString());
        CadastroServidor::reenviarSePendente(nam); // no token yet
        QTest::qWait(100);
        QVERIFY(servidor->pedidos().isEmpty());
        QVERIFY(CadastroServidor::estaPendente());

        ServidorApiTeste::usarToken(QStringLiteral("tok-cad"));
        // From here the server refuses the first PUT with 503 and accepts the second.
        servidor->quandoSequencia("PUT", ServidorApiTeste::kCadastro,
            { Resposta::json(503, QJsonObject()), Resposta::json(200, QJsonObject()) });
        {
            // Each attempt has its own log, so a line from the first cannot satisfy the wait of
            // the second.
            RegistroLog log;
            CadastroServidor::reenviarSePendente(nam);
            QVERIFY(servidor->esperarPedidos(1));
            // The request reaching the server does not mean its reply was handled; the log line
            // comes after that, and only then can the flag be checked.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return log.contem(
                        QStringLiteral("CadastroServidor: falha ao reenviar o cadastro pendente -"));
                },
                5000));
            QVERIFY(log.contem(QStringLiteral("(código 503)")));
        }
        QVERIFY(CadastroServidor::estaPendente());
        {
            RegistroLog log;
            CadastroServidor::reenviarSePendente(nam);
            QVERIFY(servidor->esperarPedidos(2));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return log.contem(
                        QStringLiteral("CadastroServidor: cadastro pendente enviado ao servidor"));
                },
                5000));
        }
        QVERIFY(!CadastroServidor::estaPendente());
        // The debt is paid, so the total stays at the two PUTs above.
        CadastroServidor::reenviarSePendente(nam);
        QTest::qWait(100);
        QCOMPARE(servidor->pedidos().size(), 2);
        QCOMPARE(servidor->pedidos().first().cabecalho("Authorization"), QByteArray("Bearer tok-cad"));
    }

    // The profession, council and registration number read back from the server.
    void buscarProfissao_data()
    {
        QTest::addColumn<QString>("guardada"); // profissao|conselho|crp; conselho "<null>" for NULL
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<bool>("mudou");
        QTest::addColumn<QString>("depois");

        // The council and the number are trimmed before they are stored; the council is kept
        // because the profession is "outra".
        QTest::newRow("no topo, outra com conselho")
            << "psicologia||06/1234"
            << json(R"({"profissao":"outra","conselho":" CRO ","registro":" 9988 "})") << true
            << "outra|CRO|9988";
        // When "cadastro" is an object it alone is read: the "x" at the top level is ignored.
        QTest::newRow("dentro de cadastro")
            << "psicologia||"
            << json(R"({"cadastro":{"profissao":"nutricao","registro":"CRN-1"},"profissao":"x"})") << true
            << "nutricao|<null>|CRN-1";
        QTest::newRow("cadastro que não é objeto lê o topo")
            << "psicologia||" << json(R"({"cadastro":"x","profissao":"fisioterapia"})") << true
            << "fisioterapia|<null>|";
        // A profession the program does not know becomes "psicologia", and the number stays
        // because the reply brings none.
        QTest::newRow("chave fora do catálogo")
            << "nutricao||1" << json(R"({"profissao":"medicina"})") << true << "psicologia|<null>|1";
        // Only "outra" keeps a council. Profession and number are equal, but clearing the stored
        // CRX to NULL already counts as a change.
        QTest::newRow("conselho ignorado fora de outra")
            << "psicologia|CRX|1" << json(R"({"profissao":"psicologia","conselho":"CRX","registro":"1"})")
            << true << "psicologia|<null>|1";
        // An empty stored council and no council are taken as equal, so the row is not rewritten
        // and its empty string does not become NULL.
        QTest::newRow("iguais, nada muda")
            << "psicologia||06/1234" << json(R"({"profissao":"psicologia","registro":"06/1234"})") << false
            << "psicologia||06/1234";
        QTest::newRow("registro vazio usa crp")
            << "psicologia||" << json(R"({"profissao":"psicologia","crp":"06/55"})") << true
            << "psicologia|<null>|06/55";
        QTest::newRow("ambos vazios não apagam o crp")
            << "fisioterapia||06/77" << json(R"({"profissao":"psicologia","registro":"","crp":" "})") << true
            << "psicologia|<null>|06/77";
        // Without a profession the whole reply is ignored, so the new number "2" is not stored
        // either.
        QTest::newRow("sem profissão")
            << "nutricao||1" << json(R"({"registro":"2"})") << false << "nutricao||1";
    }
    void buscarProfissao()
    {
        QFETCH(QString, guardada);
        QFETCH(QJsonObject, resposta);
        QFETCH(bool, mudou);
        QFETCH(QString, depois);
        // split keeps empty parts, so "psicologia||" still gives three entries and at(2) is valid.
        // Each value in the table therefore needs both bars.
        const QStringList g = guardada.split(QLatin1Char('|'));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, profissao, conselho, crp) VALUES (3, ?, ?, ?)"),
            { g.at(0), g.at(1), g.at(2) }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, profissao) VALUES (7, 'nutricao')")));
        servidor->quandoBuscarCadastro(Resposta::json(200, resposta));
        auto vezes = std::make_shared<int>(0);
        auto m = buscar(vezes);
        QVERIFY(QTest::qWaitFor([vezes] { return *vezes > 0; }, 5000));
        QCOMPARE(*m, mudou);
        // IFNULL makes a NULL council visible as "<null>". The other two columns go in bare, and a
        // NULL in either would make the whole text NULL, which no row expects.
        QCOMPARE(BancoTeste::valor(
                     "SELECT profissao || '|' || IFNULL(conselho, '<null>') || '|' || crp FROM meu_cadastro "
                     "WHERE id = 3")
                     .toString(),
            depois);
        // Only the first row is the registration.
        QCOMPARE(BancoTeste::valor("SELECT profissao FROM meu_cadastro WHERE id = 7").toString(),
            QStringLiteral("nutricao"));
        QCOMPARE(servidor->pedidos().first().metodo, QByteArray("GET"));
    }

    void buscarProfissaoFalha_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("log");
        QTest::newRow("503") << Resposta::json(503, QJsonObject())
                             << "CadastroServidor: não buscou a profissão no servidor (código 503)";
        QTest::newRow("401") << Resposta::json(401, QJsonObject())
                             << "CadastroServidor: não buscou a profissão no servidor (código 401)";
        // The status is fine but the body has no profession, so this failure takes another path
        // and logs another line than the two above.
        QTest::newRow("200 sem JSON") << Resposta::texto(200, "<html>")
                                      << "CadastroServidor: a resposta do cadastro não trouxe a profissão";
    }
    void buscarProfissaoFalha()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, log);
        criarCadastro("Ana", "", "", "");
        servidor->quandoBuscarCadastro(resposta);
        RegistroLog registro;
        auto vezes = std::make_shared<int>(0);
        auto m = buscar(vezes);
        QVERIFY(QTest::qWaitFor([vezes] { return *vezes > 0; }, 5000));
        QVERIFY(!*m);
        QVERIFY2(registro.contem(log), qPrintable(registro.linhas().join('\n')));
        // The profession is still the one the insert left by default, so a failed fetch has
        // written nothing.
        QCOMPARE(BancoTeste::valor("SELECT profissao FROM meu_cadastro WHERE id = 1").toString(),
            QStringLiteral("psicologia"));
    }

    void buscarSemTokenOuSemCadastro()
    {
        // A reply that would change the profession: with no row to write it to, the caller must
        // still hear false.
        servidor->quandoBuscarCadastro(Resposta::json(200, json(R"({"profissao":"nutricao"})")));
        auto vezes = std::make_shared<int>(0);
        auto m = buscar(vezes); // a token but no registration row
        QVERIFY(QTest::qWaitFor([vezes] { return *vezes > 0; }, 5000));
        QVERIFY(!*m);

        ServidorApiTeste::usarToken(QString());
        // Forgets whatever the first fetch sent, so the final check covers only the calls made
        // without a token.
        servidor->limparPedidos();
        m = buscar(vezes);
        QCOMPARE(*vezes, 2); // at once
        QVERIFY(!*m);
        CadastroServidor::buscarProfissao(nam, {}); // no callback: nothing to call
        QTest::qWait(100);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    // The main window sends what is owed and reads the profession back
    // shortly after it is built, and again at the day rollover.
    void janelaPrincipal()
    {
        criarCadastro("Ana", "", "", "");
        CadastroServidor::marcarPendente();
        // The window also starts the session when it opens, so the badge calls need their replies
        // as well.
        servidor->concederCracha();
        servidor->quandoEnviarCadastro(Resposta::json(200, QJsonObject()));
        servidor->quandoBuscarCadastro(Resposta::json(200, json(R"({"profissao":"nutricao"})")));
        // The clock is fixed before the window is built, so that the later change of day happens
        // only when the test wants it.
        Relogio::fixar(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        // When the resend reached the stand-in, in ms from before the window
        // was built: it may come late on a loaded machine, never before its
        // delay (less 5% for an early timer).
        QObject contexto;
        // Measures real elapsed time, which the fixed Relogio cannot give.
        QElapsedTimer relogio;
        qint64 envio = -1;
        // The context object ties the connection to this function, whose locals the lambda
        // captures by reference. The negative start value of envio makes sure that only the first
        // PUT is timed.
        connect(servidor, &ServidorHttpTeste::pedidoRecebido, &contexto, [this, &relogio, &envio] {
            const auto& p = servidor->pedidos().last();
            if (envio < 0 && p.metodo == "PUT" && p.caminho == ServidorApiTeste::kCadastro)
                envio = relogio.elapsed();
        });
        relogio.start();
        MainWindow janela;
        // Both calls use the same path, so they are told apart by method; each match adds 1 as a
        // bool.
        const auto contar = [this](const QByteArray& metodo) {
            int n = 0;
            for (const auto& p : servidor->pedidosPara(ServidorApiTeste::kCadastro))
                n += p.metodo == metodo;
            return n;
        };
        QVERIFY(
            QTest::qWaitFor([&] { return contar("PUT") == 1 && contar("GET") == 1; }, PrazosTeste::kLongoMs));
        QVERIFY2(envio >= PrazosTeste::minimoDoTimer(MainWindow::intervalos().cadastroMs),
            qPrintable(QString::number(envio)));
        // The server records the PUT before its reply gets back, so the flag may still be set for
        // a moment after the count is right.
        QVERIFY(QTest::qWaitFor([] { return !CadastroServidor::estaPendente(); }, 5000));
        QVERIFY(QTest::qWaitFor(
            [] {
                return BancoTeste::valor("SELECT profissao FROM meu_cadastro WHERE id = 1")
                    == QStringLiteral("nutricao");
            },
            5000));

        // The first send cleared the flag, and without a new debt the rollover would have no PUT
        // to make.
        CadastroServidor::marcarPendente();
        Relogio::fixar(QDateTime(QDate(2025, 3, 11), QTime(3, 0)));
        // Runs the periodic work by name instead of waiting for its timer. invokeMethod gives
        // false if no such slot exists, so a rename shows up here and not as a timeout.
        QVERIFY(QMetaObject::invokeMethod(&janela, "tarefasPeriodicas"));
        // The counts include the first round: one more PUT and one more GET make two of each.
        QVERIFY(QTest::qWaitFor([&] { return contar("PUT") == 2 && contar("GET") == 2; }, 5000));
    }
};

ORVELA_TESTE_MAIN(TesteCadastroServidor)
#include "tst_cadastroservidor.moc"
