#include "patients/FiltroPaciente.h"

#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"
#include "ui/CaixaNomes.h"
#include "ui/ModeloEscolhas.h"

#include <QComboBox>

#include <utility>

namespace FiltroPaciente {

bool preencher(QComboBox* combo)
{
    // Read in the order of the ids, the order the database gives names equal
    // in every term, and sorted here: the database would evaluate the terms
    // of the accent-folding order for every comparison of its sort. Read
    // without a value made per column: the register may be tens of thousands
    // of names.
    DbLocal::LeituraDireta q("SELECT id, nome FROM meus_pacientes WHERE estado = 'Ativo' ORDER BY id");
    QList<ModeloEscolhas::Escolha> lidas;
    DbLocal::OrdenacaoSemAcento ordenacao;
    while (q.proxima()) {
        lidas.append({ q.inteiro(0), q.texto(1) });
        ordenacao.acrescentar(q.bytes(1));
    }
    QList<ModeloEscolhas::Escolha> escolhas { { -1, QStringLiteral("Todos os pacientes") } };
    const bool lido = q.ok();
    if (lido)
        escolhas.append(ordenacao.emOrdem(std::move(lidas)));
    if (!dynamic_cast<ModeloEscolhas*>(combo->model()))
        CaixaNomes::prepararLista(combo);
    // The combo owns the model it had and deletes it; this one goes with it.
    combo->setModel(new ModeloEscolhas(std::move(escolhas), combo));
    combo->setCurrentIndex(0);
    return lido;
}

} // namespace FiltroPaciente
