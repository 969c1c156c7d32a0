/*
 * Shows one day of the agenda as a table and lets the user mark, fit in, cancel, restore, close
 * and reopen, handing each change to `AgendaDiaDados`. `m_dia` is the day in memory: `carregar`
 * replaces it with a fresh read, fills the table from it and sets the buttons, and the actions act
 * on the row `selecionada` finds in it. Changes to the agenda ask `Sessao::confirmarAlteracao`
 * first and, once attempted, read the day again whether they succeeded or not. Confirmation
 * requests run apart from this: they end in a callback that may arrive after the page is gone.
 */
#include "agenda/AgendaDiaView.h"

#include "agenda/EncaixeDialog.h"
#include "agenda/TabelaAgenda.h"
#include "app/Relogio.h"
#include "records/ProntuarioEntradaDialog.h"
#include "reminders/Confirmacoes.h"
#include "reminders/PedirConfirmacao.h"
#include "reminders/RecusasEnvio.h"
#include "reminders/RegistroEnvios.h"
#include "server/Sessao.h"
#include "ui/Botao.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"
#include "ui/Fmt.h"
#include "ui/TituloPagina.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using AgendaDiaDados::Linha;
using Tipo = Agenda::HorarioDia::Tipo;

const QString kTitulo = QStringLiteral("Agenda do Dia");
const QString kDicaPedirConfirmacao
    = QStringLiteral("Envia agora ao paciente o lembrete desta consulta com o pedido de confirmação");
const QString kDicaFecharDia
    = QStringLiteral("Registra as consultas do dia; as que não foram marcadas contam como comparecimento");
// Positions in the header list given to `TabelaAgenda::criar`; 0 and 1, the start and the end, are
// written as plain numbers in `carregar`. Moving a heading means changing these with it, or values
// land under the wrong title.
constexpr int kColunaPaciente = 2;
constexpr int kColunaAtendimento = 3;
constexpr int kColunaValor = 4;
constexpr int kColunaSituacao = 5;
constexpr int kColunaConfirmacao = 6;

// `QString::number` gives two decimals with a point whatever the locale (150 becomes "150.00"),
// and `Fmt` turns that into the text shown.
QString dinheiro(double valor)
{
    return QStringLiteral("R$ ") + Fmt::numeroParaValor(QString::number(valor, 'f', 2));
}

// Attendance and charging are independent, so the two flags give four texts. "Não cobrar" keeps
// the attendance and only drops the charge: a row reading "Falta cobrada" becomes "Faltou", and
// one reading "Compareceu" becomes "Compareceu (sem cobrar)".
QString textoMarca(const AgendaDiaDados::Marca& m)
{
    if (m.compareceu)
        return m.cobrar ? QStringLiteral("Compareceu") : QStringLiteral("Compareceu (sem cobrar)");
    return m.cobrar ? QStringLiteral("Falta cobrada") : QStringLiteral("Faltou");
}

// The text of the "Situação" column. In weekly and fit-in rows a mark takes precedence over the
// booking, so "Agendada" and "Encaixe" appear only while nothing is marked; a cancelled slot
// speaks of its rescheduling instead.
QString situacao(const Linha& l)
{
    // Tested before the slot's type, because this row exists only for its mark: no appointment of
    // that patient stands at that time, and the type would say nothing of what was recorded.
    if (l.avulsa)
        return textoMarca(l.marca) + QStringLiteral(" (sem consulta na agenda)");
    switch (l.horario.tipo()) {
    case Tipo::Livre:
        return QStringLiteral("Livre");
    case Tipo::Cancelado:
        if (l.horario.excecao.remarcar == 1)
            return QStringLiteral("Cancelada (a remarcar)");
        if (l.horario.excecao.remarcar == 2)
            return QStringLiteral("Cancelada (remarcada para %1)").arg(l.horario.excecao.remarcadaPara);
        return QStringLiteral("Cancelada");
    case Tipo::Encaixe:
        return l.marcada() ? textoMarca(l.marca) : QStringLiteral("Encaixe");
    // Leaves the switch for the common return below. With each type named and no `default`, a
    // compiler can warn when a new type is added and not handled here.
    case Tipo::Consulta:
        break;
    }
    return l.marcada() ? textoMarca(l.marca) : QStringLiteral("Agendada");
}

