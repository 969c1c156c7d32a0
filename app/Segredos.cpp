/*
 * Overwrites secrets in place before their buffers are let go; the releasing variants first check
 * that no other value shares the buffer.
 */
#include "app/Segredos.h"

#include <sodium.h>

namespace Segredos {

void apagar(QByteArray& bytes)
{
    if (bytes.data_ptr().isMutable() && !bytes.isEmpty())
        sodium_memzero(const_cast<char*>(bytes.constData()), size_t(bytes.size()));
    bytes = QByteArray();
}

void apagar(QString& texto)
{
    if (texto.data_ptr().isMutable()) {
        // Writing through a volatile pointer keeps the compiler from dropping stores to text that
        // is not read again.
        volatile char16_t* p = reinterpret_cast<volatile char16_t*>(const_cast<QChar*>(texto.constData()));
        for (qsizetype i = 0; i < texto.size(); ++i)
            p[i] = u' ';
    }
    texto = QString();
}

void soltar(QByteArray& bytes)
{
    if (bytes.isDetached())
        apagar(bytes);
    bytes = QByteArray();
}

void soltar(QString& texto)
{
    if (texto.isDetached())
        apagar(texto);
    texto = QString();
}

} // namespace Segredos
