#include "app/ServicosInicio.h"

#include "db/DbLocal.h"
#include "nfse/NfseCancelamento.h"
#include "records/CryptoProntuario.h"
#include "records/DocumentosOrvela.h"
#include "server/CofreToken.h"
#include "ui/AuthSistema.h"
#include "ui/Caixa.h"
#include "ui/LoginDialog.h"

#include <QApplication>
#include <QSqlQuery>
#include <QVariant>

namespace ServicosInicio {
namespace {

// The vault keeps the token in the database only when the desktop's secret
// store cannot be used.
QString lerTokenDoBanco()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1 LIMIT 1")) || !q.next())
        return QString();
    return q.value(0).toString();
}

void gravarTokenNoBanco(const QString& token)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE meu_cadastro SET token_api = ? WHERE id = 1"));
    q.addBindValue(token);
    q.exec();
}

} // namespace

bool executar(bool restaurado, const QString& mensagem)
{
    CofreToken::iniciar(
        QStringLiteral("Orvela Kiv"), DbLocal::pastaDados(), &lerTokenDoBanco, &gravarTokenNoBanco);

    CryptoProntuario::instancia().instalarFiltroAtividade(qApp);

    // A cancellation the national service accepted while the database did
    // not take it is recorded as soon as the database is open again.
    Nfse::registrarCancelamentosAceitos();

    if (restaurado)
        Caixa::informacao(nullptr, QStringLiteral("Restauração do backup"),
            mensagem
                + QStringLiteral("\n\nPara entrar, use o login e a senha do sistema do consultório "
                                 "(os mesmos que eram usados quando o backup foi feito)."));

    // Before the login, whose "Esqueci minha senha" already needs it.
    AuthSistema::configurarModuloAcesso();
    DocumentosOrvela::configurar();

    return LoginDialog::entrar(nullptr);
}

} // namespace ServicosInicio
