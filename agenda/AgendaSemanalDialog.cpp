/*
 * Shows one patient's weekly appointments in a table and edits them through a form, with
 * AgendaSemanalDados doing the checks and the writes. agendar and alterar turn the form into an
 * appointment with lerFormulario and hand it to gravar, which saves it and has carregar reload the
 * table with the stored row selected. That selection runs mostrarSelecionado, which fills the form
 * from the row. m_retrato is the form's snapshot, renewed by carregar, escolherHorario and
 * mostrarSelecionado, and done compares it with the present form before closing. The pointers
 * given by selecionado lead into m_horarios and last only until the next carregar.
 */
#include "agenda/AgendaSemanalDialog.h"

#include "agenda/TabelaAgenda.h"
#include "app/Relogio.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/CaixaNomes.h"
#include "ui/Fmt.h"
#include "ui/PerguntaDescartar.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Agenda Semanal");

// The number is first written with a point and two decimals, 150 as "150.00", and Fmt then turns
// that into the form's notation.
QString dinheiro(double valor)
{
    return Fmt::numeroParaValor(QString::number(valor, 'f', 2));
}

QPushButton* botao(const QString& texto, const char* nome, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter in a field could press
    // one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

AgendaSemanalDialog::AgendaSemanalDialog(const QVariantMap& paciente, QWidget* parent)
    : QDialog(parent)
    , m_paciente(paciente)
{
    setWindowTitle(QStringLiteral("Agenda Semanal - ")
        + m_paciente.value(QStringLiteral("nome"), QStringLiteral("Paciente")).toString());
    DialogoNaTela::dimensionar(this, QSize(950, 420));

    m_tabela = TabelaAgenda::criar(
        { QStringLiteral("Dia"), QStringLiteral("Início"), QStringLiteral("Fim"),
            QStringLiteral("Atendimento"), QStringLiteral("Valor"), QStringLiteral("Frequência") },
        { 3 }, this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &AgendaSemanalDialog::mostrarSelecionado);

    m_dia = new QComboBox(this);
    m_dia->setObjectName(QStringLiteral("dia"));
    for (int d = 1; d <= 7; ++d)
        m_dia->addItem(Fmt::nomeDiaSemana(d), d);
    m_inicio = new QComboBox(this);
    m_inicio->setObjectName(QStringLiteral("inicio"));
    m_inicio->addItems(Fmt::opcoesHorario());
    // A long service description is elided rather than widening the form.
    auto* servicos = new CaixaNomes(this);
    m_atendimento = servicos;
    m_atendimento->setObjectName(QStringLiteral("atendimento"));
    m_servicos = AgendaSemanalDados::servicosAtivos();
    QList<ModeloEscolhas::Escolha> catalogo;
    // The entries are added in the order of m_servicos because servicoAtual uses the row of the
    // box as an index into that list.
    for (const AgendaSemanalDados::Servico& s : std::as_const(m_servicos))
        catalogo.append({ s.id, QStringLiteral("%1 (%2)").arg(s.descricao, s.tempo) });
    servicos->preencher(std::move(catalogo));
    m_atendimento->setCurrentIndex(-1);
    // Connected only after the box is filled and cleared: servicoEscolhido uses m_quinzena and
    // m_valor, which are created further down, and would otherwise be called while they are still
    // null.
    connect(m_atendimento, &QComboBox::currentIndexChanged, this, &AgendaSemanalDialog::servicoEscolhido);
    m_valor = new QLineEdit(this);
    m_valor->setObjectName(QStringLiteral("valor"));
    connect(m_valor, &QLineEdit::textChanged, this, [this] { Fmt::mascaraValor(m_valor, 9); });
    m_quinzena = new QComboBox(this);
    m_quinzena->setObjectName(QStringLiteral("quinzena"));
    m_quinzena->addItems({ QStringLiteral("esta semana"), QStringLiteral("próxima semana") });
    m_quinzena->setEnabled(false);
    m_quinzena->setToolTip(QStringLiteral("Semana da primeira sessão de um atendimento quatorzenal"));

    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Dia da semana:"), m_dia);
    formulario->addRow(QStringLiteral("Início:"), m_inicio);
    formulario->addRow(QStringLiteral("Atendimento:"), m_atendimento);
    formulario->addRow(QStringLiteral("Valor (R$):"), m_valor);
    formulario->addRow(QStringLiteral("Primeira sessão:"), m_quinzena);

    QPushButton* agendar = botao(QStringLiteral("Agendar"), "agendar", this);
    QPushButton* alterar = botao(QStringLiteral("Alterar"), "alterar", this);
    QPushButton* excluir = botao(QStringLiteral("Excluir"), "excluir", this);
    QPushButton* fechar = botao(QStringLiteral("Fechar"), "fechar", this);
    connect(agendar, &QPushButton::clicked, this, &AgendaSemanalDialog::agendar);
    connect(alterar, &QPushButton::clicked, this, &AgendaSemanalDialog::alterar);
    connect(excluir, &QPushButton::clicked, this, &AgendaSemanalDialog::excluir);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* botoes = new QVBoxLayout;
    for (QPushButton* b : { agendar, alterar, excluir })
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(fechar);

    auto* baixo = new QHBoxLayout;
    baixo->addLayout(formulario, 1);
    baixo->addLayout(botoes);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabela, 1);
    layout->addLayout(baixo);

    // Has to come after all the widgets exist, since it takes the form's first snapshot and a
    // selection in the table writes to every field.
    carregar();
    m_dia->setFocus();
}

