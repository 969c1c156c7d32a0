/*
 * Turns the name format between its int and the text in the database; the writing side accepts any
 * int and the reading side any text, both falling back to the default.
 */
#include "phones/FormatoNome.h"

#include "db/LeituraDireta.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace AgendaCelular {

int lerFormatoNome()
{
    DbLocal::LeituraDireta q("SELECT formato_nome FROM agenda_celular_cfg WHERE id = 1 LIMIT 1");
    if (!q.proxima())
        return Inicial;
    const QString texto = q.texto(0);
    if (texto == QLatin1String("completo"))
        return Completo;
    if (texto == QLatin1String("iniciais"))
        return Iniciais;
    return Inicial;
}

bool salvarFormatoNome(int formato)
{
    const QString texto = formato == Completo ? QStringLiteral("completo")
        : formato == Iniciais                 ? QStringLiteral("iniciais")
                                              : QStringLiteral("inicial");
    QSqlQuery q;
    // The row may not exist yet: the first save inserts it, later ones hit the conflict on id and
    // change the text in place. A format of 7 is stored as "inicial" and read back as 1.
    q.prepare(QStringLiteral("INSERT INTO agenda_celular_cfg (id, formato_nome) VALUES (1, ?) "
                             "ON CONFLICT(id) DO UPDATE SET formato_nome = excluded.formato_nome"));
    q.addBindValue(texto);
    if (q.exec())
        return true;
    qWarning().noquote() << "AgendaCelular: não foi possível gravar o formato dos nomes:"
                         << q.lastError().text();
    return false;
}

} // namespace AgendaCelular
