// What the invoice configuration form asks outside itself: the IBGE code by
// the registration's CEP, and the certificate file and its test at the
// national service.
#include "nfse_ui/NfseConfigDialog.h"

#include "nfse/NfseCancelamento.h"
#include "nfse_ui/CertificadoSenha.h"
#include "nfse_ui/NfsePortais.h"
#include "ui/Caixa.h"
#include "ui/Cep.h"
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>

#include <memory>

namespace {

// Returning a reference to one static value lets the getter and the setter share it. It holds for
// every form in the process and is read when a lookup starts, so a change doesn't affect a wait
// already running.
int& esperaCep()
{
    static int ms = 10000;
    return ms;
}

// Gives an empty string when the query fails or the row is missing; the caller's test for 8 digits
// covers those cases together with an incomplete CEP.
QString cepDoCadastro()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT cep FROM meu_cadastro WHERE id = 1 LIMIT 1")) || !q.next())
        return QString();
    return Fmt::digitos(q.value(0).toString());
}

} // namespace

int NfseConfigDialog::esperaCepMs()
{
    return esperaCep();
}

void NfseConfigDialog::definirEsperaCepMs(int ms)
{
    esperaCep() = ms;
}

// Starts the lookup and returns at once; the answer and the time limit arrive later as two
// callbacks that share one flag. With `avisar` false it shows no box and starts no timer, so a
// failed silent fill goes unnoticed.
void NfseConfigDialog::municipioPeloCep(bool avisar)
{
    if (!avisar && !ibge->text().trimmed().isEmpty())
        return;
    const QString cep = cepDoCadastro();
    if (cep.size() != 8) {
        if (avisar)
            Caixa::informacao(this, QStringLiteral("Código IBGE"),
                QStringLiteral(
                    "Não há CEP no Meu Cadastro → Dados. Preencha o CEP lá, ou digite o código aqui "
                    "(consulte em ")
                    + Nfse::enderecoIbge() + QStringLiteral(")."));
        return;
    }
    // Created at the first lookup, then reused; as a child of the form it is destroyed with it.
    if (!rede)
        rede = new QNetworkAccessManager(this);
    // Shared by both callbacks and owned by them, since this method has returned by the time
    // either runs. An answer in time silences the timer, while one that comes after the warning is
    // still used.
    auto respondido = std::make_shared<bool>(false);
    QPointer<NfseConfigDialog> forma(this);
    if (avisar) {
        buscarCep->setEnabled(false);
        QTimer::singleShot(esperaCepMs(), this, [forma, respondido] {
            if (*respondido || !forma)
                return;
            // The form may have been locked during the wait, so the button follows the lock
            // instead of simply being enabled again.
            forma->buscarCep->setEnabled(forma->liberado);
            Caixa::informacao(forma, QStringLiteral("Código IBGE"),
                QStringLiteral("Não consegui buscar o código pelo CEP (sem internet ou CEP não encontrado).\n"
                               "Confira o CEP no Meu Cadastro, ou digite o código (consulte em ")
                    + Nfse::enderecoIbge() + QStringLiteral(")."));
        });
    }
    Cep::buscar(rede, cep, [forma, respondido, avisar](const QJsonObject& endereco) {
        *respondido = true;
        // The form may be gone by the time the answer comes; the flag lives outside it and can be
        // set before this test.
        if (!forma)
            return;
        const QString codigo = endereco.value(QStringLiteral("ibge")).toString();
        if (avisar)
            forma->buscarCep->setEnabled(forma->liberado);
        // The silent fill tests for an empty field a second time, because the user may have typed
        // a code while the lookup ran. The button's lookup replaces whatever is there. An answer
        // without a 7-character code changes nothing.
        if (codigo.size() == 7 && (avisar || forma->ibge->text().trimmed().isEmpty()))
            forma->ibge->setText(codigo);
    });
}

// Opens in the folder of the current file, or in the documents folder when the field is empty.
// Dismissing the file box returns an empty path and keeps the field; a picked path only reaches
// storage through salvar.
void NfseConfigDialog::escolherCertificado()
{
    const QString atual = certificado->text().trimmed();
    const QString pasta = atual.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : QFileInfo(atual).absolutePath();
    const QString escolhido = Caixa::arquivoParaAbrir(this, QStringLiteral("Certificado digital A1"), pasta,
        QStringLiteral("Certificado A1 (*.pfx *.p12)"));
    if (!escolhido.isEmpty())
        certificado->setText(escolhido);
}

// Reports through the label under the field, in red for a failure. It works on the path and
// environment now on the form, so both can be tried before they are saved.
void NfseConfigDialog::testarCertificado()
{
    const auto vermelho = [this](const QString& texto) {
        rotuloCertificado->setText(QStringLiteral("❌ ") + texto);
        rotuloCertificado->setStyleSheet(QStringLiteral("color: #C0392B;"));
    };
    const QString caminho = certificado->text().trimmed();
    if (caminho.isEmpty()) {
        vermelho(QStringLiteral("Escolha o arquivo do certificado (.pfx)."));
        return;
    }
    if (!QFileInfo(caminho).isFile()) {
        vermelho(QStringLiteral("Arquivo do certificado não encontrado:\n") + caminho);
        return;
    }
    QString erro;
    std::shared_ptr<NfseCore::Certificado> aberto = pedirSenhaEAbrirCertificado(this, caminho, &erro);
    if (!aberto) {
        // With no certificate and no error text there is nothing to report, so the label stays as
        // it was.
        if (!erro.isEmpty())
            vermelho(erro);
        return;
    }
    const QString documento = QString::fromStdString(aberto->documento);
    // 11 characters make the document a CPF and any other length a CNPJ. An expiry of "2026-03-31"
    // is shown as 31/03/2026; text that isn't a date in that form leaves the date blank.
    const QString titular
        = QStringLiteral("Titular: %1 — %2 %3 — válido até %4")
              .arg(QString::fromStdString(aberto->titular),
                  documento.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), documento,
                  QDate::fromString(QString::fromStdString(aberto->validade), QStringLiteral("yyyy-MM-dd"))
                      .toString(QStringLiteral("dd/MM/yyyy")));
    rotuloCertificado->setText(titular + QStringLiteral("\nConferindo com a Sefin Nacional..."));
    rotuloCertificado->setStyleSheet(QString());
    QPointer<NfseConfigDialog> forma(this);
    // The callback holds its own reference to the certificate, which keeps it alive until the
    // service answers even though this method has ended.
    Nfse::testarCertificadoNaSefin(ambiente->currentData().toString(), aberto,
        [forma, titular, aberto](bool ok, const QString& mensagem) {
            // Comes before the test for a closed form, so the private key is erased after the
            // answer whether or not there is still a label to update.
            aberto->apagarChave();
            if (!forma)
                return;
            forma->rotuloCertificado->setText(
                titular + QLatin1Char('\n') + (ok ? QStringLiteral("✅ ") : QStringLiteral("❌ ")) + mensagem);
            forma->rotuloCertificado->setStyleSheet(
                ok ? QStringLiteral("color: #1E8449;") : QStringLiteral("color: #C0392B;"));
        });
}
