#pragma once

#include <QTableWidgetItem>
#include <QVariant>

// A cell of the invoice screens' tables that sorts by its key (data role
// Qt::UserRole + 10) when both cells have one, and otherwise by the shown
// text the way a Brazilian reader orders names ("Ana 2" before "ana 10").
class ItemOrdenavel : public QTableWidgetItem {
public:
    static constexpr int kPapelChave = Qt::UserRole + 10;

    // An invalid `chave` leaves the cell without a key.
    explicit ItemOrdenavel(const QString& texto, const QVariant& chave = QVariant());

    // With both keys: as numbers when this cell's key is a number, else as
    // texts, case-sensitive. Without one of them: the shown texts.
    bool operator<(const QTableWidgetItem& outro) const override;
};
