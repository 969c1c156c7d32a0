// The start of the program as far as it records the cancellations that the
// national service accepted while the database did not take them, as a
// separate process, for tests that close the program and open it again:
//   ajudante_cancelamento          opens the database and records them
//   ajudante_cancelamento morrer   the same, but the process kills itself
//                                  the moment a record is committed, before
//                                  anything else happens (a power cut)
// It exits 0 when done, 1 when the database does not open.
#include "db/DbLocal.h"
#include "db/LeituraDireta.h"
#include "nfse/NfseCancelamento.h"
#include "nfse/NfseTabelas.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

#include <sqlite3.h>

namespace {

// SQLite calls this once a commit is in the write-ahead log.
int morrerAoConfirmar(void*, sqlite3*, const char*, int)
{
    std::raise(SIGKILL);
    return SQLITE_OK;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString erro;
    if (!DbLocal::abrir(&erro)) {
        QTextStream(stderr) << erro << Qt::endl;
        return 1;
    }
    // Whatever the opening itself writes is done before the hook is set.
    Nfse::garantirTabelas();
    if (app.arguments().value(1) == QLatin1String("morrer"))
        sqlite3_wal_hook(DbLocal::conexaoSqlite(), &morrerAoConfirmar, nullptr);
    Nfse::registrarCancelamentosAceitos();
    return 0;
}
