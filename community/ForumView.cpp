// The forum page's frame: the layout, the rules and their acceptance, the
// common error reaction and the writing permission.
#include "community/ForumView.h"

#include "community/AnexosEditor.h"
#include "community/ForumApi.h"
#include "community/ForumDados.h"
#include "community/GruposForum.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/PerguntaDescartar.h"
#include "ui/TextoRico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

using ForumDados::inteiro;
using ForumDados::logico;
using ForumDados::objeto;
using ForumDados::texto;

namespace {

const QString kTitulo = QStringLiteral("Grupo de Discussões");
const QString kTituloRegras = QStringLiteral("Regras do Grupo de Discussões");

// The rules in a read-only box of a 640 x 560 dialog under `pai`.
QPlainTextEdit* caixaDeRegras(QDialog* dialogo, const QString& regras)
{
    // The box belongs to the dialog, but the caller still has to place it in a layout.
    dialogo->setWindowTitle(kTituloRegras);
    DialogoNaTela::dimensionar(dialogo, QSize(640, 560));
    auto* caixa = new QPlainTextEdit(dialogo);
    caixa->setReadOnly(true);
    // Set as plain text, so markup in the server's rules shows as typed characters.
    caixa->setPlainText(regras);
    return caixa;
}

} // namespace

ForumView::ForumView(QWidget* parent)
    : QWidget(parent)
    , rede(new QNetworkAccessManager(this))
{
    // Has to come first: campoBusca and the widgets that iniciar's reply fills must exist before
    // they are used.
    montarInterface();
    campoBusca->setFocus();
    // The page shows before its first request leaves.
    QTimer::singleShot(0, this, &ForumView::iniciar);
    // With `this` as context the connection ends with the page, so a later notice cannot reach a
    // destroyed one.
    connect(GruposForum::Notificador::instancia(), &GruposForum::Notificador::convitesMudaram, this, [this] {
        atualizarConvitesGrupo();
        carregarGrupos(grupoAtual);
    });
}

void ForumView::montarInterface()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    rotuloTitulo = new QLabel(kTitulo, this);
    rotuloTitulo->setTextFormat(Qt::PlainText);
    rotuloTitulo->setAlignment(Qt::AlignCenter);
    rotuloTitulo->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    rotuloTitulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(rotuloTitulo);

    auto* linhaTopo = new QHBoxLayout;
    rotuloPapel = new QLabel(this);
    rotuloPapel->hide();
    linhaTopo->addWidget(rotuloPapel);
    linhaTopo->addStretch();
    auto* botaoRegras = new QPushButton(QStringLiteral("Regras de uso"), this);
    connect(botaoRegras, &QPushButton::clicked, this, &ForumView::mostrarRegras);
    linhaTopo->addWidget(botaoRegras);
    auto* botaoVoltar = new QPushButton(QStringLiteral("Voltar"), this);
    botaoVoltar->setFixedWidth(120);
    // The button only asks and emits; closing the page is left to whoever receives
    // solicitarFechar.
    connect(botaoVoltar, &QPushButton::clicked, this, [this] {
        if (podeSair())
            Q_EMIT solicitarFechar();
    });
    linhaTopo->addWidget(botaoVoltar);
    layout->addLayout(linhaTopo);

    auto* linhaArea = new QHBoxLayout;
    linhaArea->addWidget(new QLabel(QStringLiteral("Área:"), this));
    comboArea = new QComboBox(this);
    comboArea->setMinimumWidth(320);
    // Group names come from the server: the chooser keeps its width and the
    // list elides a long one, whole in the item's tool tip.
    comboArea->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboArea->setMinimumContentsLength(48);
    comboArea->setToolTip(
        QStringLiteral("Geral: todos os profissionais. Grupos: só os membros de cada grupo."));
    // currentIndexChanged is also emitted when code changes the index, so refilling the chooser
    // can run areaMudou without a click by the user.
    connect(comboArea, &QComboBox::currentIndexChanged, this, &ForumView::areaMudou);
    linhaArea->addWidget(comboArea);
    botaoGerenciarGrupo = new QPushButton(QStringLiteral("Gerenciar grupo"), this);
    botaoGerenciarGrupo->setEnabled(false);
    connect(botaoGerenciarGrupo, &QPushButton::clicked, this, &ForumView::gerenciarGrupo);
    linhaArea->addWidget(botaoGerenciarGrupo);
    botaoCriarGrupo = new QPushButton(QStringLiteral("Criar grupo"), this);
    connect(botaoCriarGrupo, &QPushButton::clicked, this, &ForumView::criarGrupo);
    linhaArea->addWidget(botaoCriarGrupo);
    botaoConvites = new QPushButton(this);
    botaoConvites->hide();
    connect(botaoConvites, &QPushButton::clicked, this, &ForumView::abrirConvitesGrupo);
    linhaArea->addWidget(botaoConvites);
    linhaArea->addStretch();
    layout->addLayout(linhaArea);

    auto* divisor = new QSplitter(Qt::Horizontal, this);
    divisor->addWidget(criarPainelAssuntos());
    divisor->addWidget(criarPainelConversa());
    // Extra width is shared two to five in favour of the conversation, and with collapsing off the
    // handle cannot hide either side.
    divisor->setStretchFactor(0, 2);
    divisor->setStretchFactor(1, 5);
    divisor->setCollapsible(0, false);
    divisor->setCollapsible(1, false);
    layout->addWidget(divisor, 1);
}

