#include "patients/FiltroPaciente.h"

#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"

#include <QAbstractListModel>
#include <QComboBox>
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

} // namespace

bool preencher(QComboBox* combo)
{
    QList<Escolha> escolhas { { -1, QStringLiteral("Todos os pacientes") } };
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
