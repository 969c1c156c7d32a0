/*
 * Registers a bank account for automatic PIX settlement in two steps: the account data with its
 * certificate, then the code sent by e-mail. The bank list from the server decides which fields
 * are shown and required, and each edit recomputes what is still missing and whether the send
 * button works. An accepted send locks the first step, keeps the account id for the confirmation
 * and opens the second step; a confirmed code closes the dialog. Server answers arrive in
 * callbacks that hold a guarded pointer, because the dialog may be gone by then. A caller can also
 * open the dialog directly at the code step.
 */
#include "receiving/CadastroContaDialog.h"

#include "receiving/Pix.h"
#include "receiving/RecebimentosApi.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/PerguntaDescartar.h"
#include "ui/TextoRico.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <memory>

namespace {

// Item data roles of the bank combo: each bank carries its own settings, so the code reads them
// from the current item and keeps no parallel list. The offsets must stay distinct or one setting
// would overwrite another.
const int kId = Qt::UserRole;
const int kExigeCertificado = Qt::UserRole + 1;
const int kExigeToken = Qt::UserRole + 2;
const int kPortal = Qt::UserRole + 3;
const int kEscopos = Qt::UserRole + 4;
// Largest certificate file accepted, in bytes: 65536 passes and 65537 is refused before anything
// is read into memory.
const qint64 kMaxPfx = 65536;

// Fallback for the client_id hint, used until a released bank is selected and also when that bank
// brings no scopes of its own.
const QStringList& escoposPadrao()
{
    static const QStringList e { QStringLiteral("cob.read"), QStringLiteral("cob.write"),
        QStringLiteral("pix.read"), QStringLiteral("webhook.read"), QStringLiteral("webhook.write") };
    return e;
}

// Joins the scopes into one sentence: "cob.read" and "pix.read" end it as "cob.read, pix.read."
QString dicaClientId(const QStringList& escopos)
{
    return QStringLiteral("O client_id do aplicativo criado no portal de desenvolvedores do banco, só com os escopos ")
        + escopos.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// The conversion to local time can change the day: 01:00 UTC on the 1st shows as the last day of
// the previous month at UTC-3. Text that does not parse gives "-".
QString dataLocal(const QString& iso)
{
    const QDateTime d = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return d.isValid() ? d.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

// The element of `ambientes` for `ambiente`; empty when there is none.
QJsonObject elementoDoAmbiente(const QJsonObject& banco, const QString& ambiente)
{
    for (const QJsonValue& v : banco.value(QLatin1String("ambientes")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("ambiente")).toString() == ambiente)
            return o;
    }
    return QJsonObject();
}

} // namespace

CadastroContaDialog::CadastroContaDialog(QNetworkAccessManager* nam, const QString& ambiente,
    const QString& contaId, bool daEmpresa, const QString& nomeConta, const QString& chavePix,
    const QString& tipoChave, bool somenteCodigo, QWidget* parent)
    : QDialog(parent)
    , m_nam(nam)
    , m_ambiente(ambiente)
    , m_contaId(contaId)
    , m_daEmpresa(daEmpresa)
    , m_nomeConta(nomeConta)
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(QStringLiteral("Baixa automática: %1%2")
                       .arg(nomeConta,
                           ambiente == QLatin1String("sandbox") ? QStringLiteral(" — TESTE") : QString()));
    // Creates the widgets, so it has to run before the key and its type are filled in below.
    montarTela(somenteCodigo);
    if (!tipoChave.isEmpty()) {
        // A type code that is not in the list leaves the combo on its first entry, the random key.
        const int i = m_tipo->findData(tipoChave, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            m_tipo->setCurrentIndex(i);
    }
    m_chave->setText(chavePix);
    // The starting values are read back from the widgets, not taken from the parameters: the field
    // cuts a key at 77 characters and an unknown type is not selected. Comparing with the
    // parameters would then report a change the user never made.
    m_chaveInicial = m_chave->text();
    m_tipoInicial = m_tipo->currentIndex();
}

// Builds both steps at once and shows or hides them later. Signals are connected after the widgets
// exist, because the slots touch fields from all over the form.
void CadastroContaDialog::montarTela(bool somenteCodigo)
{
    setMinimumWidth(560);
    auto* v = new QVBoxLayout(this);
    if (!somenteCodigo) {
        auto* intro = new QLabel(QStringLiteral(
            "Com a sua conta cadastrada aqui, os pacientes pagam por PIX e o pagamento é <b>baixado sozinho</b> "
            "no sistema.<br><br><b>Tenha em mãos:</b><br>• o <b>client_id</b> do aplicativo criado no portal de "
            "desenvolvedores do banco;<br>• uma <b>chave PIX só para o Orvela</b> (de preferência uma chave "
            "aleatória nova);<br>• o <b>certificado digital A1</b> (arquivo .pfx) e a <b>senha</b> dele;<br>• "
            "acesso ao <b>seu e-mail</b>, para o código de confirmação."));
        intro->setTextFormat(Qt::RichText);
        intro->setWordWrap(true);
        intro->setFixedWidth(560);
        v->addWidget(intro);
    }

    m_grupoConta = new QGroupBox(QStringLiteral("1. Dados da conta no banco"), this);
    auto* f = new QFormLayout(m_grupoConta);
    m_banco = new QComboBox;
    // atualizarFaltas recognises the search in progress by the first word of this text, so the two
    // must change together.
    m_banco->addItem(QStringLiteral("Buscando os bancos no servidor..."));
    m_banco->setEnabled(false);
    m_banco->setToolTip(m_ambiente == QLatin1String("sandbox")
            ? QStringLiteral("Ambiente de teste: nenhum dinheiro de verdade.")
            : QStringLiteral("Os bancos que aparecem apagados ainda não estão disponíveis (em breve)."));
    f->addRow(QStringLiteral("Banco:"), m_banco);
    m_portal = new QLabel;
    m_portal->setTextFormat(Qt::RichText);
    m_portal->setOpenExternalLinks(true);
    m_portal->setWordWrap(true);
    m_portal->hide();
    f->addRow(m_portal);
    m_tipo = new QComboBox;
    // The type's code goes into the item data; validation and the preselection in the constructor
    // go by that code, not by the visible name.
    for (int t : { Pix::Aleatoria, Pix::Cnpj, Pix::Cpf, Pix::Email, Pix::Celular })
        m_tipo->addItem(Pix::nomeDoTipo(t), Pix::codigoDoTipo(t));
    f->addRow(QStringLiteral("Tipo da chave PIX:"), m_tipo);
    m_chave = new QLineEdit;
    m_chave->setMaxLength(77);
    m_chave->setToolTip(QStringLiteral("Uma chave PIX SÓ para o Orvela (de preferência uma chave aleatória nova), "
                                       "sem webhook de outro sistema."));
    f->addRow(QStringLiteral("Chave PIX:"), m_chave);
    m_clientId = new QLineEdit;
    m_clientId->setToolTip(dicaClientId(escoposPadrao()));
    f->addRow(QStringLiteral("client_id:"), m_clientId);
    m_linhaCertificado = new QWidget;
    auto* linhaCertificado = new QHBoxLayout(m_linhaCertificado);
    linhaCertificado->setContentsMargins(0, 0, 0, 0);
    m_certificado = new QLineEdit;
    m_certificado->setReadOnly(true);
    m_certificado->setPlaceholderText(QStringLiteral("arquivo .pfx do certificado digital A1"));
    m_escolher = new QPushButton(QStringLiteral("Escolher..."));
    // Buttons in a QDialog are auto-default, so Enter in a text field would press one of them. It
    // is turned off on each button here, which keeps Enter from sending the form or opening the
    // file chooser.
    m_escolher->setAutoDefault(false);
    linhaCertificado->addWidget(m_certificado, 1);
    linhaCertificado->addWidget(m_escolher);
    f->addRow(QStringLiteral("Certificado:"), m_linhaCertificado);
    m_senha = new QLineEdit;
    m_senha->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Senha do certificado:"), m_senha);
    m_token = new QLineEdit;
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setToolTip(QStringLiteral("O token fixo do ambiente de teste (sandbox), que o portal do banco mostra."));
    f->addRow(QStringLiteral("Token do teste (sandbox):"), m_token);
    auto* selo = new QLabel(QStringLiteral("🔒 O certificado e a senha são <b>selados neste computador</b> com a "
                                           "chave do servidor do Orvela, e só lá podem ser abertos. <b>Não ficam "
                                           "guardados aqui.</b>"));
    selo->setTextFormat(Qt::RichText);
    selo->setWordWrap(true);
    selo->setStyleSheet(QStringLiteral(
        "QLabel { background: #e6f4ea; border: 1px solid #b7dfc2; border-radius: 6px; padding: 6px 8px; }"));
    f->addRow(selo);
    m_faltas = new QLabel;
    m_faltas->setTextFormat(Qt::PlainText);
    m_faltas->setWordWrap(true);
    m_faltas->setStyleSheet(QStringLiteral("color: #b08900;"));
    m_faltas->hide();
    f->addRow(m_faltas);
    m_enviar = new QPushButton(QStringLiteral("Enviar"));
    // Starts disabled; atualizarFaltas enables it once nothing is missing.
    m_enviar->setEnabled(false);
    m_enviar->setAutoDefault(false);
    f->addRow(m_enviar);
    v->addWidget(m_grupoConta);

    m_grupoCodigo = new QGroupBox(QStringLiteral("2. Código de confirmação"), this);
    auto* fc = new QFormLayout(m_grupoCodigo);
    m_textoCodigo = new QLabel;
    m_textoCodigo->setTextFormat(Qt::RichText);
    m_textoCodigo->setWordWrap(true);
    fc->addRow(m_textoCodigo);
    m_codigo = new QLineEdit;
    m_codigo->setMaxLength(6);
    // Accepts zero to six digits, so the field can be emptied and filled step by step; the full
    // length is checked separately, by the connection that enables the confirm button.
    m_codigo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_codigo));
    m_codigo->setPlaceholderText(QStringLiteral("6 números"));
    fc->addRow(QStringLiteral("Código:"), m_codigo);
    m_confirmar = new QPushButton(QStringLiteral("Confirmar"));
    m_confirmar->setEnabled(false);
    m_confirmar->setAutoDefault(false);
    fc->addRow(m_confirmar);
    auto* spam = new QLabel(QStringLiteral("Não chegou? Confira a caixa de spam (lixo eletrônico)."));
    spam->setStyleSheet(QStringLiteral("color: gray; font-size: small;"));
    fc->addRow(spam);
    m_grupoCodigo->hide();
    v->addWidget(m_grupoCodigo);

    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(m_status);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    auto* fechar = new QPushButton(QStringLiteral("Fechar"));
    fechar->setAutoDefault(false);
    rodape->addWidget(fechar);
    v->addLayout(rodape);

    connect(m_escolher, &QPushButton::clicked, this, [this] { escolherCertificado(); });
    connect(m_tipo, &QComboBox::currentIndexChanged, this, [this] { atualizarFaltas(); });
    // The certificate field is read-only for the user, but choosing a file sets its text and so
    // reaches this connection too.
    for (QLineEdit* e : { m_chave, m_clientId, m_certificado, m_senha, m_token })
        connect(e, &QLineEdit::textChanged, this, [this] { atualizarFaltas(); });
    connect(m_banco, &QComboBox::currentIndexChanged, this, [this] { aoTrocarBanco(); });
    connect(m_codigo, &QLineEdit::textChanged, this,
        [this](const QString& t) { m_confirmar->setEnabled(t.size() == 6); });
    connect(m_enviar, &QPushButton::clicked, this, [this] { enviar(); });
    connect(m_confirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    // Goes through the overridden reject, so this button asks about unsent data just as Esc does.
    connect(fechar, &QPushButton::clicked, this, [this] { reject(); });
    // Brings the rows, the hint and the missing list in line with the placeholder entry:
    // certificate and password visible, token hidden.
    aoTrocarBanco();

    // With only the code to type, the bank list is not requested, and the confirmation uses the
    // account id given to the constructor.
    if (somenteCodigo) {
        m_grupoConta->hide();
        mostrarEtapaCodigo(QStringLiteral(
            "Digite o código de 6 números enviado por e-mail (vale 15 minutos a partir do envio)."));
    } else {
        m_tipo->setFocus();
        carregarBancos();
    }
}

