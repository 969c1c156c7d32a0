#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Pagamentos - <name>": one patient's debt and credit, a form for a payment
// received by hand, the history of the patient's payments with what each one
// paid, and the reversal. Recording and reversing ask the badge first and go
// through the payment ledger in one transaction; every failure leaves the
// dialog open with the form as typed.
class PagamentoDialog : public QDialog {
    Q_OBJECT

public:
    // One application of a payment as the professional sees it.
    struct Aplicacao {
        QString data; // "yyyy-MM-dd"
        QString horario; // as stored, such as "14h00"
        QString descricao; // the appointment's description
        double valor = 0; // reais applied
    };

    PagamentoDialog(int idPaciente, const QString& nomePaciente, QWidget* parent = nullptr);

    // Asks before a payment typed but not recorded is thrown away.
    void reject() override;

    // The applications of one payment, by the appointment's date and then
    // time; empty when the query fails.
    static QList<Aplicacao> aplicacoesDoPagamento(int idPagamento);
    // The HTML tooltip of a payment that is not reversed (descriptions
    // escaped): what it paid and the credit it still holds.
    static QString dicaDoPagamento(const QString& dataIso, const QList<Aplicacao>& aplicacoes, double valor);

private slots:
    void registrarPagamento();
    void abrirDetalhamento(int linha, int coluna);
    void estornarPagamento();
    void atualizarBotaoEstornar();

private:
    void montarInterface();
    void atualizarSaldo();
    void carregar();
    // The selected row's payment id, amount texts and state, read from its
    // cells; false when the row has none.
    bool lerLinha(int linha, int* id, bool* estornado, QString* textoData, QString* textoValor) const;
    // An amount as the dialog shows it: "1.234,50".
    static QString dinheiro(double reais);

    int m_idPaciente = 0;
    QString m_nomePaciente;
    QLabel* m_saldo = nullptr;
    QLineEdit* m_data = nullptr;
    QLineEdit* m_valor = nullptr;
    QComboBox* m_conta = nullptr;
    QPushButton* m_registrar = nullptr;
    QPushButton* m_estornar = nullptr;
    QPushButton* m_voltar = nullptr;
    QTableWidget* m_historico = nullptr;
    QStringList m_retrato; // the payment form as offered empty
};
