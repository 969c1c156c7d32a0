#pragma once

#include <QString>
#include <QStringList>

// The built-in colour themes: 15 keys, each with a display name, optional
// font families and a palette of seven colour roles ("fundo_principal",
// "fundo_widget", "texto", "botao_primario", "botao_primario_letra",
// "botao_secundario", "link"). Colours are "#RRGGBB" in upper case.
// Keys are compared exactly (case-sensitive).
namespace Tema {

// "verde_agua": the theme used for any key that is not listed in `chaves`.
QString padrao();
// The 15 keys in their cycling order.
QStringList chaves();
// The display name of `chave`; an unknown key comes back unchanged.
QString nome(const QString& chave);
// Preferred font families of the themes that carry them; empty otherwise.
QStringList fontes(const QString& chave);
// The colour of `papel` in theme `chave`. A theme without its own link colour
// uses its primary button colour; an unknown key gives "#2F9C82" for links and
// "#000000" for everything else, as does a role no theme defines.
QString cor(const QString& chave, const QString& papel);

} // namespace Tema
