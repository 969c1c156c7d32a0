#pragma once

#include <QByteArray>
#include <QString>

// The text of a PDF as a reader sees it: the bytes go through `ferramenta`
// ("pdftotext", UTF-8, or "pdfinfo" for the page data). Empty when the file
// cannot be written or the tool gives nothing.
QString textoDoPdf(const QByteArray& pdf, const QString& ferramenta = QStringLiteral("pdftotext"));
