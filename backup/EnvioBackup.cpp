#include "backup/EnvioBackup.h"

#include "app/Resumo.h"
#include "app/Segredos.h"
#include "backup/ArquivoBackup.h"
#include "backup/ChavesBackup.h"
#include "backup/EstadoBackup.h"
#include "backup/ImpressaoBanco.h"
#include "backup/LinhaVersao.h"
#include "backup/ServidorBackup.h"
#include "db/ArquivosPrivados.h"
#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "server/PedidoHttp.h"
#include "server/Sessao.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>

namespace BackupNuvem {
namespace {

int g_prazoParadoMs = 0; // 0: the envelope's deadline

const QString kNaoAtivado = QStringLiteral("O backup na nuvem não está ativado neste computador.");

// Removes a working file; false when something still stands at its place
// (a folder, a file this user may not delete).
bool apagarTrabalho(const QString& caminho)
{
    QFile::remove(caminho);
    return !QFileInfo::exists(caminho);
}

void enviarAgora(QNetworkAccessManager* gerenciador, bool forcar, const AoTerminarEnvio& aoTerminar)
{
    if (Sessao::somenteConsulta()) {
        aoTerminar(ResultadoEnvio::Falhou,
            QStringLiteral("Este computador está só para consulta: o backup é enviado pelo computador que está "
                           "com o consultório."));
        return;
    }
    QByteArray chave = chaveDados();
    if (tokenApi().isEmpty() || chave.size() != 32) {
        Segredos::soltar(chave);
        aoTerminar(ResultadoEnvio::Falhou, kNaoAtivado);
        return;
    }

    const QString pasta = QFileInfo(DbLocal::caminhoBanco()).absolutePath();
    const QString copia = pasta + QStringLiteral("/.backup-copia.db");
    const QString envio = pasta + QStringLiteral("/.backup-envio.bin");
    for (const QString& trabalho : { copia, envio }) {
        if (!apagarTrabalho(trabalho)) {
            Segredos::soltar(chave);
            aoTerminar(ResultadoEnvio::Falhou,
                QStringLiteral("Não foi possível copiar o banco: o arquivo de trabalho %1 não pôde ser apagado.")
                    .arg(trabalho));
            return;
        }
    }

    // The copy is created empty and owner-only first (SQLite fills an empty
    // file), so the patients' data it receives is never readable by others.
    QString erro;
    if (!ArquivosPrivados::criarArquivo(copia, &erro)) {
        Segredos::soltar(chave);
        aoTerminar(ResultadoEnvio::Falhou, QStringLiteral("Não foi possível copiar o banco: ") + erro);
        return;
    }
    QString literal = copia;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    QSqlQuery vacuo;
    if (!vacuo.exec(QStringLiteral("VACUUM INTO '%1'").arg(literal))) {
        const QString texto = vacuo.lastError().text();
        QFile::remove(copia);
        Segredos::soltar(chave);
        aoTerminar(ResultadoEnvio::Falhou, QStringLiteral("Não foi possível copiar o banco: ") + texto);
        return;
    }

    QString impressao = impressaoDoBanco(copia);
    if (impressao.isEmpty())
        impressao = sha256DoArquivo(copia);
    if (!forcar && lerCampoCadastro("backup_ultimo_hash") == impressao) {
        QFile::remove(copia);
        Segredos::soltar(chave);
        aoTerminar(ResultadoEnvio::SemMudanca, QStringLiteral("Nada mudou desde o último backup."));
        return;
    }

    const bool cifrado = cifrarArquivo(copia, envio, chave, &erro);
    Segredos::soltar(chave);
    QFile::remove(copia);
    if (!cifrado) {
        QFile::remove(envio);
        aoTerminar(ResultadoEnvio::Falhou, erro);
        return;
    }
    QFile arquivo(envio);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        QFile::remove(envio);
        aoTerminar(ResultadoEnvio::Falhou, QStringLiteral("Não foi possível ler o backup cifrado."));
        return;
    }
    const QByteArray corpo = arquivo.readAll();
    const bool lido = arquivo.error() == QFileDevice::NoError && corpo.size() == arquivo.size();
    arquivo.close();
    QFile::remove(envio);
    if (!lido) {
        aoTerminar(ResultadoEnvio::Falhou, QStringLiteral("Não foi possível ler o backup cifrado."));
        return;
    }

    QNetworkRequest pedido;
    if (!ApiHttp::montarPedido(QStringLiteral("/v1/backup/versoes"), &pedido, &erro)) {
        aoTerminar(ResultadoEnvio::Falhou, textoDeErro(0, QJsonObject(), erro));
        return;
    }
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    pedido.setHeader(QNetworkRequest::ContentLengthHeader, corpo.size());
    pedido.setRawHeader("X-Backup-Sha256", Resumo::sha256(corpo).toHex());
    bool numero = false;
    const int versao = lerCampoCadastro("backup_chaveiro_versao").toInt(&numero);
    if (numero && versao > 0)
        pedido.setRawHeader("X-Backup-Chaveiro-Versao", QByteArray::number(versao));

    PedidoHttp::Limites limites = ApiHttp::limites();
    limites.prazoMs = g_prazoParadoMs > 0 ? g_prazoParadoMs : ApiHttp::tempoLimiteMs();
    limites.prazoSemProgresso = true;
    const qint64 tamanho = corpo.size();
    PedidoHttp::enviar(gerenciador, pedido, "POST", corpo, limites,
        [impressao, tamanho, aoTerminar](const PedidoHttp::Resposta& r) {
            if (r.status != 201) {
                aoTerminar(ResultadoEnvio::Falhou,
                    textoDeErro(r.status, QJsonDocument::fromJson(r.corpo).object(), r.erro));
                return;
            }
            int linhas = 0;
            if (!executarSql(QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = ?, "
                                            "backup_ultimo_envio = ? WHERE id = 1"),
                    { impressao, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) }, &linhas)
                || linhas != 1)
                // The server has the version; the next send just compares
                // against the older fingerprint and sends again.
                qWarning().noquote() << "[BackupNuvem] o envio foi guardado no servidor, mas não foi anotado "
                                        "neste computador";
            aoTerminar(ResultadoEnvio::Enviado, QStringLiteral("Backup enviado (%1 KB).").arg(kilobytes(tamanho)));
        });
}

} // namespace

void definirPrazoParadoMs(int ms)
{
    g_prazoParadoMs = ms;
}

void enviar(QNetworkAccessManager* gerenciador, bool forcar, AoTerminarEnvio aoTerminar)
{
    QPointer<QNetworkAccessManager> guarda(gerenciador);
    Sessao::garantir([guarda, forcar, aoTerminar](bool) {
        if (!guarda) {
            aoTerminar(ResultadoEnvio::Falhou, QStringLiteral("Envio cancelado."));
            return;
        }
        enviarAgora(guarda, forcar, aoTerminar);
    });
}

} // namespace BackupNuvem
