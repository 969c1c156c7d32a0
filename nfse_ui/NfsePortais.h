#pragma once

#include <QString>

// Public sites the invoice screens name to the professional.
namespace Nfse {

// The federal government's online-services portal, where invoices can also
// be issued by hand.
inline QString nomePortalGoverno()
{
    return QStringLiteral("gov.br");
}

// The IBGE's public website, where municipality codes are looked up.
inline QString enderecoIbge()
{
    return QStringLiteral("https://www.ibge.gov.br/explica/codigos-dos-municipios.php");
}

// The national issuer's website, where a note is cancelled by hand once
// the month of issue has passed.
inline QString enderecoEmissorNacional()
{
    return QStringLiteral("https://www.nfse.gov.br/EmissorNacional");
}

} // namespace Nfse
