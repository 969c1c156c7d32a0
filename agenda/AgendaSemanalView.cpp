/*
 * Shows one week as a table and leads from a cell to the weekly agenda of a patient. Every change
 * of week, and every return from the patient's dialog, goes through carregar(), which reads the
 * week again and rebuilds all headers, cells and spans from it. Each bookable or booked cell
 * carries its meaning in item data roles; abrirCelula() reads only those roles, never the text, to
 * decide between opening a known patient and asking for one. The text of a booking is shaped for
 * the delegate that draws it.
 */
#include "agenda/AgendaSemanalView.h"

#include "agenda/AgendaSemanalDialog.h"
#include "agenda/BlocoSemana.h"
#include "agenda/CabecalhoSemana.h"
#include "agenda/HorasAgenda.h"
#include "app/Relogio.h"
#include "patients/MeusPacientes.h"
#include "ui/Caixa.h"
#include "ui/EscolhaNome.h"
#include "ui/Fmt.h"
#include "ui/TextoRico.h"
#include "ui/TituloPagina.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Agenda Semanal");
constexpr int kQuarto = 15;

// What a cell holds, for the double click.
// A block's tool tip shows this much of its text at most: any name a person
// types is whole in it, while one of megabytes written by another program
// would take seconds to lay out at every hover.
constexpr int kDicaMaxima = 2000;
constexpr int kPapelPaciente = Qt::UserRole; // patient of an appointment, 0 for a free time
constexpr int kPapelDia = Qt::UserRole + 1; // weekday (1 = Sunday) of a free time
constexpr int kPapelInicio = Qt::UserRole + 2; // "HHhMM" of a free time

const QColor kFundoConsulta(0xD6, 0xEA, 0xF8);
const QColor kFundoEncaixe(0xD5, 0xF5, 0xE3);
const QColor kFundoCancelado(0xEC, 0xEC, 0xEC);
const QColor kFundoFechado(0xF4, 0xF4, 0xF4);
const QColor kFundoSemAtendimento(0xFD, 0xED, 0xEC);

QString nomeCurto(int nrDiaSemana)
{
    return Fmt::nomeDiaSemana(nrDiaSemana);
}

// Where a row of the day sits, in minutes: a fit-in at its own times.
QPair<int, int> horario(const Agenda::HorarioDia& h)
{
    if (h.tipo() == Agenda::HorarioDia::Tipo::Encaixe) {
        const int de = HorasAgenda::minutos(h.excecao.inicio);
        const int ate = HorasAgenda::minutos(h.excecao.fim);
        if (de >= 0 && ate > de)
            return { de, ate };
    }
    return { HorasAgenda::minutos(h.semanal.inicio), HorasAgenda::minutos(h.semanal.fim) };
}

// True when the whole quarter hour starting at `minuto` lies inside one open period. With a period
// of 480 to 710 (8h00 to 11h50), 690 is open because it ends at 705, while 705 is closed because
// it would end at 720.
bool noExpediente(const AgendaSemanalDados::DiaDaSemana& d, int minuto)
{
    for (const QPair<int, int>& p : d.periodos) {
        if (minuto >= p.first && minuto + kQuarto <= p.second)
            return true;
    }
    return false;
}

// The flags leave out editing and dragging, so a cell can only be selected and opened. The caller
// owns the item until it hands it to the table.
QTableWidgetItem* novoItem(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    return item;
}

} // namespace

