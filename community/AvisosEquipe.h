#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QToolButton;
class QWidget;

// The staff notices of the maker's team as the news check reports them: the
// status-bar button with its count and tooltip, and a pop-up once per
// important notice, marked read when it is closed. Read marks live on the
// server only.
namespace AvisosEquipe {

// Drives `botao` (null: no button work) from a 200 news reply and, with a
// `janela` (null: none), opens each important notice not open or seen yet
// window-modally without waiting; closing it marks it read, and a failed
// mark lets it pop up again at the next reply.
void processarNovidades(
    QWidget* janela, QNetworkAccessManager* rede, const QJsonObject& novidades, QToolButton* botao);

// Marks notice `id` read; `retorno` (when set) gets true for 200 or 404.
// Without a manager or with an empty or unusable id nothing is sent and
// `retorno` gets false at once.
void marcarLido(QNetworkAccessManager* rede, const QString& id, std::function<void(bool)> retorno);

// "dd/MM/yyyy HH'h'mm" in local time of an ISO 8601 date-time; empty when
// it does not parse.
QString textoDataAviso(const QString& iso);

// A notice id as text: a string as it is, a number as its decimal text.
QString textoId(const QJsonValue& valor);

} // namespace AvisosEquipe
