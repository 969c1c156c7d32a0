// The periodic loop (the window's timers), the day rollover and the close
// sequence. Each sequence lives in one function here, in its order, so a
// later step is one more line.
#include "shell/MainWindow.h"

#include "app/Relogio.h"
#include "backup/EnvioBackup.h"
#include "backup/EstadoBackup.h"
#include "db/CfgApp.h"
#include "db/DbBackup.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseFilaEmail.h"
#include "nfse_ui/AvisoReforma.h"
#include "notices/EnviarAvisosAgora.h"
#include "phones/CelularPedidos.h"
#include "phones/EnvioCelular.h"
#include "receiving/RecebimentosSync.h"
#include "records/Documentos.h"
#include "reminders/AvisosPendentes.h"
#include "reminders/Confirmacoes.h"
#include "server/ApiHttp.h"
#include "server/CadastroServidor.h"
#include "server/Sessao.h"
#include "shell/JanelaNaTela.h"
#include "shell/PainelInicial.h"
#include "ui/BloqueioInatividade.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace {

// The day rollover waits for the small hours to pass, so a practice working
// past midnight does not get its copies and sends in the middle of a session.
constexpr int kHoraViradaDoDia = 3;
// The day view shows when the confirmations are checked next: the next sync.
constexpr int kProximaConferenciaS = 300;
// Reminders go only in working hours, and the tick starts a run at most this often.
constexpr int kPrimeiraHoraAvisos = 7;
constexpr int kUltimaHoraAvisos = 20;
constexpr qint64 kIntervaloAvisosMs = 30 * 60 * 1000;
constexpr qint64 kEsperaPerguntaFalhasMs = 5 * 60 * 1000;

bool horaDeAvisos(const QDateTime& agora)
{
    const int hora = agora.time().hour();
    return hora >= kPrimeiraHoraAvisos && hora <= kUltimaHoraAvisos && Sessao::podeAlterar();
}

QTimer* repetir(MainWindow* janela, int ms)
{
    auto* t = new QTimer(janela);
    t->setInterval(ms);
    t->start();
    return t;
}

} // namespace

void MainWindow::iniciarTemporizadores()
{
    const Intervalos& i = intervalos();
    QTimer::singleShot(i.notasPendentesMs, this, &MainWindow::verificarNotasPendentes);
    connect(repetir(this, i.tarefasMs), &QTimer::timeout, this, &MainWindow::tarefasPeriodicas);
    QTimer::singleShot(i.cadastroMs, this, &MainWindow::sincronizarCadastro);
    QTimer::singleShot(i.confirmacoesMs, this, [this] { Confirmacoes::sincronizar(nam); });
    AgendaCelular::iniciar(this);
    QTimer::singleShot(i.recebimentosMs, this, [this] { RecebimentosSync::sincronizar(nam); });
    QTimer::singleShot(i.primeirasNovidadesMs, this, &MainWindow::verificarNovidades);
    connect(repetir(this, i.novidadesMs), &QTimer::timeout, this, &MainWindow::verificarNovidades);
    connect(repetir(this, i.sincronizacoesMs), &QTimer::timeout, this, &MainWindow::sincronizarComServidor);
    connect(repetir(this, i.pedidosCelularMs), &QTimer::timeout, this,
        [this] { CelularPedidos::processar(nam); });
    QTimer::singleShot(i.avisoReformaMs, this, [this] { Nfse::avisoReforma2027(this); });
    Confirmacoes::definirProximaConferencia(Relogio::agora().addSecs(kProximaConferenciaS));
    Nfse::FilaEmail* emails = Nfse::FilaEmail::instancia();
    QTimer::singleShot(i.emailsNotasMs, this, [emails] { emails->retomar(); });
    connect(emails, &Nfse::FilaEmail::aviso, this,
        [this](const QString& texto) { statusBar()->showMessage(texto, 30000); });
}

void MainWindow::sincronizarComServidor()
{
    Confirmacoes::definirProximaConferencia(Relogio::agora().addSecs(kProximaConferenciaS));
    Confirmacoes::sincronizar(nam);
    RecebimentosSync::sincronizar(nam);
}

void MainWindow::tarefasPeriodicas()
{
    const QDateTime agora = Relogio::agora();
    if (agora.date() != ultimoDia && agora.time().hour() >= kHoraViradaDoDia) {
        ultimoDia = agora.date();
        viradaDoDia();
    }
    if (horaDeAvisos(agora) && agora.toMSecsSinceEpoch() - ultimaExecucaoAvisos >= kIntervaloAvisosMs) {
        ultimaExecucaoAvisos = agora.toMSecsSinceEpoch();
        AvisosAutomaticos::enviarPendentes(this, true, {});
    }
    // The question about notices that did not go waits for a run of this
    // session to be a while old, and never interrupts a dialog.
    if (ultimaExecucaoAvisos > 0
        && agora.toMSecsSinceEpoch() - ultimaExecucaoAvisos >= kEsperaPerguntaFalhasMs && isActiveWindow()
        && !QApplication::activeModalWidget())
        AvisosFalhas::checarNoDia(this);
}

