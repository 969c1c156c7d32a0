#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>

// The phones paired with this practice, each with the key shared with it
// alone, and the server's word on which of them may ask to change the
// agenda. Database failures are silent: a failed read lists nothing, a
// failed write leaves the table as it was.
namespace AgendaCelular {

struct Celular {
    QString celularId;
    QString nome;
    QByteArray chave; // 32 bytes for a sound row; the sender skips any other length
    QString conectadoEm; // "yyyy-MM-dd HH:mm:ss" as stored
};

// Stores a paired phone (replacing one with the same id) with the current
// local time, and makes the next unforced copy go out even when the agenda
// did not change. False, with the database's error logged, when the row
// could not be written.
bool salvarCelular(const QString& celularId, const QString& nome, const QByteArray& chave);
void removerCelular(const QString& celularId);
// Every paired phone, oldest pairing first.
QList<Celular> listarCelulares();

// Rebuilds the in-memory permission map from the server's `celulares` list
// (`id`, `pode_alterar`); true when the map changed. Never stored.
bool sincronizarCelulares(const QJsonArray& celulares);
// The phone's `pode_alterar`; false while the server has not said.
bool permissaoDoCelular(const QString& celularId);

} // namespace AgendaCelular
