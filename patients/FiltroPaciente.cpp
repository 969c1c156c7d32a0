#include "patients/FiltroPaciente.h"

#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"
#include "ui/DicaTextoCortado.h"
#include "ui/ModeloEscolhas.h"

#include <QComboBox>
#include <QListView>

#include <utility>

namespace FiltroPaciente {
namespace {

// The popup of the filter lists its names as they are: as a list under the
// combo, not a menu widened to the longest name (which measures every name
// before it opens), each row as tall as the others (so none is measured to lay
// it out), a name cut short by the width showing whole in its tool tip.
void prepararLista(QComboBox* combo)
{
    combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    if (auto* lista = qobject_cast<QListView*>(combo->view()))
        lista->setUniformItemSizes(true);
    DicaTextoCortado::instalar(combo->view());
}

} // namespace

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
        prepararLista(combo);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The combo owns the model it had and deletes it; this one goes with it.
    combo->setModel(new ModeloEscolhas(std::move(escolhas), combo));
    combo->setCurrentIndex(0);
    return lido;
}

} // namespace FiltroPaciente