// Replaces the placeholder with the server's banks. Those not released for this environment stay
// in the list, greyed out, and the first released one is selected.
void CadastroContaDialog::carregarBancos()
{
    QPointer<CadastroContaDialog> eu(this);
    RecebimentosApi::listarBancos(m_nam, [eu](const RecebimentosApi::Resultado& r) {
        if (!eu)
            return;
        // Clearing and adding items changes the current index, and the first item would trigger
        // aoTrocarBanco before its data is set. The signals stay blocked and aoTrocarBanco is
        // called once at the end.
        QSignalBlocker bloqueio(eu->m_banco);
        eu->m_banco->clear();
        // On failure the combo stays disabled and no bank counts as released, so sending remains
        // impossible until the dialog is opened again.
        if (!r.ok) {
            eu->m_banco->addItem(QStringLiteral("(não foi possível buscar os bancos)"));
            eu->mostrarStatus(QStringLiteral("❌ ") + r.mensagem
                    + QStringLiteral("\n\nFeche esta janela e abra de novo para tentar outra vez."),
                false);
            eu->atualizarFaltas();
            return;
        }
        auto* modelo = qobject_cast<QStandardItemModel*>(eu->m_banco->model());
        int primeiro = -1;
        for (const QJsonValue& v : r.dados.value(QLatin1String("bancos")).toArray()) {
            const QJsonObject b = v.toObject();
            const QString id = b.value(QLatin1String("id")).toString();
            // An empty element means the bank does not offer this environment. It then counts as
            // not released, and both of its requirements below read as false.
            const QJsonObject el = elementoDoAmbiente(b, eu->m_ambiente);
            // A bank without an id could not be named in the request.
            const bool liberado
                = !id.isEmpty() && b.value(QLatin1String("disponivel")).toBool() && !el.isEmpty();
            QStringList escopos;
            for (const QJsonValue& e : b.value(QLatin1String("escopos")).toArray())
                if (e.isString())
                    escopos << e.toString();
            // The count before the insertion is the index the new item will get.
            const int i = eu->m_banco->count();
            eu->m_banco->addItem(b.value(QLatin1String("nome")).toString()
                + (liberado ? QString() : QStringLiteral(" (em breve)")));
            eu->m_banco->setItemData(i, id, kId);
            eu->m_banco->setItemData(i, el.value(QLatin1String("exige_certificado")).toBool(), kExigeCertificado);
            eu->m_banco->setItemData(i, el.value(QLatin1String("exige_token_sandbox")).toBool(), kExigeToken);
            eu->m_banco->setItemData(i, b.value(QLatin1String("portal")).toString(), kPortal);
            eu->m_banco->setItemData(i, escopos, kEscopos);
            if (!liberado && modelo)
                modelo->item(i)->setEnabled(false);
            // Remembers the first released bank. If the first entry is unavailable and the next
            // two are released, this stays at 1.
            if (liberado && primeiro < 0)
                primeiro = i;
        }
        // Has to be set before aoTrocarBanco runs, since the requirement checks consult it before
        // they look at the item data.
        eu->m_bancoLiberado = primeiro >= 0;
        if (eu->m_banco->count() == 0)
            eu->m_banco->addItem(QStringLiteral("(nenhum banco)"));
        eu->m_banco->setEnabled(eu->m_bancoLiberado);
        // With no released bank `primeiro` is -1, and qMax turns it into 0: the disabled combo
        // then shows its first entry instead of a blank.
        eu->m_banco->setCurrentIndex(qMax(primeiro, 0));
        eu->aoTrocarBanco();
    });
}

