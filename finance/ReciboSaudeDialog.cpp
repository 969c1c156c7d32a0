/*
 * Builds the dialog, turns its filters into one query and lets the user mark payments for the
 * file. A change of preset, date, patient or the exported switch ends in atualizarTabela, which
 * reloads m_lista and rebuilds the rows; a change of mark ends in atualizarResumo, which recounts
 * them. The first cell of a row ties the two together: its user data is an index into m_lista and
 * its check box is the mark, so list and rows must be replaced together. While the code itself
 * moves dates or marks, m_atualizando silences the handlers and the code calls the refresh once at
 * the end.
 */
#include "finance/ReciboSaudeDialog.h"

#include "app/Relogio.h"
#include "finance/Pagamentos.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/CaixaNomes.h"
#include "ui/ColunasTabela.h"
#include "ui/Fmt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The order must match the header labels and the column count of 7 set in montarInterface.
enum { ColData = 0, ColPaciente, ColValor, ColPagador, ColCpfPaciente, ColDescricao, ColSituacao };

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// The first warning that keeps a payment out of the file, or empty.
QString avisoDoPagamento(const ReciboSaudeDados::PagamentoRecibo& p)
{
    if (p.cpfPaciente.size() != 11)
        return QStringLiteral("⚠ Paciente sem CPF no cadastro");
    // Tested before the payer's CPF because a company payer has an empty cpfPagador: the other
    // order would report a missing CPF and hide the real reason.
    if (p.pagoPorEmpresa)
        return QStringLiteral("⚠ Pago por empresa (Recibo Saúde só aceita pessoa física)");
    if (p.cpfPagador.size() != 11)
        return QStringLiteral("⚠ Sem o CPF de quem pagou");
    return QString();
}

QString situacaoExportada(const QString& exportadoEm)
{
    // "2024-03-05 14:07:00" becomes "05/03/2024 14:07"; a stored text that does not parse is shown
    // as it stands.
    const QDateTime quando = QDateTime::fromString(exportadoEm, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringLiteral("✅ Exportado em ")
        + (quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : exportadoEm);
}

bool marcavel(const QTableWidgetItem* item)
{
    // New table items are checkable by default, so this tells rows apart only because
    // atualizarTabela removes the flag from those with a warning. A missing item counts as not
    // markable, which lets callers use the item right after this test.
    return item && (item->flags() & Qt::ItemIsUserCheckable);
}

} // namespace

const char* const ReciboSaudeDialog::kEnderecoECac = "https://cav.receita.fazenda.gov.br/autenticacao/login";

ReciboSaudeDialog::ReciboSaudeDialog(QWidget* parent)
    : QDialog(parent)
{
    montarInterface();
    // Moves the combo from its first entry to "Este mês". The change signal runs aplicarPeriodo,
    // which sets the dates and does the first load, so this has to come after montarInterface has
    // made the connections.
    m_periodo->setCurrentIndex(2);
    m_ocupacao->setFocus();
}

