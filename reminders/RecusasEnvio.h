#pragma once

#include <QString>

// The refusals that the manual resend and the on-demand confirmation request
// share, as the screens show them.
namespace AvisosAutomaticos::recusas {

inline QString emAndamento()
{
    return QStringLiteral("Os avisos automáticos estão saindo agora. Tente de novo em instantes.");
}

inline QString somenteConsulta()
{
    return QStringLiteral(
        "Este computador está só para consulta: os avisos saem do computador que está com o consultório.");
}

inline QString horarioPassou()
{
    return QStringLiteral("O horário desta consulta já passou.");
}

inline QString semCadastro()
{
    return QStringLiteral("Não foi possível ler o Meu Cadastro.");
}

} // namespace AvisosAutomaticos::recusas
