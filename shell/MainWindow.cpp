#include "shell/MainWindow.h"

#include "agenda/AgendaDiaView.h"
#include "agenda/AgendaSemanalView.h"
#include "agenda/CfgAgenda.h"
#include "agenda/Feriados.h"
#include "community/ForumView.h"
#include "community/SuporteView.h"
#include "db/CfgApp.h"
#include "finance/DebitosView.h"
#include "notices/HistoricoAvisosView.h"
#include "patients/MeusAtendimentos.h"
#include "patients/MeusPacientes.h"
#include "records/ModelosDocumentoDialog.h"
#include "registration/MeuCadastro.h"
#include "registration/MinhaEmpresaDialog.h"
#include "shell/PainelConfiguracoes.h"
#include "shell/PainelInicial.h"
#include "shell/RolagemPagina.h"
#include "shell/SobreDialog.h"
#include "ui/BloqueioInatividade.h"
#include "ui/Caixa.h"
#include "ui/LoginDialog.h"
#include "ui/PerguntaDescartar.h"
#include "ui/Tema.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));

    const CfgApp cfg = CfgApp::carregar();
    tema = Tema::chaves().contains(cfg.tema) ? cfg.tema : Tema::padrao();
    setWindowTitle(QStringLiteral("Orvela"));
    aplicarGeometria(cfg.janelaPosX, cfg.janelaPosY, cfg.janelaLargura, cfg.janelaAltura);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto* linhas = new QHBoxLayout(central);
    linhas->setContentsMargins(0, 0, 0, 0);
    linhas->setSpacing(0);

    auto* rolagem = new QScrollArea(central);
    rolagem->setWidget(montarMenu());
    rolagem->setWidgetResizable(true);
    rolagem->setFixedWidth(200);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    areaConteudo = new QFrame(this);
    areaConteudo->setObjectName(QStringLiteral("areaConteudo"));
    layoutConteudo = new QVBoxLayout(areaConteudo);
    layoutConteudo->setContentsMargins(0, 0, 0, 0);
    auto* rolagemConteudo = new RolagemPagina(areaConteudo, central);
    rolagemConteudo->setObjectName(QStringLiteral("rolagemConteudo"));
    // Only a frame: a click on a page's background or on a label leaves the
    // focus in the field being typed in, and Tab never stops on it.
    rolagemConteudo->setFocusPolicy(Qt::NoFocus);
    linhas->addWidget(rolagem, 0);
    linhas->addWidget(rolagemConteudo, 1);
    setCentralWidget(central);

    aplicarTema(tema);
    // Holidays first, so that the home panel of a first start on a holiday
    // already knows it.
    Feriados::cadastrarNacionais();
    mostrarPainelInicial();
    montarBarraDeStatus();

    // The lock watches the whole application. Ctrl+L locks at once from any
    // page; over a modal dialog it does nothing, since Qt delivers no
    // application shortcut to a window a modal dialog blocks, so the
    // dialog's work is never hidden half-way. One shortcut only: a second
    // "Ctrl+L" would make Qt fire neither.
    auto* bloqueio = DolvekAcesso::BloqueioInatividade::instancia();
    bloqueio->instalar(this);
    auto* atalhoBloqueio = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
    atalhoBloqueio->setContext(Qt::ApplicationShortcut);
    connect(
        atalhoBloqueio, &QShortcut::activated, bloqueio, &DolvekAcesso::BloqueioInatividade::bloquearAgora);

    iniciarTemporizadores();
}

MainWindow::~MainWindow() = default;

MainWindow::Intervalos& MainWindow::intervalos()
{
    static Intervalos valores;
    return valores;
}

std::function<bool()> MainWindow::antesDeAtualizar()
{
    return [this] { return close(); };
}

QWidget* MainWindow::telaAtual() const
{
    QLayoutItem* item = layoutConteudo->itemAt(0);
    return item ? item->widget() : nullptr;
}

void MainWindow::marcarBotaoMenu(const QString& chave)
{
    chaveDaPagina = chave;
    QPushButton* botao = botaoPorNome.value(chave);
    if (botao && botao->isCheckable())
        botao->setChecked(true);
}

bool MainWindow::podeTrocarDePagina()
{
    if (PerguntaDescartar::podeSair(telaAtual()))
        return true;
    // A menu click has checked its own button already: the page stays, and
    // so does the button that shows it.
    marcarBotaoMenu(chaveDaPagina);
    return false;
}

void MainWindow::limparConteudo(QWidget* novaPagina)
{
    while (QLayoutItem* item = layoutConteudo->takeAt(0)) {
        if (QWidget* antiga = item->widget()) {
            antiga->hide();
            // Later, not now: the page may be the one whose signal brought us here.
            antiga->deleteLater();
        }
        delete item;
    }
    if (!novaPagina)
        return;
    novaPagina->setParent(areaConteudo);
    layoutConteudo->addWidget(novaPagina);
    novaPagina->show();
    // A page opens with the focus in its first field: the one it chose, else
    // the first that takes Tab, so the keyboard works without the mouse.
    QWidget* foco = novaPagina->focusWidget();
    for (QWidget* w = novaPagina->nextInFocusChain(); !foco && w && w != novaPagina;
         w = w->nextInFocusChain()) {
        if (novaPagina->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(novaPagina)
            && (w->focusPolicy() & Qt::TabFocus))
            foco = w;
    }
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
}