AgendaSemanalView::AgendaSemanalView(QWidget* parent)
    : QWidget(parent)
{
    m_grade = new QTableWidget(this);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setWordWrap(true);
    // The table does not take ownership of a delegate; being its child is what gets this one
    // deleted.
    m_grade->setItemDelegate(new BlocoSemana(m_grade));
    // The header must be in place before the first carregar(), which asks it to measure the
    // titles.
    m_cabecalho = new CabecalhoSemana(m_grade);
    m_grade->setHorizontalHeader(m_cabecalho);
    m_grade->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, &AgendaSemanalView::abrirCelula);

    auto* anterior = new QPushButton(QStringLiteral("◀ Semana anterior"), this);
    anterior->setObjectName(QStringLiteral("semanaAnterior"));
    auto* hoje = new QPushButton(QStringLiteral("Hoje"), this);
    hoje->setObjectName(QStringLiteral("hoje"));
    auto* proxima = new QPushButton(QStringLiteral("Próxima semana ▶"), this);
    proxima->setObjectName(QStringLiteral("proximaSemana"));
    m_titulo = new QLabel(this);
    m_titulo->setObjectName(QStringLiteral("semana"));
    connect(anterior, &QPushButton::clicked, this, [this] { mostrarSemana(m_dia.addDays(-7)); });
    connect(proxima, &QPushButton::clicked, this, [this] { mostrarSemana(m_dia.addDays(7)); });
    // The date is asked at the click, so a page left open past midnight still goes to the right
    // week.
    connect(hoje, &QPushButton::clicked, this, [this] { mostrarSemana(Relogio::hoje()); });

    auto* abrir = new QPushButton(QStringLiteral("Agenda do paciente"), this);
    abrir->setObjectName(QStringLiteral("agendaPaciente"));
    abrir->setToolTip(
        QStringLiteral("Agendar, alterar ou excluir os horários do paciente do horário selecionado "
                       "(o mesmo que um clique duplo)"));
    // With no current cell, row and column are -1; abrirCelula() finds no item there and shows its
    // notice.
    connect(abrir, &QPushButton::clicked, this,
        [this] { abrirCelula(m_grade->currentRow(), m_grade->currentColumn()); });
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(fechar, &QPushButton::clicked, this, &AgendaSemanalView::solicitarFechar);

    auto* navegacao = new QHBoxLayout;
    navegacao->addWidget(anterior);
    navegacao->addWidget(hoje);
    navegacao->addWidget(proxima);
    navegacao->addSpacing(12);
    navegacao->addWidget(m_titulo, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(abrir);
    botoes->addStretch();
    botoes->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TituloPagina::criar(kTitulo, this));
    layout->addLayout(navegacao);
    layout->addWidget(m_grade, 1);
    layout->addLayout(botoes);

    // The date and all the widgets must exist by now, since carregar() uses them without checking.
    m_dia = Relogio::hoje();
    carregar();
    m_grade->setFocus();
}

void AgendaSemanalView::mostrarSemana(const QDate& dia)
{
    m_dia = dia;
    carregar();
}