// The question before closing a day without attendance that still has
// bookings: the day and its reason, and what closing it would charge.
QString perguntaSemAtendimento(const AgendaDiaDados::Dia& dia, const AgendaDiaDados::PreviaFechamento& previa)
{
    const QString data = dia.data.toString(QStringLiteral("dd/MM/yyyy"));
    const QString consultas = previa.consultas == 1 ? QStringLiteral("1 consulta")
                                                    : QStringLiteral("%1 consultas").arg(previa.consultas);
    QString cobranca;
    // The wording follows the number charged, not the number booked: 3 appointments of which 1 is
    // marked as not charged read "3 consultas" and "2 sessões", with "tivessem" agreeing with the
    // 2.
    if (previa.cobradas == 0)
        cobranca = QStringLiteral("Nenhuma sessão seria cobrada.");
    else
        cobranca = QStringLiteral("Fechar o dia cobra %1 como se %2 acontecido; para não cobrar, cancele as "
                                  "consultas ou marque-as como \"Não cobrar\" antes de fechar.")
                       .arg(previa.cobradas == 1 ? QStringLiteral("1 sessão")
                                                 : QStringLiteral("%1 sessões").arg(previa.cobradas),
                           previa.cobradas == 1 ? QStringLiteral("tivesse") : QStringLiteral("tivessem"));
    // One `arg` call with all four texts replaces the markers in a single pass, so a percent sign
    // and digit inside the day's reason stay as they are. Chained calls would take them for
    // markers. %1, the date, is used twice.
    return QStringLiteral("%1 — %2\n\nEste dia não tem atendimento, mas ainda há %3 na agenda. %4\n\n"
                          "Fechar o dia %1 mesmo assim?")
        .arg(data, dia.semAtendimento.motivo, consultas, cobranca);
}

// The box's own hint measures the first and the last date of its range only;
// the longest weekday name ("segunda-feira") is wider than both, and a
// Monday would lose the end of its year.
void caberQualquerDia(QDateEdit* campo)
{
    // Applies the style to the field before it is measured; otherwise the font could still change
    // and the widths below would be those of another one.
    campo->ensurePolished();
    const QFontMetrics medidas = campo->fontMetrics();
    const auto largura = [&](const QDate& dia) {
        return medidas.horizontalAdvance(campo->locale().toString(dia, campo->displayFormat()));
    };
    // The width the box's hint already allows for. Only what the widest weekday needs beyond it is
    // added below: with 150 measured here, 170 for the widest day and a hint of 190, the minimum
    // becomes 210.
    const int medida = qMax(largura(campo->minimumDate()), largura(campo->maximumDate()));
    int maior = medida;
    // Seven dates in a row cover each weekday once, whichever day the range starts on. Starting
    // from `medida` keeps the difference from going below 0, so the field is never made narrower
    // than its hint.
    for (int i = 0; i < 7; ++i)
        maior = qMax(maior, largura(campo->minimumDate().addDays(i)));
    campo->setMinimumWidth(campo->sizeHint().width() + maior - medida);
}

} // namespace

