/*
 * Collects the ID of a professional and two permissions for an invitation. The field filters what
 * can be typed, accept checks the length, and the caller reads the three getters once the dialog
 * has been accepted.
 */
#include "registration/ConvidarProfissionalDialog.h"

#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ConvidarProfissionalDialog::ConvidarProfissionalDialog(QWidget* parent)
    : QDialog(parent)
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(QStringLiteral("Convidar profissional"));
    auto* layout = new QVBoxLayout(this);
    auto* texto
        = new QLabel(QStringLiteral("Informe o <b>ID Sistema</b> do profissional. Ele aparece no \"Meu "
                                    "Cadastro\" e na barra de status do sistema dele.<br>O profissional verá "
                                    "o convite ao abrir o sistema e poderá aceitar ou recusar."),
            this);
    texto->setWordWrap(true);
    texto->setTextFormat(Qt::RichText);
    layout->addWidget(texto);

    m_id = new QLineEdit(this);
    m_id->setMaxLength(12);
    // Restricts typing to ASCII letters and digits. The lower bound of 0 lets the field be empty
    // or half filled while typing, so a complete ID still has to be checked in accept.
    m_id->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,12}")), m_id));
    m_id->setPlaceholderText(QStringLiteral("12 caracteres"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ID Sistema:"), m_id);
    layout->addLayout(form);

    m_emitirNf = new QCheckBox(QStringLiteral("Pode emitir nota fiscal em nome da empresa"), this);
    m_receberPix = new QCheckBox(QStringLiteral("Pode receber PIX dos pacientes na conta da empresa"), this);
    layout->addWidget(m_emitirNf);
    layout->addWidget(m_receberPix);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Enviar convite"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // Connected to the override, so the OK button passes through the length check before the
    // dialog can close.
    connect(botoes, &QDialogButtonBox::accepted, this, &ConvidarProfissionalDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);
    m_id->setFocus();
}

// Letters may be typed in either case: "ab12cd34ef56" is returned as "AB12CD34EF56".
QString ConvidarProfissionalDialog::idSistema() const
{
    return m_id->text().trimmed().toUpper();
}

bool ConvidarProfissionalDialog::podeEmitirNf() const
{
    return m_emitirNf->isChecked();
}

bool ConvidarProfissionalDialog::podeReceberPix() const
{
    return m_receberPix->isChecked();
}

// Blocks closing until the ID is complete: with 11 characters the user gets a warning and the
// focus returns to the field. The text is trimmed as in idSistema, so the length tested is that of
// the value returned.
void ConvidarProfissionalDialog::accept()
{
    if (m_id->text().trimmed().size() != 12) {
        Caixa::aviso(this, QStringLiteral("ID Sistema"), QStringLiteral("O ID Sistema tem 12 caracteres."));
        m_id->setFocus();
        return;
    }
    QDialog::accept();
}