// Rebuilds the page for the week of m_dia. Each column is filled in two passes: first every row
// gets a plain cell, then the bookings replace the cells where they start and span the rows below.
void AgendaSemanalView::carregar()
{
    m_semana = AgendaSemanalDados::semana(m_dia);
    const QList<AgendaSemanalDados::DiaDaSemana>& dias = m_semana.dias;
    // Both ends are multiples of a quarter hour, so nothing is lost in the division: 480 to 1080
    // gives 40 rows.
    const int linhas = (m_semana.ultimoMinuto - m_semana.primeiroMinuto) / kQuarto;
    m_titulo->setText(QStringLiteral("Semana de %1 a %2")
                          .arg(m_semana.segunda.toString(QStringLiteral("dd/MM/yyyy")),
                              m_semana.segunda.addDays(6).toString(QStringLiteral("dd/MM/yyyy"))));

    // clear() deletes the items and the header titles but not the spans; left behind, those of the
    // last week would merge cells of the new one.
    m_grade->clear();
    m_grade->clearSpans();
    m_grade->setRowCount(linhas);
    m_grade->setColumnCount(dias.size());
    QStringList horas;
    for (int r = 0; r < linhas; ++r)
        horas << Fmt::minutosParaHoras(m_semana.primeiroMinuto + r * kQuarto);
    m_grade->setVerticalHeaderLabels(horas);

    // One flag per column, in column order; medirTitulos() looks them up by section.
    QList<bool> comMotivo;
    for (int c = 0; c < dias.size(); ++c) {
        const AgendaSemanalDados::DiaDaSemana& d = dias[c];
        comMotivo << d.semAtendimento.sim;
        const int nrDia = Agenda::nrDiaSemana(d.data);
        QString cabecalho = nomeCurto(nrDia) + QLatin1Char('\n') + d.data.toString(QStringLiteral("dd/MM"));
        if (d.semAtendimento.sim)
            cabecalho += QLatin1Char('\n') + d.semAtendimento.motivo;
        auto* topo = new QTableWidgetItem(cabecalho);
        // The reason is wrapped to the day's share of the width: whole here.
        if (d.semAtendimento.sim)
            topo->setToolTip(TextoRico::dePlano(d.semAtendimento.motivo));
        if (d.data == Relogio::hoje()) {
            QFont negrito = topo->font();
            negrito.setBold(true);
            topo->setFont(negrito);
        }
        m_grade->setHorizontalHeaderItem(c, topo);

        // Free and closed quarter hours first; appointments are laid over them.
        for (int r = 0; r < linhas; ++r) {
            const int minuto = m_semana.primeiroMinuto + r * kQuarto;
            QTableWidgetItem* item = novoItem(QString());
            // The colour and the data are decided apart: on a day without attendance, the quarter
            // hours inside the working periods are coloured as closed yet still carry the data of
            // a free time.
            if (d.semAtendimento.sim) {
                item->setBackground(kFundoSemAtendimento);
                item->setToolTip(TextoRico::dePlano(d.semAtendimento.motivo));
            } else if (!noExpediente(d, minuto)) {
                item->setBackground(kFundoFechado);
            }
            if (noExpediente(d, minuto)) {
                // A free time stores patient 0, while a closed cell stores nothing. abrirCelula()
                // tells them apart by whether the value is valid, so 0 must be written here.
                item->setData(kPapelPaciente, 0);
                item->setData(kPapelDia, nrDia);
                item->setData(kPapelInicio, Fmt::minutosParaHoras(minuto));
            }
            m_grade->setItem(r, c, item);
        }

        // Which rows of this column a booking has already taken; it starts anew for each day.
        QVector<bool> ocupada(linhas, false);
        for (const Agenda::HorarioDia& h : d.horarios) {
            using Tipo = Agenda::HorarioDia::Tipo;
            const Tipo tipo = h.tipo();
            if (tipo == Tipo::Livre)
                continue;
            const QPair<int, int> minutos = horario(h);
            if (minutos.first < 0 || minutos.second <= minutos.first)
                continue;
            // The start is rounded down and the end up, so a booking covers every quarter hour it
            // touches. On a grid from 480, 8h50 to 9h40 (530 to 580) gives de = 3 and ate = 7:
            // rows 3 to 6, from 8h45 to 10h00... with the limits keeping both inside the table.
            const int de = std::max(0, (minutos.first - m_semana.primeiroMinuto) / kQuarto);
            const int ate
                = std::min(linhas, (minutos.second - m_semana.primeiroMinuto + kQuarto - 1) / kQuarto);
            if (de >= ate || ocupada[de])
                continue;
            // Each branch below must give exactly three lines, time, name and a third one:
            // BlocoSemana splits the text at the line breaks and draws any other count as an
            // ordinary cell.
            QString texto;
            int paciente = h.semanal.idPaciente;
            QColor fundo = kFundoConsulta;
            const QString horas = QStringLiteral("%1 - %2").arg(
                Fmt::minutosParaHoras(minutos.first), Fmt::minutosParaHoras(minutos.second));
            if (tipo == Tipo::Encaixe) {
                paciente = h.excecao.idPacienteSubstituto;
                // The arguments are replaced in a single pass, so a name that holds "%3" is left
                // as it is.
                texto = QStringLiteral("%1\n%2\n%3 (encaixe)")
                            .arg(horas, h.excecao.nomePacienteSubstituto,
                                h.excecao.descricaoAtendimentoSubstituto);
                fundo = kFundoEncaixe;
            } else if (tipo == Tipo::Cancelado) {
                texto = QStringLiteral("%1\n%2\nDesmarcado").arg(horas, h.semanal.nomePaciente);
                fundo = kFundoCancelado;
            } else {
                texto = QStringLiteral("%1\n%2\n%3").arg(horas, h.semanal.nomePaciente, h.semanal.descricao);
            }
            QTableWidgetItem* bloco = novoItem(texto);
            bloco->setBackground(fundo);
            // A name may hold "<" or "&": the tool tip shows it as typed.
            bloco->setToolTip(TextoRico::dePlano(Fmt::cortarTexto(texto, kDicaMaxima)));
            bloco->setData(kPapelPaciente, paciente);
            // The table deletes the plain cell that was here and owns the block from now on. The
            // block has no weekday or time, only its patient.
            m_grade->setItem(de, c, bloco);
            // Rows already taken by an earlier block keep it whole.
            int fim = de + 1;
            while (fim < ate && !ocupada[fim])
                ++fim;
            for (int r = de; r < fim; ++r)
                ocupada[r] = true;
            // Qt refuses a span of a single cell with a warning, so a booking of one row goes
            // without.
            if (fim - de > 1)
                m_grade->setSpan(de, c, fim - de, 1);
        }
    }
    // Only now are all titles set; measured earlier, the minimum width would come from the old
    // week or from part of the new one.
    m_cabecalho->medirTitulos(comMotivo);
}

