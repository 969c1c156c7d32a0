/*
 * Lists the appointments waiting for a new date, each with one button to rebook it and one to drop
 * it from the list. Both actions identify the appointment by its exception id, pass the badge
 * check before writing, then rebuild the lines from the database and emit `mudou` if the write
 * succeeded.
 */
#include "agenda/RemarcacoesPainel.h"

#include "agenda/AgendaDiaDados.h"
#include "agenda/QuadroAviso.h"
#include "agenda/RemarcarDialog.h"
#include "server/Sessao.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Consultas a remarcar");

} // namespace

RemarcacoesPainel::RemarcacoesPainel(QWidget* parent)
    : QFrame(parent)
{
    // The layout must exist before `atualizar`, which empties and fills it.
    m_linhas = QuadroAviso::montarAmbar(this, QStringLiteral("remarcacoes"), kTitulo);
    atualizar();
}

void RemarcacoesPainel::atualizar()
{
    QuadroAviso::esvaziar(m_linhas);
    const QList<AgendaDiaDados::Remarcacao> lista = AgendaDiaDados::remarcacoes();
    for (const AgendaDiaDados::Remarcacao& r : lista) {
        // The label is built from three parts so that only the name is shortened: "05/03/2024
        // 14h00 - ", the name, and " (service)", which is left out when the description is blank.
        const QString quando = r.data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + r.inicio
            + QStringLiteral(" - ");
        const QString servico = r.descricao.trimmed().isEmpty()
            ? QString()
            : QStringLiteral(" (") + r.descricao.trimmed() + QLatin1Char(')');
        // The question in `dispensar` is plain text that cannot elide itself, so it gets the name
        // already cut.
        const QString descricao = quando + RotuloNome::cortar(r.nomePaciente) + servico;
        auto* linha = new QWidget(this);
        // The patient's name is elided to what fits, whatever its length.
        auto* texto = new RotuloNome(quando, r.nomePaciente, servico, linha);
        auto* remarcar = new QPushButton(QStringLiteral("Remarcar"), linha);
        remarcar->setObjectName(QStringLiteral("remarcar_%1").arg(r.idExcecao));
        auto* dispensar = new QPushButton(QStringLiteral("Não remarcar"), linha);
        dispensar->setObjectName(QStringLiteral("dispensar_%1").arg(r.idExcecao));
        // The buttons keep copies, as `lista` no longer exists when they are clicked.
        const int id = r.idExcecao;
        const QString nome = r.nomePaciente;
        connect(remarcar, &QPushButton::clicked, this,
            [this, id, quando, nome, servico] { this->remarcar(id, quando, nome, servico); });
        connect(dispensar, &QPushButton::clicked, this,
            [this, id, descricao] { this->dispensar(id, descricao); });
        auto* l = new QHBoxLayout(linha);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(texto, 1);
        l->addWidget(remarcar);
        l->addWidget(dispensar);
        m_linhas->addWidget(linha);
    }
    // With nothing left to rebook the whole frame disappears, heading included.
    setVisible(!lista.isEmpty());
}

void RemarcacoesPainel::remarcar(
    int idExcecao, const QString& quando, const QString& nome, const QString& servico)
{
    // The badge is checked before the dialog opens, so nobody picks a new time only to be refused
    // afterwards. Cancelling the dialog leaves the list as it was.
    if (!Sessao::confirmarAlteracao(this))
        return;
    RemarcarDialog dialogo(quando, nome, servico, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    QString erro;
    const bool ok = AgendaDiaDados::remarcar(idExcecao, dialogo.data(), dialogo.inicio(), &erro);
    if (!ok)
        Caixa::aviso(this, kTitulo, erro);
    atualizar();
    if (ok)
        emit mudou();
}

void RemarcacoesPainel::dispensar(int idExcecao, const QString& descricao)
{
    // Here the question comes first, so the badge is asked for only once the answer is yes.
    if (!Caixa::perguntar(this, kTitulo, QStringLiteral("Tirar da lista sem remarcar?\n%1").arg(descricao)))
        return;
    if (!Sessao::confirmarAlteracao(this))
        return;
    QString erro;
    const bool ok = AgendaDiaDados::dispensar(idExcecao, &erro);
    if (!ok)
        Caixa::aviso(this, kTitulo, erro);
    // The list is read again even when the write failed, after the warning is closed.
    atualizar();
    if (ok)
        emit mudou();
}
