#include "shell/MainWindow.h"

#include "agenda/AgendaDiaView.h"
#include "agenda/AgendaSemanalView.h"
#include "agenda/CfgAgenda.h"
#include "agenda/Feriados.h"
#include "app/Relogio.h"
#include "db/CfgApp.h"
#include "db/DbBackup.h"
#include "finance/DebitosView.h"
#include "patients/MeusAtendimentos.h"
#include "patients/MeusPacientes.h"
#include "records/Documentos.h"
#include "records/ModelosDocumentoDialog.h"
#include "registration/MeuCadastro.h"
#include "server/BotaoVersaoNova.h"
#include "server/CadastroServidor.h"
#include "server/Sessao.h"
#include "shell/JanelaNaTela.h"
#include "shell/PainelConfiguracoes.h"
#include "shell/PainelInicial.h"
#include "shell/SobreDialog.h"
#include "ui/BloqueioInatividade.h"
#include "ui/Caixa.h"
#include "ui/LoginDialog.h"
#include "ui/Tema.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kIntervaloTarefasMs = 300 * 1000;
// The day rollover waits for the small hours to pass, so a practice working
// past midnight does not get its copies and sends in the middle of a session.
constexpr int kHoraViradaDoDia = 3;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Orvela"));

    auto* central = new QWidget(this);
    auto* linhas = new QHBoxLayout(central);
    linhas->setContentsMargins(0, 0, 0, 0);

    auto* menu = new QWidget(central);
    menu->setObjectName(QStringLiteral("menuLateral"));
    m_menu = new QVBoxLayout(menu);
    m_menu->addStretch();
    m_botoesMenu = new QButtonGroup(this);
    m_botoesMenu->setExclusive(true);
    linhas->addWidget(menu);

    m_conteudo = new QStackedWidget(central);
    linhas->addWidget(m_conteudo, 1);
    setCentralWidget(central);

    m_botaoInicio = adicionarAoMenu(QStringLiteral("Início"));
    m_botaoInicio->setChecked(true);
    connect(m_botaoInicio, &QAbstractButton::clicked, this, &MainWindow::fecharTelaAtual);
    abrirPeloMenu<AgendaDiaView>(QStringLiteral("Agenda do Dia"));
    connect(adicionarAoMenu(QStringLiteral("Pacientes")), &QAbstractButton::clicked, this,
        &MainWindow::abrirPacientes);
    abrirPeloMenu<MeusAtendimentos>(QStringLiteral("Meus Atendimentos"));
    abrirPeloMenu<AgendaSemanalView>(QStringLiteral("Agenda Semanal"));
    abrirPeloMenu<CfgAgenda>(
        QStringLiteral("Expediente da agenda"), QStringLiteral("Dias e horários de atendimento"));
    abrirPeloMenu<DebitosView>(QStringLiteral("Financeiro"));
    // Until the settings panel opens it.
    abrirPeloMenu<MeuCadastro>(QStringLiteral("Meu Cadastro"));
    // The template editor is a dialog over whatever page is shown, so its
    // button never stays checked.
    QAbstractButton* modelos = adicionarAoMenu(QStringLiteral("Modelos"),
        QStringLiteral("Modelos de documentos: declaração, atestado, recibo, laudo..."));
    m_botoesMenu->removeButton(modelos);
    modelos->setCheckable(false);
    connect(modelos, &QAbstractButton::clicked, this, &MainWindow::abrirModelos);
    connect(adicionarAoMenu(QStringLiteral("Configurações"),
                QStringLiteral("Meu Cadastro, tipos de atendimento, expediente, login e senha, tema...")),
        &QAbstractButton::clicked, this, &MainWindow::mostrarConfiguracoes);

    const CfgApp cfg = CfgApp::carregar();
    aplicarTema(cfg.tema);
    aplicarGeometria(cfg.janelaPosX, cfg.janelaPosY, cfg.janelaLargura, cfg.janelaAltura);

    // Building the version button also puts a waiting updater in place.
    DolvekVersao::Configuracao versao;
    versao.programa = QStringLiteral("orvela-kiv");
    versao.nome = QStringLiteral("Orvela");
    versao.versao = QStringLiteral(ORVELA_VERSAO);
    auto* botaoVersao = new DolvekVersao::BotaoVersaoNova(
        new QNetworkAccessManager(this), versao, antesDeAtualizar(), this);
    statusBar()->addPermanentWidget(botaoVersao, 0);

    // Holidays first, so that the home panel of a first start on a holiday
    // already knows it.
    Feriados::cadastrarNacionais();
    fecharTelaAtual();
    m_rede = new QNetworkAccessManager(this);
    ligarCracha();
    QTimer::singleShot(1500, this, &MainWindow::sincronizarCadastro);

    // Ctrl+L anywhere in the program, also in a dialog, locks at once.
    auto* bloqueio = DolvekAcesso::BloqueioInatividade::instancia();
    bloqueio->instalar(this);
    auto* atalhoBloqueio = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
    atalhoBloqueio->setContext(Qt::ApplicationShortcut);
    connect(
        atalhoBloqueio, &QShortcut::activated, bloqueio, &DolvekAcesso::BloqueioInatividade::bloquearAgora);

    m_dia = Relogio::hoje();
    m_tarefas.setInterval(kIntervaloTarefasMs);
    connect(&m_tarefas, &QTimer::timeout, this, &MainWindow::tarefasPeriodicas);
    m_tarefas.start();
}