// Without a released bank the answer is yes, so the certificate rows are visible while the list is
// still loading. The form, the missing list and the sending all ask here, which keeps them in
// agreement.
bool CadastroContaDialog::exigeCertificado() const
{
    return m_bancoLiberado ? m_banco->currentData(kExigeCertificado).toBool() : true;
}

// The opposite default of the certificate: without a released bank no token is asked for.
bool CadastroContaDialog::exigeTokenSandbox() const
{
    return m_bancoLiberado && m_banco->currentData(kExigeToken).toBool();
}

// Fits the form to the selected bank. A hidden row keeps its text, but the missing list and the
// sending skip it while the bank does not require it.
void CadastroContaDialog::aoTrocarBanco()
{
    auto* f = qobject_cast<QFormLayout*>(m_grupoConta->layout());
    // Hiding by row takes the label away along with the field; hiding the widget alone would leave
    // "Certificado:" standing.
    f->setRowVisible(m_linhaCertificado, exigeCertificado());
    f->setRowVisible(m_senha, exigeCertificado());
    f->setRowVisible(m_token, exigeTokenSandbox());

    const QString portal = m_bancoLiberado ? m_banco->currentData(kPortal).toString() : QString();
    if (!portal.isEmpty()) {
        m_portal->setText(QStringLiteral("O aplicativo da API PIX é criado em ") + TextoRico::link(portal)
            + QLatin1Char('.'));
        m_portal->show();
    } else {
        m_portal->clear();
        m_portal->hide();
    }
    QStringList escopos = m_bancoLiberado ? m_banco->currentData(kEscopos).toStringList() : QStringList();
    if (escopos.isEmpty())
        escopos = escoposPadrao();
    m_clientId->setToolTip(dicaClientId(escopos));
    atualizarFaltas();
    // The rows shown and the portal text change the height the dialog needs.
    adjustSize();
}