bool ForumView::podeSair()
{
    // A stored draft counts as unsaved work just like text in the reply box, so either one brings
    // up the question.
    return PerguntaDescartar::podeFechar(this, kTitulo, respostaEscrita() || rascunho.guardado);
}

// Loads the rules together with the user's standing, and with them opens the page. It can run
// again at any time: after an acceptance, after an outdated version, or when the server answers
// that the rules are not accepted.
void ForumView::iniciar()
{
    // The page can be destroyed while the request is under way; the QPointer then reads null and
    // the reply is dropped.
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "GET", QStringLiteral("/v1/forum/regras"), nullptr,
        [eu](int, const QJsonObject& corpo, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            // Without the rules neither permission nor groups are known, so a failure closes the
            // page after the warning.
            if (!mensagem.isEmpty()) {
                Caixa::aviso(eu, kTitulo, mensagem);
                Q_EMIT eu->solicitarFechar();
                return;
            }
            eu->textoRegras = texto(corpo, "texto");
            const QString categoria = texto(corpo, "categoria_nome");
            if (!categoria.isEmpty())
                eu->rotuloTitulo->setText(kTitulo + QStringLiteral(" · ") + categoria);
            eu->moderador = logico(corpo, "moderador");
            eu->denunciasAbertas = inteiro(corpo, "denuncias_abertas");
            // Permission, invitations and groups wait for the acceptance. Once accepted,
            // pedirAceite calls iniciar again, and that reply goes past this point.
            if (!logico(corpo, "aceitas")) {
                eu->pedirAceite(corpo);
                return;
            }
            // No details are passed here, so a suspended user first sees the text without a
            // reason; mostrarErro adds one when a refused request brings it.
            eu->aplicarPermissao(logico(corpo, "pode_escrever"), texto(corpo, "motivo"), QString());
            eu->mostrarConvites(inteiro(objeto(corpo, "grupos"), "convites_pendentes"));
            eu->carregarGrupos(eu->grupoAtual);
        });
}

// Shows the rules in a modal dialog and sends the acceptance. Each outcome either starts iniciar
// over or asks for the page to close, so the user never stays on a page whose rules are pending.
void ForumView::pedirAceite(const QJsonObject& regras)
{
    QDialog dialogo(this);
    DialogoNaTela::manterNaTela(&dialogo);
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addWidget(
        new QLabel(QStringLiteral("Antes de participar, leia e aceite as regras do grupo:"), &dialogo));
    layout->addWidget(caixaDeRegras(&dialogo, texto(regras, "texto")), 1);
    auto* concordo = new QCheckBox(QStringLiteral("Li e concordo com as regras do grupo"), &dialogo);
    layout->addWidget(concordo);
    auto* botoes = new QDialogButtonBox(&dialogo);
    QPushButton* aceitar
        = botoes->addButton(QStringLiteral("Aceitar e entrar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Agora não"), QDialogButtonBox::RejectRole);
    aceitar->setEnabled(false);
    // Accepting is possible only while the box is ticked; unticking it disables the button again.
    connect(concordo, &QCheckBox::toggled, aceitar, &QPushButton::setEnabled);
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(botoes);
    concordo->setFocus();
    // Closing the dialog by its window button or with Esc counts as "Agora não".
    if (dialogo.exec() != QDialog::Accepted) {
        Q_EMIT solicitarFechar();
        return;
    }
    // Sends the version the user has just read, not simply "accepted", so a text replaced in the
    // meantime can be refused as "versao_desatualizada".
    const QJsonObject corpo { { QStringLiteral("versao"), inteiro(regras, "versao") } };
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "POST", QStringLiteral("/v1/forum/regras/aceitar"), &corpo,
        [eu](int, const QJsonObject&, const QString& mensagem, const QString& codigo) {
            if (!eu)
                return;
            // Starts over instead of patching the state here, since the acceptance reply is not
            // read for permission or groups.
            if (mensagem.isEmpty()) {
                eu->iniciar();
                return;
            }
            Caixa::aviso(eu, QStringLiteral("Regras do grupo"), mensagem);
            // An outdated version is worth another round, as iniciar fetches the new text and asks
            // again. Any other failure leaves the rules unaccepted, so the page closes.
            if (codigo == QLatin1String("versao_desatualizada"))
                eu->iniciar();
            else
                Q_EMIT eu->solicitarFechar();
        });
}

