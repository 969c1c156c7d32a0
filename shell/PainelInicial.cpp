/*
 * Lays out the home page once, in the constructor, and afterwards only refills it. The fixed
 * frames and labels are kept in members; the montar methods read current values through
 * PainelInicialDados, AvisosFalhas and the program's clock and write them into those widgets,
 * while the consultation rows are thrown away and built anew. A full refresh runs through
 * atualizar, called from outside or set off by the holiday box or by new patient answers; a change
 * among the failed notices redraws the failure frame alone. The buttons of the cards leave as
 * signals.
 */
#include "shell/PainelInicial.h"

#include "agenda/FeriadosProximosPainel.h"
#include "agenda/RemarcacoesPainel.h"
#include "app/Relogio.h"
#include "notices/AvisosFalhas.h"
#include "reminders/Confirmacoes.h"
#include "shell/AniversariantesPainel.h"
#include "shell/PainelInicialDados.h"
#include "ui/Fmt.h"
#include "ui/RotuloNome.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Fixed to Brazilian Portuguese, so the weekday and month names do not follow the system's
// language. Built on first use and then shared.
const QLocale& localeBr()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

QPushButton* botaoDeCartao(const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Outside texts (names, services, holiday reasons) shown as typed; long ones
// wrap instead of widening the window.
QLabel* rotuloSimples(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    // Plain text keeps a "<" in a name literal; a QLabel left to detect the format could take the
    // text for markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

// Takes items out until takeAt gives null. A layout does not own its widgets, so each widget is
// deleted apart from its item, and deleteLater leaves that to the event loop. Widgets inside a
// nested layout would not be reached; m_linhasConsultas holds a single grid widget, which takes
// its labels with it.
void esvaziar(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// The badge of a patient's answer; none while nothing was asked.
QLabel* seloConfirmacao(int estado, QWidget* pai)
{
    struct Selo {
        const char* texto;
        const char* cor;
        const char* fundo;
        const char* dica;
    };
    // One row per state from Aguardando to NaoVai, in the order of their numbers: the state minus
    // Aguardando is the index, so Aguardando itself reads row 0. A state added between them needs
    // its row at the same place.
    static const Selo selos[] = {
        { "Aguardando resposta", "#b08900", "rgba(230, 170, 0, 0.18)",
            "O lembrete pediu a confirmação de presença, e o paciente ainda não respondeu." },
        { "Confirmou", "#2f9e44", "rgba(47, 158, 68, 0.16)",
            "O paciente confirmou a presença pelo WhatsApp (tocou em \"Confirmo\")." },
        { "Não vai", "#d64545", "rgba(214, 69, 69, 0.16)",
            "O paciente avisou pelo WhatsApp que não poderá comparecer (tocou em \"Não poderei ir\").\n"
            "Considere remarcar ou liberar o horário." },
    };
    // Guards the index below. A state outside the table gives no badge, so callers must expect
    // null.
    if (estado < Confirmacoes::Aguardando || estado > Confirmacoes::NaoVai)
        return nullptr;
    const Selo& s = selos[estado - Confirmacoes::Aguardando];
    auto* l = new QLabel(QString::fromUtf8(s.texto), pai);
    l->setObjectName(QStringLiteral("seloConfirmacao"));
    l->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 2px 10px; "
                       "font-size: small; }")
            .arg(QLatin1String(s.cor), QLatin1String(s.fundo)));
    // Fixed both ways, so that the rounded background hugs the text and does not stretch over the
    // grid cell.
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    l->setToolTip(QString::fromUtf8(s.dica));
    return l;
}

} // namespace

