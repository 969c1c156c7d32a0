#include "server/SessaoEstado.h"

#include "server/ApiHttp.h"

#include <QEventLoop>

#include <memory>

namespace Sessao::detalhe {

Resultado postarEsperando(const QString& caminho, const QJsonObject* corpo, int prazoMs)
{
    // Its own manager, so a reply still pending when the wait ends is simply
    // abandoned with it; the handler reaches the loop only through a guard.
    QNetworkAccessManager nam;
    QEventLoop laco;
    QPointer<QEventLoop> guarda(&laco);
    auto resultado = std::make_shared<Resultado>();
    auto terminou = std::make_shared<bool>(false);
    ApiHttp::requisitar(&nam, "POST", caminho, corpo,
        [guarda, resultado, terminou](int status, const QJsonObject& c, const QString&) {
            *terminou = true;
            resultado->status = status;
            resultado->corpo = c;
            if (guarda)
                guarda->quit();
        });
    if (!*terminou) {
        QTimer::singleShot(prazoMs, &laco, &QEventLoop::quit);
        laco.exec();
    }
    if (!*terminou)
        return Resultado();
    return *resultado;
}

} // namespace Sessao::detalhe
