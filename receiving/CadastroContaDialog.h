#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QWidget;

// Switches on automatic settlement for one receiving account: the bank (from
// the server's list for the environment), the Pix key, the bank
// application's client_id, the A1 certificate with its password and, where
// the bank asks, its test token. The certificate, password and token leave
// only sealed for the server (RecebimentosApi::enviarConta) and are kept
// nowhere here; the account is then confirmed with the 6-digit code the
// server e-mails. With `somenteCodigo` it opens at the code step alone.
class CadastroContaDialog : public QDialog {
public:
    CadastroContaDialog(QNetworkAccessManager* nam, const QString& ambiente, const QString& contaId,
        bool daEmpresa, const QString& nomeConta, const QString& chavePix, const QString& tipoChave,
        bool somenteCodigo, QWidget* parent = nullptr);

    // The server's id of the account: the one given, or the one a successful
    // send returned. Read by the caller after the dialog closed.
    QString contaId() const { return m_contaId; }

    void carregarBancos();
    void enviar();
    void confirmar();

    // Asks before typed data that was never sent is thrown away.
    void reject() override;

private:
    void montarTela(bool somenteCodigo);
    void aoTrocarBanco();
    void atualizarFaltas();
    void escolherCertificado();
    void mostrarEtapaCodigo(const QString& texto);
    bool exigeCertificado() const;
    bool exigeTokenSandbox() const;
    // Server texts are shown as plain text, only the program's own as rich.
    void mostrarStatus(const QString& texto, bool rico);
    bool formularioAlterado() const;

    QNetworkAccessManager* m_nam = nullptr;
    QString m_ambiente;
    QString m_contaId;
    bool m_daEmpresa = false;
    QString m_nomeConta;
    QString m_chaveInicial;
    bool m_bancoLiberado = false;

    QGroupBox* m_grupoConta = nullptr;
    QComboBox* m_banco = nullptr;
    QLabel* m_portal = nullptr;
    QComboBox* m_tipo = nullptr;
    QLineEdit* m_chave = nullptr;
    QLineEdit* m_clientId = nullptr;
    QWidget* m_linhaCertificado = nullptr;
    QLineEdit* m_certificado = nullptr;
    QPushButton* m_escolher = nullptr;
    QLineEdit* m_senha = nullptr;
    QLineEdit* m_token = nullptr;
    QLabel* m_faltas = nullptr;
    QPushButton* m_enviar = nullptr;
    QGroupBox* m_grupoCodigo = nullptr;
    QLabel* m_textoCodigo = nullptr;
    QLineEdit* m_codigo = nullptr;
    QPushButton* m_confirmar = nullptr;
    QLabel* m_status = nullptr;
    int m_tipoInicial = 0;
};
