// The support page's new topic, with the report of the program and system
// that goes with it, and the attachments of support messages.
#include "community/SuporteView.h"

#include "community/AnexoBaixado.h"
#include "community/ForumApi.h"
#include "community/SuporteDados.h"
#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

// Uploads post to this path, and deleting, opening and saving a copy build on it too, so support
// attachments stay apart from other ones sent through ForumApi.
const QString kAnexos = QStringLiteral("/v1/suporte/anexos");
const QString kNovo = QStringLiteral("Novo assunto");
constexpr int kMaxAnexos = 5;

// The support page's attachments, and the message's save button the refusal
// to open one points to.
AnexoBaixado::Origem origemAnexos(QNetworkAccessManager* rede)
{
    return { rede, kAnexos, QStringLiteral("Salvar uma cópia...") };
}

} // namespace

// Runs the dialog to its end before anything is sent: the request goes out only after exec()
// accepts, from values copied out of the fields. A refused request puts the copy back in rascunho,
// which the next call offers again.
void SuporteView::novoAssunto()
{
    QDialog dialogo(this);
    DialogoNaTela::manterNaTela(&dialogo);
    dialogo.setWindowTitle(kNovo);
    auto* layout = new QVBoxLayout(&dialogo);
    // Attachment rows are added while the dialog is open. This constraint raises the dialog's
    // minimum size with them, so the rows are not squeezed into the old height.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    auto* intro
        = new QLabel(QStringLiteral("Conte para a equipe do Orvela o que está acontecendo. Se for um erro, "
                                    "diga o que você fez e o que apareceu (um print ajuda muito)."),
            &dialogo);
    intro->setWordWrap(true);
    intro->setMinimumWidth(520);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    auto* campoAssunto = new QLineEdit(&dialogo);
    campoAssunto->setMaxLength(120);
    campoAssunto->setPlaceholderText(QStringLiteral("ex.: Não consigo gerar o PIX"));
    auto* campoMensagem = new QPlainTextEdit(&dialogo);
    campoMensagem->setFixedHeight(140);
    form->addRow(QStringLiteral("Assunto:"), campoAssunto);
    form->addRow(QStringLiteral("Mensagem:"), campoMensagem);
    layout->addLayout(form);
    // The strip for the attachment rows. It gets its layout here because mostrarPendentes works on
    // the layout the strip already has.
    auto* faixa = new QWidget(&dialogo);
    (new QVBoxLayout(faixa))->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(faixa);
    auto* aviso
        = new QLabel(QStringLiteral("🔒 Não envie dados de pacientes (nomes, prontuários, documentos). A "
                                    "equipe não precisa deles para ajudar."),
            &dialogo);
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("QLabel { background: rgba(230,170,0,0.14); border: 1px solid "
                                        "rgba(230,170,0,0.5); border-radius: 8px; padding: 6px 8px; }"));
    layout->addWidget(aviso);
    auto* botoes = new QHBoxLayout;
    auto* anexarBotao = new QPushButton(QStringLiteral("📎 Anexar"), &dialogo);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the subject field
    // would press one of them. With this one and Cancelar opted out, Enter can only send.
    anexarBotao->setAutoDefault(false);
    auto* enviar = new QPushButton(QStringLiteral("Enviar para a equipe"), &dialogo);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), &dialogo);
    cancelar->setAutoDefault(false);
    botoes->addWidget(anexarBotao);
    botoes->addStretch();
    botoes->addWidget(enviar);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);

    // What a refused attempt left is offered again; the dialog owns it now.
    QList<Pendente> anexos = rascunho.anexos;
    campoAssunto->setText(rascunho.titulo);
    campoMensagem->setPlainText(rascunho.texto);
    // Emptied once copied, so that cancelling, which deletes the files on the server, leaves no
    // draft pointing to them.
    rascunho = Rascunho();
    mostrarPendentes(&anexos, faixa);

    // Counts what will really be sent, after trimming: a subject of " ab " has 2 characters and
    // keeps the button off, "abc" turns it on. Attachments do not replace the message here, unlike
    // in a reply.
    const auto conferir = [=] {
        enviar->setEnabled(
            campoAssunto->text().trimmed().size() >= 3 && !campoMensagem->toPlainText().trimmed().isEmpty());
    };
    // The fields were filled before the signals were connected, so a restored draft needs this
    // first check to enable the button.
    conferir();
    connect(campoAssunto, &QLineEdit::textChanged, &dialogo, conferir);
    connect(campoMensagem, &QPlainTextEdit::textChanged, &dialogo, conferir);
    connect(anexarBotao, &QPushButton::clicked, &dialogo, [&] { anexar(&dialogo, &anexos, faixa); });
    connect(enviar, &QPushButton::clicked, &dialogo, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, &dialogo, &QDialog::reject);
    campoAssunto->setFocus();

    if (dialogo.exec() != QDialog::Accepted) {
        // The files went to the server when they were picked, so giving up the topic has to delete
        // them there as well.
        for (const Pendente& p : anexos)
            apagarAnexo(p.first);
        return;
    }
    Rascunho tentativa { campoAssunto->text().trimmed(), campoMensagem->toPlainText().trimmed(), anexos };
    // Only the ids travel; the names in the pairs serve the rows on screen.
    QJsonArray ids;
    for (const Pendente& p : anexos)
        ids.append(p.first);
    const QJsonObject corpo { { "titulo", tentativa.titulo }, { "texto", tentativa.texto }, { "anexos", ids },
        { "ambiente",
            SuporteDados::ambiente(
                QStringLiteral(ORVELA_VERSAO), DbLocal::versaoAtual(), QSysInfo::prettyProductName()) } };
    // The answer may come after the page is closed. The callback holds a guarded pointer and its
    // own copy of the attempt, not this function's locals.
    QPointer<SuporteView> eu(this);
    ApiHttp::requisitar(rede, "POST", QStringLiteral("/v1/suporte/assuntos"), &corpo,
        [eu, tentativa](int status, const QJsonObject& resposta, const QString& erroRede) {
            if (!eu)
                return;
            if (status != 201) {
                // Kept for the next "Novo assunto" of this page.
                eu->rascunho = tentativa;
                eu->avisarErro(kNovo, status, resposta, erroRede);
                return;
            }
            Caixa::informacao(eu, kNovo,
                QStringLiteral(
                    "Enviado para a equipe do Orvela. Você recebe um aviso quando ela responder."));
            if (!eu)
                return;
            const QString id = resposta.value(QStringLiteral("id")).toString();
            // Changing the index would emit the combo's signals. Blocked, the only reload started
            // here is the one below, which carries the new topic's id.
            const QSignalBlocker bloqueio(eu->comboFiltro);
            eu->comboFiltro->setCurrentIndex(0);
            eu->carregarAssuntos(id);
        });
}

