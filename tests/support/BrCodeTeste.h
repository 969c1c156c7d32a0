#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A BR Code reader of the tests' own, written from the EMV layout, to judge
// the payment codes the program builds without reusing its code.
namespace BrCodeTeste {

struct Campo {
    QString id;
    QString valor;
};

struct Codigo {
    QList<Campo> campos;
    QList<Campo> conta; // inside 26
    QList<Campo> adicionais; // inside 62
    QString crc;
};

// Splits "IILLvalue..." fields; false when a length runs past the end or is
// not two digits.
bool lerCampos(const QString& texto, QList<Campo>* campos);
QStringList ids(const QList<Campo>& campos);
// The value of field `id`, or "<ausente>".
QString valorDe(const QList<Campo>& campos, const QString& id);
// CRC-16/CCITT-FALSE through a lookup table (the program computes it bit by bit).
quint16 crc(const QByteArray& bytes);
// Reads a whole code and checks its frame: top-level fields, the nested 26
// and 62, and the CRC over everything up to and including "6304".
bool decodificar(const QString& texto, Codigo* c, QString* porque);

} // namespace BrCodeTeste
