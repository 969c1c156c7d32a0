#pragma once

// The bare work of the patient filter of the finance page and of the notice
// history: the active patients' ids and names read through SQLite's C API,
// prepared once, and sorted by the keys of the accent-folding order made once
// per name; then the check that a page's filter offers them in the order the
// database gives.
#include "OrdemNua.h"
#include "SqliteNu.h"

#include "db/OrdemSemAcento.h"

#include <QComboBox>

#include <cstdio>
#include <vector>

class FiltroNu {
public:
    explicit FiltroNu(SqliteNu& banco)
        : m_comando(banco.preparar("SELECT id, nome FROM meus_pacientes WHERE estado = 'Ativo'"))
        , m_banco(banco)
    {
    }

    // The ids in the filter's order.
    std::vector<int> ler()
    {
        std::vector<int> lidos;
        const std::vector<int> ordem = OrdemNua::ler(
            m_comando, {}, 1, [&](sqlite3_stmt* st) { lidos.push_back(sqlite3_column_int(st, 0)); });
        std::vector<int> ids;
        ids.reserve(lidos.size());
        for (const int i : ordem)
            ids.push_back(lidos[size_t(i)]);
        return ids;
    }

    // Whether `combo` offers "Todos os pacientes" and then the active
    // patients in the order the database itself gives by the terms that list
    // names without accents, equal names by id: read here, untimed, so that
    // the check does not rest on the sorter it checks. The first difference
    // goes to stderr.
    bool confere(const QComboBox* combo)
    {
        const QByteArray sql = "SELECT id FROM meus_pacientes WHERE estado = 'Ativo' ORDER BY "
            + DbLocal::ordemSemAcento(QStringLiteral("nome")).toUtf8() + ", id";
        std::vector<int> ids;
        SqliteNu::executar(m_banco.preparar(sql.constData()), {},
            [&](sqlite3_stmt* st) { ids.push_back(sqlite3_column_int(st, 0)); });
        if (!combo || combo->count() != int(ids.size()) + 1 || combo->itemData(0).toInt() != -1) {
            std::fprintf(stderr, "o filtro tem %d escolhas, não %d\n", combo ? combo->count() : -1,
                int(ids.size()) + 1);
            return false;
        }
        for (size_t i = 0; i < ids.size(); ++i)
            if (combo->itemData(int(i) + 1).toInt() != ids[i]) {
                std::fprintf(stderr, "o filtro difere na posição %zu: id %d, não %d\n", i + 1,
                    combo->itemData(int(i) + 1).toInt(), ids[i]);
                return false;
            }
        return true;
    }

private:
    sqlite3_stmt* m_comando;
    SqliteNu& m_banco;
};
