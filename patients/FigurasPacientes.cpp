#include "patients/FigurasPacientes.h"

#include "finance/Pagamentos.h"

#include "db/LeituraDireta.h"

#include <QHash>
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
    DbLocal::LeituraDireta q("SELECT id_paciente, COALESCE(SUM(valor_cobrado - valor_pago), 0) "
                             "FROM agenda_realizada WHERE cobrar = 1 AND fechamento_dia = 1 "
                             "AND valor_cobrado <> valor_pago GROUP BY id_paciente");
    while (q.proxima())
        r.insert(q.inteiro(0), arredondarCentavos(q.real(1)));
    if (!q.ok()) {
        qWarning() << "[MeusPacientes] débitos não lidos:" << q.erro();
        r.clear();
    }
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
    // The whole register at every load: its stored text is read as it is,
    // with no value made for each column on the way.
    DbLocal::LeituraDireta q("SELECT id, estado, apelido, nome, telefone, celular, data_nascimento "
                             "FROM meus_pacientes ORDER BY nome");
    if (!q.ok()) {
        qWarning() << "[MeusPacientes] lista não lida:" << q.erro();
        return c;
    }
    const QHash<int, double> deb = debitos();
    QHash<int, qint64> cred;
    QString erro;
    if (!Pagamentos::creditosPorPaciente(&cred, &erro))
        qWarning() << "[MeusPacientes] créditos não lidos:" << erro;

    qint64 totalDebito = 0;
    qint64 totalCredito = 0;
    while (q.proxima()) {
        LinhaPaciente l;
        l.id = q.inteiro(0);
        l.estado = q.texto(1);
        l.apelido = q.texto(2);
        l.nome = q.texto(3);
        l.telefone = q.texto(4);
        l.celular = q.texto(5);
        l.dataNascimento = q.texto(6);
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
