#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

// A reply of the forum or the support chat whose answer came cut may have
// been stored all the same: before the box offers to send it again, the
// conversation is read once more and searched for it.
namespace RespostaCortada {

// The newest writing time ("criado_em") among `mensagens`; invalid when
// none has one that parses.
QDateTime maisRecente(const QJsonArray& mensagens);

// Whether `mensagens` hold a message that `minha` says is this
// professional's, whose text is `texto` (surrounding blanks aside) and that
// was written after `depoisDe` (at any time when `depoisDe` is invalid). A
// message whose time does not parse never counts.
bool publicada(const QJsonArray& mensagens, const std::function<bool(const QJsonObject&)>& minha,
    const QString& texto, const QDateTime& depoisDe);

} // namespace RespostaCortada
