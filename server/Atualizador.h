#pragma once

#include <QString>

class QWidget;

// The program never replaces its own files: a separate updater in the folder
// "instalador" of the program folder does that, after keeping a copy of the
// user's data. These functions find that updater, start it, and put in place a
// newer updater that an update left behind.
namespace DolvekVersao {

// How the host describes the program to the version module.
struct Configuracao {
    QString programa; // identifier on the download server, used in its paths
    QString nome; // display name, used in the texts shown to the user
    QString versao; // the running version, as dot-separated numbers
    // The program folder; empty for the folder of the running executable.
    QString pasta;
    // When the version checks run and how long one may take.
    int primeiraVerificacaoMs = 20 * 1000;
    int intervaloMs = 12 * 60 * 60 * 1000;
    int tempoLimiteMs = 20 * 1000;
};

// Base address of the download server ("servidor/url_download"), with no
// trailing slash.
QString enderecoDownload();

// The program folder, absolute and cleaned.
QString pastaDoPrograma(const Configuracao& cfg);

// The updater's path when it exists, else an empty text.
QString caminhoAtualizador(const Configuracao& cfg);

// Starts the updater, from its own folder, in the first terminal emulator
// found that starts. Returns false, after telling the user in a warning box
// (child of `pai`, which may be null) what to do instead, when there is no
// updater or no terminal could be started.
bool abrirAtualizador(QWidget* pai, const Configuracao& cfg);

// Puts "instalador-novo/instalador" in place of the installed updater, keeping
// the one it replaces as "instalador-anterior". A failure leaves the installed
// updater as it was and the waiting one for the next start; it is only logged.
void trocarInstalador(const Configuracao& cfg);

} // namespace DolvekVersao
