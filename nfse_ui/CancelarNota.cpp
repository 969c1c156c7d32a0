/*
 * Takes an issued note through the questions that lead to its cancellation, which is either sent
 * to the national service or only recorded here. cancelarNotaComDialogo reads the note, then
 * passes through the late-note warning, the form, a last confirmation and the certificate, in that
 * order; backing out at one of these steps ends the flow before anything is changed. Both ways of
 * only recording meet in marcarFora. The sent one finishes later, in the callback given to
 * Nfse::cancelarNota, which also takes off the wait cursor set before the request.
 */
#include "nfse_ui/CancelarNota.h"

#include "nfse/NfseCancelamento.h"
#include "nfse/NfseResumo.h"
#include "nfse_ui/CertificadoSenha.h"
#include "nfse_ui/ContadorExplicacao.h"
#include "nfse_ui/NfsePortais.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Cancelar nota");
using ContadorExplicacao::kMinimoLetras;

// Marks the note as cancelled outside the program and says so when the
// record did not change; the caller reloads either way.
void marcarFora(QWidget* pai, int idNota, const std::function<void()>& depois)
{
    if (!Nfse::marcarCanceladaFora(idNota, QString()))
        Caixa::aviso(pai, kTitulo,
            QStringLiteral("A nota não foi marcada como cancelada: ela não está mais emitida ou o banco de "
                           "dados não aceitou a mudança."));
    // Calling an empty std::function throws, so the optional callback is tested first.
    if (depois)
        depois();
}

// Fechar is also the answer for any result of the box that is neither of the other two buttons.
enum class Escolha { Fechar, Marcar, Tentar };

// The warning for a note issued before the current month.
Escolha avisoForaDoMes(QWidget* pai, const QString& emitidaEm)
{
    // Only the first ten characters are read as a date: "2025-03-14T09:30:00" is shown as
    // 14/03/2025. A stored text that does not begin with a date is shown as it is.
    const QDate data = QDate::fromString(emitidaEm.left(10), QStringLiteral("yyyy-MM-dd"));
    const QString quando = data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : emitidaEm;
    QMessageBox caixa(QMessageBox::Warning, kTitulo,
        QStringLiteral("Esta nota foi emitida em %1.\n\nNa maioria das prefeituras, o cancelamento direto só "
                       "vale dentro do mês da emissão. Depois disso, o cancelamento é um pedido de análise à "
                       "prefeitura, feito no Emissor Nacional (site %2), com o certificado.\n\nSe você já "
                       "cancelou pelo site, marque aqui como cancelada.")
            .arg(quando, Nfse::enderecoEmissorNacional()),
        QMessageBox::NoButton, pai);
    caixa.setTextFormat(Qt::PlainText);
    QAbstractButton* marcar = caixa.addButton(QStringLiteral("Marcar como cancelada"), QMessageBox::AcceptRole);
    QAbstractButton* tentar
        = caixa.addButton(QStringLiteral("Tentar cancelar mesmo assim"), QMessageBox::DestructiveRole);
    caixa.addButton(QStringLiteral("Fechar"), QMessageBox::RejectRole);
    QAbstractButton* clicado = Caixa::executar(caixa);
    if (clicado == marcar)
        return Escolha::Marcar;
    if (clicado == tentar)
        return Escolha::Tentar;
    return Escolha::Fechar;
}

// What the form collected.
struct Pedido {
    // When this is true the other two fields are still filled from the disabled inputs, so the
    // caller must test it first and ignore them.
    bool soMarcar = false;
    QString codigo;
    QString explicacao;
};

