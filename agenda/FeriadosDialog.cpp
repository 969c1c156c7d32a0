/*
 * Shows two tabs, the holidays of a chosen year and the periods without attendance, and writes
 * each change as soon as it is made. Every write first passes Sessao::confirmarAlteracao, then
 * goes to FeriadosCadastro, and a refusal is shown with the text that comes back. The tables are
 * refilled from the database rather than patched, and each row carries its record's id in the
 * first column, which is how selection and ticking find the record.
 */
#include "agenda/FeriadosDialog.h"

#include "agenda/Feriados.h"
#include "agenda/FeriadosCadastro.h"
#include "agenda/TabelaAgenda.h"
#include "app/Relogio.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/Fmt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Feriados e dias sem atendimento");
// Must match the place of "Ativo" in the header list of criarAbaFeriados; both filling the table
// and feriadoMarcado use it.
constexpr int kColunaAtivo = 3;

// An invalid date gives an empty text, so a holiday that cannot be placed in the year shows a
// blank cell.
QString dataBr(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QPushButton* botao(const QString& texto, const char* nome, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them, even the one that closes the dialog.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* campo(const char* nome, const QString& dica, QWidget* pai)
{
    auto* c = new QLineEdit(pai);
    c->setObjectName(QLatin1String(nome));
    c->setPlaceholderText(dica);
    return c;
}

} // namespace

FeriadosDialog::FeriadosDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(kTitulo);
    DialogoNaTela::dimensionar(this, QSize(760, 480));
    auto* abas = new QTabWidget(this);
    // Both tabs must be built before the lists are loaded below, since building them creates the
    // tables and the year label that loading fills.
    abas->addTab(criarAbaFeriados(), QStringLiteral("Feriados"));
    abas->addTab(criarAbaPeriodos(), QStringLiteral("Dias sem atendimento"));
    auto* fechar = botao(QStringLiteral("Fechar"), "fechar", this);
    // Nothing is pending at this point, as each change was saved when made, so closing needs no
    // question.
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(abas, 1);
    layout->addWidget(fechar, 0, Qt::AlignRight);
    carregarFeriados();
    carregarPeriodos();
    m_nomeFeriado->setFocus();
}

QWidget* FeriadosDialog::criarAbaFeriados()
{
    auto* aba = new QWidget(this);
    // Starts at the current year by the program's own clock; the list is not loaded until the
    // constructor has both tabs.
    m_ano = Relogio::hoje().year();
    auto* anterior = botao(QStringLiteral("◀ Ano anterior"), "anoAnterior", aba);
    auto* proximo = botao(QStringLiteral("Próximo ano ▶"), "proximoAno", aba);
    m_rotuloAno = new QLabel(aba);
    m_rotuloAno->setObjectName(QStringLiteral("ano"));
    m_rotuloAno->setAlignment(Qt::AlignCenter);
    m_rotuloAno->setMinimumWidth(60);
    connect(anterior, &QPushButton::clicked, this, [this] { mudarAno(-1); });
    connect(proximo, &QPushButton::clicked, this, [this] { mudarAno(1); });
    auto* anos = new QHBoxLayout;
    anos->addStretch();
    anos->addWidget(anterior);
    anos->addWidget(m_rotuloAno);
    anos->addWidget(proximo);
    anos->addStretch();

    // The second header is left blank because carregarFeriados writes it with the year, as in
    // "Data em 2025".
    m_feriados = TabelaAgenda::criar(
        { QStringLiteral("Feriado"), QString(), QStringLiteral("Tipo"), QStringLiteral("Ativo") }, { 0 },
        aba);
    m_feriados->setObjectName(QStringLiteral("feriados"));
    // itemChanged also fires for changes made by code, which is why carregarFeriados blocks the
    // table's signals while filling it.
    connect(m_feriados, &QTableWidget::itemChanged, this, &FeriadosDialog::feriadoMarcado);

    m_nomeFeriado = campo("nomeFeriado", QStringLiteral("Nome do feriado"), aba);
    // The same limit as the cut in FeriadosCadastro::adicionarFeriado, so what is typed is not
    // shortened on saving.
    m_nomeFeriado->setMaxLength(80);
    m_diaFeriado = campo("diaFeriado", QStringLiteral("DD/MM"), aba);
    connect(m_diaFeriado, &QLineEdit::textChanged, this, [this] { Fmt::mascaraDiaMes(m_diaFeriado); });
    m_diaFeriado->setMaximumWidth(80);
    auto* adicionar = botao(QStringLiteral("Adicionar"), "adicionarFeriado", aba);
    auto* excluir = botao(QStringLiteral("Excluir"), "excluirFeriado", aba);
    connect(adicionar, &QPushButton::clicked, this, &FeriadosDialog::adicionarFeriado);
    connect(excluir, &QPushButton::clicked, this, &FeriadosDialog::excluirFeriado);

    auto* novo = new QHBoxLayout;
    novo->addWidget(m_nomeFeriado, 1);
    novo->addWidget(m_diaFeriado);
    novo->addWidget(adicionar);
    novo->addStretch();
    novo->addWidget(excluir);
    auto* layout = new QVBoxLayout(aba);
    layout->addWidget(
        new QLabel(QStringLiteral("Desmarque um feriado para atender nesse dia. Os feriados próprios "
                                  "valem todos os anos."),
            aba));
    layout->addLayout(anos);
    layout->addWidget(m_feriados, 1);
    layout->addLayout(novo);
    return aba;
}