void MainWindow::avisosDoInicio()
{
    const QDateTime agora = Relogio::agora();
    if (!horaDeAvisos(agora))
        return;
    AvisosAutomaticos::enviarPendentes(this, false, {});
    ultimaExecucaoAvisos = Relogio::agora().toMSecsSinceEpoch();
}

void MainWindow::viradaDoDia()
{
    qInfo().noquote() << "[MainWindow] virada do dia (sistema aberto):"
                      << ultimoDia.toString(QStringLiteral("dd/MM/yyyy"));
    sincronizarCadastro();
    QString erro;
    if (!DbBackup::executar(&erro))
        qWarning().noquote() << "[MainWindow] backup local da virada do dia falhou:" << erro;
    BackupNuvem::enviar(nam, false, [](BackupNuvem::ResultadoEnvio, const QString& texto) {
        if (!texto.isEmpty())
            qInfo().noquote() << "[MainWindow] backup na nuvem da virada do dia:" << texto;
    });
    atualizarPainelInicial();
}

void MainWindow::atualizarPainelInicial()
{
    // A home panel already replaced (hidden, waiting for deletion) is left alone.
    for (PainelInicial* inicio :
        areaConteudo->findChildren<PainelInicial*>(QString(), Qt::FindDirectChildrenOnly))
        if (!inicio->isHidden())
            inicio->atualizar();
}

void MainWindow::sincronizarCadastro()
{
    if (tokenApi().isEmpty())
        return;
    CadastroServidor::reenviarSePendente(nam);
    CadastroServidor::buscarProfissao(nam, {});
}

void MainWindow::closeEvent(QCloseEvent* evento)
{
    // A restore is handing over to the restarted copy: no copy, no last send,
    // nothing that would touch the database the next start swaps out.
    if (BackupNuvem::reiniciando()) {
        QMainWindow::closeEvent(evento);
        return;
    }
    // Closing from behind the lock would skip the password.
    if (DolvekAcesso::BloqueioInatividade::instancia()->bloqueado()) {
        evento->ignore();
        return;
    }
    // Typed work on the page shown goes only when the user says so.
    if (!podeTrocarDePagina() || !fecharComNotasNaFila()) {
        evento->ignore();
        return;
    }
    AvisosAutomaticos::aguardarAoFechar(this);
    CfgApp::salvarJanela(pos().x(), pos().y(), width(), height());
    QString erro;
    if (!DbBackup::executar(&erro))
        Caixa::aviso(this, QStringLiteral("Backup"),
            QStringLiteral("Não foi possível gerar o backup automático do banco de dados:\n") + erro);
    AgendaCelular::enviarAoFechar();
    BackupNuvem::enviarAoFechar(this);
    Documentos::limparPastaTemporaria();
    Sessao::fechar();
    QMainWindow::closeEvent(evento);
}

bool MainWindow::fecharComNotasNaFila()
{
    const int naFila = Nfse::Fila::instancia()->quantidade();
    return naFila == 0
        || Caixa::perguntar(this, QStringLiteral("Notas fiscais"),
            QStringLiteral("Há %1 nota(s) fiscal(is) na fila, ainda não emitida(s).\n\nSe fechar agora, elas "
                           "ficam sem emitir (dá para emitir de novo depois, pela tela Notas fiscais).\n\n"
                           "Fechar mesmo assim?")
                .arg(naFila));
}

void MainWindow::aplicarGeometria(int x, int y, int largura, int altura)
{
    // A size no window can have is not a saved choice.
    if (largura < 1 || altura < 1) {
        const CfgApp padrao;
        largura = padrao.janelaLargura;
        altura = padrao.janelaAltura;
    }
    // A negative coordinate leaves the placement to the window system.
    const bool posicaoGuardada = x >= 0 && y >= 0;
    QScreen* tela = posicaoGuardada ? QGuiApplication::screenAt(QPoint(x, y)) : nullptr;
    if (!tela)
        tela = QGuiApplication::primaryScreen();
    const QRect disponivel = tela ? tela->availableGeometry() : QRect();
    // The frame is not known before the window is shown; the title bar is
    // what it adds most, so it is counted in.
    const int barraDeTitulo = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QPoint canto = posicaoGuardada ? QPoint(x, y) : disponivel.topLeft();
    const QRect ajustada
        = JanelaNaTela::ajustar(QRect(canto, QSize(largura, altura + barraDeTitulo)), disponivel);
    resize(ajustada.width(), ajustada.height() - barraDeTitulo);
    if (posicaoGuardada)
        move(ajustada.topLeft());
    // The side borders, and the real title bar, are known once shown.
    JanelaNaTela::manterNaTela(this);
}