// Runs the form modally and writes to pedido only when it was accepted; after a refusal the
// caller's object is unchanged. The dialog lives on the stack and owns its widgets through the
// layout, so the values have to be read before this returns.
bool formulario(QWidget* pai, const QString& nDps, Pedido* pedido)
{
    QDialog d(pai);
    d.setWindowTitle(QStringLiteral("Cancelar a nota nº ") + nDps);
    d.setMinimumSize(600, 400);
    DialogoNaTela::dimensionar(&d, QSize(600, 420));
    auto* v = new QVBoxLayout(&d);

    auto* alerta = new QLabel(QStringLiteral("O cancelamento vai para a Sefin e NÃO pode ser desfeito. A nota "
                                             "continua existindo, como CANCELADA, na consulta pública."));
    alerta->setWordWrap(true);
    alerta->setStyleSheet(QStringLiteral("color: #C0392B;"));
    v->addWidget(alerta);

    auto* form = new QFormLayout;
    auto* motivo = new QComboBox;
    // The second argument is the reason code, kept as item data and read back at the end; the
    // visible text can change without affecting what is sent.
    motivo->addItem(QStringLiteral("Erro na emissão"), QStringLiteral("1"));
    motivo->addItem(QStringLiteral("Serviço não prestado"), QStringLiteral("2"));
    motivo->addItem(QStringLiteral("Outros"), QStringLiteral("9"));
    form->addRow(QStringLiteral("Motivo:"), motivo);
    auto* explicacao = new QLineEdit;
    explicacao->setMaxLength(255);
    explicacao->setPlaceholderText(QStringLiteral("ex.: valor errado, nota será emitida de novo"));
    form->addRow(QStringLiteral("Explicação:"), explicacao);
    v->addLayout(form);

    auto* dica = new QLabel(
        QStringLiteral("A explicação vai para a Sefin (mínimo 15 letras). Evite detalhes clínicos."));
    dica->setWordWrap(true);
    dica->setStyleSheet(QStringLiteral("color: gray;"));
    v->addWidget(dica);
    auto* contador = new QLabel;
    contador->setTextFormat(Qt::RichText);
    v->addWidget(contador);
    auto* jaCancelei = new QCheckBox(QStringLiteral("Já cancelei esta nota no site do Emissor Nacional (só marcar aqui)"));
    v->addWidget(jaCancelei);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = botoes->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("Cancelar a nota"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Voltar"));
    v->addWidget(botoes);

    // Counts the trimmed text, the same one that is handed over at the end, so spaces typed at
    // either end do not help to reach the minimum.
    auto letras = [explicacao] { return int(explicacao->text().trimmed().size()); };
    // Captures the widget pointers by copy, which is enough because the widgets live as long as
    // the dialog. It brings the whole form in line with the check box: when ticked, reason and
    // explanation are locked and the button is free; otherwise the button depends on the letter
    // count.
    auto atualizar = [=] {
        const bool marcado = jaCancelei->isChecked();
        motivo->setEnabled(!marcado);
        explicacao->setEnabled(!marcado);
        const int n = letras();
        if (marcado) {
            ok->setEnabled(true);
            contador->clear();
        } else {
            ok->setEnabled(n >= kMinimoLetras);
            contador->setText(ContadorExplicacao::texto(n));
        }
    };
    QObject::connect(explicacao, &QLineEdit::textChanged, &d, atualizar);
    QObject::connect(jaCancelei, &QCheckBox::toggled, &d, atualizar);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, [&] {
        // The rule is tested again on acceptance, so it does not rest on the button state alone. A
        // short text keeps the dialog open, tells how many letters are lacking and puts the focus
        // back on the field.
        const int n = letras();
        if (jaCancelei->isChecked() || n >= kMinimoLetras) {
            d.accept();
            return;
        }
        Caixa::informacao(&d, kTitulo,
            QStringLiteral("A Sefin exige uma explicação com pelo menos 15 letras (faltam %1).")
                .arg(kMinimoLetras - n));
        explicacao->setFocus();
    });
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // No signal has fired yet, so the first call is made by hand; without it the button would
    // start enabled over an empty explanation and the counter would be blank.
    atualizar();
    explicacao->setFocus();

    if (d.exec() != QDialog::Accepted)
        return false;
    pedido->soMarcar = jaCancelei->isChecked();
    pedido->codigo = motivo->currentData().toString();
    pedido->explicacao = explicacao->text().trimmed();
    return true;
}

} // namespace

void cancelarNotaComDialogo(QWidget* pai, int idNota, std::function<void()> depois)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT situacao, emitida_em, n_dps FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    // The order matters: value() may be read only after next() has found a row. A failed query, an
    // unknown id and a note in another state all end with the same message.
    if (!q.exec() || !q.next() || q.value(0).toString() != QLatin1String("emitida")) {
        Caixa::informacao(pai, kTitulo, QStringLiteral("Só dá para cancelar uma nota emitida."));
        return;
    }
    const QString emitidaEm = q.value(1).toString();
    const QString nDps = q.value(2).toString();

    // A note of the current month goes straight to the form. For an older one only Tentar leaves
    // the switch and continues; the other answers return from inside it.
    if (!Nfse::doMesAtual(emitidaEm)) {
        switch (avisoForaDoMes(pai, emitidaEm)) {
        case Escolha::Fechar:
            return;
        case Escolha::Marcar:
            // This path never reaches the form, so it has a confirmation of its own; the text says
            // what the marking causes, as the sessions become free for another note.
            if (Caixa::perguntar(pai, QStringLiteral("Marcar como cancelada"),
                    QStringLiteral("Confirma que a nota nº ") + nDps
                        + QStringLiteral(" JÁ FOI CANCELADA no site do Emissor Nacional?\n\nAqui ela passa a "
                                         "constar como cancelada e as sessões dela ficam livres para outra "
                                         "nota. (Nada é enviado à Sefin.)")))
                marcarFora(pai, idNota, depois);
            return;
        case Escolha::Tentar:
            break;
        }
    }

    Pedido pedido;
    if (!formulario(pai, nDps, &pedido))
        return;
    if (pedido.soMarcar) {
        marcarFora(pai, idNota, depois);
        return;
    }
    // Asked before the certificate is fetched, so that a refusal here does not cost the user a
    // password prompt.
    if (!Caixa::perguntar(
            pai, kTitulo, QStringLiteral("Cancelar DE VERDADE a nota nº ") + nDps + QStringLiteral(" na Sefin?")))
        return;
    // A null result ends the flow while the cursor is still normal; past this point it must be
    // restored.
    std::shared_ptr<NfseCore::Certificado> certificado = certificadoParaEmissao(pai);
    if (!certificado)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The request holds the only other reference to the certificate, so its
    // key is wiped with the request unless the issue queue still uses it.
    QPointer<QWidget> guarda(pai);
    // The callback holds its own copy of depois, since it may run after this function has
    // returned. QPointer turns null when the widget is destroyed, which lets the callback notice
    // that the window is gone.
    Nfse::cancelarNota(idNota, std::move(certificado), pedido.codigo, pedido.explicacao,
        [guarda, depois](bool ok, const QString& mensagem) {
            // Comes before the test of the window because the override cursor belongs to the whole
            // application: returning first would leave the wait cursor on after the window was
            // closed.
            QApplication::restoreOverrideCursor();
            if (!guarda)
                return;
            if (ok)
                Caixa::informacao(guarda, kTitulo, mensagem);
            else
                Caixa::aviso(guarda, kTitulo, mensagem);
            if (depois)
                depois();
        });
}
