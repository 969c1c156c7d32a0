#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QJsonObject;

// Charges one patient by Pix: a static code built here from the Pix key of
// the patient's receiving account, or a bank charge made through the
// receiving server (booked in Finance by itself when paid), with its code,
// QR image and payment link to copy. In the bank's test environment it also
// has the simulated bank pay and refund the charge.
class GerarPixDialog : public QDialog {
public:
    GerarPixDialog(int idPaciente, const QString& nomePaciente, qint64 valorCentavos, QWidget* parent = nullptr);

    // The amount field read as centavos: "R$ 1.234,56", "1234,5", "150";
    // false for zero, a negative amount, more than two decimals or more than
    // seven digits of reais.
    bool lerValor(qint64* centavos) const;

private:
    void gerarCobranca();
    void cancelarCobranca();
    void simularPagamento();
    void simularDevolucao();
    void valorMudou();
    void atualizarPixSimples();
    void usarPixSimples(const QString& nota);
    void mostrarQr(const QImage& imagem, const QString& textoSemImagem);

    void montar(qint64 valorCentavos);
    void mostrarCobranca(const QJsonObject& dados);
    void copiar(const QString& dica);

    int m_idPaciente = 0;
    bool m_modoBanco = false;
    bool m_teste = false;
    QNetworkAccessManager* m_nam = nullptr;
    QString m_chave;
    int m_tipoChave = 0;
    QString m_recebedor;
    QString m_cidade;
    QString m_nomeConta;
    QString m_contaId;
    QString m_nota;
    QString m_cobrancaId;
    QString m_link;

    QLabel* m_topo = nullptr;
    QLineEdit* m_valor = nullptr;
    QPushButton* m_gerar = nullptr;
    QLabel* m_qr = nullptr;
    QLabel* m_identificador = nullptr;
    QPlainTextEdit* m_codigo = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_copiarCodigo = nullptr;
    QPushButton* m_copiarQr = nullptr;
    QPushButton* m_copiarLink = nullptr;
    QPushButton* m_cancelar = nullptr;
    QPushButton* m_simularPagamento = nullptr;
    QPushButton* m_simularDevolucao = nullptr;

    qint64 m_valorCobrado = 0;
    QImage m_imagem;
};