QWidget* FeriadosDialog::criarAbaPeriodos()
{
    auto* aba = new QWidget(this);
    m_periodos = TabelaAgenda::criar(
        { QStringLiteral("Início"), QStringLiteral("Fim"), QStringLiteral("Motivo") }, { 2 }, aba);
    m_periodos->setObjectName(QStringLiteral("periodos"));

    m_inicio = campo("inicioPeriodo", QStringLiteral("dd/mm/aaaa"), aba);
    m_fim = campo("fimPeriodo", QStringLiteral("dd/mm/aaaa"), aba);
    for (QLineEdit* data : { m_inicio, m_fim }) {
        data->setMaximumWidth(110);
        // The pointer is captured by value: the loop variable is gone by the time the text
        // changes. The mask comes first, so the date is judged in its final form.
        connect(data, &QLineEdit::textChanged, this, [data] {
            Fmt::mascaraData(data);
            Fmt::marcarDataInvalida(data);
        });
    }
    m_motivo = campo("motivoPeriodo", QStringLiteral("Motivo (férias, congresso...)"), aba);
    // Equal to the cut in FeriadosCadastro::adicionarPeriodo, so the reason is stored as typed
    // apart from spaces at the ends.
    m_motivo->setMaxLength(120);
    auto* adicionar = botao(QStringLiteral("Adicionar"), "adicionarPeriodo", aba);
    auto* excluir = botao(QStringLiteral("Excluir"), "excluirPeriodo", aba);
    connect(adicionar, &QPushButton::clicked, this, &FeriadosDialog::adicionarPeriodo);
    connect(excluir, &QPushButton::clicked, this, &FeriadosDialog::excluirPeriodo);

    auto* novo = new QHBoxLayout;
    novo->addWidget(new QLabel(QStringLiteral("De"), aba));
    novo->addWidget(m_inicio);
    novo->addWidget(new QLabel(QStringLiteral("até"), aba));
    novo->addWidget(m_fim);
    novo->addWidget(m_motivo, 1);
    novo->addWidget(adicionar);
    novo->addWidget(excluir);
    auto* layout = new QVBoxLayout(aba);
    layout->addWidget(m_periodos, 1);
    layout->addLayout(novo);
    return aba;
}

void FeriadosDialog::mudarAno(int passo)
{
    // The id is kept rather than the row, because movable holidays change place in the date order
    // from one year to the next.
    const int id = TabelaAgenda::idSelecionado(m_feriados);
    m_ano += passo;
    carregarFeriados();
    TabelaAgenda::selecionar(m_feriados, id);
}

// Refills the table for m_ano. The list comes sorted for that year, so rows are not in a fixed
// order and callers that want to keep the selection must restore it by id.
void FeriadosDialog::carregarFeriados()
{
    const int ano = m_ano;
    m_rotuloAno->setText(QString::number(ano));
    m_feriados->horizontalHeaderItem(1)->setText(QStringLiteral("Data em %1").arg(ano));
    const QList<FeriadosCadastro::Feriado> lista = FeriadosCadastro::feriados(ano);
    // Filling the list must not read as the professional ticking boxes.
    const QSignalBlocker bloqueio(m_feriados);
    TabelaAgenda::limpar(m_feriados, lista.size());
    for (int i = 0; i < lista.size(); ++i) {
        const FeriadosCadastro::Feriado& f = lista[i];
        // The id travels with column 0, where feriadoMarcado reads it back.
        TabelaAgenda::definir(m_feriados, i, 0, f.nome, f.id);
        // Worked out for the year shown: a fixed holiday keeps its day and month, a movable one
        // follows Easter.
        TabelaAgenda::definir(m_feriados, i, 1, dataBr(Feriados::dataNoAno(f.codigo, f.dia, f.mes, ano)));
        TabelaAgenda::definir(
            m_feriados, i, 2, f.nacional ? QStringLiteral("Nacional") : QStringLiteral("Próprio"));
        QTableWidgetItem* ativo = TabelaAgenda::definir(m_feriados, i, kColunaAtivo, QString());
        // Without ItemIsEditable the cell can be ticked but not typed in.
        ativo->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        ativo->setCheckState(f.ativo ? Qt::Checked : Qt::Unchecked);
    }
}

// Needs no signal blocker, unlike the holidays, because no slot listens to changes in this table.
void FeriadosDialog::carregarPeriodos()
{
    const QList<FeriadosCadastro::Periodo> lista = FeriadosCadastro::periodos();
    TabelaAgenda::limpar(m_periodos, lista.size());
    for (int i = 0; i < lista.size(); ++i) {
        const FeriadosCadastro::Periodo& p = lista[i];
        TabelaAgenda::definir(m_periodos, i, 0, dataBr(p.inicio), p.id);
        TabelaAgenda::definir(m_periodos, i, 1, dataBr(p.fim));
        TabelaAgenda::definir(m_periodos, i, 2, p.motivo);
    }
}

