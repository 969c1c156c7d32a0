/*
 * Writes to the contas_recebimento table and looks after the default mark across its rows. A new
 * account takes the mark when no active account has it, tornarPadrao() moves it, and deactivating
 * an account removes it. Statements use positional placeholders, so the order of the values must
 * follow the SQL.
 */
#include "receiving/ContasRecebimento.h"

#include "db/ExecutarSql.h"
#include "db/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

namespace ContasRecebimento {
namespace {

bool rodar(const QString& sql, const QVariantList& valores, QString* erro)
{
    QSqlQuery q;
    return DbLocal::executar(q, sql, valores, erro);
}

} // namespace

bool nomeEmUso(const QString& nome, int idExcluido)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento WHERE nome = ? AND id <> ?"));
    q.addBindValue(nome);
    // A new account may come with a zero or negative id; it becomes 0, so that no stored row is
    // left out of the count.
    q.addBindValue(qMax(idExcluido, 0));
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

// An id of 1 or more updates, anything else inserts. The update leaves conta_id, padrao and ativo
// alone, since they have their own functions. A cash account has its bank and PIX fields emptied.
bool gravar(Conta& c, QString* erro)
{
    const bool caixa = c.tipo == QLatin1String("caixa");
    const QString vazio(QLatin1String(""));
    const QVariantList valores { c.nome, c.tipo, caixa ? vazio : c.banco, caixa ? vazio : c.pix_tipo_chave,
        caixa ? vazio : c.pix_chave, caixa ? vazio : c.recebedor, caixa ? vazio : c.cidade };
    if (c.id >= 1)
        return rodar(QStringLiteral("UPDATE contas_recebimento SET nome = ?, tipo = ?, banco = ?, pix_tipo_chave = ?, "
                                    "pix_chave = ?, recebedor = ?, cidade = ? WHERE id = ?"),
            valores + QVariantList { c.id }, erro);
    QSqlQuery q;
    // The subquery decides the default mark: with no active default the count is 0 and the new row
    // gets 1, otherwise it gets 0.
    if (!DbLocal::executar(q, QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, banco, pix_tipo_chave, pix_chave, "
                              "recebedor, cidade, padrao, ativo) VALUES (?, ?, ?, ?, ?, ?, ?, (SELECT CASE WHEN "
                              "COUNT(*) = 0 THEN 1 ELSE 0 END FROM contas_recebimento WHERE padrao = 1 AND ativo = "
                              "1), 1)"),
            valores, erro))
        return false;
    // Handing the new id back through c makes a later save of the same object an update.
    c.id = q.lastInsertId().toInt();
    return true;
}

bool gravarContaId(int id, const QString& contaId, QString* erro)
{
    return rodar(QStringLiteral("UPDATE contas_recebimento SET conta_id = ? WHERE id = ?"),
        { contaId.isNull() ? QString(QLatin1String("")) : contaId, id }, erro);
}

bool tornarPadrao(int id, QString* erro)
{
    Transacao t;
    if (!t.ativa()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // The old mark is cleared before the new one is set, and the transaction is confirmed only if
    // both updates succeed; otherwise the table could end up with no default.
    return rodar(QStringLiteral("UPDATE contas_recebimento SET padrao = 0"), {}, erro)
        && rodar(QStringLiteral("UPDATE contas_recebimento SET padrao = 1 WHERE id = ?"), { id }, erro)
        && t.confirmar(erro);
}

bool definirAtiva(int id, bool ativa, QString* erro)
{
    return rodar(ativa ? QStringLiteral("UPDATE contas_recebimento SET ativo = 1 WHERE id = ?")
                       : QStringLiteral("UPDATE contas_recebimento SET ativo = 0, padrao = 0 WHERE id = ?"),
        { id }, erro);
}

bool excluir(int id, QString* erro)
{
    return rodar(QStringLiteral("DELETE FROM contas_recebimento WHERE id = ?"), { id }, erro);
}

} // namespace ContasRecebimento
