#include "db/DbLocal.h"

#include "db/ArquivosPrivados.h"
#include "db/CopiaAntesDaAtualizacao.h"
#include "db/DbBackup.h"
#include "db/EspacoEmDisco.h"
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

#include <unistd.h>

namespace {

void definirErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

QString caminhoNativo(const QString& caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// A file this user cannot write would open read-only and fail at the first
// save, after the user typed: it is refused at once, and left as it is.
bool conferirGravavel(const QString& caminho, QString* erro)
{
    const QFileInfo arquivo(caminho);
    const QFileInfo pasta(arquivo.absolutePath());
    QString motivo;
    if (!arquivo.isWritable())
        motivo = arquivo.ownerId() != ::geteuid()
            ? QStringLiteral("o arquivo pertence a outro usuário (%1)").arg(arquivo.owner())
            : QStringLiteral("o arquivo está marcado como somente leitura");
    else if (!pasta.isWritable())
        motivo = QStringLiteral("a pasta %1 não permite gravar para este usuário")
                     .arg(caminhoNativo(pasta.absoluteFilePath()));
    if (motivo.isEmpty())
        return true;
    definirErro(erro,
        QStringLiteral("O banco de dados %1 não pode ser gravado por este usuário: %2.\n\n"
                       "O Orvela não abre um banco em que não pode gravar, para que nada do que for "
                       "digitado se perca. Corrija as permissões (ou abra o Orvela com o usuário dono "
                       "do arquivo) e tente de novo.")
            .arg(caminhoNativo(caminho), motivo));
    return false;
}

QString textoDanificado(const QString& caminho, const QString& motivo)
{
    const QString copia = DbBackup::copiaDiariaMaisRecente();
    return QStringLiteral("O banco de dados %1 está danificado (%2).\n\nNada foi gravado nele. %3\n\n"
                          "Guarde o arquivo danificado e coloque uma cópia no lugar dele, ou peça ajuda "
                          "ao suporte.")
        .arg(caminhoNativo(caminho), motivo,
            copia.isEmpty() ? QStringLiteral("Não há cópia diária na pasta %1.")
                                  .arg(caminhoNativo(DbLocal::pastaBackup()))
                            : QStringLiteral("A cópia diária mais recente é:\n%1").arg(caminhoNativo(copia)));
}

// A transaction cut short (a crash, a kill) leaves a hot journal that only a
// connection that may write can roll back; a read-only one refuses the file.
// The rollback puts the file back as it was before that transaction, which is
// what any opening does first.
void desfazerTransacaoInterrompida(const QString& caminho)
{
    QString erro;
    if (QFileInfo(caminho + QStringLiteral("-journal")).size() > 0
        && !DbLocal::executarAParte(caminho, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), &erro))
        qWarning().noquote() << "[DbLocal] transação interrompida não desfeita:" << erro;
}

// Everything about an existing file is learnt on a read-only connection,
// which never merges a pending write-ahead log: a damaged file, another
// program's file or one written by a newer version is refused exactly as it
// was found. A file about to be upgraded gets its safety copy from here too,
// before anything writes to it. `copia` receives the copy's path.
bool conferirArquivoExistente(QSqlDatabase& db, const QString& caminho, QString* copia, QString* erro)
{
    // Even this reading writes beside the file (its log's shared memory): on
    // a full disk it fails, and the file is no less whole for it.
    const auto recusar = [&](const QSqlError& motivo) {
        const QString pasta = QFileInfo(caminho).absolutePath();
        definirErro(erro,
            (EspacoEmDisco::faltou(motivo, pasta)
                    ? QStringLiteral("O banco de dados %1 não pôde ser aberto: %2")
                          .arg(caminhoNativo(caminho), EspacoEmDisco::aviso(pasta, motivo.text()))
                    : QStringLiteral(
                        "O arquivo %1 não é um banco de dados do Orvela ou está danificado (%2).")
                          .arg(caminhoNativo(caminho), motivo.text()))
                + QStringLiteral("\n\nO arquivo não foi alterado."));
        return false;
    };
    if (!db.open())
        return recusar(db.lastError());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
        return recusar(q.lastError());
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
    // The whole file is checked before anything writes to it: a damaged file
    // written to only gets worse, and its copies would carry the damage.
    if (!q.exec(QStringLiteral("PRAGMA quick_check(1)")) || !q.next())
        return recusar(q.lastError());
    if (q.value(0).toString() != QLatin1String("ok")) {
        definirErro(erro, textoDanificado(caminho, q.value(0).toString()));
        return false;
    }
    q.finish();
    if (v < DbLocal::kVersaoEsquema) {
        *copia = DbLocal::copiarAntesDaAtualizacao(db, qMax(v, 1), erro);
        if (copia->isEmpty())
            return false;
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

bool definirVersao(QSqlDatabase& db, int versao, QString* erro)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA user_version = %1").arg(versao)))
        return true;
    definirErro(erro, EspacoEmDisco::textoDoErro(q.lastError(), db));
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

// A file created by this opening gets at once what the upgrade steps give an
// old file whose tables were empty (the first receiving accounts), with the
// current version, in one transaction: after a failure it stays unversioned,
// and the next opening upgrades it through every step instead.
bool prepararBancoNovo(QSqlDatabase& db, QString* erro)
{
    Transacao inicio(db, true);
    QString erroInicio;
    if (DbLocal::semearContasRecebimento(db, &erroInicio)
        && definirVersao(db, DbLocal::kVersaoEsquema, &erroInicio) && inicio.confirmar(&erroInicio))
        return true;
    definirErro(erro, erroInicio);
    return false;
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
    removerCopiaInterrompida();
    DbBackup::removerCopiaInterrompida();
    // An empty file holds nothing to keep (a start that ended right after
    // creating it): it is made anew like a missing one.
    const QFileInfo info(caminho);
    const bool existia = info.exists() && !(info.isFile() && info.size() == 0);
    QString copia;
    if (existia) {
        if (!conferirGravavel(caminho, erro))
            return false;
        desfazerTransacaoInterrompida(caminho);
        const QString nome = QStringLiteral("conferencia_banco");
        bool ok = false;
        {
            QSqlDatabase leitura = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            leitura.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            leitura.setDatabaseName(caminho);
            ok = conferirArquivoExistente(leitura, caminho, &copia, erro);
            leitura.close();
        }
        QSqlDatabase::removeDatabase(nome);
        if (!ok)
            return false;
    } else if (!info.exists()) {
        ArquivosPrivados::criarArquivo(caminho);
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(caminho);
    if (!db.open()) {
        definirErro(erro,
            QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                .arg(caminhoNativo(caminho), EspacoEmDisco::textoDoErro(db.lastError(), db)));
        return false;
    }
    aplicarPragmas(db);
    tornarBancoPrivado(caminho);
    if (!criarTabelas(db, erro))
        return false;

    int v = versaoEsquema(db);
    if (!existia) {
        if (!prepararBancoNovo(db, erro))
            return false;
    } else if (v != kVersaoEsquema) {
        if (v == 0) {
            definirVersaoEsquema(db, 1);
            v = 1;
        }
        if (!migrar(db, v, copia, erro))
            return false;
    }
    // Without them every read still gives the same answer, only slower: a
    // file that cannot take them now (a full disk) still opens.
    QString erroIndice;
    if (!criarIndicesDeLeitura(db, &erroIndice))
        qWarning().noquote() << "[DbLocal]" << erroIndice;
    return true;
}

bool executarAParte(const QString& caminho, const QString& sql, QString* erro)
{
    const QString nome = QStringLiteral("a_parte");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(caminho);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                definirErro(erro, q.lastError().text());
        } else {
            definirErro(erro, db.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

void removerComDiarios(const QString& caminho)
{
    for (const char* sufixo : { "", "-journal", "-wal", "-shm" })
        QFile::remove(caminho + QLatin1String(sufixo));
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
