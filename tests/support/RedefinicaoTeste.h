#pragma once

#include "ui/DolvekAcesso.h"

// The access module as a test of "Esqueci minha senha" needs it: the reset
// configured, a server call that never answers (so its window waits for the
// user), and a server token only when `comAcesso` (without one the reset only
// says this computer has no access). The rest is kept from `base`.
inline DolvekAcesso::Configuracao redefinicaoSemResposta(DolvekAcesso::Configuracao base, bool comAcesso)
{
    base.tokenServidor = [comAcesso] { return comAcesso ? QStringLiteral("tok") : QString(); };
    base.gravarSenha = [](const QString&, const QString&, QString*) { return true; };
    base.chamarServidor = [](QNetworkAccessManager*, const QString&, const QJsonObject&,
                              const DolvekAcesso::Configuracao::Pronto&) {};
    return base;
}
