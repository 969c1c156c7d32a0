/*
 * Turns a theme key into the application palette and three style sheets, reading each theme colour
 * by name through Tema::cor. The palette is filled in two passes, first for every colour group and
 * then for the disabled group alone, so the order of the calls matters. Faded and secondary tones
 * come from misturar, which blends two colours by weight.
 */
#include "shell/PaletaTema.h"

#include "ui/Tema.h"

namespace PaletaTema {
namespace {

QColor cor(const QString& chave, const char* papel)
{
    return QColor::fromString(Tema::cor(chave, QString::fromLatin1(papel)));
}

// Disabled text is the text faded 40% into the window colour.
QColor textoDesabilitado(const QString& chave)
{
    return misturar(0.6, cor(chave, "texto"), 0.4, cor(chave, "fundo_principal"));
}

} // namespace

QColor misturar(double a, const QColor& x, double b, const QColor& y)
{
    // The weights are used as given, not scaled to add up to 1. The callers here pass pairs such
    // as 0.6 and 0.4, which keeps a channel within 0 to 1: 1.0 blended with 0.0 gives 0.6.
    const auto canal = [&](double cx, double cy) { return float(a * cx + b * cy); };
    return QColor::fromRgbF(
        canal(x.redF(), y.redF()), canal(x.greenF(), y.greenF()), canal(x.blueF(), y.blueF()), 1.0f);
}

QPalette paleta(const QString& chave)
{
    const QColor fundo = cor(chave, "fundo_principal");
    const QColor fundoWidget = cor(chave, "fundo_widget");
    const QColor texto = cor(chave, "texto");
    const QColor primario = cor(chave, "botao_primario");
    const QColor letra = cor(chave, "botao_primario_letra");
    const QColor link = cor(chave, "link");

    QPalette p;
    const auto todos = [&p](QPalette::ColorRole papel, const QColor& c) { p.setBrush(papel, QBrush(c)); };
    const auto desabilitado = [&p](QPalette::ColorRole papel, const QColor& c) {
        p.setBrush(QPalette::Disabled, papel, QBrush(c));
    };
    todos(QPalette::Window, fundo);
    todos(QPalette::WindowText, texto);
    todos(QPalette::Base, fundoWidget);
    todos(QPalette::AlternateBase, fundo);
    todos(QPalette::Text, texto);
    todos(QPalette::Button, primario);
    todos(QPalette::ButtonText, letra);
    todos(QPalette::Highlight, cor(chave, "botao_secundario"));
    todos(QPalette::HighlightedText, letra);
    todos(QPalette::PlaceholderText, misturar(0.5, texto, 0.5, fundoWidget));
    todos(QPalette::Link, link);
    todos(QPalette::LinkVisited, link);
    // Each colour above was set for every group at once; a disabled control
    // only looks disabled once these fixed fades replace them.
    desabilitado(QPalette::Button, misturar(0.35, primario, 0.65, fundo));
    desabilitado(QPalette::ButtonText, misturar(0.45, letra, 0.55, fundo));
    desabilitado(QPalette::Text, textoDesabilitado(chave));
    desabilitado(QPalette::WindowText, textoDesabilitado(chave));
    // Setting a role for every group after the disabled fades is harmless only because Mid is not
    // one of the four faded roles.
    todos(QPalette::Mid, misturar(0.55, texto, 0.45, fundo));
    // These two fixed colours match the QToolTip rule in folhaAplicacao; change both places
    // together.
    todos(QPalette::ToolTipBase, QColor(QStringLiteral("#2b2b2b")));
    todos(QPalette::ToolTipText, QColor(QStringLiteral("#f0f0f0")));
    return p;
}

QPalette paletaBarra(const QPalette& base, const QString& chave)
{
    QPalette p = base;
    // This overwrites the disabled ButtonText of `base` as well, so the disabled colour has to be
    // set after it.
    p.setBrush(QPalette::ButtonText, QBrush(cor(chave, "texto")));
    p.setBrush(QPalette::Disabled, QPalette::ButtonText, QBrush(textoDesabilitado(chave)));
    return p;
}

QString folhaConteudo(const QString& chave)
{
    return QStringLiteral("QFrame#areaConteudo {  background-color: %1;  background-image: "
                          "url(:/images/logo_marca_dagua.png);  background-repeat: no-repeat;  "
                          "background-position: center;}")
        .arg(Tema::cor(chave, QStringLiteral("fundo_widget")));
}

QString folhaBotaoMenu(const QString& chave)
{
    // The translucent grey shows on light and dark themes alike: at 0.2 it turns a white channel
    // of 255 into about 230 and a black one of 0 into about 26. The checked rule comes last, so it
    // wins over hover when both apply.
    return QStringLiteral(
        "QPushButton { border: none; text-align: left; padding: 8px 10px; border-radius: 8px;  "
        "color: %1; background: transparent; }QPushButton:hover { background-color: rgba(128, "
        "128, 128, 0.2); }QPushButton:checked { background-color: rgba(128, 128, 128, 0.32); "
        "font-weight: 600; }")
        .arg(Tema::cor(chave, QStringLiteral("texto")));
}

QString folhaAplicacao(const QString& chave)
{
    return QStringLiteral(
        "QComboBox { background: palette(base); color: palette(text); }QComboBox:disabled { "
        "background: palette(window); color: %1; }QToolTip { background-color: #2b2b2b; color: "
        "#f0f0f0; border: 1px solid #555555; padding: 4px; }QStatusBar QToolButton { color: %2; }")
        .arg(textoDesabilitado(chave).name(), cor(chave, "texto").name());
}

} // namespace PaletaTema
