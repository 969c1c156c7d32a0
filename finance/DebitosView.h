#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTableWidget;
class RotuloNome;

// The finance page: what patients still owe (one patient's open appointments,
// or every patient with a total) in a month or over all months, and what was
// received in a period, split by receiving account. It reads again only when
// the patient, the month or the mode changes, or "Consultar" is pressed; the
// widths and sort order of each of its two column sets are remembered.
class DebitosView : public QWidget {
    Q_OBJECT
public:
    explicit DebitosView(QWidget* parent = nullptr);

signals:
    void solicitarFechar();

protected:
    void showEvent(QShowEvent* evento) override;

private slots:
    // Reloads the table and the debt card; in month mode the received card too.
    void selecaoMudou();
    // Checks the typed period and shows what was received in it; a bad period
    // gets its warning and leaves both cards as they were.
    void consultarRecebidoNoPeriodo();
    // Opens the Pix charge of the shown patient's debt, or of the selected
    // row's; nothing without a patient or an open amount.
    void gerarPix();

private:
    void montarInterface();
    void carregarPacientes();
    void atualizarMes();
    void mudarMes(int delta);
    bool modoMes() const;
    void carregarPaciente(int idPaciente);
    void carregarTodos();
    // The debt of every month under the month's, in month mode only.
    void mostrarDevidoGeral(int idPaciente);
    // A card's amount in `cor`, and under it `quem` (fixed words) or the
    // patient's `nome`, then `periodo` (the month's, when empty in month mode).
    void mostrarValor(QLabel* rotulo, RotuloNome* legenda, const QString& cor, const QString& quem,
        const QString& nome, double valor, const QString& periodo = QString());
    void preencherPeriodoDoMes();
    void definirColunas(const QString& conjunto, const QStringList& titulos);
    void ajustarColunas();
    void ajustarColunasIniciais();
    void salvarColunas();
    int idFiltro() const;
    // What "Gerar PIX" would charge: the shown patient's open amount of what
    // the table shows, or the selected row's total. True exactly when there is
    // a patient and at least one cent, which is when the button may be used.
    bool cobrancaPix(int* idPaciente, QString* nome, qint64* centavos) const;

    bool ajustePendente = false;
    QString conjuntoColunas;
    bool largurasConhecidas = false;
    bool restaurandoColunas = false;
    QComboBox* comboPaciente = nullptr;
    QLabel* lblDevido = nullptr;
    RotuloNome* legendaDevido = nullptr;
    QLabel* lblDevidoGeral = nullptr;
    QTableWidget* tabela = nullptr;
    QPushButton* btnVoltar = nullptr;
    QPushButton* btnGerarPix = nullptr;
    qint64 centavosPix = 0;
    QLineEdit* editDe = nullptr;
    QLineEdit* editAte = nullptr;
    QPushButton* btnConsultar = nullptr;
    QLabel* lblRecebido = nullptr;
    RotuloNome* legendaRecebido = nullptr;
    QLabel* lblRecebidoContas = nullptr;
    QDate mes;
    QLabel* lblMes = nullptr;
    QPushButton* btnMesAnterior = nullptr;
    QPushButton* btnProximoMes = nullptr;
    QPushButton* btnTodosEmAberto = nullptr;
    QWidget* caixaPeriodo = nullptr;
};
