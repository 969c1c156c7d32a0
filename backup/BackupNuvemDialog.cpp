/*
 * Builds the cloud backup window and keeps what it shows in step with the backup's state. The
 * constructor creates every widget once, and atualizarSituacao then decides what is visible: no
 * server account, backup off, or backup on. Activation and the send on demand hand their work to
 * the BackupNuvem functions with a callback, and both return to atualizarSituacao when the answer
 * comes. Those callbacks hold the window through a QPointer and stop if it is gone. The wait
 * cursor taken before such a call is given back in its callback, or by the destructor if the
 * window closes first.
 */
#include "backup/BackupNuvemDialog.h"

#include "backup/EnvioBackup.h"
#include "backup/EstadoBackup.h"
#include "backup/FolhaRecuperacao.h"
#include "backup/ServidorBackup.h"
#include "server/ApiHttp.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The format is fixed to rich text, so whatever goes into such a label is read as HTML. Text that
// comes from a server or an error has to be escaped by the caller, as carregarPlano does.
QLabel* textoRico(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    return l;
}

} // namespace

// The plan box, the version list and the restore button start hidden, since they only make sense
// with the backup on; atualizarSituacao shows them. The network manager is a child of the window
// and is destroyed with it.
BackupNuvemDialog::BackupNuvemDialog(QWidget* parent)
    : QDialog(parent)
    , m_rede(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("Backup na nuvem"));
    DialogoNaTela::dimensionar(this, QSize(640, 680));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(12);

    auto* titulo = new QLabel(QStringLiteral("☁️ Backup na nuvem"), this);
    QFont f = titulo->font();
    f.setWeight(QFont::Bold);
    f.setPointSizeF(f.pointSizeF() + 4);
    titulo->setFont(f);
    v->addWidget(titulo);

    m_situacao = textoRico(QString(), this);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    v->addWidget(m_situacao);
    QLabel* nota = textoRico(QStringLiteral("<b>O usuário é o responsável pela cópia dos dados.</b><br>Mesmo com o "
                                            "backup na nuvem ativado, confira de tempos em tempos que as cópias "
                                            "estão sendo feitas: a situação e a data da última cópia aparecem nesta "
                                            "tela."),
        this);
    nota->setStyleSheet(QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid rgba(230, "
                                       "170, 0, 0.5); border-radius: 4px; padding: 6px; }"));
    v->addWidget(nota);

    m_caixaPlano = new QGroupBox(QStringLiteral("Plano do backup"), this);
    auto* vp = new QVBoxLayout(m_caixaPlano);
    m_textoPlano = textoRico(QStringLiteral("Carregando..."), m_caixaPlano);
    m_textoPlano->setObjectName(QStringLiteral("textoPlano"));
    vp->addWidget(m_textoPlano);
    auto* linhaPlano = new QHBoxLayout;
    m_planos = new QComboBox(m_caixaPlano);
    m_trocar = new QPushButton(QStringLiteral("Trocar plano"), m_caixaPlano);
    linhaPlano->addWidget(m_planos, 1);
    linhaPlano->addWidget(m_trocar);
    vp->addLayout(linhaPlano);
    // The button follows the choice: it is enabled only while the selected plan's code differs
    // from m_planoAtual. carregarPlano blocks this signal while it refills the list.
    connect(m_planos, &QComboBox::currentIndexChanged, this,
        [this] { m_trocar->setEnabled(m_planos->currentData().toString() != m_planoAtual); });
    connect(m_trocar, &QPushButton::clicked, this, &BackupNuvemDialog::trocarPlanoSelecionado);
    m_caixaPlano->hide();
    v->addWidget(m_caixaPlano);

    m_versoes = new QListWidget(this);
    m_versoes->hide();
    v->addWidget(m_versoes, 1);
    m_restaurar = new QPushButton(QStringLiteral("Restaurar a versão selecionada"), this);
    m_restaurar->hide();
    connect(m_restaurar, &QPushButton::clicked, this, &BackupNuvemDialog::restaurarSelecionada);
    v->addWidget(m_restaurar);

    auto* rodape = new QHBoxLayout;
    m_ativar = new QPushButton(QStringLiteral("Ativar backup na nuvem"), this);
    m_agora = new QPushButton(QStringLiteral("Fazer backup agora"), this);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(m_ativar, &QPushButton::clicked, this, &BackupNuvemDialog::ativar);
    connect(m_agora, &QPushButton::clicked, this, &BackupNuvemDialog::fazerBackupAgora);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    rodape->addWidget(m_ativar);
    rodape->addWidget(m_agora);
    rodape->addStretch();
    rodape->addWidget(fechar);
    v->addLayout(rodape);

    // Comes last because it sets text, visibility and focus on the widgets created above.
    atualizarSituacao();
}

