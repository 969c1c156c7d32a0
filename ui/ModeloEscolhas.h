#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The choices of a combo box of names (the patients of a register, tens of
// thousands of them) as one list: no item object per name, one row count for
// the view, so filling the combo costs what copying the list does. Each row
// shows `nome` and carries `id` in Qt::UserRole.
class ModeloEscolhas : public QAbstractListModel {
public:
    struct Escolha {
        int id = 0;
        QString nome;
    };

    ModeloEscolhas(QList<Escolha> escolhas, QObject* pai);

    int rowCount(const QModelIndex& pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;

private:
    QList<Escolha> m_escolhas;
};
