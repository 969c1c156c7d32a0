#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// How one colour theme (ui/Tema) looks on screen: the application palette,
// with the disabled and secondary colours mixed from the theme's own, and the
// style sheets of the content area, the menu buttons and the application.
// Pure functions: applying them is the main window's job.
namespace PaletaTema {

// a·x + b·y per red, green and blue channel (as fractions), alpha 1.
QColor misturar(double a, const QColor& x, double b, const QColor& y);

// The application palette of theme `chave` (a key of Tema::chaves).
QPalette paleta(const QString& chave);
// `base` with the theme's text colour as ButtonText, so the status bar's tool
// buttons read like text and not like the letters of a filled button.
QPalette paletaBarra(const QPalette& base, const QString& chave);

// The content area's background colour and centred watermark.
QString folhaConteudo(const QString& chave);
// The flat left-menu buttons, in the theme's text colour.
QString folhaBotaoMenu(const QString& chave);
// Combo boxes, tooltips and the status bar's tool buttons, program-wide.
QString folhaAplicacao(const QString& chave);

} // namespace PaletaTema