// Builds the page and leaves it showing today. Signals are connected before the first read, so the
// order of the last steps matters.
AgendaDiaView::AgendaDiaView(QWidget* parent)
    : QWidget(parent)
{
    auto* anterior = new QPushButton(QStringLiteral("◀"), this);
    anterior->setToolTip(QStringLiteral("Dia anterior"));
    m_dataEdit = new QDateEdit(this);
    m_dataEdit->setObjectName(QStringLiteral("data"));
    m_dataEdit->setCalendarPopup(true);
    m_dataEdit->setDisplayFormat(QStringLiteral("dddd, dd/MM/yyyy"));
    m_dataEdit->setDateRange(QDate(2000, 1, 1), QDate(2100, 12, 31));
    // Must follow the display format and the date range, since it measures dates of that range
    // written in that format.
    caberQualquerDia(m_dataEdit);
    auto* proximo = new QPushButton(QStringLiteral("▶"), this);
    proximo->setToolTip(QStringLiteral("Próximo dia"));
    auto* hoje = new QPushButton(QStringLiteral("Hoje"), this);
    connect(anterior, &QPushButton::clicked, this, [this] { irPara(m_dia.data.addDays(-1)); });
    connect(proximo, &QPushButton::clicked, this, [this] { irPara(m_dia.data.addDays(1)); });
    connect(hoje, &QPushButton::clicked, this, [this] { irPara(Relogio::hoje()); });
    connect(m_dataEdit, &QDateEdit::dateChanged, this, &AgendaDiaView::irPara);

    // Holds the reason for a day without attendance and the notice of a closed day, one per line;
    // `carregar` hides it when there is neither. Plain text shows the reason literally, even if it
    // contains something like markup.
    m_aviso = new QLabel(this);
    m_aviso->setObjectName(QStringLiteral("aviso"));
    m_aviso->setTextFormat(Qt::PlainText);
    m_aviso->setWordWrap(true);

    m_tabela
        = TabelaAgenda::criar({ QStringLiteral("Início"), QStringLiteral("Fim"), QStringLiteral("Paciente"),
                                  QStringLiteral("Atendimento"), QStringLiteral("Valor"),
                                  QStringLiteral("Situação"), QStringLiteral("Confirmação") },
            { kColunaPaciente, kColunaAtendimento }, this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    // A day of free times only says nothing of the names to come.
    ColunasTabela::aguardarTexto(m_tabela, kColunaPaciente);
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &AgendaDiaView::atualizarBotoes);

    // Common setup of the action buttons. The object name lets a button be found by name, and
    // turning `autoDefault` off keeps Enter from pressing one of them when the page sits inside a
    // dialog.
    const auto botao = [this](const QString& texto, const char* nome) {
        QPushButton* b = Botao::comFolga(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        return b;
    };
    m_compareceu = botao(QStringLiteral("Compareceu"), "compareceu");
    m_faltou = botao(QStringLiteral("Faltou"), "faltou");
    m_faltaCobrada = botao(QStringLiteral("Falta cobrada"), "faltaCobrada");
    m_semCobrar = botao(QStringLiteral("Não cobrar"), "semCobrar");
    m_encaixar = botao(QStringLiteral("Encaixar"), "encaixar");
    m_cancelar = botao(QStringLiteral("Cancelar consulta"), "cancelar");
    m_restaurar = botao(QStringLiteral("Restaurar consulta"), "restaurar");
    m_removerEncaixe = botao(QStringLiteral("Remover encaixe"), "removerEncaixe");
    m_prontuario = botao(QStringLiteral("Prontuário"), "prontuario");
    m_pedirConfirmacao = botao(QStringLiteral("Pedir confirmação"), "pedirConfirmacao");
    m_fecharDia = botao(QStringLiteral("Fechar o Dia"), "fecharDia");
    m_reabrirDia = botao(QStringLiteral("Reabrir o Dia"), "reabrirDia");
    auto* fechar = botao(QStringLiteral("Fechar"), "fechar");
    m_faltaCobrada->setToolTip(QStringLiteral("O paciente faltou e a sessão será cobrada"));
    m_semCobrar->setToolTip(QStringLiteral("A sessão não será cobrada"));

    using AgendaDiaDados::Marcacao;
    connect(m_compareceu, &QPushButton::clicked, this, [this] { marcar(Marcacao::Compareceu); });
    connect(m_faltou, &QPushButton::clicked, this, [this] { marcar(Marcacao::Faltou); });
    connect(m_faltaCobrada, &QPushButton::clicked, this, [this] { marcar(Marcacao::FaltaCobrada); });
    connect(m_semCobrar, &QPushButton::clicked, this, [this] { marcar(Marcacao::SemCobrar); });
    connect(m_encaixar, &QPushButton::clicked, this, &AgendaDiaView::encaixar);
    // Cancelling, restoring and removing a fit-in need nothing but the selected row, so each
    // passes only its own `AgendaDiaDados` call and leaves the selection check, confirmation,
    // error message and reload to `alterar`.
    connect(m_cancelar, &QPushButton::clicked, this, [this] {
        alterar(
            [this](const Linha& l, QString* erro) { return AgendaDiaDados::cancelar(m_dia.data, l, erro); });
    });
    connect(m_restaurar, &QPushButton::clicked, this, [this] {
        alterar(
            [this](const Linha& l, QString* erro) { return AgendaDiaDados::restaurar(m_dia.data, l, erro); });
    });
    connect(m_removerEncaixe, &QPushButton::clicked, this, [this] {
        alterar([this](const Linha& l, QString* erro) {
            return AgendaDiaDados::removerEncaixe(m_dia.data, l, erro);
        });
    });
    connect(m_prontuario, &QPushButton::clicked, this, &AgendaDiaView::abrirProntuario);
    connect(m_pedirConfirmacao, &QPushButton::clicked, this, &AgendaDiaView::pedirConfirmacao);
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, &AgendaDiaView::abrirProntuario);
    connect(m_fecharDia, &QPushButton::clicked, this, &AgendaDiaView::fecharDia);
    connect(m_reabrirDia, &QPushButton::clicked, this, &AgendaDiaView::reabrirDia);
    connect(fechar, &QPushButton::clicked, this, &AgendaDiaView::solicitarFechar);

    auto* navegacao = new QHBoxLayout;
    navegacao->addWidget(anterior);
    navegacao->addWidget(m_dataEdit);
    navegacao->addWidget(proximo);
    navegacao->addWidget(hoje);
    navegacao->addStretch();
    auto* marcas = new QHBoxLayout;
    for (QPushButton* b : { m_compareceu, m_faltou, m_faltaCobrada, m_semCobrar })
        marcas->addWidget(b);
    marcas->addStretch();
    auto* agenda = new QHBoxLayout;
    for (QPushButton* b :
        { m_encaixar, m_cancelar, m_restaurar, m_removerEncaixe, m_prontuario, m_pedirConfirmacao })
        agenda->addWidget(b);
    agenda->addStretch();
    auto* dia = new QHBoxLayout;
    dia->addWidget(m_fecharDia);
    dia->addWidget(m_reabrirDia);
    dia->addStretch();
    dia->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TituloPagina::criar(kTitulo, this));
    layout->addLayout(navegacao);
    layout->addWidget(m_aviso);
    layout->addWidget(m_tabela, 1);
    layout->addLayout(marcas);
    layout->addLayout(agenda);
    layout->addLayout(dia);

    // New answers, or agenda rows written elsewhere (a phone's change), read
    // the day again; the end of a sync only moves the hint's time.
    const auto& notificador = Confirmacoes::Notificador::instancia();
    connect(&notificador, &Confirmacoes::Notificador::atualizadas, this, &AgendaDiaView::carregar);
    connect(&notificador, &Confirmacoes::Notificador::conferidas, this, &AgendaDiaView::mostrarConfirmacoes);

    // The date goes into `m_dia` before the field is set: the field's signal then reaches `irPara`
    // with the date already shown and stops there. The other way round, the day would be read by
    // `irPara` and again by the call below.
    m_dia.data = Relogio::hoje();
    m_dataEdit->setDate(m_dia.data);
    carregar();
    m_dataEdit->setFocus();
}

