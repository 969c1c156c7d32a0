#pragma once

#include <QDialog>

class QLabel;
class QNetworkAccessManager;
class QTableWidget;

// The modal window "Convites de grupo": the user's pending group invitations,
// accepted or refused one at a time. Each answer is announced on
// GruposForum::Notificador; after it closes the opener reads `grupoAceito`.
class ConvitesGrupoDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConvitesGrupoDialog(QWidget* parent = nullptr);

    // The id of the last group accepted in this window; empty when none.
    QString grupoAceito;

    void carregar();
    // Answers the selected invitation; "Aceitar" passes true, "Recusar" false.
    void responder(bool aceitar);

private:
    void mostrarConvites(const QJsonObject& resposta);

    QNetworkAccessManager* rede;
    QTableWidget* tabela;
    QLabel* rotuloVazio;
};
