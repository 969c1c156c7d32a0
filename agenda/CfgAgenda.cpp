/*
 * Edits the working hours of the seven weekdays, each with a morning and an afternoon that have a
 * switch, a start and an end. The constructor builds the fields and carregar() fills them from the
 * stored hours; salvar() collects them and writes the whole week in one call. A snapshot of the
 * form, taken after loading and after each successful save, is what podeSair() compares with to
 * know whether there are changes to lose.
 */
#include "agenda/CfgAgenda.h"

#include "agenda/CfgAgendaDados.h"
#include "agenda/FeriadosDialog.h"
#include "server/Sessao.h"
#include "ui/Caixa.h"
#include "ui/Fmt.h"
#include "ui/PerguntaDescartar.h"
#include "ui/TituloPagina.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Expediente da agenda");

QComboBox* comboHorario(QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->addItems(Fmt::opcoesHorario());
    return c;
}

// Shows a stored time; one off the quarter-hour list is added, not lost.
void mostrarHorario(QComboBox* c, const QString& horario)
{
    // An empty time selects the first entry, the placeholder. One such as "08h10", when not in the
    // list, goes to the end of this box and is selected there.
    int i = horario.isEmpty() ? 0 : c->findText(horario);
    if (i < 0) {
        c->addItem(horario);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// The placeholder "--h--" stands for no time.
QString horarioEscolhido(const QComboBox* c)
{
    // Covers index 0, the placeholder, and -1, nothing selected. This relies on the placeholder
    // being first in the list.
    return c->currentIndex() <= 0 ? QString() : c->currentText();
}

} // namespace

CfgAgenda::CfgAgenda(QWidget* parent)
    : QWidget(parent)
{
    auto* grade = new QGridLayout;
    const QStringList cabecalho { QStringLiteral("Dia"), QStringLiteral("Manhã"), QStringLiteral("Início"),
        QStringLiteral("Término"), QStringLiteral("Tarde"), QStringLiteral("Início"),
        QStringLiteral("Término") };
    for (int c = 0; c < cabecalho.size(); ++c)
        grade->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(cabecalho[c]), this), 0, c);
    // Index d stands for weekday d + 1, here and when loading and saving. The grid row is also d +
    // 1, as row 0 holds the headings.
    for (int d = 0; d < 7; ++d) {
        const QString dia = Fmt::nomeDiaSemana(d + 1);
        grade->addWidget(new QLabel(dia, this), d + 1, 0);
        int coluna = 1;
        for (CamposPeriodo* p : { &m_dias[d].manha, &m_dias[d].tarde }) {
            p->ativo = new QCheckBox(QStringLiteral("Atende"), this);
            p->inicio = comboHorario(this);
            p->fim = comboHorario(this);
            // The address tells which half of the day this is. The names come out as
            // "ativo_manha_1" or "fim_tarde_7".
            const QString periodo = p == &m_dias[d].manha ? QStringLiteral("manha") : QStringLiteral("tarde");
            p->ativo->setObjectName(QStringLiteral("ativo_%1_%2").arg(periodo).arg(d + 1));
            p->inicio->setObjectName(QStringLiteral("inicio_%1_%2").arg(periodo).arg(d + 1));
            p->fim->setObjectName(QStringLiteral("fim_%1_%2").arg(periodo).arg(d + 1));
            grade->addWidget(p->ativo, d + 1, coluna++);
            grade->addWidget(p->inicio, d + 1, coluna++);
            grade->addWidget(p->fim, d + 1, coluna++);
        }
    }

    auto* feriados = new QPushButton(QStringLiteral("Feriados e dias sem atendimento"), this);
    auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
    salvar->setObjectName(QStringLiteral("salvar"));
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(feriados, &QPushButton::clicked, this, &CfgAgenda::abrirFeriados);
    connect(salvar, &QPushButton::clicked, this, &CfgAgenda::salvar);
    connect(fechar, &QPushButton::clicked, this, &CfgAgenda::fechar);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(feriados);
    botoes->addStretch();
    botoes->addWidget(salvar);
    botoes->addWidget(fechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TituloPagina::criar(kTitulo, this));
    layout->addWidget(new QLabel(QStringLiteral("Dias e horários de atendimento"), this));
    layout->addLayout(grade);
    layout->addStretch();
    layout->addLayout(botoes);

    // Last, because it writes to the fields made above and takes the snapshot of the finished
    // form.
    carregar();
}

void CfgAgenda::carregar()
{
    for (int d = 0; d < 7; ++d) {
        const CfgAgendaDados::Expediente e = CfgAgendaDados::lerExpediente(d + 1);
        // Pairs the fields of each half of the day with its stored values. The fields go by
        // pointer, so the calls below act on the real widgets.
        for (const auto& [campos, periodo] :
            { std::pair { &m_dias[d].manha, e.manha }, std::pair { &m_dias[d].tarde, e.tarde } }) {
            campos->ativo->setChecked(periodo.ativo);
            mostrarHorario(campos->inicio, periodo.inicio);
            mostrarHorario(campos->fim, periodo.fim);
        }
    }
    // Taken once all fields are filled; any earlier, the loading itself would count as a change by
    // the user.
    m_retrato = PerguntaDescartar::retrato(this);
}

void CfgAgenda::salvar()
{
    // Without the confirmation nothing is collected or written, and the form stays as it was.
    if (!Sessao::confirmarAlteracao(this))
        return;
    QVector<CfgAgendaDados::Expediente> semana(7);
    for (int d = 0; d < 7; ++d) {
        // Both sides are pointers: a copied period would be filled and thrown away, leaving
        // `semana` empty. The vector already has its seven entries and does not grow, so the
        // pointers stay valid.
        for (const auto& [campos, periodo] : { std::pair { &m_dias[d].manha, &semana[d].manha },
                 std::pair { &m_dias[d].tarde, &semana[d].tarde } }) {
            periodo->ativo = campos->ativo->isChecked();
            periodo->inicio = horarioEscolhido(campos->inicio);
            periodo->fim = horarioEscolhido(campos->fim);
        }
    }
    QString erro;
    // On failure the old snapshot stays, so the edits still count as unsaved and leaving still
    // asks about them.
    if (!CfgAgendaDados::salvarSemana(semana, &erro)) {
        Caixa::aviso(this, kTitulo, erro);
        return;
    }
    m_retrato = PerguntaDescartar::retrato(this);
    Caixa::informacao(this, kTitulo, QStringLiteral("Expediente gravado."));
}

// Hands the question over together with whether the form differs from the last snapshot; a value
// changed and then put back is no difference.
bool CfgAgenda::podeSair()
{
    return PerguntaDescartar::podeFechar(this, kTitulo, PerguntaDescartar::retrato(this) != m_retrato);
}

// Only announces the wish to close; whoever receives the signal does the closing.
void CfgAgenda::fechar()
{
    if (podeSair())
        emit solicitarFechar();
}

// Modal, and apart from this form: the snapshot is not renewed, so unsaved hours are still noticed
// afterwards.
void CfgAgenda::abrirFeriados()
{
    FeriadosDialog dialogo(this);
    dialogo.exec();
}
