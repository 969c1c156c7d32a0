/*
 * Shows the payments of a period and account, adds them up per account and exports both tables as
 * CSV. The constructor builds the tabs first, because montarAbaRecebimentos creates the fields and
 * tables that consultar then uses without a null check. consultar reads the filters, refills the
 * tables and only at its end stores the period and account it used. exportarCsv relies on those
 * stored values and on the cells as shown, not on the filters, which may have been changed since
 * without a new query.
 */
#include "finance/RelatorioRecebimentosDialog.h"

#include "app/Relogio.h"
#include "finance/PlanilhaCsv.h"
#include "finance/RelatorioRecebimentosDados.h"
#include "receiving/ContasRecebimento.h"
#include "receiving/RepasseView.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/Fmt.h"
#include "ui/TabelaOrdenavel.h"

#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Kept apart from the display text, so a cell can show a formatted amount and still sort by its
// cents.
constexpr int kPapelChave = Qt::UserRole + 10;
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
// Goes into the export's file name, where the slashes of kFormatoData would read as folder
// separators.
const QString kIso = QStringLiteral("yyyy-MM-dd");

// A cell that sorts by its key (data role Qt::UserRole + 10) when both cells
// have one, a text key by code units and any other as a number; without keys
// by the shown text, the way a Brazilian reader orders words and numbers.
class ItemOrdenavel : public QTableWidgetItem {
public:
    explicit ItemOrdenavel(const QString& texto, const QVariant& chave = QVariant())
        : QTableWidgetItem(texto)
    {
        // An omitted key stays unset so that operator< can tell such a cell and compare the text
        // instead. A key of 0 is valid and is stored.
        if (chave.isValid())
            setData(kPapelChave, chave);
    }

    bool operator<(const QTableWidgetItem& outro) const override
    {
        const QVariant a = data(kPapelChave);
        const QVariant b = outro.data(kPapelChave);
        // One missing key is enough to compare the pair by text.
        if (!a.isValid() || !b.isValid())
            return Fmt::colador().compare(text(), outro.text()) < 0;
        // Only this cell's type picks the comparison, so a column must hold one kind of key
        // throughout.
        if (a.typeId() == QMetaType::QString)
            return a.toString() < b.toString();
        // As text, 1000 would sort before 900; as numbers 900 comes first. Whole cents stay exact
        // in a double up to 2^53.
        return a.toDouble() < b.toDouble();
    }
};

// Nothing owns the item until setItem hands it to a table, so a caller must place every result in
// one.
ItemOrdenavel* numero(const QString& texto, const QVariant& chave)
{
    auto* item = new ItemOrdenavel(texto, chave);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The titles fix the number of columns, and their order must match the column numbers consultar
// writes to. The table has no parent until a layout takes it.
QTableWidget* novaTabela(const QStringList& titulos)
{
    auto* t = new QTableWidget(0, titulos.size());
    t->setHorizontalHeaderLabels(titulos);
    return t;
}


} // namespace

