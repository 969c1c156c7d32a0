#pragma once

#include <QDialog>
#include <QJsonArray>

class QLabel;
class QListWidget;
class QNetworkAccessManager;
class QPlainTextEdit;

// The window "Avisos da equipe": every staff notice with its read state on
// the left, the selected one on the right. Showing an unread notice marks it
// read on the server; the list is fetched anew each time the window opens.
class AvisosEquipeDialog : public QDialog {
public:
    AvisosEquipeDialog(QNetworkAccessManager* rede, QWidget* parent = nullptr);

private:
    void carregar();
    void mostrar(int linha);

    QNetworkAccessManager* rede;
    QJsonArray avisos;
    QListWidget* lista = nullptr;
    QLabel* rotuloTitulo = nullptr;
    QPlainTextEdit* caixaTexto = nullptr;
    QLabel* rotuloSituacao = nullptr;
};