// Serves both the new topic's dialog and the page's reply box, each with its own list and strip.
// The upload is asynchronous: the row appears only when the server has answered with the file's
// id.
void SuporteView::anexar(QWidget* pai, QList<Pendente>* lista, QWidget* faixa)
{
    if (lista->size() >= kMaxAnexos) {
        Caixa::informacao(pai, QStringLiteral("Anexar"), QStringLiteral("Até 5 arquivos por mensagem."));
        return;
    }
    const QString arquivo = Caixa::arquivoParaAbrir(pai, QStringLiteral("Anexar arquivo"), QString(),
        QStringLiteral("PDF e imagens (*.pdf *.jpg *.jpeg *.png)"));
    if (arquivo.isEmpty())
        return;
    QPointer<QWidget> faixaViva(faixa);
    QPointer<QWidget> paiVivo(pai);
    // The list's address tells the two uses apart. Only the reply outlives a change of topic, so
    // only it needs the counters below.
    const bool daResposta = lista == &pendentes;
    // Marks which reply the upload belongs to. If it starts at 3 and deixarResposta moves the page
    // to 4 meanwhile, the result no longer matches and is dropped.
    const int resposta = respostaDosAnexos;
    if (daResposta)
        ++anexandoResposta;
    ForumApi::enviarAnexo(
        rede, arquivo,
        [this, faixaViva, paiVivo, lista, daResposta, resposta](
            bool ok, const QJsonObject& anexo, const QString& erro) {
            // The strip goes with its list: a dialog closed meanwhile drops the result.
            if (!faixaViva)
                return;
            if (daResposta) {
                // A reply let go for another topic never gets it.
                if (resposta != respostaDosAnexos)
                    return;
                // Done for failed uploads too, since they have ended as well. A dropped reply
                // returns before this line because deixarResposta already set the count to 0, and
                // one more decrement would make it -1.
                --anexandoResposta;
            }
            if (!ok) {
                Caixa::aviso(paiVivo, QStringLiteral("Anexar"), erro);
                return;
            }
            lista->append({ anexo.value(QStringLiteral("id")).toString(),
                anexo.value(QStringLiteral("nome")).toString() });
            mostrarPendentes(lista, faixaViva);
        },
        kAnexos);
}

