#pragma once

// What every benchmark prints: one line per figure with the program's time,
// the time of the bare work it cannot do without, and their ratio, each time
// as the minimum and the median of several repetitions.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace Medida {

struct Tempos {
    double minimo = 0; // ms
    double mediana = 0; // ms
};

namespace detalhe {

inline double cronometrar(const std::function<void()>& trabalho)
{
    QElapsedTimer t;
    t.start();
    trabalho();
    return double(t.nsecsElapsed()) / 1e6;
}

inline Tempos resumir(std::vector<double>& ms)
{
    std::sort(ms.begin(), ms.end());
    return { ms.front(), ms[ms.size() / 2] };
}

} // namespace detalhe

// Runs `trabalho` `vezes` times and gives the minimum and median in ms;
// `antes`, when given, runs untimed before each repetition.
inline Tempos medir(int vezes, const std::function<void()>& trabalho, const std::function<void()>& antes = {})
{
    std::vector<double> ms;
    ms.reserve(size_t(vezes));
    for (int i = 0; i < vezes; ++i) {
        if (antes)
            antes();
        ms.push_back(detalhe::cronometrar(trabalho));
    }
    return detalhe::resumir(ms);
}

// The program's work and the bare work, `vezes` times each, taking turns, so
// a stretch in which the machine runs slower weighs on both alike; `antes`,
// when given, runs untimed before each timed run of either.
struct Par {
    Tempos produto;
    Tempos limite;
};
inline Par medirAlternando(int vezes, const std::function<void()>& produto,
    const std::function<void()>& limite, const std::function<void()>& antes = {})
{
    std::vector<double> p, l;
    p.reserve(size_t(vezes));
    l.reserve(size_t(vezes));
    for (int i = 0; i < vezes; ++i) {
        if (antes)
            antes();
        l.push_back(detalhe::cronometrar(limite));
        if (antes)
            antes();
        p.push_back(detalhe::cronometrar(produto));
    }
    return { detalhe::resumir(p), detalhe::resumir(l) };
}

// One line: the figure, both times and the ratio of the medians, then the
// target in words.
inline void linha(const char* figura, const Tempos& produto, const Tempos& limite, const char* meta)
{
    const double razao = limite.mediana > 0 ? produto.mediana / limite.mediana : 0;
    std::printf("%-44s produto min %9.3f med %9.3f ms | limite min %9.3f med %9.3f ms | razão %5.2f "
                "(meta %s)\n",
        figura, produto.minimo, produto.mediana, limite.minimo, limite.mediana, razao, meta);
    std::fflush(stdout);
}

// A figure whose ratio should stay under `meta`; returns whether it did.
inline bool imprimir(const char* figura, const Tempos& produto, const Tempos& limite, double meta)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "< %.1f", meta);
    linha(figura, produto, limite, texto);
    return limite.mediana > 0 && produto.mediana < meta * limite.mediana;
}

// A figure with an absolute target instead of a ratio.
inline bool imprimirAbsoluto(const char* figura, const Tempos& produto, const Tempos& limite, double metaMs)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "< %.0f ms", metaMs);
    linha(figura, produto, limite, texto);
    return produto.mediana < metaMs;
}

// How a figure grows with the size of the register: its median time per
// unit at `maior` over that at `menor`; returns whether that stayed under
// `meta` (1 is a cost that grows as the register does).
inline bool imprimirCrescimento(
    const char* figura, int menor, const Tempos& tempoMenor, int maior, const Tempos& tempoMaior, double meta)
{
    const double porUnidade = tempoMenor.mediana > 0 && menor > 0 && maior > 0
        ? (tempoMaior.mediana / maior) / (tempoMenor.mediana / menor)
        : 0;
    std::printf("%-44s %6d: med %9.3f ms | %6d: med %9.3f ms | por unidade %5.2fx (meta < %.1f)\n", figura,
        menor, tempoMenor.mediana, maior, tempoMaior.mediana, porUnidade, meta);
    std::fflush(stdout);
    return porUnidade > 0 && porUnidade < meta;
}

// The sizes given as the program's arguments (positive numbers), else
// `padrao`.
inline std::vector<int> tamanhos(int argc, char** argv, std::vector<int> padrao)
{
    std::vector<int> lidos;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0)
            lidos.push_back(n);
    return lidos.empty() ? padrao : lidos;
}

// A figure that should stay under its bound plus `folgaMs`.
inline bool imprimirComFolga(const char* figura, const Tempos& produto, const Tempos& limite, double folgaMs)
{
    char texto[40];
    std::snprintf(texto, sizeof texto, "< limite + %.0f ms", folgaMs);
    linha(figura, produto, limite, texto);
    return produto.mediana < limite.mediana + folgaMs;
}

} // namespace Medida
