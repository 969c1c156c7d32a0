#pragma once

#include "server/ApiHttp.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The cloud backup's calls to the maker's server under "/v1/backup": the
// request builder the backup's own calls share, the two tables from the
// server's error codes to Portuguese messages, the activation, the version
// list, the data key of a version and the storage plan. Every call answers
// once, on the GUI thread, and never shows anything itself.
namespace BackupNuvem {

// Sends one request to the server's base address + `caminho` (which may carry
// a query) through the program's request helper, with the envelope's deadline
// and reply cap, no redirect to another origin, no badge wait and no resend.
// "Authorization" carries `token` when it is not empty (never the stored one
// on its own: a recovery is sent without any). A body goes as compact JSON.
void requisicaoDireta(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QString& token, const QJsonObject* corpo, ApiHttp::Retorno cb);

// The general message of a failed backup call.
QString textoDeErro(int status, const QJsonObject& corpo, const QString& erroRede);
// The message of a failed recovery call; falls back to textoDeErro.
QString textoDeErroRecuperacao(int status, const QJsonObject& corpo, const QString& erroRede);

// Makes a new key ring for `senha`, keeps its data key on this computer
// (sealed) and sends the key ring with its recovery record. The sealed key is
// made before anything is sent, so a computer that cannot keep it sends
// nothing; success only once the registration row holds the switch, the key
// and the server's key-ring number. Then `chaveRecuperacao` holds the 32 raw
// bytes of the recovery key.
void ativar(QNetworkAccessManager* nam, const QString& senha,
    std::function<void(bool ok, const QString& erro, const QByteArray& chaveRecuperacao)> cb);

// The stored versions ("versoes" as the server sends them) with the given
// token, else the stored one.
void listarVersoes(QNetworkAccessManager* nam, const QString& token,
    std::function<void(const QJsonArray& versoes, const QString& erro)> cb);

// The data key of the versions made under key ring `versaoChaveiro` (0: the
// current one). Answers at once with this computer's key when it is that key
// ring's and neither a token is given nor `ignorarChaveLocal` set; otherwise
// fetches the key ring and opens it with the password (`porSenha`) or the
// recovery key text.
void chaveDaVersao(QNetworkAccessManager* nam, const QString& token, const QString& idSistema,
    int versaoChaveiro, bool porSenha, const QString& segredo,
    std::function<void(const QByteArray& chaveDados, const QString& erro)> cb, bool ignorarChaveLocal);

// The storage plan object as the server sends it.
void obterPlano(QNetworkAccessManager* nam, std::function<void(const QJsonObject& plano, const QString& erro)> cb);

struct ResultadoTroca {
    bool ok = false;
    bool precisaConfirmar = false;
    int versoesAApagar = 0;
    qint64 bytesALiberar = 0;
    int versoesApagadas = 0;
    QString mensagem;
};

// Changes the plan to `codigo`. A negative `confirmarApagar` asks first; a
// change that would delete versions then comes back with precisaConfirmar,
// and is confirmed by sending the same plan with versoesAApagar.
void trocarPlano(QNetworkAccessManager* nam, const QString& codigo, int confirmarApagar,
    std::function<void(const ResultadoTroca&)> cb);

} // namespace BackupNuvem
