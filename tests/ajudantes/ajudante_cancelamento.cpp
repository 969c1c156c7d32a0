// The start of the program as far as it records the cancellations that the
// national service accepted while the database did not take them, and one
// cancellation, as a separate process, for tests that close the program (or
// kill it) and open it again:
//   ajudante_cancelamento          opens the database and records them
//   ajudante_cancelamento morrer   the same, but the process kills itself
//                                  the moment a record is committed, before
//                                  anything else happens (a power cut)
//   ajudante_cancelamento cancelar <A1 file> <password> <note id>
//                                  opens the database and the certificate,
//                                  writes "pronto" and waits for a line on
//                                  its input, then cancels the note at the
//                                  service; while the database's write lock
//                                  is held elsewhere it waits for it for as
//                                  long as it runs, and writes "esperando"
//                                  the first time (a kill then lands inside
//                                  the update); at the end it writes the
//                                  outcome's text
// It exits 0 when done, 1 when the database does not open.
#include "db/DbLocal.h"
#include "db/LeituraDireta.h"
#include "nfse/NfseArquivoCertificado.h"
#include "nfse/NfseCancelamento.h"
#include "nfse/NfseTabelas.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <iostream>
#include <string>

#include <sqlite3.h>

namespace {

// SQLite calls this once a commit is in the write-ahead log.
int morrerAoConfirmar(void*, sqlite3*, const char*, int)
{
    std::raise(SIGKILL);
    return SQLITE_OK;
}

// In place of the busy timeout: says once that the write lock is taken, then
// waits for it without end.
int esperarATrava(void*, int vezes)
{
    if (vezes == 0)
        QTextStream(stdout) << "esperando" << Qt::endl;
    QThread::msleep(5);
    return 1;
}

int cancelar(const QStringList& a)
{
    QTextStream saida(stdout);
    QString erro;
    const auto certificado = Nfse::abrirCertificado(a.value(2), a.value(3), erro);
    if (!certificado) {
        QTextStream(stderr) << erro << Qt::endl;
        return 1;
    }
    saida << "pronto" << Qt::endl;
    std::string linha;
    std::getline(std::cin, linha);
    sqlite3_busy_handler(DbLocal::conexaoSqlite(), &esperarATrava, nullptr);
    Nfse::cancelarNota(a.value(4).toInt(), certificado, QStringLiteral("2"),
        QStringLiteral("Paciente pediu o cancelamento"), [&saida](bool ok, const QString& mensagem) {
            saida << (ok ? "ok " : "falhou ") << mensagem << Qt::endl;
            QCoreApplication::exit(0);
        });
    return QCoreApplication::exec();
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
    const QString modo = app.arguments().value(1);
    if (modo == QLatin1String("cancelar"))
        return cancelar(app.arguments());
    if (modo == QLatin1String("morrer"))
        sqlite3_wal_hook(DbLocal::conexaoSqlite(), &morrerAoConfirmar, nullptr);
    Nfse::registrarCancelamentosAceitos();
    return 0;
}
