/*
 * Loads one note, shows it as a page in a text browser and offers its PDF, sending by e-mail and
 * the public page. The constructor fills dados once, and the later methods take the file name, the
 * access key and the patient from it. abrirPdf and salvarPdf both go through prepararPdf, so they
 * hand out the same bytes. Sending goes through the shared Nfse::FilaEmail, whose mudou signal
 * brings the screen up to date through atualizarEmail. A note that fails to load still opens the
 * dialog, with the public page as the one action left.
 */
#include "nfse_ui/DanfseDialog.h"

#include "db/ArquivosPrivados.h"
#include "nfse/NfseDanfseHtml.h"
#include "nfse/NfseDanfsePdf.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseFilaEmail.h"
#include "nfse/NfseNotas.h"
#include "records/Documentos.h"
#include "records/ModelosDocumento.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kTitulo = QStringLiteral("Nota fiscal");
}

DanfseDialog::DanfseDialog(int idNota, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(kTitulo);
    DialogoNaTela::dimensionar(this, QSize(760, 820));

    auto* layout = new QVBoxLayout(this);
    navegador = new QTextBrowser(this);
    // Links in the note open in the desktop's browser; otherwise the widget would try to load them
    // in place of the note.
    navegador->setOpenExternalLinks(true);
    layout->addWidget(navegador, 1);
    rotuloEmail = new QLabel(this);
    // Server texts land here: shown as typed, never as markup.
    rotuloEmail->setTextFormat(Qt::PlainText);
    rotuloEmail->setWordWrap(true);
    rotuloEmail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(rotuloEmail);

    auto* botoes = new QHBoxLayout;
    botaoAbrir = new QPushButton(QStringLiteral("Abrir / imprimir"), this);
    botaoAbrir->setToolTip(QStringLiteral("Abre o PDF no leitor de PDF do computador (de lá, imprime)"));
    botaoSalvar = new QPushButton(QStringLiteral("Salvar PDF..."), this);
    botaoEmail = new QPushButton(QStringLiteral("Enviar por e-mail"), this);
    botaoEmail->setToolTip(QStringLiteral("Envia o PDF para o e-mail do paciente (campo Email do cadastro)"));
    auto* consulta = new QPushButton(QStringLiteral("Consulta pública"), this);
    consulta->setToolTip(QStringLiteral("Abre a nota no site da NFS-e (precisa de internet)"));
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    botoes->addWidget(botaoAbrir);
    botoes->addWidget(botaoSalvar);
    botoes->addWidget(botaoEmail);
    botoes->addWidget(consulta);
    botoes->addStretch();
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    connect(botaoAbrir, &QPushButton::clicked, this, &DanfseDialog::abrirPdf);
    connect(botaoSalvar, &QPushButton::clicked, this, &DanfseDialog::salvarPdf);
    connect(botaoEmail, &QPushButton::clicked, this, &DanfseDialog::enviarPorEmail);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Nfse::FilaEmail::instancia(), &Nfse::FilaEmail::mudou, this, &DanfseDialog::atualizarEmail);

    QString erro;
    if (Nfse::carregarDanfse(idNota, &dados, &erro)) {
        navegador->document()->setHtml(Nfse::htmlDanfse(dados));
        ModelosDocumento::registrarImagensEmbutidas(navegador->document());
        QString titulo = kTitulo + QStringLiteral(" — NFS-e nº ") + dados.numeroNfse;
        if (dados.teste)
            titulo += QStringLiteral("  (TESTE)");
        // Substituted wins over cancelled, so a note with both flags shows only (SUBSTITUÍDA); the
        // test mark can stand beside either.
        if (dados.substituida)
            titulo += QStringLiteral("  (SUBSTITUÍDA)");
        else if (dados.cancelada)
            titulo += QStringLiteral("  (CANCELADA)");
        setWindowTitle(titulo);
    } else {
        // The access key alone is enough for the public page, so it is read on its own here. If
        // the query fails or finds no row, dados keeps the key it had, and an empty key turns the
        // button off below.
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT chave_acesso FROM nfse_notas WHERE id = ?"));
        q.addBindValue(idNota);
        if (q.exec() && q.next())
            dados.chaveAcesso = q.value(0).toString();
        navegador->setPlainText(
            erro + QStringLiteral("\n\nUse \"Consulta pública\" para ver a nota no site da NFS-e."));
        // A disabled botaoAbrir is also the sign that loading failed: atualizarEmail reads it, so
        // the send button stays off whatever the queue holds.
        botaoAbrir->setEnabled(false);
        botaoSalvar->setEnabled(false);
        botaoEmail->setEnabled(false);
    }
    consulta->setEnabled(!dados.chaveAcesso.isEmpty());
    connect(consulta, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl(Nfse::urlConsultaPublica(dados.chaveAcesso), QUrl::TolerantMode));
    });
    // Set in both outcomes, since a failed load need not have filled it, and before
    // atualizarEmail, which asks the queue about this id.
    dados.idNota = idNota;
    atualizarEmail();
    navegador->setFocus();
}

