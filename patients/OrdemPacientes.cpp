#include "patients/OrdemPacientes.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

namespace OrdemPacientes {
namespace {

// Keys computed once per row: comparing collation keys is far cheaper than
// asking the collator for every pair of a list with thousands of patients.
struct Chaves {
    int indice;
    QCollatorSortKey nome;
    QCollatorSortKey texto; // the clicked column's text, when it is a text column
    QString data;
    double valor;
};

const QString& textoDaColuna(const LinhaPaciente& l, int coluna)
{
    switch (coluna) {
    case Estado:
        return l.estado;
    case Apelido:
        return l.apelido;
    case Telefone:
        return l.telefone;
    case Celular:
        return l.celular;
    default:
        return l.nome;
    }
}

bool colunaDeTexto(int coluna)
{
    return coluna == Estado || coluna == Apelido || coluna == Telefone || coluna == Celular;
}

// <0 when a's key is smaller, >0 when greater, 0 when equal or keyless.
int compararChave(const Chaves& a, const Chaves& b, int coluna)
{
    if (colunaDeTexto(coluna))
        return a.texto.compare(b.texto);
    if (coluna == Debito || coluna == Credito)
        return a.valor < b.valor ? -1 : (a.valor > b.valor ? 1 : 0);
    return 0;
}

} // namespace

void ordenar(QList<LinhaPaciente>* linhas, int coluna, Qt::SortOrder ordem)
{
    QCollator colador(QLocale(QLocale::Portuguese, QLocale::Brazil));
    colador.setCaseSensitivity(Qt::CaseInsensitive);
    colador.setNumericMode(true);

    const bool texto = colunaDeTexto(coluna);
    const QCollatorSortKey semChave = colador.sortKey(QString());
    std::vector<Chaves> chaves;
    chaves.reserve(linhas->size());
    for (int i = 0; i < linhas->size(); ++i) {
        const LinhaPaciente& l = linhas->at(i);
        const QString nome = l.nome.trimmed();
        // Only the clicked column's own key is made: a key per row per
        // column would be work for nothing on a large register.
        chaves.push_back(Chaves { i, colador.sortKey(nome),
            texto ? colador.sortKey(textoDaColuna(l, coluna).trimmed()) : semChave,
            coluna == Idade ? l.dataNascimento.trimmed() : QString(),
            coluna == Debito ? l.debito : l.credito });
    }

    const bool crescente = ordem == Qt::AscendingOrder;
    const auto antes = [coluna, crescente](const Chaves& a, const Chaves& b) {
        if (coluna == Idade) {
            // Without a birth date a patient goes last in both directions.
            if (a.data.isEmpty() != b.data.isEmpty())
                return b.data.isEmpty();
            // A later date is a younger patient, who goes first in ascending order.
            const int c = -a.data.compare(b.data);
            if (c != 0)
                return crescente ? c < 0 : c > 0;
        } else {
            const int c = compararChave(a, b, coluna);
            if (c != 0)
                return crescente ? c < 0 : c > 0;
        }
        const int n = a.nome.compare(b.nome);
        // By "Nome" the name is the order itself; elsewhere it only breaks ties, always A to Z.
        if (coluna == Nome || !(coluna >= Estado && coluna <= Credito))
            return crescente ? n < 0 : n > 0;
        return n < 0;
    };
    std::stable_sort(chaves.begin(), chaves.end(), antes);

    QList<LinhaPaciente> ordenadas;
    ordenadas.reserve(linhas->size());
    for (const Chaves& c : chaves)
        ordenadas.append(std::move((*linhas)[c.indice]));
    *linhas = std::move(ordenadas);
}

} // namespace OrdemPacientes