// A callback that finds the window gone returns before pararDeEsperar, so the cursors still
// counted have to be given back here, or the application would keep the wait cursor.
BackupNuvemDialog::~BackupNuvemDialog()
{
    while (m_cursores > 0)
        pararDeEsperar();
}

// Qt keeps override cursors on a stack for the whole application, so each call here needs exactly
// one restore; m_cursores counts those this window still owes.
void BackupNuvemDialog::esperar()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_cursores;
}

void BackupNuvemDialog::pararDeEsperar()
{
    // With nothing owed, a restore would take away an override cursor set by other code.
    if (m_cursores <= 0)
        return;
    --m_cursores;
    QGuiApplication::restoreOverrideCursor();
}

// The checks go from the most basic need upwards: without a token there is no account to activate
// with, and without activation there are no versions or plan to load. The first two cases return
// early and shrink the window.
void BackupNuvemDialog::atualizarSituacao()
{
    if (tokenApi().isEmpty()) {
        m_situacao->setText(QStringLiteral("O backup na nuvem usa a conta deste computador no servidor do Orvela, que "
                                           "ainda não existe. Salve o <b>Meu Cadastro</b> com a internet ligada e "
                                           "volte aqui."));
        m_ativar->hide();
        m_agora->hide();
        ajustarTamanho(false);
        m_ativar->setFocus();
        return;
    }
    if (!BackupNuvem::ativo()) {
        m_situacao->setText(QStringLiteral(
            "Guarde uma cópia do banco do consultório <b>fora deste computador</b>. Se o computador estragar, for "
            "roubado ou for atingido por um vírus, você recupera tudo num computador novo.<br><br>• Os backups são "
            "<b>cifrados aqui, antes de sair</b>: nem a equipe do Orvela consegue abri-los.<br>• O envio é "
            "<b>automático</b>, ao fechar o sistema (e de madrugada, se ele ficar aberto), sempre que algo "
            "mudou.<br>• Você cria uma <b>senha de backup</b> e recebe uma <b>folha de recuperação</b> para imprimir "
            "e guardar.<br><br>O plano com que todo consultório começa guarda os backups dos <b>últimos 7 "
            "dias</b>. Depois de ativar, você pode escolher um plano que guarda por mais tempo."));
        m_ativar->show();
        m_agora->hide();
        ajustarTamanho(false);
        m_ativar->setFocus();
        return;
    }
    const QString guardado = BackupNuvem::ultimoEnvio();
    QString quando = QStringLiteral("ainda nenhum");
    if (!guardado.isEmpty()) {
        // The stored time is converted to local time for display: 14:07 UTC reads "11h07" on a
        // computer at UTC-3. Text that does not parse leaves the time blank, which differs from
        // "ainda nenhum", used when nothing is stored.
        const QDateTime momento = QDateTime::fromString(guardado, Qt::ISODateWithMs).toLocalTime();
        quando = momento.isValid() ? momento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" às ")
                + momento.toString(QStringLiteral("HH'h'mm"))
                                   : QString();
    }
    m_situacao->setText(QStringLiteral("✅ <b>Backup na nuvem ativo.</b><br><br>Último envio: <b>%1</b><br><br>O "
                                       "backup é enviado automaticamente ao fechar o sistema (e de madrugada, se ele "
                                       "ficar aberto), sempre que algo mudou.")
                            .arg(quando));
    m_ativar->hide();
    m_agora->show();
    m_versoes->show();
    ajustarTamanho(true);
    m_restaurar->show();
    m_caixaPlano->show();
    m_versoes->setFocus();
    // Both lists are asked for again on every refresh with the backup on, so a send that has just
    // finished shows its new version without reopening the window.
    carregarPlano();
    carregarVersoes();
}

