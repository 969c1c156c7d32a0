/*
 * Shows a read-only log of the requests made by phones, one table row per request. The constructor
 * builds the table and ends by calling carregar(), which makes sure the log table exists, reads it
 * and translates each result for the reader. Reason codes become sentences in textoDoMotivo(), and
 * an empty log gets one row saying so.
 */
#include "phones/AlteracoesCelularDialog.h"

#include "phones/CelularPedidos.h"
#include "phones/PedidoCelular.h"
#include "shell/DialogoNaTela.h"
#include "ui/ColunasTabela.h"
#include "ui/TextoRico.h"
#include "ui/TituloPagina.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Maps the reason code kept with a refused request to the text shown after "Recusada:". The codes
// are the ones a refusal is created with, so a new code needs a branch here; until then it gets
// the general sentence at the end, as an empty reason does.
QString textoDoMotivo(const QString& motivo)
{
    if (motivo == QLatin1String(CelularPedidos::kSessaoMudou))
        return QStringLiteral("a sessão mudou no computador depois do pedido");
    if (motivo == QLatin1String(CelularPedidos::kDataPassou))
        return QStringLiteral("a data já tinha passado (ou o dia já estava fechado)");
    if (motivo == QLatin1String(CelularPedidos::kHorarioOcupado))
        return QStringLiteral("o horário novo já estava ocupado (ou é feriado/folga)");
    if (motivo == QLatin1String(CelularPedidos::kPacienteInexistente))
        return QStringLiteral("o paciente não existe mais");
    if (motivo == QLatin1String(CelularPedidos::kInvalido))
        return QStringLiteral("pedido inválido ou que este computador não consegue abrir");
    return QStringLiteral("não foi possível aplicar");
}

// The items keep their default flags, editable included; it is the table's NoEditTriggers that
// stops the user from typing in them.
QTableWidgetItem* celula(const QString& texto)
{
    return new QTableWidgetItem(texto);
}

} // namespace

AlteracoesCelularDialog::AlteracoesCelularDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Alterações pelo celular"));
    DialogoNaTela::dimensionar(this, QSize(900, 480));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(TituloPagina::criar(QStringLiteral("Alterações pelo celular"), this));

    auto* texto = new QLabel(QStringLiteral(
        "As mudanças na agenda pedidas pelos celulares conectados (cancelar, remarcar). Elas entram aqui "
        "quando o Orvela é aberto neste computador. Recusada = nada mudou na agenda (o motivo está ao lado)."));
    texto->setWordWrap(true);
    layout->addWidget(texto);

    m_tabela = new QTableWidget(0, 5, this);
    m_tabela->setObjectName(QStringLiteral("tabelaAlteracoes"));
    m_tabela->setHorizontalHeaderLabels({ QStringLiteral("Pedido em"), QStringLiteral("Celular"),
        QStringLiteral("Alteração"), QStringLiteral("Resultado"), QStringLiteral("Aplicado em") });
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->verticalHeader()->hide();
    QHeaderView* cabecalho = m_tabela->horizontalHeader();
    // The description column takes the spare width, being the one with the longest free text; the
    // others fit their contents.
    for (int c = 0; c < 5; ++c)
        cabecalho->setSectionResizeMode(c, c == 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(m_tabela);
    ColunasTabela::ajustar(m_tabela, { 1, 2, 3 });
    layout->addWidget(m_tabela, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    auto* fechar = new QPushButton(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    carregar();
    m_tabela->setFocus();
}

void AlteracoesCelularDialog::carregar()
{
    // Has to run before the SELECT, which would fail on a database where no request was ever
    // logged and the table is not there yet.
    CelularPedidos::criarTabelaLog();
    m_tabela->setRowCount(0);
    QSqlQuery q;
    // The rows are read once from first to last, so the driver need not keep earlier ones for
    // going back.
    q.setForwardOnly(true);
    // The cells below take the values by position, 0 for criado_em up to 6 for observacao, so the
    // column order here matters. Requests received at the same moment are ordered by when they
    // were made, newest first.
    if (q.exec(QStringLiteral("SELECT criado_em, celular_nome, descricao, resultado, motivo, resultado_em, observacao "
                              "FROM celular_pedidos_local ORDER BY recebido_em DESC, criado_em DESC LIMIT 500"))) {
        while (q.next()) {
            const int linha = m_tabela->rowCount();
            m_tabela->insertRow(linha);
            // Anything but the exact word "aplicado" is shown as refused, with its reason.
            const bool aplicado = q.value(3).toString() == QLatin1String("aplicado");
            m_tabela->setItem(linha, 0, celula(CelularPedidos::formatarMomento(q.value(0).toString())));
            m_tabela->setItem(linha, 1, celula(q.value(1).toString()));
            QTableWidgetItem* alteracao = celula(q.value(2).toString());
            // A tooltip would read markup; the server's note shows as it came.
            const QString observacao = q.value(6).toString();
            if (!observacao.isEmpty())
                alteracao->setToolTip(TextoRico::dePlano(observacao));
            m_tabela->setItem(linha, 2, alteracao);
            m_tabela->setItem(linha, 3,
                celula(aplicado ? QStringLiteral("✅ Aplicada")
                                : QStringLiteral("❌ Recusada: ") + textoDoMotivo(q.value(4).toString())));
            // A refused request was not applied at any time, so it gets a dash even if
            // resultado_em holds a value.
            m_tabela->setItem(linha, 4,
                celula(aplicado ? CelularPedidos::formatarMomento(q.value(5).toString()) : QStringLiteral("—")));
        }
    }
    if (m_tabela->rowCount() == 0) {
        m_tabela->insertRow(0);
        // The text goes in column 2, the stretched one, where it has room; the other cells are
        // created empty.
        for (int c = 0; c < 5; ++c)
            m_tabela->setItem(0, c, celula(c == 2 ? QStringLiteral("Nenhuma alteração pedida pelo celular até agora.")
                                                   : QString()));
    }
}
