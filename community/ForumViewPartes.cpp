// The forum conversation's page shown in parts: a page too long to lay out
// in one pass opens on one part (the one with the first unread message),
// and the buttons at the column's ends add the part before or after it,
// the message on screen staying where it was.
#include "community/ForumView.h"

#include "community/ForumDados.h"
#include "community/LimitePagina.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QWidget* ForumView::criarParte(int parte)
{
    // The block is filled before it is shown, so the column lays the part
    // out once, not once per card.
    auto* bloco = new QWidget(painelMensagens);
    auto* layout = new QVBoxLayout(bloco);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(layoutMensagens->spacing());
    for (qsizetype i = limitesPartes.at(parte); i < limitesPartes.at(parte + 1); ++i) {
        const QJsonObject m = mensagensPagina.at(i).toObject();
        if (!primeiraNaoLida.isEmpty() && ForumDados::texto(m, "id") == primeiraNaoLida) {
            auto* marcador = new QLabel(QStringLiteral("—— novas mensagens ——"), bloco);
            marcador->setAlignment(Qt::AlignCenter);
            marcador->setStyleSheet(QStringLiteral("color: #1B6EC2; font-weight: bold;"));
            layout->addWidget(marcador);
            marcadorNovas = marcador;
        }
        layout->addWidget(criarCartaoMensagem(m));
    }
    return bloco;
}

void ForumView::atualizarBotoesPartes()
{
    for (QPushButton* b : { botaoAnteriores.data(), botaoSeguintes.data() }) {
        if (!b)
            continue;
        layoutMensagens->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    if (primeiraParte > 0) {
        botaoAnteriores = LimitePagina::botaoMostrar(LimitePagina::Lado::Anteriores,
            int(limitesPartes.at(primeiraParte) - limitesPartes.at(primeiraParte - 1)), painelMensagens);
        connect(botaoAnteriores, &QPushButton::clicked, this, &ForumView::mostrarParteAnterior);
        layoutMensagens->insertWidget(0, botaoAnteriores);
        botaoAnteriores->show();
    }
    if (ultimaParte + 2 < limitesPartes.size()) {
        botaoSeguintes = LimitePagina::botaoMostrar(LimitePagina::Lado::Seguintes,
            int(limitesPartes.at(ultimaParte + 2) - limitesPartes.at(ultimaParte + 1)), painelMensagens);
        connect(botaoSeguintes, &QPushButton::clicked, this, &ForumView::mostrarParteSeguinte);
        layoutMensagens->insertWidget(layoutMensagens->count() - 1, botaoSeguintes);
        botaoSeguintes->show();
    }
}

void ForumView::mostrarParteAnterior()
{
    if (primeiraParte <= 0)
        return;
    // The part shown first until now stays where it is on screen.
    QWidget* primeiro = layoutMensagens->itemAt(botaoAnteriores ? 1 : 0)->widget();
    ancora->prender(primeiro);
    rolarAoAbrir = false;
    --primeiraParte;
    QWidget* bloco = criarParte(primeiraParte);
    layoutMensagens->insertWidget(botaoAnteriores ? 1 : 0, bloco);
    bloco->show();
    atualizarBotoesPartes();
}

void ForumView::mostrarParteSeguinte()
{
    if (ultimaParte + 2 >= limitesPartes.size())
        return;
    // Added below what is shown: nothing on screen moves.
    rolarAoAbrir = false;
    ++ultimaParte;
    QWidget* bloco = criarParte(ultimaParte);
    layoutMensagens->insertWidget(layoutMensagens->count() - (botaoSeguintes ? 2 : 1), bloco);
    bloco->show();
    atualizarBotoesPartes();
}
