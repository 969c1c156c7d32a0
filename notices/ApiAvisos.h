#pragma once

#include "notices/AvisoDados.h"
#include "notices/AvisoResultado.h"

#include <QString>

#include <functional>

class QNetworkAccessManager;

// The notice client: every notice to a patient (reminder, confirmation
// request, charge, monthly statement, overdue notice, invoice e-mail) leaves
// through the server's WhatsApp and e-mail relay from here. Each call takes
// the caller's network manager and the server token, posts one envelope
// (re-posted while the server is still processing its send key) and answers
// exactly once on the GUI thread. Without a manager or a token it answers
// before returning and sends nothing. Nothing is kept between calls.
namespace ApiAvisos {

using RetornoDetalhado = std::function<void(const ResultadoAviso& resultado)>;
using RetornoSimples = std::function<void(bool ok, const QString& mensagem)>;
using RetornoConfirmacao = std::function<void(bool ok, const QString& mensagem, bool comConfirmacao,
    const QString& avisoId, const QString& tentarDeNovo)>;
// E-mails: ok; the message for the user (empty on success); the server's
// notice number (also on failure when it gave one); the retry hint (empty on
// success).
using RetornoEmail = std::function<void(
    bool ok, const QString& mensagem, const QString& avisoId, const QString& tentarDeNovo)>;

// A WhatsApp notice of kind `tipo` to the mobile number `destino`.
void enviarWhatsAppDetalhado(QNetworkAccessManager* nam, const QString& token, const QString& tipo,
    const QString& destino, const DadosAviso& dados, const ReferenciaConsulta& referencia,
    const OpcoesEnvio& opcoes, RetornoDetalhado retorno);
// The same with no reference and no options, answering ok and the message.
void enviarWhatsApp(QNetworkAccessManager* nam, const QString& token, const QString& tipo,
    const QString& destino, const DadosAviso& dados, RetornoSimples retorno);
// A confirmation request. When the server has no confirmation model for the
// practice yet, the notice goes as a plain reminder instead (without send key
// or reference) and `comConfirmacao` is false.
void enviarWhatsAppConfirmacao(QNetworkAccessManager* nam, const QString& token, const QString& destino,
    const DadosAviso& dados, const ReferenciaConsulta& referencia, RetornoConfirmacao retorno);

// An e-mail notice of kind `tipo` to the address `destino`.
void enviarEmailDetalhado(QNetworkAccessManager* nam, const QString& token, const QString& tipo,
    const QString& destino, const DadosAviso& dados, RetornoEmail retorno,
    const ReferenciaConsulta& referencia = ReferenciaConsulta());
void enviarEmail(QNetworkAccessManager* nam, const QString& token, const QString& tipo,
    const QString& destino, const DadosAviso& dados, RetornoSimples retorno);
void enviarEmailConfirmacao(QNetworkAccessManager* nam, const QString& token, const QString& destino,
    const DadosAviso& dados, const ReferenciaConsulta& referencia, RetornoEmail retorno);
// The e-mail that carries an issued invoice with its PDF. The early refusals
// (no manager, no token) carry the hint "nao".
void enviarEmailNotaFiscal(QNetworkAccessManager* nam, const QString& token, const QString& destino,
    const NotaFiscalEmail& nota, RetornoEmail retorno);

} // namespace ApiAvisos
