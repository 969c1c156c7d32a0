#include "phones/Celulares.h"

#include "app/Relogio.h"
#include "phones/EnvioCelular.h"

#include <QHash>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace AgendaCelular {
namespace {

QHash<QString, bool>& permissoes()
{
    static QHash<QString, bool> mapa;
    return mapa;
}

} // namespace

void salvarCelular(const QString& celularId, const QString& nome, const QByteArray& chave)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO celulares_agenda (celular_id, nome, chave, conectado_em) "
                             "VALUES (?, ?, ?, ?)"));
    q.addBindValue(celularId);
    q.addBindValue(nome);
    q.addBindValue(QString::fromLatin1(chave.toBase64()));
    q.addBindValue(Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.exec();
    esquecerUltimoEnvio();
}

void removerCelular(const QString& celularId)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM celulares_agenda WHERE celular_id = ?"));
    q.addBindValue(celularId);
    q.exec();
}

QList<Celular> listarCelulares()
{
    QList<Celular> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT celular_id, nome, chave, conectado_em FROM celulares_agenda ORDER BY conectado_em")))
        return lista;
    while (q.next()) {
        Celular c;
        c.celularId = q.value(0).toString();
        c.nome = q.value(1).toString();
        c.chave = QByteArray::fromBase64(q.value(2).toString().toLatin1());
        c.conectadoEm = q.value(3).toString();
        lista.append(c);
    }
    return lista;
}

bool sincronizarCelulares(const QJsonArray& celulares)
{
    QHash<QString, bool> novo;
    for (const QJsonValue& v : celulares) {
        const QJsonObject o = v.toObject();
        novo.insert(o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("pode_alterar")).toBool());
    }
    if (novo == permissoes())
        return false;
    permissoes() = novo;
    return true;
}

bool permissaoDoCelular(const QString& celularId)
{
    return permissoes().value(celularId, false);
}

} // namespace AgendaCelular
