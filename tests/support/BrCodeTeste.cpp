/*
 * Splits a payment code into its id, length and value fields and checks its frame. The same
 * splitter serves the top level and the nested fields 26 and 62, and the checksum is computed here
 * from a table and compared with the one in the text.
 */
#include "BrCodeTeste.h"

#include <QVector>

namespace BrCodeTeste {

bool lerCampos(const QString& texto, QList<Campo>* campos)
{
    campos->clear();
    int i = 0;
    while (i < texto.size()) {
        if (i + 4 > texto.size())
            return false;
        bool ok = false;
        // For "000201" the id is "00", the length "02" and the value "01", and i moves on to 6.
        // Empty text is valid and gives no fields.
        const int n = texto.mid(i + 2, 2).toInt(&ok);
        if (!ok || texto.mid(i + 2, 2).size() != 2 || i + 4 + n > texto.size())
            return false;
        campos->append({ texto.mid(i, 2), texto.mid(i + 4, n) });
        i += 4 + n;
    }
    return true;
}

QStringList ids(const QList<Campo>& campos)
{
    QStringList r;
    for (const Campo& c : campos)
        r << c.id;
    return r;
}

QString valorDe(const QList<Campo>& campos, const QString& id)
{
    // When an id occurs twice, the first one wins.
    for (const Campo& c : campos)
        if (c.id == id)
            return c.valor;
    return QStringLiteral("<ausente>");
}

quint16 crc(const QByteArray& bytes)
{
    static const QVector<quint16> tabela = [] {
        QVector<quint16> t(256);
        for (int b = 0; b < 256; ++b) {
            quint16 r = quint16(b << 8);
            for (int k = 0; k < 8; ++k)
                r = (r & 0x8000) ? quint16((r << 1) ^ 0x1021) : quint16(r << 1);
            t[b] = r;
        }
        return t;
    }();
    // The usual check input "123456789" gives 0x29B1.
    quint16 crc = 0xFFFF;
    for (const char c : bytes)
        crc = quint16((crc << 8) ^ tabela[((crc >> 8) ^ quint8(c)) & 0xFF]);
    return crc;
}

bool decodificar(const QString& texto, Codigo* c, QString* porque)
{
    if (!lerCampos(texto, &c->campos)) {
        *porque = QStringLiteral("campos mal formados");
        return false;
    }
    if (c->campos.isEmpty() || c->campos.last().id != QLatin1String("63")
        || c->campos.last().valor.size() != 4) {
        *porque = QStringLiteral("sem CRC no fim");
        return false;
    }
    c->crc = c->campos.last().valor;
    // Only the four checksum digits are cut off, so "6304" is still covered. The result is padded
    // to four uppercase digits: 0x1D3 becomes "01D3".
    const QString esperado
        = QStringLiteral("%1").arg(crc(texto.chopped(4).toUtf8()), 4, 16, QLatin1Char('0')).toUpper();
    if (c->crc != esperado) {
        *porque = QStringLiteral("CRC %1, esperado %2").arg(c->crc, esperado);
        return false;
    }
    // Both fields are required: for a missing one valorDe gives "<ausente>", which fails to split
    // because "us" is not a length.
    if (!lerCampos(valorDe(c->campos, QStringLiteral("26")), &c->conta)
        || !lerCampos(valorDe(c->campos, QStringLiteral("62")), &c->adicionais)) {
        *porque = QStringLiteral("campo 26 ou 62 mal formado");
        return false;
    }
    return true;
}

} // namespace BrCodeTeste