void FeriadosDialog::feriadoMarcado(QTableWidgetItem* item)
{
    // Changes in other columns are not ticks and must not reach the database.
    if (item->column() != kColunaAtivo)
        return;
    const QTableWidgetItem* primeiro = m_feriados->item(item->row(), 0);
    // The ticked cell has no id of its own, so it is taken from the first cell of the same row.
    const int id = primeiro ? primeiro->data(Qt::UserRole).toInt() : -1;
    const bool ativo = item->checkState() == Qt::Checked;
    QString erro;
    // When the change is not confirmed, the second half is not evaluated: nothing is written, no
    // notice appears, and the reload below puts the box back.
    if (Sessao::confirmarAlteracao(this) && !FeriadosCadastro::ativarFeriado(id, ativo, &erro))
        Caixa::aviso(this, kTitulo, erro);
    // Either way the list is read again, so a refused change shows the box as
    // it was; on the next turn, since `item` is still inside its own change.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            // Only the id is captured, not `item`, as refilling the table replaces its cells.
            carregarFeriados();
            TabelaAgenda::selecionar(m_feriados, id);
        },
        Qt::QueuedConnection);
}

void FeriadosDialog::adicionarFeriado()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    QString texto;
    const QString diaMes = m_diaFeriado->text();
    // The fixed positions used below depend on this check: "07/09" gives day 7 from the first two
    // characters and month 9 from the two after the slash.
    if (!Fmt::diaMesValido(diaMes, &texto)) {
        Caixa::aviso(this, kTitulo, texto);
        return;
    }
    QString erro;
    if (!FeriadosCadastro::adicionarFeriado(
            m_nomeFeriado->text(), diaMes.left(2).toInt(), diaMes.mid(3, 2).toInt(), &erro)) {
        // The fields keep their text after a refusal, so it can be corrected; they are cleared
        // only after a successful write.
        Caixa::aviso(this, kTitulo, erro);
        return;
    }
    m_nomeFeriado->clear();
    m_diaFeriado->clear();
    carregarFeriados();
}

void FeriadosDialog::excluirFeriado()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    const int id = TabelaAgenda::idSelecionado(m_feriados);
    // A negative id means no row is selected; leaving here also guarantees a real row for the
    // lookups that follow.
    if (id < 0) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Selecione o feriado a excluir."));
        return;
    }
    const int linha = TabelaAgenda::linhaSelecionada(m_feriados);
    const QTableWidgetItem* nome = m_feriados->item(linha, 0);
    const QTableWidgetItem* tipo = m_feriados->item(linha, 2);
    // National holidays are refused below; asking first would only add a click.
    if (tipo && tipo->text() == QLatin1String("Próprio")
        && !Caixa::perguntar(
            this, kTitulo, QStringLiteral("Excluir o feriado %1?").arg(nome ? nome->text() : QString())))
        return;
    QString erro;
    if (!FeriadosCadastro::excluirFeriado(id, &erro))
        Caixa::aviso(this, kTitulo, erro);
    // Reloaded after a failure too, since the holiday may no longer exist and the list should show
    // what is stored.
    carregarFeriados();
}

void FeriadosDialog::adicionarPeriodo()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    QString erro;
    // A text that is empty or incomplete, such as "10/03", parses to an invalid date, which
    // adicionarPeriodo refuses with its own message; no separate check is needed here.
    if (!FeriadosCadastro::adicionarPeriodo(QDate::fromString(m_inicio->text(), QStringLiteral("dd/MM/yyyy")),
            QDate::fromString(m_fim->text(), QStringLiteral("dd/MM/yyyy")), m_motivo->text(), &erro)) {
        Caixa::aviso(this, kTitulo, erro);
        return;
    }
    m_inicio->clear();
    m_fim->clear();
    m_motivo->clear();
    // Read again instead of adding a row, so the new period lands in its place by start date.
    carregarPeriodos();
}

void FeriadosDialog::excluirPeriodo()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    const int id = TabelaAgenda::idSelecionado(m_periodos);
    if (id < 0) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Selecione o período a excluir."));
        return;
    }
    const int linha = TabelaAgenda::linhaSelecionada(m_periodos);
    // The question quotes the dates from the table, because the period itself is not kept once the
    // row is filled. A selected row has both cells, as carregarPeriodos sets them together.
    if (!Caixa::perguntar(this, kTitulo,
            QStringLiteral("Excluir o período de %1 a %2?")
                .arg(m_periodos->item(linha, 0)->text(), m_periodos->item(linha, 1)->text())))
        return;
    QString erro;
    if (!FeriadosCadastro::excluirPeriodo(id, &erro))
        Caixa::aviso(this, kTitulo, erro);
    // After a failure the reload also removes a row whose period was already gone.
    carregarPeriodos();
}
