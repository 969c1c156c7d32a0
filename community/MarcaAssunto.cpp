/*
 * Moves a topic list's current row to the one holding an id, blocking the list's signals so that
 * no selection handler runs.
 */
#include "community/MarcaAssunto.h"

#include <QListWidget>
#include <QSignalBlocker>

void marcarAssunto(QListWidget* lista, const QString& id)
{
    const QSignalBlocker bloqueio(lista);
    lista->clearSelection();
    lista->setCurrentItem(nullptr);
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->data(Qt::UserRole).toString() == id)
            lista->setCurrentRow(i);
}
