/*
 * Proves knowledge of the backup password or the recovery key to the server and receives a new
 * token in return. recuperar first asks for the password parameters of the ID, then derives a
 * proof and posts it; the request carries that derived proof, not the password or the key.
 * reconectar runs the same exchange with the ID stored in this database, writes the token to
 * meu_cadastro and reads it back before reporting success. Failures reach the caller through the
 * callback, as a text ready to be shown.
 */
#include "backup/RecuperacaoBackup.h"

#include "app/Segredos.h"
#include "backup/ChaveRecuperacao.h"
#include "backup/ChavesBackup.h"
#include "backup/EstadoBackup.h"
#include "backup/ServidorBackup.h"
#include "server/CofreToken.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

namespace BackupNuvem {

// A recovery key that does not decode is refused through `cb` before this returns, and no request
// is made.
void recuperar(QNetworkAccessManager* nam, const QString& idSistema, bool porSenha, const QString& segredo,
    std::function<void(bool ok, const QString& erro, const QString& token, const QString& nomeConsultorio)> cb)
{
    const QString id = idSistema.trimmed().toUpper();
    QByteArray chave;
    if (!porSenha) {
        chave = decodificarChaveRecuperacao(segredo);
        if (chave.isEmpty()) {
            cb(false,
                QStringLiteral("A chave de recuperação está incompleta ou tem caracteres inválidos. Confira com a "
                               "folha de recuperação."),
                QString(), QString());
            return;
        }
    }
    // The manager may be destroyed between the two requests; the second one then gets a null
    // pointer instead of a dangling one.
    QPointer<QNetworkAccessManager> guarda(nam);
    // The parameters are requested in key mode too. Their content is not used there, but a status
    // other than 200 still ends the attempt.
    requisicaoDireta(nam, "GET",
        QStringLiteral("/v1/backup/recuperacao/parametros?id_sistema=")
            + QString::fromLatin1(QUrl::toPercentEncoding(id)),
        QString(), nullptr,
        [guarda, id, porSenha, segredo, chave, cb](
            int status, const QJsonObject& corpo, const QString& erroRede) mutable {
            if (status != 200) {
                Segredos::soltar(chave);
                cb(false, textoDeErroRecuperacao(status, corpo, erroRede), QString(), QString());
                return;
            }
            QByteArray prova;
            if (porSenha) {
                bool aceito = false;
                const ParametrosSenha p
                    = parametrosDeJson(corpo.value(QLatin1String("parametros")).toObject(), &aceito);
                // Refused parameters leave `prova` empty, so they end in the same message as a
                // derivation that gave nothing.
                if (aceito) {
                    QByteArray chaveSenha = chaveDaSenha(segredo, p);
                    prova = derivarSubchave(chaveSenha, kSubchaveComprovante, kContextoSenha);
                    Segredos::soltar(chaveSenha);
                }
            } else {
                prova = derivarSubchave(chave, kSubchaveComprovante, kContextoChave);
                Segredos::soltar(chave);
            }
            if (prova.isEmpty()) {
                cb(false, QStringLiteral("Não foi possível preparar a recuperação."), QString(), QString());
                return;
            }
            // "tipo" tells the server which of the two proofs it gets. The object is a local
            // handed over by address, so it has to be consumed before requisicaoDireta returns.
            const QJsonObject pedido { { QStringLiteral("id_sistema"), id },
                { QStringLiteral("tipo"), porSenha ? QStringLiteral("senha") : QStringLiteral("chave") },
                { QStringLiteral("comprovante"), QString::fromLatin1(prova.toBase64()) } };
            Segredos::soltar(prova);
            requisicaoDireta(guarda, "POST", QStringLiteral("/v1/backup/recuperacao"), QString(), &pedido,
                [cb](int status, const QJsonObject& resposta, const QString& erroRede) {
                    if (status != 200) {
                        cb(false, textoDeErroRecuperacao(status, resposta, erroRede), QString(), QString());
                        return;
                    }
                    const QString token = resposta.value(QLatin1String("token")).toString().trimmed();
                    if (token.isEmpty()) {
                        // Without a token the practice cannot be used here.
                        cb(false, textoDeErro(status, QJsonObject(), QString()), QString(), QString());
                        return;
                    }
                    const QString nome = resposta.value(QLatin1String("consultorio"))
                                             .toObject()
                                             .value(QLatin1String("nome"))
                                             .toString();
                    cb(true, QString(), token, nome);
                });
        });
}

void reconectar(QNetworkAccessManager* nam, bool porSenha, const QString& segredo,
    std::function<void(bool ok, const QString& erro)> cb)
{
    recuperar(nam, lerCampoCadastro("id_sistema").trimmed(), porSenha, segredo,
        [cb](bool ok, const QString& erro, const QString& token, const QString&) {
            // A failed exchange leaves the token stored on this computer as it was.
            if (!ok) {
                cb(false, erro);
                return;
            }
            // The server has already moved the practice here: a token this
            // computer did not keep would leave it connected to nothing.
            const QString naoGuardou = QStringLiteral(
                "O consultório foi reconectado no servidor, mas este computador não conseguiu guardar a "
                "conexão (%1). Reconecte de novo.");
            // An UPDATE that matches no row is no SQL error, so success of the statement alone
            // does not show that the token was stored; exactly one row must have changed.
            int linhas = 0;
            if (!executarSql(QStringLiteral("UPDATE meu_cadastro SET token_api = ? WHERE id = 1"), { token }, &linhas)
                || linhas != 1) {
                cb(false, naoGuardou.arg(QStringLiteral("o banco de dados recusou a gravação")));
                return;
            }
            // Dropped before the comparison, since a remembered token would say nothing about the
            // one just written.
            CofreToken::esquecerCache();
            if (CofreToken::token() != token) {
                cb(false, naoGuardou.arg(QStringLiteral("o token lido de volta não confere")));
                return;
            }
            cb(true, QString());
        });
}

} // namespace BackupNuvem
