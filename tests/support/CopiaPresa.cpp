/*
 * Blocks a worker thread inside its own opening of the database, on a semaphore that soltar
 * releases.
 */
#include "CopiaPresa.h"
#include "PrazosTeste.h"

#include <QCoreApplication>
#include <QThread>

#include <sqlite3.h>

CopiaPresa::CopiaPresa(const QString& banco)
    : m_banco(banco.toUtf8())
    , m_conexoes([this](sqlite3* db) {
        // The application's main thread is let through: blocked here, it could not call soltar.
        if (QThread::currentThread() != qApp->thread() && m_banco == sqlite3_db_filename(db, "main")) {
            m_presa = true;
            (void)m_soltar.tryAcquire(1, PrazosTeste::kLongoMs);
        }
    })
{
}

CopiaPresa::~CopiaPresa()
{
    soltar();
}

void CopiaPresa::soltar()
{
    if (m_solta)
        return;
    m_solta = true;
    // Leaves permits over, so connections opened after the release do not wait.
    m_soltar.release(1 << 20);
}
