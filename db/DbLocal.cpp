#include "db/DbLocal.h"

#include "app/Relogio.h"
#include "db/ArquivosPrivados.h"
#include "db/Esquema.h"
#include "db/Migracoes.h"
#include "db/Transacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace {

void definirErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// An existing file is only read until it is known to be a database this
// program may change: a damaged file, another program's file or one written by
// a newer version is refused exactly as it was found.
bool conferirArquivoExistente(QSqlDatabase& db, const QString& caminho, QString* erro)
{
    const auto recusar = [&](const QString& motivo) {
        definirErro(erro,
            QStringLiteral("O arquivo %1 não é um banco de dados do Orvela ou está danificado (%2).\n\n"
                           "O arquivo não foi alterado.")
                .arg(QDir::toNativeSeparators(caminho), motivo));
        return false;
    };
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
        return recusar(q.lastError().text());
    q.finish();
    const int v = DbLocal::versaoEsquema(db);
    if (v > DbLocal::kVersaoEsquema) {
        definirErro(erro,
            QStringLiteral("Este banco de dados é de uma versão mais nova do Orvela (banco v%1, sistema "
                           "v%2).\n\nAtualize o Orvela para abrir este banco.")
                .arg(v)
                .arg(DbLocal::kVersaoEsquema));
        return false;
    }
    // A file about to be upgraded is checked whole first: the steps and the
    // safety copy must not start on a damaged file.
    if (v < DbLocal::kVersaoEsquema) {
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
            return recusar(q.lastError().text());
        if (q.value(0).toString() != QLatin1String("ok"))
            return recusar(q.value(0).toString());
    }
    return true;
}

void aplicarPragmas(QSqlDatabase& db)
{
    QSqlQuery q(db);
    for (const char* pragma : { "PRAGMA journal_mode = WAL", "PRAGMA cache_size = -20000",
             "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = OFF", "PRAGMA busy_timeout = 5000",
             "PRAGMA temp_store = MEMORY", "PRAGMA secure_delete = ON" })
        q.exec(QString::fromLatin1(pragma));
}

// The database and its write-ahead files hold patients' data: owner only.
void tornarBancoPrivado(const QString& caminho)
{
    for (const QString& arquivo :
        { caminho, caminho + QStringLiteral("-wal"), caminho + QStringLiteral("-shm") })
        if (QFileInfo::exists(arquivo))
            ArquivosPrivados::tornarPrivado(arquivo);
}

// Writes the whole file, as it is now, to the safety folder before any step
// touches it. Returns the copy's path, or an empty text with `erro` filled.
QString copiarAntesDaAtualizacao(QSqlDatabase& db, int versao, QString* erro)
{
    const QString pasta = DbLocal::pastaBackup();
    if (!ArquivosPrivados::criarPasta(pasta) || !QFileInfo(pasta).isWritable()) {
        definirErro(erro,
            QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: a "
                           "pasta \n%1\nnão existe ou não é gravável para este usuário (se ela foi "
                           "criada por um programa aberto com sudo, o dono é o root).")
                .arg(QDir::toNativeSeparators(pasta)));
        return {};
    }
    const QString copia = QDir::cleanPath(pasta
        + QStringLiteral("/antes-da-atualizacao-v%1-%2.db")
              .arg(versao)
              .arg(Relogio::agora().toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
    // The copy is created empty and owner-only first, so it is never readable
    // by others, not even while it is being written.
    QString erroArquivo;
    if (!ArquivosPrivados::criarArquivo(copia, &erroArquivo)) {
        definirErro(erro,
            QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: ")
                + erroArquivo);
        return {};
    }
    QSqlQuery q(db);
    QString literal = copia;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!q.exec(QStringLiteral("VACUUM INTO '%1'").arg(literal))) {
        definirErro(erro,
            QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: ")
                + q.lastError().text());
        QFile::remove(copia);
        return {};
    }
    return copia;
}

bool definirVersao(QSqlDatabase& db, int versao, QString* erro)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA user_version = %1").arg(versao)))
        return true;
    definirErro(erro, q.lastError().text());
    return false;
}

