/*
 * Reads the payments of a period in one pass, labelling each with its account and adding it to the
 * totals as it goes, and prepares texts for display and CSV. Result and label cache are local to
 * the call, so queries share no state.
 */
#include "finance/RelatorioRecebimentosDados.h"

#include "finance/Pagamentos.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace RelatorioRecebimentosDados {

bool consultar(const QDate& de, const QDate& ate, int conta, Resultado* out, const BuscarConta& buscar)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // The left join keeps payments whose patient is gone, with an empty name. Dates compare as
    // text, which works because "yyyy-MM-dd" sorts by date. The account filter and its bound value
    // depend on the same test, so placeholders and values match.
    q.prepare(QStringLiteral("SELECT p.data, p.valor_pago, p.estornado, p.origem, p.id_conta_recebimento, "
                             "       COALESCE(m.nome, '') AS nome FROM mp_pagamentos p "
                             "LEFT JOIN meus_pacientes m ON m.id = p.id_paciente "
                             "WHERE p.data BETWEEN ? AND ? %1 ORDER BY p.data, p.id")
                  .arg(conta == -1 ? QString() : QStringLiteral("AND p.id_conta_recebimento = ?")));
    q.addBindValue(de.toString(QStringLiteral("yyyy-MM-dd")));
    q.addBindValue(ate.toString(QStringLiteral("yyyy-MM-dd")));
    if (conta != -1)
        q.addBindValue(conta);
    if (!q.exec())
        return false;

    Resultado r;
    QHash<int, QString> rotulos;
    while (q.next()) {
        Pagamento p;
        p.data = q.value(0).toString();
        p.centavos = Pagamentos::centavos(q.value(1).toDouble());
        p.estornado = q.value(2).toInt() != 0;
        p.origem = q.value(3).toString();
        const int idConta = q.value(4).toInt();
        p.nome = q.value(5).toString();
        auto achado = rotulos.constFind(idConta);
        if (achado == rotulos.constEnd()) {
            const ContasRecebimento::Conta c = buscar(idConta);
            // An account returned with an id below 1 shares the label for payments without one.
            achado = rotulos.insert(idConta, c.id < 1 ? QStringLiteral("Sem conta informada") : c.nome);
        }
        p.conta = *achado;

        // Creates a zeroed entry at first sight, so an account with only reversed payments is
        // listed too. Reversals are not subtracted: 100.00 received and 30.00 reversed give 10000
        // and 3000, with a count of 1.
        TotaisConta& t = r.totais[p.conta];
        if (p.estornado) {
            t.estornado += p.centavos;
            r.estornado += p.centavos;
        } else {
            ++t.quantidade;
            t.recebido += p.centavos;
            r.recebido += p.centavos;
        }
        r.pagamentos << p;
    }
    *out = r;
    return true;
}

QString textoOrigem(const QString& origem)
{
    if (origem.isEmpty())
        return QStringLiteral("Lançado à mão");
    if (origem == QLatin1String("pix"))
        return QStringLiteral("PIX (baixa automática)");
    if (origem == QLatin1String("pix_teste"))
        return QStringLiteral("PIX TESTE (baixa automática)");
    return origem;
}

namespace {

// Names and texts come from patients and from the server: one that a
// spreadsheet would take for a formula is kept as text. The program's own
// amounts and the "-" of an empty column stay numbers and dashes.
bool pareceFormula(const QString& texto)
{
    static const QRegularExpression valor(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2}$"));
    // The empty test comes first because front() needs a character.
    if (texto.isEmpty() || !QStringLiteral("=+-@\t\r").contains(texto.front()))
        return false;
    return texto != QLatin1String("-") && !valor.match(texto).hasMatch();
}

} // namespace

QString campoCsv(const QString& texto)
{
    // The apostrophe goes in before the quoting and so ends up inside it: =A1;"x" becomes
    // "'=A1;""x""".
    QString r = pareceFormula(texto) ? QLatin1Char('\'') + texto : texto;
    if (!r.contains(QLatin1Char(';')) && !r.contains(QLatin1Char('"')) && !r.contains(QLatin1Char('\n')))
        return r;
    r.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

} // namespace RelatorioRecebimentosDados
