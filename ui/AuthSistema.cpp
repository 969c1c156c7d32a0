/*
 * Keeps the program's login in row 1 of cfg_seguranca and checks a typed pair against it. The
 * functions that read or write the login first make sure the row exists, and the two that hash or
 * compare a password also start libsodium. A new password is hashed before the row is touched, and
 * verificar() later hands the stored hash back to HashSenha. The inactivity period is separate: it
 * is read from meu_cadastro and has its own default.
 */
#include "ui/AuthSistema.h"

#include "db/EspacoEmDisco.h"
#include "ui/HashSenha.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace AuthSistema {
namespace {

void definirErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// Tried once per process whatever the outcome; a failure is only logged, the
// hashing then reports for itself.
void iniciarSodium()
{
    static const bool feito = [] {
        if (!HashSenha::iniciarSodium())
            qWarning("AuthSistema: falha ao inicializar libsodium.");
        // The value records that the attempt was made, not that it succeeded, so a failed start is
        // not retried.
        return true;
    }();
    Q_UNUSED(feito);
}

} // namespace

void garantirLinha()
{
    QSqlQuery q;
    // An existing row is left as it is, so this can run before every access. The row must be there
    // for definirLoginSenha(): an UPDATE that matches no row still succeeds and would store
    // nothing.
    q.exec(QStringLiteral("INSERT OR IGNORE INTO cfg_seguranca (id) VALUES (1)"));
}

bool temLogin()
{
    garantirLinha();
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT login, senha_hash FROM cfg_seguranca WHERE id = 1")) || !q.next())
        return false;
    // A freshly inserted row whose columns are NULL reads as empty strings and so counts as no
    // login.
    return !q.value(0).toString().isEmpty() && !q.value(1).toString().isEmpty();
}

QString loginAtual()
{
    garantirLinha();
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT login FROM cfg_seguranca WHERE id = 1")) || !q.next())
        return QString();
    return q.value(0).toString();
}

bool definirLoginSenha(const QString& login, const QString& senha, QString* erro)
{
    iniciarSodium();
    garantirLinha();

    const QString limpo = login.trimmed();
    if (limpo.isEmpty()) {
        definirErro(erro, QStringLiteral("O login não pode ficar em branco."));
        return false;
    }
    // The password is not trimmed, so one made only of blanks passes here, while a login of blanks
    // was refused above.
    if (senha.isEmpty()) {
        definirErro(erro, QStringLiteral("A senha não pode ficar em branco."));
        return false;
    }

    QByteArray hash;
    if (!HashSenha::gerar(senha, &hash)) {
        definirErro(erro, QStringLiteral("Memória insuficiente para gerar o hash da senha."));
        return false;
    }

    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE cfg_seguranca SET login = ?, senha_hash = ? WHERE id = 1"));
    q.addBindValue(limpo);
    // The hash is stored as text through Latin-1, and verificar() turns it back into bytes the
    // same way; the two conversions must stay a pair.
    q.addBindValue(QString::fromLatin1(hash));
    if (!q.exec()) {
        definirErro(erro, EspacoEmDisco::textoDoErro(q.lastError()));
        return false;
    }
    return true;
}

bool verificar(const QString& login, const QString& senha, QString* erro)
{
    iniciarSodium();
    garantirLinha();

    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT login, senha_hash FROM cfg_seguranca WHERE id = 1")) || !q.next()) {
        definirErro(erro, QStringLiteral("Configuração de acesso não encontrada."));
        return false;
    }
    const QString guardado = q.value(0).toString();
    const QString hash = q.value(1).toString();
    if (guardado.isEmpty() || hash.isEmpty()) {
        definirErro(erro, QStringLiteral("O login ainda não foi configurado."));
        return false;
    }
    if (login.trimmed() != guardado || !HashSenha::confere(hash.toLatin1(), senha)) {
        definirErro(erro, QStringLiteral("Login ou senha incorretos."));
        return false;
    }
    return true;
}

int minutosInatividade()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT periodo_inatividade_bloqueio FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        || !q.next() || q.value(0).isNull())
        return 10;
    // A stored 0 becomes 1 and 500 becomes 120; only a missing row, a NULL or a failed query gives
    // the 10 above.
    return qBound(1, q.value(0).toInt(), 120);
}

} // namespace AuthSistema
