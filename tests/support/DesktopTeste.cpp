/*
 * Appends each URL it is handed to a list, opening nothing.
 */
#include "DesktopTeste.h"

void DesktopTeste::abrir(const QUrl& url)
{
    pedidos.append(url);
}
