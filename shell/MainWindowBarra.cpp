// The status bar: the backup reminder, the indicators of the background work
// (each shown only while it has something to say), the version button and
// the ID Sistema with its copy button.
#include "shell/MainWindow.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "phones/CelularPedidos.h"
#include "server/BotaoVersaoNova.h"
#include "server/Sessao.h"
#include "ui/TextoRico.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>

namespace {

// Returns plain text with line breaks and the data folder in the platform's own separators. The
// caller must turn it into rich text itself before using it as a tooltip.
QString dicaLembreteBackup()
{
    return QStringLiteral(
        "O sistema gera um backup automático do banco de dados todo dia, ao fechar o programa "
        "(pasta db-backup, em %1).\n\nEsse backup fica no mesmo disco do banco principal, "
        "então não protege contra uma falha física do HD/SSD. Para essa proteção, copie "
        "periodicamente as pastas \"db\" e \"db-backup\" inteiras para um pendrive, HD externo, "
        "ou outro local fora deste computador.")
        .arg(QDir::toNativeSeparators(DbLocal::pastaDados()));
}

} // namespace

// Permanent widgets line up in the order they are added, so the order of the calls to this method
// is the order of the buttons on the bar. The button belongs to the window and starts hidden;
// whoever has something to report shows it.
QToolButton* MainWindow::novoBotaoBarra(const char* nome, const QString& texto, bool fonteMaior)
{
    auto* botao = new QToolButton(this);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setText(texto);
    botao->setAutoRaise(true);
    botao->setCursor(Qt::PointingHandCursor);
    if (fonteMaior) {
        // Relative to the style's own size: a 9-point font becomes 12 points.
        QFont fonte = botao->font();
        fonte.setPointSizeF(fonte.pointSizeF() + 3);
        botao->setFont(fonte);
    }
    // Hidden before it is added: the status bar shows a widget it receives unless that widget was
    // explicitly hidden.
    botao->hide();
    statusBar()->addPermanentWidget(botao, 0);
    return botao;
}

// Runs once, from the constructor, before the timers start: they use `nam`, and the pages opened
// from the menu hide buttons created here.
void MainWindow::montarBarraDeStatus()
{
    labelLembreteBackup = new QLabel(
        QStringLiteral(
            "💾 Lembrete: copie as pastas \"db\" e \"db-backup\" para um pendrive/HD externo periodicamente"),
        this);
    labelLembreteBackup->setObjectName(QStringLiteral("labelLembreteBackup"));
    // The folder is the user's: the tooltip shows it as it is, never as markup.
    labelLembreteBackup->setToolTip(TextoRico::dePlano(dicaLembreteBackup()));
    labelLembreteBackup->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    // Added as a normal widget, so a temporary message from showMessage covers it for a while; the
    // permanent widgets stay visible beside the message.
    statusBar()->addWidget(labelLembreteBackup, 0);

    // Must exist before the version button and the session opening below, which both receive it.
    nam = new QNetworkAccessManager(this);

    botaoConvites = novoBotaoBarra("botaoConvites", QStringLiteral("📨"), true);
    connect(botaoConvites, &QToolButton::clicked, this, &MainWindow::abrirConvites);
    botaoForum = novoBotaoBarra("botaoForum", QStringLiteral("💬"), true);
    connect(botaoForum, &QToolButton::clicked, this, &MainWindow::abrirForum);
    botaoSuporte = novoBotaoBarra("botaoSuporte", QStringLiteral("🛟"), true);
    // The topic is read at the click, not now, so one stored later is the one opened; an empty
    // topic opens the page without going to any.
    connect(botaoSuporte, &QToolButton::clicked, this, [this] { abrirSuporte(assuntoSuportePendente); });

    // Building the version button also puts a waiting updater in place.
    DolvekVersao::Configuracao versao;
    versao.programa = QStringLiteral("orvela-kiv");
    versao.nome = QStringLiteral("Orvela");
    versao.versao = QStringLiteral(ORVELA_VERSAO);
    // antesDeAtualizar() only builds the callback here; the window is asked to close when the
    // callback runs.
    statusBar()->addPermanentWidget(
        new DolvekVersao::BotaoVersaoNova(nam, versao, antesDeAtualizar(), this), 0);

    botaoAvisosEquipe = novoBotaoBarra("botaoAvisosEquipe", QStringLiteral("📢"), true);
    connect(botaoAvisosEquipe, &QToolButton::clicked, this, &MainWindow::abrirAvisosEquipe);
    botaoNotasPendentes = novoBotaoBarra("botaoNotasPendentes", QString(), false);
    botaoFalhas = novoBotaoBarra("botaoFalhas", QString(), false);

    labelIdSistema = new QLabel(this);
    labelIdSistema->setObjectName(QStringLiteral("labelIdSistema"));
    statusBar()->addPermanentWidget(labelIdSistema, 0);
    botaoCopiarId = novoBotaoBarra("botaoCopiarId", QStringLiteral("📋"), false);
    botaoCopiarId->setToolTip(QStringLiteral("Copiar o ID Sistema"));
    connect(botaoCopiarId, &QToolButton::clicked, this, &MainWindow::copiarIdSistema);
    // Needs both the label and the copy button, which it uses without a null check.
    atualizarIdSistemaNaStatusBar();
    // Start-up counts as today's rollover. Opened on the 10th and left running, the window does
    // the next one at the first tick from 03:00 on the 11th.
    ultimoDia = Relogio::hoje();

    botaoSomenteConsulta = novoBotaoBarra("botaoSomenteConsulta", QString(), false);
    connect(botaoSomenteConsulta, &QToolButton::clicked, this, &MainWindow::abrirAquiOConsultorio);
    // The callbacks below may run after the window is destroyed; the QPointer is null by then, and
    // each callback tests it before use.
    QPointer<MainWindow> janela(this);
    Sessao::aoMudar([janela] {
        if (janela)
            janela->atualizarSomenteConsulta();
    });
    Sessao::abrirNaInicializacao(nam, this, [janela] {
        if (!janela)
            return;
        // The phones' changes go in first, so the start-up reminders see them.
        CelularPedidos::processar(janela->nam, [janela](int, int) {
            // Tested again, since the window may have gone while the phones' changes were being
            // processed.
            if (janela)
                janela->avisosDoInicio();
        });
    });

    botaoAlteracoesCelular = novoBotaoBarra("botaoAlteracoesCelular", QString(), false);
    // Comes last, once the indicator buttons above have been created.
    ligarIndicadores();
}