// The one way to change day, used by the arrows, "Hoje" and the date field. An invalid date or the
// day already shown does nothing.
void AgendaDiaView::irPara(const QDate& data)
{
    if (!data.isValid() || data == m_dia.data)
        return;
    m_dia.data = data;
    m_dataEdit->setDate(data); // comes back here with the same date, which stops
    carregar();
}

// Reads the day in `m_dia.data` again and rebuilds everything that depends on it. Pointers
// obtained earlier from `selecionada` point into the old list and must not be used after this.
void AgendaDiaView::carregar()
{
    // Taken before the table is emptied, which loses the selection.
    const int linhaAntes = TabelaAgenda::linhaSelecionada(m_tabela);
    m_dia = AgendaDiaDados::ler(m_dia.data);
    QStringList avisos;
    if (m_dia.semAtendimento.sim)
        avisos << m_dia.semAtendimento.motivo;
    if (m_dia.fechado)
        avisos << QStringLiteral(
            "Dia fechado. Para mudar marcações, encaixes ou cancelamentos, reabra o dia.");
    m_aviso->setText(avisos.join(QLatin1Char('\n')));
    m_aviso->setVisible(!avisos.isEmpty());

    TabelaAgenda::limpar(m_tabela, m_dia.linhas.size());
    for (int i = 0; i < m_dia.linhas.size(); ++i) {
        const Linha& l = m_dia.linhas.at(i);
        const bool consulta = l.consulta();
        const AgendaDiaDados::Consulta c
            = consulta ? AgendaDiaDados::consultaDe(l.horario) : AgendaDiaDados::Consulta();
        const QString descricao = consulta ? c.descricao : l.horario.semanal.descricao;
        // A marked row shows what was charged, an unmarked appointment its price, a free slot
        // nothing. With a price of 150, "Faltou" therefore shows 0 and not 150, since the mark is
        // not charged.
        QString valor;
        if (l.marcada())
            valor = dinheiro(l.marca.cobrar ? l.marca.valorCobrado : 0);
        else if (consulta)
            valor = dinheiro(c.valor);
        // The last argument stores the row's index in `m_dia.linhas` as the cell's id, which
        // `selecionada` reads back. It has to be the index in this same list, or actions would
        // reach another appointment.
        TabelaAgenda::definir(m_tabela, i, 0, l.horario.semanal.inicio, i);
        TabelaAgenda::definir(m_tabela, i, 1, l.horario.semanal.fim);
        TabelaAgenda::definir(m_tabela, i, kColunaPaciente, l.nomePaciente());
        TabelaAgenda::definir(m_tabela, i, kColunaAtendimento, descricao);
        TabelaAgenda::definir(m_tabela, i, kColunaValor, valor);
        TabelaAgenda::definir(m_tabela, i, kColunaSituacao, situacao(l));
    }
    mostrarConfirmacoes();
    // The selection returns by position, not by patient: the fifth row stays selected while the
    // day has at least five rows. With fewer, nothing is selected again.
    if (linhaAntes >= 0 && linhaAntes < m_tabela->rowCount())
        m_tabela->selectRow(linhaAntes);
    // Called even though selecting a row also triggers it: the selection may not have come back,
    // and the day may have been closed or reopened with the same row selected.
    atualizarBotoes();
}

