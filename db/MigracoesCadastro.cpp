#include "db/Migracoes.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString kCadastro = QStringLiteral("meu_cadastro");

} // namespace

namespace DbLocal {

bool migrarV15(QSqlDatabase& db, QString* erro)
{
    if (!adicionarColunaSeFaltar(
            db, kCadastro, QStringLiteral("logotipo"), QStringLiteral("TEXT DEFAULT ''"), erro))
        return false;
    // Earlier versions kept the logo with the invoice settings; that table and
    // column may well not exist, and then there is simply nothing to take over.
    QSqlQuery q(db);
    q.exec(
        QStringLiteral("UPDATE meu_cadastro SET logotipo = (SELECT logotipo FROM nfse_config WHERE id = 1) "
                       "WHERE COALESCE(logotipo, '') = '' "
                       "AND COALESCE((SELECT logotipo FROM nfse_config WHERE id = 1), '') != ''"));
    return true;
}

bool migrarV16(QSqlDatabase& db, QString* erro)
{
    return adicionarColunaSeFaltar(
        db, kCadastro, QStringLiteral("complemento"), QStringLiteral("VARCHAR DEFAULT ''"), erro);
}

bool migrarV19(QSqlDatabase& db, QString* erro)
{
    return adicionarColunaSeFaltar(db, kCadastro, QStringLiteral("profissao"),
               QStringLiteral("VARCHAR DEFAULT 'psicologia'"), erro)
        && adicionarColunaSeFaltar(
            db, kCadastro, QStringLiteral("conselho"), QStringLiteral("VARCHAR DEFAULT ''"), erro);
}

} // namespace DbLocal
