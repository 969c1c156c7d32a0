// Cost of checking the database before the program writes to it: opens a
// database of about 100 MB as the program does at start (read-only check
// included), and the same file without the check, and prints both times and
// their ratio.
#include "db/DbLocal.h"
#include "db/Esquema.h"
#include "support/AmbienteTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kTamanho = 100LL * 1024 * 1024;

void fechar()
{
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

// A practice with many patients, each with a long note, until the file
// reaches the size asked.
bool semear()
{
    QString erro;
    if (!DbLocal::abrir(&erro)) {
        std::fprintf(stderr, "abrir: %s\n", qPrintable(erro));
        return false;
    }
    QSqlQuery q;
    const QString lote = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
        "INSERT INTO meus_pacientes (nome, apelido, email, medicamentos) "
        "SELECT printf('Paciente %d da Conceição', i), printf('P%d', i), printf('p%d@exemplo.com', i), "
        "printf('%.400c', 'x') FROM n");
    for (int inicio = 0; QFileInfo(DbLocal::caminhoBanco()).size() < kTamanho; inicio += 20000) {
        if (!q.exec(lote.arg(inicio).arg(inicio + 19999))) {
            std::fprintf(stderr, "semear: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    fechar();
    return true;
}

// Opening as the program did before the check: the default connection, its
// pragmas, the schema creation and the version.
bool abrirSemConferir()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(DbLocal::caminhoBanco());
    if (!db.open())
        return false;
    QSqlQuery q(db);
    for (const char* pragma : { "PRAGMA journal_mode = WAL", "PRAGMA cache_size = -20000",
             "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = OFF", "PRAGMA busy_timeout = 5000",
             "PRAGMA temp_store = MEMORY", "PRAGMA secure_delete = ON" })
        q.exec(QString::fromLatin1(pragma));
    QString erro;
    return DbLocal::criarTabelas(db, &erro) && DbLocal::versaoEsquema(db) == DbLocal::kVersaoEsquema;
}

template <typename F> double medianaMs(F abrir)
{
    std::vector<double> tempos;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const bool ok = abrir();
        tempos.push_back(t.nsecsElapsed() / 1e6);
        fechar();
        if (!ok)
            return -1;
    }
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    if (!semear())
        return 1;
    const double mb = QFileInfo(DbLocal::caminhoBanco()).size() / (1024.0 * 1024.0);
    const double sem = medianaMs(abrirSemConferir);
    const double com = medianaMs([] { return DbLocal::abrir(); });
    std::printf("banco de %.0f MB: abertura sem conferência %.1f ms, com conferência %.1f ms, razão %.2f\n",
        mb, sem, com, sem > 0 ? com / sem : 0.0);
    return sem < 0 || com < 0 ? 1 : 0;
}