// Recomputes the list of what is missing and the state of the send button. It runs on every edit
// and after a bank change, so it opens no message box and does not touch the certificate file;
// that is left to enviar.
void CadastroContaDialog::atualizarFaltas()
{
    QStringList faltas;
    if (!m_bancoLiberado) {
        if (m_banco->isEnabled() || m_banco->currentText().startsWith(QLatin1String("Buscando")))
            faltas << QStringLiteral("a lista de bancos (buscando no servidor)");
        else
            faltas << QStringLiteral("um banco liberado para este ambiente (ainda não há)");
    }
    const QString chave = m_chave->text().trimmed();
    QString mensagem;
    if (chave.isEmpty())
        faltas << QStringLiteral("a chave PIX");
    else if (Pix::validarChave(Pix::tipoDoCodigo(m_tipo->currentData().toString()), chave, &mensagem).isEmpty())
        faltas << QStringLiteral("uma chave PIX válida para o tipo escolhido");
    if (m_clientId->text().trimmed().isEmpty())
        faltas << QStringLiteral("o client_id");
    if (exigeCertificado()) {
        if (m_certificado->text().isEmpty())
            faltas << QStringLiteral("o certificado (.pfx)");
        if (m_senha->text().isEmpty())
            faltas << QStringLiteral("a senha do certificado");
    }
    if (exigeTokenSandbox() && m_token->text().trimmed().isEmpty())
        faltas << QStringLiteral("o token do teste (sandbox)");

    // The button's text doubles as the sending state. While it reads "Enviando..." an edit in the
    // form cannot enable it again, which prevents a second request.
    m_enviar->setEnabled(faltas.isEmpty() && m_enviar->text() == QLatin1String("Enviar"));
    // With the key and the client_id missing this reads "Falta: a chave PIX, o client_id." With
    // nothing missing the label is hidden.
    m_faltas->setText(QStringLiteral("Falta: ") + faltas.join(QStringLiteral(", ")) + QLatin1Char('.'));
    m_faltas->setVisible(!faltas.isEmpty());
}

