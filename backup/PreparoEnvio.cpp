#include "backup/PreparoEnvio.h"

#include "backup/ArquivoBackup.h"
#include "backup/ImpressaoBanco.h"
#include "db/ArquivosPrivados.h"
#include "db/EspacoEmDisco.h"
#include "db/LeituraDireta.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace BackupNuvem {
namespace {

const QString kConexaoCopia = QStringLiteral("backup_copia");

// How many virtual-machine steps of the copy pass between two looks at the
// stop request: a few microseconds of work.
constexpr int kPassosEntreOlhadas = 10000;

int aoAndarDaCopia(void* parar)
{
    return static_cast<const std::atomic<bool>*>(parar)->load(std::memory_order_relaxed) ? 1 : 0;
}

// VACUUM INTO `copia` on a connection of this thread: the snapshot of the
// last committed state, which the program's own connection may go on writing
// meanwhile (the file is in WAL mode). False with the database's error text.
bool copiar(const QString& banco, const QString& copia, const std::atomic<bool>& parar, QString* erro)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexaoCopia);
        db.setDatabaseName(banco);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            *erro = db.lastError().text();
        } else {
            if (sqlite3* conexao = DbLocal::conexaoSqlite(db))
                sqlite3_progress_handler(
                    conexao, kPassosEntreOlhadas, &aoAndarDaCopia, const_cast<std::atomic<bool>*>(&parar));
            QString literal = copia;
            literal.replace(QLatin1Char('\''), QLatin1String("''"));
            QSqlQuery vacuo(db);
            ok = vacuo.exec(QStringLiteral("VACUUM INTO '%1'").arg(literal));
            if (!ok)
                *erro = EspacoEmDisco::textoDoErro(vacuo.lastError(), QFileInfo(copia).absolutePath());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexaoCopia);
    return ok;
}

Preparo falha(const QString& erro)
{
    Preparo p;
    p.erro = erro;
    return p;
}

Preparo parado()
{
    Preparo p;
    p.fim = Preparo::Fim::Parado;
    return p;
}

} // namespace

Preparo prepararEnvio(const QString& banco, const QString& copia, const QString& envio,
    const QByteArray& chave, const QString& ultimaImpressao, bool forcar, const std::atomic<bool>& parar,
    const std::function<void()>& aoEscrever)
{
    const QString naoCopiado = QStringLiteral("Não foi possível copiar o banco: ");
    const auto deveParar = [&parar] { return parar.load(std::memory_order_relaxed); };

    // The copy is created empty and owner-only first (SQLite fills an empty
    // file), so the patients' data it receives is never readable by others.
    QString erro;
    if (!ArquivosPrivados::criarArquivo(copia, &erro))
        return falha(naoCopiado + EspacoEmDisco::textoDaFalha(QFileInfo(copia).absolutePath(), erro));
    if (!copiar(banco, copia, parar, &erro)) {
        QFile::remove(copia);
        return deveParar() ? parado() : falha(naoCopiado + erro);
    }

    Preparo p;
    p.impressao = impressaoDoBanco(copia, &parar);
    if (p.impressao.isEmpty() && !deveParar())
        p.impressao = sha256DoArquivo(copia);
    if (deveParar()) {
        QFile::remove(copia);
        return parado();
    }
    if (!forcar && ultimaImpressao == p.impressao) {
        QFile::remove(copia);
        p.fim = Preparo::Fim::SemMudanca;
        return p;
    }

    if (aoEscrever)
        aoEscrever();
    const bool cifrado = cifrarArquivo(
        copia, envio, chave, &erro, &p.sha256, [&deveParar](qint64, qint64) { return !deveParar(); });
    QFile::remove(copia);
    if (!cifrado) {
        QFile::remove(envio);
        return deveParar() ? parado() : falha(erro);
    }
    p.tamanho = QFile(envio).size();
    p.fim = Preparo::Fim::Pronto;
    return p;
}

} // namespace BackupNuvem
