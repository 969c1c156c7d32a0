#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

// This computer's backup state, kept in the registration row (meu_cadastro,
// id 1) of the default connection: backup_nuvem_ativo, backup_chave_dados
// (sealed, see ChaveLocal.h), backup_chaveiro_versao, backup_ultimo_hash and
// backup_ultimo_envio.
namespace BackupNuvem {

// One column of the registration row as text; empty when the query fails or
// the row is missing. Only the program's own column names are passed.
QString lerCampoCadastro(const char* coluna);

// Prepares `sql` on the default connection, binds `valores` in order and runs
// it. False, with the error logged (never the values), when it fails. With
// `linhas`, the number of rows the statement changed (0 when it failed), so
// that a caller that stores can tell a write that touched nothing.
bool executarSql(const QString& sql, const QVariantList& valores, int* linhas = nullptr);

// The data key of this computer's backup, or empty when there is none that
// opens. A key still in the clear (as databases written before the key was
// sealed hold it: Base64 of exactly 32 bytes) is taken and sealed in place.
QByteArray chaveDados();

// Whether the cloud backup is switched on here: backup_nuvem_ativo is 1, the
// data key opens and there is a server token.
bool ativo();

// The column backup_ultimo_envio.
QString ultimoEnvio();

// Whether this process is ending for the restart that follows a restore.
bool reiniciando();
// Set once by that restart; never cleared.
void marcarReiniciando();

} // namespace BackupNuvem
