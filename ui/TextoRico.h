#pragma once

#include <QString>

// Tooltips and labels that show text from outside (a name sent by the
// server, typed by the user) next to fixed words. Qt reads such a text as
// markup as soon as it looks like markup, so it is built as rich text on
// purpose: every character shows as it is and line breaks stay line breaks.
namespace TextoRico {

// `texto` (plain, with "\n" line breaks) as rich text that shows it literally.
QString dePlano(const QString& texto);

// An address from outside for a rich-text label that opens its links: a link
// to it when it is an https address with a host, else the address shown as
// plain text (a file:, javascript: or any other address opens nothing).
QString link(const QString& endereco);

} // namespace TextoRico
