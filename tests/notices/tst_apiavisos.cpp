/*
 * Runs the notice client against a local HTTP server and checks both ends: the requests that leave
 * and the answer the caller gets. A test scripts the server's replies, starts a call, mostly
 * through chamar, and lets the callback fill a shared Recebido, which it then compares with what
 * it expects. The server, the network manager, the session and the re-post wait are set up again
 * around each row, so a test may shorten a wait or delete the manager without touching the next
 * one. Replies have to be scripted before the call starts, and checks come after esperar, except
 * where the answer must arrive before the call returns.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/FerramentasTeste.h"
#include "support/PrazosTeste.h"
#include "support/ServidorApiTeste.h"

#include "notices/ApiAvisos.h"
#include "notices/ApiAvisosPostar.h"
#include "notices/RegraCancelamento.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <memory>

using namespace ApiAvisos;
using Resposta = ServidorHttpTeste::Resposta;

// QTest::addColumn and QFETCH carry values through QVariant, so a struct used as a table column
// has to be a declared metatype before its first use.
Q_DECLARE_METATYPE(ApiAvisos::ReferenciaConsulta)
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Every public call of the client, so one table can run through them all.
enum class Operacao {
    // The plain WhatsApp and Email calls report only success and text. The others also report a
    // notice id and a retry hint, so chamar leaves those fields empty for the two plain ones.
    WhatsAppDetalhado,
    WhatsApp,
    WhatsAppConfirmacao,
    EmailDetalhado,
    Email,
    EmailConfirmacao,
    NotaFiscal
};

// What a call's callback received, whatever its form.
struct Recebido {
    // A count instead of a flag, so a callback that fires twice shows up as 2 and fails the checks
    // for exactly one answer.
    int vezes = 0;
    bool ok = false;
    QString mensagem;
    QString avisoId;
    QString dica;
    // Set only by the WhatsApp confirmation callback. It is true when the confirmation itself went
    // out and false when the plain reminder replaced it or the send failed.
    bool comConfirmacao = false;
    // Filled only by emWhatsApp. For the other calls it keeps its default, so a check on its
    // status says something only about the detailed WhatsApp call.
    ResultadoAviso resultado;

    // Runs the event loop until the first answer and returns false on timeout. It does not look
    // for a second answer, which is why tests that care about one wait a little longer and then
    // check vezes again.
    bool esperar(int ms = 5000) const
    {
        return QTest::qWaitFor([this] { return vezes > 0; }, ms);
    }
};
using Captura = std::shared_ptr<Recebido>;

// The lambda holds its own share of the Recebido. A callback that comes after a test has returned
// early, for example when cleanup deletes the manager, still writes to live memory.
RetornoEmail emEmail(const Captura& c)
{
    return [c](bool ok, const QString& m, const QString& id, const QString& dica) {
        ++c->vezes;
        c->ok = ok;
        c->mensagem = m;
        c->avisoId = id;
        c->dica = dica;
    };
}

// Keeps the whole result and also copies it into the flat fields, so the same checks serve
// WhatsApp and e-mail. The hint is called tentarDeNovo there and dica here.
RetornoDetalhado emWhatsApp(const Captura& c)
{
    return [c](const ResultadoAviso& r) {
        ++c->vezes;
        c->resultado = r;
        c->ok = r.ok;
        c->mensagem = r.mensagem;
        c->avisoId = r.avisoId;
        c->dica = r.tentarDeNovo;
    };
}

// Sample values are chosen to show the conversion on the wire: the time 9h05 must leave as 09:05.
// The two phone numbers differ because a WhatsApp body carries only whatsapp and an e-mail body
// only telefone.
DadosAviso dadosDeExemplo()
{
    DadosAviso d;
    d.paciente = QStringLiteral("João");
    d.data = QDate(2025, 3, 3);
    d.horario = QStringLiteral("9h05");
    d.whatsapp = QStringLiteral("5511999990000");
    d.telefone = QStringLiteral("1133334444");
    d.chaveEnvio = QStringLiteral("k-1");
    return d;
}

// The amount is in centavos, so 30000 stands for 300.00. It must reach the server as that whole
// number.
NotaFiscalEmail notaDeExemplo()
{
    NotaFiscalEmail n;
    n.paciente = QStringLiteral("Maria");
    n.competencia = QStringLiteral("2025-02");
    n.valorCentavos = 30000;
    n.numeroNfse = QStringLiteral("123");
    n.chaveAcesso = QStringLiteral("3550308");
    n.notaTeste = true;
    n.nomeArquivo = QStringLiteral("nfse-123.pdf");
    // The header is followed by all 256 byte values, zero included, so a step that stops at a zero
    // byte or treats the PDF as text would change the content and fail the comparison in
    // notaFiscal.
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 256; ++i)
        pdf.append(char(i));
    // 9 header bytes, 256 values and this one make 266. That is 88 groups of three with 2 bytes
    // left over, so the base64 text ends in one fill character.
    n.pdf = pdf + QByteArray("x"); // a length that needs fill characters
    return n;
}

// Starts any of the seven calls with the same recipient and sample data, and returns without
// waiting. The plain calls take no reference, and the invoice uses neither d nor r, so passing
// them there has no effect.
void chamar(Operacao op, QNetworkAccessManager* nam, const QString& token, const Captura& c,
    const DadosAviso& d = dadosDeExemplo(), const ReferenciaConsulta& r = ReferenciaConsulta())
{
    const QString celular = QStringLiteral("5511988887777");
    const QString email = QStringLiteral("joao@exemplo.com.br");
    switch (op) {
    case Operacao::WhatsAppDetalhado:
        // Sent with default options. Tests that need a test send or a preview call
        // enviarWhatsAppDetalhado themselves.
        enviarWhatsAppDetalhado(
            nam, token, QStringLiteral("lembrete"), celular, d, r, OpcoesEnvio(), emWhatsApp(c));
        break;
    case Operacao::WhatsApp:
        enviarWhatsApp(nam, token, QStringLiteral("lembrete"), celular, d, [c](bool ok, const QString& m) {
            ++c->vezes;
            c->ok = ok;
            c->mensagem = m;
        });
        break;
    case Operacao::WhatsAppConfirmacao:
        enviarWhatsAppConfirmacao(nam, token, celular, d, r,
            [c](bool ok, const QString& m, bool comConfirmacao, const QString& id, const QString& dica) {
                ++c->vezes;
                c->ok = ok;
                c->mensagem = m;
                // This flag tells a real confirmation from the reminder sent in its place, since
                // ok is true for both.
                c->comConfirmacao = comConfirmacao;
                c->avisoId = id;
                c->dica = dica;
            });
        break;
    case Operacao::EmailDetalhado:
        // In the e-mail calls the position of the reference varies: last here, but before the
        // callback in the confirmation.
        enviarEmailDetalhado(nam, token, QStringLiteral("lembrete"), email, d, emEmail(c), r);
        break;
    case Operacao::Email:
        enviarEmail(nam, token, QStringLiteral("lembrete"), email, d, [c](bool ok, const QString& m) {
            ++c->vezes;
            c->ok = ok;
            c->mensagem = m;
        });
        break;
    case Operacao::EmailConfirmacao:
        enviarEmailConfirmacao(nam, token, email, d, r, emEmail(c));
        break;
    case Operacao::NotaFiscal:
        enviarEmailNotaFiscal(nam, token, email, notaDeExemplo(), emEmail(c));
        break;
    }
}

// Gives the path on which to script replies and count posts for a call. The invoice shares the
// e-mail path, and a new Operacao value also lands there unless it gets its own case.
QString caminhoDe(Operacao op)
{
    switch (op) {
    case Operacao::WhatsAppDetalhado:
    case Operacao::WhatsApp:
    case Operacao::WhatsAppConfirmacao:
        return ServidorApiTeste::kAvisosWhatsApp;
    default:
        return ServidorApiTeste::kAvisosEmail;
    }
}

// What the caller reads once the re-posts are used up. Tests compare the whole text, so a change
// of wording in the client has to be made here too.
const QString kEmProcessamento = QStringLiteral("O servidor ainda está terminando o envio anterior deste "
                                                "mesmo aviso. Ele será conferido de novo em alguns minutos.");
// The text for a call whose manager was deleted. It begins like the other connection failures, and
// the reason in brackets sets it apart.
const QString kCancelado = QStringLiteral("Sem conexão com o servidor do Orvela da Dolvek (cancelado).");

// Status 409 together with this code is what makes the client post again. outrasRecusasNaoVoltam
// shows that neither is enough alone.
Resposta emProcessamento()
{
    return ServidorApiTeste::erro(409, QStringLiteral("chave_em_processamento"));
}

} // namespace

// Operacao lives in the unnamed namespace, but the macro specialises a Qt template and so has to
// stand at global scope, after that namespace closes.
Q_DECLARE_METATYPE(Operacao)

class TesteApiAvisos : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    // Made by init and deleted by cleanup. A test that deletes it earlier must set it to nullptr,
    // or cleanup would delete it twice.
    QNetworkAccessManager* nam = nullptr;
    const QString token = QStringLiteral("tok-avisos");
    int esperaPadrao = 0; // the program's own wait before a re-post

private Q_SLOTS:
    // Runs once before the first init, so it reads the program's value before init replaces it
    // with 50 ms.
    void initTestCase() { esperaPadrao = esperaReenvioMs(); }

    void init()
    {
        // The session is cleared before usarToken, so that the reset cannot undo what is set up
        // for this row.
        Sessao::detalhe::zerar();
        servidor = new ServidorApiTeste;
        // A server that cannot start fails the row here, and not later as a puzzling timeout.
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(token);
        nam = new QNetworkAccessManager;
        // With 50 ms, a call that uses up its six re-posts spends about 300 ms waiting, where the
        // program's 5 s would take 30 s.
        definirEsperaReenvioMs(50);
    }

    void cleanup()
    {
        // The manager goes first, while the server still exists. Deleting it ends calls still
        // pending, and their callbacks may run at this point.
        delete nam;
        nam = nullptr;
        delete servidor;
        Sessao::detalhe::zerar();
        // The wait is a global of the client, so it has to be put back by hand. It would otherwise
        // outlive the test object's row.
        definirEsperaReenvioMs(esperaPadrao);
        // semResposta lowers this limit to 300 ms. Left that way, a slow but valid reply in a
        // later test, such as the one of over 16 MB, could be cut off.
        ApiHttp::definirTempoLimiteMs(30000);
        // Removes the functions that atualizacaoDasFalhas hooks in, so later sends do not call
        // into a finished row.
        ligarListaFalhas(nullptr, nullptr);
        AmbienteTeste::limparDados();
    }

    // Each row spells out the exact compact body. QJsonObject writes its keys in alphabetical
    // order, so the expected text follows that order too: chave_envio, dados, destino, referencia,
    // simular, teste, tipo.
    void envelopes_data()
    {
        QTest::addColumn<QString>("canal");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<ReferenciaConsulta>("referencia");
        QTest::addColumn<bool>("teste");
        QTest::addColumn<bool>("simular");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<int>("regraHoras");
        QTest::addColumn<QByteArray>("esperado");

        // The number in dados is the patient's own and differs from the one in destino, so a
        // mix-up of the two would change the bytes.
        const QByteArray wDados
            = R"("dados":{"data_iso":"2025-03-03","horario_iso":"09:05","paciente":"João","whatsapp":"5511999990000"})";
        const QByteArray eDados
            = R"("dados":{"data_iso":"2025-03-03","horario_iso":"09:05","paciente":"João","telefone":"1133334444"})";
        const QByteArray wDestino = R"("destino":"5511988887777")";
        const QByteArray eDestino = R"("destino":"joao@exemplo.com.br")";
        // Four references cover the cases: a patient alone, a patient with date and time, a
        // patient with a month, and a date without a patient.
        ReferenciaConsulta semData;
        semData.idPaciente = 7;
        ReferenciaConsulta comData = semData;
        comData.data = QDate(2025, 3, 3);
        comData.horario = QStringLiteral("9h05");
        ReferenciaConsulta mes = semData;
        mes.competencia = QStringLiteral("2025-02");
        // It has a date but no patient id. The rows that use it expect no reference at all, so a
        // date alone is not enough.
        ReferenciaConsulta nenhuma;
        nenhuma.data = QDate(2025, 3, 3);

        // A reminder needs both patient and date for its reference. With the id 7 alone the field
        // is left out, not sent half filled.
        QTest::newRow("WhatsApp reminder, patient without date: no reference")
            << "whatsapp"
            << "lembrete" << semData << false << false << "k-1" << 0
            << R"({"chave_envio":"k-1",)" + wDados + "," + wDestino + R"(,"tipo":"lembrete"})";
        QTest::newRow("WhatsApp reminder with date") << "whatsapp"
                                                     << "lembrete" << comData << false << false << "k-1" << 0
                                                     << R"({"chave_envio":"k-1",)" + wDados + "," + wDestino
                + R"(,"referencia":{"data":"2025-03-03","horario":"09:05","id_paciente":"7"},"tipo":"lembrete"})";
        // An empty key leaves out chave_envio, and a rule of 0 hours leaves out
        // cancelamento_horas, even in a confirmation.
        QTest::newRow("WhatsApp confirmation without date: no reference")
            << "whatsapp"
            << "confirmacao" << semData << false << false << "" << 0
            << "{" + wDados + "," + wDestino + R"(,"tipo":"confirmacao"})";
        // A charge is tied to a month, so here the patient is enough and competencia takes the
        // place of data and horario.
        QTest::newRow("WhatsApp charge, patient without date")
            << "whatsapp"
            << "cobranca" << mes << false << false << "" << 0
            << "{" + wDados + "," + wDestino
                + R"(,"referencia":{"competencia":"2025-02","id_paciente":"7"},"tipo":"cobranca"})";
        QTest::newRow("WhatsApp charge without patient: no reference")
            << "whatsapp"
            << "cobranca" << nenhuma << false << false << "" << 0
            << "{" + wDados + "," + wDestino + R"(,"tipo":"cobranca"})";
        // The rule of 24 hours goes inside dados as a number, while id_paciente goes as text. The
        // flags simular and teste appear only when true.
        QTest::newRow("WhatsApp test send and preview, with the rule")
            << "whatsapp"
            << "confirmacao" << comData << true << true << "k-2" << 24
            << R"({"chave_envio":"k-2","dados":{"cancelamento_horas":24,"data_iso":"2025-03-03","horario_iso":"09:05",)"
               R"("paciente":"João","whatsapp":"5511999990000"},)"
                + wDestino
                + R"(,"referencia":{"data":"2025-03-03","horario":"09:05","id_paciente":"7"},"simular":true,"teste":true,"tipo":"confirmacao"})";
        // The rule is set to 24 hours here too, but the expected dados lacks it, because only
        // confirmations carry it.
        QTest::newRow("WhatsApp preview only")
            << "whatsapp"
            << "valor_mes" << ReferenciaConsulta() << false << true << "" << 24
            << "{" + wDados + "," + wDestino + R"(,"simular":true,"tipo":"valor_mes"})";
        // Unlike the WhatsApp confirmation without a date, this one sends a reference even when it
        // is empty, and the missing patient becomes the text 0.
        QTest::newRow("e-mail confirmation always carries its reference")
            << "email"
            << "confirmacao" << ReferenciaConsulta() << false << false << "k-3" << 48
            << R"({"chave_envio":"k-3","dados":{"cancelamento_horas":48,"data_iso":"2025-03-03","horario_iso":"09:05",)"
               R"("paciente":"João","telefone":"1133334444"},)"
                + eDestino + R"(,"referencia":{"id_paciente":"0"},"tipo":"confirmacao"})";
        QTest::newRow("e-mail reminder, patient without date: no reference")
            << "email"
            << "lembrete" << semData << false << false << "" << 0
            << "{" + eDados + "," + eDestino + R"(,"tipo":"lembrete"})";
        QTest::newRow("e-mail reminder with date") << "email"
                                                   << "lembrete" << comData << false << false << "" << 0
                                                   << "{" + eDados + "," + eDestino
                + R"(,"referencia":{"data":"2025-03-03","horario":"09:05","id_paciente":"7"},"tipo":"lembrete"})";
        QTest::newRow("e-mail monthly statement of a patient")
            << "email"
            << "valor_mes" << mes << false << false << "k-4" << 0
            << R"({"chave_envio":"k-4",)" + eDados + "," + eDestino
                + R"(,"referencia":{"competencia":"2025-02","id_paciente":"7"},"tipo":"valor_mes"})";
        // Another tipo without a patient. The date in nenhuma must not bring a reference into the
        // e-mail either.
        QTest::newRow("e-mail without patient: no reference")
            << "email"
            << "inadimplencia" << nenhuma << false << false << "" << 0
            << "{" + eDados + "," + eDestino + R"(,"tipo":"inadimplencia"})";
    }
    void envelopes()
    {
        QFETCH(QString, canal);
        QFETCH(QString, tipo);
        QFETCH(ReferenciaConsulta, referencia);
        QFETCH(bool, teste);
        QFETCH(bool, simular);
        QFETCH(QString, chave);
        QFETCH(int, regraHoras);
        QFETCH(QByteArray, esperado);
        // Opened before gravarCancelamentoHoras, and new for each row, so a rule of 24 or 48 hours
        // from one row cannot show up in the next.
        QVERIFY(BancoTeste::abrirNovo());
        gravarCancelamentoHoras(regraHoras);
        // Both channels get a reply although a row uses just one. A send to the wrong path is then
        // answered and caught by the path check.
        servidor->quandoWhatsApp({ ServidorApiTeste::avisoAceito(QStringLiteral("1")) });
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("1")) });

        DadosAviso d = dadosDeExemplo();
        d.chaveEnvio = chave;
        auto c = std::make_shared<Recebido>();
        if (canal == QLatin1String("whatsapp")) {
            OpcoesEnvio o;
            o.teste = teste;
            o.simular = simular;
            enviarWhatsAppDetalhado(
                nam, token, tipo, QStringLiteral("5511988887777"), d, referencia, o, emWhatsApp(c));
        } else {
            // The e-mail call takes no options, so the teste and simular columns have no effect on
            // its rows and stay false there.
            enviarEmailDetalhado(
                nam, token, tipo, QStringLiteral("joao@exemplo.com.br"), d, emEmail(c), referencia);
        }
        QVERIFY(c->esperar());
        QCOMPARE(c->vezes, 1);
        QVERIFY(c->ok);

        const auto pedidos = servidor->pedidos();
        // Counts requests on all paths, so an extra request of any kind fails the row as well as a
        // second post.
        QCOMPARE(pedidos.size(), 1);
        const auto& p = pedidos.first();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.caminho,
            canal == QLatin1String("whatsapp") ? ServidorApiTeste::kAvisosWhatsApp
                                               : ServidorApiTeste::kAvisosEmail);
        QCOMPARE(p.cabecalho("Authorization"), ("Bearer " + token).toUtf8());
        QCOMPARE(p.cabecalho("X-Instalacao"), Sessao::idInstalacao().toLatin1());
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
        // Compared byte for byte, so key order, spacing and the choice between number and text all
        // count.
        QCOMPARE(p.corpo, esperado);
    }

    // Follows one invoice through to the server. The reply brings id N-5, and success must leave
    // both the text and the hint empty.
    void notaFiscal()
    {
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("N-5")) });
        auto c = std::make_shared<Recebido>();
        chamar(Operacao::NotaFiscal, nam, token, c);
        QVERIFY(c->esperar());
        QVERIFY(c->ok);
        QCOMPARE(c->avisoId, QStringLiteral("N-5"));
        QVERIFY(c->mensagem.isEmpty() && c->dica.isEmpty());

        QCOMPARE(servidor->pedidos().size(), 1);
        const auto p = servidor->pedidos().first();
        QCOMPARE(p.caminho, ServidorApiTeste::kAvisosEmail);
        const QJsonObject e = p.json();
        // The full list of keys: an invoice has an attachment, but no chave_envio and no
        // referencia.
        QCOMPARE(e.keys(), QStringList({ "anexo", "dados", "destino", "tipo" }));
        QCOMPARE(e.value("tipo").toString(), QStringLiteral("nota_fiscal"));
        // The inner object is written out again in compact form, so one comparison covers its
        // names, values and types.
        QCOMPARE(QJsonDocument(e.value("dados").toObject()).toJson(QJsonDocument::Compact),
            QByteArray(
                R"({"chave_acesso":"3550308","competencia":"2025-02","nota_teste":true,"numero_nfse":"123",)"
                R"("paciente":"Maria","valor_centavos":30000})"));
        const QJsonObject anexo = e.value("anexo").toObject();
        QCOMPARE(anexo.value("nome").toString(), QStringLiteral("nfse-123.pdf"));
        QCOMPARE(anexo.value("tipo").toString(), QStringLiteral("application/pdf"));

        QByteArray pdf;
        // Decodes with the base64 command and not with Qt, so the client's encoding is judged by a
        // separate decoder. A result other than 0 fails before the bytes are compared.
        QCOMPARE(FerramentasTeste::rodar(QStringLiteral("base64"), { QStringLiteral("-d") },
                     anexo.value("conteudo_base64").toString().toLatin1(), &pdf),
            0);
        QCOMPARE(pdf, notaDeExemplo().pdf);
    }

    // Refused on this computer: the answer comes before the call returns and nothing leaves.
    void semGerenciadorOuToken_data()
    {
        QTest::addColumn<Operacao>("op");
        QTest::addColumn<bool>("comGerenciador");
        // The invoice answers nao even to a refusal made on this computer, while the other calls
        // leave the hint empty.
        QTest::addColumn<QString>("dica");
        const struct {
            const char* nome;
            Operacao op;
            const char* dica;
        } ops[] = {
            { "WhatsApp detailed", Operacao::WhatsAppDetalhado, "" },
            { "WhatsApp", Operacao::WhatsApp, "" },
            { "WhatsApp confirmation", Operacao::WhatsAppConfirmacao, "" },
            { "e-mail detailed", Operacao::EmailDetalhado, "" },
            { "e-mail", Operacao::Email, "" },
            { "e-mail confirmation", Operacao::EmailConfirmacao, "" },
            { "invoice e-mail", Operacao::NotaFiscal, "nao" },
        };
        // Two rows for each of the seven calls, 14 in all.
        for (const auto& o : ops) {
            QTest::addRow("%s, no manager", o.nome) << o.op << false << QString::fromLatin1(o.dica);
            QTest::addRow("%s, no token", o.nome) << o.op << true << QString::fromLatin1(o.dica);
        }
    }
    void semGerenciadorOuToken()
    {
        QFETCH(Operacao, op);
        QFETCH(bool, comGerenciador);
        QFETCH(QString, dica);
        auto c = std::make_shared<Recebido>();
        // Exactly one thing is missing per row: a null manager comes with a good token, and a good
        // manager with an empty token. The text therefore shows which check refused the call.
        chamar(op, comGerenciador ? nam : nullptr, comGerenciador ? QString() : token, c);
        // There is no esperar before this check on purpose. Running the event loop first would let
        // a late answer pass as an immediate one.
        QCOMPARE(c->vezes, 1);
        QVERIFY(!c->ok);
        QCOMPARE(c->mensagem,
            comGerenciador ? textoSemToken() : QStringLiteral("QNetworkAccessManager não fornecido."));
        QVERIFY(c->avisoId.isEmpty());
        QCOMPARE(c->dica, dica);
        QVERIFY(!c->comConfirmacao);
        // Status 0 means that no HTTP reply was read.
        QCOMPARE(c->resultado.status, 0);
        // Time for a queued second answer or a stray request to turn up before both are ruled out.
        QTest::qWait(100);
        QCOMPARE(c->vezes, 1);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    // A key the server is still working on goes again, unchanged, until it is
    // done or six re-posts have gone.
    void chaveEmProcessamento_data()
    {
        // recusas is the number of 409 replies before the accepting one, and postagens is the
        // number of posts expected, the first one included.
        QTest::addColumn<Operacao>("op");
        QTest::addColumn<int>("recusas");
        QTest::addColumn<int>("postagens");
        QTest::addColumn<bool>("ok");
        QTest::newRow("WhatsApp, once") << Operacao::WhatsAppDetalhado << 1 << 2 << true;
        // The edge of the limit: six refusals use up the six re-posts, and the seventh post is
        // accepted.
        QTest::newRow("WhatsApp, six times") << Operacao::WhatsAppDetalhado << 6 << 7 << true;
        // The seventh post is refused as well and the client gives up, so the accepting reply that
        // is queued eighth is never asked for.
        QTest::newRow("WhatsApp, seven times") << Operacao::WhatsAppDetalhado << 7 << 7 << false;
        QTest::newRow("e-mail, seven times") << Operacao::EmailDetalhado << 7 << 7 << false;
        QTest::newRow("invoice, three times") << Operacao::NotaFiscal << 3 << 4 << true;
        QTest::newRow("invoice, seven times") << Operacao::NotaFiscal << 7 << 7 << false;
    }
    void chaveEmProcessamento()
    {
        QFETCH(Operacao, op);
        QFETCH(int, recusas);
        QFETCH(int, postagens);
        QFETCH(bool, ok);
        // With recusas at 3 the server answers 409 three times and then accepts with id 77, which
        // makes four posts.
        QList<Resposta> rs;
        for (int i = 0; i < recusas; ++i)
            rs << emProcessamento();
        rs << ServidorApiTeste::avisoAceito(QStringLiteral("77"));
        servidor->quandoSequencia("POST", caminhoDe(op), rs);
        auto c = std::make_shared<Recebido>();
        chamar(op, nam, token, c);
        QVERIFY(c->esperar());
        QTest::qWait(200); // no late re-post and no second answer
        QCOMPARE(c->vezes, 1);
        const auto pedidos = servidor->pedidos();
        QCOMPARE(pedidos.size(), postagens);
        // Each re-post must repeat the first body exactly, key included, or the server could not
        // tell that it is the same notice.
        for (const auto& p : pedidos)
            QCOMPARE(p.corpo, pedidos.first().corpo);
        QCOMPARE(c->ok, ok);
        if (ok) {
            QCOMPARE(c->avisoId, QStringLiteral("77"));
        } else {
            // Giving up is not final for the caller: the hint minutos says to try again later.
            QCOMPARE(c->mensagem, kEmProcessamento);
            QCOMPARE(c->dica, QStringLiteral("minutos"));
        }
    }

    // The schedule: a re-post waits 5 s in the program; here, shortened to
    // keep the test quick, seven posts each at least the wait after the one
    // before (less 5% for an early timer), then one answer.
    void chaveEmProcessamentoNoCompasso()
    {
        // Pins the value used in the program, since the rest of this test runs with a shorter one.
        QCOMPARE(esperaPadrao, 5000);
        const int espera = 400;
        definirEsperaReenvioMs(espera);
        // One scripted reply serves all seven posts, so the key never stops being in process and
        // the client has to reach its limit.
        servidor->quandoWhatsApp({ emProcessamento() });
        QList<qint64> chegadas;
        QElapsedTimer relogio;
        relogio.start();
        connect(servidor, &ServidorHttpTeste::pedidoRecebido, this, [&] { chegadas << relogio.elapsed(); });
        auto c = std::make_shared<Recebido>();
        chamar(Operacao::WhatsAppDetalhado, nam, token, c);
        // Six waits of 400 ms take about 2.4 s, so the 45 s only bounds a failure.
        QVERIFY(c->esperar(45000));
        QCOMPARE(chegadas.size(), 7);
        for (int i = 1; i < chegadas.size(); ++i) {
            // The gap is measured at the server and includes the time of the exchange, so only a
            // lower bound can be checked. For 400 ms less 5% it is 380 ms.
            const qint64 intervalo = chegadas[i] - chegadas[i - 1];
            QVERIFY2(intervalo >= PrazosTeste::minimoDoTimer(espera), qPrintable(QString::number(intervalo)));
        }
        QCOMPARE(c->vezes, 1);
        QCOMPARE(c->dica, QStringLiteral("minutos"));
        // The last reply's status still reaches the caller, even though the text is the client's
        // own.
        QCOMPARE(c->resultado.status, 409);
    }

    // Refusals that must end the call at once. The hint comes from the server when it sends one
    // and is otherwise empty, except for the key conflict.
    void outrasRecusasNaoVoltam_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("dica");
        QTest::newRow("409 other code") << ServidorApiTeste::erro(409, "tipo_indisponivel") << "";
        QTest::newRow("409 without code") << Resposta::json(409, {}) << "";
        QTest::newRow("409 with the server's hint")
            << ServidorApiTeste::erro(409, "x", { { "tentar_de_novo", "horas" } }) << "horas";
        QTest::newRow("422 key conflict") << ServidorApiTeste::erro(422, "chave_envio_conflito") << "nao";
        // The same key with other content can never succeed, so the client answers nao even though
        // the server said minutos.
        QTest::newRow("422 key conflict overrides the hint")
            << ServidorApiTeste::erro(422, "chave_envio_conflito", { { "tentar_de_novo", "minutos" } })
            << "nao";
        // The code alone does not bring a re-post. It has to come with status 409.
        QTest::newRow("processing key under another status")
            << ServidorApiTeste::erro(500, "chave_em_processamento") << "";
    }
    void outrasRecusasNaoVoltam()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, dica);
        // The second reply would accept the notice. A wrong re-post would therefore turn ok true
        // as well as raise the number of posts.
        servidor->quandoWhatsApp({ resposta, ServidorApiTeste::avisoAceito("1") });
        auto c = std::make_shared<Recebido>();
        chamar(Operacao::WhatsAppDetalhado, nam, token, c);
        QVERIFY(c->esperar());
        // Four times the 50 ms wait, enough for a mistaken re-post to arrive.
        QTest::qWait(200);
        QCOMPARE(servidor->pedidos().size(), 1);
        QCOMPARE(c->vezes, 1);
        QVERIFY(!c->ok);
        QCOMPARE(c->dica, dica);
    }

    // The manager goes while the post waits for the badge, while it is in
    // flight, or before a re-post. The caller still hears, once.
    void gerenciadorDestruido_data()
    {
        QTest::addColumn<Operacao>("op");
        QTest::addColumn<QString>("momento");
        // Posts that reach the notice path: none while the badge is still awaited, one in the
        // other two cases.
        QTest::addColumn<int>("postagens");
        const struct {
            const char* nome;
            Operacao op;
        } ops[] = {
            { "WhatsApp", Operacao::WhatsAppDetalhado },
            { "WhatsApp confirmation", Operacao::WhatsAppConfirmacao },
            { "e-mail", Operacao::EmailDetalhado },
            { "invoice", Operacao::NotaFiscal },
        };
        // Three moments for each of four calls, 12 rows.
        for (const auto& o : ops) {
            QTest::addRow("%s, waiting for the badge", o.nome) << o.op << "cracha" << 0;
            QTest::addRow("%s, in flight", o.nome) << o.op << "voo" << 1;
            QTest::addRow("%s, waiting to post again", o.nome) << o.op << "reenvio" << 1;
        }
    }
    void gerenciadorDestruido()
    {
        QFETCH(Operacao, op);
        QFETCH(QString, momento);
        QFETCH(int, postagens);
        // The badge request gets a manager of its own, so deleting nam hits only the notice that
        // waits for it and the badge can still arrive.
        QNetworkAccessManager namCracha;
        // A minute is far longer than the test, so no re-post can leave before the manager is
        // deleted.
        definirEsperaReenvioMs(60000);
        if (momento == QLatin1String("cracha")) {
            Sessao::detalhe::estado().nam = &namCracha;
            Resposta lenta = ServidorApiTeste::cracha();
            // The badge takes 300 ms, which leaves time to delete nam while the notice is still
            // waiting for it.
            lenta.atrasoMs = 300;
            // Both ways of getting a badge are made slow, so the test does not depend on which one
            // the session picks.
            servidor->quandoAbrir(lenta);
            servidor->quandoRenovar(lenta);
        } else {
            // No reply keeps the post in flight, while a 409 moves the call on to its wait before
            // posting again.
            servidor->quando("POST", caminhoDe(op),
                momento == QLatin1String("voo") ? Resposta::nenhuma() : emProcessamento());
        }
        auto c = std::make_shared<Recebido>();
        chamar(op, nam, token, c);
        // Any request counts: the badge request in the first case, the notice itself in the
        // others.
        QVERIFY(servidor->esperarPedidos(1));
        if (momento == QLatin1String("reenvio"))
            QTest::qWait(300); // the 409 is read and the wait has begun
        // The call must still be open here, or deleting the manager would prove nothing.
        QCOMPARE(c->vezes, 0);
        delete nam;
        nam = nullptr;
        QVERIFY(c->esperar());
        // Longer than the 300 ms of the badge, so its reply arrives after the manager is gone. A
        // post or a second answer set off by it would be seen.
        QTest::qWait(400);
        QCOMPARE(c->vezes, 1);
        QVERIFY(!c->ok);
        QCOMPARE(c->mensagem, kCancelado);
        QCOMPARE(c->dica, QStringLiteral("minutos"));
        // Counts the notice path only, because in the badge case the server has other requests
        // too.
        QCOMPARE(servidor->pedidosPara(caminhoDe(op)).size(), postagens);
    }

    // A relay that takes the post and never answers: the post still ends.
    void semResposta_data()
    {
        QTest::addColumn<Operacao>("op");
        QTest::newRow("WhatsApp") << Operacao::WhatsAppDetalhado;
        QTest::newRow("WhatsApp confirmation") << Operacao::WhatsAppConfirmacao;
        QTest::newRow("e-mail") << Operacao::EmailDetalhado;
        QTest::newRow("invoice") << Operacao::NotaFiscal;
    }
    void semResposta()
    {
        QFETCH(Operacao, op);
        // Must be lowered before the call starts. It ends the post after 300 ms, well inside the 5
        // s that esperar allows.
        ApiHttp::definirTempoLimiteMs(300);
        servidor->quando("POST", caminhoDe(op), Resposta::nenhuma());
        auto c = std::make_shared<Recebido>();
        chamar(op, nam, token, c);
        QVERIFY(c->esperar(5000));
        QCOMPARE(c->vezes, 1);
        QVERIFY(!c->ok);
        QCOMPARE(c->dica, QStringLiteral("minutos"));
        // Only the beginning is compared, since the rest depends on the network error reported.
        QVERIFY2(
            c->mensagem.startsWith(QStringLiteral("Sem conexão com o servidor")), qPrintable(c->mensagem));
        // A timeout is not posted again by the client. The hint minutos leaves that to the caller.
        QCOMPARE(servidor->pedidos().size(), 1);
    }

    // The replies in each row are given in order: the first answers the confirmation, the second
    // the reminder that may replace it.
    void confirmacaoWhatsApp_data()
    {
        QTest::addColumn<QList<Resposta>>("respostas");
        QTest::addColumn<int>("postagens");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("comConfirmacao");
        QTest::addColumn<QString>("avisoId");
        QTest::addColumn<QString>("dica");
        QTest::newRow("taken") << QList<Resposta> { ServidorApiTeste::avisoAceito("10") } << 1 << true << true
                               << "10"
                               << "";
        // Status 409 with this code makes the client send a plain reminder. The call then succeeds
        // with id 11, but comConfirmacao is false.
        QTest::newRow("no confirmation model: plain reminder")
            << QList<Resposta> { ServidorApiTeste::erro(409, "confirmacao_nao_configurada"),
                   ServidorApiTeste::avisoAceito("11") }
            << 2 << true << false << "11"
            << "";
        // When both posts fail, the id and the hint come from the second reply: the number 12 is
        // read as text, and the hint is horas.
        QTest::newRow("no confirmation model, reminder fails too")
            << QList<Resposta> { ServidorApiTeste::erro(409, "confirmacao_nao_configurada"),
                   ServidorApiTeste::erro(
                       503, "whatsapp_indisponivel", { { "aviso_id", 12 }, { "tentar_de_novo", "horas" } }) }
            << 2 << false << false << "12"
            << "horas";
        // With 422 the same code is an ordinary failure, so there is one post, and its id 13 is
        // still handed over.
        QTest::newRow("same code under another status: no fallback")
            << QList<Resposta> { ServidorApiTeste::erro(
                   422, "confirmacao_nao_configurada", { { "aviso_id", "13" } }) }
            << 1 << false << false << "13"
            << "";
        QTest::newRow("other failure")
            << QList<Resposta> { ServidorApiTeste::erro(500, "x", { { "tentar_de_novo", "minutos" } }) } << 1
            << false << false << ""
            << "minutos";
    }
    void confirmacaoWhatsApp()
    {
        QFETCH(QList<Resposta>, respostas);
        QFETCH(int, postagens);
        QFETCH(bool, ok);
        QFETCH(bool, comConfirmacao);
        QFETCH(QString, avisoId);
        QFETCH(QString, dica);
        servidor->quandoWhatsApp(respostas);
        // The date is needed as well as the patient, since a WhatsApp confirmation without one
        // leaves out the reference that is checked below.
        ReferenciaConsulta r;
        r.idPaciente = 7;
        r.data = QDate(2025, 3, 3);
        auto c = std::make_shared<Recebido>();
        chamar(Operacao::WhatsAppConfirmacao, nam, token, c, dadosDeExemplo(), r);
        QVERIFY(c->esperar());
        QTest::qWait(100);
        QCOMPARE(c->vezes, 1);
        QCOMPARE(c->ok, ok);
        QCOMPARE(c->comConfirmacao, comConfirmacao);
        QCOMPARE(c->avisoId, avisoId);
        QCOMPARE(c->dica, dica);
        // The text is empty exactly when the call succeeded, so a failure always has something to
        // show.
        QCOMPARE(c->mensagem.isEmpty(), ok);

        const auto pedidos = servidor->pedidos();
        QCOMPARE(pedidos.size(), postagens);
        const QJsonObject primeiro = pedidos.first().json();
        QCOMPARE(primeiro.value("tipo").toString(), QStringLiteral("confirmacao"));
        QCOMPARE(primeiro.value("chave_envio").toString(), QStringLiteral("k-1"));
        QVERIFY(primeiro.contains("referencia"));
        // The fallback is a notice of another kind, so it goes without the key k-1 and without the
        // reference, while the data and the recipient stay the same.
        if (postagens == 2) {
            const QJsonObject segundo = pedidos.at(1).json();
            QCOMPARE(segundo.value("tipo").toString(), QStringLiteral("lembrete"));
            QVERIFY(!segundo.contains("referencia"));
            QVERIFY(!segundo.contains("chave_envio"));
            QCOMPARE(segundo.value("dados"), primeiro.value("dados"));
            QCOMPARE(segundo.value("destino"), primeiro.value("destino"));
        }
    }

    // Replies of every shape the relay might give, read by each channel.
    void respostas_data()
    {
        QTest::addColumn<Operacao>("op");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("avisoId");
        QTest::addColumn<QString>("dica");
        const Operacao W = Operacao::WhatsAppDetalhado;
        const Operacao E = Operacao::EmailDetalhado;
        const Operacao N = Operacao::NotaFiscal;
        const QString limite = QStringLiteral(
            "Limite de avisos por hora atingido. Os restantes serão tentados na próxima abertura.");

        // The id may come as a number or as text. Here 981 must reach the caller as the text 981.
        QTest::newRow("WhatsApp taken, number id")
            << W << Resposta::json(200, { { "ok", true }, { "aviso_id", 981 } }) << true << ""
            << "981"
            << "";
        // Status 200 is not enough without ok set to true. The id is still read, so the failed
        // notice can be named.
        QTest::newRow("WhatsApp 200 without ok")
            << W << Resposta::json(200, { { "aviso_id", "5" } }) << false << "Erro no servidor (código 200)."
            << "5"
            << "";
        // A page from something between client and server: the text comes from the status alone,
        // and none of the HTML is shown.
        QTest::newRow("WhatsApp HTML") << W << Resposta::texto(502, "<html><b>Bad Gateway</b></html>")
                                       << false << "Erro no servidor (código 502)."
                                       << ""
                                       << "";
        // Valid JSON, but the outer value is an array, so the ok inside it must not count.
        QTest::newRow("WhatsApp array")
            << W << Resposta::texto(200, R"([{"ok":true}])") << false << "Erro no servidor (código 200)."
            << ""
            << "";
        QTest::newRow("WhatsApp empty")
            << W << Resposta::texto(500, "") << false << "Erro no servidor (código 500)."
            << ""
            << "";
        QTest::newRow("WhatsApp 401")
            << W << Resposta::json(401, {}) << false
            << "O servidor do Orvela da Dolvek não aceitou o acesso deste computador (token ausente ou "
               "inválido). Os avisos só voltam a sair quando o acesso for refeito."
            << ""
            << "";
        QTest::newRow("WhatsApp 429")
            << W << Resposta::json(429, { { "tentar_de_novo", "horas" } }) << false << limite << ""
            << "horas";
        // The motive changes two things: the text sends the user to support, and the server's
        // minutos becomes nao, because trying again would not help.
        QTest::newRow("WhatsApp new practice")
            << W
            << ServidorApiTeste::erro(429, "muitos_avisos",
                   { { "motivo", "consultorio_novo" }, { "tentar_de_novo", "minutos" } })
            << false
            << "Limite de avisos do consultório novo atingido. Para liberar, fale com o suporte do Orvela."
            << ""
            << "nao";
        // Values of the wrong type count as absent: the text sim is not true, an array is not an
        // id, and a number is not an error code.
        QTest::newRow("WhatsApp wrong types")
            << W << Resposta::json(200, { { "ok", "sim" }, { "aviso_id", QJsonArray { 1 } }, { "erro", 3 } })
            << false << "Erro no servidor (código 200)."
            << ""
            << "";

        QTest::newRow("e-mail taken") << E << ServidorApiTeste::avisoAceito("E-1") << true << ""
                                      << "E-1"
                                      << "";
        QTest::newRow("e-mail refused with id and hint")
            << E
            << ServidorApiTeste::erro(
                   502, "smtp_recusou", { { "aviso_id", 44 }, { "tentar_de_novo", "horas" } })
            << false << "O servidor de e-mail recusou a mensagem."
            << "44"
            << "horas";
        QTest::newRow("e-mail not JSON")
            << E << Resposta::texto(200, "ok") << false << "Erro no servidor (código 200)."
            << ""
            << "";
        // A 413 has a special text only for the invoice, where the PDF can be the cause.
        QTest::newRow("e-mail 413 keeps the general text")
            << E << Resposta::json(413, {}) << false << "Erro no servidor (código 413)."
            << ""
            << "";
        // The motive turns horas into nao here too, although the text stays the general one for
        // status 403.
        QTest::newRow("e-mail new practice")
            << E << Resposta::json(403, { { "motivo", "consultorio_novo" }, { "tentar_de_novo", "horas" } })
            << false << "Erro no servidor (código 403)."
            << ""
            << "nao";

        QTest::newRow("invoice taken") << N << ServidorApiTeste::avisoAceito("N-1") << true << ""
                                       << "N-1"
                                       << "";
        // Without a hint from the server, the invoice derives one from the status: 503 gives
        // minutos, 404 gives nao and 429 gives minutos. The WhatsApp and e-mail calls leave it
        // empty.
        QTest::newRow("invoice 503: minutes")
            << N << Resposta::json(503, {}) << false << "Erro no servidor (código 503)."
            << ""
            << "minutos";
        QTest::newRow("invoice 404: never")
            << N << Resposta::json(404, {}) << false << "Erro no servidor (código 404)."
            << ""
            << "nao";
        QTest::newRow("invoice 429: minutes") << N << Resposta::json(429, {}) << false << limite << ""
                                              << "minutos";
        // The server's own hint wins over the one derived from the status, so this 404 gives horas
        // and not nao.
        QTest::newRow("invoice server's hint") << N << Resposta::json(404, { { "tentar_de_novo", "horas" } })
                                               << false << "Erro no servidor (código 404)."
                                               << ""
                                               << "horas";
        // The motive in turn wins over the status: a bare 503 gives minutos, and with the motive
        // it gives nao.
        QTest::newRow("invoice new practice")
            << N << Resposta::json(503, { { "motivo", "consultorio_novo" } }) << false
            << "Erro no servidor (código 503)."
            << ""
            << "nao";
        QTest::newRow("invoice 413") << N << Resposta::json(413, { { "aviso_id", "9" } }) << false
                                     << "O PDF da nota ficou grande demais para enviar por e-mail."
                                     << "9"
                                     << "nao";
        // The status alone decides the text here, so a body that is not JSON changes only the id,
        // which stays empty.
        QTest::newRow("invoice 413 as HTML") << N << Resposta::texto(413, "<html>too large</html>") << false
                                             << "O PDF da nota ficou grande demais para enviar por e-mail."
                                             << ""
                                             << "nao";
        // A 400 is told apart by detalhes: a mention of the attachment blames the PDF, and the
        // next row's mention of tipo blames the server's version.
        QTest::newRow("invoice 400 about the attachment")
            << N
            << ServidorApiTeste::erro(400, "payload_invalido", { { "detalhes", "anexo.conteudo_base64" } })
            << false << "O servidor recusou o PDF da nota (grande demais ou não é um PDF válido)."
            << ""
            << "nao";
        QTest::newRow("invoice 400 about the kind")
            << N
            << ServidorApiTeste::erro(
                   400, "payload_invalido", { { "detalhes", QJsonObject { { "tipo", "nota_fiscal" } } } })
            << false
            << "O servidor do Orvela da Dolvek não aceitou o e-mail de nota fiscal (falta atualizar o "
               "servidor)."
            << ""
            << "nao";
    }
    void respostas()
    {
        QFETCH(Operacao, op);
        QFETCH(Resposta, resposta);
        QFETCH(bool, ok);
        QFETCH(QString, mensagem);
        QFETCH(QString, avisoId);
        QFETCH(QString, dica);
        servidor->quando("POST", caminhoDe(op), resposta);
        auto c = std::make_shared<Recebido>();
        chamar(op, nam, token, c);
        QVERIFY(c->esperar());
        QCOMPARE(c->vezes, 1);
        QCOMPARE(c->ok, ok);
        QCOMPARE(c->mensagem, mensagem);
        QCOMPARE(c->avisoId, avisoId);
        QCOMPARE(c->dica, dica);
    }

    // The body is well-formed JSON with ok set to true, so only the size limit can make this call
    // fail.
    void respostaEnorme()
    {
        // The filler alone is 1024 bytes over the limit, before the JSON around it is counted.
        servidor->quandoWhatsApp({ Resposta::texto(200,
            "{\"ok\":true,\"x\":\"" + QByteArray(int(ApiHttp::kMaxCorpoResposta) + 1024, 'a') + "\"}") });
        auto c = std::make_shared<Recebido>();
        chamar(Operacao::WhatsAppDetalhado, nam, token, c);
        // A longer wait than usual, because the server has to send more than 16 MB first.
        QVERIFY(c->esperar(15000));
        QCOMPARE(c->vezes, 1);
        QVERIFY(!c->ok);
        QCOMPARE(c->mensagem, QStringLiteral("A resposta do servidor é grande demais (mais de 16 MB)."));
    }

    // A real send that names a notice asks the failure list to look again
    // when it failed or when the list already holds failures.
    void atualizacaoDasFalhas_data()
    {
        QTest::addColumn<Operacao>("op");
        QTest::addColumn<bool>("teste");
        QTest::addColumn<bool>("simular");
        QTest::addColumn<Resposta>("resposta");
        // falhas is the number of failures the list says it holds, and pede tells whether a
        // refresh is expected.
        QTest::addColumn<int>("falhas");
        QTest::addColumn<bool>("pede");
        const Resposta aceito = ServidorApiTeste::avisoAceito("3");
        const Resposta recusado = ServidorApiTeste::erro(500, "meta_recusou", { { "aviso_id", 3 } });
        const Operacao W = Operacao::WhatsAppDetalhado;
        QTest::newRow("taken, empty list") << W << false << false << aceito << 0 << false;
        QTest::newRow("taken, list with failures") << W << false << false << aceito << 2 << true;
        QTest::newRow("failed with id") << W << false << false << recusado << 0 << true;
        // Without an id there is no notice to look up, so nothing is asked even though the list
        // already holds 3 failures.
        QTest::newRow("failed without id")
            << W << false << false << ServidorApiTeste::erro(500, "meta_recusou") << 3 << false;
        // Failure is judged by the HTTP status here. A 200 without ok and with an empty list asks
        // for nothing, although the caller is told it failed.
        QTest::newRow("200 ok false with id, empty list")
            << W << false << false << Resposta::json(200, { { "aviso_id", "3" } }) << 0 << false;
        // Test sends and previews never ask, even with a refusal that has an id and 2 failures in
        // the list.
        QTest::newRow("test send") << W << true << false << recusado << 2 << false;
        QTest::newRow("preview") << W << false << true << recusado << 2 << false;
        QTest::newRow("e-mail failed with id")
            << Operacao::EmailDetalhado << false << false << recusado << 0 << true;
        QTest::newRow("invoice taken, list with failures")
            << Operacao::NotaFiscal << false << false << aceito << 1 << true;
        QTest::newRow("invoice taken, empty list")
            << Operacao::NotaFiscal << false << false << aceito << 0 << false;
    }
    void atualizacaoDasFalhas()
    {
        QFETCH(Operacao, op);
        QFETCH(bool, teste);
        QFETCH(bool, simular);
        QFETCH(Resposta, resposta);
        QFETCH(int, falhas);
        QFETCH(bool, pede);
        // Shared with the hook, which stays connected until cleanup and so outlives this
        // function's own variables.
        auto pedidos = std::make_shared<int>(0);
        // The first function tells the client how many failures the list holds. The second is its
        // request to refresh, and here it only counts.
        ligarListaFalhas([falhas] { return falhas; }, [pedidos] { ++*pedidos; });
        servidor->quando("POST", caminhoDe(op), resposta);
        auto c = std::make_shared<Recebido>();
        if (op == Operacao::WhatsAppDetalhado) {
            OpcoesEnvio o;
            o.teste = teste;
            o.simular = simular;
            // Called directly because chamar always sends default options, and these rows need
            // teste and simular.
            enviarWhatsAppDetalhado(nam, token, "cobranca", "5511988887777", dadosDeExemplo(),
                ReferenciaConsulta(), o, emWhatsApp(c));
        } else {
            chamar(op, nam, token, c);
        }
        QVERIFY(c->esperar());
        // Checked as soon as the answer is in, so the refresh must have been asked for by then,
        // and once only.
        QCOMPARE(*pedidos, pede ? 1 : 0);
    }
};

// The include of the .moc file after this line is needed because a class with Q_OBJECT is defined
// in a .cpp file, so its generated code has to be compiled here.
ORVELA_TESTE_MAIN(TesteApiAvisos)
#include "tst_apiavisos.moc"
