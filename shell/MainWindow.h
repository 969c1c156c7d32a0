#pragma once

#include <QDate>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QString>

#include <functional>

#include "shell/Novidades.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The program's one main window: a left menu, a content area that shows one
// page at a time (the home panel when no other page is open) and a status
// bar with the indicators of the background work. Built after the login, it
// applies the saved theme and geometry, runs the periodic loop and, on
// closing, the close sequence. Its parts live in the files MainWindow*.cpp,
// one job each: frame and navigation, menu, status bar, news check, loop and
// close, themes.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // One entry of the left menu: a button, or a section header when `secao`
    // is set. `icone` draws the picture when there is one, else `emoji` is
    // drawn. An entry without `acao` stays disabled: its page is not in the
    // program yet.
    struct ItemMenu {
        QString texto;
        QString emoji;
        std::function<QIcon(int)> icone;
        QString secao;
        QString dica;
        bool marcavel = false; // joins the exclusive group and shows the page shown
        void (MainWindow::*acao)() = nullptr;
    };

    // How long the window's timers wait. Tests shorten them before building a
    // window, so nothing waits for minutes.
    struct Intervalos {
        int tarefasMs = 300000; // the periodic tick
        int cadastroMs = 1500; // the registration resend after start
        int primeirasNovidadesMs = 5000; // the first news check
        int novidadesMs = 120000; // the later news checks
        int notasPendentesMs = 9000; // the check for invoices left without an answer
        int confirmacoesMs = 3000; // the first confirmation sync
        int recebimentosMs = 4000; // the first payment sync
        int sincronizacoesMs = 300000; // the later confirmation and payment syncs
        int pedidosCelularMs = 120000; // the phones' change requests
        int avisoReformaMs = 15000; // the tax-reform notice of the invoices
        int emailsNotasMs = 12000; // the resume of invoice e-mails left queued
    };
    static Intervalos& intervalos();

    // What the version button runs before an update: asks the window to
    // close, which runs the close sequence; true when the window closed.
    std::function<bool()> antesDeAtualizar();

    // The page the content area shows now.
    QWidget* telaAtual() const;

protected:
    void closeEvent(QCloseEvent* evento) override;

private slots:
    void fecharTelaAtual();
    void mostrarPainelInicial();
    void mostrarConfiguracoes();
    void abrirPacientes();
    void abrirAtendimentos();
    void abrirCfgAgenda();
    void abrirAgendaDia();
    void abrirAgendaSemanal();
    void abrirFinanceiro();
    void abrirAvisosEnviados();
    void abrirMeuCadastro();
    void abrirForum();
    // The support page, opened on topic `assuntoId` when it is not empty.
    void abrirSuporte(const QString& assuntoId = QString());
    void abrirFaleConosco() { abrirSuporte(); }
    // The staff notices window, run modally, then the news check.
    void abrirAvisosEquipe();
    void abrirMinhaEmpresa();
    void abrirAlterarLoginSenha();
    void abrirModelos();
    void abrirSobre();
    void sair();

    void alternarTema();
    void atualizarIdSistemaNaStatusBar();
    void verificarNovidades();
    void abrirConvites();
    void sincronizarCadastro();
    void tarefasPeriodicas();
    void viradaDoDia();
    void sincronizarComServidor();
    void verificarNotasPendentes();