void ForumView::mostrarRegras()
{
    QDialog dialogo(this);
    DialogoNaTela::manterNaTela(&dialogo);
    auto* layout = new QVBoxLayout(&dialogo);
    // Shows the text kept by the last successful iniciar without a new request; before that reply
    // it is empty.
    layout->addWidget(caixaDeRegras(&dialogo, textoRegras), 1);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close, &dialogo);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    // A Close button has the reject role, so rejected is the signal it emits.
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(botoes);
    dialogo.exec();
}

void ForumView::mostrarErro(const QString& mensagem, const QString& codigo, const QJsonObject& corpo)
{
    Caixa::aviso(this, kTitulo, mensagem);
    // This code is also a write block, so it must be caught before the general test below; iniciar
    // then brings the acceptance dialog back.
    if (codigo == QLatin1String("regras_nao_aceitas")) {
        iniciar();
        return;
    }
    // For the other blocks the page stays open for reading and only writing is switched off, now
    // with the server's details.
    if (ForumApi::escritaBloqueada(codigo))
        aplicarPermissao(false, codigo, texto(corpo, "detalhes"));
}

// Computes the state of the writing controls from the permission, the open topic and a reply in
// progress, as they stand at the moment of the call. A later change in them shows only once this
// runs again.
void ForumView::aplicarPermissao(bool pode, const QString& motivo, const QString& detalhes)
{
    podeEscrever = pode;
    motivoBloqueio = motivo;
    detalhesBloqueio = detalhes;
    const QString bloqueio = pode ? QString() : ForumApi::textoDeBloqueio(motivo, detalhes);
    botaoNovoAssunto->setEnabled(pode);
    // The server's details go into the tooltip as text, never as markup.
    botaoNovoAssunto->setToolTip(bloqueio.isEmpty() ? QString() : TextoRico::dePlano(bloqueio));
    // A reply needs more than the permission: a topic must be open and not hidden by moderation. A
    // new topic needs only the permission.
    const bool escrever
        = pode && !assuntoAtual.isEmpty() && !logico(objeto(dadosAssunto, "moderacao"), "oculto");
    campoResposta->setEnabled(escrever);
    // A reply being sent keeps its attachments as they are.
    anexosResposta->setEnabled(escrever && !enviandoResposta);
    rotuloBloqueio->setText(bloqueio);
    // Must follow the setEnabled of campoResposta, because the send button's state is read from
    // it.
    atualizarBotaoEnviar();
    // Visible only when the permission is missing; a hidden topic disables the reply box without
    // this label.
    rotuloBloqueio->setVisible(!pode);
}

void ForumView::atualizarBotaoEnviar()
{
    // An attachment alone is enough to send, and text of nothing but blanks does not count.
    const bool algo = !anexosResposta->ids().isEmpty() || !campoResposta->toPlainText().trimmed().isEmpty();
    // A running upload holds the button back even when there is text, since its attachment has no
    // finished id yet; enviandoResposta keeps a second click from sending the same reply twice.
    botaoEnviar->setEnabled(
        campoResposta->isEnabled() && algo && anexosResposta->enviando() <= 0 && !enviandoResposta);
}