// Rewrites only the confirmation column, from the day already in memory, so the end of a sync can
// refresh it without reading the agenda again. Rows that are not appointments get an empty label
// but still carry the hint.
void AgendaDiaView::mostrarConfirmacoes()
{
    const QString dica = Confirmacoes::textoConferencia();
    // Bounded by both the list and the table, as this also runs on a signal and not only right
    // after `carregar` has filled the rows.
    for (int i = 0; i < m_dia.linhas.size() && i < m_tabela->rowCount(); ++i) {
        const Linha& l = m_dia.linhas.at(i);
        QString rotulo;
        if (l.consulta()) {
            const AgendaDiaDados::Consulta c = AgendaDiaDados::consultaDe(l.horario);
            rotulo = Confirmacoes::rotuloEstado(
                Confirmacoes::estadoDaConsulta(c.idPaciente, m_dia.data, l.horario.semanal.inicio));
        }
        TabelaAgenda::definir(m_tabela, i, kColunaConfirmacao, rotulo)->setToolTip(dica);
    }
}

// The selected row inside `m_dia`, or null when nothing is selected or the id falls outside the
// list. The pointer lasts only until the next `carregar`; whoever opens a dialog should copy what
// it needs first.
const Linha* AgendaDiaView::selecionada() const
{
    const int i = TabelaAgenda::idSelecionado(m_tabela);
    return i >= 0 && i < m_dia.linhas.size() ? &m_dia.linhas.at(i) : nullptr;
}

