/*
 * Writes the PDF bytes to one scratch file and returns what the chosen command-line tool prints
 * about it.
 */
#include "TextoPdf.h"

#include "AmbienteTeste.h"
#include "FerramentasTeste.h"

QString textoDoPdf(const QByteArray& pdf, const QString& ferramenta)
{
    const QString caminho = AmbienteTeste::raiz() + QStringLiteral("/saida.pdf");
    if (!FerramentasTeste::gravar(caminho, pdf))
        return {};
    QStringList args;
    // The final "-" sends pdftotext's text to standard output, where `saida` collects it.
    if (ferramenta == QLatin1String("pdftotext"))
        args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << caminho << QStringLiteral("-");
    else
        args << caminho;
    QByteArray saida;
    FerramentasTeste::rodar(ferramenta, args, {}, &saida);
    return QString::fromUtf8(saida);
}
