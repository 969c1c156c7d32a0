#include "backup/RestauracaoBackup.h"

#include "app/Resumo.h"
#include "backup/ArquivoBackup.h"
#include "backup/ChaveLocal.h"
#include "backup/EstadoBackup.h"
#include "backup/ServidorBackup.h"
#include "db/ArquivosPrivados.h"
#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "server/PedidoHttp.h"
#include "ui/Caixa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace BackupNuvem {
namespace {

int g_paradoMs = 0; // 0: the envelope's deadline
// Far above any practice database, and not the envelope's cap for JSON replies.
qint64 g_maxBytes = qint64(4) * 1024 * 1024 * 1024;
// A line that moves but brings less than this in the window is given up:
// the silence deadline alone would wait for ever on a byte now and then.
constexpr int kJanelaVazaoMs = 120000;
constexpr qint64 kMinimoNaJanela = 64 * 1024;
int g_janelaVazaoMs = kJanelaVazaoMs;
qint64 g_minimoNaJanela = kMinimoNaJanela;

const QString kNaoConfere
    = QStringLiteral("O arquivo baixado não confere (download incompleto ou corrompido). Tente de novo.");
const QString kNaoEhBanco = QStringLiteral("O arquivo restaurado não parece um banco do Orvela.");
const QString kNaoPreparou = QStringLiteral("Não foi possível preparar o banco restaurado.");
const QString kNaoGravou = QStringLiteral("Não foi possível gravar o arquivo baixado.");

// The body on its way to the disk: written beside the target and hashed as
// it comes, so that no step holds more of it than one piece.
struct Baixa {
    explicit Baixa(const QString& destino)
        : arquivo(destino)
    {
    }
    ArquivosPrivados::GravacaoEmPartes arquivo;
    Resumo::Sha256 hash;
    qint64 tamanho = 0;
};

// Whether the body that reached the disk is the one the server announced:
// its length (when the server gave one for the bytes as sent) and its digest.
bool confere(const PedidoHttp::Resposta& r, Baixa& baixa)
{
    const QByteArray anunciado = r.cabecalho("Content-Length");
    if (!anunciado.isEmpty() && r.cabecalho("Content-Encoding").isEmpty()
        && anunciado.trimmed().toLongLong() != baixa.tamanho)
        return false;
    const QByteArray esperado = r.cabecalho("X-Backup-Sha256").trimmed().toLower();
    // A digest that failed is empty and matches nothing.
    return !esperado.isEmpty() && esperado == baixa.hash.resultado().toHex();
}

void definir(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// Runs the checks and the writes on the work file's own connection; the
// connection is closed before this returns.
bool prepararBanco(const QString& trabalho, const QByteArray& chaveDados, const QString& token,
    int versaoChaveiro, QString* erro)
{
    const QString nome = QStringLiteral("restauracao_backup");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(trabalho);
        if (!db.open()) {
            definir(erro, QStringLiteral("O banco restaurado não abriu: ") + db.lastError().text());
        } else {
            ok = [&] {
                QSqlQuery q(db);
                // One file for the swap: no journal beside it once closed.
                if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"))) {
                    definir(erro, QStringLiteral("O banco restaurado não abriu: ") + q.lastError().text());
                    return false;
                }
                if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro WHERE id = 1")) || !q.next()
                    || q.value(0).toInt() != 1) {
                    definir(erro, kNaoEhBanco);
                    return false;
                }
                // The next start needs this computer's own seal of the key.
                QString erroSelo;
                const QString selada = selarChaveDados(chaveDados, &erroSelo);
                if (selada.isEmpty()) {
                    definir(erro, erroSelo);
                    return false;
                }
                const auto umaLinha = [&](const QString& sql, const QVariantList& valores) {
                    QSqlQuery u(db);
                    if (!u.prepare(sql))
                        return false;
                    for (const QVariant& v : valores)
                        u.addBindValue(v);
                    return u.exec() && u.numRowsAffected() == 1;
                };
                if (!db.transaction()) {
                    definir(erro, kNaoPreparou);
                    return false;
                }
                const bool gravou
                    = (token.isEmpty()
                          || umaLinha(QStringLiteral("UPDATE meu_cadastro SET token_api = ? WHERE id = 1"),
                              { token }))
                    && umaLinha(QStringLiteral(
                                    "UPDATE meu_cadastro SET backup_nuvem_ativo = 1, backup_chave_dados = ?, "
                                    "backup_chaveiro_versao = ?, backup_ultimo_hash = '' WHERE id = 1"),
                        { selada, versaoChaveiro });
                if (!gravou || !db.commit()) {
                    db.rollback();
                    definir(erro, kNaoPreparou);
                    return false;
                }
                return true;
            }();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

} // namespace

void definirLimitesDownload(int paradoMs, qint64 maxBytes, int janelaVazaoMs, qint64 minimoNaJanela)
{
    g_paradoMs = paradoMs;
    g_maxBytes = maxBytes > 0 ? maxBytes : qint64(4) * 1024 * 1024 * 1024;
    g_janelaVazaoMs = janelaVazaoMs > 0 ? janelaVazaoMs : kJanelaVazaoMs;
    g_minimoNaJanela = minimoNaJanela > 0 ? minimoNaJanela : kMinimoNaJanela;
}

PedidoHttp::Limites limitesDownload()
{
    PedidoHttp::Limites limites = ApiHttp::limites();
    limites.prazoMs = g_paradoMs > 0 ? g_paradoMs : ApiHttp::tempoLimiteMs();
    limites.prazoSemProgresso = true;
    limites.janelaVazaoMs = g_janelaVazaoMs;
    limites.minimoNaJanela = g_minimoNaJanela;
    return limites;
}

void baixarVersao(QNetworkAccessManager* gerenciador, const QString& token, const QString& idVersao,
    const QString& destino, std::function<void(qint64 recebidos, qint64 total)> progresso,
    std::function<void(bool ok, const QString& erro)> aoTerminar)
{
    QString caminho;
    QNetworkRequest pedido;
    QString erro;
    if (!ApiHttp::caminhoCom(QStringLiteral("/v1/backup/versoes/"), idVersao, &caminho)) {
        aoTerminar(false, QStringLiteral("Versão de backup inválida."));
        return;
    }
    if (!ApiHttp::montarPedido(caminho, &pedido, &erro)) {
        aoTerminar(false, textoDeErro(0, QJsonObject(), erro));
        return;
    }
    const QString chave = token.isEmpty() ? tokenApi() : token;
    pedido.setRawHeader("Authorization", chave.isEmpty() ? QByteArray() : "Bearer " + chave.toUtf8());

    // Shared by the receptor and the answer; the partial file goes with the
    // last of them when the download does not finish.
    const auto baixa = std::make_shared<Baixa>(destino);
    if (!baixa->arquivo.abrir()) {
        aoTerminar(false, kNaoGravou);
        return;
    }
    const PedidoHttp::Limites limites = limitesDownload();
    const auto receber = [baixa](const QByteArray& pedaco, QString* motivo) {
        if (!baixa->arquivo.escrever(pedaco)) {
            *motivo = kNaoGravou;
            return false;
        }
        baixa->hash.adicionar(pedaco);
        baixa->tamanho += pedaco.size();
        return true;
    };
    QNetworkReply* resposta = PedidoHttp::enviar(
        gerenciador, pedido, "GET", QByteArray(), limites,
        [baixa, aoTerminar](const PedidoHttp::Resposta& r) {
            // A download cut short here (too large, too slow, the disk) says why as it was told.
            const QString falha = r.interrompida ? r.erro
                : r.status != 200                ? textoDeErro(r.status, ApiHttp::corpoDe(r), r.erro)
                : !confere(r, *baixa)            ? kNaoConfere
                : !baixa->arquivo.concluir()     ? kNaoGravou
                                                 : QString();
            if (!falha.isEmpty())
                baixa->arquivo.descartar();
            aoTerminar(falha.isEmpty(), falha);
        },
        PedidoHttp::Receptor { receber, g_maxBytes });
    if (resposta && progresso)
        QObject::connect(resposta, &QNetworkReply::downloadProgress, resposta, progresso);
}

bool restaurar(const QString& arquivoCifrado, const QByteArray& chaveDados, const QString& token,
    int versaoChaveiro, QString* erro)
{
    const QString alvo = DbLocal::caminhoBanco() + QStringLiteral(".restaurar");
    const QString trabalho = alvo + QStringLiteral(".tmp");
    // What an interrupted restore left goes first, its journal files too:
    // SQLite would take a journal beside the new work file for that file's
    // own and roll the other file's pages into it.
    const QStringList sufixos { QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
        QStringLiteral("-shm") };
    for (const QString& s : sufixos)
        QFile::remove(trabalho + s);
    if (std::any_of(sufixos.cbegin(), sufixos.cend(),
            [&](const QString& s) { return QFileInfo::exists(trabalho + s); })) {
        definir(erro, kNaoPreparou);
        return false;
    }
    if (!decifrarArquivo(arquivoCifrado, trabalho, chaveDados, erro)) {
        QFile::remove(trabalho);
        return false;
    }
    const bool pronto = prepararBanco(trabalho, chaveDados, token, versaoChaveiro, erro);
    QFile::remove(trabalho + QStringLiteral("-journal"));
    if (!pronto) {
        QFile::remove(trabalho);
        return false;
    }
    // rename() replaces an earlier target in one step: at any instant the
    // target is either the earlier one or this one, whole.
    if (std::rename(QFile::encodeName(trabalho).constData(), QFile::encodeName(alvo).constData()) != 0) {
        QFile::remove(trabalho);
        definir(erro, kNaoPreparou);
        return false;
    }
    return true;
}

QStringList argumentosDoReinicio(const QStringList& atuais)
{
    QStringList argumentos = atuais.mid(1);
    argumentos.removeAll(QStringLiteral("--reiniciando"));
    argumentos.append(QStringLiteral("--reiniciando"));
    return argumentos;
}

void reiniciar()
{
    marcarReiniciando();
    const bool iniciou = QProcess::startDetached(DbLocal::caminhoExecutavel(),
        argumentosDoReinicio(QCoreApplication::arguments()), QDir::currentPath());
    if (!iniciou)
        Caixa::aviso(nullptr, QStringLiteral("Restaurar backup"),
            QStringLiteral(
                "Não foi possível abrir o Orvela de novo sozinho. Abra o programa outra vez: o backup "
                "restaurado entra no lugar ao abrir."));
    QCoreApplication::exit(0);
}

} // namespace BackupNuvem
