#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// One thin door for every message box and file dialog of the program, so that
// tests can answer them in advance and no modal loop ever waits for a click.
// In normal runs each function simply shows the box or dialog.
namespace Caixa {

// Shows a message box and returns the standard button chosen (Escape gives the
// escape button Qt picks, or NoButton).
QMessageBox::StandardButton mostrar(QWidget* pai, QMessageBox::Icon icone, const QString& titulo,
    const QString& texto, QMessageBox::StandardButtons botoes = QMessageBox::Ok,
    QMessageBox::StandardButton padrao = QMessageBox::NoButton);

void informacao(QWidget* pai, const QString& titulo, const QString& texto);
void aviso(QWidget* pai, const QString& titulo, const QString& texto);
void critico(QWidget* pai, const QString& titulo, const QString& texto);

// A Yes/No question; true for Yes. `padraoSim` picks the default button.
bool perguntar(QWidget* pai, const QString& titulo, const QString& texto, bool padraoSim = false);

// Runs a box the caller built (custom buttons, rich text, a checkbox...) and
// returns the button clicked, or nullptr when it was closed without one.
QAbstractButton* executar(QMessageBox& caixa);

// Shows a box the caller built (on the heap, with a parent) without waiting
// for it; `aoTerminar` gets the button clicked (nullptr when closed without
// one) and the box is deleted afterwards. In test mode a queued answer is
// given on the next turn of the event loop; with none queued the box stays
// open as it would on screen.
void abrir(QMessageBox* caixa, std::function<void(QAbstractButton*)> aoTerminar);

// File dialogs; an empty text when cancelled. Each starts where the screen
// proposes when that place exists, else in the home folder (a save keeps the
// proposed file name there); an empty proposal is left to the dialog.
QString arquivoParaAbrir(QWidget* pai, const QString& titulo, const QString& pasta, const QString& filtro);
// Several existing files; empty when cancelled. In test mode the queued
// answer holds the paths separated by line feeds.
QStringList arquivosParaAbrir(
    QWidget* pai, const QString& titulo, const QString& pasta, const QString& filtro);
// The dialog proposes `caminhoSugerido`, or, when its folder does not exist
// (or the path is not absolute), the home folder with the same file name.
QString arquivoParaSalvar(
    QWidget* pai, const QString& titulo, const QString& caminhoSugerido, const QString& filtro);

// ---- For tests -------------------------------------------------------------

// What a box looked like when the program asked for it.
struct Registro {
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QString titulo;
    QString texto;
    QString informativo; // the informative text under the main one
    QString detalhes; // the text behind "Show Details..."
    Qt::TextFormat formato = Qt::AutoText; // how the main text is read
    QStringList botoes; // texts of the buttons offered
    QString padrao; // text of the default button, empty when none was set
};

// From now on no box or dialog is shown: each takes the next answer queued
// with `responder`; with none queued, a box takes its escape/default button
// and a file dialog is cancelled. Every box is recorded. A process started
// with the environment variable ORVELA_CAIXAS_AUTOMATICAS set (by tests that
// run the program itself) is in test mode from the start and also writes each
// box to the error output as "[Caixa] <title> | <text>".
void ativarModoTeste();

// Queues an answer: a standard button, or (for custom buttons, file dialogs)
// the text of the button to click or the path to return.
void responder(QMessageBox::StandardButton botao);
void responder(const QString& textoOuCaminho);

// The boxes shown since the last call, oldest first; the list is emptied.
QList<Registro> mostradas();

// What a file dialog offered when the program asked for it.
struct DialogoArquivo {
    QString titulo;
    QString caminho; // the folder or the proposed path
    QString filtro;
};
// The file dialogs asked for since the last call, oldest first; the list is
// emptied.
QList<DialogoArquivo> dialogosDeArquivo();
// Forgets recorded boxes and file dialogs and queued answers.
void limpar();

} // namespace Caixa
