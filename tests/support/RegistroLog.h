#pragma once

#include <QStringList>

// Collects every message of the Qt log while it exists (and still lets them
// through), so a test can check what was logged and what never was.
class RegistroLog {
public:
    RegistroLog();
    ~RegistroLog();
    RegistroLog(const RegistroLog&) = delete;
    RegistroLog& operator=(const RegistroLog&) = delete;

    QStringList linhas() const;
    bool contem(const QString& trecho) const;
};
