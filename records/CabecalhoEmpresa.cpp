/*
 * Builds a letterhead from the company's data on the server, falling back to the caller's own when
 * that data can't be had. `pedir` starts a request and a deadline timer on one network manager;
 * both end in the same `entregar`, which passes on the first result and ignores the second.
 * `daEmpresa` does the plain conversion and needs no network.
 */
#include "records/CabecalhoEmpresa.h"

#include "registration/EmpresaApi.h"
#include "registration/EmpresaDados.h"
#include "server/ApiHttp.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace CabecalhoEmpresa {

ModelosDocumento::Cabecalho daEmpresa(const QJsonObject& empresa, const QImage& logotipo)
{
    ModelosDocumento::Cabecalho c;
    c.nome = EmpresaDados::nomeDaEmpresa(empresa);
    const QString cnpj = EmpresaApi::formatarCnpj(EmpresaDados::texto(empresa, QStringLiteral("cnpj")));
    if (!cnpj.isEmpty())
        c.linhas.append(QStringLiteral("CNPJ ") + cnpj);
    c.logotipo = logotipo;
    return c;
}

void pedir(QObject* dono, std::function<ModelosDocumento::Cabecalho()> proprio,
    std::function<void(const ModelosDocumento::Cabecalho&)> pronto)
{
    if (!pronto)
        return;
    // Shared, because the timer and the answer hold separate copies of `entregar`; a bool captured
    // by value would let both deliver.
    auto entregue = std::make_shared<bool>(false);
    auto entregar = [entregue, pronto](const ModelosDocumento::Cabecalho& c) {
        if (*entregue)
            return;
        *entregue = true;
        // The flag is already set here, so a `pronto` that runs a nested event loop isn't called
        // again by the other path.
        pronto(c);
    };
    // The manager belongs to the window: closing it drops the request.
    QPointer<QNetworkAccessManager> rede = new QNetworkAccessManager(dono);
    QTimer::singleShot(ApiHttp::tempoLimiteMs(), rede, [rede, entregar, proprio] {
        entregar(proprio());
        rede->deleteLater();
    });
    EmpresaApi::chamar(rede, "GET", QStringLiteral("/v1/empresa"), nullptr,
        [rede, entregar, proprio](int, const QJsonObject& corpo, const QString& mensagem) {
            if (!rede)
                return;
            rede->deleteLater();
            const QJsonObject empresa = EmpresaDados::objeto(corpo, QStringLiteral("empresa"));
            if (!mensagem.isEmpty() || empresa.isEmpty()) {
                entregar(proprio());
                return;
            }
            entregar(daEmpresa(empresa, proprio().logotipo));
        });
}

} // namespace CabecalhoEmpresa
