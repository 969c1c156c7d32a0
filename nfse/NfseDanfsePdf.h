#pragma once

#include <QByteArray>
#include <QString>

namespace Nfse {

struct DadosDanfse;

// The printable invoice document as PDF bytes (A4, 12 mm margins); empty
// when the in-memory buffer cannot be opened.
QByteArray pdfDanfse(const DadosDanfse& dados);

// "NFS-e 123 - Patient - março-2025.pdf", safe for the file system; a
// patient's name too long for a file name is cut, the rest kept whole.
QString nomeArquivoPdf(const DadosDanfse& dados);

} // namespace Nfse
