#pragma once

#include "records/ModelosDocumento.h"

#include <QJsonObject>

#include <functional>

class QObject;

// The letterhead of a professional who belongs to a company: the company is
// asked of the server each time a document is issued, since nothing of it is
// kept here.
namespace CabecalhoEmpresa {

// The company's trade name (else its registered name), a line "CNPJ " with
// the display form of its CNPJ (when it has one), and `logotipo`.
ModelosDocumento::Cabecalho daEmpresa(const QJsonObject& empresa, const QImage& logotipo);

// Asks the server for the professional's company (GET "/v1/empresa") on a
// network manager owned by `dono`. `pronto` then gets, once, the company's
// letterhead, or `proprio()` without a server token, without a company, on
// any failure, and when no answer came within the server link's deadline.
// Nothing runs once `dono` is gone.
void pedir(QObject* dono, std::function<ModelosDocumento::Cabecalho()> proprio,
    std::function<void(const ModelosDocumento::Cabecalho&)> pronto);

} // namespace CabecalhoEmpresa
