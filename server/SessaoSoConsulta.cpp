// Entering the consult-only mode and leaving it by taking the badge over.
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include "server/ApiHttp.h"
#include "ui/Caixa.h"

#include <QPushButton>

namespace Sessao {

using namespace detalhe;

// Stops the renewal, marks the session as consult-only and tells the listeners. It then opens a
// box at most once, whose first button leads to assumirAgora.
void entrarSoConsulta(const QString& nome, const QString& mensagem)
{
    Estado& e = estado();
    if (e.renovacao)
        e.renovacao->stop();
    // Read before the flag is set: listeners hear of the change into this mode, not of each later
    // message that arrives while already in it.
    const bool eraLivre = !e.somenteConsulta;
    e.somenteConsulta = true;
    e.titular = false;
    e.outroComputador = nome;
    if (eraLivre)
        avisarOuvintes();

    // One box at a time: later messages change the state and show nothing.
    if (mensagem.isEmpty() || !e.pai || e.caixaSoConsulta)
        return;
    auto* caixa = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Somente consulta"), mensagem, QMessageBox::NoButton, e.pai);
    // The messages put the computer's name between bold tags, which plain text would show
    // literally.
    caixa->setTextFormat(Qt::RichText);
    caixa->setInformativeText(
        QStringLiteral("Você continua vendo pacientes, agenda e prontuários. Para alterar "
                       "alguma coisa aqui, use \"Abrir aqui\"."));
    QPushButton* abrir = caixa->addButton(QStringLiteral("Abrir aqui"), QMessageBox::AcceptRole);
    caixa->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    caixa->setWindowModality(Qt::WindowModal);
    e.caixaSoConsulta = caixa;
    // The pointer is cleared whichever button closed the box, and before the take-over starts, so
    // that a new message arriving from then on can open its own box.
    Caixa::abrir(caixa, [abrir](QAbstractButton* clicado) {
        estado().caixaSoConsulta = nullptr;
        if (clicado && clicado == abrir)
            assumirAgora(estado().pai);
    });
}

bool assumirAgora(QWidget* pai)
{
    // Without a token nothing is asked of the server, and the caller sees success.
    if (tokenApi().isEmpty())
        return true;
    const Resultado r = abrirEsperando(true);
    if (r.status == 200) {
        crachaObtido(r.corpo);
        return true;
    }
    QString motivo;
    // Status 0 reads as no connection, then the named dispute error is looked for. Any other reply
    // shows its number, as in "código 500".
    if (r.status == 0)
        motivo = QString::fromUtf8(kSemConexao);
    else if (erroE(r.corpo, "sessao_em_disputa"))
        motivo = QStringLiteral(
            "Outro computador estava abrindo o consultório neste mesmo instante. Tente de novo.");
    else
        motivo = textoNaoLiberou(r.status);
    Caixa::aviso(pai, QStringLiteral("Abrir aqui"),
        QStringLiteral("Não foi possível abrir o consultório neste computador.\n\n") + motivo);
    return false;
}

} // namespace Sessao
