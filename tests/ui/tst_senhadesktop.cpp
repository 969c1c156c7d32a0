// The desktop-password reset against the loopback stand-in of the maker's
// server, driven through its pages as a user would: the three calls in order
// with their bodies and token, every refusal with its text and page, and a
// stored pair that changes only when the whole way succeeded.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Modal.h"
#include "support/RegistroLog.h"
#include "support/ServidorApiTeste.h"
#include "support/Telas.h"

#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "ui/AuthSistema.h"
#include "ui/Caixa.h"
#include "ui/DolvekAcesso.h"
#include "ui/LoginDialog.h"
#include "ui/SenhaDesktopDialog.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using Resposta = ServidorHttpTeste::Resposta;
using DolvekAcesso::SenhaDesktopDialog;
using Telas::botao;

namespace {

// The same values go into the server's prepared answers, the typed fields and the assertions, so a
// step that drops or changes one of them shows as a mismatch. The complete run also looks for the
// code, the password and the authorization in the log.
const QString kToken = QStringLiteral("tok-redef-123");
const QString kCodigo = QStringLiteral("481516");
const QString kAutorizacao = QStringLiteral("aut-xyz-789");
const QString kNovaSenha = QStringLiteral("nova senha 42");
const QString kSuporte = QStringLiteral("Fale com o suporte: suporte@orvela.com.br.");

// Searches the whole widget tree by object name. findChild gives null when the name or the type T
// does not match, and the callers use the result unchecked, so a name here and the object name in
// the dialog must change together.
template <class T> T* campo(QWidget* d, const char* nome)
{
    return d->findChild<T*>(QString::fromLatin1(nome));
}

// Index in the stacked widget: 0 asks for the code to be sent, 1 takes the code, 2 takes the login
// and the new password.
int pagina(QWidget* d)
{
    return campo<QStackedWidget>(d, "paginas")->currentIndex();
}

// isVisibleTo(d) tells whether the label would show with d shown, so text left in a hidden label
// counts as no failure and reads as an empty string.
QString falha(QWidget* d)
{
    QLabel* l = campo<QLabel>(d, "falha");
    return l->isVisibleTo(d) ? l->text() : QString();
}

// Page 0 -> 1 -> 2 -> concluded, stopping after step `ate` (0, 1 or 2).
void avancar(QWidget* d, int ate, const QString& codigo = kCodigo)
{
    botao(d, QStringLiteral("Enviar o código"))->click();
    // click() runs the slot at once, and the answer has been handled when it returns, so the page
    // can be read here. After a refusal the walk stops where the dialog landed, leaving page and
    // failure text for the caller to read.
    if (ate < 1 || pagina(d) != 1)
        return;
    campo<QLineEdit>(d, "codigo")->setText(codigo);
    botao(d, QStringLiteral("Confirmar o código"))->click();
    if (ate < 2 || pagina(d) != 2)
        return;
    // The blanks are deliberate: the tests later verify the login as "beto", which holds when the
    // dialog trims it before storing.
    campo<QLineEdit>(d, "login")->setText(QStringLiteral(" beto "));
    campo<QLineEdit>(d, "senha")->setText(kNovaSenha);
    campo<QLineEdit>(d, "confirmacao")->setText(kNovaSenha);
    botao(d, QStringLiteral("Redefinir a senha"))->click();
}

// A negative status stands for a server that gives no answer; the table of refusals uses -1 for
// that row.
Resposta resposta(int status, const QByteArray& corpo)
{
    if (status < 0)
        return Resposta::nenhuma();
    return Resposta::texto(status, corpo);
}

// Checks the pair that init() stores. True after a failed or cancelled reset means nothing was
// overwritten.
bool parAntigoVale()
{
    return AuthSistema::verificar(QStringLiteral("ana"), QStringLiteral("antiga"));
}

} // namespace

// Tests that walk the dialog register their clicks with aoAbrirModal before opening it, because
// abrir() returns once the dialog has closed. What the handler sees is copied into locals captured
// by reference and mostly compared afterwards: a QCOMPARE failing inside a lambda leaves that
// lambda alone, not the test function.
class TesteSenhaDesktop : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;

    // Leaves out other traffic, such as the call that takes the badge, and keeps the order of
    // arrival, so index 0, 1 and 2 are the request, the confirmation and the conclusion.
    QList<ServidorHttpTeste::Pedido> pedidosDeSenha() const
    {
        QList<ServidorHttpTeste::Pedido> r;
        const auto todos = servidor->pedidos();
        for (const auto& p : todos)
            if (p.caminho.startsWith(QStringLiteral("/v1/consultorio/senha/")))
                r << p;
        return r;
    }

