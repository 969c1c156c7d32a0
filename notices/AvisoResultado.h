#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the relay answered, read into the form the program uses, and the one
// table of Portuguese texts for its error codes and statuses. Texts taken from
// the server ("mensagem", "detalhes") come back as plain text: a screen that
// shows them as rich text must escape them.
namespace ApiAvisos {

// The outcome of one WhatsApp send. A default record is all false/empty.
struct ResultadoAviso {
    bool ok = false; // status 200 and "ok" true
    bool simulado = false;
    int status = 0; // 0: no HTTP reply
    QString erro;
    QString mensagem; // empty when ok
    QString avisoId; // the server's notice number
    QString tentarDeNovo; // retry hint: "nao", "minutos", "horas" or empty
    QString mensagemId;
    QString confirmacaoId;
    QString modelo; // "parametros"."template" (a C++ keyword cannot name the member)
    QStringList valores;
    QJsonObject campos;
    bool pixIgnorado = false;
    QString motivoPixIgnorado;
    QString cancelamentoIgnorado;
    bool lembreteConfirmado = false;
    QString pixLink;
    QDateTime pixExpiraEm;
};

// Reads a reply of any shape; never fails.
ResultadoAviso lerResultadoAviso(int status, const QJsonObject& corpo, const QString& erroRede);
// The sentence for the professional; never empty.
QString mensagemDeErro(int status, const QJsonObject& corpo, const QString& erroRede);
// The sentence for a failed invoice e-mail: mensagemDeErro, except for a PDF
// the server found too large or invalid and for a server that does not know
// the invoice e-mail yet.
QString mensagemDeErroNotaFiscal(int status, const QJsonObject& corpo, const QString& erroRede);
// The sentence of a send refused here because this computer has no server
// token: the envelope's own (`ApiHttp::textoSemAcesso`), and that no notice
// goes out until then.
QString textoSemToken();
// The phrase of a reason why a Pix code was refused or left out.
QString textoMotivoPix(const QString& codigo);
// The note that a charge went without its Pix button; empty when it went with
// it, or when the practice's Pix model is not switched on yet.
QString avisoPixIgnorado(const ResultadoAviso& r);
// The note that a confirmation request went without its cancellation rule; empty when it went.
QString avisoCancelamentoIgnorado(const ResultadoAviso& r);

// The server's notice number as text: a string unchanged, a number in decimal.
QString textoDeId(const QJsonValue& v);

} // namespace ApiAvisos
