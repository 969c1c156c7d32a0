/*
 * Replaces the record password. confirmar first compares the two new passwords, then asks for
 * confirmation through Sessao, and only then has CryptoProntuario do the change, which runs on the
 * GUI thread under a wait cursor. Success closes the dialog; a failure keeps it open with the
 * reason.
 */
#include "records/TrocaSenhaProntuarioDialog.h"

#include "records/CryptoProntuario.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Alterar senha do prontuário");

// Builds a masked field whose object name tells it from its siblings; the widget passed as pai
// owns it.
QLineEdit* campoSenha(const char* nome, QWidget* pai)
{
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setEchoMode(QLineEdit::Password);
    return campo;
}

} // namespace

TrocaSenhaProntuarioDialog::TrocaSenhaProntuarioDialog(QWidget* parent)
    : QDialog(parent)
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(kTitulo);
    auto* texto = new QLabel(
        QStringLiteral("As anotações, as anamneses e os anexos passam a ser protegidos pela nova senha. "
                       "A nova senha precisa ter pelo menos %1 caracteres.")
            .arg(CryptoProntuario::kMinimoSenha),
        this);
    texto->setWordWrap(true);
    m_atual = campoSenha("atual", this);
    m_nova = campoSenha("nova", this);
    m_repetir = campoSenha("repetir", this);
    m_erro = new QLabel(this);
    m_erro->setStyleSheet(QStringLiteral("color: rgb(214, 69, 69);"));
    m_erro->setWordWrap(true);
    m_erro->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Senha atual:"), m_atual);
    form->addRow(QStringLiteral("Nova senha:"), m_nova);
    form->addRow(QStringLiteral("Repita a nova senha:"), m_repetir);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Alterar senha"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &TrocaSenhaProntuarioDialog::confirmar);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(texto);
    layout->addLayout(form);
    layout->addWidget(m_erro);
    layout->addWidget(botoes);
    setMinimumWidth(440);
    m_atual->setFocus();
}

// There are three outcomes: success clears the fields and closes, an error clears them and shows
// its text, and a declined confirmation changes nothing.
void TrocaSenhaProntuarioDialog::confirmar()
{
    QString erro;
    bool ok = false;
    // Compared before the confirmation, so a typing slip does not cost the user that question. The
    // current password is not checked here but passed on to trocarSenha.
    if (m_nova->text() != m_repetir->text()) {
        erro = QStringLiteral("As duas senhas novas não são iguais.");
    } else if (Sessao::confirmarAlteracao(this)) {
        // Two key derivations and every sealed row: a few seconds.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = CryptoProntuario::instancia().trocarSenha(m_atual->text(), m_nova->text(), &erro);
        // Override cursors form a stack, so each set needs its restore. It comes before the
        // message box, which would otherwise appear under the wait cursor.
        QApplication::restoreOverrideCursor();
    } else {
        // Leaves before the fields are cleared, so the user can press the button again without
        // retyping the three passwords.
        return;
    }
    // The typed passwords do not linger in the fields.
    for (QLineEdit* campo : { m_atual, m_nova, m_repetir })
        campo->clear();
    if (ok) {
        Caixa::informacao(this, kTitulo, QStringLiteral("A senha do prontuário foi alterada."));
        accept();
        return;
    }
    // Reached with the mismatch text or with whatever trocarSenha wrote into erro.
    m_erro->setText(erro);
    m_erro->show();
    m_atual->setFocus();
}
