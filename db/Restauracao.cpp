#include "db/Restauracao.h"

#include "app/Relogio.h"
#include "db/ArquivosPrivados.h"
#include "db/DbLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <functional>
#include <utility>

namespace DbLocal {
namespace {

// The database, then its write-ahead files, in this order.
const char* const kSufixos[] = { "", "-wal", "-shm" };

// A file that another process still holds (the copy that started this one is
// shutting down) is retried for up to 10 s.
constexpr int kTentativas = 40;
constexpr int kPausaMs = 250;

bool repetir(const std::function<bool()>& acao)
{
    for (int i = 0; i < kTentativas; ++i) {
        if (acao())
            return true;
        QThread::msleep(kPausaMs);
    }
    return false;
}

// Runs `verificar` on a read-only side connection to `caminho`, removed again
// before returning. `abriu` tells whether the file could be opened at all.
template <typename F>
auto comConexaoLeitura(const QString& nome, const QString& caminho, bool* abriu, F verificar)
{
    decltype(verificar(std::declval<QSqlDatabase&>())) resultado {};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(caminho);
        *abriu = db.open();
        if (*abriu)
            resultado = verificar(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return resultado;
}

// Whether the live database may hold the practice's data. Only a table that
// does not exist counts as empty: a file that cannot be read (damaged, not a
// database, busy, an I/O error) is treated as holding data, so it is kept
// rather than deleted.
bool contemDados(QSqlDatabase& db)
{
    for (const QString& tabela : { QStringLiteral("meu_cadastro"), QStringLiteral("meus_pacientes") }) {
        QSqlQuery existe(db);
        existe.prepare(
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
        existe.addBindValue(tabela);
        if (!existe.exec() || !existe.next())
            return true;
        if (existe.value(0).toInt() == 0)
            continue;
        QSqlQuery contar(db);
        if (!contar.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)) || !contar.next())
            return true;
        if (contar.value(0).toLongLong() > 0)
            return true;
    }
    return false;
}

bool bancoTemDados(const QString& banco)
{
    // A log without its database is what a swap stopped between the two
    // moves leaves: it may hold the latest changes, so it is kept.
    if (!QFileInfo::exists(banco))
        return QFileInfo(banco + QStringLiteral("-wal")).size() > 0;
    bool abriu = false;
    const bool dados
        = comConexaoLeitura(QStringLiteral("verificacao_banco_vazio"), banco, &abriu, contemDados);
    return !abriu || dados;
}

// The restored file must be a whole SQLite database that this program can
// open; putting anything else in place would leave the practice with no
// usable database. Empty text when it is fine, else the reason.
QString problemaDoRestaurado(const QString& pendente)
{
    bool abriu = false;
    const QString problema = comConexaoLeitura(
        QStringLiteral("verificacao_restauracao"), pendente, &abriu, [](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()
                || q.value(0).toString() != QLatin1String("ok"))
                return QStringLiteral("o arquivo está danificado ou não é um banco de dados");
            const int versao = versaoEsquema(db);
            if (versao > kVersaoEsquema)
                return QStringLiteral("o banco é de uma versão mais nova do Orvela (banco v%1, sistema v%2)")
                    .arg(versao)
                    .arg(kVersaoEsquema);
            return QString();
        });
    return abriu ? problema : QStringLiteral("o arquivo não pôde ser aberto");
}

// Folds the write-ahead log into the database file, so the file alone is
// complete whatever happens to the log afterwards. A file that cannot be
// opened or checkpointed (damaged, not a database) is left as it is.
void fundirDiario(const QString& caminho)
{
    QString erro;
    if (!executarAParte(caminho, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), &erro))
        qWarning().noquote() << "[Restauracao] diário não incorporado:" << erro;
}

void definir(QString* mensagem, const QString& texto)
{
    if (mensagem)
        *mensagem = texto;
}

} // namespace

