#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace DbLocal {

// ORDER BY terms that list names the way a Brazilian reader expects without a
// collation extension in the database: the first letter folded through a full
// accent table, the rest through the common small accented letters, ties
// broken by the raw value. `expr` is inserted as written, so callers pass only
// fixed column names ("nome", "ar.nome_paciente"), never user input.
QString ordemSemAcento(const QString& expr);

// The order of those same terms, computed here for names read without them:
// each name's keys are made once, where the database's sort would evaluate
// the terms anew for every comparison, which on a register of tens of
// thousands costs far more than reading it. The keys are those SQLite makes:
// its TRIM removes spaces only, its LOWER folds A to Z only, its SUBSTR
// counts UTF-8 characters up to the first NUL byte, and texts compare byte by
// byte; NULL goes before every text. Names equal in every term keep the order
// in which they were added.
class OrdenacaoSemAcento {
public:
    // Adds the next name as stored: its UTF-8 bytes, a null view for NULL.
    void acrescentar(QByteArrayView utf8);

    // The positions of the names added (0 for the first), in the order above.
    std::vector<int> ordem() const;

    // `lidos`, one element for each name added and in the same order, put in
    // the order above.
    template <typename T> QList<T> emOrdem(QList<T> lidos) const
    {
        QList<T> ordenados;
        ordenados.reserve(lidos.size());
        for (const int i : ordem())
            ordenados.append(std::move(lidos[i]));
        return ordenados;
    }

private:
    // A name's three keys, back to back in `m_bytes` from `inicio`.
    struct Chaves {
        qsizetype inicio = 0;
        int primeira = 0; // bytes of the first folded character
        int resto = 0; // bytes of the rest, folded
        int bruto = 0; // bytes of the stored name
        bool nulo = false;
    };
    QByteArray m_bytes;
    std::vector<Chaves> m_nomes;
};

} // namespace DbLocal
