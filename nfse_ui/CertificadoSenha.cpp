/*
 * Obtains an opened certificate for signing and asks for a password only when the issue queue has
 * none to lend. certificadoParaEmissao tries the queue and falls back to
 * abrirCertificadoConfigurado, which looks up the file and runs the password loop. Failure comes
 * back as a null pointer, and a text in erro separates a real failure from a cancel.
 */
#include "nfse_ui/CertificadoSenha.h"

#include "nfse/NfseArquivoCertificado.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseFila.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kTitulo = QStringLiteral("Certificado digital");

} // namespace

std::shared_ptr<NfseCore::Certificado> pedirSenhaEAbrirCertificado(
    QWidget* pai, const QString& caminho, QString* erro)
{
    // Cleared at the start so that a cancel cannot leave an older text behind that would be taken
    // for a failure. The pointer may be null, hence the test before each use.
    if (erro)
        erro->clear();
    QString prefixo;
    for (;;) {
        // Each attempt gets a new dialog; prefixo carries the warning from a wrong password into
        // the next one.
        QInputDialog pergunta(pai);
        DialogoNaTela::manterNaTela(&pergunta);
        pergunta.setWindowTitle(kTitulo);
        pergunta.setLabelText(prefixo + QStringLiteral("Senha do certificado A1:\n")
            + QFileInfo(caminho).fileName()
            + QStringLiteral("\n\n(A senha não é guardada: o sistema pede de novo na próxima vez.)"));
        pergunta.setInputMode(QInputDialog::TextInput);
        pergunta.setTextEchoMode(QLineEdit::Password);
        pergunta.setTextValue(QString());
        // The file name is the user's: shown as typed, never as markup.
        if (auto* rotulo = pergunta.findChild<QLabel*>())
            rotulo->setTextFormat(Qt::PlainText);
        if (pergunta.exec() != QDialog::Accepted)
            return nullptr;
        QString senha = pergunta.textValue();
        // The dialog's copy goes first, so the one left here is not shared
        // and is overwritten in place once the file has been tried.
        pergunta.setTextValue(QString());
        QString mensagem;
        std::shared_ptr<NfseCore::Certificado> certificado = Nfse::abrirCertificado(caminho, senha, mensagem);
        // Done before the result is examined, so that success, failure and another attempt all
        // pass through it.
        senha.fill(QChar(0));
        if (certificado)
            return certificado;
        // A wrong password is recognised by the opening words of the message from
        // Nfse::abrirCertificado. The two texts must stay identical: if that wording changed, a
        // mistyped password would end the loop as a final failure.
        if (!mensagem.startsWith(QStringLiteral("Não foi possível abrir o certificado."))) {
            if (erro)
                *erro = mensagem;
            return nullptr;
        }
        Caixa::aviso(pai, kTitulo, QStringLiteral("Senha errada. Digite de novo."));
        prefixo = QStringLiteral("⚠ Senha errada. Confira maiúsculas/minúsculas.\n\n");
    }
}

std::shared_ptr<NfseCore::Certificado> abrirCertificadoConfigurado(QWidget* pai)
{
    const QString caminho = Nfse::carregarConfig().certificado_arquivo;
    if (caminho.isEmpty())
        return nullptr;
    QString erro;
    std::shared_ptr<NfseCore::Certificado> certificado = pedirSenhaEAbrirCertificado(pai, caminho, &erro);
    if (!certificado && !erro.isEmpty())
        Caixa::aviso(pai, kTitulo, erro);
    return certificado;
}

std::shared_ptr<NfseCore::Certificado> certificadoParaEmissao(QWidget* pai)
{
    const std::shared_ptr<NfseCore::Certificado> daFila = Nfse::Fila::instancia()->certificadoAtual();
    // The pointer alone is not enough: a queue certificate whose chavePem is empty is passed over
    // and the password is asked.
    if (daFila && !daFila->chavePem.empty())
        return daFila;
    return abrirCertificadoConfigurado(pai);
}