// Fits the window to the state being shown: the tall layout with the lists, or just the height the
// text needs.
void BackupNuvemDialog::ajustarTamanho(bool grande)
{
    // Runs on the next turn of the event loop, after the caller has finished its show, hide and
    // text changes. With `this` as context, Qt drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this, grande] {
        if (grande) {
            // Only a window lower than 600 is enlarged, so one the user left at 650 keeps its size
            // on later refreshes.
            if (height() < 600)
                DialogoNaTela::dimensionar(this, QSize(640, 680));
            return;
        }
        layout()->activate();
        // The labels wrap, so the height depends on the width and is asked for at 640, the width
        // set below. A layout needing 420 gives 420; one needing 150 is raised to 200.
        const int altura
            = layout()->hasHeightForWidth() ? layout()->heightForWidth(640) : layout()->totalSizeHint().height();
        // Lifts any earlier minimum, which could otherwise keep the window from shrinking.
        setMinimumSize(0, 0);
        DialogoNaTela::dimensionar(this, QSize(640, qMax(altura, 200)));
    });
}

// Asks for the backup password, activates, shows the recovery sheet and goes straight on to a
// first backup. If the password dialog is given up, nothing has changed yet.
void BackupNuvemDialog::ativar()
{
    QString senha;
    if (!BackupNuvem::pedirSenhaBackup(this, &senha))
        return;
    // Disabled before processEvents runs below, so that a second click handled there cannot start
    // another activation.
    m_ativar->setEnabled(false);
    m_ativar->setText(QStringLiteral("Preparando..."));
    esperar();
    // The key derivation below holds the GUI thread; the caption shows first.
    QCoreApplication::processEvents();
    QPointer<BackupNuvemDialog> guarda(this);
    BackupNuvem::ativar(m_rede, senha, [guarda](bool ok, const QString& erro, const QByteArray& chave) {
        if (!guarda)
            return;
        // The cursor, button and caption are restored before the result is looked at, so success
        // and failure leave them alike.
        guarda->pararDeEsperar();
        guarda->m_ativar->setEnabled(true);
        guarda->m_ativar->setText(QStringLiteral("Ativar backup na nuvem"));
        if (!ok) {
            Caixa::aviso(guarda, QStringLiteral("Backup na nuvem"), QStringLiteral("Não foi possível ativar:\n") + erro);
            guarda->atualizarSituacao();
            return;
        }
        BackupNuvem::mostrarFolhaRecuperacao(guarda, chave);
        // Tested again because the window may have been destroyed while the recovery sheet was
        // open.
        if (!guarda)
            return;
        // The refresh comes before the send because it makes the "Fazer backup agora" button
        // visible, and that button's caption shows the progress.
        guarda->atualizarSituacao();
        guarda->fazerBackupAgora();
    });
    senha.fill(QChar(0));
}

// Used both by the button and by a successful activation. The button stays disabled until the
// answer, so a click cannot start a second send meanwhile.
void BackupNuvemDialog::fazerBackupAgora()
{
    m_agora->setEnabled(false);
    m_agora->setText(QStringLiteral("Enviando..."));
    esperar();
    QPointer<BackupNuvemDialog> guarda(this);
    BackupNuvem::enviar(m_rede, true, [guarda](BackupNuvem::ResultadoEnvio resultado, const QString& mensagem) {
        if (!guarda)
            return;
        guarda->pararDeEsperar();
        guarda->m_agora->setEnabled(true);
        guarda->m_agora->setText(QStringLiteral("Fazer backup agora"));
        // Falhou alone is shown as a warning; any other result is shown as information, with the
        // message that came with it.
        if (resultado == BackupNuvem::ResultadoEnvio::Falhou)
            Caixa::aviso(guarda, QStringLiteral("Backup na nuvem"), QStringLiteral("O backup não foi enviado:\n") + mensagem);
        else
            Caixa::informacao(guarda, QStringLiteral("Backup na nuvem"), mensagem);
        // The state is refreshed after a failure too, so the window shows the last send as it is
        // stored.
        if (guarda)
            guarda->atualizarSituacao();
    });
}
