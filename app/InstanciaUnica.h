#pragma once

#include <QString>

class QWidget;

// One copy of the program per data folder. The first start holds a lock file
// in the database folder for the life of the process; a later start on the
// same folder asks the running copy to show its window and ends.
namespace InstanciaUnica {

enum class Resultado {
    Obtida, // this process now holds the data folder
    OutraCopia, // a running copy holds it; it has been asked to show itself
    SemTrava, // the lock file could not be created at all; `erro` says where
};

// Takes the data folder, waiting at most 15000 ms for the lock when `esperar`
// (a restart by the program itself) and 200 ms otherwise; a restart still
// waiting after those 200 ms says so in the log. Only a lock held by
// a live process counts as another copy; a lock left by a process that no
// longer runs is taken over. Call once, early in start-up.
Resultado garantir(bool esperar, QString* erro = nullptr);

// The local socket the running copy listens on: "OrvelaKiv-" + the first 16
// hexadecimal digits of the SHA-1 of the database folder's absolute path.
QString nomeServidor();

// Listens for later starts; each one brings `janela` to the front. The server
// lives as long as the window. A failure to listen is silent.
void escutar(QWidget* janela);

} // namespace InstanciaUnica
