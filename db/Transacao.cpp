/*
 * Wraps BEGIN, COMMIT and ROLLBACK, with `m_ativa` true only while a transaction is left to end.
 */
#include "db/Transacao.h"

#include "db/EspacoEmDisco.h"

#include <QSqlError>
#include <QSqlQuery>

Transacao::Transacao(const QSqlDatabase& db, bool imediata)
    : m_db(db)
{
    QSqlQuery q(m_db);
    m_ativa = q.exec(imediata ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    if (!m_ativa)
        m_erro = EspacoEmDisco::textoDoErro(q.lastError(), m_db);
}

Transacao::~Transacao()
{
    if (m_ativa)
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

bool Transacao::confirmar(QString* erro)
{
    if (m_ativa) {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("COMMIT"))) {
            m_ativa = false;
            return true;
        }
        m_erro = EspacoEmDisco::textoDoErro(q.lastError(), m_db);
        // SQLite can keep the transaction open after a failed COMMIT. The error text is taken
        // first, because this same query runs the rollback and would lose it.
        q.exec(QStringLiteral("ROLLBACK"));
        m_ativa = false;
    }
    if (erro)
        *erro = m_erro;
    return false;
}
