#include "patients/FiltroPaciente.h"

#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"
#include "ui/ModeloEscolhas.h"

#include <QComboBox>

#include <utility>

namespace FiltroPaciente {

bool preencher(QComboBox* combo)
{
    QList<ModeloEscolhas::Escolha> escolhas { { -1, QStringLiteral("Todos os pacientes") } };
    // Read without a value made per column: the register may be tens of
    // thousands of names.
    DbLocal::LeituraDireta q("SELECT id, nome FROM meus_pacientes WHERE estado = 'Ativo' ORDER BY "
        + DbLocal::ordemSemAcento(QStringLiteral("nome")).toUtf8());
    while (q.proxima())
        escolhas.append({ q.inteiro(0), q.texto(1) });
    const bool lido = q.ok();
    if (!lido)
        escolhas.resize(1);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The combo owns the model it had and deletes it; this one goes with it.
    combo->setModel(new ModeloEscolhas(std::move(escolhas), combo));
    combo->setCurrentIndex(0);
    return lido;
}

} // namespace FiltroPaciente