// Runs every step above `v`, each in its own transaction with its version
// bump, so a failure leaves the file at the version of the last step done.
bool migrar(QSqlDatabase& db, int v, const QString& copia, QString* erro)
{
    for (const DbLocal::Migracao& m : DbLocal::migracoes()) {
        if (m.versao <= v)
            continue;
        // A begin that fails is left to the commit, which then reports it.
        Transacao etapa(db, true);
        QString erroEtapa;
        // A commit that fails (a full disk) must not be logged as a step done.
        const bool ok = m.aplicar(db, &erroEtapa) && definirVersao(db, m.versao, &erroEtapa)
            && etapa.confirmar(&erroEtapa);
        if (!ok) {
            // Earlier steps of this run stay committed: the message says where
            // the file stands now and where the copy from before is.
            definirErro(erro,
                QStringLiteral("Falha ao atualizar o banco para a versão %1 (%2): %3\n\n"
                               "O banco está agora na versão %4. Uma cópia do banco de antes da "
                               "atualização foi guardada em:\n%5")
                    // One call, so a "%N" inside the database's error text is left as it is.
                    .arg(QString::number(m.versao), QString::fromUtf8(m.descricao), erroEtapa,
                        QString::number(v), QDir::toNativeSeparators(copia)));
            return false;
        }
        qInfo().noquote() << "[DbLocal] banco atualizado para a versão" << m.versao << "-"
                          << QString::fromUtf8(m.descricao);
        v = m.versao;
    }
    return true;
}

} // namespace

namespace DbLocal {

QString pastaDados()
{
    if (!qEnvironmentVariableIsEmpty("APPIMAGE")) {
        const QString geral = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!geral.isEmpty()) {
            const QString pasta = geral + QStringLiteral("/OrvelaKiv");
            QDir().mkpath(pasta);
            return pasta;
        }
    }
    return QCoreApplication::applicationDirPath();
}

QString caminhoBanco()
{
    const QString pasta = pastaDados() + QStringLiteral("/db");
    ArquivosPrivados::criarPasta(pasta);
    return pasta + QStringLiteral("/orvelakiv.db");
}

QString pastaBackup()
{
    return pastaDados() + QStringLiteral("/db-backup");
}

QString caminhoExecutavel()
{
    const QString imagem = qEnvironmentVariable("APPIMAGE");
    if (!imagem.isEmpty() && QFileInfo(imagem).isFile())
        return imagem;
    return QCoreApplication::applicationFilePath();
}

bool abrir(QString* erro)
{
    const QString caminho = caminhoBanco();
    // An empty file holds nothing to keep (a start that ended right after
    // creating it): it is made anew like a missing one.
    const QFileInfo info(caminho);
    const bool existia = info.exists() && !(info.isFile() && info.size() == 0);
    if (!info.exists())
        ArquivosPrivados::criarArquivo(caminho);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(caminho);
    if (!db.open()) {
        definirErro(erro,
            QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                .arg(QDir::toNativeSeparators(caminho), db.lastError().text()));
        return false;
    }
    if (existia && !conferirArquivoExistente(db, caminho, erro))
        return false;

    aplicarPragmas(db);
    tornarBancoPrivado(caminho);
    if (!criarTabelas(db, erro))
        return false;

    int v = versaoEsquema(db);
    if (!existia)
        return definirVersao(db, kVersaoEsquema, erro);
    if (v == kVersaoEsquema)
        return true;
    if (v == 0) {
        definirVersaoEsquema(db, 1);
        v = 1;
    }
    const QString copia = copiarAntesDaAtualizacao(db, v, erro);
    if (copia.isEmpty())
        return false;
    return migrar(db, v, copia, erro);
}

int versaoEsquema(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool definirVersaoEsquema(QSqlDatabase& db, int versao)
{
    return definirVersao(db, versao, nullptr);
}

int versaoAtual()
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.isValid() || !db.isOpen())
        return 0;
    return versaoEsquema(db);
}

} // namespace DbLocal
