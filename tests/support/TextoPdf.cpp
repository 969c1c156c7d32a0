#include "TextoPdf.h"

#include "AmbienteTeste.h"

#include <QFile>
#include <QProcess>

QString textoDoPdf(const QByteArray& pdf, const QString& ferramenta)
{
    const QString caminho = AmbienteTeste::raiz() + QStringLiteral("/saida.pdf");
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pdf) != pdf.size())
        return {};
    arquivo.close();
    QProcess p;
    QStringList args;
    if (ferramenta == QLatin1String("pdftotext"))
        args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << caminho << QStringLiteral("-");
    else
        args << caminho;
    p.start(ferramenta, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
