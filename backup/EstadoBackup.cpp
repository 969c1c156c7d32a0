#include "backup/EstadoBackup.h"

#include "app/Segredos.h"
#include "backup/ChaveLocal.h"
#include "backup/ChavesBackup.h"
#include "server/ApiHttp.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace BackupNuvem {
namespace {

bool g_reiniciando = false;

// The program's column names are plain words; nothing else reaches the
// statement (a quoted unknown name would even read back as a text literal).
bool nomeDeColuna(const char* nome)
{
    if (!nome || !*nome)
        return false;
    for (const char* c = nome; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || *c == '_'
                || (c != nome && *c >= '0' && *c <= '9')))
            return false;
    return true;
}

} // namespace

QString lerCampoCadastro(const char* coluna)
{
    if (!nomeDeColuna(coluna))
        return QString();
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT %1 FROM meu_cadastro WHERE id = 1 LIMIT 1").arg(QLatin1String(coluna)))
        || !q.next())
        return QString();
    return q.value(0).toString();
}

bool executarSql(const QString& sql, const QVariantList& valores, int* linhas)
{
    if (linhas)
        *linhas = 0;
    QSqlQuery q;
    if (!q.prepare(sql)) {
        qWarning().noquote() << "[BackupNuvem] comando inválido:" << q.lastError().text();
        return false;
    }
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning().noquote() << "[BackupNuvem] o comando falhou:" << q.lastError().text();
        return false;
    }
    if (linhas)
        *linhas = q.numRowsAffected();
    return true;
}

QByteArray chaveDados()
{
    const QString guardada = lerCampoCadastro("backup_chave_dados");
    if (guardada.isEmpty())
        return QByteArray();
    QByteArray chave = abrirChaveDados(guardada);
    if (!chave.isEmpty())
        return chave;
    chave = QByteArray::fromBase64(guardada.toLatin1());
    if (chave.size() != 32) {
        Segredos::soltar(chave);
        return QByteArray();
    }
    // Only the value read is replaced, so a concurrent change is never lost.
    // The database deletes securely, so the page is rewritten without the
    // old value; the write-ahead log still holds older images of it until it
    // is checkpointed and emptied.
    const QString selada = selarChaveDados(chave);
    if (!selada.isEmpty()
        && executarSql(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ? "
                                      "WHERE id = 1 AND backup_chave_dados = ?"),
            { selada, guardada }))
        QSqlQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return chave;
}

bool ativo()
{
    if (lerCampoCadastro("backup_nuvem_ativo").toInt() != 1 || tokenApi().isEmpty())
        return false;
    QByteArray chave = chaveDados();
    const bool temChave = !chave.isEmpty();
    Segredos::soltar(chave);
    return temChave;
}

QString ultimoEnvio()
{
    return lerCampoCadastro("backup_ultimo_envio");
}

bool reiniciando()
{
    return g_reiniciando;
}

void marcarReiniciando()
{
    g_reiniciando = true;
}

} // namespace BackupNuvem