std::function<bool()> MainWindow::antesDeAtualizar()
{
    return [this] { return close(); };
}

QAbstractButton* MainWindow::adicionarAoMenu(const QString& texto, const QString& dica)
{
    auto* botao = new QPushButton(texto, m_menu->parentWidget());
    botao->setCheckable(true);
    botao->setToolTip(dica);
    m_botoesMenu->addButton(botao);
    m_botaoPorNome.insert(texto, botao);
    m_menu->insertWidget(m_menu->count() - 1, botao); // above the closing stretch
    return botao;
}

void MainWindow::mostrarTela(QWidget* tela)
{
    descartarTelaAtual();
    m_conteudo->addWidget(tela);
    m_conteudo->setCurrentWidget(tela);
    // A page opens with the focus in its first field: the one it chose, else
    // the first that takes Tab, so the keyboard works without the mouse.
    QWidget* foco = tela->focusWidget();
    for (QWidget* w = tela->nextInFocusChain(); !foco && w && w != tela; w = w->nextInFocusChain()) {
        if (tela->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(tela)
            && (w->focusPolicy() & Qt::TabFocus))
            foco = w;
    }
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
}

QWidget* MainWindow::telaAtual() const
{
    return m_conteudo->currentWidget();
}

void MainWindow::fecharTelaAtual()
{
    m_botaoInicio->setChecked(true);
    auto* painel = new PainelInicial(this);
    connect(painel, &PainelInicial::pedirAgendaDia, this, [this] {
        marcarBotaoMenu(QStringLiteral("Agenda do Dia"));
        abrirPagina<AgendaDiaView>();
    });
    connect(painel, &PainelInicial::pedirFinanceiro, this, [this] {
        marcarBotaoMenu(QStringLiteral("Financeiro"));
        abrirPagina<DebitosView>();
    });
    connect(painel, &PainelInicial::pedirPacientes, this, [this] {
        marcarBotaoMenu(QStringLiteral("Pacientes"));
        abrirPacientes();
    });
    connect(painel, &PainelInicial::pedirAgendaSemanal, this, [this] {
        marcarBotaoMenu(QStringLiteral("Agenda Semanal"));
        abrirPagina<AgendaSemanalView>();
    });
    mostrarTela(painel);
}

void MainWindow::abrirPacientes()
{
    abrirPagina<MeusPacientes>();
}

// The pages reached from the settings panel keep "Configurações" checked.
void MainWindow::mostrarConfiguracoes()
{
    marcarBotaoMenu(QStringLiteral("Configurações"));
    auto* painel = new PainelConfiguracoes(this);
    connect(painel, &PainelConfiguracoes::pedirMeuCadastro, this, &MainWindow::abrirPagina<MeuCadastro>);
    connect(
        painel, &PainelConfiguracoes::pedirAtendimentos, this, &MainWindow::abrirPagina<MeusAtendimentos>);
    connect(painel, &PainelConfiguracoes::pedirCfgAgenda, this, &MainWindow::abrirPagina<CfgAgenda>);
    connect(painel, &PainelConfiguracoes::pedirLoginSenha, this, &MainWindow::abrirAlterarLoginSenha);
    connect(painel, &PainelConfiguracoes::pedirModelos, this, &MainWindow::abrirModelos);
    connect(painel, &PainelConfiguracoes::pedirSobre, this, [this] {
        SobreDialog sobre(this);
        sobre.exec();
    });
    connect(painel, &PainelConfiguracoes::voltar, this, &MainWindow::fecharTelaAtual);
    mostrarTela(painel);
}

