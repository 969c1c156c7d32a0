#pragma once

#include <QString>

namespace DbLocal {

// Puts a restored database waiting beside the live one (database path +
// ".restaurar") in place. Runs at start-up before the default connection is
// opened. The live database is deleted only when it surely holds neither a
// registration nor a patient; otherwise it is moved, with its write-ahead
// files, to data folder + "/db-backup/antes-da-restauracao-<time>".
// False with `mensagem` untouched: nothing was waiting, or what has the
// name is no regular file of its own (a link, a pipe: logged, never opened,
// left in place). True: the restored
// file is the database now, and `mensagem` says where the old one went.
// False with `mensagem` filled: the swap did not happen and the live database
// is in place; a damaged or too new restored file is set aside in db-backup,
// any other failure leaves it waiting for the next start.
bool aplicarRestauracaoPendente(QString* mensagem = nullptr);

} // namespace DbLocal
