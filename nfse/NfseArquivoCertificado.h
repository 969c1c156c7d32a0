#pragma once

#include "nfse/NfseCertificado.h"

#include <QString>

#include <memory>

namespace Nfse {

// Opens the professional's A1 file (PKCS#12) at `caminho` with the password
// as typed, and refuses a certificate that cannot issue: expired, or without
// the holder's CPF/CNPJ. Null on failure, with the Portuguese reason in
// `erro` (left as given on success). The password is never kept, and the
// copies of it and of the file's bytes made here are wiped before returning.
std::shared_ptr<NfseCore::Certificado> abrirCertificado(
    const QString& caminho, const QString& senha, QString& erro);

} // namespace Nfse