RelatorioRecebimentosDialog::RelatorioRecebimentosDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Relatório de recebimentos"));
    DialogoNaTela::dimensionar(this, QSize(980, 680));

    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Relatório de recebimentos"));
    titulo->setTextFormat(Qt::PlainText);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(titulo);

    auto* abas = new QTabWidget;
    abas->addTab(montarAbaRecebimentos(), QStringLiteral("Recebimentos"));
    // Built with the window, so its first query runs whether or not its tab is shown.
    const int repasse = abas->addTab(new RepasseView, QStringLiteral("Repasse por profissional"));
    abas->setTabToolTip(repasse,
        QStringLiteral("PIX com baixa automática por profissional, do servidor (na conta da empresa, "
                       "para o repasse aos associados)"));
    layout->addWidget(abas, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    auto* fechar = new QPushButton(QStringLiteral("Fechar"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a date field could
    // press the button and close the window.
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    rodape->addWidget(fechar);
    layout->addLayout(rodape);

    m_conta->setFocus();
    // Needed for the opening contents: the filters got their starting values before their signals
    // were connected, so nothing else has run a query yet.
    consultar();
}

// Returns the page without a parent; the tab widget takes ownership when it is added. The
// connections come last, once everything consultar touches exists.
QWidget* RelatorioRecebimentosDialog::montarAbaRecebimentos()
{
    auto* pagina = new QWidget;
    auto* layout = new QVBoxLayout(pagina);

    auto* explicacao = new QLabel(QStringLiteral(
        "Tudo o que entrou em cada conta de recebimento: <b>Caixa</b>, <b>PIX simples</b> e <b>PIX com "
        "baixa automática</b>, com o paciente de cada pagamento. Dados deste computador."));
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    // Read once so that both dates come from the same day even around midnight. Opened on the
    // 17th, the period runs from the 1st to the 17th; opened on the 1st, both fields hold the same
    // day, which consultar accepts.
    const QDate hoje = Relogio::hoje();
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Conta:")));
    m_conta = new QComboBox;
    m_conta->setObjectName(QStringLiteral("conta"));
    // The item data is what consultar passes on as the account: -1 for all of them, 0 for payments
    // without one, otherwise the id of the account. The ids must therefore never be -1 or 0.
    m_conta->addItem(QStringLiteral("Todas as contas"), -1);
    const QList<ContasRecebimento::Conta> contas = ContasRecebimento::listar(false);
    for (const ContasRecebimento::Conta& c : contas)
        m_conta->addItem(ContasRecebimento::nomeComSituacao(c), c.id);
    m_conta->addItem(QStringLiteral("Sem conta informada (pagamentos antigos)"), 0);
    m_conta->setCurrentIndex(0);
    filtros->addWidget(m_conta);
    filtros->addSpacing(12);
    filtros->addWidget(new QLabel(QStringLiteral("De:")));
    m_de = Fmt::criarCampoData(QDate(hoje.year(), hoje.month(), 1));
    m_de->setObjectName(QStringLiteral("de"));
    filtros->addWidget(m_de);
    filtros->addWidget(new QLabel(QStringLiteral("até:")));
    m_ate = Fmt::criarCampoData(hoje);
    m_ate->setObjectName(QStringLiteral("ate"));
    filtros->addWidget(m_ate);
    auto* consultarBotao = new QPushButton(QStringLiteral("Consultar"));
    consultarBotao->setAutoDefault(false);
    filtros->addWidget(consultarBotao);
    filtros->addStretch();
    layout->addLayout(filtros);

    layout->addWidget(new QLabel(QStringLiteral("<b>Totais por conta</b>")));
    m_totais = novaTabela({ QStringLiteral("Conta"), QStringLiteral("Pagamentos"),
        QStringLiteral("Recebido (R$)"), QStringLiteral("Estornado (R$)") });
    m_totais->setObjectName(QStringLiteral("totais"));
    TabelaOrdenavel::preparar(m_totais, QStringLiteral("relatorio_recebimentos/totais"), { 0 });
    m_totais->setMaximumHeight(170);
    layout->addWidget(m_totais);

    m_resumo = new QLabel;
    m_resumo->setObjectName(QStringLiteral("resumo"));
    m_resumo->setTextFormat(Qt::RichText);
    layout->addWidget(m_resumo);

    layout->addWidget(new QLabel(QStringLiteral("<b>Pagamentos</b>")));
    // consultar builds the six cells of a row in this order; a column added or moved here has to
    // change there too.
    m_pagamentos
        = novaTabela({ QStringLiteral("Data"), QStringLiteral("Paciente"), QStringLiteral("Valor (R$)"),
            QStringLiteral("Conta"), QStringLiteral("Origem"), QStringLiteral("Situação") });
    m_pagamentos->setObjectName(QStringLiteral("pagamentos"));
    TabelaOrdenavel::preparar(m_pagamentos, QStringLiteral("relatorio_recebimentos/pagamentos"), { 1, 3 });
    layout->addWidget(m_pagamentos, 1);

    m_situacao = new QLabel;
    m_situacao->setObjectName(QStringLiteral("situacao"));
    m_situacao->setTextFormat(Qt::PlainText);
    m_situacao->setWordWrap(true);
    layout->addWidget(m_situacao);

    auto* acoes = new QHBoxLayout;
    m_exportar = PlanilhaCsv::criarBotao(QStringLiteral("exportar"));
    acoes->addWidget(m_exportar);
    acoes->addStretch();
    layout->addLayout(acoes);

    // New dates take effect only through this button or with the next change of account, as the
    // date fields have no connection of their own.
    connect(consultarBotao, &QPushButton::clicked, this, [this] { consultar(); });
    // Connected after the list was filled and its first entry selected, since either step would
    // otherwise start a query while the tables are still null.
    connect(m_conta, &QComboBox::currentIndexChanged, this, [this] { consultar(); });
    connect(m_exportar, &QPushButton::clicked, this, [this] { exportarCsv(); });
    return pagina;
}


void RelatorioRecebimentosDialog::consultar()
{
    const QDate de = m_de->date();
    const QDate ate = m_ate->date();
    // Returns before anything is touched, so the tables, the summary and the export still belong
    // together from the earlier query. Equal dates pass and give a period of one day.
    if (de > ate) {
        Caixa::aviso(this, QStringLiteral("Período"),
            QStringLiteral("A data \"De\" não pode ser depois da data \"até\"."));
        return;
    }
    const int conta = m_conta->currentData().toInt();

    // Emptied before the read, so that after a failure old rows cannot pass for the answer to the
    // new filters.
    m_pagamentos->setRowCount(0);
    RelatorioRecebimentosDados::Resultado r;
    if (!RelatorioRecebimentosDados::consultar(de, ate, conta, &r)) {
        m_situacao->setText(QStringLiteral("❌ Não foi possível ler os pagamentos."));
        // The totals still show an earlier query: they must not be exported
        // beside an empty payment list.
        m_exportar->setEnabled(false);
        return;
    }

    const QBrush cinza(QColor(QStringLiteral("#888888")));
    for (const RelatorioRecebimentosDados::Pagamento& p : std::as_const(r.pagamentos)) {
        const int linha = m_pagamentos->rowCount();
        m_pagamentos->insertRow(linha);
        // One item per column, in the order of the titles. setItem below gives each of them to the
        // table, which deletes them when its rows are cleared.
        const QList<QTableWidgetItem*> celulas = {
            new ItemOrdenavel(Fmt::dataParaBr(p.data), p.data),
            new ItemOrdenavel(p.nome),
            numero(Fmt::centavosParaValor(p.centavos), p.centavos),
            new ItemOrdenavel(p.conta),
            new ItemOrdenavel(RelatorioRecebimentosDados::textoOrigem(p.origem)),
            new ItemOrdenavel(p.estornado ? QStringLiteral("Estornado") : QString()),
        };
        // Colour belongs to the cell, not the row, so a reversed payment is greyed cell by cell.
        for (int coluna = 0; coluna < celulas.size(); ++coluna) {
            if (p.estornado)
                celulas.at(coluna)->setForeground(cinza);
            m_pagamentos->setItem(linha, coluna, celulas.at(coluna));
        }
    }
    TabelaOrdenavel::ajustar(m_pagamentos);

    // Rebuilt only after a successful read, one row per entry of the map: the key is the account's
    // label, the value its count and sums in cents.
    m_totais->setRowCount(0);
    for (auto it = r.totais.cbegin(); it != r.totais.cend(); ++it) {
        const int linha = m_totais->rowCount();
        m_totais->insertRow(linha);
        const RelatorioRecebimentosDados::TotaisConta& t = it.value();
        m_totais->setItem(linha, 0, new ItemOrdenavel(it.key()));
        m_totais->setItem(linha, 1, numero(QString::number(t.quantidade), t.quantidade));
        m_totais->setItem(linha, 2, numero(Fmt::centavosParaValor(t.recebido), t.recebido));
        // The dash replaces only the shown text. The key stays the number, so an account without
        // reversals still sorts as 0 among the amounts. The CSV copies the text and gets the dash.
        m_totais->setItem(linha, 3,
            numero(t.estornado < 1 ? QStringLiteral("-") : Fmt::centavosParaValor(t.estornado), t.estornado));
    }
    TabelaOrdenavel::ajustar(m_totais);

    QString resumo = QStringLiteral("Total recebido: <b>R$ %1</b>").arg(Fmt::centavosParaValor(r.recebido));
    if (r.estornado > 0)
        resumo += QStringLiteral(" · estornado: R$ %1").arg(Fmt::centavosParaValor(r.estornado));
    m_resumo->setText(resumo);
    // With rows present this also clears what an earlier query or export left in the status line.
    m_situacao->setText(
        m_pagamentos->rowCount() == 0 ? QStringLiteral("Nenhum pagamento neste período.") : QString());
    // Turns the export back on after a failed read, and off when the period has no payments.
    m_exportar->setEnabled(m_pagamentos->rowCount() > 0);

    // Stored last, so a refused or failed query leaves them describing the previous one. The
    // account is kept as its label because the export prints it.
    m_consultaDe = de;
    m_consultaAte = ate;
    m_consultaConta = m_conta->currentText();
}

// Copies the displayed text, not the sort keys, so dates and amounts reach the file formatted as
// on screen.
void RelatorioRecebimentosDialog::escreverTabelaCsv(QTextStream& saida, QTableWidget* tabela)
{
    QStringList campos;
    for (int c = 0; c < tabela->columnCount(); ++c) {
        const QTableWidgetItem* titulo = tabela->horizontalHeaderItem(c);
        // QTableWidget returns null for a title or cell that was never set. An empty field takes
        // its place, so the later columns do not shift.
        campos << RelatorioRecebimentosDados::campoCsv(titulo ? titulo->text() : QString());
    }
    // Brazilian amounts carry a decimal comma, which is why fields are separated by semicolons.
    saida << campos.join(QLatin1Char(';')) << '\n';
    for (int l = 0; l < tabela->rowCount(); ++l) {
        campos.clear();
        for (int c = 0; c < tabela->columnCount(); ++c) {
            const QTableWidgetItem* item = tabela->item(l, c);
            campos << RelatorioRecebimentosDados::campoCsv(item ? item->text() : QString());
        }
        saida << campos.join(QLatin1Char(';')) << '\n';
    }
}

void RelatorioRecebimentosDialog::exportarCsv()
{
    // The date is invalid until a query has succeeded, and until then there is nothing to export.
    if (!m_consultaDe.isValid())
        return;
    const QString nome = QStringLiteral("recebimentos_%1_a_%2.csv")
                             .arg(m_consultaDe.toString(kIso), m_consultaAte.toString(kIso));
    QString texto;
    QTextStream saida(&texto);
    // A line of four fields, such as "Período;01/03/2025 a 17/03/2025;Conta;" and the account,
    // then a blank line. Only the account goes through campoCsv: its text is free, while the
    // others are fixed words and digits.
    saida << "Período;" << m_consultaDe.toString(kFormatoData) << " a "
          << m_consultaAte.toString(kFormatoData) << ";Conta;"
          << RelatorioRecebimentosDados::campoCsv(m_consultaConta) << "\n\n";
    escreverTabelaCsv(saida, m_totais);
    saida << '\n';
    escreverTabelaCsv(saida, m_pagamentos);
    saida.flush();

    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding and show accented letters correctly.
    const QString caminho = PlanilhaCsv::salvar(this, nome, QByteArrayLiteral("\xEF\xBB\xBF") + texto.toUtf8());
    // No path means no file to announce, so the status line keeps its text.
    if (caminho.isEmpty())
        return;
    m_situacao->setText(QStringLiteral("✅ Planilha salva em: ") + QFileInfo(caminho).absoluteFilePath());
}
