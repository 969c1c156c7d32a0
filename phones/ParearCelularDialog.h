#pragma once

#include <QByteArray>
#include <QDialog>
#include <QNetworkAccessManager>
#include <QString>
#include <QTimer>

class QJsonObject;
class QLabel;
class QPushButton;

// Pairs one phone: asks the server for a short-lived code, shows a QR code
// with the server's address, that code and a key made here for this phone
// alone, and polls until the phone has read it. The key leaves this computer
// only inside the QR code. Done: the phone is stored, gets the agenda at once
// and the dialog closes as accepted; `nomeCelular` then names it.
class ParearCelularDialog : public QDialog {
    Q_OBJECT
public:
    explicit ParearCelularDialog(QWidget* parent = nullptr);
    ~ParearCelularDialog() override;

    QString nomeCelular() const { return m_nomeCelular; }

    // Asks for a new code (also "Gerar outro código").
    void pedirCodigo();
    // One poll of the pending pairing.
    void consultar();
    // Stops polling and withdraws a pending pairing that is not done.
    void cancelarPendente();

    void reject() override;

    // For tests: the time between two polls (2000 ms by default).
    static void definirIntervaloConsultaMs(int ms);

private:
    void receberCodigo(int status, const QJsonObject& corpo, const QString& erroRede);
    void receberConsulta(const QString& pareamento, int status, const QJsonObject& corpo);
    void semCodigo(const QString& erro);
    void encerrarCodigo();

    QNetworkAccessManager m_rede;
    QTimer m_consulta;
    QString m_pareamentoId;
    QByteArray m_chave;
    QString m_nomeCelular;
    bool m_concluido = false;
    int m_pedido = 0; // the code request whose reply counts
    QLabel* m_qr = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_outroCodigo = nullptr;
};