void AgendaSemanalDialog::carregar(int selecionar)
{
    const int idPaciente = m_paciente.value(QStringLiteral("id"), -1).toInt();
    // A patient record without an id gives -1 and an empty table, without a query.
    m_horarios = idPaciente >= 0 ? AgendaSemanalDados::listar(idPaciente) : QList<Agenda::HorarioSemanal>();
    const QDate hoje = Relogio::hoje();
    TabelaAgenda::limpar(m_tabela, m_horarios.size());
    for (int i = 0; i < m_horarios.size(); ++i) {
        const Agenda::HorarioSemanal& h = m_horarios[i];
        // The first cell carries the appointment's id, which is how a selected row is traced back
        // to its entry in m_horarios.
        TabelaAgenda::definir(m_tabela, i, 0, Fmt::nomeDiaSemana(h.diaDaSemana), h.id);
        TabelaAgenda::definir(m_tabela, i, 1, h.inicio);
        TabelaAgenda::definir(m_tabela, i, 2, h.fim);
        TabelaAgenda::definir(m_tabela, i, 3, h.descricao);
        TabelaAgenda::definir(m_tabela, i, 4, dinheiro(h.valor));
        TabelaAgenda::definir(m_tabela, i, 5, AgendaSemanalDados::textoFrequencia(h, hoje));
    }
    TabelaAgenda::selecionar(m_tabela, selecionar);
    // Taken after the selection, which may have refilled the form. Whatever the form holds at this
    // point counts as unchanged from now on.
    m_retrato = PerguntaDescartar::retrato(this);
}

void AgendaSemanalDialog::escolherHorario(int dia, const QString& inicio)
{
    // A weekday or time that is not in its list falls back to the first entry. The new snapshot
    // keeps this prefilled slot from counting as an edit when the dialog is closed.
    m_dia->setCurrentIndex(std::max(0, m_dia->findData(dia)));
    m_inicio->setCurrentIndex(std::max(0, m_inicio->findText(inicio)));
    m_retrato = PerguntaDescartar::retrato(this);
}

void AgendaSemanalDialog::done(int resultado)
{
    // accept() and reject() both end here, so one question covers every way of closing. When the
    // answer is no, QDialog::done is not called and the dialog stays open with the form intact.
    if (PerguntaDescartar::podeFechar(this, kTitulo, PerguntaDescartar::retrato(this) != m_retrato))
        QDialog::done(resultado);
}

const AgendaSemanalDados::Servico* AgendaSemanalDialog::servicoAtual() const
{
    const int i = m_atendimento->currentIndex();
    return i >= 0 && i < m_servicos.size() ? &m_servicos[i] : nullptr;
}

void AgendaSemanalDialog::servicoEscolhido()
{
    // Choosing a service replaces the price with the one in the catalogue, even if another had
    // been typed. With no service chosen the price stays as it is and the choice of first week is
    // disabled.
    const AgendaSemanalDados::Servico* s = servicoAtual();
    m_quinzena->setEnabled(s && s->quatorzenal());
    if (s)
        m_valor->setText(dinheiro(s->valor));
}

const Agenda::HorarioSemanal* AgendaSemanalDialog::selecionado() const
{
    const int id = TabelaAgenda::idSelecionado(m_tabela);
    for (const Agenda::HorarioSemanal& h : m_horarios)
        if (h.id >= 0 && h.id == id)
            return &h;
    return nullptr;
}

