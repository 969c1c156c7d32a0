// The news check: one request to the maker's server for what is new outside
// the program's own data, feeding the news buttons of the status bar, the
// "Fale conosco" menu entry and the question about a new invitation.
#include "shell/MainWindow.h"

#include "community/AvisosEquipe.h"
#include "community/AvisosEquipeDialog.h"
#include "community/ConvitesGrupoDialog.h"
#include "notices/AvisosFalhas.h"
#include "server/ApiHttp.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

void MainWindow::verificarNovidades()
{
    if (tokenApi().isEmpty())
        return;
    QPointer<MainWindow> janela(this);
    ApiHttp::requisitar(nam, "GET", QStringLiteral("/v1/novidades"), nullptr,
        [janela](int status, const QJsonObject& corpo, const QString&) {
            // Anything but a real answer leaves the last one standing.
            if (janela && status == 200)
                janela->aplicarNovidades(corpo);
        });
}

void MainWindow::aplicarNovidades(const QJsonObject& resposta)
{
    const QJsonValue whatsapp = resposta.value(QLatin1String("whatsapp_disponivel"));
    if (!whatsapp.isUndefined())
        AvisosFalhas::definirWhatsAppDisponivel(whatsapp.isBool() ? whatsapp.toBool() : true,
            resposta.value(QLatin1String("whatsapp_motivo")).toString());
    AvisosFalhas::atualizar(nam, false);

    const Novidades::Resumo r = Novidades::ler(resposta);

    botaoForum->setVisible(!r.dicaForum.isEmpty());
    if (!r.dicaForum.isEmpty())
        botaoForum->setToolTip(r.dicaForum);
    // The support page is not in the program yet: its texts are kept, its
    // button and the menu entry stay hidden.
    suporteDisponivel = r.suporteDisponivel;
    assuntoSuportePendente = r.assuntoSuportePendente;
    if (QPushButton* menu = botaoPorNome.value(QStringLiteral("Fale conosco")))
        menu->setVisible(suporteDisponivel);
    botaoSuporte->setVisible(suporteDisponivel && !r.dicaSuporte.isEmpty());
    if (!r.dicaSuporte.isEmpty())
        botaoSuporte->setToolTip(r.dicaSuporte);

    AvisosEquipe::processarNovidades(this, nam, resposta, botaoAvisosEquipe);

    convitesEmpresa = int(r.convitesEmpresa.size());
    convitesGrupo = int(r.convitesGrupo.size());
    botaoConvites->setVisible(convitesEmpresa + convitesGrupo > 0);
    if (convitesEmpresa + convitesGrupo == 0)
        return;
    botaoConvites->setToolTip(r.dicaConvites);
    // At most one question per answer: a group invitation goes first, a
    // company one waits for the next answer.
    if (!anunciarConviteGrupo(r.convitesGrupo))
        anunciarConviteEmpresa(r.convitesEmpresa);
}

namespace {

// A question about an invitation, with "Ver o convite" and "Depois"; true
// when the user chose to see it.
bool perguntarConvite(QWidget* janela, const QString& titulo, const QString& texto, const QString& info)
{
    QMessageBox caixa(QMessageBox::Question, titulo, texto, QMessageBox::NoButton, janela);
    caixa.setTextFormat(Qt::PlainText);
    caixa.setInformativeText(info);
    QPushButton* ver = caixa.addButton(QStringLiteral("Ver o convite"), QMessageBox::AcceptRole);
    caixa.addButton(QStringLiteral("Depois"), QMessageBox::RejectRole);
    return Caixa::executar(caixa) == ver;
}

} // namespace

bool MainWindow::anunciarConviteGrupo(const QList<Novidades::ConviteGrupo>& convites)
{
    const auto novo
        = std::find_if(convites.begin(), convites.end(), [this](const Novidades::ConviteGrupo& c) {
              return !convitesAvisados.contains(QStringLiteral("g:") + c.id);
          });
    // Over a modal dialog the question waits, unmarked, for a later answer.
    if (novo == convites.end() || QApplication::activeModalWidget())
        return false;
    convitesAvisados.insert(QStringLiteral("g:") + novo->id);
    if (perguntarConvite(this, QStringLiteral("Convite para grupo"),
            QStringLiteral("%1 convidou você para o grupo de discussão \"%2\".")
                .arg(novo->convidadoPor, novo->grupo),
            QStringLiteral("Se preferir responder depois, o convite fica no ícone 📨 da barra de status.")))
        abrirConvitesGrupo();
    return true;
}

void MainWindow::anunciarConviteEmpresa(const QList<Novidades::ConviteEmpresa>& convites)
{
    const auto novo = std::find_if(convites.begin(), convites.end(),
        [this](const Novidades::ConviteEmpresa& c) { return !convitesAvisados.contains(c.id); });
    // Over a modal dialog the question waits, unmarked, for a later answer.
    if (novo == convites.end() || QApplication::activeModalWidget())
        return;
    convitesAvisados.insert(novo->id);
    if (perguntarConvite(this, QStringLiteral("Convite para empresa"), Novidades::textoConviteEmpresa(*novo),
            QStringLiteral("Ao aceitar, os seus pacientes, agenda e prontuários continuam sendo só seus: a "
                           "empresa compartilha apenas os dados da clínica.\n\nSe preferir responder "
                           "depois, o convite fica no ícone 📨 da barra de status.")))
        abrirMinhaEmpresa();
}

void MainWindow::abrirConvitesGrupo()
{
    ConvitesGrupoDialog dialogo(this);
    dialogo.exec();
    verificarNovidades();
}

void MainWindow::abrirConvites()
{
    // Company invitations are answered in the company dialog, group ones in
    // their own window.
    if (convitesGrupo == 0) {
        abrirMinhaEmpresa();
        return;
    }
    if (convitesEmpresa == 0) {
        abrirConvitesGrupo();
        return;
    }
    QMenu menu(this);
    QAction* empresa = menu.addAction(QStringLiteral("Convites para empresa (%1)").arg(convitesEmpresa));
    QAction* grupos = menu.addAction(QStringLiteral("Convites para grupos (%1)").arg(convitesGrupo));
    QAction* escolhida = menu.exec(QCursor::pos());
    if (escolhida == empresa)
        abrirMinhaEmpresa();
    else if (escolhida == grupos)
        abrirConvitesGrupo();
}

void MainWindow::abrirAvisosEquipe()
{
    AvisosEquipeDialog dialogo(nam, this);
    dialogo.exec();
    verificarNovidades();
}
