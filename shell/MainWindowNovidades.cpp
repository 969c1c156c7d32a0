// The news check: one request to the maker's server for what is new outside
// the program's own data, feeding the news buttons of the status bar, the
// "Fale conosco" menu entry and the question about a new invitation.
#include "shell/MainWindow.h"

#include "server/ApiHttp.h"
#include "ui/Caixa.h"

#include <QApplication>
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
    const Novidades::Resumo r = Novidades::ler(resposta);

    // The forum and support pages are not in the program yet: their texts are
    // kept, their buttons and the menu entry stay hidden.
    if (!r.dicaForum.isEmpty())
        botaoForum->setToolTip(r.dicaForum);
    suporteDisponivel = r.suporteDisponivel;
    assuntoSuportePendente = r.assuntoSuportePendente;
    if (!r.dicaSuporte.isEmpty())
        botaoSuporte->setToolTip(r.dicaSuporte);

    convitesEmpresa = int(r.convitesEmpresa.size());
    convitesGrupo = int(r.convitesGrupo.size());
    // Only company invitations can be answered here for now (in the company
    // dialog); the button does not promise what it cannot open.
    botaoConvites->setVisible(convitesEmpresa > 0);
    if (convitesEmpresa + convitesGrupo == 0)
        return;
    botaoConvites->setToolTip(r.dicaConvites);
    anunciarConvite(r.convitesEmpresa);
}

void MainWindow::anunciarConvite(const QList<Novidades::ConviteEmpresa>& convites)
{
    const auto novo = std::find_if(convites.begin(), convites.end(),
        [this](const Novidades::ConviteEmpresa& c) { return !convitesAvisados.contains(c.id); });
    // Over a modal dialog the question waits, unmarked, for a later answer.
    if (novo == convites.end() || QApplication::activeModalWidget())
        return;
    convitesAvisados.insert(novo->id);

    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Convite para empresa"),
        Novidades::textoConviteEmpresa(*novo), QMessageBox::NoButton, this);
    caixa.setTextFormat(Qt::PlainText);
    caixa.setInformativeText(QStringLiteral(
        "Ao aceitar, os seus pacientes, agenda e prontuários continuam sendo só seus: a empresa "
        "compartilha apenas os dados da clínica.\n\nSe preferir responder depois, o convite fica no "
        "ícone 📨 da barra de status."));
    QPushButton* ver = caixa.addButton(QStringLiteral("Ver o convite"), QMessageBox::AcceptRole);
    caixa.addButton(QStringLiteral("Depois"), QMessageBox::RejectRole);
    if (Caixa::executar(caixa) == ver)
        abrirMinhaEmpresa();
}

void MainWindow::abrirConvites()
{
    // Company invitations are answered in the company dialog.
    abrirMinhaEmpresa();
}