private slots:
    // Qt Test runs this before each test function and before each data row, so a row starts with
    // the pair ana / antiga stored, a new server and no boxes recorded, whatever the previous row
    // did.
    void init()
    {
        QVERIFY(DbLocal::abrir());
        QVERIFY(AuthSistema::definirLoginSenha(QStringLiteral("ana"), QStringLiteral("antiga")));
        Sessao::detalhe::zerar();
        // The silent server waits this out; a real answer, even a delayed one
        // on a loaded machine, comes well within it.
        ApiHttp::definirTempoLimiteMs(3000);
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        ServidorApiTeste::usarToken(kToken);
        // Some tests blank a field of the module's configuration and do not put it back; setting
        // it up again here keeps that from reaching the next test.
        AuthSistema::configurarModuloAcesso();
        // Tests compare the exact number of boxes shown, so one left from an earlier test would
        // spoil the count.
        Caixa::limpar();
    }

    // Runs after a failed test too, so the server and the data go away even when an assertion
    // returned early. The pointer is nulled because init() creates the next server.
    void cleanup()
    {
        Sessao::detalhe::zerar();
        delete servidor;
        servidor = nullptr;
        AmbienteTeste::limparDados();
    }

    // Does its own clicks instead of using avancar(), since it must read the text of page 1 and
    // the login offered on page 2 before moving on.
    void redefinicaoCompleta()
    {
        // Created before the first request, so that what the whole walk logs can be searched at
        // the end.
        RegistroLog log;
        servidor->concederRedefinicao(QStringLiteral("an**@exemplo.com"), kAutorizacao);
        QString textoPagina1;
        QString loginInicial;
        aoAbrirModal([&](QWidget* d) {
            botao(d, QStringLiteral("Enviar o código"))->click();
            textoPagina1 = campo<QLabel>(d, "textoCodigo")->text();
            campo<QLineEdit>(d, "codigo")->setText(kCodigo);
            botao(d, QStringLiteral("Confirmar o código"))->click();
            // Read before it is overwritten: the field comes filled with the stored login, "ana".
            loginInicial = campo<QLineEdit>(d, "login")->text();
            campo<QLineEdit>(d, "login")->setText(QStringLiteral(" beto "));
            campo<QLineEdit>(d, "senha")->setText(kNovaSenha);
            campo<QLineEdit>(d, "confirmacao")->setText(kNovaSenha);
            botao(d, QStringLiteral("Redefinir a senha"))->click();
        });
        QVERIFY(SenhaDesktopDialog::abrir(nullptr));

        QCOMPARE(textoPagina1,
            QStringLiteral("Enviamos um código para <b>an**@exemplo.com</b>.<br>Digite-o abaixo (vale 10 "
                           "minutos; são 5 tentativas)."));
        QCOMPARE(loginInicial, QStringLiteral("ana"));

        // The badge is taken here first, then the three steps.
        const auto todos = servidor->pedidos();
        QVERIFY(!todos.isEmpty());
        QCOMPARE(todos.first().caminho, ServidorApiTeste::kAbrir);
        const auto passos = pedidosDeSenha();
        // Also guards the loop below, which indexes passos from 0 to 2.
        QCOMPARE(passos.size(), 3);
        const QStringList caminhos = { ServidorApiTeste::kSenhaSolicitar, ServidorApiTeste::kSenhaConfirmar,
            ServidorApiTeste::kSenhaConcluir };
        // Whole objects are compared, so an extra field fails too. The request carries an empty
        // object, the confirmation just the code and the conclusion just the authorization: the
        // new password is not sent to the server in any of them.
        const QList<QJsonObject> corpos
            = { QJsonObject(), QJsonObject { { QStringLiteral("codigo"), kCodigo } },
                  QJsonObject { { QStringLiteral("autorizacao"), kAutorizacao } } };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(passos[i].metodo, QByteArray("POST"));
            QCOMPARE(passos[i].caminho, caminhos[i]);
            QCOMPARE(passos[i].json(), corpos[i]);
            QCOMPARE(passos[i].cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        }

        // The new pair (login trimmed) replaced the old one.
        QVERIFY(AuthSistema::verificar(QStringLiteral("beto"), kNovaSenha));
        QVERIFY(!parAntigoVale());
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Senha redefinida"));
        QCOMPARE(caixas.first().texto,
            QStringLiteral(
                "A senha de acesso ao Orvela foi redefinida.\n\nA senha do Prontuário não mudou."));

        for (const QString& segredo : { kCodigo, kNovaSenha, kAutorizacao })
            QVERIFY2(!log.contem(segredo), qPrintable(segredo));
    }

    // etapa is the step that gets the prepared answer (0 request, 1 confirmation, 2 conclusion),
    // and the steps before it succeed. paginaFinal is where the dialog must then stand: in the 410
    // row the walk reaches page 1 and is sent back to 0.
    void respostasDeErro_data()
    {
        QTest::addColumn<int>("etapa");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("paginaFinal");
        QTest::addColumn<QString>("texto");

        QTest::newRow("pedido: erro sem texto")
            << 0 << 500 << QByteArray("{}") << 0
            << "Não foi possível enviar o código (erro 500). Tente de novo.";
        QTest::newRow("pedido: sem resposta")
            << 0 << -1 << QByteArray() << 0
            << "Sem resposta do servidor. Confira a internet e tente de novo.";
        // The server's own message wins over the text for a known error code, with its outer
        // blanks trimmed. The 401 row below has the same code and no message, and gets the
        // dialog's own text.
        QTest::newRow("pedido: mensagem do servidor preferida")
            << 0 << 404 << QByteArray(R"({"mensagem":"  Cadastro sem e-mail.  ","erro":"token_ausente"})")
            << 0 << "Cadastro sem e-mail.";
        QTest::newRow("pedido: consultório não aberto")
            << 0 << 403 << QByteArray(R"({"erro":"sessao_nao_ativa"})") << 0
            << "Este computador não está com o consultório aberto. Feche esta janela e tente de novo.";
        QTest::newRow("pedido: sem token no servidor")
            << 0 << 401 << QByteArray(R"({"erro":"token_ausente"})") << 0
            << QStringLiteral("Este computador não tem acesso ao servidor do Orvela. ") + kSuporte;
        // A 404 with neither message nor error code is taken as a server without this feature, so
        // it gets its own text instead of the generic one with the number.
        QTest::newRow("pedido: servidor sem o recurso")
            << 0 << 404 << QByteArray("{}") << 0
            << QStringLiteral("O servidor do Orvela ainda não tem a redefinição da senha. ") + kSuporte;
        QTest::newRow("código: vencido")
            << 1 << 410 << QByteArray("{}") << 0 << "Não foi possível confirmar o código (erro 410).";
        // This row and the next share status and text but not the page: with the tries used up the
        // code is of no more use and the user goes back to page 0, while another kind of 429
        // leaves page 1 open for a new try.
        QTest::newRow("código: tentativas esgotadas")
            << 1 << 429 << QByteArray(R"({"erro":"tentativas_esgotadas"})") << 0
            << "Não foi possível confirmar o código (erro 429).";
        QTest::newRow("código: 429 de outro tipo") << 1 << 429 << QByteArray(R"({"erro":"devagar"})") << 1
                                                   << "Não foi possível confirmar o código (erro 429).";
        // Status 200 is not enough: without an authorization the last step would have nothing to
        // send, so this counts as a refusal.
        QTest::newRow("código: 200 sem autorização")
            << 1 << 200 << QByteArray("{}") << 1 << "Não foi possível confirmar o código (erro 200).";
        QTest::newRow("código: servidor sem o recurso")
            << 1 << 404 << QByteArray("{}") << 0
            << QStringLiteral("O servidor do Orvela ainda não tem a redefinição da senha. ") + kSuporte;
        // An expired authorization cannot be retried, so the user starts again at page 0. The 500
        // in the next row stays on page 2, where the same authorization can be sent again.
        QTest::newRow("conclusão: autorização vencida")
            << 2 << 401 << QByteArray("{}") << 0 << "A confirmação venceu. Peça um código novo.";
        QTest::newRow("conclusão: erro do servidor")
            << 2 << 500 << QByteArray("{}") << 2 << "Não foi possível concluir (erro 500). Tente de novo.";
        QTest::newRow("conclusão: servidor sem o recurso")
            << 2 << 404 << QByteArray("{}") << 2
            << QStringLiteral("O servidor do Orvela ainda não tem a redefinição da senha. ") + kSuporte;
    }

    void respostasDeErro()
    {
        QFETCH(int, etapa);
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(int, paginaFinal);
        QFETCH(QString, texto);

        // Prepares success for all three steps first; the answer set below then replaces the one
        // for the step under test. The other order would put the success back over the refusal.
        servidor->concederRedefinicao(QStringLiteral("an**@exemplo.com"), kAutorizacao);
        const QString caminhos[] = { ServidorApiTeste::kSenhaSolicitar, ServidorApiTeste::kSenhaConfirmar,
            ServidorApiTeste::kSenhaConcluir };
        servidor->quando("POST", caminhos[etapa], resposta(status, corpo));

        int paginaVista = -1;
        QString textoVisto;
        // A value the field cannot hold by accident: if the handler did not run, the comparison
        // with an empty string fails instead of passing. The -1 for the page serves the same end.
        QString codigoDepois = QStringLiteral("?");
        aoAbrirModal([&](QWidget* d) {
            avancar(d, etapa);
            paginaVista = pagina(d);
            textoVisto = falha(d);
            codigoDepois = campo<QLineEdit>(d, "codigo")->text();
            botao(d, QStringLiteral("Cancelar"))->click();
        });
        QVERIFY(!SenhaDesktopDialog::abrir(nullptr));

        QCOMPARE(paginaVista, paginaFinal);
        QCOMPARE(textoVisto, texto);
        if (paginaFinal == 1)
            QCOMPARE(codigoDepois, QString()); // cleared for a new try
        // Holds for refusals of the last step as well, where the new pair was already typed in: it
        // is stored after the server accepts, not before.
        QVERIFY(parAntigoVale());
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // The server's own text is shown as it came, never read as markup.
    void mensagemDoServidorMostradaComoTexto()
    {
        const QString mensagem = QStringLiteral("<b>Cadastro</b> suspenso <img src=\"x\">");
        servidor->quando("POST", ServidorApiTeste::kSenhaSolicitar,
            Resposta::json(403, { { QStringLiteral("mensagem"), mensagem } }));
        QString texto;
        Qt::TextFormat formato = Qt::AutoText;
        aoAbrirModal([&](QWidget* d) {
            avancar(d, 0);
            texto = falha(d);
            formato = campo<QLabel>(d, "falha")->textFormat();
            botao(d, QStringLiteral("Cancelar"))->click();
        });
        QVERIFY(!SenhaDesktopDialog::abrir(nullptr));
        QCOMPARE(texto, mensagem);
        // text() returns the same string whether or not the label renders the tags, so the
        // comparison above cannot tell the two apart; the format can.
        QCOMPARE(formato, Qt::PlainText);
    }

    // The conclusion answers 503 and then 200. avancar() ends on page 2 with the refusal, and the
    // second click must succeed without a new code.
    void conclusaoRecusadaGuardaAAutorizacao()
    {
        servidor->concederRedefinicao(QStringLiteral("x"), kAutorizacao);
        servidor->quandoSequencia(
            "POST", ServidorApiTeste::kSenhaConcluir, { Resposta::json(503, {}), Resposta::json(200, {}) });
        aoAbrirModal([&](QWidget* d) {
            avancar(d, 2);
            botao(d, QStringLiteral("Redefinir a senha"))->click();
        });
        QVERIFY(SenhaDesktopDialog::abrir(nullptr));
        const auto passos = pedidosDeSenha();
        // One request, one confirmation and two conclusions. Starting over would have added more
        // calls, and index 3 is the repeated conclusion.
        QCOMPARE(passos.size(), 4);
        QCOMPARE(passos[3].json().value(QStringLiteral("autorizacao")).toString(), kAutorizacao);
        QVERIFY(AuthSistema::verificar(QStringLiteral("beto"), kNovaSenha));
    }

    void codigoIncompletoNaoEEnviado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::newRow("cinco números") << "12345";
        // Six characters but five digits, so a check on length alone would let it through.
        QTest::newRow("seis com um espaço") << "123 45";
        QTest::newRow("nada") << "";
    }

    void codigoIncompletoNaoEEnviado()
    {
        QFETCH(QString, digitado);
        servidor->concederRedefinicao(QStringLiteral("x"), kAutorizacao);
        QString texto;
        int paginaVista = -1;
        aoAbrirModal([&](QWidget* d) {
            botao(d, QStringLiteral("Enviar o código"))->click();
            // Typed key by key, so the characters go through the field's own input handling, which
            // setText would bypass.
            QTest::keyClicks(campo<QLineEdit>(d, "codigo"), digitado);
            botao(d, QStringLiteral("Confirmar o código"))->click();
            texto = falha(d);
            paginaVista = pagina(d);
            botao(d, QStringLiteral("Cancelar"))->click();
        });
        QVERIFY(!SenhaDesktopDialog::abrir(nullptr));
        QCOMPARE(texto, QStringLiteral("Digite os 6 números do código."));
        QCOMPARE(paginaVista, 1);
        // The check happens before any call, so an incomplete code does not use up one of the
        // user's tries at the server.
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kSenhaConfirmar).isEmpty());
    }

    void camposDaNovaSenha_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<QString>("texto");
        // Blank rather than empty: the login is judged after trimming. The passwords match, so the
        // login is the sole reason for the refusal.
        QTest::newRow("login em branco") << "  "
                                         << "a"
                                         << "a"
                                         << "Informe o login.";
        QTest::newRow("senha vazia") << "beto"
                                     << ""
                                     << ""
                                     << "Informe a nova senha.";
        // Unlike the login, the password is not trimmed: "abc" and "abc " are different.
        QTest::newRow("confirmação com espaço a mais") << "beto"
                                                       << "abc"
                                                       << "abc "
                                                       << "A senha e a confirmação não coincidem.";
    }

    void camposDaNovaSenha()
    {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(QString, confirmacao);
        QFETCH(QString, texto);
        servidor->concederRedefinicao(QStringLiteral("x"), kAutorizacao);
        QString visto;
        aoAbrirModal([&](QWidget* d) {
            // Stops on page 2 with its fields untouched, ready for the values of the row.
            avancar(d, 1);
            campo<QLineEdit>(d, "login")->setText(login);
            campo<QLineEdit>(d, "senha")->setText(senha);
            campo<QLineEdit>(d, "confirmacao")->setText(confirmacao);
            botao(d, QStringLiteral("Redefinir a senha"))->click();
            visto = falha(d);
            botao(d, QStringLiteral("Cancelar"))->click();
        });
        QVERIFY(!SenhaDesktopDialog::abrir(nullptr));
        QCOMPARE(visto, texto);
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kSenhaConcluir).isEmpty());
        QVERIFY(parAntigoVale());
    }

    void gravacaoLocalFalhaDepoisDoServidor()
    {
        servidor->concederRedefinicao(QStringLiteral("x"), kAutorizacao);
        QString visto;
        int paginaVista = -1;
        aoAbrirModal([&](QWidget* d) {
            // Dropped once the dialog is open and before the walk, so the three calls to the
            // server still succeed and the local write after them is what fails.
            QVERIFY(BancoTeste::executar(QStringLiteral("DROP TABLE cfg_seguranca")));
            avancar(d, 2);
            visto = falha(d);
            paginaVista = pagina(d);
            botao(d, QStringLiteral("Cancelar"))->click();
        });
        QVERIFY(!SenhaDesktopDialog::abrir(nullptr));
        // The server has already concluded this reset, so the dialog goes back to page 0 for a new
        // code, not to page 2 as after a refused conclusion.
        QCOMPARE(paginaVista, 0);
        // Only the fixed start and end are compared; the text between them is left open.
        QVERIFY2(visto.startsWith(QStringLiteral(
                     "O servidor confirmou, mas não foi possível gravar a senha neste computador:\n")),
            qPrintable(visto));
        QVERIFY(visto.endsWith(QStringLiteral("\n\nPeça um código novo e tente de novo.")));
    }

    // The answer takes 400 ms and the timer fires at 150 ms, while click() is still waiting with
    // events being processed. Both ways of closing are tried at that moment and the dialog must
    // stay visible.
    void cancelarDuranteUmaChamadaNaoFecha()
    {
        servidor->quando("POST", ServidorApiTeste::kSenhaSolicitar,
            Resposta::json(200, { { QStringLiteral("email_mascarado"), QStringLiteral("x") } }, 400));
        bool abertoDuranteAChamada = false;
        aoAbrirModal([&](QWidget* d) {
            // Set before the click, which does not return until the answer is in. d is captured by
            // value because it is a parameter of the enclosing handler.
            QTimer::singleShot(150, d, [&, d] {
                botao(d, QStringLiteral("Cancelar"))->click();
                static_cast<QDialog*>(d)->reject();
                abertoDuranteAChamada = d->isVisible();
            });
            botao(d, QStringLiteral("Enviar o código"))->click();
            // The attempts to close did not disturb the call either: its answer still led to page
            // 1. With no call running, the next Cancel closes the dialog.
            QCOMPARE(pagina(d), 1);
            botao(d, QStringLiteral("Cancelar"))->click();
        });
        QVERIFY(!SenhaDesktopDialog::abrir(nullptr));
        QVERIFY(abertoDuranteAChamada);
    }

    void naoAbreSemContaOuSemConfiguracao_data()
    {
        QTest::addColumn<bool>("comToken");
        QTest::addColumn<bool>("configurado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sem token") << false << true
                                   << QStringLiteral(
                                          "Este computador ainda não tem acesso ao servidor do Orvela, "
                                          "por isso o código não pode ser enviado daqui.\n\n")
                + kSuporte;
        QTest::newRow("módulo sem gravação")
            << true << false << QStringLiteral("Recurso não configurado neste programa. ") + kSuporte;
    }

    void naoAbreSemContaOuSemConfiguracao()
    {
        QFETCH(bool, comToken);
        QFETCH(bool, configurado);
        QFETCH(QString, texto);
        if (!comToken)
            ServidorApiTeste::usarToken(QString());
        if (!configurado) {
            // Works on a copy of the configuration with just the function that stores the password
            // taken out, so the refusal can come from nothing else.
            DolvekAcesso::Configuracao c = DolvekAcesso::configuracao();
            c.gravarSenha = nullptr;
            DolvekAcesso::configurar(c);
        }
        // Empties the record, so that the final check proves abrir() made no call at all. The
        // refusal comes as a message box before any page is shown.
        servidor->limparPedidos();
        QVERIFY(!SenhaDesktopDialog::abrir(nullptr));
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Esqueci minha senha"));
        QCOMPARE(caixas.first().texto, texto);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    void semNomeDoAbertoUsaONomeDoPrograma()
    {
        DolvekAcesso::Configuracao c = DolvekAcesso::configuracao();
        // With no name for what is open, the text for sessao_nao_ativa uses the program's name:
        // "com Orvela aberto" where the table of refusals expects "com o consultório aberto".
        c.nomeDoAberto.clear();
        DolvekAcesso::configurar(c);
        servidor->quando("POST", ServidorApiTeste::kSenhaSolicitar,
            Resposta::json(403, { { QStringLiteral("erro"), QStringLiteral("sessao_nao_ativa") } }));
        QString visto;
        aoAbrirModal([&](QWidget* d) {
            avancar(d, 0);
            visto = falha(d);
            botao(d, QStringLiteral("Cancelar"))->click();
        });
        QVERIFY(!SenhaDesktopDialog::abrir(nullptr));
        QCOMPARE(visto,
            QStringLiteral("Este computador não está com Orvela aberto. Feche esta janela e tente de novo."));
    }

    // Two modals, one inside the other: the handler of the login window registers the one for the
    // reset before the click that opens it. No password is typed in the login window, so entrar()
    // returning true shows that a finished reset lets the user straight in.
    void esqueciNaEntradaEntraDireto()
    {
        servidor->concederRedefinicao(QStringLiteral("x"), kAutorizacao);
        aoAbrirModal([&](QWidget* login) {
            QCOMPARE(login->windowTitle(), QStringLiteral("Entrar no Sistema Orvela"));
            aoAbrirModal([](QWidget* d) { avancar(d, 2); }, 10000, login);
            botao(login, QStringLiteral("Esqueci minha senha"))->click();
        });
        QVERIFY(LoginDialog::entrar(nullptr));
        QVERIFY(AuthSistema::verificar(QStringLiteral("beto"), kNovaSenha));
    }
};

ORVELA_TESTE_MAIN(TesteSenhaDesktop)
#include "tst_senhadesktop.moc"