// Derives each button's state from the selection, the slot's type and whether the day is closed.
// Runs on each selection change, after each read, and when a confirmation request starts or ends.
void AgendaDiaView::atualizarBotoes()
{
    const Linha* l = selecionada();
    const bool aberto = !m_dia.fechado;
    const bool consulta = l && l->consulta();
    // Without a selection the type falls back to free, which alone would allow a fit-in; that is
    // why the conditions below also test `l`.
    const Tipo tipo = l ? l->horario.tipo() : Tipo::Livre;
    const bool avulsa = l && l->avulsa;
    for (QPushButton* b : { m_compareceu, m_faltou, m_faltaCobrada, m_semCobrar })
        b->setEnabled(aberto && consulta);
    m_encaixar->setEnabled(aberto && l && !avulsa && (tipo == Tipo::Livre || tipo == Tipo::Cancelado));
    m_cancelar->setEnabled(aberto && l && !avulsa && tipo == Tipo::Consulta);
    // Needs the booked patient to give the slot back to. An appointment already rescheduled
    // (`remarcar` 2) is left out: it stands at its new time, and restoring it would book it twice.
    m_restaurar->setEnabled(aberto && l && !avulsa && tipo == Tipo::Cancelado
        && l->horario.excecao.idPacienteOriginal > 0 && l->horario.excecao.remarcar != 2);
    m_removerEncaixe->setEnabled(aberto && l && !avulsa && tipo == Tipo::Encaixe);
    // Available on a closed day too, since it does not touch the day's marks. A mark without an
    // appointment still has a patient whose record can be opened.
    m_prontuario->setEnabled(consulta || avulsa);
    // Whatever the day's state: a session that has begun can no longer be
    // confirmed.
    const bool passou = consulta && AvisosAutomaticos::horarioJaPassou(m_dia.data, l->horario.semanal.inicio);
    // `m_pedindoConfirmacao` allows one request at a time from this page. The day being closed
    // plays no part here.
    m_pedirConfirmacao->setEnabled(consulta && !avulsa && !passou && !m_pedindoConfirmacao);
    m_pedirConfirmacao->setToolTip(
        passou ? AvisosAutomaticos::recusas::horarioPassou() : kDicaPedirConfirmacao);
    // The same text serves as condition and explanation: empty means the day may be closed,
    // otherwise the button is disabled and its hint tells why.
    const QString futuro = AgendaDiaDados::recusaDeDiaFuturo(m_dia.data);
    m_fecharDia->setEnabled(aberto && futuro.isEmpty());
    m_fecharDia->setToolTip(futuro.isEmpty() ? kDicaFecharDia : futuro);
    m_reabrirDia->setEnabled(m_dia.fechado);
}

// The common path of changes that need only the selected row. `mudanca` receives that row and a
// place for the reason, and returns false when refused; the reason is then shown as it came.
void AgendaDiaView::alterar(const std::function<bool(const Linha&, QString*)>& mudanca)
{
    const Linha* l = selecionada();
    if (!l) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Selecione um horário da agenda."));
        return;
    }
    // A copy, because the confirmation below may let other events run: a `carregar` in between
    // replaces `m_dia` and the row `l` points to.
    const Linha linha = *l;
    if (!Sessao::confirmarAlteracao(this))
        return;
    QString erro;
    if (!mudanca(linha, &erro))
        Caixa::aviso(this, kTitulo, erro);
    // Also after a refusal, which may mean the day was changed elsewhere; the table then shows
    // what is really stored.
    carregar();
}

void AgendaDiaView::marcar(AgendaDiaDados::Marcacao marcacao)
{
    alterar([this, marcacao](const Linha& l, QString* erro) {
        return AgendaDiaDados::marcar(m_dia.data, l, marcacao, erro);
    });
}

// Kept apart from `alterar` because a dialog must collect the patient, service and price between
// the confirmation and the write. Whether the slot is still open is decided by
// `AgendaDiaDados::encaixar`, and a price of 0 there takes the service's own.
void AgendaDiaView::encaixar()
{
    const Linha* l = selecionada();
    if (!l) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Selecione um horário livre ou cancelado."));
        return;
    }
    if (!Sessao::confirmarAlteracao(this))
        return;
    const Linha linha = *l;
    EncaixeDialog dialogo(linha.horario.semanal.inicio, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    QString erro;
    if (!AgendaDiaDados::encaixar(
            m_dia.data, linha, dialogo.idPaciente(), dialogo.idAtendimento(), dialogo.valor(), &erro))
        Caixa::aviso(this, kTitulo, erro);
    carregar();
}

