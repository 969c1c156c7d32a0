/*
 * Builds a small form of patient, service and price, and hands the choice back through getters
 * once it is accepted. Each change of patient or service goes through propor, which fills in a
 * price that can then be edited. Confirming checks the three fields and keeps the form open while
 * one is unfit. Cancelling compares the form with the snapshot taken at the end of construction,
 * to ask before changes are lost.
 */
#include "agenda/EncaixeDialog.h"

#include "agenda/AgendaDiaDados.h"
#include "agenda/AgendaSemanalDados.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/CaixaNomes.h"
#include "ui/Fmt.h"
#include "ui/PerguntaDescartar.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

EncaixeDialog::EncaixeDialog(const QString& horario, QWidget* parent)
    : QDialog(parent)
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(QStringLiteral("Encaixe às %1").arg(horario));
    // A register of tens of thousands, some names very long: the names go in
    // as one list, and neither their number nor their length sets the
    // dialog's width.
    auto* pacientes = new CaixaNomes(this);
    m_paciente = pacientes;
    m_paciente->setObjectName(QStringLiteral("paciente"));
    QList<ModeloEscolhas::Escolha> ativos;
    for (const auto& p : AgendaDiaDados::pacientesAtivos())
        ativos.append({ p.first, p.second });
    pacientes->preencher(std::move(ativos));
    auto* servicos = new CaixaNomes(this);
    m_atendimento = servicos;
    m_atendimento->setObjectName(QStringLiteral("atendimento"));
    QList<ModeloEscolhas::Escolha> catalogo;
    for (const AgendaSemanalDados::Servico& s : AgendaSemanalDados::servicosAtivos())
        catalogo.append({ s.id, QStringLiteral("%1 (%2)").arg(s.descricao, s.tempo) });
    servicos->preencher(std::move(catalogo));
    m_valor = new QLineEdit(this);
    m_valor->setObjectName(QStringLiteral("valor"));
    connect(m_valor, &QLineEdit::textChanged, this, [this] { Fmt::mascaraValor(m_valor, 9); });
    // Connected after both lists are filled and m_valor exists, because propor writes to m_valor
    // and would otherwise run while the form is half built.
    connect(m_paciente, &QComboBox::currentIndexChanged, this, &EncaixeDialog::propor);
    connect(m_atendimento, &QComboBox::currentIndexChanged, this, &EncaixeDialog::propor);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Encaixar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &EncaixeDialog::confirmar);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Paciente:"), m_paciente);
    layout->addRow(QStringLiteral("Atendimento:"), m_atendimento);
    layout->addRow(QStringLiteral("Valor (R$):"), m_valor);
    layout->addRow(botoes);
    // The lists were filled before the signals were connected, so the first price is asked for
    // here. It must come before the snapshot: a price proposed later would count as a change by
    // the user.
    propor();
    m_retrato = PerguntaDescartar::retrato(this);
    m_paciente->setFocus();
}

// Cancel, Esc and closing the window all arrive here, while accept does not, so a confirmed choice
// is never questioned.
void EncaixeDialog::reject()
{
    if (PerguntaDescartar::podeFechar(this, windowTitle(), PerguntaDescartar::retrato(this) != m_retrato))
        QDialog::reject();
}

int EncaixeDialog::idPaciente() const
{
    // An empty list has no current data, which gives -1; propor and confirmar take a negative id
    // as nothing chosen.
    return m_paciente->currentData().isValid() ? m_paciente->currentData().toInt() : -1;
}

int EncaixeDialog::idAtendimento() const
{
    return m_atendimento->currentData().isValid() ? m_atendimento->currentData().toInt() : -1;
}

double EncaixeDialog::valor() const
{
    return Fmt::valorParaNumero(m_valor->text()).toDouble();
}

// Runs again on each change of patient or service and replaces the price in the field, including
// one typed by hand.
void EncaixeDialog::propor()
{
    if (idPaciente() < 0 || idAtendimento() < 0)
        return;
    const double v = AgendaDiaDados::valorProposto(idPaciente(), idAtendimento());
    // Always two decimals, so 150 is passed on as "150.00" before it takes the form used in the
    // field.
    m_valor->setText(Fmt::numeroParaValor(QString::number(v, 'f', 2)));
}

void EncaixeDialog::confirmar()
{
    const QString titulo = QStringLiteral("Encaixe");
    if (idPaciente() < 0) {
        Caixa::aviso(this, titulo, QStringLiteral("Não há paciente ativo para encaixar."));
        return;
    }
    if (idAtendimento() < 0) {
        Caixa::aviso(this, titulo, QStringLiteral("Cadastre um atendimento antes de encaixar."));
        return;
    }
    bool ok = false;
    // Only `ok` matters here; valor() converts the text again when the caller asks for it.
    Fmt::valorParaNumero(m_valor->text(), &ok);
    if (!ok) {
        Caixa::aviso(this, titulo, QStringLiteral("Informe um valor válido, como 150,00."));
        return;
    }
    accept();
}
