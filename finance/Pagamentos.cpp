#include "finance/Pagamentos.h"

#include "db/ExecutarSql.h"
#include "db/LeituraDireta.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Pagamentos {
namespace {

using DbLocal::executar;

// Far above any amount a practice handles, far below what a 64-bit integer holds.
constexpr double kLimiteCentavos = 1e15;

// A payment's remaining credit: its amount minus what its applications spent.
const char* const kSaldo = "p.valor_pago - COALESCE((SELECT SUM(c.valor_aplicado) "
                           "FROM mp_pagamento_consulta c WHERE c.id_pagamento = p.id), 0)";

bool gravarPago(int idAtendimento, qint64 pagoCentavos, QString* erro)
{
    QSqlQuery q;
    return executar(q, QStringLiteral("UPDATE agenda_realizada SET valor_pago = ? WHERE id = ?"),
        { pagoCentavos / 100.0, idAtendimento }, erro);
}

struct Aberto {
    int id = 0;
    qint64 cobrado = 0;
    qint64 pago = 0;
};

} // namespace

qint64 centavos(double reais)
{
    const double x = reais * 100.0;
    if (!std::isfinite(x))
        return 0;
    if (x >= kLimiteCentavos)
        return static_cast<qint64>(kLimiteCentavos);
    if (x <= -kLimiteCentavos)
        return -static_cast<qint64>(kLimiteCentavos);
    return static_cast<qint64>(x < 0 ? x - 0.5 : x + 0.5);
}

bool creditos(int idPaciente, QList<Credito>* out, QString* erro)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!executar(q,
            QStringLiteral("SELECT p.id, %1 FROM mp_pagamentos p WHERE p.id_paciente = ? AND "
                           "p.estornado = 0 ORDER BY p.data ASC, p.id ASC")
                .arg(QLatin1String(kSaldo)),
            { idPaciente }, erro))
        return false;
    while (q.next()) {
        const qint64 c = centavos(q.value(1).toDouble());
        if (c >= 1)
            out->append({ q.value(0).toInt(), c });
    }
    return true;
}

double creditoDoPaciente(int idPaciente)
{
    QList<Credito> lista;
    if (!creditos(idPaciente, &lista))
        return 0;
    qint64 soma = 0;
    for (const Credito& c : std::as_const(lista))
        soma += c.saldoCentavos;
    return soma / 100.0;
}

bool creditosPorPaciente(QHash<int, qint64>* out, QString* erro)
{
    // What each payment has spent, from one pass over every application
    // (`kSaldo` would probe their index once for each payment of the
    // practice), sorted by payment and added up in the table's order: for one
    // payment that is the order its index keeps, in which the subquery's SUM
    // adds, so each balance is the same number. A NULL adds nothing to it.
    struct Aplicado {
        int pagamento;
        double valor;
    };
    std::vector<Aplicado> aplicados;
    DbLocal::LeituraDireta a("SELECT id_pagamento, valor_aplicado FROM mp_pagamento_consulta "
                             "WHERE valor_aplicado IS NOT NULL ORDER BY id");
    while (a.proxima())
        aplicados.push_back({ a.inteiro(0), a.real(1) });
    std::stable_sort(aplicados.begin(), aplicados.end(),
        [](const Aplicado& x, const Aplicado& y) { return x.pagamento < y.pagamento; });
    // Every payment of the practice, in the order of their ids, met by one
    // walk along the sorted applications; read without a value made per
    // column. A NULL amount leaves no balance.
    DbLocal::LeituraDireta q("SELECT id, id_paciente, valor_pago FROM mp_pagamentos "
                             "WHERE estornado = 0 AND valor_pago IS NOT NULL ORDER BY id");
    QHash<int, qint64> saldos;
    auto proxima = aplicados.cbegin();
    while (a.ok() && q.proxima()) {
        const int pagamento = q.inteiro(0);
        while (proxima != aplicados.cend() && proxima->pagamento < pagamento)
            ++proxima;
        double aplicado = 0;
        for (; proxima != aplicados.cend() && proxima->pagamento == pagamento; ++proxima)
            aplicado += proxima->valor;
        const qint64 c = centavos(q.real(2) - aplicado);
        if (c >= 1)
            saldos[q.inteiro(1)] += c;
    }
    if (!a.ok() || !q.ok()) {
        if (erro)
            *erro = a.ok() ? q.erro() : a.erro();
        return false;
    }
    *out = saldos;
    return true;
}

