#pragma once

#include "receiving/ContasRecebimento.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// What the receipts report reads: every payment of a period with its
// patient, account and origin, and the totals per account label. Read only;
// works on the default database connection.
namespace RelatorioRecebimentosDados {

// One payment of the period, reversed and test payments included.
struct Pagamento {
    QString data; // "yyyy-MM-dd" as stored
    QString nome; // the patient's name; empty when the patient no longer exists
    qint64 centavos = 0;
    bool estornado = false;
    QString origem; // as stored: "", "pix", "pix_teste" or anything else
    QString conta; // the account label
};

// The payments of one account label. Accounts sharing a name share one.
struct TotaisConta {
    int quantidade = 0; // payments not reversed
    qint64 recebido = 0; // cents of payments not reversed
    qint64 estornado = 0; // cents of reversed payments
};

struct Resultado {
    QList<Pagamento> pagamentos; // by date, then by id
    QMap<QString, TotaisConta> totais; // by label, in code-unit order
    qint64 recebido = 0;
    qint64 estornado = 0;
};

// How an account is found by id; the report asks once per account and query.
using BuscarConta = std::function<ContasRecebimento::Conta(int)>;

// The payments dated from `de` to `ate` (both included) of account `conta`
// (-1 every account, 0 those stored without one) with their totals. False
// when the statement fails, and then `out` is left as it was.
bool consultar(const QDate& de, const QDate& ate, int conta, Resultado* out,
    const BuscarConta& buscar = ContasRecebimento::contaPorId);

// "Lançado à mão" for an empty origin, the two automatic Pix texts for "pix"
// and "pix_teste", anything else as stored.
QString textoOrigem(const QString& origem);

// One CSV field. A text beginning with "=", "+", "-", "@", a tab or a carriage
// return gets a leading apostrophe, unless it is exactly "-" or an amount in
// the Brazilian format ("-1.234,56"); then a text holding ";", a double quote
// or a line feed is put in double quotes with its inner quotes doubled.
QString campoCsv(const QString& texto);

} // namespace RelatorioRecebimentosDados
