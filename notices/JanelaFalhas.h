#pragma once

#include "notices/AvisosFalhas.h"

#include <QDialog>
#include <QList>

class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTableWidget;

// The window "Avisos não enviados": the failure list, live, with resend
// through the reminder engine and discard on the server. Actions work on the
// rows read before any nested question, so a refill meanwhile changes
// nothing they send; answers that arrive after the window closed do nothing.
class JanelaFalhas : public QDialog {
public:
    explicit JanelaFalhas(QWidget* pai);

    // Refills the table from the list (every row unticked).
    void preencher();

private:
    QList<int> linhasMarcadas() const;
    void atualizarBotoes();
    void marcarTodos();
    void descartarMarcados();
    void reenviarLinhas(const QList<int>& linhas);
    void fimDoDescarte(int status, const QJsonObject& corpo, const QString& erroRede);
    void fimDoReenvio(int reenviados, int falhas, int descartados, const QString& erro);

    QList<AvisosFalhas::FalhaConferida> conferidas;
    bool ocupada = false;
    QNetworkAccessManager* rede = nullptr;

    QLabel* faixaWhatsApp = nullptr;
    QTableWidget* tabela = nullptr;
    QLabel* faixaSituacao = nullptr;
    QPushButton* botaoMarcar = nullptr;
    QPushButton* botaoReenviarMarcados = nullptr;
    QPushButton* botaoReenviarTodos = nullptr;
    QPushButton* botaoDescartar = nullptr;
};
