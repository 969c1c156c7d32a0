#pragma once

#include "server/PedidoHttp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QJsonObject;
class QNetworkAccessManager;

// Bringing a stored backup version back onto this computer: the download of
// its encrypted file, the preparation of the restored database beside the
// live one (database path + ".restaurar", swapped in by the next start) and
// the restart that hands over to that start. The live database is never
// touched here.
namespace BackupNuvem {

// Downloads version `idVersao` with `token` (else the stored one) into an
// owner-only file beside `destino`, hashing it as it comes, and puts it at
// `destino` only when its length matches the announced one and its SHA-256
// the reply's "X-Backup-Sha256" (any letter case; a missing header never
// matches); the body is never held in memory. Returns at once; `aoTerminar`
// runs once, never after the manager is gone (the partial file then goes
// too). `progresso` (may be empty) follows the reply (total -1 while
// unknown). The download ends as a failure when nothing moves for the
// silence deadline, when fewer than 64 KiB arrive in any 120 s, or when the
// body passes the size cap.
void baixarVersao(QNetworkAccessManager* gerenciador, const QString& token, const QString& idVersao,
    const QString& destino, std::function<void(qint64 recebidos, qint64 total)> progresso,
    std::function<void(bool ok, const QString& erro)> aoTerminar);

// Decrypts `arquivoCifrado` into a work file, checks that it is a database
// of this program (registration row 1), writes into that row the token (when
// not empty), the switch, the data key (sealed for this computer), the key-
// ring version and an empty last fingerprint, and only then puts it in place
// as the target, replacing an earlier one in one step. On false nothing new
// is in place (an earlier target stays) and `erro` says why.
bool restaurar(const QString& arquivoCifrado, const QByteArray& chaveDados, const QString& token,
    int versaoChaveiro, QString* erro = nullptr);

// The arguments of the copy started by reiniciar: `atuais` without the
// program path and without "--reiniciando", then "--reiniciando".
QStringList argumentosDoReinicio(const QStringList& atuais);

// Marks this process as ending for a restart, starts a new copy of the
// program (DbLocal::caminhoExecutavel) with argumentosDoReinicio and asks the
// application to end. When the new copy cannot start, a box tells the user
// to open the program again (the restore goes in then) before it ends.
void reiniciar();

// The rules the download runs under: the silence deadline, and the
// throughput window with the least it must bring in any such window.
PedidoHttp::Limites limitesDownload();

// The silence deadline, the size cap and the throughput rule of the
// download; 0 keeps the program's own. Tests shorten them.
void definirLimitesDownload(int paradoMs, qint64 maxBytes, int janelaVazaoMs = 0, qint64 minimoNaJanela = 0);

} // namespace BackupNuvem
