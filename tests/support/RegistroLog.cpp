/*
 * Replaces the Qt message handler with coletar, which stores the text and passes the message on to
 * the handler it replaced. A handler is a plain function without context, so the lines and the
 * previous handler are shared by the whole process: two objects must not overlap, and a new one
 * clears the lines of the last.
 */
#include "RegistroLog.h"

#include <QtGlobal>

namespace {

QStringList& linhasColetadas()
{
    static QStringList l;
    return l;
}

QtMessageHandler& anterior()
{
    static QtMessageHandler h = nullptr;
    return h;
}

void coletar(QtMsgType tipo, const QMessageLogContext& contexto, const QString& msg)
{
    linhasColetadas() << msg;
    if (anterior())
        anterior()(tipo, contexto, msg);
}

} // namespace

RegistroLog::RegistroLog()
{
    linhasColetadas().clear();
    anterior() = qInstallMessageHandler(coletar);
}

RegistroLog::~RegistroLog()
{
    qInstallMessageHandler(anterior());
}

QStringList RegistroLog::linhas() const
{
    return linhasColetadas();
}

bool RegistroLog::contem(const QString& trecho) const
{
    for (const QString& l : linhasColetadas())
        if (l.contains(trecho))
            return true;
    return false;
}