// Also runs when the registration page closes. A failed query, a missing row and a blank value all
// end as an empty ID: the label says the registration is pending and the copy button is hidden.
void MainWindow::atualizarIdSistemaNaStatusBar()
{
    QString id;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT id_sistema FROM meu_cadastro WHERE id = 1 LIMIT 1")) && q.next())
        id = q.value(0).toString().trimmed();
    labelIdSistema->setText(id.isEmpty() ? QStringLiteral("ID Sistema: (cadastro pendente)")
                                         : QStringLiteral("ID Sistema: ") + id);
    // Keeps the bare ID apart from the label's text, so copying does not have to strip the prefix.
    labelIdSistema->setProperty("idSistema", id);
    botaoCopiarId->setVisible(!id.isEmpty());
}

void MainWindow::copiarIdSistema()
{
    const QString id = labelIdSistema->property("idSistema").toString();
    if (id.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(id, QClipboard::Clipboard);
    QToolTip::showText(QCursor::pos(), QStringLiteral("ID copiado!"));
}

// Registered with Sessao::aoMudar, it redraws the button from the current session state at each
// call, so repeated calls do no harm.
void MainWindow::atualizarSomenteConsulta()
{
    if (!botaoSomenteConsulta)
        return;
    const bool somente = Sessao::somenteConsulta();
    const QString outro = Sessao::outroComputador();
    botaoSomenteConsulta->setText(somente ? QStringLiteral("🔒 Somente consulta") : QString());
    // The computer's name comes from the server: it must show as it is.
    botaoSomenteConsulta->setToolTip(somente
            ? TextoRico::dePlano(QStringLiteral(
                "O consultório está aberto %1.\nEste computador só consulta: não altera nada nem "
                "envia avisos.\nClique para abrir aqui (o outro computador fica só para consulta).")
                                     .arg(outro.isEmpty() ? QStringLiteral("em outro computador")
                                                          : QStringLiteral("no computador ") + outro))
            : QString());
    botaoSomenteConsulta->setVisible(somente);
}

// Only confirms a successful takeover, for six seconds. The button is not touched here;
// atualizarSomenteConsulta does that when the session reports a change.
void MainWindow::abrirAquiOConsultorio()
{
    if (Sessao::assumirAgora(this))
        statusBar()->showMessage(QStringLiteral("O consultório foi aberto neste computador."), 6000);
}
