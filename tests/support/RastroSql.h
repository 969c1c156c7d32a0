#pragma once

#include <QStringList>

// Records the text of every statement that runs on the program's default
// connection while it exists, so a test can tell which tables a service
// touched (a read that must not happen, a write during a read).
class RastroSql {
public:
    RastroSql();
    ~RastroSql();
    RastroSql(const RastroSql&) = delete;
    RastroSql& operator=(const RastroSql&) = delete;

    QStringList comandos() const { return m_comandos; }
    // Statements whose text contains `trecho`, case ignored.
    QStringList com(const QString& trecho) const;

private:
    QStringList m_comandos;
};
