/*
 * Opens the record with a password, or creates that password when none exists; which of the two is
 * decided once, at construction. confirmar hands the typed text to the shared CryptoProntuario,
 * which holds the lock state and supplies the error message. Callers normally enter through
 * garantirDesbloqueado, which trusts that shared state rather than the result of the dialog.
 */
#include "records/SenhaProntuarioDialog.h"

#include "records/CryptoProntuario.h"
#include "records/TrocaSenhaProntuarioDialog.h"
#include "shell/DialogoNaTela.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_criar is settled before the body runs, since the texts, the repeat field, the OK label and the
// change button all depend on it.
SenhaProntuarioDialog::SenhaProntuarioDialog(QWidget* parent)
    : QDialog(parent)
    , m_criar(!CryptoProntuario::instancia().temSenha())
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(QStringLiteral("Senha do prontuário"));
    auto* texto = new QLabel(m_criar
            ? QStringLiteral("Crie a senha do prontuário, com pelo menos %1 caracteres. Ela protege "
                             "as anotações, as anamneses e os anexos dos pacientes e é diferente da "
                             "senha de entrada no Orvela.\n\n"
                             "Guarde-a bem: ela não pode ser recuperada, e sem ela o prontuário não "
                             "pode ser lido.")
                  .arg(CryptoProntuario::kMinimoSenha)
            : QStringLiteral("O prontuário está travado. Digite a senha do prontuário."),
        this);
    texto->setWordWrap(true);
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("senha"));
    m_senha->setEchoMode(QLineEdit::Password);
    if (m_criar)
        m_senha->setPlaceholderText(
            QStringLiteral("pelo menos %1 caracteres").arg(CryptoProntuario::kMinimoSenha));
    m_erro = new QLabel(this);
    m_erro->setStyleSheet(QStringLiteral("color: rgb(214, 69, 69);"));
    m_erro->setWordWrap(true);
    m_erro->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Senha:"), m_senha);
    // The repeat field exists only when creating. When unlocking, m_repetir stays null, and
    // confirmar has to allow for that.
    if (m_criar) {
        m_repetir = new QLineEdit(this);
        m_repetir->setObjectName(QStringLiteral("repetir"));
        m_repetir->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Repita a senha:"), m_repetir);
    }
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)
        ->setText(m_criar ? QStringLiteral("Criar senha") : QStringLiteral("Destravar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &SenhaProntuarioDialog::confirmar);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (!m_criar) {
        // The reset role emits neither accepted nor rejected, so this button leaves the dialog
        // open and runs only its own handler.
        auto* trocar
            = botoes->addButton(QStringLiteral("Alterar senha do prontuário"), QDialogButtonBox::ResetRole);
        trocar->setObjectName(QStringLiteral("trocarSenha"));
        // Keeps the Enter key from taking this button as the dialog's default.
        trocar->setAutoDefault(false);
        connect(trocar, &QPushButton::clicked, this, [this] {
            TrocaSenhaProntuarioDialog troca(this);
            // Whether the change was made or cancelled, this dialog stays open and the focus goes
            // back to the password field.
            troca.exec();
            m_senha->setFocus();
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(texto);
    layout->addLayout(form);
    layout->addWidget(m_erro);
    layout->addWidget(botoes);
    setMinimumWidth(420);
    // Without a focused field the dialog would focus its default button.
    m_senha->setFocus();
}

// Each attempt ends in one of two ways: the dialog is accepted, or it stays open with emptied
// fields and the reason shown.
void SenhaProntuarioDialog::confirmar()
{
    CryptoProntuario& cifra = CryptoProntuario::instancia();
    QString erro;
    bool ok;
    // m_criar is tested first because m_repetir is null when unlocking. Differing passwords are
    // caught here, so criarSenha is not called for them.
    if (m_criar && m_senha->text() != m_repetir->text()) {
        ok = false;
        erro = QStringLiteral("As duas senhas não são iguais.");
    } else {
        // The minimum length is not tested in this dialog; a refusal by the cipher arrives as
        // false, with its text in erro.
        ok = m_criar ? cifra.criarSenha(m_senha->text(), &erro) : cifra.desbloquear(m_senha->text(), &erro);
    }
    // The typed password does not linger in the fields.
    m_senha->clear();
    if (m_repetir)
        m_repetir->clear();
    if (ok) {
        accept();
        return;
    }
    m_erro->setText(erro);
    m_erro->show();
    m_senha->setFocus();
}

bool SenhaProntuarioDialog::garantirDesbloqueado(QWidget* pai)
{
    if (CryptoProntuario::instancia().estaDesbloqueado())
        return true;
    SenhaProntuarioDialog dialogo(pai);
    // The result of exec is ignored on purpose of the return below: the lock state itself is the
    // answer, so a cancelled dialog gives false unless the record was unlocked by another route.
    dialogo.exec();
    return CryptoProntuario::instancia().estaDesbloqueado();
}
