/*
 * Stores an optional sort key beside the cell's text and compares two cells by key, or by text
 * when either lacks one.
 */
#include "nfse_ui/ItemOrdenavel.h"

#include "ui/Fmt.h"

#include <QCollator>

ItemOrdenavel::ItemOrdenavel(const QString& texto, const QVariant& chave)
    : QTableWidgetItem(texto)
{
    if (chave.isValid())
        setData(kPapelChave, chave);
}

bool ItemOrdenavel::operator<(const QTableWidgetItem& outro) const
{
    const QVariant a = data(kPapelChave);
    const QVariant b = outro.data(kPapelChave);
    if (!a.isValid() || !b.isValid())
        return Fmt::colador().compare(text(), outro.text()) < 0;
    const int tipo = a.typeId();
    // As numbers 9 sorts before 10; the text comparison below would put "10" first.
    if (tipo == QMetaType::Int || tipo == QMetaType::LongLong || tipo == QMetaType::Double)
        return a.toDouble() < b.toDouble();
    return a.toString() < b.toString();
}