// The labels and frames must all exist before montarProprios runs at the end, as it writes to them
// without a null check. Widgets made with `this` as parent move to the scrolled page when its
// layout takes them in.
PainelInicial::PainelInicial(QWidget* parent)
    : QWidget(parent)
{
    // A busy day (many consultations and birthdays) scrolls rather than
    // making the window taller than the screen.
    auto* rolagem = new QScrollArea(this);
    rolagem->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the view, which gives the wrapping labels a width to wrap to;
    // otherwise it would keep its own size.
    rolagem->setWidgetResizable(true);
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    externo->addWidget(rolagem);
    // Placed before it is filled: moving a filled page into the scroll area
    // would style every widget in it again.
    auto* conteudo = new QWidget;
    rolagem->setWidget(conteudo);
    auto* layout = new QVBoxLayout(conteudo);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(18);

    m_cabecalho = new QLabel(this);
    m_cabecalho->setObjectName(QStringLiteral("cabecalho"));
    m_cabecalho->setTextFormat(Qt::RichText);
    m_cabecalho->setWordWrap(true);
    layout->addWidget(m_cabecalho);

    criarQuadrosOcultos(layout);

    // The notice boxes are built inside the page: a box that finds something
    // to say shows itself, and without a parent it would be a window of its
    // own on the screen until placed.
    m_feriadosProximos = new FeriadosProximosPainel(conteudo);
    layout->addWidget(m_feriadosProximos);
    // Sending a day's appointments to the rescheduling list changes the
    // rescheduling frame and today's consultations too.
    connect(m_feriadosProximos, &FeriadosProximosPainel::mudou, this, &PainelInicial::atualizar);
    // A new answer changes both the badges and the counts in the summary line, and the refresh
    // rebuilds the two together.
    connect(&Confirmacoes::Notificador::instancia(), &Confirmacoes::Notificador::atualizadas, this,
        &PainelInicial::atualizar);
    m_remarcacoes = new RemarcacoesPainel(conteudo);
    layout->addWidget(m_remarcacoes);
    m_aniversarios = new AniversariantesPainel(conteudo);
    layout->addWidget(m_aniversarios);

    auto* cartoes = new QHBoxLayout;
    cartoes->setSpacing(18);

    auto [consultas, layoutConsultas] = criarCartao(QStringLiteral("Consultas de hoje"));
    m_resumoConsultas = rotuloSimples(QString(), consultas);
    m_resumoConsultas->setObjectName(QStringLiteral("resumoConsultas"));
    m_resumoConsultas->setStyleSheet(QStringLiteral("color: gray;"));
    m_resumoConsultas->setWordWrap(true);
    layoutConsultas->addWidget(m_resumoConsultas);
    // A lasting, empty place between the summary and the button: montarConsultasDeHoje empties and
    // refills it while the rest of the card stays.
    m_linhasConsultas = new QVBoxLayout;
    m_linhasConsultas->setSpacing(6);
    layoutConsultas->addLayout(m_linhasConsultas);
    layoutConsultas->addStretch();
    QPushButton* agendaDia = botaoDeCartao(QStringLiteral("Abrir a Agenda do Dia"), consultas);
    connect(agendaDia, &QPushButton::clicked, this, &PainelInicial::pedirAgendaDia);
    layoutConsultas->addWidget(agendaDia, 0, Qt::AlignLeft);
    // Stretch 3 here against 2 for the column beside it: about three fifths of the width go to the
    // consultations.
    cartoes->addWidget(consultas, 3);

    auto* coluna = new QVBoxLayout;
    coluna->setSpacing(18);
    auto [receber, layoutReceber] = criarCartao(QStringLiteral("A receber"));
    m_valorAReceber = new QLabel(receber);
    m_valorAReceber->setObjectName(QStringLiteral("valorAReceber"));
    m_valorAReceber->setTextFormat(Qt::RichText);
    m_valorAReceber->setWordWrap(true);
    layoutReceber->addWidget(m_valorAReceber);
    QPushButton* financeiro = botaoDeCartao(QStringLiteral("Abrir o Financeiro"), receber);
    connect(financeiro, &QPushButton::clicked, this, &PainelInicial::pedirFinanceiro);
    layoutReceber->addWidget(financeiro, 0, Qt::AlignLeft);
    coluna->addWidget(receber);

    auto [atalhos, layoutAtalhos] = criarCartao(QStringLiteral("Atalhos"));
    QPushButton* pacientes = botaoDeCartao(QStringLiteral("Pacientes"), atalhos);
    connect(pacientes, &QPushButton::clicked, this, &PainelInicial::pedirPacientes);
    layoutAtalhos->addWidget(pacientes);
    QPushButton* semanal = botaoDeCartao(QStringLiteral("Agenda Semanal"), atalhos);
    connect(semanal, &QPushButton::clicked, this, &PainelInicial::pedirAgendaSemanal);
    layoutAtalhos->addWidget(semanal);
    coluna->addWidget(atalhos);
    coluna->addStretch();
    cartoes->addLayout(coluna, 2);

    layout->addLayout(cartoes);
    layout->addStretch();

    // The three notice boxes filled themselves as they were made: filling
    // them again at once would read and build everything twice.
    montarProprios();
}

