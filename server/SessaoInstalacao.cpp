/*
 * Identifies this installation to the server, through a stored identifier and a description sent
 * with each opening. The identifier is read from the settings once and then kept in the shared
 * state, so later requests do not touch the store.
 */
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include "app/Preferencias.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QSettings>
#include <QSysInfo>
#include <QUuid>

namespace Sessao {

QString idInstalacao()
{
    QString& id = detalhe::estado().idInstalacao;
    if (!id.isEmpty())
        return id;
    const QString chave = QStringLiteral("instalacao/id");
    QSettings& loja = Preferencias::loja();
    id = loja.value(chave).toString().trimmed().toLower();
    // Empty or malformed text gives a null identifier, so a damaged setting is replaced by a new
    // one.
    if (QUuid::fromString(id).isNull()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        loja.setValue(chave, id);
        loja.sync(); // a second copy started right away must see the same identifier
    }
    return id;
}

void identificarInstalacao(QNetworkRequest& pedido)
{
    pedido.setRawHeader("X-Instalacao", idInstalacao().toLatin1());
}

QJsonObject corpoAbertura(bool assumir)
{
    QString nome = QSysInfo::machineHostName().trimmed();
    if (nome.isEmpty())
        nome = QStringLiteral("Computador sem nome");
    QString versao = QStringLiteral(ORVELA_VERSAO).trimmed();
    if (versao.isEmpty())
        versao = QCoreApplication::applicationVersion().trimmed();

    // Each text is cut to a fixed length: a computer name of 100 characters is sent as its first
    // 80. "versao" is left out when neither source gives one.
    QJsonObject corpo {
        { QStringLiteral("nome_computador"), nome.left(80) },
        { QStringLiteral("sistema"), QSysInfo::prettyProductName().left(60) },
        { QStringLiteral("assumir"), assumir },
    };
    if (!versao.isEmpty())
        corpo.insert(QStringLiteral("versao"), versao.left(40));
    return corpo;
}

} // namespace Sessao
