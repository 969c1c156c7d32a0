#pragma once

#include "receiving/RecebimentosApi.h"

#include <QJsonValue>
#include <QList>
#include <QSqlQuery>
#include <QString>

class QNetworkAccessManager;

// The local side of bank Pix charges: every charge intent and the charge it
// became (`recebimento_cobrancas`), every bank payment the payment sync saw
// (`recebimento_pagamentos`), the stored receiving preference and the
// environment chosen on the receiving-accounts screen. Everything runs on the
// GUI thread on the default connection and starts no transaction.
namespace RecebimentosLocal {

// The account bank charges use when the caller names none (empty: static Pix
// only) and its environment, "producao" or "sandbox".
struct Preferencia {
    QString conta;
    QString ambiente;
};

struct CobrancaAberta {
    QString cobrancaId;
    qint64 valorCentavos = 0;
    QString criadoEm;
};

// Creates the two receiving tables and their indexes when missing; errors ignored.
void garantirTabelas();

Preferencia preferencia();
// The environment is kept only with an account.
void salvarPreferencia(const Preferencia& p);
void limparPreferencia();

QString ambienteDaTela();
void salvarAmbienteDaTela(const QString& ambiente);
// "sandbox" only when the screen says exactly that; "producao" otherwise.
QString ambienteAtual();

// Whether the payment sync has anything to ask the server for: a stored
// account, an active account with automatic settlement, an unanswered or open
// charge, or a payment settled in the last 90 days (it may still be refunded).
bool haAlgoParaSincronizar();

// False, with the database's text in `erro` when given, when the write failed.
bool atualizarStatus(const QString& cobrancaId, const QString& status, QString* erro = nullptr);
// The same on the statement of `prepararStatus`, for a caller that writes many.
QSqlQuery prepararStatus();
bool atualizarStatus(QSqlQuery& preparada, const QString& cobrancaId, const QString& status, QString* erro);

// The patient's open charges (status "ATIVA" with a charge id), oldest first.
QList<CobrancaAberta> cobrancasAbertas(int idPaciente);

// Makes a bank charge for the patient or reuses the open one that matches
// (same amount, month, account and environment, link not expired), so that a
// repeated request never charges twice. `competencia` "yyyy-MM", empty for
// this month; `contaId` names the server account (then the screen's
// environment applies), empty for the stored preference. `callback` is called
// exactly once: at once when there is no account or the intent cannot be
// recorded (nothing is sent then), otherwise with the server's answer.
void cobrar(QNetworkAccessManager* nam, int idPaciente, qint64 valorCentavos, const QString& competencia,
    RecebimentosApi::Callback callback, const QString& contaId = QString());

// Asks the server to cancel every open charge of the patient but `exceto`,
// without waiting; the number of cancellations asked.
int cancelarAbertasDoPaciente(int idPaciente, const QString& exceto);

// The text as a bound value: a missing one is written '' (what the rows hold
// before an answer and what the queries compare with), never NULL.
QString semNulo(const QString& texto);

// A server identifier as text: a JSON number gives its decimal digits.
QString idComoTexto(const QJsonValue& v);
// An ISO 8601 moment (milliseconds optional) in the UTC form of the charge
// table, "2026-03-01T15:30:00Z"; empty when it cannot be read.
QString expiracaoUtc(const QString& iso);

// "PIX simples (sem baixa automática)", "conta própria", "conta da empresa (TESTE)"...
QString descreverPreferencia(const Preferencia& p);

} // namespace RecebimentosLocal

namespace RecebimentosApi {
// A new random UUID, 36 lower-case characters, without braces.
QString novaIdempotencia();
} // namespace RecebimentosApi
