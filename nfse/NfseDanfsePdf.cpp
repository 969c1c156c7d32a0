/*
 * Renders one note as a PDF held in memory and works out the file name to go with it. pdfDanfse
 * lays the HTML from htmlDanfse out in a text document and prints it through a PDF writer into a
 * byte buffer. nomeArquivoPdf works on its own: it reads the patient's name from the database and
 * joins it to the note's number and month.
 */
#include "nfse/NfseDanfsePdf.h"

#include "nfse/NfseDanfseDados.h"
#include "nfse/NfseDanfseHtml.h"
#include "records/Documentos.h"
#include "records/ModelosDocumento.h"

#include <QBuffer>
#include <QDate>
#include <QFont>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTextDocument>
#include <QVariant>

namespace Nfse {

QByteArray pdfDanfse(const DadosDanfse& dados)
{
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    {
        // The inner scope destroys the writer, which writes into the buffer, before the buffer is
        // closed and its bytes are handed back.
        QPdfWriter escritor(&buffer);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        escritor.setPageOrientation(QPageLayout::Portrait);
        escritor.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        escritor.setTitle(QStringLiteral("NFS-e ") + dados.numeroNfse);
        escritor.setCreator(QStringLiteral("Orvela"));

        QTextDocument documento;
        QFont fonte;
        fonte.setFamilies({ QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") });
        fonte.setPointSize(9);
        documento.setDefaultFont(fonte);
        documento.setHtml(htmlDanfse(dados));
        ModelosDocumento::registrarImagensEmbutidas(&documento);
        documento.print(&escritor);
    }
    buffer.close();
    return buffer.data();
}

QString nomeArquivoPdf(const DadosDanfse& dados)
{
    QString paciente;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome FROM meus_pacientes WHERE id = ?"));
    q.addBindValue(dados.idPaciente);
    if (q.exec() && q.next())
        paciente = q.value(0).toString().trimmed();

    // "2025-03" becomes "março-2025"; a text that does not parse as year and month goes into the
    // name as it stands.
    QString mes = dados.competencia;
    const QDate data = QDate::fromString(dados.competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (data.isValid())
        mes = QLocale(QLocale::Portuguese, QLocale::Brazil).standaloneMonthName(data.month()).toLower()
            + QLatin1Char('-') + QString::number(data.year()).rightJustified(4, QLatin1Char('0'));

    QString antes = QStringLiteral("NFS-e ") + (dados.numeroNfse.isEmpty() ? dados.nDps : dados.numeroNfse);
    if (dados.teste)
        antes += QStringLiteral(" (teste)");
    // Without a patient's name this separator is left out, because the month part brings its own:
    // "NFS-e 123 - março-2025.pdf".
    if (!paciente.isEmpty())
        antes += QStringLiteral(" - ");
    // A long name gives way to the number and the month, which tell the
    // notes apart.
    return Documentos::nomeSeguro(antes, paciente, QStringLiteral(" - ") + mes + QStringLiteral(".pdf"));
}

} // namespace Nfse
