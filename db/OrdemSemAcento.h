#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace DbLocal {

// ORDER BY terms that list names the way a Brazilian reader expects without a
// collation extension in the database: the first letter folded through a full
// accent table, the rest through the common small accented letters, ties
// broken by the raw value. `expr` is inserted as written, so callers pass only
// fixed column names ("nome", "ar.nome_paciente"), never user input.
QString ordemSemAcento(const QString& expr);

// The same order worked out in the program, for a long list read without
// ORDER BY: SQLite spends a third of a second folding and sorting the names
// of a register of tens of thousands, the program a few milliseconds. The
// key of a text (a null one standing for NULL) compares, with `<`, exactly
// as the terms of ordemSemAcento compare its column.
struct ChaveSemAcento {
    QByteArray primeira; // the first letter folded, in UTF-8 as SQLite compares
    QByteArray resto; // the rest folded
    bool nulo = false;
    QByteArray texto; // the value itself
    bool operator<(const ChaveSemAcento& outra) const;
};
ChaveSemAcento chaveSemAcento(const QString& texto);

// Puts `lista` in the order ordemSemAcento gives the texts `nome(elemento)`.
template <typename T, typename Nome> void ordenarSemAcento(QList<T>& lista, Nome nome)
{
    std::vector<std::pair<ChaveSemAcento, qsizetype>> chaves;
    chaves.reserve(size_t(lista.size()));
    for (qsizetype i = 0; i < lista.size(); ++i)
        chaves.emplace_back(chaveSemAcento(nome(lista.at(i))), i);
    std::stable_sort(
        chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<T> ordenada;
    ordenada.reserve(lista.size());
    for (const auto& c : chaves)
        ordenada.append(std::move(lista[c.second]));
    lista = std::move(ordenada);
}

} // namespace DbLocal
