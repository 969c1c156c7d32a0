#pragma once

#include "nfse/NfseDanfseDados.h"

#include <QByteArray>
#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

// Shows the printable invoice of one note and lets the user open it as PDF
// (to print), save the PDF, send it to the patient by e-mail and open the
// note on the national portal.
class DanfseDialog : public QDialog {
    Q_OBJECT
public:
    DanfseDialog(int idNota, QWidget* parent = nullptr);
    ~DanfseDialog() override;

    // Refreshes the e-mail state and the send button from the e-mail queue.
    void atualizarEmail();
    void enviarPorEmail();
    void abrirPdf();
    void salvarPdf();

private:
    // The note's PDF, made on first need; false when it cannot be made.
    bool prepararPdf();

    Nfse::DadosDanfse dados;
    QByteArray pdf;
    QTextBrowser* navegador = nullptr;
    QLabel* rotuloEmail = nullptr;
    QPushButton* botaoAbrir = nullptr;
    QPushButton* botaoSalvar = nullptr;
    QPushButton* botaoEmail = nullptr;
};