void CadastroContaDialog::escolherCertificado()
{
    const QString caminho = Caixa::arquivoParaAbrir(this, QStringLiteral("Certificado digital (.pfx)"), QString(),
        QStringLiteral("Certificado (*.pfx *.p12);;Todos os arquivos (*)"));
    // An empty path leaves the earlier choice in place. A new one updates the missing list through
    // textChanged.
    if (!caminho.isEmpty())
        m_certificado->setText(caminho);
}

// Checks the form again with a message for the first problem found, asks for confirmation, and
// only then takes the secrets out of the fields and sends them. Leaving before that point keeps
// everything the user typed.
void CadastroContaDialog::enviar()
{
    const int tipo = Pix::tipoDoCodigo(m_tipo->currentData().toString());
    QString mensagem;
    // From here on the key is what the validation returned, not the raw field: the same value is
    // shown in the question and sent.
    const QString chave = Pix::validarChave(tipo, m_chave->text(), &mensagem);
    if (chave.isEmpty()) {
        Caixa::aviso(this, QStringLiteral("Chave PIX"),
            mensagem.isEmpty() ? QStringLiteral("Preencha a chave PIX desta conta.") : mensagem);
        m_chave->setFocus();
        return;
    }
    const QString clientId = m_clientId->text().trimmed();
    if (clientId.isEmpty()) {
        Caixa::aviso(this, QStringLiteral("client_id"),
            QStringLiteral("Preencha o client_id do aplicativo no portal do banco."));
        m_clientId->setFocus();
        return;
    }
    if (!m_bancoLiberado) {
        Caixa::aviso(this, QStringLiteral("Banco"), QStringLiteral("Nenhum banco liberado para este ambiente."));
        return;
    }
    // Both requirements are read once, so the checks, the question and the reading of the file
    // follow the same answer.
    const bool certificado = exigeCertificado();
    const bool token = exigeTokenSandbox();
    if (certificado && m_senha->text().isEmpty()) {
        Caixa::aviso(this, QStringLiteral("Certificado"), QStringLiteral("Digite a senha do certificado."));
        m_senha->setFocus();
        return;
    }
    if (token && m_token->text().trimmed().isEmpty()) {
        Caixa::aviso(this, QStringLiteral("Token"), QStringLiteral("Digite o token do ambiente de teste do banco."));
        m_token->setFocus();
        return;
    }
    QFile arquivo(m_certificado->text());
    if (certificado) {
        // The isFile test rejects an empty path and a folder. The file stays open through the
        // question below and is read from this same handle.
        if (!QFileInfo(arquivo.fileName()).isFile() || !arquivo.open(QIODevice::ReadOnly)) {
            Caixa::aviso(this, QStringLiteral("Certificado"), QStringLiteral("Escolha o arquivo .pfx do certificado."));
            return;
        }
        if (arquivo.size() > kMaxPfx) {
            Caixa::aviso(this, QStringLiteral("Certificado"),
                QStringLiteral("Esse arquivo é grande demais para ser um certificado .pfx."));
            return;
        }
    }
    // The four values are replaced in a single pass, so a "%2" typed inside the client_id stays as
    // it is. Chained arg calls would replace it.
    QString pergunta = QStringLiteral("Conferir antes de enviar:\n\nBanco: %1\nChave PIX (%2): %3\nclient_id: %4")
                           .arg(m_banco->currentText(), m_tipo->currentText(), chave, clientId);
    if (certificado)
        pergunta += QStringLiteral("\nCertificado: ") + QFileInfo(arquivo.fileName()).fileName();
    // Only says that a token was filled in; the value itself is not displayed.
    if (token)
        pergunta += QStringLiteral("\nToken do teste: (preenchido)");
    pergunta += QStringLiteral("\n\nEstá tudo certo?");
    if (!Caixa::perguntar(this, QStringLiteral("Enviar a conta"), pergunta, true))
        return;

    // The certificate goes into one buffer of its final size, which is moved
    // into the sealing step: its wipe there reaches the only copy.
    QByteArray pfx;
    QString senha;
    if (certificado) {
        // The size is taken again because the file may have changed while the question was open. A
        // short read or an empty file is refused below, after the partly filled buffer is
        // overwritten.
        const qint64 tamanho = arquivo.size();
        pfx = QByteArray(tamanho, Qt::Uninitialized);
        const qint64 lidos = arquivo.read(pfx.data(), tamanho);
        arquivo.close();
        if (lidos != tamanho || tamanho == 0) {
            pfx.fill('\0');
            Caixa::aviso(this, QStringLiteral("Certificado"), QStringLiteral("Escolha o arquivo .pfx do certificado."));
            return;
        }
        senha = m_senha->text();
        // The password leaves the screen before the request starts. After a failed send it has to
        // be typed again, and the missing list says so; the token below works the same way.
        m_senha->clear();
    }
    QString tokenSandbox;
    if (token) {
        tokenSandbox = m_token->text().trimmed();
        m_token->clear();
    }
    // The text changes before the request starts, because atualizarFaltas takes it as the sign
    // that a send is running.
    m_enviar->setText(QStringLiteral("Enviando..."));
    m_enviar->setEnabled(false);
    mostrarStatus(QStringLiteral("Conferindo a chave do servidor e enviando o certificado selado..."), false);

    QPointer<CadastroContaDialog> eu(this);
    RecebimentosApi::enviarConta(m_nam, m_contaId, m_ambiente, m_daEmpresa, m_nomeConta,
        m_banco->currentData(kId).toString(), clientId, chave, std::move(pfx), std::move(senha),
        std::move(tokenSandbox), [eu](const RecebimentosApi::Resultado& r) {
            if (!eu)
                return;
            // The text has to be restored first: atualizarFaltas would otherwise still see a send
            // in progress and leave the button disabled.
            eu->m_enviar->setText(QStringLiteral("Enviar"));
            eu->atualizarFaltas();
            if (!r.ok) {
                eu->mostrarStatus(QStringLiteral("❌ ") + r.mensagem, false);
                return;
            }
            // Going through QVariant accepts the id as a JSON number or as a string: 12 and "12"
            // both give "12". Without an id in the answer the current one is kept, and confirmar
            // uses whichever is stored.
            const QString id = r.dados.value(QLatin1String("conta_id")).toVariant().toString();
            if (!id.isEmpty())
                eu->m_contaId = id;
            const QJsonObject c = r.dados.value(QLatin1String("certificado")).toObject();
            // Shown as rich text for the bold name, so the holder and the document are escaped: a
            // "<" in a name must appear as a character, not open a tag.
            QString texto = QStringLiteral("✅ Certificado aceito: <b>%1</b> (%2), válido até %3.")
                                .arg(c.value(QLatin1String("titular")).toString().toHtmlEscaped(),
                                    c.value(QLatin1String("documento")).toString().toHtmlEscaped(),
                                    dataLocal(c.value(QLatin1String("vence_em")).toString()));
            if (c.value(QLatin1String("alerta_vencimento")).toBool())
                texto += QStringLiteral("<br>⚠ Atenção: o certificado vence em %1 dias. Renove logo.")
                             .arg(c.value(QLatin1String("dias_para_vencer")).toInt());
            if (c.value(QLatin1String("formato")).toString() == QLatin1String("regravado"))
                texto += QStringLiteral("<br>(O certificado estava num formato antigo e foi convertido no "
                                        "servidor, com a mesma senha.)");
            eu->mostrarStatus(texto, true);
            // Locks the data already sent. formularioAlterado also reads the disabled group as
            // nothing left to lose, so closing at the code step does not ask about discarding.
            eu->m_grupoConta->setEnabled(false);
            eu->m_grupoConta->setTitle(QStringLiteral("1. Dados da conta no banco — ✅ enviados"));
            eu->mostrarEtapaCodigo(QStringLiteral("Enviamos um código de 6 números para <b>%1</b>. Ele vale 15 minutos.")
                                       .arg(r.dados.value(QLatin1String("codigo_enviado_para"))
                                                .toString()
                                                .toHtmlEscaped()));
        });
}

