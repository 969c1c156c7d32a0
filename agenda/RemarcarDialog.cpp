/*
 * Keeps the list of start times in step with the date field: a date change refills the list and
 * decides whether the confirm button is enabled. A snapshot of the form, taken once it has been
 * filled, is compared on rejection to tell whether closing would lose a choice.
 */
#include "agenda/RemarcarDialog.h"

#include "agenda/AgendaDiaDados.h"
#include "app/Relogio.h"
#include "shell/DialogoNaTela.h"
#include "ui/PerguntaDescartar.h"
#include "ui/RotuloNome.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

RemarcarDialog::RemarcarDialog(
    const QString& quando, const QString& nome, const QString& servico, QWidget* parent)
    : QDialog(parent)
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(QStringLiteral("Remarcar consulta"));
    auto* rotulo = new RotuloNome(quando, nome, servico, this);
    m_data = new QDateEdit(Relogio::hoje(), this);
    m_data->setObjectName(QStringLiteral("data"));
    m_data->setCalendarPopup(true);
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setDateRange(Relogio::hoje(), QDate(2100, 12, 31));
    m_inicio = new QComboBox(this);
    m_inicio->setObjectName(QStringLiteral("inicio"));
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = botoes->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("Remarcar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_data, &QDateEdit::dateChanged, this, &RemarcarDialog::listarHorarios);

    auto* layout = new QFormLayout(this);
    layout->addRow(rotulo);
    layout->addRow(QStringLiteral("Data:"), m_data);
    layout->addRow(QStringLiteral("Horário:"), m_inicio);
    layout->addRow(botoes);
    // Setting the date above came before the signal was connected, so the first list is filled by
    // hand. `m_ok` has to exist by now, as the call enables or disables it.
    listarHorarios();
    // Taken after the first fill, so the start proposed on opening belongs to the unchanged form.
    m_retrato = PerguntaDescartar::retrato(this);
    m_data->setFocus();
}

void RemarcarDialog::reject()
{
    // QDialog sends Escape and the window's close button here too, so they ask the same question
    // as Cancel.
    if (PerguntaDescartar::podeFechar(this, windowTitle(), PerguntaDescartar::retrato(this) != m_retrato))
        QDialog::reject();
}

QDate RemarcarDialog::data() const
{
    return m_data->date();
}

// Empty when the date has no free start; the confirm button is disabled then.
QString RemarcarDialog::inicio() const
{
    return m_inicio->currentText();
}

void RemarcarDialog::listarHorarios()
{
    // The earlier choice is not carried over: after a date change the first start of the new list
    // is the current one.
    m_inicio->clear();
    m_inicio->addItems(AgendaDiaDados::horariosLivres(m_data->date()));
    m_ok->setEnabled(m_inicio->count() > 0);
    m_inicio->setToolTip(
        m_inicio->count() > 0 ? QString() : QStringLiteral("Não há horário livre nesse dia."));
}