// Serves the button and the double click on the table. A double click can land on a free or
// cancelled slot, where the button would be disabled, so those rows are ignored without a message.
void AgendaDiaView::abrirProntuario()
{
    const Linha* l = selecionada();
    if (!l || !(l->consulta() || l->avulsa))
        return;
    AgendaDiaDados::Consulta c;
    // With no appointment at this time, the patient can only come from the mark itself.
    if (l->avulsa) {
        c.idPaciente = l->marca.idPaciente;
        c.nomePaciente = l->marca.nomePaciente;
    } else {
        c = AgendaDiaDados::consultaDe(l->horario);
    }
    ProntuarioEntradaDialog::editar(
        c.idPaciente, c.nomePaciente, m_dia.data.toString(Qt::ISODate), l->horario.semanal.inicio, this);
}

// Asks the patient now to confirm the selected appointment. Cheap refusals come first, then the
// choice of channel, then a new look at the agenda, and only then the sending, whose result
// arrives later in the callback.
void AgendaDiaView::pedirConfirmacao()
{
    const Linha* l = selecionada();
    if (!l || !l->consulta() || l->avulsa) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Selecione uma consulta da agenda."));
        return;
    }
    // Patient, day and start are copied here, before the message boxes, so the request keeps to
    // the appointment the user picked even if the page reads or changes its day meanwhile.
    const AgendaDiaDados::Consulta c = AgendaDiaDados::consultaDe(l->horario);
    const QDate dia = m_dia.data;
    const QString inicio = l->horario.semanal.inicio;
    if (AvisosAutomaticos::emAndamento()) {
        Caixa::informacao(this, kTitulo, AvisosAutomaticos::recusas::emAndamento());
        return;
    }
    if (AvisosAutomaticos::lembreteJaEnviado(c.idPaciente, dia, inicio)) {
        Caixa::informacao(this, kTitulo, QStringLiteral("O lembrete desta consulta já foi enviado."));
        return;
    }
    if (AvisosAutomaticos::horarioJaPassou(dia, inicio)) {
        // The page may have stayed open while the session began.
        Caixa::informacao(this, kTitulo, AvisosAutomaticos::recusas::horarioPassou());
        atualizarBotoes();
        return;
    }
    bool temEmail = false;
    bool temCelular = false;
    AvisosAutomaticos::contatosDoPaciente(c.idPaciente, &temEmail, &temCelular);
    if (!temEmail && !temCelular) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral("%1 não tem e-mail nem celular válido no cadastro. Corrija em Meus Pacientes.")
                .arg(c.nomePaciente));
        return;
    }

    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Pedir confirmação"),
        QStringLiteral("Pedir agora a %1 a confirmação da consulta de %2 às %3?")
            .arg(c.nomePaciente, dia.toString(QStringLiteral("dd/MM/yyyy")), inicio),
        QMessageBox::NoButton, this);
    pergunta.setTextFormat(Qt::PlainText);
    // Only the channels the patient can be reached on; the default one first.
    const bool emailPrimeiro = AvisosAutomaticos::pedirConfirmacaoDoCadastro() == 2 || !temCelular;
    QPushButton* email = nullptr;
    QPushButton* whatsapp = nullptr;
    // Called at one of two places, before or after the WhatsApp button, so the e-mail button is
    // created at most once and its place follows the preferred channel.
    const auto oferecerEmail = [&] {
        if (temEmail)
            email = pergunta.addButton(QStringLiteral("E-mail"), QMessageBox::AcceptRole);
    };
    if (emailPrimeiro)
        oferecerEmail();
    if (temCelular)
        whatsapp = pergunta.addButton(QStringLiteral("WhatsApp"), QMessageBox::AcceptRole);
    if (!emailPrimeiro)
        oferecerEmail();
    pergunta.setDefaultButton(emailPrimeiro ? email : whatsapp);
    pergunta.setEscapeButton(pergunta.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
    QAbstractButton* escolhido = Caixa::executar(pergunta);
    // Closing or cancelling ends here. A channel that was not offered has a null pointer, which
    // cannot match because `escolhido` is known not to be null by then.
    if (!escolhido || (escolhido != email && escolhido != whatsapp))
        return;

    // The question leaves the event loop running: the agenda may have changed
    // meanwhile (another screen, the phones' requests).
    bool continua = false;
    // Reads the day from storage instead of trusting `m_dia`. Marks without an appointment do not
    // count: the patient must still hold this start in the agenda itself.
    for (const Linha& agora : AgendaDiaDados::ler(dia).linhas)
        continua = continua || (!agora.avulsa && agora.horario.mantem(c.idPaciente, inicio));
    if (!continua) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral("A agenda mudou: esta consulta não está mais neste horário. Nada foi enviado."));
        carregar();
        return;
    }

    // Set before the request starts, so that the callback, even if it ran at once, would be the
    // last to write it and the button could not stay disabled.
    m_pedindoConfirmacao = true;
    atualizarBotoes();
    // Becomes null when the page is destroyed. The callback holds this and not `this`, so an
    // answer arriving after the page was closed is dropped without touching it.
    QPointer<AgendaDiaView> pagina(this);
    AvisosAutomaticos::pedirConfirmacaoAgora(c.idPaciente, dia, inicio,
        escolhido == email ? QStringLiteral("email") : QStringLiteral("whatsapp"),
        [pagina](bool ok, const QString& mensagem) {
            if (!pagina)
                return;
            pagina->m_pedindoConfirmacao = false;
            pagina->atualizarBotoes();
            if (ok)
                Caixa::informacao(pagina, kTitulo, mensagem);
            else
                Caixa::aviso(pagina, kTitulo, mensagem);
        });
}

