#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace DolvekAcesso {

// "Esqueci minha senha": a new program login and password for this computer,
// once the server has proved, by a 6-digit code sent to the registration's
// e-mail, that the user can read it. Three pages: ask for a code, confirm it
// (the server answers with an authorization), choose the new pair (the server
// accepts the authorization, then the pair is stored here). The password
// never goes to the server. Everything comes from the module's record.
class SenhaDesktopDialog : public QDialog {
    Q_OBJECT
public:
    // Runs the reset; true only when a new login and password were stored.
    // Without the server call, the store or a server account it shows why and
    // returns false before any dialog.
    static bool abrir(QWidget* parent);

    explicit SenhaDesktopDialog(QWidget* parent = nullptr);

    // One server call, waited for at most 25 s in a local loop; the HTTP
    // status, 0 without an answer. A late answer changes nothing.
    int chamar(const QString& caminho, const QJsonObject& corpo, QJsonObject* resposta);

    // Ignored while a call runs; otherwise drops the authorization and closes.
    void reject() override;

private:
    void solicitar();
    void confirmar();
    void concluir();
    void mostrarPagina(int indice, const QString& mensagem);
    void definirOcupado(bool ocupado);
    QString mensagemErro(int status, const QJsonObject& resposta, const QString& padrao) const;

    QNetworkAccessManager m_nam;
    QStackedWidget* m_paginas = nullptr;
    QLabel* m_falha = nullptr;
    QPushButton* m_enviar = nullptr;
    QPushButton* m_confirmar = nullptr;
    QPushButton* m_reenviar = nullptr;
    QPushButton* m_redefinir = nullptr;
    QLabel* m_textoCodigo = nullptr;
    QLineEdit* m_codigo = nullptr;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_senha = nullptr;
    QLineEdit* m_confirmacao = nullptr;
    QString m_autorizacao;
    bool m_ocupado = false;
    bool m_concluido = false;
};

} // namespace DolvekAcesso