// Opens the code step, both after an accepted send and when the dialog starts there. The label is
// rich text, so callers must escape any outside value they put in `texto`.
void CadastroContaDialog::mostrarEtapaCodigo(const QString& texto)
{
    m_textoCodigo->setText(texto);
    m_grupoCodigo->show();
    // Clearing a typed code also disables the confirm button, through the length check on
    // textChanged.
    m_codigo->clear();
    m_codigo->setFocus();
    adjustSize();
}

// Sends the code for the stored account id. A refusal keeps the dialog open for another try;
// success closes it as accepted.
void CadastroContaDialog::confirmar()
{
    if (m_codigo->text().size() != 6) {
        Caixa::aviso(this, QStringLiteral("Código"), QStringLiteral("O código tem 6 números."));
        return;
    }
    m_confirmar->setEnabled(false);
    m_confirmar->setText(QStringLiteral("Confirmando..."));
    QPointer<CadastroContaDialog> eu(this);
    RecebimentosApi::confirmarConta(m_nam, m_contaId, m_codigo->text(), [eu](const RecebimentosApi::Resultado& r) {
        if (!eu)
            return;
        eu->m_confirmar->setText(QStringLiteral("Confirmar"));
        // Judged by the current text, because the field stays editable during the request and may
        // no longer hold six digits.
        eu->m_confirmar->setEnabled(eu->m_codigo->text().size() == 6);
        if (!r.ok) {
            eu->mostrarStatus(QStringLiteral("❌ ") + r.mensagem, false);
            return;
        }
        // This status only adds a notice about the pending analysis; the dialog is accepted with
        // any status of a successful answer.
        if (r.dados.value(QLatin1String("status")).toString() == QLatin1String("aguardando_equipe"))
            Caixa::informacao(eu, QStringLiteral("Conta enviada"),
                QStringLiteral("Tudo certo com o certificado e com o banco.\n\nAgora a conta passa pela análise "
                               "da equipe do Orvela. Você recebe um e-mail quando ela for liberada."));
        eu->accept();
    });
}

// `rico` is for texts assembled here with their own tags and escaped values. Server error messages
// go as plain text, so a "<" in them shows literally.
void CadastroContaDialog::mostrarStatus(const QString& texto, bool rico)
{
    m_status->setTextFormat(rico ? Qt::RichText : Qt::PlainText);
    m_status->setText(texto);
}

// True when closing would lose typed data. Values prefilled by the constructor do not count while
// unchanged; the other fields start empty, so any text in them does. A hidden or locked first step
// has nothing to lose.
bool CadastroContaDialog::formularioAlterado() const
{
    if (m_grupoConta->isHidden() || !m_grupoConta->isEnabled())
        return false;
    return m_chave->text() != m_chaveInicial || m_tipo->currentIndex() != m_tipoInicial
        || !m_clientId->text().isEmpty() || !m_certificado->text().isEmpty() || !m_senha->text().isEmpty()
        || !m_token->text().isEmpty();
}

// Esc, the window's close button and "Fechar" end up here, so the question about discarding covers
// all three. The accept after a confirmed code does not pass through it.
void CadastroContaDialog::reject()
{
    if (!PerguntaDescartar::podeFechar(this, QStringLiteral("Baixa automática"), formularioAlterado()))
        return;
    QDialog::reject();
}