template <typename Pagina> Pagina* MainWindow::abrirPagina(const QString& chave)
{
    if (!podeTrocarDePagina())
        return nullptr;
    marcarBotaoMenu(chave);
    auto* pagina = new Pagina(areaConteudo);
    connect(pagina, &Pagina::solicitarFechar, this, &MainWindow::fecharTelaAtual);
    limparConteudo(pagina);
    return pagina;
}

void MainWindow::fecharTelaAtual()
{
    // The page asked to go: it has asked about its typed work itself.
    exibirPainelInicial();
}

void MainWindow::mostrarPainelInicial()
{
    if (podeTrocarDePagina())
        exibirPainelInicial();
}

void MainWindow::exibirPainelInicial()
{
    marcarBotaoMenu(QStringLiteral("Início"));
    auto* painel = new PainelInicial(areaConteudo);
    connect(painel, &PainelInicial::pedirAgendaDia, this, &MainWindow::abrirAgendaDia);
    connect(painel, &PainelInicial::pedirAgendaSemanal, this, &MainWindow::abrirAgendaSemanal);
    connect(painel, &PainelInicial::pedirPacientes, this, &MainWindow::abrirPacientes);
    connect(painel, &PainelInicial::pedirFinanceiro, this, &MainWindow::abrirFinanceiro);
    limparConteudo(painel);
}

void MainWindow::mostrarConfiguracoes()
{
    if (!podeTrocarDePagina())
        return;
    marcarBotaoMenu(QStringLiteral("Configurações"));
    auto* painel = new PainelConfiguracoes(areaConteudo);
    connect(painel, &PainelConfiguracoes::pedirMeuCadastro, this, &MainWindow::abrirMeuCadastro);
    connect(painel, &PainelConfiguracoes::pedirAtendimentos, this, &MainWindow::abrirAtendimentos);
    connect(painel, &PainelConfiguracoes::pedirCfgAgenda, this, &MainWindow::abrirCfgAgenda);
    connect(painel, &PainelConfiguracoes::pedirLoginSenha, this, &MainWindow::abrirAlterarLoginSenha);
    connect(painel, &PainelConfiguracoes::pedirTema, this, &MainWindow::alternarTema);
    connect(painel, &PainelConfiguracoes::pedirModelos, this, &MainWindow::abrirModelos);
    connect(painel, &PainelConfiguracoes::pedirSobre, this, &MainWindow::abrirSobre);
    connect(painel, &PainelConfiguracoes::voltar, this, &MainWindow::mostrarPainelInicial);
    limparConteudo(painel);
}

void MainWindow::abrirPacientes()
{
    abrirPagina<MeusPacientes>(QStringLiteral("Pacientes"));
}

void MainWindow::abrirAtendimentos()
{
    abrirPagina<MeusAtendimentos>(QStringLiteral("Configurações"));
}

void MainWindow::abrirCfgAgenda()
{
    abrirPagina<CfgAgenda>(QStringLiteral("Configurações"));
}

void MainWindow::abrirAgendaDia()
{
    abrirPagina<AgendaDiaView>(QStringLiteral("Agenda do Dia"));
}

void MainWindow::abrirAgendaSemanal()
{
    abrirPagina<AgendaSemanalView>(QStringLiteral("Agenda Semanal"));
}

void MainWindow::abrirFinanceiro()
{
    abrirPagina<DebitosView>(QStringLiteral("Financeiro"));
}

void MainWindow::abrirForum()
{
    auto* pagina = abrirPagina<ForumView>(QStringLiteral("Discussões"));
    if (!pagina)
        return;
    // After the home panel is back: what was read on the page is news no more.
    connect(pagina, &ForumView::solicitarFechar, this, &MainWindow::verificarNovidades);
    botaoForum->hide();
}

void MainWindow::abrirAvisosEnviados()
{
    abrirPagina<HistoricoAvisosView>(QStringLiteral("Avisos Enviados"));
}

void MainWindow::abrirMeuCadastro()
{
    auto* pagina = abrirPagina<MeuCadastro>(QStringLiteral("Configurações"));
    if (!pagina)
        return;
    // After the home panel is back: a first save has just drawn the ID Sistema.
    connect(pagina, &MeuCadastro::solicitarFechar, this, &MainWindow::atualizarIdSistemaNaStatusBar);
}

void MainWindow::abrirModelos()
{
    ModelosDocumentoDialog dialogo(this);
    dialogo.exec();
}

void MainWindow::abrirSobre()
{
    SobreDialog dialogo(this);
    dialogo.exec();
}

void MainWindow::abrirMinhaEmpresa()
{
    {
        MinhaEmpresaDialog dialogo(this);
        dialogo.exec();
    }
    verificarNovidades();
}

void MainWindow::abrirAlterarLoginSenha()
{
    if (LoginDialog::alterarLoginSenha(this))
        Caixa::informacao(
            this, QStringLiteral("Sucesso"), QStringLiteral("Login e senha atualizados com sucesso!"));
}

void MainWindow::sair()
{
    close();
}

void MainWindow::abrirSuporte(const QString& assuntoId)
{
    auto* pagina = abrirPagina<SuporteView>(QStringLiteral("Fale conosco"));
    if (!pagina)
        return;
    // After the home panel is back: what was read on the page is news no more.
    connect(pagina, &SuporteView::solicitarFechar, this, &MainWindow::verificarNovidades);
    if (!assuntoId.isEmpty())
        pagina->irParaAssunto(assuntoId);
    botaoSuporte->hide();
}
