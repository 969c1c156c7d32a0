#include "app/ServicosInicio.h"

#include "ui/Caixa.h"

namespace ServicosInicio {

bool executar(bool restaurado, const QString& mensagem)
{
    if (restaurado)
        Caixa::informacao(nullptr, QStringLiteral("Restauração do backup"),
            mensagem
                + QStringLiteral("\n\nPara entrar, use o login e a senha do sistema do consultório "
                                 "(os mesmos que eram usados quando o backup foi feito)."));
    return true;
}

} // namespace ServicosInicio
