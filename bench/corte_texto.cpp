// The text cutter on texts of a megabyte (server names and messages may come
// that long), cut where screens cut them: letters, decomposed accents (NFD)
// and family emoji. Each figure is 1000 cuts, next to its bare bound: the
// copy of the same first units and the "…" with no look at characters (what
// the cutter did before it kept characters whole). A last line shows what
// reading the whole text for its characters would cost.
#include "Medida.h"
#include "ui/Fmt.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace {

constexpr int kTamanho = 1 << 20;
constexpr int kCortes = 1000;
constexpr int kRodadas = 15;

QString repetido(const QString& pedaco)
{
    QString t;
    t.reserve(kTamanho + pedaco.size());
    while (t.size() < kTamanho)
        t += pedaco;
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    struct Caso {
        const char* figura;
        QString texto;
        int limite;
    };
    const QList<Caso> casos {
        { "1 MB de letras, corte em 255", QString(kTamanho, QLatin1Char('x')), 255 },
        // The cut falls on an accent: the characters around it are read.
        { "1 MB de acentos NFD, corte em 244", repetido(QStringLiteral("Jose\u0301 Ma\u0302ngela ")), 244 },
        { "1 MB de famílias emoji, corte em 150",
            repetido(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 ")), 150 },
    };
    bool dentro = true;
    qsizetype soma = 0;
    for (const Caso& c : casos) {
        const Medida::Par par = Medida::medirAlternando(
            kRodadas,
            [&] {
                for (int i = 0; i < kCortes; ++i)
                    soma += Fmt::cortarTexto(c.texto, c.limite).size();
            },
            [&] {
                for (int i = 0; i < kCortes; ++i)
                    soma += (QStringView(c.texto).left(c.limite).toString() + QChar(0x2026)).size();
            });
        // However long the text, 1000 cuts take a few ms: they read only its start.
        dentro = Medida::imprimirAbsoluto(c.figura, par.produto, par.limite, 5) && dentro;
    }
    const Medida::Tempos inteiro = Medida::medir(5, [&] {
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, casos.at(1).texto);
        f.setPosition(255);
        soma += f.toPreviousBoundary();
    });
    std::printf("%-44s um corte que lesse o texto inteiro: med %9.3f ms (x%d = %.0f ms)\n", "",
        inteiro.mediana, kCortes, inteiro.mediana * kCortes);
    std::printf("(%lld)\n", static_cast<long long>(soma));
    return dentro ? 0 : 1;
}