bool aplicarCreditos(int idPaciente, QString* erro)
{
    QList<Credito> lista;
    if (!creditos(idPaciente, &lista, erro))
        return false;
    if (lista.isEmpty())
        return true;

    QList<Aberto> abertos;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!executar(q,
                QStringLiteral("SELECT id, valor_cobrado, valor_pago FROM agenda_realizada "
                               "WHERE id_paciente = ? AND cobrar = 1 AND fechamento_dia = 1 "
                               "AND valor_pago < valor_cobrado ORDER BY data ASC, horario ASC"),
                { idPaciente }, erro))
            return false;
        while (q.next())
            abertos.append(
                { q.value(0).toInt(), centavos(q.value(1).toDouble()), centavos(q.value(2).toDouble()) });
    }

    int atual = 0;
    for (Aberto& a : abertos) {
        if (atual >= lista.size())
            break;
        // A paid amount stored below zero is no money received: counting from
        // it would spend more on the appointment than it charges.
        a.pago = qMax<qint64>(a.pago, 0);
        qint64 falta = a.cobrado - a.pago;
        while (falta > 0 && atual < lista.size()) {
            Credito& c = lista[atual];
            const qint64 aplicar = qMin(c.saldoCentavos, falta);
            QSqlQuery ins;
            if (!executar(ins,
                    QStringLiteral("INSERT INTO mp_pagamento_consulta (id_pagamento, "
                                   "id_agenda_realizada, valor_aplicado) VALUES (?, ?, ?)"),
                    { c.idPagamento, a.id, aplicar / 100.0 }, erro))
                return false;
            falta -= aplicar;
            c.saldoCentavos -= aplicar;
            a.pago += aplicar;
            if (c.saldoCentavos == 0)
                ++atual;
        }
        if (!gravarPago(a.id, a.pago, erro))
            return false;
    }
    return true;
}

bool estornar(int idPagamento, QString* erro)
{
    int idPaciente = 0;
    {
        QSqlQuery q;
        if (!executar(q, QStringLiteral("SELECT id_paciente, estornado FROM mp_pagamentos WHERE id = ?"),
                { idPagamento }, erro))
            return false;
        if (!q.next()) {
            if (erro)
                *erro = QStringLiteral("Pagamento não encontrado.");
            return false;
        }
        if (q.value(1).toInt() == 1) {
            if (erro)
                *erro = QStringLiteral("Este pagamento já foi estornado.");
            return false;
        }
        idPaciente = q.value(0).toInt();
    }

    // What the payment paid, summed per appointment: a payment can hold two
    // applications on one appointment (its charge raised after a first one),
    // and each write must take back both, not only the last read.
    QList<int> ordem;
    QHash<int, qint64> aplicado;
    QHash<int, qint64> pago;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!executar(q,
                QStringLiteral("SELECT pc.id_agenda_realizada, pc.valor_aplicado, ar.valor_pago "
                               "FROM mp_pagamento_consulta pc JOIN agenda_realizada ar "
                               "ON ar.id = pc.id_agenda_realizada WHERE pc.id_pagamento = ?"),
                { idPagamento }, erro))
            return false;
        while (q.next()) {
            const int id = q.value(0).toInt();
            if (!aplicado.contains(id))
                ordem << id;
            aplicado[id] += centavos(q.value(1).toDouble());
            pago[id] = centavos(q.value(2).toDouble());
        }
    }
    for (int id : std::as_const(ordem))
        if (!gravarPago(id, qMax<qint64>(pago.value(id) - aplicado.value(id), 0), erro))
            return false;

    QSqlQuery apagar;
    if (!executar(apagar, QStringLiteral("DELETE FROM mp_pagamento_consulta WHERE id_pagamento = ?"),
            { idPagamento }, erro))
        return false;

    QSqlQuery marcar;
    if (!executar(marcar, QStringLiteral("UPDATE mp_pagamentos SET estornado = 1 WHERE id = ?"),
            { idPagamento }, erro))
        return false;

    return aplicarCreditos(idPaciente, erro);
}

} // namespace Pagamentos