// Asks one of two questions, then closes the day in a single step: on failure nothing is written,
// and the message gives the reason.
void AgendaDiaView::fecharDia()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    // Counted from the day as shown. With 3 appointments at 150, one marked "Faltou" and two
    // unmarked, it gives 3 appointments and 2 charged, as unmarked ones count as attended.
    const AgendaDiaDados::PreviaFechamento previa = AgendaDiaDados::previaDoFechamento(m_dia);
    // Bookings left standing on a day without attendance are usually
    // sessions that did not happen: closing would charge them, so the safe
    // answer is the default one.
    const bool semAtendimento = m_dia.semAtendimento.sim && previa.consultas > 0;
    const QString pergunta = semAtendimento
        ? perguntaSemAtendimento(m_dia, previa)
        : QStringLiteral("Fechar o dia %1?\n\nAs consultas sem marcação contam como comparecimento "
                         "cobrado, e os créditos dos pacientes são aplicados.")
              .arg(m_dia.data.toString(QStringLiteral("dd/MM/yyyy")));
    if (!Caixa::perguntar(this, QStringLiteral("Fechar o Dia"), pergunta, !semAtendimento))
        return;
    QString erro;
    if (!AgendaDiaDados::fecharDia(m_dia.data, &erro))
        Caixa::critico(
            this, QStringLiteral("Fechar o Dia"), QStringLiteral("O dia não foi fechado:\n") + erro);
    carregar();
}

// Returns a closed day to editing. It is refused while a mark of the day carries a payment, and
// `erro` then lists the patients concerned.
void AgendaDiaView::reabrirDia()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    if (!Caixa::perguntar(this, QStringLiteral("Reabrir o Dia"),
            QStringLiteral("Reabrir o dia %1 para mudar suas marcações?")
                .arg(m_dia.data.toString(QStringLiteral("dd/MM/yyyy")))))
        return;
    QString erro;
    if (!AgendaDiaDados::reabrirDia(m_dia.data, &erro))
        Caixa::aviso(this, QStringLiteral("Reabrir o Dia"), erro);
    carregar();
}
