/*
 * Builds a test form from a product description and keeps a preview of the message in step with
 * it. Editing a field disables sending and restarts a short timer, while changing the channel or
 * the message type rearranges the form and previews at once. Preview and real send build the same
 * request and use the same product callback; only the preview adds the flag that asks for a
 * simulation. A successful preview is what enables the send button.
 */
#include "notices/TesteAvisoDialog.h"

#include "app/Relogio.h"
#include "notices/TesteAvisoExemplos.h"
#include "shell/DialogoNaTela.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The wait after the last edit before a preview is requested. Each edit restarts it, so a quickly
// typed word costs one request rather than one per letter.
constexpr int kDebounceMs = 500;

} // namespace

TesteAvisoDialog::TesteAvisoDialog(
    const Produto& produto_, const QString& celular, const QString& email, QWidget* parent)
    : QDialog(parent)
    , produto(produto_)
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(QStringLiteral("Teste dos avisos"));
    setMinimumWidth(580);
    auto* v = new QVBoxLayout(this);

    // The name goes into a rich text label, so it is escaped; an empty one becomes a general
    // wording.
    const QString quem
        = produto.destinatario.isEmpty() ? QStringLiteral("a pessoa") : produto.destinatario.toHtmlEscaped();
    auto* intro = new QLabel(
        QStringLiteral("A <b>prévia</b> mostra a mensagem como %1 vai receber, sem enviar nada.<br><b>Enviar "
                       "teste</b> manda de verdade para o seu celular ou e-mail, marcado como teste no "
                       "servidor (com dados de exemplo; não liga a nenhuma cobrança real).")
            .arg(quem),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    v->addWidget(intro);

    auto* grupoDados = new QGroupBox(QStringLiteral("Dados do teste"), this);
    formulario = new QFormLayout(grupoDados);
    caixaCanal = new QComboBox(grupoDados);
    // The second argument is the stored key that the code compares and sends. The visible label
    // can be reworded without touching the logic, and the same holds for the message types below.
    caixaCanal->addItem(QStringLiteral("WhatsApp"), QStringLiteral("whatsapp"));
    caixaCanal->addItem(QStringLiteral("E-mail"), QStringLiteral("email"));
    formulario->addRow(QStringLiteral("Enviar por:"), caixaCanal);
    caixaTipo = new QComboBox(grupoDados);
    for (const TipoMensagem& t : produto.tipos)
        caixaTipo->addItem(t.rotulo, t.chave);
    formulario->addRow(QStringLiteral("Tipo de mensagem:"), caixaTipo);
    // Editors are made for every field of the product, whatever the message type. Rows are later
    // shown or hidden, so a value typed for one type is still there after switching away and back.
    for (const Campo& c : produto.campos) {
        QWidget* editor = criarEditor(c);
        if (!c.dica.isEmpty())
            editor->setToolTip(c.dica);
        // The key must be the one that the message types list in campos, because ajustarFormulario
        // matches the two to decide which rows to show.
        editores.insert(c.chave, editor);
        formulario->addRow(c.rotulo, editor);
    }
    editCelular = new QLineEdit(celular, grupoDados);
    editCelular->setPlaceholderText(TesteAvisoExemplos::celularBrasil() + QStringLiteral("   ou   ")
        + TesteAvisoExemplos::celularExterior());
    editCelular->setToolTip(
        QStringLiteral(
            "Para onde vai o teste. Já vem com o seu celular do cadastro.\nNúmero de fora do Brasil: "
            "comece com + e o código do país, sem o 0 depois do código (ex.: ")
        + TesteAvisoExemplos::celularExterior() + QStringLiteral(")."));
    formulario->addRow(QStringLiteral("Enviar para (celular):"), editCelular);
    editEmail = new QLineEdit(email, grupoDados);
    editEmail->setPlaceholderText(TesteAvisoExemplos::email());
    editEmail->setToolTip(QStringLiteral("Para onde vai o teste. Já vem com o seu e-mail do cadastro."));
    formulario->addRow(QStringLiteral("Enviar para (e-mail):"), editEmail);
    v->addWidget(grupoDados);

    grupoPrevia = new QGroupBox(QStringLiteral("Prévia da mensagem"), this);
    auto* vp = new QVBoxLayout(grupoPrevia);
    textoPrevia = new QTextEdit(grupoPrevia);
    textoPrevia->setReadOnly(true);
    textoPrevia->setAcceptRichText(false);
    textoPrevia->setMinimumHeight(170);
    vp->addWidget(textoPrevia);
    v->addWidget(grupoPrevia, 1);

    auto* grupoResultado = new QGroupBox(QStringLiteral("Resultado do envio"), this);
    auto* vr = new QVBoxLayout(grupoResultado);
    textoResultado = new QPlainTextEdit(grupoResultado);
    textoResultado->setReadOnly(true);
    textoResultado->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textoResultado->setFixedHeight(95);
    textoResultado->setPlaceholderText(QStringLiteral("Nenhum envio ainda."));
    vr->addWidget(textoResultado);
    v->addWidget(grupoResultado);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botaoEnviar = new QPushButton(QStringLiteral("Enviar teste"), this);
    // Disabled from the start; the first successful preview opens it.
    botaoEnviar->setEnabled(false);
    botaoEnviar->setToolTip(QStringLiteral("Manda de verdade, marcado como teste"));
    botaoEnviar->setMinimumWidth(140);
    // Enter in a field must never send a real message, nor close the dialog.
    botaoEnviar->setAutoDefault(false);
    botoes->addWidget(botaoEnviar);
    botoes->addSpacing(20);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setMinimumWidth(140);
    fechar->setAutoDefault(false);
    botoes->addWidget(fechar);
    botoes->addStretch();
    v->addLayout(botoes);

    temporizador = new QTimer(this);
    temporizador->setSingleShot(true);
    temporizador->setInterval(kDebounceMs);

    // Connected only after the boxes are filled. Adding the first item to an empty combo box
    // changes its index, which would run ajustarFormulario before the preview and result widgets
    // exist.
    connect(temporizador, &QTimer::timeout, this, &TesteAvisoDialog::atualizarPrevia);
    connect(caixaCanal, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &TesteAvisoDialog::ajustarFormulario);
    connect(caixaTipo, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &TesteAvisoDialog::ajustarFormulario);
    connect(editCelular, &QLineEdit::textChanged, this, &TesteAvisoDialog::agendarPrevia);
    connect(editEmail, &QLineEdit::textChanged, this, &TesteAvisoDialog::agendarPrevia);
    connect(botaoEnviar, &QPushButton::clicked, this, &TesteAvisoDialog::enviar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    caixaCanal->setFocus();
    // The initial filling went unnoticed by the connections, so the first layout and preview are
    // started by hand.
    ajustarFormulario();
}

// The example text is read according to the field's type, and each editor gets its starting value
// before its signal is connected, so building the form schedules no preview.
QWidget* TesteAvisoDialog::criarEditor(const Campo& c)
{
    switch (c.tipo) {
    case Data: {
        auto* e = new QDateEdit(this);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // For a date the example is an offset in days from today: "7" is a week ahead, "-3" three
        // days ago, and empty or non-numeric text gives 0, today.
        e->setDate(Relogio::hoje().addDays(c.exemplo.toInt()));
        connect(e, &QDateEdit::dateChanged, this, &TesteAvisoDialog::agendarPrevia);
        return e;
    }
    case Hora: {
        auto* e = new QTimeEdit(this);
        e->setDisplayFormat(QStringLiteral("HH'h'mm"));
        e->setTime(QTime::fromString(
            c.exemplo.isEmpty() ? QStringLiteral("14:00") : c.exemplo, QStringLiteral("HH:mm")));
        connect(e, &QTimeEdit::timeChanged, this, &TesteAvisoDialog::agendarPrevia);
        return e;
    }
    case Texto:
    case Valor:
        break;
    }
    // Text and money fields share a plain line editor. A maximum length of 0 or less keeps Qt's
    // own limit, and a longer example is cut to a positive one.
    auto* e = new QLineEdit(c.exemplo, this);
    if (c.tamanhoMaximo > 0)
        e->setMaxLength(c.tamanhoMaximo);
    if (c.tipo == Valor)
        e->setPlaceholderText(QStringLiteral("ex.: 1.500,00"));
    connect(e, &QLineEdit::textChanged, this, &TesteAvisoDialog::agendarPrevia);
    return e;
}

QString TesteAvisoDialog::canalAtual() const
{
    return caixaCanal->currentData().toString();
}

QString TesteAvisoDialog::tipoAtual() const
{
    return caixaTipo->currentData().toString();
}

// Finds the fields of the chosen type by its key. With no match the list is empty, and
// ajustarFormulario then hides every product field.
QStringList TesteAvisoDialog::camposDoTipo() const
{
    const QString tipo = tipoAtual();
    for (const TipoMensagem& t : produto.tipos)
        if (t.chave == tipo)
            return t.campos;
    return QStringList();
}

void TesteAvisoDialog::mostrarLinha(QWidget* editor, bool visivel)
{
    editor->setVisible(visivel);
    // The form layout keeps the label as a separate widget, so hiding the editor alone would leave
    // its caption behind.
    if (QWidget* rotulo = formulario->labelForField(editor))
        rotulo->setVisible(visivel);
}

void TesteAvisoDialog::agendarPrevia()
{
    // Sending is disabled at once, not when the timer fires, because the preview on screen no
    // longer matches the fields.
    botaoEnviar->setEnabled(false);
    temporizador->start();
}

// Runs whenever the channel or the type changes. It shows the fields the type uses and just one of
// the two destinations, phone for WhatsApp or address for e-mail.
void TesteAvisoDialog::ajustarFormulario()
{
    const QStringList usados = camposDoTipo();
    for (auto it = editores.cbegin(); it != editores.cend(); ++it)
        mostrarLinha(it.value(), usados.contains(it.key()));
    const bool whatsApp = canalAtual() == QLatin1String("whatsapp");
    mostrarLinha(editCelular, whatsApp);
    mostrarLinha(editEmail, !whatsApp);
    grupoPrevia->setTitle(
        whatsApp ? QStringLiteral("Prévia da mensagem") : QStringLiteral("Prévia do e-mail"));
    textoPrevia->setToolTip(QStringLiteral("O seu nome e os seus contatos vêm do cadastro no servidor do %1 "
                                           "(atualizados ao salvar as Configurações).")
                                .arg(produto.nome));
    // The last result belonged to the previous channel or type and would mislead beside the new
    // preview.
    textoResultado->clear();
    // The preview is requested right below, so a timer still pending from an edit would only ask
    // for the same one again.
    temporizador->stop();
    atualizarPrevia();
}

void TesteAvisoDialog::atualizarPrevia()
{
    QString caminho;
    QJsonObject corpo;
    QString erro;
    // When the request cannot be built, the reason takes the place of the preview, nothing goes to
    // the server and sending stays closed.
    if (!montarPedido(&caminho, &corpo, &erro)) {
        previaOk = false;
        textoPrevia->setPlainText(QStringLiteral("⚠ ") + erro);
        botaoEnviar->setEnabled(false);
        return;
    }
    // Numbers each request so that only the newest answer counts. If answer 4 arrives after
    // request 5 was made, 4 differs from 5 and is dropped, whatever order the network delivers
    // them in.
    const int geracao = ++geracaoPrevia;
    textoPrevia->setPlainText(QStringLiteral("Gerando a prévia..."));
    // This flag is the only thing that separates a preview from a real message. enviar builds its
    // body afresh and never sets it.
    corpo.insert(QStringLiteral("simular"), true);
    QPointer<TesteAvisoDialog> dialogo(this);
    produto.enviar(caminho, corpo,
        [dialogo, geracao, corpo](int status, const QJsonObject& resposta, const QString& erroRede) {
            if (!dialogo || geracao != dialogo->geracaoPrevia)
                return;
            // Both the status and the answer's own "ok" must agree; a missing "ok" reads as false
            // and is shown as an error.
            dialogo->previaOk = status == 200 && resposta.value(QLatin1String("ok")).toBool();
            dialogo->textoPrevia->setPlainText(dialogo->previaOk
                    ? dialogo->textoDaPrevia(resposta, corpo)
                    : QStringLiteral("⚠ ") + dialogo->produto.textoDeErro(status, resposta, erroRede));
            // A preview that finishes while a real send is under way must not reopen the button,
            // or the message could go out twice.
            dialogo->botaoEnviar->setEnabled(dialogo->previaOk && !dialogo->enviando);
        });
}

// Sends the message for real, rebuilding the request from the fields. A field error goes to the
// result box, leaving the preview as it is.
void TesteAvisoDialog::enviar()
{
    QString caminho;
    QJsonObject corpo;
    QString erro;
    if (!montarPedido(&caminho, &corpo, &erro)) {
        textoResultado->setPlainText(QStringLiteral("❌ ") + erro);
        return;
    }
    enviando = true;
    botaoEnviar->setEnabled(false);
    botaoEnviar->setText(QStringLiteral("Enviando..."));
    textoResultado->clear();
    // Remembered now, because the user may switch channel before the answer comes and the report
    // must describe the one actually used.
    const bool whatsApp = canalAtual() == QLatin1String("whatsapp");
    QPointer<TesteAvisoDialog> dialogo(this);
    produto.enviar(caminho, corpo,
        [dialogo, whatsApp, corpo](int status, const QJsonObject& resposta, const QString& erroRede) {
            // The dialog can be closed during the send; the message is not recalled, only its
            // report is dropped.
            if (!dialogo)
                return;
            dialogo->enviando = false;
            dialogo->botaoEnviar->setText(QStringLiteral("Enviar teste"));
            dialogo->botaoEnviar->setEnabled(dialogo->previaOk);
            const QStringList linhas = dialogo->linhasDoEnvio(status, resposta, erroRede, whatsApp, corpo);
            dialogo->textoResultado->setPlainText(linhas.join(QLatin1Char('\n')));
        });
}