// Refreshes the three notice boxes first, then the panel's own parts. As the holiday box's signal
// mudou leads here, that box must not emit it from its own atualizar, or the two would call each
// other without end.
void PainelInicial::atualizar()
{
    m_feriadosProximos->atualizar();
    m_remarcacoes->atualizar();
    m_aniversarios->atualizar();
    montarProprios();
}

// Each step reads its own data and fills its own widgets, so none relies on another's result.
void PainelInicial::montarProprios()
{
    montarFalhas();
    montarCabecalho();
    montarFecharDias();
    montarConsultasDeHoje();
    montarAReceber();
}

// The caller adds its content to the returned layout, below the title, and has to place the frame
// in the page itself.
std::pair<QFrame*, QVBoxLayout*> PainelInicial::criarCartao(const QString& titulo)
{
    auto* cartao = new QFrame(this);
    cartao->setObjectName(QStringLiteral("cartao"));
    // The selector names the object because QLabel derives from QFrame: a plain "QFrame" rule
    // would draw the border around each label in the card as well.
    cartao->setStyleSheet(QStringLiteral(
        "QFrame#cartao { background: palette(base); border: 1px solid palette(mid); border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(cartao);
    layout->setContentsMargins(18, 14, 18, 16);
    layout->setSpacing(10);
    QLabel* rotulo = rotuloSimples(titulo, cartao);
    QFont fonte = rotulo->font();
    fonte.setWeight(QFont::Bold);
    fonte.setPointSize(fonte.pointSize() + 2);
    rotulo->setFont(fonte);
    layout->addWidget(rotulo);
    return { cartao, layout };
}

// Both frames are hidden explicitly, so showing the page does not reveal them; they wait for
// montarFalhas and montarFecharDias to find something to say. The failure frame gets its style
// sheet only there, since its colour depends on the case.
void PainelInicial::criarQuadrosOcultos(QVBoxLayout* layout)
{
    auto* falhas = new QFrame(this);
    falhas->setObjectName(QStringLiteral("quadroFalhas"));
    auto* linhaFalhas = new QHBoxLayout(falhas);
    linhaFalhas->setContentsMargins(12, 8, 12, 8);
    auto* textoFalhas = new QLabel(falhas);
    textoFalhas->setTextFormat(Qt::RichText);
    textoFalhas->setWordWrap(true);
    linhaFalhas->addWidget(textoFalhas, 1);
    auto* verFalhas = new QPushButton(QStringLiteral("Ver e reenviar"), falhas);
    verFalhas->setToolTip(QStringLiteral("Abre a lista dos avisos que não saíram: reenviar ou descartar."));
    linhaFalhas->addWidget(verFalhas, 0, Qt::AlignVCenter);
    connect(verFalhas, &QPushButton::clicked, this, [this] { AvisosFalhas::abrirJanela(this); });
    falhas->hide();
    layout->addWidget(falhas);
    m_falhas = falhas;
    m_textoFalhas = textoFalhas;
    m_verFalhas = verFalhas;
    // Connected after the three members are set, since montarFalhas uses them. Redrawing this one
    // frame is enough: no other montar method reads the failure list.
    connect(AvisosFalhas::Notificador::instancia(), &AvisosFalhas::Notificador::mudou, this,
        &PainelInicial::montarFalhas);

    auto* fecharDias = new QFrame(this);
    fecharDias->setObjectName(QStringLiteral("quadroFecharDias"));
    fecharDias->setStyleSheet(
        QStringLiteral("QFrame#quadroFecharDias { background: rgba(176, 137, 0, 0.14); "
                       "border: 1px solid rgba(176, 137, 0, 0.5); border-radius: 8px; }"));
    auto* linhaFecharDias = new QHBoxLayout(fecharDias);
    linhaFecharDias->setContentsMargins(12, 8, 12, 8);
    auto* textoFecharDias = new QLabel(fecharDias);
    textoFecharDias->setTextFormat(Qt::RichText);
    textoFecharDias->setWordWrap(true);
    textoFecharDias->setToolTip(QStringLiteral(
        "O aviso do valor do mês (Meu Cadastro → Avisos) só sai quando todos os dias com consulta "
        "do mês estiverem fechados, para o valor estar certo."));
    linhaFecharDias->addWidget(textoFecharDias, 1);
    fecharDias->hide();
    layout->addWidget(fecharDias);
    m_fecharDias = fecharDias;
    m_textoFecharDias = textoFecharDias;
}

// Shows at most one message, by precedence: WhatsApp down, then WhatsApp back with failures
// waiting, then failures alone. With WhatsApp down and 2 failures the frame is amber and ends in
// "2 avisos não foram enviados."; with WhatsApp up and no failures `cor` stays null, which hides
// the frame.
void PainelInicial::montarFalhas()
{
    const int n = AvisosFalhas::quantidade();
    const QString contagem = n == 1 ? QStringLiteral("1 aviso não foi enviado")
                                    : QStringLiteral("%1 avisos não foram enviados").arg(n);
    const char* cor = nullptr;
    QString texto;
    if (!AvisosFalhas::whatsAppDisponivel()) {
        cor = AvisosFalhas::kAmbar;
        // The label is rich text, so the message from outside is escaped before it joins the
        // markup.
        texto = QStringLiteral("⚠️ <b>O WhatsApp do Orvela está fora do ar.</b> ")
            + AvisosFalhas::mensagemWhatsApp().toHtmlEscaped();
        if (n > 0)
            texto += QStringLiteral("<br>%1.").arg(contagem);
    } else if (n > 0 && AvisosFalhas::whatsAppVoltou()) {
        cor = AvisosFalhas::kVerde;
        texto = QStringLiteral("✅ <b>O WhatsApp voltou.</b> Reenvie os avisos que não saíram: %1.")
                    .arg(contagem);
    } else if (n > 0) {
        cor = AvisosFalhas::kVermelho;
        texto = QStringLiteral(
            "⚠️ <b>%1.</b> Os pacientes não receberam: veja quais e reenvie ou descarte.")
                    .arg(contagem.left(1).toUpper() + contagem.mid(1));
    }
    if (!cor) {
        m_falhas->hide();
        return;
    }
    // The constant is put inside rgba() ahead of the opacity, so it must be the text of three
    // colour components, "r, g, b". The one arg call fills both places marked %1.
    m_falhas->setStyleSheet(
        QStringLiteral("QFrame#quadroFalhas { background: rgba(%1, 0.14); border: 1px solid "
                       "rgba(%1, 0.5); border-radius: 8px; }")
            .arg(QLatin1String(cor)));
    m_textoFalhas->setText(texto);
    // With WhatsApp down and nothing failed, the message stands without the button, as there is
    // nothing to resend.
    m_verFalhas->setVisible(n > 0);
    m_falhas->show();
}

// Empty text means nothing to say. Visibility is set on every refresh, so the frame also
// disappears again once the days are closed.
void PainelInicial::montarFecharDias()
{
    const QString texto = PainelInicialDados::textoFecharDias();
    m_textoFecharDias->setText(texto);
    m_fecharDias->setVisible(!texto.isEmpty());
}

void PainelInicial::montarCabecalho()
{
    const QDateTime agora = Relogio::agora();
    // Cut before it is escaped below, so the cut cannot fall inside an HTML entity.
    const QString nome = RotuloNome::cortar(PainelInicialDados::primeiroNome());
    QString saudacao = PainelInicialDados::saudacao(agora.time());
    if (!nome.isEmpty())
        saudacao += QStringLiteral(", ") + nome;
    // Both values go into one arg call, which replaces in a single pass: a "%2" inside the name is
    // not mistaken for the place of the date. The quotes in the pattern keep the "d" of "de" from
    // being read as the day; 5 March 2027 gives "sexta-feira, 5 de março de 2027".
    m_cabecalho->setText(
        QStringLiteral(
            "<span style='font-size:20pt; font-weight:600;'>%1</span><br><span style='font-size:11pt; "
            "color:gray;'>%2</span>")
            .arg(saudacao.toHtmlEscaped(),
                localeBr().toString(agora.date(), QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"))));
}

// One read of the day feeds both the rows and the summary, so the count in the text matches the
// list under it. A day without consultations leaves an empty grid and only the summary speaks.
void PainelInicial::montarConsultasDeHoje()
{
    esvaziar(m_linhasConsultas);
    const PainelInicialDados::ConsultasDoDia dia = PainelInicialDados::consultasDoDia(Relogio::hoje());

    auto* grade = new QWidget;
    grade->setObjectName(QStringLiteral("gradeConsultas"));
    auto* linhas = new QGridLayout(grade);
    linhas->setContentsMargins(0, 0, 0, 0);
    linhas->setHorizontalSpacing(16);
    linhas->setVerticalSpacing(6);
    for (int k = 0; k < dia.consultas.size(); ++k) {
        const PainelInicialDados::Consulta& c = dia.consultas.at(k);
        QLabel* horario = rotuloSimples(c.inicio + QLatin1Char('-') + c.fim, grade);
        horario->setStyleSheet(QStringLiteral("font-weight: 600;"));
        // Undoes the wrapping set by rotuloSimples: a span such as "08h00-09h00" stays on one
        // line.
        horario->setWordWrap(false);
        linhas->addWidget(horario, k, 0);
        linhas->addWidget(new RotuloNome(QString(), c.nome, QString(), grade), k, 1);
        QLabel* servico = rotuloSimples(c.servico, grade);
        servico->setStyleSheet(QStringLiteral("color: gray;"));
        linhas->addWidget(servico, k, 2);
        // Without a badge, column 3 of the row stays empty; the other columns still line up
        // because all rows share one grid.
        if (QLabel* selo = seloConfirmacao(c.confirmacao, grade))
            linhas->addWidget(selo, k, 3, Qt::AlignRight);
    }
    // Spare width goes to names and services, 3 to 2, while times and badges keep the size they
    // need.
    linhas->setColumnStretch(1, 3);
    linhas->setColumnStretch(2, 2);
    m_linhasConsultas->addWidget(grade);

    m_resumoConsultas->setText(PainelInicialDados::resumo(dia));
}

void PainelInicial::montarAReceber()
{
    PainelInicialDados::AReceber a;
    QString erro;
    // A failed read is only logged, since the panel shows no message box; `a` keeps its zeros and
    // the card falls into the branch for nothing open.
    if (!PainelInicialDados::aReceber(&a, &erro))
        qWarning().noquote() << "[PainelInicial] leitura dos valores em aberto falhou:" << erro;
    if (a.pacientes == 0) {
        m_valorAReceber->setText(QStringLiteral("Nenhum valor em aberto."));
        return;
    }
    // A total of 1234.5 reaches Fmt as "1234.50", with two decimals and a point; with 2 patients
    // the grey line reads "2 pacientes com valor em aberto".
    m_valorAReceber->setText(
        QStringLiteral(
            "<span style='font-size:16pt; font-weight:600;'>%1</span><br><span style='color:gray;'>%2 %3 "
            "com valor em aberto</span>")
            .arg(QStringLiteral("R$ ") + Fmt::numeroParaValor(QString::number(a.total, 'f', 2)),
                QString::number(a.pacientes),
                a.pacientes == 1 ? QStringLiteral("paciente") : QStringLiteral("pacientes")));
}
