/*
 * Holds the colour themes in one table that is built on first use and then only read, and answers
 * every question about a theme from it. A lookup by key goes through `achar`, which returns a
 * pointer into that table or null, and the public functions turn null into their own fallback, so
 * an unknown key never fails. `cor` adds a second level of fallback for a role that the found
 * theme leaves out.
 */
#include "ui/Tema.h"

#include <QHash>
#include <QVector>

namespace Tema {
namespace {

struct Definicao {
    QString chave;
    QString nome;
    QStringList fontes;
    QHash<QString, QString> cores;
};

// Palette columns, in the order the rows below give them.
const char* const kPapeis[] = { "fundo_principal", "fundo_widget", "texto", "botao_primario",
    "botao_primario_letra", "botao_secundario", "link" };

// Pairs the colours with `kPapeis` by position, so `cores` must follow that order and hold at most
// seven entries; an eighth would read past the end of the array.
Definicao definir(
    const char* chave, const char* nome, QStringList fontes, std::initializer_list<const char*> cores)
{
    Definicao d { QString::fromUtf8(chave), QString::fromUtf8(nome), std::move(fontes), {} };
    int i = 0;
    for (const char* c : cores) {
        // A null colour means the theme leaves that role to the fallback.
        if (c)
            d.cores.insert(QString::fromLatin1(kPapeis[i]), QString::fromLatin1(c));
        // Counts null entries too, so a skipped colour doesn't shift the ones after it to the
        // wrong role.
        ++i;
    }
    return d;
}

const QVector<Definicao>& temas()
{
    // The lambda runs once, on the first call. The list is const afterwards, which keeps the
    // pointers that `achar` hands out valid until the program ends.
    static const QVector<Definicao> lista = [] {
        const QStringList semFontes;
        QVector<Definicao> t;
        // The order of these entries is the order `chaves` returns. The null in the last column
        // leaves "link" out of the palette, so `cor` takes "#2F9C82", the primary button colour,
        // for it.
        t << definir("verde_agua", "Verde-água", semFontes,
            { "#EAF6F3", "#D3ECE4", "#2F3E3A", "#2F9C82", "#FFFFFF", "#6FBFA8", nullptr });
        t << definir("terracota", "Terracota", semFontes,
            { "#FAF3EC", "#F0E3D3", "#4A3B2E", "#C97B4A", "#FFFFFF", "#E0A876", nullptr });
        t << definir("lavanda", "Lavanda", semFontes,
            { "#F3F0FA", "#E4DEF3", "#362F4A", "#7C6BB0", "#FFFFFF", "#A395CE", nullptr });
        t << definir("ardosia", "Ardósia", semFontes,
            { "#F0F2F4", "#E1E5E9", "#2B333A", "#2C6E8C", "#FFFFFF", "#4A93B5", nullptr });
        t << definir("rose", "Rosé", semFontes,
            { "#FAF1F3", "#F1DFE4", "#4A2F38", "#B5677A", "#FFFFFF", "#D597A8", nullptr });
        t << definir("oliva", "Oliva", semFontes,
            { "#F4F5EC", "#E5E8D3", "#343A26", "#6E7F3A", "#FFFFFF", "#9BAA63", nullptr });
        t << definir("ceu", "Céu", semFontes,
            { "#EEF5FC", "#DCEAF8", "#23364A", "#3B7DC4", "#FFFFFF", "#79A9DD", nullptr });
        t << definir("grafite", "Grafite (escuro)", semFontes,
            { "#1F2326", "#2A2F33", "#E6E8EA", "#3E8E90", "#FFFFFF", "#4C7A7C", "#7FD0D2" });
        t << definir("alto_contraste", "Alto contraste", semFontes,
            { "#FFFFFF", "#F2F2F2", "#000000", "#003A8C", "#FFFFFF", "#1E5BC6", "#003A8C" });
        t << definir("carnaval", "Carnaval (o maluco)", semFontes,
            { "#FFF6D6", "#FFD6EC", "#3A0F4D", "#E6286F", "#FFFFFF", "#00A99B", "#7A1FA2" });
        t << definir("gibi", "Gibi (o mais maluco)",
            { QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("Comic Relief"),
                QStringLiteral("Chalkboard SE"), QStringLiteral("Comic Sans") },
            { "#F1FFD1", "#FFE3B3", "#1B2A6B", "#E85D00", "#FFFFFF", "#2E6FE0", "#C2185B" });
        t << definir("terminal", "Terminal retrô (escuro)",
            { QStringLiteral("Courier New"), QStringLiteral("Courier Prime"),
                QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                QStringLiteral("Monospace") },
            { "#0B0F0B", "#121A12", "#33FF66", "#1F7A3A", "#D9FFE3", "#2E9E52", "#7CFF9E" });
        t << definir("festa_junina", "Festa junina",
            { QStringLiteral("Segoe Print"), QStringLiteral("Patrick Hand"), QStringLiteral("Comic Neue"),
                QStringLiteral("Comic Sans MS") },
            { "#FBF3DC", "#FFE38A", "#4A2A10", "#D62828", "#FFFFFF", "#1D5FBF", "#1D5FBF" });
        t << definir("praia", "Praia", semFontes,
            { "#FBF4E4", "#D7EEF6", "#1F3B4D", "#E8705A", "#FFFFFF", "#2BAE9E", "#1F7BA8" });
        t << definir("doce", "Doce", semFontes,
            { "#FFF5FA", "#E3F7F0", "#4A3550", "#A07BD1", "#FFFFFF", "#F2A7C3", "#8A5CC2" });
        return t;
    }();
    return lista;
}

const Definicao* achar(const QString& chave)
{
    // Iterates by reference: the address returned must be that of the element in the static list,
    // not of a loop copy.
    for (const Definicao& d : temas())
        if (d.chave == chave)
            return &d;
    return nullptr;
}

} // namespace

QString padrao()
{
    // Must stay equal to a key in `temas`. The link colour `cor` gives for an unknown key repeats
    // this theme's primary button colour, so change the two together.
    return QStringLiteral("verde_agua");
}

QStringList chaves()
{
    QStringList r;
    for (const Definicao& d : temas())
        r << d.chave;
    return r;
}

QString nome(const QString& chave)
{
    const Definicao* d = achar(chave);
    return d ? d->nome : chave;
}

QStringList fontes(const QString& chave)
{
    const Definicao* d = achar(chave);
    return d ? d->fontes : QStringList();
}

QString cor(const QString& chave, const QString& papel)
{
    const Definicao* d = achar(chave);
    if (d && d->cores.contains(papel))
        return d->cores.value(papel);
    // Reached when the theme is unknown or has no entry for the role. For "link", "terracota"
    // gives its button colour "#C97B4A", while "grafite" has already returned its own "#7FD0D2"
    // above.
    if (papel == QLatin1String("link"))
        return d ? d->cores.value(QStringLiteral("botao_primario")) : QStringLiteral("#2F9C82");
    return QStringLiteral("#000000");
}

} // namespace Tema
