// What the rest of the program asks of the badge before it writes.
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include "server/ApiHttp.h"
#include "ui/Caixa.h"

#include <QDebug>
#include <QPushButton>

namespace Sessao {

using namespace detalhe;

namespace {

// The name is inserted as plain text: the box must not read it as markup.
bool perguntarParaSenha(QWidget* pai, const QString& nome)
{
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Consultório aberto em outro computador"),
        QStringLiteral("O consultório está aberto no computador %1.\n\nPara redefinir a senha é "
                       "preciso abrir o consultório neste computador. O outro computador ficará só "
                       "para consulta.\n\nAbrir aqui?")
            .arg(nome.isEmpty() ? QStringLiteral("(outro)") : nome),
        QMessageBox::Yes | QMessageBox::No, pai);
    caixa.setTextFormat(Qt::PlainText);
    // Enter alone must not turn the other computer consult-only. Closing the box also counts as a
    // refusal, since only Yes is compared.
    caixa.setDefaultButton(QMessageBox::No);
    return Caixa::executar(caixa) == caixa.button(QMessageBox::Yes);
}

} // namespace

// Blocks in a modal box while consult-only, so state read before the call may be out of date after
// it.
bool confirmarAlteracao(QWidget* pai)
{
    if (podeAlterar())
        return true;
    const QString nome = outroComputador();
    QMessageBox caixa(QMessageBox::Information, QStringLiteral("Somente consulta"),
        nome.isEmpty() ? QStringLiteral("Este computador está só para consulta: o consultório está aberto em "
                                        "outro computador.")
                       : QStringLiteral("Este computador está só para consulta: o consultório está aberto no "
                                        "computador %1.")
                             .arg(nome),
        QMessageBox::NoButton, pai);
    // The computer's name comes from the server and is inserted unescaped, so the box must treat
    // the text as plain.
    caixa.setTextFormat(Qt::PlainText);
    caixa.setInformativeText(
        QStringLiteral("Para alterar aqui, use \"Abrir aqui\". O outro computador ficará só para consulta."));
    QPushButton* abrir = caixa.addButton(QStringLiteral("Abrir aqui"), QMessageBox::AcceptRole);
    caixa.addButton(QStringLiteral("Fechar"), QMessageBox::RejectRole);
    // After a take-over the state is read again rather than assumed, since event loops have run in
    // between.
    if (Caixa::executar(caixa) == abrir && assumirAgora(pai))
        return podeAlterar();
    return false;
}

// May call `continuacao` before returning (no manager, no token, consult-only or a fresh badge) or
// later, when the attempt ends. Callers must cope with both orders.
void garantir(std::function<void(bool)> continuacao)
{
    if (!continuacao)
        return;
    const Estado& e = estado();
    if (!e.nam || tokenApi().isEmpty() || e.somenteConsulta) {
        continuacao(!e.somenteConsulta);
        return;
    }
    if (fresco()) {
        continuacao(true);
        return;
    }
    // The state is read when the attempt ends, not now.
    iniciarTentativa([continuacao] { continuacao(!estado().somenteConsulta); });
}

// Stricter than garantir: the answer is fresco(), so an attempt that got no reply gives false here
// but true there. Clearing the renewal time first means that only a new success can make it true.
void recuperar(std::function<void(bool)> continuacao)
{
    Estado& e = estado();
    if (e.nam && !tokenApi().isEmpty() && !e.somenteConsulta) {
        // The server said there is no badge: renew even one thought fresh.
        e.ultimaRenovacao = QDateTime();
        iniciarTentativa([continuacao] {
            if (continuacao)
                continuacao(fresco());
        });
        return;
    }
    if (continuacao)
        continuacao(false);
}

// Only updates the state; the refused call is not repeated. A reason not listed here is ignored.
void tratarRecusa(const QJsonObject& recusa)
{
    const QString motivo = recusa.value(QLatin1String("motivo")).toString();
    if (motivo == QLatin1String("outro_computador")) {
        const QString nome = nomeComputador(recusa);
        entrarSoConsulta(nome, mensagemAbertoEm(nome));
    } else if (motivo == QLatin1String("sem_sessao")) {
        // Returns before the opening is answered; a caller that needs the outcome uses recuperar.
        abrirEmSilencio();
    } else if (motivo == QLatin1String("sem_instalacao")) {
        qWarning().noquote() << "[Sessao] o servidor não recebeu o X-Instalacao (erro do programa)";
    }
}

bool prepararParaSenha(QWidget* pai)
{
    if (tokenApi().isEmpty())
        return true;
    if (somenteConsulta())
        return perguntarParaSenha(pai, outroComputador()) && assumirAgora(pai);
    if (fresco())
        return true;

    // Asks without taking over first, so the user is questioned only if another computer really
    // holds the badge. This waits in a local loop, by default up to 10 s.
    const Resultado r = abrirEsperando(false);
    if (r.status == 200) {
        crachaObtido(r.corpo);
        return true;
    }
    // A "no" here returns false without making this computer consult-only.
    if (r.status == 409 && erroE(r.corpo, "sessao_em_outro_computador"))
        return perguntarParaSenha(pai, nomeComputador(r.corpo)) && assumirAgora(pai);

    // The remaining answers leave the badge state alone and only choose the warning: status 0
    // means no answer came in time, and 404 that the server lacks the call.
    QString texto;
    if (r.status == 0)
        texto = QString::fromUtf8(kSemConexao);
    else if (r.status == 404)
        texto = QStringLiteral("O servidor ainda não tem este recurso. Fale com o suporte.");
    else
        texto = textoNaoLiberou(r.status);
    Caixa::aviso(pai, QStringLiteral("Esqueci minha senha"), texto);
    return false;
}

} // namespace Sessao
