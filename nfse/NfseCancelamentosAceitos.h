#pragma once

#include <QList>
#include <QString>

#include <optional>

// Cancellations that the national service accepted, from its answer until
// the database of this computer holds their record. The service's event
// document exists nowhere else: each entry is kept in memory and in an
// owner-only file of the database folder, "nfse_cancelamento_<access
// key>.json", written before the record is tried and removed only once it
// is committed.
namespace Nfse {

struct CancelamentoAceito {
    int idNota = 0;
    QString chaveAcesso; // the note's 50 digits: they name the file and must match the note
    QString motivo; // as it is stored on the note
    QString eventoXmlGzB64; // the service's event document, gzip then Base64; may be empty
    QString aceitoEm; // when the service accepted it ("yyyy-MM-dd HH:mm:ss", local time)
};

// Keeps `aceito`, in place of an earlier entry of the same access key: in
// memory at once, then in its file, written whole and forced to disk before
// this returns. False with the reason in `erro` when the file could not be
// written, or when something that is no plain file (a link, a folder, a
// pipe) has its name and is left as it is; the entry then lives only in
// memory, for as long as the program runs.
bool guardarCancelamentoAceito(const CancelamentoAceito& aceito, QString* erro = nullptr);

// The entry kept for the note `idNota` whose access key is `chave`, if any.
std::optional<CancelamentoAceito> cancelamentoAceito(int idNota, const QString& chave);

// Every entry kept: the files of the database folder, read again, and the
// entries held only in memory. A file that does not read as an entry (cut
// short, altered, too large) is reported once in the log and renamed aside,
// to its name + ".danificado-" + the moment, where it stays for whoever
// looks into it; it is never deleted. An entry under such a name that is no
// regular file of its own (a link, a pipe, a folder) is neither read nor
// moved: it is reported in the log at every call and left in place.
QList<CancelamentoAceito> cancelamentosAceitos();

// Forgets the entry of the access key `chave`, in memory and on disk (what
// has its file's name but is no regular file is left in place). False with
// the reason in `erro` when its file could not be removed: it is then read
// again at the next start.
bool esquecerCancelamentoAceito(const QString& chave, QString* erro = nullptr);

} // namespace Nfse