// The connections come last on purpose: filling the period combo and ticking the check box emit
// signals too, and their handlers would reach the table and the summary label before these exist.
// Widgets created without a parent get one when their layout is attached to the dialog's, which
// then owns them.
void ReciboSaudeDialog::montarInterface()
{
    setWindowTitle(QStringLiteral("Receita Saúde (recibo eletrônico da Receita Federal)"));
    DialogoNaTela::dimensionar(this, QSize(1100, 620));
    auto* layout = new QVBoxLayout(this);

    auto* explicacao = new QLabel(QStringLiteral(
        "Para o profissional <b>pessoa física</b> (sem CNPJ): a Receita exige um recibo eletrônico na data "
        "de "
        "cada pagamento. Escolha o período (e, se quiser, um paciente), confira e gere o arquivo; depois "
        "importe no <b>Carnê-Leão Web</b> (Escrituração → Importar). Os pagamentos já exportados ficam "
        "marcados."));
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    auto* linhaOcupacao = new QHBoxLayout;
    linhaOcupacao->addWidget(new QLabel(QStringLiteral("Código da sua ocupação no Carnê-Leão:")));
    m_ocupacao = new QLineEdit(ReciboSaudeDados::ocupacao());
    m_ocupacao->setObjectName(QStringLiteral("ocupacao"));
    m_ocupacao->setMaxLength(4);
    m_ocupacao->setFixedWidth(70);
    // ASCII digits only: the code goes into a Latin-1 file.
    m_ocupacao->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_ocupacao));
    m_ocupacao->setPlaceholderText(QStringLiteral("ex.: 255"));
    m_ocupacao->setToolTip(QStringLiteral("O código da sua ocupação no Carnê-Leão (vai em cada recibo).\n"
                                          "Psicólogo: 255. Na dúvida, confirme com a sua contabilidade."));
    linhaOcupacao->addWidget(m_ocupacao);
    linhaOcupacao->addWidget(
        new QLabel(QStringLiteral("<i>psicólogo = 255; confirme o seu com a sua contabilidade</i>")));
    linhaOcupacao->addStretch();
    layout->addLayout(linhaOcupacao);

    const QDate hoje = Relogio::hoje();
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Período:")));
    m_periodo = new QComboBox;
    m_periodo->setObjectName(QStringLiteral("periodo"));
    m_periodo->addItems({ QStringLiteral("Hoje"), QStringLiteral("Esta semana"), QStringLiteral("Este mês"),
        QStringLiteral("Mês passado"), QStringLiteral("Escolher as datas") });
    filtros->addWidget(m_periodo);
    filtros->addSpacing(12);
    filtros->addWidget(new QLabel(QStringLiteral("de")));
    m_de = Fmt::criarCampoData(hoje);
    m_de->setObjectName(QStringLiteral("de"));
    filtros->addWidget(m_de);
    filtros->addWidget(new QLabel(QStringLiteral("até")));
    m_ate = Fmt::criarCampoData(hoje);
    m_ate->setObjectName(QStringLiteral("ate"));
    filtros->addWidget(m_ate);
    filtros->addSpacing(12);
    filtros->addWidget(new QLabel(QStringLiteral("Paciente:")));
    // However many patients and however long their names, the combo keeps
    // its width and elides the chosen name.
    auto* pacientes = new CaixaNomes;
    m_paciente = pacientes;
    m_paciente->setObjectName(QStringLiteral("paciente"));
    m_paciente->setMinimumWidth(260);
    // Id 0 is what carregarPagamentos takes as every patient, so this entry needs no special case
    // when the table loads.
    QList<ModeloEscolhas::Escolha> escolhas { { 0, QStringLiteral("Todos os pacientes") } };
    QSqlQuery q;
    // If this read fails, the combo still offers all the patients together and the dialog remains
    // usable.
    if (q.exec(QStringLiteral("SELECT id, nome FROM meus_pacientes ORDER BY nome"))) {
        while (q.next())
            escolhas.append({ q.value(0).toInt(), q.value(1).toString().simplified() });
    }
    pacientes->preencher(std::move(escolhas));
    filtros->addWidget(m_paciente, 1);
    layout->addLayout(filtros);

    m_mostrarExportados = new QCheckBox(QStringLiteral("Mostrar também os pagamentos já exportados"));
    m_mostrarExportados->setChecked(true);
    layout->addWidget(m_mostrarExportados);

    m_tabela = new QTableWidget(0, 7);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    m_tabela->setHorizontalHeaderLabels({ QStringLiteral("Data do pagamento"), QStringLiteral("Paciente"),
        QStringLiteral("Valor"), QStringLiteral("Pago por (CPF)"), QStringLiteral("Paciente (CPF)"),
        QStringLiteral("Descrição"), QStringLiteral("Situação") });
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->verticalHeader()->hide();
    m_tabela->setAlternatingRowColors(true);
    // Rows are filled cell by cell and must stay where they were inserted; with sorting on,
    // setting a cell could move the row before its other cells are written. It also keeps the rows
    // in the order of m_lista.
    m_tabela->setSortingEnabled(false);
    QHeaderView* cabecalho = m_tabela->horizontalHeader();
    cabecalho->setSectionResizeMode(QHeaderView::ResizeToContents);
    cabecalho->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    ColunasTabela::lembrarLarguras(m_tabela);
    ColunasTabela::ajustar(m_tabela, { ColPaciente, ColDescricao });
    layout->addWidget(m_tabela, 1);

    m_resumo = new QLabel;
    m_resumo->setObjectName(QStringLiteral("resumo"));
    m_resumo->setTextFormat(Qt::PlainText);
    layout->addWidget(m_resumo);

    auto* botoes = new QHBoxLayout;
    auto* marcar = new QPushButton(QStringLiteral("Marcar os não exportados"));
    m_gerar = new QPushButton(QStringLiteral("Gerar o arquivo..."));
    auto* ecac = new QPushButton(QStringLiteral("Abrir o e-CAC"));
    ecac->setToolTip(QStringLiteral("Abre o portal e-CAC da Receita Federal (entre com a sua conta gov.br).\n"
                                    "O Carnê-Leão Web fica em Meu Imposto de Renda → Carnê-Leão."));
    auto* fechar = new QPushButton(QStringLiteral("Fechar"));
    // Enter in the occupation field only finishes the edit; it never clicks.
    for (QPushButton* b : { marcar, m_gerar, ecac, fechar })
        b->setAutoDefault(false);
    botoes->addWidget(marcar);
    botoes->addWidget(m_gerar);
    botoes->addWidget(ecac);
    botoes->addStretch();
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    // Fires on Enter and also when the field loses focus. The validator accepts an empty text, so
    // clearing the field gets here as well and brings back the profession's default.
    connect(m_ocupacao, &QLineEdit::editingFinished, this, [this] {
        const QString texto = m_ocupacao->text().trimmed();
        // Leaving the field untouched writes nothing. With a default of 255 in force and 255 in
        // the field, the texts are equal and the default is not turned into a stored code.
        if (texto == ReciboSaudeDados::ocupacao())
            return;
        QString erro;
        if (!ReciboSaudeDados::salvarOcupacao(texto, &erro))
            Caixa::aviso(this, QStringLiteral("Receita Saúde"),
                QStringLiteral("Não foi possível guardar o código da ocupação:\n") + erro);
        atualizarTabela();
    });
    connect(m_periodo, &QComboBox::currentIndexChanged, this, &ReciboSaudeDialog::aplicarPeriodo);
    for (QDateEdit* d : { m_de, m_ate }) {
        // A date edited by hand no longer matches a preset, so the combo goes to "Escolher as
        // datas". The blocker lives in the inner braces, and the combo can emit again before the
        // reload starts.
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (m_atualizando)
                return;
            {
                const QSignalBlocker bloqueio(m_periodo);
                m_periodo->setCurrentIndex(4);
            }
            atualizarTabela();
        });
    }
    connect(m_paciente, &QComboBox::currentIndexChanged, this, [this] { atualizarTabela(); });
    connect(m_mostrarExportados, &QCheckBox::toggled, this, [this] { atualizarTabela(); });
    // Marks live in the first column, so changes to other cells cannot alter the count. The flag
    // keeps the summary from being recomputed over a half-filled table.
    connect(m_tabela, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_atualizando && item && item->tableWidget() && item->column() == ColData)
            atualizarResumo();
    });
    connect(marcar, &QPushButton::clicked, this, [this] { marcarNaoExportados(); });
    connect(m_gerar, &QPushButton::clicked, this, [this] { gerarArquivo(); });
    connect(ecac, &QPushButton::clicked, this, [this] { abrirECac(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

// Does not move the combo itself, so a direct call changes the dates and leaves the preset shown
// as it was.
void ReciboSaudeDialog::aplicarPeriodo(int indice)
{
    const QDate hoje = Relogio::hoje();
    const QDate inicioDoMes(hoje.year(), hoje.month(), 1);
    QDate de;
    QDate ate;
    switch (indice) {
    case 0:
        de = ate = hoje;
        break;
    case 1:
        // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday (3) goes back 2 days to
        // Monday, and 6 days on is Sunday.
        de = hoje.addDays(-(hoje.dayOfWeek() - 1));
        ate = de.addDays(6);
        break;
    case 2:
        de = inicioDoMes;
        // The day before the first of the next month gives the right length for any month: 1
        // February 2024 goes to 1 March and back to 29 February.
        ate = inicioDoMes.addMonths(1).addDays(-1);
        break;
    case 3:
        // In January this crosses into the year before: from 1 January it gives 1 to 31 December.
        de = inicioDoMes.addMonths(-1);
        ate = inicioDoMes.addDays(-1);
        break;
    default:
        return;
    }
    // Without the flag each setDate would reload the table, the first time with a new start and an
    // old end, and would switch the combo to "Escolher as datas".
    m_atualizando = true;
    m_de->setDate(de);
    m_ate->setDate(ate);
    m_atualizando = false;
    atualizarTabela();
}

// Each reload builds the rows anew, so marks changed by hand are lost and go back to the defaults
// set below.
void ReciboSaudeDialog::atualizarTabela()
{
    m_atualizando = true;
    QDate de = m_de->date();
    QDate ate = m_ate->date();
    // carregarPagamentos needs the earlier date first. The swap touches the local copies and
    // leaves the fields as the user typed them.
    if (ate < de)
        std::swap(de, ate);
    m_lista = ReciboSaudeDados::carregarPagamentos(de, ate, m_paciente->currentData().toInt());

    m_tabela->setRowCount(0);
    const bool mostrarExportados = m_mostrarExportados->isChecked();
    for (int i = 0; i < m_lista.size(); ++i) {
        const ReciboSaudeDados::PagamentoRecibo& p = m_lista.at(i);
        const bool exportado = !p.exportadoEm.isEmpty();
        if (exportado && !mostrarExportados)
            continue;
        const int linha = m_tabela->rowCount();
        m_tabela->insertRow(linha);

        auto* data = new QTableWidgetItem(p.data.toString(kFormatoData));
        // The index into m_lista, not the row number, since hidden exported payments leave gaps:
        // with three payments and the second one hidden, rows 0 and 1 hold 0 and 2.
        data->setData(Qt::UserRole, i);
        const QString aviso = avisoDoPagamento(p);
        // Never exported payments start marked. Exported ones start unmarked but keep their box,
        // so they can be put into a file again. A row with a warning gets no check state and
        // therefore no box.
        if (aviso.isEmpty())
            data->setCheckState(exportado ? Qt::Unchecked : Qt::Checked);
        else
            data->setFlags(data->flags() & ~Qt::ItemIsUserCheckable);
        m_tabela->setItem(linha, ColData, data);
        m_tabela->setItem(linha, ColPaciente, new QTableWidgetItem(p.nome));
        auto* valor = new QTableWidgetItem(Fmt::centavosParaValor(Pagamentos::centavos(p.valor)));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_tabela->setItem(linha, ColValor, valor);
        auto* pagador = new QTableWidgetItem(formatarCpf(p.cpfPagador));
        // The paragraph tag makes the tooltip rich text, which Qt wraps when long; the name is
        // escaped so that a "<" or "&" in it shows as typed.
        if (p.nomePagador != p.nome)
            pagador->setToolTip(QStringLiteral("<p>Pago por %1 (responsável, no cadastro do paciente)</p>")
                                    .arg(p.nomePagador.toHtmlEscaped()));
        m_tabela->setItem(linha, ColPagador, pagador);
        m_tabela->setItem(linha, ColCpfPaciente, new QTableWidgetItem(formatarCpf(p.cpfPaciente)));
        m_tabela->setItem(linha, ColDescricao, new QTableWidgetItem(p.descricao));
        // A warning wins over the export state: a payment exported earlier whose patient now lacks
        // a valid CPF length shows the warning.
        m_tabela->setItem(linha, ColSituacao,
            new QTableWidgetItem(!aviso.isEmpty() ? aviso
                    : exportado                   ? situacaoExportada(p.exportadoEm)
                                                  : QStringLiteral("Pronto")));
    }
    m_atualizando = false;
    atualizarResumo();
}

void ReciboSaudeDialog::atualizarResumo()
{
    int marcadosNaTabela = 0;
    int bloqueados = 0;
    // Summed in whole cents, so that adding many amounts gathers no floating-point error: 150.00
    // and 80.50 give 15000 + 8050 = 23050.
    qint64 soma = 0;
    for (int linha = 0; linha < m_tabela->rowCount(); ++linha) {
        const QTableWidgetItem* item = m_tabela->item(linha, ColData);
        const int indice = item ? item->data(Qt::UserRole).toInt() : -1;
        if (!item || indice < 0 || indice >= m_lista.size())
            continue;
        if (!marcavel(item))
            ++bloqueados;
        else if (item->checkState() == Qt::Checked) {
            ++marcadosNaTabela;
            soma += Pagamentos::centavos(m_lista.at(indice).valor);
        }
    }
    QString texto = QStringLiteral("%1 pagamento(s) no período. Marcados para o arquivo: %2 (R$ %3).")
                        .arg(m_tabela->rowCount())
                        .arg(marcadosNaTabela)
                        .arg(Fmt::centavosParaValor(soma));
    if (bloqueados > 0)
        texto
            += QStringLiteral("  ⚠ %1 sem CPF: corrija o cadastro do paciente para incluir.").arg(bloqueados);
    m_resumo->setText(texto);
    m_gerar->setEnabled(marcadosNaTabela > 0);
}

void ReciboSaudeDialog::marcarNaoExportados()
{
    // Each setCheckState emits itemChanged; unsilenced, a table of 200 rows could be recounted up
    // to 200 times.
    m_atualizando = true;
    for (int linha = 0; linha < m_tabela->rowCount(); ++linha) {
        QTableWidgetItem* item = m_tabela->item(linha, ColData);
        // Setting a check state on a row with a warning would draw a box on a payment that cannot
        // go into the file.
        if (!marcavel(item))
            continue;
        const int indice = item->data(Qt::UserRole).toInt();
        if (indice < 0 || indice >= m_lista.size())
            continue;
        item->setCheckState(m_lista.at(indice).exportadoEm.isEmpty() ? Qt::Checked : Qt::Unchecked);
    }
    m_atualizando = false;
    atualizarResumo();
}

void ReciboSaudeDialog::abrirECac()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kEnderecoECac)));
}

QString ReciboSaudeDialog::formatarCpf(const QString& cpf)
{
    // Punctuation is dropped before counting, so a CPF already formatted comes out the same.
    const QString d = ReciboSaudeDados::soDigitos(cpf);
    if (d.size() != 11)
        return cpf;
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

// Returns copies, so the result stays valid if the table is reloaded while the caller works with
// it.
QList<ReciboSaudeDados::PagamentoRecibo> ReciboSaudeDialog::marcados() const
{
    QList<ReciboSaudeDados::PagamentoRecibo> r;
    for (int linha = 0; linha < m_tabela->rowCount(); ++linha) {
        const QTableWidgetItem* item = m_tabela->item(linha, ColData);
        if (!marcavel(item) || item->checkState() != Qt::Checked)
            continue;
        const int indice = item->data(Qt::UserRole).toInt();
        if (indice >= 0 && indice < m_lista.size())
            r << m_lista.at(indice);
    }
    return r;
}
