#include "patients/FigurasPacientes.h"

#include "finance/Pagamentos.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace FigurasPacientes {
namespace {

// Debt of every patient over the charged appointments of closed days; a row
// paid beyond its charge lowers the sum. A settled row adds nothing, so only
// the others are read, through the index that holds just them; a patient
// with none has no entry and counts 0, as before.
QHash<int, double> debitos()
{
    QHash<int, double> r;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT id_paciente, COALESCE(SUM(valor_cobrado - valor_pago), 0) "
                               "FROM agenda_realizada WHERE cobrar = 1 AND fechamento_dia = 1 "
                               "AND valor_cobrado <> valor_pago GROUP BY id_paciente"))) {
        qWarning() << "[MeusPacientes] débitos não lidos:" << q.lastError().text();
        return r;
    }
    while (q.next())
        r.insert(q.value(0).toInt(), arredondarCentavos(q.value(1).toDouble()));
    return r;
}

} // namespace

double arredondarCentavos(double reais)
{
    return Pagamentos::centavos(reais) / 100.0;
}

Carga carregar(bool mostrarTodos)
{
    Carga c;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, estado, apelido, nome, telefone, celular, data_nascimento "
                               "FROM meus_pacientes ORDER BY nome"))) {
        qWarning() << "[MeusPacientes] lista não lida:" << q.lastError().text();
        return c;
    }
    const QHash<int, double> deb = debitos();
    QHash<int, qint64> cred;
    QString erro;
    if (!Pagamentos::creditosPorPaciente(&cred, &erro))
        qWarning() << "[MeusPacientes] créditos não lidos:" << erro;

    qint64 totalDebito = 0;
    qint64 totalCredito = 0;
    while (q.next()) {
        LinhaPaciente l;
        l.id = q.value(0).toInt();
        l.estado = q.value(1).toString();
        l.apelido = q.value(2).toString();
        l.nome = q.value(3).toString();
        l.telefone = q.value(4).toString();
        l.celular = q.value(5).toString();
        l.dataNascimento = q.value(6).toString();
        l.debito = deb.value(l.id);
        const qint64 centavosCredito = cred.value(l.id);
        l.credito = centavosCredito / 100.0;
        totalDebito += Pagamentos::centavos(l.debito);
        totalCredito += centavosCredito;

        const QString estado = l.estado.trimmed();
        if (estado.isEmpty() || estado == QLatin1String("Ativo"))
            c.ativos << l;
        else if (l.debito > 0 || l.credito > 0 || mostrarTodos)
            c.outros << l;
    }
    c.totalDebito = totalDebito / 100.0;
    c.totalCredito = totalCredito / 100.0;
    return c;
}

} // namespace FigurasPacientes
