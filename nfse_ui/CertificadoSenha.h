#pragma once

#include "nfse/NfseCertificado.h"

#include <QString>

#include <memory>

class QWidget;

// The A1 certificate for the screens that sign. Its password is asked each
// time and kept nowhere; the opened certificate is shared, and its key goes
// with its last holder.

// Asks the password of the file `caminho` and opens it, asking again after
// each wrong password. Null when the user cancelled (`erro` empty) or when
// the file cannot serve for another reason (`erro` says which).
std::shared_ptr<NfseCore::Certificado> pedirSenhaEAbrirCertificado(
    QWidget* pai, const QString& caminho, QString* erro);

// The certificate of the stored configuration. Null without a configured
// file (nothing shown), after a cancel, or after a failure shown in a box.
std::shared_ptr<NfseCore::Certificado> abrirCertificadoConfigurado(QWidget* pai);

// The certificate to sign with: the issue queue's while it still holds an
// open one, otherwise the configured file through the password prompt.
std::shared_ptr<NfseCore::Certificado> certificadoParaEmissao(QWidget* pai);
