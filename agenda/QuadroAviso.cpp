/*
 * Builds the amber frame shared by the notice panels and empties its lines, leaving the heading in
 * place for the next refresh.
 */
#include "agenda/QuadroAviso.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace QuadroAviso {

QVBoxLayout* montarAmbar(QFrame* quadro, const QString& nome, const QString& titulo)
{
    quadro->setObjectName(nome);
    // The `#nome` selector keeps the border off the labels inside, since QLabel is itself a
    // QFrame.
    quadro->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: rgba(176, 137, 0, 40); "
                                         "border: 1px solid rgb(176, 137, 0); border-radius: 8px; }")
                              .arg(nome));
    auto* layout = new QVBoxLayout(quadro);
    auto* cabecalho = new QLabel(titulo, quadro);
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    cabecalho->setFont(negrito);
    layout->addWidget(cabecalho);
    auto* linhas = new QVBoxLayout;
    layout->addLayout(linhas);
    return linhas;
}

void esvaziar(QVBoxLayout* linhas)
{
    while (QLayoutItem* item = linhas->takeAt(0)) {
        // The layout item does not own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
}

} // namespace QuadroAviso
