#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Stand-in terminal emulators. While the object lives, the executable search
// path is one folder of its own, so only the terminals a test installs there
// can be found. Each installed terminal is a small script that records the
// folder it was started in and its arguments, and then ends.
class TerminaisTeste {
public:
    TerminaisTeste();
    ~TerminaisTeste(); // gives the search path back
    TerminaisTeste(const TerminaisTeste&) = delete;
    TerminaisTeste& operator=(const TerminaisTeste&) = delete;

    // A terminal that starts and records how it was called.
    void instalar(const QString& nome);
    // A file that is found on the search path but cannot be started.
    void instalarQuebrado(const QString& nome);

    // Waits up to `ms` for `nome` to have run; fills its working folder
    // (canonical) and its arguments.
    bool esperarChamada(const QString& nome, QString* pasta, QStringList* argumentos, int ms = 5000) const;
    // The terminals that ran so far.
    QStringList chamados() const;

private:
    QString registro(const QString& nome) const;

    QTemporaryDir m_dir;
    QByteArray m_pathAnterior;
};
