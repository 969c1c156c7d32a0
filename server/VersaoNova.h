#pragma once

#include "server/Atualizador.h"
#include "server/PedidoHttp.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QVersionNumber;

namespace DolvekVersao {

// The version file is a few lines of JSON; a larger reply is not one.
constexpr qint64 kMaxArquivoVersao = 64 * 1024;

// Reads this program's latest-version file from the download server and
// announces a version newer than the running one. Every failure (no network,
// a bad file, another program's file) is silent: nothing is announced.
class VersaoNova : public QObject {
    Q_OBJECT
public:
    // `rede` is not owned and may be null (then no check runs).
    VersaoNova(QNetworkAccessManager* rede, const Configuracao& cfg, QObject* pai);

    // Starts one check unless one is already in flight; it ends on its own
    // once the configured time-out has passed since it was sent, however the
    // server answers.
    void verificar();

Q_SIGNALS:
    void disponivel(const QString& versao, const QString& notas);

private:
    void tratarResposta(
        const PedidoHttp::Resposta& resposta, const QString& programa, const QVersionNumber& atual);

    QNetworkAccessManager* m_rede;
    Configuracao m_cfg;
    bool m_verificando = false;
};

} // namespace DolvekVersao