// Opens what the cell stands for. A booking leads straight to its patient; a free time first asks
// for one among the active patients, then passes on the weekday and time.
void AgendaSemanalView::abrirCelula(int linha, int coluna)
{
    const QTableWidgetItem* item = m_grade->item(linha, coluna);
    // Covers both a place without an item and a closed cell, which has an item but no patient
    // value.
    if (!item || !item->data(kPapelPaciente).isValid()) {
        Caixa::aviso(
            this, kTitulo, QStringLiteral("Escolha um atendimento ou um horário livre do expediente."));
        return;
    }
    const int paciente = item->data(kPapelPaciente).toInt();
    if (paciente > 0) {
        abrirAgendaDoPaciente(paciente, 0, QString());
        return;
    }
    const QList<AgendaSemanalDados::PacienteAtivo> pacientes = AgendaSemanalDados::pacientesAtivos();
    if (pacientes.isEmpty()) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Não há pacientes ativos no cadastro."));
        return;
    }
    QList<ModeloEscolhas::Escolha> escolhas;
    escolhas.reserve(pacientes.size());
    // Filled in the same order as `pacientes`, since the chosen index is used on that list.
    for (const AgendaSemanalDados::PacienteAtivo& p : pacientes)
        escolhas.append({ p.id, p.nome });
    // Copied out of the item now: the reload at the end of abrirAgendaDoPaciente() deletes it.
    const int dia = item->data(kPapelDia).toInt();
    const QString inicio = item->data(kPapelInicio).toString();
    // Names are cut for the list, so two long ones may read alike there: the
    // answer is a place in the list, never a name.
    const int indice = EscolhaNome::escolher(this, kTitulo,
        QStringLiteral("Paciente para %1 às %2:").arg(Fmt::nomeDiaSemana(dia), inicio), std::move(escolhas));
    if (indice < 0)
        return;
    abrirAgendaDoPaciente(pacientes.at(indice).id, dia, inicio);
}

// A `dia` of 0 opens the dialog without choosing a time; otherwise `inicio` goes with it.
void AgendaSemanalView::abrirAgendaDoPaciente(int idPaciente, int dia, const QString& inicio)
{
    // Read at the moment of opening, because the patient may have left the register since the grid
    // was loaded.
    const QVariantMap registro = MeusPacientes::lerRegistro(idPaciente);
    if (registro.isEmpty()) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Este paciente não está mais no cadastro."));
        return;
    }
    AgendaSemanalDialog dialogo(registro, this);
    if (dia > 0)
        dialogo.escolherHorario(dia, inicio);
    dialogo.exec();
    // Runs however the dialog was closed, so the grid shows whatever was changed there.
    carregar();
}
