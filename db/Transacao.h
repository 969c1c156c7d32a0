#pragma once

#include <QSqlDatabase>
#include <QString>

// One use case, one transaction: begins on construction and rolls back on
// destruction unless `confirmar` committed it, so no early return can leave
// half a change behind.
class Transacao {
public:
    // `imediata` takes the write lock at once ("BEGIN IMMEDIATE").
    explicit Transacao(const QSqlDatabase& db = QSqlDatabase::database(), bool imediata = false);
    ~Transacao();

    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    // Whether the transaction began; when false, `erro` says why.
    bool ativa() const { return m_ativa; }
    // Commits; false (with the database's text in `erro`, told as a full
    // disk when that is why) when it did not begin or the commit failed, and
    // then everything is rolled back.
    bool confirmar(QString* erro = nullptr);
    // The database's error text of the last failure.
    QString erro() const { return m_erro; }

private:
    QSqlDatabase m_db;
    bool m_ativa = false;
    QString m_erro;
};
