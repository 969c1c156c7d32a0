#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <algorithm>

// Whether a request to `caminho` (any request, when empty) made through a
// network manager under `dono` is still open, that is, the program has not
// yet dealt with its answer or with its deadline: a reply lives until its
// handler has run. Tests wait for this instead of for a fixed time after the
// stand-in received the request.
inline bool pedidoAberto(const QObject* dono, const QString& caminho = QString())
{
    const auto abertos = dono->findChildren<QNetworkReply*>();
    return std::any_of(abertos.begin(), abertos.end(),
        [&caminho](const QNetworkReply* r) { return r->url().path().endsWith(caminho); });
}
