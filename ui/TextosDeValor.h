#pragma once

#include <QHash>
#include <QString>

// The screen texts of the amounts of one fill of a long list, as
// `Fmt::centavosParaValor` writes them ("1.234,50"): a register repeats a few
// amounts over and over (nothing owed, a session, two), and each one is
// written once and its text shared by every cell that shows it, instead of
// one string made, and freed at the next fill, per cell.
class TextosDeValor {
public:
    QString texto(qint64 centavos);

private:
    QHash<qint64, QString> m_textos;
};