void MainWindow::marcarBotaoMenu(const QString& texto)
{
    QAbstractButton* botao = m_botaoPorNome.value(texto);
    if (botao && botao->isCheckable())
        botao->setChecked(true);
}

void MainWindow::abrirModelos()
{
    ModelosDocumentoDialog dialogo(this);
    dialogo.exec();
}

void MainWindow::abrirAlterarLoginSenha()
{
    if (LoginDialog::alterarLoginSenha(this))
        Caixa::informacao(
            this, QStringLiteral("Sucesso"), QStringLiteral("Login e senha atualizados com sucesso!"));
}

void MainWindow::descartarTelaAtual()
{
    QWidget* atual = m_conteudo->currentWidget();
    if (!atual)
        return;
    m_conteudo->removeWidget(atual);
    atual->hide();
    // Later, not now: the page may be the one whose signal brought us here.
    atual->deleteLater();
}

void MainWindow::aplicarTema(const QString& chaveGuardada)
{
    const QString chave = Tema::chaves().contains(chaveGuardada) ? chaveGuardada : Tema::padrao();
    const auto cor = [&](const char* papel) { return QColor(Tema::cor(chave, QString::fromLatin1(papel))); };

    QPalette p = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    p.setColor(QPalette::Window, cor("fundo_principal"));
    p.setColor(QPalette::AlternateBase, cor("fundo_principal"));
    p.setColor(QPalette::Base, cor("fundo_widget"));
    p.setColor(QPalette::Button, cor("fundo_widget"));
    p.setColor(QPalette::ToolTipBase, cor("fundo_widget"));
    for (QPalette::ColorRole papel :
        { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText })
        p.setColor(papel, cor("texto"));
    p.setColor(QPalette::Highlight, cor("botao_primario"));
    p.setColor(QPalette::HighlightedText, cor("botao_primario_letra"));
    p.setColor(QPalette::Link, cor("link"));
    QApplication::setPalette(p);

    const QStringList fontes = Tema::fontes(chave);
    if (!fontes.isEmpty()) {
        QFont fonte = QApplication::font();
        fonte.setFamilies(fontes);
        QApplication::setFont(fonte);
    }
}

void MainWindow::aplicarGeometria(int x, int y, int largura, int altura)
{
    const bool posicaoGuardada = x != -1 && y != -1;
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
}

void MainWindow::closeEvent(QCloseEvent* evento)
{
    // Closing from behind the lock would skip the password.
    if (DolvekAcesso::BloqueioInatividade::instancia()->bloqueado()) {
        evento->ignore();
        return;
    }
    CfgApp::salvarJanela(x(), y(), width(), height());
    QString erro;
    if (!DbBackup::executar(&erro))
        Caixa::aviso(this, QStringLiteral("Backup"), erro);
    Documentos::limparPastaTemporaria();
    Sessao::fechar();
    evento->accept();
}

// The badge: asked for once the window exists, and "🔒 Somente consulta" shown
// in the status bar for as long as another computer holds it.
void MainWindow::ligarCracha()
{
    auto* somenteConsulta = new QLabel(QStringLiteral("🔒 Somente consulta"), this);
    somenteConsulta->setObjectName(QStringLiteral("somenteConsulta"));
    somenteConsulta->setVisible(Sessao::somenteConsulta());
    statusBar()->addPermanentWidget(somenteConsulta);
    QPointer<QLabel> rotulo(somenteConsulta);
    Sessao::aoMudar([rotulo] {
        if (rotulo)
            rotulo->setVisible(Sessao::somenteConsulta());
    });
    Sessao::abrirNaInicializacao(m_rede, this, nullptr);
}

void MainWindow::tarefasPeriodicas()
{
    const QDateTime agora = Relogio::agora();
    if (agora.date() != m_dia && agora.time().hour() >= kHoraViradaDoDia) {
        m_dia = agora.date();
        viradaDoDia();
    }
}

void MainWindow::viradaDoDia()
{
    qInfo().noquote() << "[MainWindow] virada do dia:" << m_dia.toString(Qt::ISODate);
    QString erro;
    if (!DbBackup::executar(&erro))
        qWarning().noquote() << "[MainWindow] cópia diária na virada do dia falhou:" << erro;
    sincronizarCadastro();
    if (auto* inicio = qobject_cast<PainelInicial*>(telaAtual()))
        inicio->atualizar();
}

void MainWindow::sincronizarCadastro()
{
    CadastroServidor::reenviarSePendente(m_rede);
    CadastroServidor::buscarProfissao(m_rede, {});
}
