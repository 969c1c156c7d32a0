/*
 * Edits one service in a small form: description, duration, price, mode and how often it repeats.
 * The constructor fills the widgets from stored text and then takes a snapshot of them, which
 * reject compares with the current state before it lets the dialog close. Saving goes through
 * salvar, which runs the callback given to definirGravacao and closes only if that succeeds. The
 * getters read the widgets directly, so they serve both the callback and a caller that reads them
 * after the dialog closes.
 */
#include "patients/AtendimentoDialog.h"

#include "shell/DialogoNaTela.h"
#include "ui/Fmt.h"
#include "ui/PerguntaDescartar.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int kMaxDescricao = 64;
constexpr int kMaxValor = 15;
constexpr int kDigitosValor = 8; // at most 999.999,99
constexpr int kLarguraBotao = 150;

// Selects the item whose text is `texto`; with none the first stays.
void selecionar(QComboBox* combo, const QString& texto)
{
    // findText gives -1 when nothing matches; passing that on would clear the selection instead of
    // keeping the first item.
    const int i = combo->findText(texto);
    if (i >= 0)
        combo->setCurrentIndex(i);
}

// A stored duration outside the choices (a service made by an older version,
// or by hand) is offered in its place among them and selected, so that
// saving the dialog keeps it instead of silently taking the first choice.
// Only a well-formed duration is offered; anything else leaves the first.
void selecionarDuracao(QComboBox* combo, const QString& tempo)
{
    // Two digits, "h" and minutes up to 59: "01h15" passes, "1h15" and "01h75" do not.
    static const QRegularExpression formato(QStringLiteral("^\\d{2}h[0-5]\\d$"));
    if (combo->findText(tempo) < 0 && formato.match(tempo).hasMatch()) {
        const int minutos = Fmt::duracaoParaMinutos(tempo);
        // Stops at the first choice that is not shorter, which relies on the choices being in
        // ascending order. "01h15" is 75 minutes, so it would go between "01h00" and "01h30".
        int pos = 0;
        while (pos < combo->count() && Fmt::duracaoParaMinutos(combo->itemText(pos)) < minutos)
            ++pos;
        combo->insertItem(pos, tempo);
    }
    selecionar(combo, tempo);
}

} // namespace

AtendimentoDialog::AtendimentoDialog(const QString& descricao, const QString& tempo, const QString& valor,
    const QString& forma, const QString& periodico, QWidget* parent)
    : QDialog(parent)
{
    // An empty description is what marks a new service; it affects only the title.
    setWindowTitle(descricao.isEmpty() ? QStringLiteral("Adicionar Atendimento")
                                       : QStringLiteral("Alterar Atendimento"));
    DialogoNaTela::dimensionar(this, QSize(600, 190));
    montarFormulario(descricao, tempo, valor, forma, periodico);
}

void AtendimentoDialog::montarFormulario(const QString& descricao, const QString& tempo, const QString& valor,
    const QString& forma, const QString& periodico)
{
    const QFontMetrics fm(font());
    // Widths are measured on "W", a wide letter, so they follow the dialog's font.
    const int larguraCurta = fm.horizontalAdvance(QString(14, QLatin1Char('W'))) + 15;

    campoDescricao = new QLineEdit(descricao, this);
    campoDescricao->setMaxLength(kMaxDescricao);
    campoDescricao->setFixedWidth(fm.horizontalAdvance(QString(kMaxDescricao, QLatin1Char('W'))) + 15);

    comboTempo = new QComboBox(this);
    comboTempo->addItems(Fmt::opcoesDuracao());
    selecionarDuracao(comboTempo, tempo);

    // The stored price goes in before the mask is connected: the mask caps
    // the digits, and must not rewrite an amount nobody typed.
    campoValor = new QLineEdit(valor, this);
    campoValor->setMaxLength(kMaxValor);
    campoValor->setPlaceholderText(QStringLiteral("0,00"));
    campoValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(
        campoValor, &QLineEdit::textChanged, this, [this] { Fmt::mascaraValor(campoValor, kDigitosValor); });

    comboForma = new QComboBox(this);
    comboForma->addItems({ QStringLiteral("Presencial"), QStringLiteral("On-Line") });
    selecionar(comboForma, forma);

    comboPeriodico = new QComboBox(this);
    comboPeriodico->addItems(
        { QStringLiteral("Eventual"), QStringLiteral("Semanal"), QStringLiteral("Quatorzenal") });
    selecionar(comboPeriodico, periodico);

    // The casts give the list a single element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget* w : { static_cast<QWidget*>(comboTempo), static_cast<QWidget*>(campoValor),
             static_cast<QWidget*>(comboForma), static_cast<QWidget*>(comboPeriodico) })
        w->setFixedWidth(larguraCurta);

    auto* formulario = new QFormLayout;
    formulario->setLabelAlignment(Qt::AlignRight);
    formulario->addRow(QStringLiteral("Descrição:"), campoDescricao);
    formulario->addRow(QStringLiteral("Tempo:"), comboTempo);
    formulario->addRow(QStringLiteral("Valor:"), campoValor);
    formulario->addRow(QStringLiteral("Forma:"), comboForma);
    formulario->addRow(QStringLiteral("Periódico:"), comboPeriodico);

    auto* salvarBotao = new QPushButton(QStringLiteral("Salvar"), this);
    auto* voltarBotao = new QPushButton(QStringLiteral("Voltar"), this);
    salvarBotao->setFixedWidth(kLarguraBotao);
    voltarBotao->setFixedWidth(kLarguraBotao);
    connect(salvarBotao, &QPushButton::clicked, this, &AtendimentoDialog::salvar);
    // reject is virtual, so this connection still reaches the override below and its question
    // about unsaved changes.
    connect(voltarBotao, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(salvarBotao);
    botoes->addWidget(voltarBotao);
    botoes->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formulario);
    layout->addLayout(botoes);
    // Must stay after all the fields are filled and selected, or the stored values themselves
    // would count as the user's changes.
    retratoInicial = PerguntaDescartar::retrato(this);
    campoDescricao->setFocus();
}

// Voltar, Esc and the window's close button all come through here. Saving ends in accept and so
// never asks.
void AtendimentoDialog::reject()
{
    if (PerguntaDescartar::podeFechar(
            this, windowTitle(), PerguntaDescartar::retrato(this) != retratoInicial))
        QDialog::reject();
}

QString AtendimentoDialog::descricao() const
{
    return campoDescricao->text().trimmed();
}

QString AtendimentoDialog::tempo() const
{
    return comboTempo->currentText();
}

// Unlike the other getters, this does not return the text as shown but converts it through Fmt.
QString AtendimentoDialog::valor() const
{
    return Fmt::valorParaNumero(campoValor->text().trimmed());
}

QString AtendimentoDialog::forma() const
{
    return comboForma->currentText();
}

QString AtendimentoDialog::periodico() const
{
    return comboPeriodico->currentText();
}

// Set this before the user can press Salvar. The callback returns true when the record was stored.
void AtendimentoDialog::definirGravacao(std::function<bool()> gravar)
{
    gravacao = std::move(gravar);
}

// On false the dialog stays open with everything typed still in place, so the user can try again.
// With no callback set it simply accepts, and storing is left to the caller.
void AtendimentoDialog::salvar()
{
    if (!gravacao || gravacao())
        accept();
}
