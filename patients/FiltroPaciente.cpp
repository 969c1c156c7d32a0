#include "patients/FiltroPaciente.h"

#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"
#include "ui/DicaTextoCortado.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QListView>
#include <QVariant>

#include <utility>

namespace FiltroPaciente {
namespace {

struct Escolha {
    int id = 0;
    QString nome;
};

// The choices as one list: no item objects, one row count for the view.
class ModeloEscolhas : public QAbstractListModel {
public:
    ModeloEscolhas(QList<Escolha> escolhas, QObject* pai)
        : QAbstractListModel(pai)
        , m_escolhas(std::move(escolhas))
    {
    }

    int rowCount(const QModelIndex& pai = QModelIndex()) const override
    {
        return pai.isValid() ? 0 : int(m_escolhas.size());
    }

    QVariant data(const QModelIndex& indice, int papel) const override
    {
        if (!indice.isValid() || indice.row() >= m_escolhas.size())
            return QVariant();
        const Escolha& e = m_escolhas.at(indice.row());
        if (papel == Qt::DisplayRole || papel == Qt::EditRole)
            return e.nome;
        if (papel == Qt::UserRole)
            return e.id;
        return QVariant();
    }

private:
    QList<Escolha> m_escolhas;
};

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
    QList<Escolha> lidas;
    DbLocal::OrdenacaoSemAcento ordenacao;
    while (q.proxima()) {
        lidas.append({ q.inteiro(0), q.texto(1) });
        ordenacao.acrescentar(q.bytes(1));
    }
    QList<Escolha> escolhas { { -1, QStringLiteral("Todos os pacientes") } };
    const bool lido = q.ok();
    if (lido) {
        escolhas.reserve(lidas.size() + 1);
        for (const int i : ordenacao.ordem())
            escolhas.append(std::move(lidas[i]));
    }
    if (!dynamic_cast<ModeloEscolhas*>(combo->model()))
        prepararLista(combo);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The combo owns the model it had and deletes it; this one goes with it.
    combo->setModel(new ModeloEscolhas(std::move(escolhas), combo));
    combo->setCurrentIndex(0);
    return lido;
}

} // namespace FiltroPaciente