void AgendaSemanalDialog::mostrarSelecionado()
{
    // When nothing is selected the form keeps its content, so what was typed survives the loss of
    // a selection.
    if (const Agenda::HorarioSemanal* escolhido = selecionado()) {
        const Agenda::HorarioSemanal& h = *escolhido;
        m_dia->setCurrentIndex(m_dia->findData(h.diaDaSemana));
        m_inicio->setCurrentIndex(qMax(0, m_inicio->findText(h.inicio)));
        // A service no longer offered leaves the choice empty, so it must be chosen again.
        m_atendimento->setCurrentIndex(m_atendimento->findData(h.idAtendimento));
        // Must follow the choice of service, whose signal puts in the catalogue price. For a
        // service listed at 150 and agreed at 120, the field goes to 150 there and to 120 here.
        m_valor->setText(dinheiro(h.valor));
        const QDate hoje = Relogio::hoje();
        // Works out which first week reproduces the present cycle, because lerFormulario computes
        // the reference date anew from today. If the weekday is 3 days away but falls in an
        // off-week, proximaData gives 10 days, the two dates differ and "próxima semana" is
        // chosen, so saving without touching the box keeps the same on-weeks. A weekly appointment
        // gives equal dates and the first entry.
        const bool nestaSemana = AgendaSemanalDados::proximaData(h, hoje)
            == AgendaSemanalDados::referenciaQuatorzenal(h.diaDaSemana, hoje, false);
        m_quinzena->setCurrentIndex(nestaSemana ? 0 : 1);
        m_retrato = PerguntaDescartar::retrato(this);
    }
}

bool AgendaSemanalDialog::lerFormulario(int id, Agenda::HorarioSemanal* h)
{
    const AgendaSemanalDados::Servico* s = servicoAtual();
    if (!s) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Escolha o atendimento."));
        return false;
    }
    bool ok = false;
    const double valor = Fmt::valorParaNumero(m_valor->text(), &ok).toDouble();
    if (!ok) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Informe um valor válido, como 150,00."));
        return false;
    }
    // `h` is touched only once the service and the price have passed. The patient's name, the
    // description, the duration and the end are left for salvar to fill in.
    h->id = id;
    h->idPaciente = m_paciente.value(QStringLiteral("id"), -1).toInt();
    h->diaDaSemana = m_dia->currentData().toInt();
    h->inicio = m_inicio->currentText();
    h->idAtendimento = s->id;
    h->valor = valor;
    h->dataReferencia = s->quatorzenal() ? AgendaSemanalDados::referenciaQuatorzenal(
                            h->diaDaSemana, Relogio::hoje(), m_quinzena->currentIndex() == 1)
                                               .toString(Qt::ISODate)
                                         : QString();
    return true;
}

// Works on its own copy of the appointment, in which salvar puts the new id that carregar then
// selects. After a refusal nothing is reloaded, so the form still shows what the user entered and
// can be corrected.
void AgendaSemanalDialog::gravar(Agenda::HorarioSemanal h)
{
    QString erro;
    if (!AgendaSemanalDados::salvar(h, &erro)) {
        Caixa::aviso(this, kTitulo, erro);
        return;
    }
    carregar(h.id);
}

void AgendaSemanalDialog::agendar()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    // The id of -1 makes salvar insert a new row, even while an existing appointment is selected.
    Agenda::HorarioSemanal h;
    if (lerFormulario(-1, &h))
        gravar(h);
}

void AgendaSemanalDialog::alterar()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    // Looked up after the question above, so the pointer is not held while that is open.
    const Agenda::HorarioSemanal* escolhido = selecionado();
    if (!escolhido) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Selecione o agendamento a alterar."));
        return;
    }
    Agenda::HorarioSemanal h;
    if (lerFormulario(escolhido->id, &h))
        gravar(h);
}

void AgendaSemanalDialog::excluir()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    const Agenda::HorarioSemanal* escolhido = selecionado();
    if (!escolhido) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Selecione o agendamento a excluir."));
        return;
    }
    // Copied before the question so that the deletion does not depend on a pointer into
    // m_horarios.
    const int id = escolhido->id;
    if (!Caixa::perguntar(this, QStringLiteral("Excluir agendamento"),
            QStringLiteral("Excluir o agendamento de %1 às %2?")
                .arg(Fmt::nomeDiaSemana(escolhido->diaDaSemana), escolhido->inicio)))
        return;
    QString erro;
    if (!AgendaSemanalDados::excluir(id, &erro))
        Caixa::aviso(this, kTitulo, erro);
    // Reloads after a failure too, so an appointment that no longer exists in the database also
    // leaves the table. No row is selected afterwards.
    carregar();
}
