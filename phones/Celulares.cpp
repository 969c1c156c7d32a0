/*
 * Keeps the paired phones in the celulares_agenda table and, in memory only, the server's word on
 * which of them may change the agenda. The two are independent: saving or removing a phone does
 * not touch the permissions, which sincronizarCelulares replaces as a whole.
 */
#include "phones/Celulares.h"

#include "app/Relogio.h"
#include "db/LeituraDireta.h"
#include "phones/EnvioCelular.h"

#include <QDebug>
#include <QHash>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace AgendaCelular {
namespace {

// Built empty on first use, so no phone has permission until a list arrives. Returned by reference
// so that sincronizarCelulares can assign to it.
QHash<QString, bool>& permissoes()
{
    static QHash<QString, bool> mapa;
    return mapa;
}

} // namespace

bool salvarCelular(const QString& celularId, const QString& nome, const QByteArray& chave)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO celulares_agenda (celular_id, nome, chave, conectado_em) "
                             "VALUES (?, ?, ?, ?)"));
    q.addBindValue(celularId);
    q.addBindValue(nome);
    // Stored as Base64 text; listarCelulares decodes it back to bytes.
    q.addBindValue(QString::fromLatin1(chave.toBase64()));
    q.addBindValue(Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!q.exec()) {
        qWarning().noquote() << "[AgendaCelular] celular" << celularId << "não guardado:" << q.lastError().text();
        return false;
    }
    esquecerUltimoEnvio();
    return true;
}

void removerCelular(const QString& celularId)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM celulares_agenda WHERE celular_id = ?"));
    q.addBindValue(celularId);
    if (!q.exec())
        qWarning().noquote() << "[AgendaCelular] celular" << celularId << "não removido:" << q.lastError().text();
}

QList<Celular> listarCelulares()
{
    QList<Celular> lista;
    // The stored format runs from year to second, so sorting it as text is sorting by time.
    DbLocal::LeituraDireta q(
        "SELECT celular_id, nome, chave, conectado_em FROM celulares_agenda ORDER BY conectado_em");
    while (q.proxima()) {
        Celular c;
        c.celularId = q.texto(0);
        c.nome = q.texto(1);
        c.chave = QByteArray::fromBase64(q.texto(2).toLatin1());
        c.conectadoEm = q.texto(3);
        lista.append(c);
    }
    return lista;
}

// A phone left out of the new list loses its entry and reads as false. A missing pode_alterar also
// counts as false, and for a repeated id the last element wins.
bool sincronizarCelulares(const QJsonArray& celulares)
{
    QHash<QString, bool> novo;
    for (const QJsonValue& v : celulares) {
        const QJsonObject o = v.toObject();
        novo.insert(o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("pode_alterar")).toBool());
    }
    // An empty first list equals the initial map and reports no change.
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
