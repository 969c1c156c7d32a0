#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class QJsonValue;

// What the transfer statement makes of the server's reply: the rows of its
// two tables as they are shown, the check that the reply is about the
// account asked for, the proposed file name and the CSV text. No widgets, no
// database; every function is pure.
namespace RepasseDados {

// The account, side ("empresa"/"propria") and environment of one request.
struct Pedido {
    QString contaId;
    QString conta;
    QString ambiente;
};

// An amount in centavos from a JSON number or a numeric text; anything else,
// a missing key included, gives 0.
qint64 centavos(const QJsonValue& valor);

// True when `resposta` is about the account of `pedido`: the same "conta_id"
// when both have one; otherwise the same "conta", and, for a request without
// an account id, the same "ambiente".
bool respostaDaConta(const Pedido& pedido, const QJsonObject& resposta);
// The status text shown instead of the numbers of a reply about another account.
QString textoOutraConta(const Pedido& pedido, const QJsonObject& resposta);

// One row per professional: name, ID Sistema, situation, Pix count, received
// and refunded money texts. A missing array gives no rows.
QList<QStringList> linhasTotais(const QJsonObject& resposta);
// One row per payment: local date and time (or the raw "data"), professional,
// amount, refund ("-" when none), charge number and statement identifier.
QList<QStringList> linhasPagamentos(const QJsonObject& resposta);

// The totals line (rich text): the sum received, and, when something was
// refunded, the refunded sum and the net amount.
QString linhaTotal(const QJsonObject& resposta);
// The summary (rich text) of the statement of account `textoConta`.
QString resumo(const QString& textoConta, const QJsonObject& resposta);

// "repasse_<conta>_<de>_a_<ate>[_TESTE].csv": the account text with every run
// of characters outside A-Z, a-z and 0-9 turned into one "_", and the server's
// period dates reduced to digits and "-"; a long account name is cut so that
// the name stays a file name (`Documentos::nomeSeguro`).
QString nomeArquivo(const QString& textoConta, const QJsonObject& resposta);

// The CSV file: UTF-8 with a byte-order mark, ";" between fields, LF at the
// end of every line; the totals with their header line, an empty line, then
// the payments with theirs.
QByteArray csv(const QList<QStringList>& totais, const QList<QStringList>& pagamentos);

// The titles of the two tables, in column order.
const QStringList& titulosTotais();
const QStringList& titulosPagamentos();

} // namespace RepasseDados
