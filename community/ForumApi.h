#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The client of the community endpoints ("/v1/forum"): one call through the
// server link's envelope that hands back a ready Portuguese message, the
// forum's write-block rules, the attachment transfers and the text helpers
// the forum and the support chat share. Free functions on the GUI thread,
// with no state of their own.
namespace ForumApi {

// Reply of a community call: the HTTP status (0 when no reply arrived), the
// body when it is a JSON object (else empty), the failure text (empty on
// success) and the body's "erro" code (empty on success).
using Retorno = std::function<void(
    int status, const QJsonObject& corpo, const QString& mensagem, const QString& codigo)>;

// Sends `metodo` to `caminho` ("/v1/..."; empty when a path id was refused)
// with `corpo` as JSON (null for none) and calls `retorno` once, later: 200
// to 299 is success with empty texts, anything else carries textoDeErro and
// the code. An empty `retorno` makes the reply vanish. An empty `caminho`
// sends nothing and answers status 0 with the invalid-identifier text.
void chamar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject* corpo, Retorno retorno);

// `antes` + `id` encoded as one path segment + `depois`; empty when the id
// may not stand in a path (empty, "." or ".."), which chamar then refuses.
QString caminhoComId(const QString& antes, const QString& id, const QString& depois = QString());
// The text of a request refused because its path id was.
QString textoIdInvalido();

// The failure text of a finished request (no connection, write block, the
// code tables, 429, or the generic server error with the status).
QString textoDeErro(int status, const QJsonObject& corpo, const QString& erroRede);

// True for the codes that let this professional read the forum but not
// write in it (exact, case-sensitive comparison).
bool escritaBloqueada(const QString& codigo);

// The explanation of a write block; empty for any other code. The suspension
// text ends with the moderation address (setting "forum/email_moderacao").
QString textoDeBloqueio(const QString& codigo, const QString& detalhes);

// The moment of an ISO 8601 server timestamp (milliseconds optional);
// invalid when it does not parse.
QDateTime dataHora(const QString& iso);

// "dd/MM/yyyy às HH'h'mm" in local time of an ISO 8601 server timestamp
// (milliseconds optional); empty when it does not parse.
QString textoDataHora(const QString& iso);

// "N bytes", "N KB" (rounded down) or "N,N MB".
QString textoTamanho(qint64 bytes);

// The council label of a message's author: "CRP 06/000000", "CRM", "CRP"...
QString rotuloConselho(const QJsonObject& autor);

// ---- Attachments -----------------------------------------------------------

constexpr qint64 kMaxAnexo = 10 * 1024 * 1024;

// The one rule of attachment types: true when `nomeArquivo` ends in .pdf,
// .jpg, .jpeg or .png, in any letter case. Uploads and every opener of a
// downloaded attachment apply it.
bool tipoDeAnexoAceito(const QString& nomeArquivo);

// Result of an upload: (true, the "anexo" record, "") or (false, {}, text).
using RetornoEnvio = std::function<void(bool ok, const QJsonObject& anexo, const QString& erro)>;
// Result of a download: (the verified bytes, "") or ({}, text).
using RetornoDownload = std::function<void(const QByteArray& dados, const QString& erro)>;

// Uploads the file at `caminhoArquivo` to `caminhoApi` ("/v1/forum/anexos" or
// "/v1/suporte/anexos") raw, with its name and digest in headers; images are
// re-encoded first, without metadata. Only 201 is success. `retorno` is
// called exactly once: at once when a check fails before sending (type,
// reading, image, size), else when the reply ends.
void enviarAnexo(QNetworkAccessManager* nam, const QString& caminhoArquivo, RetornoEnvio retorno,
    const QString& caminhoApi);

// Downloads attachment `id` from `caminhoBase` + "/" + id; the bytes count
// only with a matching "X-Anexo-Sha256". `retorno` is called once, later.
void baixarAnexo(
    QNetworkAccessManager* nam, const QString& id, RetornoDownload retorno, const QString& caminhoBase);

} // namespace ForumApi