bool aplicarRestauracaoPendente(QString* mensagem)
{
    const QString banco = caminhoBanco();
    const QString pendente = banco + QStringLiteral(".restaurar");
    switch (ArquivosPrivados::entrada(pendente)) {
    case ArquivosPrivados::Entrada::Nenhuma:
        return false;
    case ArquivosPrivados::Entrada::Comum:
        break;
    case ArquivosPrivados::Entrada::Outra:
        // The restore writes a plain file; anything else under its name (a
        // pipe would hold the opening below for good, a link would put some
        // other file in the database's place) is not one, and is not touched.
        qWarning().noquote()
            << "[Restauracao] restauração pendente ignorada:" << QDir::toNativeSeparators(pendente)
            << "não é um arquivo comum (é um link, uma pasta ou um dispositivo) e fica onde está";
        return false;
    }

    const QString nomeBanco = QFileInfo(banco).fileName();
    const QString backup = pastaBackup();
    const QString momento = Relogio::agora().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));

    const QString problema = problemaDoRestaurado(pendente);
    if (!problema.isEmpty()) {
        // Retrying at every start cannot mend the file: set it aside (never
        // delete it) so the user can restore again.
        QString texto
            = QStringLiteral("O backup restaurado não pôde ser usado: %1. O banco atual foi mantido.")
                  .arg(problema);
        const QString recusado
            = backup + QStringLiteral("/restauracao-recusada-") + momento + QStringLiteral(".db");
        if (ArquivosPrivados::criarPasta(backup) && QFile::rename(pendente, recusado))
            texto += QStringLiteral("\n\nO arquivo restaurado foi guardado em:\n") + recusado;
        qWarning().noquote() << "[Restauracao] backup restaurado recusado:" << problema;
        definir(mensagem, texto);
        return false;
    }

    // The restored file is complete in itself before it takes the place of
    // the database.
    fundirDiario(pendente);
    const bool vazio = !bancoTemDados(banco);
    if (!vazio && QFileInfo::exists(banco))
        fundirDiario(banco);
    // Two restores within one second must not meet in one kept folder, where
    // the second could not move the database it keeps.
    const QString base = backup + QStringLiteral("/antes-da-restauracao-") + momento;
    QString guardado = base;
    for (int n = 2; QFileInfo::exists(guardado); ++n)
        guardado = base + QLatin1Char('-') + QString::number(n);
    if (!vazio) {
        ArquivosPrivados::criarPasta(backup);
        ArquivosPrivados::criarPasta(guardado); // a failure shows as the move failing below
    }

    QStringList movidos; // suffixes already in the kept folder
    const auto devolverMovidos = [&] {
        for (const QString& m : movidos)
            QFile::rename(guardado + QLatin1Char('/') + nomeBanco + m, banco + m);
    };
    for (const char* s : kSufixos) {
        const QString sufixo = QString::fromLatin1(s);
        const QString atual = banco + sufixo;
        if (!QFileInfo::exists(atual))
            continue;
        if (vazio) {
            if (!repetir([&] { return QFile::remove(atual); })) {
                definir(mensagem,
                    QStringLiteral("Não foi possível substituir o banco vazio. Feche o sistema e "
                                   "tente de novo."));
                return false;
            }
            continue;
        }
        const QString destino = guardado + QLatin1Char('/') + nomeBanco + sufixo;
        if (!repetir([&] { return QFile::rename(atual, destino); })) {
            devolverMovidos();
            definir(mensagem,
                QStringLiteral("Não foi possível guardar o banco atual antes de restaurar (%1). "
                               "Nada foi alterado.")
                    .arg(nomeBanco + sufixo));
            return false;
        }
        movidos << sufixo;
    }

    if (!QFile::rename(pendente, banco)) {
        devolverMovidos();
        definir(mensagem,
            vazio ? QStringLiteral("Não foi possível colocar o banco restaurado no lugar. Feche o "
                                   "sistema e tente de novo.")
                  : QStringLiteral("Não foi possível colocar o banco restaurado no lugar. O banco "
                                   "anterior foi mantido."));
        return false;
    }
    // The check of the restored file may have left its log files, empty
    // since the fold above.
    if (QFileInfo(pendente + QStringLiteral("-wal")).size() == 0) {
        QFile::remove(pendente + QStringLiteral("-wal"));
        QFile::remove(pendente + QStringLiteral("-shm"));
    }
    QString erro;
    if (!ArquivosPrivados::tornarPrivado(banco, &erro))
        qWarning().noquote() << "[Restauracao] permissões do banco restaurado:" << erro;

    definir(mensagem,
        vazio ? QStringLiteral("Backup restaurado com sucesso.")
              : QStringLiteral("Backup restaurado com sucesso.\n\nO banco que estava em uso foi "
                               "guardado em:\n")
                + guardado);
    return true;
}

} // namespace DbLocal
