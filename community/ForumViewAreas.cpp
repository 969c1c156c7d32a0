// The forum page's area chooser: the general area and the user's groups,
// the invitations button, the role banner and the group windows.
#include "community/ForumView.h"

#include "community/ConvitesGrupoDialog.h"
#include "community/ForumApi.h"
#include "community/ForumDados.h"
#include "community/GrupoDialog.h"
#include "community/GruposForum.h"
#include "ui/TextoRico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

using ForumDados::texto;

namespace {

constexpr int kPapelRole = Qt::UserRole + 1;

} // namespace

// The list is fetched afresh on every call and the chooser is rebuilt inside the answer, so
// callers return before the area has changed. The work ends in atualizarArea, which also reloads
// the topic list when the chosen area stayed the same.
void ForumView::carregarGrupos(const QString& grupoSelecionado)
{
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "GET", QStringLiteral("/v1/forum/grupos"), nullptr,
        [eu, grupoSelecionado](int, const QJsonObject& corpo, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            // A failed request leaves the general area alone, without a word.
            QList<QJsonObject> grupos;
            // An empty message marks success. Groups without an id are skipped, because an empty
            // id stands for the general area.
            if (mensagem.isEmpty())
                for (const QJsonValue& v : corpo.value(QStringLiteral("grupos")).toArray())
                    if (!texto(v.toObject(), "id").isEmpty())
                        grupos.append(v.toObject());
            const auto oferecido = [&grupos](const QString& grupo) {
                return grupo.isEmpty()
                    || std::any_of(grupos.cbegin(), grupos.cend(),
                        [&grupo](const QJsonObject& g) { return texto(g, "id") == grupo; });
            };
            // A requested group that the answer doesn't list falls back to the empty id, the
            // general area.
            QString escolhido = oferecido(grupoSelecionado) ? grupoSelecionado : QString();
            // Another area (a group just created or joined) takes the reply
            // box's work only when the user lets it go; an area that is gone
            // cannot keep it.
            if (escolhido != eu->grupoAtual && oferecido(eu->grupoAtual)) {
                // With "g1" open and "g2" requested, both listed, the reply box decides: if the
                // user keeps the reply, the choice goes back to "g1" and the chooser is only
                // refreshed. The page is checked again afterwards, as it may be gone by the time
                // the question is answered.
                const bool deixar = eu->deixarResposta();
                if (!eu)
                    return;
                if (!deixar)
                    escolhido = eu->grupoAtual;
            }
            QComboBox* combo = eu->comboArea;
            // Clearing and refilling would emit index changes for half-built contents. They are
            // held back, and atualizarArea is called once at the end.
            const QSignalBlocker bloqueio(combo);
            combo->clear();
            combo->addItem(QStringLiteral("🌐 Geral (todos os profissionais)"), QString());
            combo->setItemData(0, QString(), kPapelRole);
            for (const QJsonObject& g : std::as_const(grupos)) {
                const QString item = ForumDados::textoItemGrupo(g);
                combo->addItem(item, texto(g, "id"));
                combo->setItemData(combo->count() - 1, texto(g, "meu_papel"), kPapelRole);
                combo->setItemData(combo->count() - 1, TextoRico::dePlano(item), Qt::ToolTipRole);
            }
            // findData gives -1 for an id it can't find, and qMax turns that into row 0, the
            // general area.
            combo->setCurrentIndex(
                qMax(0, combo->findData(escolhido, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive)));
            eu->atualizarArea();
        });
}

void ForumView::mostrarConvites(int pendentes)
{
    botaoConvites->setText(QStringLiteral("📨 Convites de grupo (%1)").arg(pendentes));
    botaoConvites->setVisible(pendentes > 0);
}

// A failed request leaves the button as it was, with its last count.
void ForumView::atualizarConvitesGrupo()
{
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "GET", QStringLiteral("/v1/forum/grupos/convites"), nullptr,
        [eu](int, const QJsonObject& corpo, const QString& mensagem, const QString&) {
            if (eu && mensagem.isEmpty())
                eu->mostrarConvites(int(corpo.value(QStringLiteral("convites")).toArray().size()));
        });
}

