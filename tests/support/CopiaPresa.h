#pragma once

#include "ConexoesNovas.h"

#include <QByteArray>
#include <QSemaphore>

#include <atomic>

// Holds the program's worker as it opens its own connection to the database
// file `banco` (the backup's copy), until soltar: a test acts while the work
// is surely under way, without timing it. Released when it goes, too, and
// after PrazosTeste::kLongoMs at most, so that a program that waits for the
// worker it holds comes back, late and failing, instead of hanging.
class CopiaPresa {
public:
    explicit CopiaPresa(const QString& banco);
    ~CopiaPresa();

    // Whether the worker is held (or was, before soltar).
    bool presa() const { return m_presa; }
    void soltar();

private:
    const QByteArray m_banco;
    QSemaphore m_soltar;
    std::atomic<bool> m_presa { false };
    bool m_solta = false;
    ConexoesNovas m_conexoes;
};
