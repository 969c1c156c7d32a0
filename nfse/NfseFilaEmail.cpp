#include "nfse/NfseFilaEmail.h"

#include <QCoreApplication>

namespace Nfse {

FilaEmail* FilaEmail::instancia()
{
    static FilaEmail* fila = new FilaEmail(QCoreApplication::instance());
    return fila;
}

void FilaEmail::enfileirarAutomatico(int, int) { }

} // namespace Nfse