void ForumView::areaMudou()
{
    // The combo has already moved when this runs, while grupoAtual still holds the old area. The
    // difference between them tells a real change from a repeated choice, and only a real change
    // questions the reply.
    if (comboArea->currentData(Qt::UserRole).toString() != grupoAtual && !deixarResposta()) {
        // The reply stays with its topic, in its area.
        const QSignalBlocker bloqueio(comboArea);
        // Putting the old row back must not emit another change, which would start this over.
        comboArea->setCurrentIndex(qMax(
            0, comboArea->findData(grupoAtual, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive)));
        return;
    }
    atualizarArea();
}

// Applies the row selected in the chooser to the whole page. It asks nothing, so the reply box has
// to be settled by the caller first.
void ForumView::atualizarArea()
{
    const QString id = comboArea->currentData(Qt::UserRole).toString();
    administradorDoGrupo = comboArea->currentData(kPapelRole).toString() == QLatin1String("administrador");
    // Only a real change of area closes the open topic and drops the draft, whose attachments are
    // deleted on the server. Reloading the same group keeps both.
    if (id != grupoAtual) {
        grupoAtual = id;
        descartarRascunho();
        assuntoAtual.clear();
        limparConversa();
    }
    const bool emGrupo = !grupoAtual.isEmpty();
    // Moderation rights belong to the area: a forum moderator who is an ordinary member of a group
    // gets false there, and a group's administrator gets true only inside that group.
    podeModerar = emGrupo ? administradorDoGrupo : moderador;
    botaoGerenciarGrupo->setEnabled(emGrupo);
    {
        // The box's toggled signal loads the list, so unticking it unblocked would send an extra
        // request with the old search still set.
        const QSignalBlocker bloqueio(caixaOcultos);
        caixaOcultos->setChecked(false);
    }
    caixaOcultos->setVisible(podeModerar);

    if (emGrupo) {
        rotuloPapel->setTextFormat(Qt::PlainText);
        rotuloPapel->setText(QStringLiteral("🛡️ Administrador deste grupo"));
        rotuloPapel->setVisible(administradorDoGrupo);
    } else if (moderador) {
        if (denunciasAbertas <= 0) {
            rotuloPapel->setTextFormat(Qt::PlainText);
            rotuloPapel->setText(QStringLiteral("🛡️ Moderador"));
        } else {
            // Only the count, a number of ours, goes into the markup.
            rotuloPapel->setTextFormat(Qt::RichText);
            rotuloPapel->setText(QStringLiteral("🛡️ Moderador · <b>%1 denúncia(s) aberta(s)</b>")
                                     .arg(denunciasAbertas));
        }
        rotuloPapel->show();
    } else {
        rotuloPapel->hide();
    }

    // The search term goes before the field's text: the field's textChanged handler calls buscar
    // when it finds an empty field with a term still set, which would load the list twice.
    busca.clear();
    campoBusca->clear();
    carregarAssuntos(1);
}

void ForumView::criarGrupo()
{
    QPointer<ForumView> eu(this);
    GruposForum::criarGrupo(this, rede, [eu](const QJsonObject& grupo) {
        if (eu)
            eu->carregarGrupos(texto(grupo, "id"));
    });
}

void ForumView::gerenciarGrupo()
{
    if (grupoAtual.isEmpty())
        return;
    GrupoDialog dialogo(grupoAtual, this);
    dialogo.exec();
    // Reloaded however the dialog ended, so that changes to the group or to the user's role show
    // up. A group no longer available gives way to the general area.
    carregarGrupos(dialogo.grupoIndisponivel ? QString() : grupoAtual);
}

void ForumView::abrirConvitesGrupo()
{
    ConvitesGrupoDialog dialogo(this);
    dialogo.exec();
    atualizarConvitesGrupo();
    // An accepted invitation opens its group. Otherwise the current area is asked for again.
    carregarGrupos(dialogo.grupoAceito.isEmpty() ? grupoAtual : dialogo.grupoAceito);
}
