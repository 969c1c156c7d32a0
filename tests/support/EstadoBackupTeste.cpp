/*
 * Sets up a database and token vault for backup tests, and searches the files on disk for a key.
 * prepararBanco comes first, because the other functions update or read the row and the folder it
 * leaves. The vault reaches its database copy of the token through a pair of callbacks, backed by
 * a string in memory or by the registration row.
 */
#include "support/EstadoBackupTeste.h"

#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "backup/ChaveLocal.h"
#include "db/DbBackup.h"
#include "db/DbLocal.h"
#include "server/CofreToken.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <memory>

namespace EstadoBackupTeste {

bool prepararBanco(const QString& token)
{
    if (!BancoTeste::abrirNovo()
        || !BancoTeste::executar(QStringLiteral("INSERT OR IGNORE INTO meu_cadastro (id) VALUES (1)")))
        return false;
    // Shared by both callbacks, which outlive this function: what one writes, the other reads.
    auto copia = std::make_shared<QString>(token);
    CofreToken::iniciar(
        QStringLiteral("Orvela Kiv"), DbLocal::pastaDados(), [copia] { return *copia; },
        [copia](const QString& t) { *copia = t; });
    return true;
}

bool guardarTokenNoBanco(const QString& token)
{
    const auto gravar = [](const QString& t) {
        (void)BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET token_api = ? WHERE id = 1"), { t });
    };
    CofreToken::iniciar(
        QStringLiteral("Orvela Kiv"), DbLocal::pastaDados(),
        [] { return BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")).toString(); },
        gravar);
    CofreToken::definirToken(QString());
    // The cache is dropped and the row written directly, behind the vault's back, so the
    // comparison below shows whether the vault reads the token from the row.
    CofreToken::esquecerCache();
    gravar(token);
    return CofreToken::token() == token;
}

bool ativarAqui(const QByteArray& chave, const QVariant& versao)
{
    const QString selada = BackupNuvem::selarChaveDados(chave);
    return !selada.isEmpty()
        && BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET backup_nuvem_ativo = 1, backup_chave_dados = ?, "
                                               "backup_chaveiro_versao = ? WHERE id = 1"),
            { selada, versao });
}

QStringList arquivosComChave(const QByteArray& chave)
{
    // A copy that cannot be made is reported as an entry of the list, so a test that expects an
    // empty list fails instead of passing on a search that was not done.
    QString erro;
    if (!DbBackup::executar(&erro))
        return { QStringLiteral("(cópia diária não feita: %1)").arg(erro) };
    const QString compacta = AmbienteTeste::raiz() + QStringLiteral("/copia-compacta.db");
    // VACUUM INTO refuses a target that already has content, such as the copy of an earlier call.
    QFile::remove(compacta);
    if (!BancoTeste::executar(QStringLiteral("VACUUM INTO ?"), { compacta }))
        return { QStringLiteral("(cópia compacta não feita)") };

    QStringList achados;
    QStringList arquivos { compacta };
    QDirIterator it(DbLocal::pastaDados(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        arquivos << it.next();
    for (const QString& a : std::as_const(arquivos)) {
        QFile f(a);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        // The last test finds a key encoded at the start of longer data, where the final
        // characters depend on the bytes that follow. A 32-byte key gives 43 characters without
        // padding, and the first 41 hold key bits alone.
        if (bytes.contains(chave) || bytes.contains(chave.toBase64()) || bytes.contains(chave.toHex())
            || bytes.contains(chave.toBase64(QByteArray::OmitTrailingEquals).chopped(2)))
            achados << a;
    }
    return achados;
}

} // namespace EstadoBackupTeste