// Redraws the whole strip from the list, so call it after every change to the list. The remove
// buttons keep the list's address, which must stay valid while they can be clicked.
void SuporteView::mostrarPendentes(QList<Pendente>* lista, QWidget* faixa)
{
    QLayout* layout = faixa->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // The layout item does not own its widget, so both are disposed of. The widget waits for
        // the event loop because this can run inside the click of a button in that very row;
        // hiding it takes it off the screen at once.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QPointer<QWidget> faixaViva(faixa);
    for (const Pendente& p : *lista) {
        auto* linha = new QWidget(faixa);
        auto* h = new QHBoxLayout(linha);
        h->setContentsMargins(0, 0, 0, 0);
        auto* rotulo = new QLabel(QStringLiteral("📎 ") + p.second, linha);
        rotulo->setTextFormat(Qt::PlainText);
        rotulo->setStyleSheet(QStringLiteral("color: palette(link);"));
        auto* retirar = new QPushButton(QStringLiteral("✕"), linha);
        retirar->setFixedWidth(28);
        retirar->setToolTip(QStringLiteral("Retirar este anexo"));
        retirar->setAutoDefault(false);
        // Copied, because p refers into the list and the button's handler removes that element.
        const QString id = p.first;
        // Looks the attachment up by id rather than by position: once the first of three rows
        // goes, the others have moved down by one.
        connect(retirar, &QPushButton::clicked, faixa, [this, lista, faixaViva, id] {
            for (int i = 0; i < lista->size(); ++i) {
                if (lista->at(i).first == id) {
                    lista->removeAt(i);
                    break;
                }
            }
            apagarAnexo(id);
            mostrarPendentes(lista, faixaViva);
        });
        h->addWidget(rotulo);
        h->addWidget(retirar);
        h->addStretch();
        layout->addWidget(linha);
    }
}

// Nobody waits for the result: the answer's callback is empty, so a failed deletion is not shown.
// An id that yields no path sends nothing.
void SuporteView::apagarAnexo(const QString& id)
{
    const QString caminho = ForumApi::caminhoComId(kAnexos + QLatin1Char('/'), id);
    if (!caminho.isEmpty())
        ApiHttp::requisitar(rede, "DELETE", caminho, nullptr, ApiHttp::Retorno());
}

void SuporteView::abrirAnexo(const QString& id, const QString& nome)
{
    AnexoBaixado::abrir(this, origemAnexos(rede), id, nome);
}

void SuporteView::salvarAnexo(const QString& id, const QString& nome)
{
    AnexoBaixado::salvar(this, origemAnexos(rede), id, nome);
}
