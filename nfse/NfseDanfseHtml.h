#pragma once

#include <QString>

namespace Nfse {

struct DadosDanfse;

// The printable invoice document of one note as simple rich-text HTML (shown
// in the viewer and printed into the PDF). Every text of the note is escaped.
// Also reads the professional's CRP and saved logo.
QString htmlDanfse(const DadosDanfse& dados);

// One label/value row of a section table; empty (the row left out) when the
// value is blank.
QString linhaTabela(const QString& rotulo, const QString& valor);

// "R$ 1.234,50".
QString formatarReais(double valor);

} // namespace Nfse
