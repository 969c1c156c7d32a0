#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QTimer>

#include <functional>

class QButtonGroup;
class QNetworkAccessManager;
class QStackedWidget;
class QVBoxLayout;

// The program's one main window: a left menu, a content area that shows one
// page at a time (the home panel when no other page is open) and a status
// bar. Built after the login, it applies the saved theme and geometry, runs
// the periodic tasks and, on closing, the close sequence.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // What the version button runs before an update: asks the window to
    // close, which runs the close sequence; true when the window closed.
    std::function<bool()> antesDeAtualizar();

    // Adds an entry to the left menu; clicking it makes it the current entry.
    QAbstractButton* adicionarAoMenu(const QString& texto, const QString& dica = QString());
    // Shows `tela` as the only page of the content area (taking ownership);
    // the page shown before is hidden at once and deleted later.
    void mostrarTela(QWidget* tela);
    QWidget* telaAtual() const;

public slots:
    // Shows a new home panel, with "Início" checked; the page shown before is
    // deleted later.
    void fecharTelaAtual();
    // Shows the patient list.
    void abrirPacientes();
    // Shows the settings panel.
    void mostrarConfiguracoes();

protected:
    void closeEvent(QCloseEvent* evento) override;

private slots:
    void tarefasPeriodicas();

private:
    // The saved size and position (-1, -1: none), brought inside the
    // screen's free area when they do not fit it.
    void aplicarGeometria(int x, int y, int largura, int altura);
    // Shows a new page of type `Pagina`, which goes away again when it asks
    // to close.
    template <typename Pagina> void abrirPagina()
    {
        auto* pagina = new Pagina(this);
        connect(pagina, &Pagina::solicitarFechar, this, &MainWindow::fecharTelaAtual);
        mostrarTela(pagina);
    }
    // A menu entry that opens a page of type `Pagina`.
    template <typename Pagina> void abrirPeloMenu(const QString& texto, const QString& dica = QString())
    {
        connect(
            adicionarAoMenu(texto, dica), &QAbstractButton::clicked, this, &MainWindow::abrirPagina<Pagina>);
    }

    // Checks the menu button with that text, when there is one.
    void marcarBotaoMenu(const QString& texto);
    void abrirModelos();
    void abrirAlterarLoginSenha();
    void aplicarTema(const QString& chaveGuardada);
    void descartarTelaAtual();
    void viradaDoDia();
    void ligarCracha();
    // Sends a registration still owed to the server and reads the profession
    // back; both stay idle without a server token.
    void sincronizarCadastro();

    QVBoxLayout* m_menu = nullptr;
    QButtonGroup* m_botoesMenu = nullptr;
    QAbstractButton* m_botaoInicio = nullptr;
    QHash<QString, QAbstractButton*> m_botaoPorNome;
    QStackedWidget* m_conteudo = nullptr;
    QNetworkAccessManager* m_rede = nullptr; // the window's manager, for the server features
    QTimer m_tarefas;
    QDate m_dia; // the date whose rollover has already run
};
