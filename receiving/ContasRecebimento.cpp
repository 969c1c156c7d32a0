#include "receiving/ContasRecebimento.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace ContasRecebimento {
namespace {

Conta lerConta(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    Conta c;
    c.id = r.value(QStringLiteral("id")).toInt();
    c.nome = r.value(QStringLiteral("nome")).toString();
    c.tipo = r.value(QStringLiteral("tipo")).toString();
    c.banco = r.value(QStringLiteral("banco")).toString();
    c.pix_tipo_chave = r.value(QStringLiteral("pix_tipo_chave")).toString();
    c.pix_chave = r.value(QStringLiteral("pix_chave")).toString().trimmed();
    c.recebedor = r.value(QStringLiteral("recebedor")).toString();
    c.cidade = r.value(QStringLiteral("cidade")).toString();
    c.conta_id = r.value(QStringLiteral("conta_id")).toString();
    c.padrao = r.value(QStringLiteral("padrao")).toInt() == 1;
    c.ativo = r.value(QStringLiteral("ativo")).toInt() == 1;
    return c;
}

QString textoDoItem(const Conta& c)
{
    return nomeComSituacao(c) + QStringLiteral("  ·  ") + rotuloDoTipo(c.tipo);
}

} // namespace

Conta contaPorId(int id)
{
    if (id <= 0)
        return Conta();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM contas_recebimento WHERE id = ? LIMIT 1"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return Conta();
    return lerConta(q);
}

Conta contaPadrao()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT * FROM contas_recebimento WHERE padrao = 1 AND ativo = 1 LIMIT 1"))
        || !q.next())
        return Conta();
    return lerConta(q);
}

Conta contaDoPaciente(int idPaciente)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_conta_recebimento FROM meus_pacientes WHERE id = ? LIMIT 1"));
    q.addBindValue(idPaciente);
    const int id = q.exec() && q.next() ? q.value(0).toInt() : 0;
    const Conta escolhida = contaPorId(id);
    return escolhida.id > 0 && escolhida.ativo ? escolhida : contaPadrao();
}

QList<Conta> listar(bool soAtivas)
{
    QList<Conta> r;
    QSqlQuery q;
    if (!q.exec(soAtivas
                ? QStringLiteral(
                    "SELECT * FROM contas_recebimento WHERE ativo = 1 ORDER BY padrao DESC, nome")
                : QStringLiteral("SELECT * FROM contas_recebimento ORDER BY ativo DESC, padrao DESC, nome")))
        return r;
    while (q.next())
        r << lerConta(q);
    return r;
}

QString rotuloDoTipo(const QString& tipo)
{
    if (tipo == QLatin1String("pessoal"))
        return QStringLiteral("Pessoal");
    if (tipo == QLatin1String("empresa"))
        return QStringLiteral("Empresarial");
    if (tipo == QLatin1String("caixa"))
        return QStringLiteral("Consultório (Caixa)");
    return tipo;
}

QString nomeComSituacao(const Conta& conta)
{
    if (conta.id <= 0)
        return QString();
    return conta.ativo ? conta.nome : conta.nome + QStringLiteral(" (desativada)");
}

void preencherCombo(QComboBox* combo, int idSelecionada)
{
    combo->clear();
    const Conta padrao = contaPadrao();
    combo->addItem(padrao.id > 0 ? QStringLiteral("Padrão do consultório (%1)").arg(padrao.nome)
                                 : QStringLiteral("Padrão do consultório (nenhuma conta marcada)"),
        0);
    bool listada = false;
    const QList<Conta> ativas = listar(true);
    for (const Conta& c : ativas) {
        combo->addItem(textoDoItem(c), c.id);
        listada = listada || c.id == idSelecionada;
    }
    if (idSelecionada >= 1 && !listada) {
        const Conta inativa = contaPorId(idSelecionada);
        if (inativa.id > 0)
            combo->addItem(textoDoItem(inativa), inativa.id);
    }
    const int i = combo->findData(qMax(idSelecionada, 0));
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace ContasRecebimento