private:
    // ---- Frame and navigation (MainWindow.cpp) ----
    // Takes the page shown out of the content area (hidden now, deleted
    // later) and shows `novaPagina` with the focus in its first field.
    void limparConteudo(QWidget* novaPagina);
    // Checks the menu button of `chave` and remembers it as the page's; a
    // key without a checkable button changes nothing else.
    void marcarBotaoMenu(const QString& chave);
    // Whether the page shown may be replaced or closed: it holds no typed
    // work, or the user agreed to discard it. On "Não" the page stays with
    // its menu button checked.
    bool podeTrocarDePagina();
    // Builds a page of type `Pagina` in the content area, marked under
    // `chave`, that brings the home panel back when it asks to close. Null,
    // with nothing changed, when the page shown may not be left.
    template <typename Pagina> Pagina* abrirPagina(const QString& chave);
    // Shows the home panel without asking the page shown.
    void exibirPainelInicial();

    // ---- Menu (MainWindowMenu.cpp) ----
    static QList<ItemMenu> tabelaMenu();
    QWidget* montarMenu();

    // ---- Status bar (MainWindowBarra.cpp) ----
    void montarBarraDeStatus();
    QToolButton* novoBotaoBarra(const char* nome, const QString& texto, bool fonteMaior);
    void atualizarSomenteConsulta();
    void copiarIdSistema();
    void abrirAquiOConsultorio();

    // ---- Background-work indicators (MainWindowIndicadores.cpp) ----
    void ligarIndicadores();
    void atualizarNotasNaBarra();
    // The failure indicator: failed notices and the WhatsApp line.
    void atualizarFalhas();
    void mostrarNotasEmitidas(int emitidas, int comProblema);
    void mostrarBaixasPix(int quantidade, bool algumaDeTeste, const QStringList& detalhes);

    // ---- News (MainWindowNovidades.cpp) ----
    void aplicarNovidades(const QJsonObject& resposta);
    // The question about the first invitation not announced yet in this run;
    // none while a modal dialog is open. The group one returns true when it
    // asked.
    bool anunciarConviteGrupo(const QList<Novidades::ConviteGrupo>& convites);
    void anunciarConviteEmpresa(const QList<Novidades::ConviteEmpresa>& convites);
    // The group invitation window, run modally, then the news check.
    void abrirConvitesGrupo();

    // ---- Themes (MainWindowTema.cpp) ----
    // Applies theme `chave` (a key of Tema::chaves) to the whole application.
    void aplicarTema(const QString& chave);

    // ---- Loop and close (MainWindowCiclo.cpp) ----
    void iniciarTemporizadores();
    // Refreshes the home panel when it is the page shown.
    void atualizarPainelInicial();
    // Asks whether to close with invoices still queued; true to go on.
    bool fecharComNotasNaFila();
    // The reminder run after the badge's answer at start-up, not silent.
    void avisosDoInicio();
    // The status-bar indicator of a run of the phones' change requests.
    void mostrarAlteracoesCelular(int aplicados, int recusados);
    // The saved size and position, brought inside the screen's free area.
    void aplicarGeometria(int x, int y, int largura, int altura);

    QString tema;
    QFrame* areaConteudo = nullptr;
    QVBoxLayout* layoutConteudo = nullptr;
    QList<QPushButton*> botoesMenu;
    QButtonGroup* grupoMenu = nullptr;
    QHash<QString, QPushButton*> botaoPorNome;
    QString chaveDaPagina; // the menu key of the page shown
    QLabel* labelIdSistema = nullptr;
    QToolButton* botaoCopiarId = nullptr;
    QLabel* labelLembreteBackup = nullptr;
    QToolButton* botaoFalhas = nullptr;
    QToolButton* botaoSomenteConsulta = nullptr;
    QToolButton* botaoAlteracoesCelular = nullptr;
    QToolButton* botaoConvites = nullptr;
    QToolButton* botaoForum = nullptr;
    QToolButton* botaoAvisosEquipe = nullptr;
    QToolButton* botaoNotasPendentes = nullptr;
    int anoNotas = 0;
    int mesNotas = 0;
    QToolButton* botaoSuporte = nullptr;
    QString assuntoSuportePendente;
    bool suporteDisponivel = false;
    QSet<QString> convitesAvisados;
    int convitesEmpresa = 0;
    int convitesGrupo = 0;
    QNetworkAccessManager* nam = nullptr;
    QDate ultimoDia;
    qint64 ultimaExecucaoAvisos = 0; // ms since the epoch of the last reminder run started here
};