DanfseDialog::~DanfseDialog() = default;

void DanfseDialog::atualizarEmail()
{
    Nfse::FilaEmail* fila = Nfse::FilaEmail::instancia();
    const QString texto = fila->textoSituacao(dados.idNota);
    // An empty text leaves the label alone, so the message about a saved PDF is not wiped when the
    // queue has nothing to say about this note.
    if (!texto.isEmpty())
        rotuloEmail->setText(texto);
    // contem keeps a note that is already queued from being queued twice from here.
    botaoEmail->setEnabled(botaoAbrir->isEnabled() && !dados.cancelada && !fila->contem(dados.idNota));
}

void DanfseDialog::enviarPorEmail()
{
    QString email;
    QString erro;
    if (!Nfse::emailDoPaciente(dados.idPaciente, &email, &erro)) {
        Caixa::informacao(this, kTitulo, erro);
        return;
    }
    QString pergunta = QStringLiteral("Enviar esta nota (PDF) para %1?").arg(email);
    if (dados.teste)
        pergunta += QStringLiteral("\n\nAtenção: é uma nota de TESTE (sem valor fiscal).");
    if (!Caixa::perguntar(this, QStringLiteral("Enviar a nota por e-mail"), pergunta, true))
        return;
    // The queue gets the note's id and the retry deadline, not the PDF held in this dialog.
    Nfse::FilaEmail::instancia()->enfileirar(dados.idNota, Nfse::Fila::prazoTentativas());
    atualizarEmail();
}

bool DanfseDialog::prepararPdf()
{
    // Empty means not made yet or failed: a failure is tried again at the next click, while a good
    // PDF is reused until the dialog goes away.
    if (pdf.isEmpty())
        pdf = Nfse::pdfDanfse(dados);
    return !pdf.isEmpty();
}

void DanfseDialog::abrirPdf()
{
    if (!prepararPdf()) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Não foi possível abrir o PDF.\n"));
        return;
    }
    QString erro;
    if (!Documentos::abrirComProgramaPadrao(Nfse::nomeArquivoPdf(dados), pdf, &erro))
        Caixa::aviso(this, kTitulo, QStringLiteral("Não foi possível abrir o PDF.\n") + erro);
}

void DanfseDialog::salvarPdf()
{
    if (!prepararPdf()) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Não foi possível gerar o PDF."));
        return;
    }
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString destino = Caixa::arquivoParaSalvar(this, QStringLiteral("Salvar a nota em PDF"),
        QDir(pasta).filePath(Nfse::nomeArquivoPdf(dados)), QStringLiteral("PDF (*.pdf)"));
    // No path chosen: leave without a message, as nothing went wrong.
    if (destino.isEmpty())
        return;
    // Whole or not at all, owner-only: a failure leaves an earlier file intact.
    QString erro;
    if (!ArquivosPrivados::gravar(destino, pdf, &erro)) {
        Caixa::critico(this, kTitulo, QStringLiteral("Não foi possível salvar:\n") + erro);
        return;
    }
    rotuloEmail->setText(QStringLiteral("✅ PDF salvo em: ") + destino);
}
