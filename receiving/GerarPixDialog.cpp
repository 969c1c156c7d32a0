/*
 * Shows a PIX code for one patient in one of two modes, held in m_modoBanco. The constructor picks
 * the account and the mode, montar() creates the widgets, and then either gerarCobranca() asks the
 * bank for a charge or usarPixSimples() builds the code locally. In bank mode the screen is filled
 * from the reply by mostrarCobranca(), and a new value takes effect only through the button; in
 * simple mode the code is rebuilt at each change of the value. Some refusals by the server move
 * the dialog to simple mode, and nothing moves it back. Replies may arrive after the dialog is
 * gone, so the callbacks hold a QPointer and test it first.
 */
#include "receiving/GerarPixDialog.h"

#include "app/Relogio.h"
#include "receiving/ContasRecebimento.h"
#include "receiving/ImagemQrCode.h"
#include "receiving/Pix.h"
#include "receiving/RecebimentosApi.h"
#include "receiving/RecebimentosLocal.h"
#include "shell/DialogoNaTela.h"
#include "ui/Botao.h"
#include "ui/Caixa.h"
#include "ui/Fmt.h"
#include "ui/RotuloNome.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQuery>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSemQrSimples = QStringLiteral("QR Code indisponível.\nUse o copia e cola abaixo.");
const QString kValorInvalido = QStringLiteral("Digite um valor válido\n(ex.: 150,00)");

// Puts an optional note above the main text. Both end up in the rich text label m_topo, so callers
// must already have escaped anything that comes from outside.
QString nota(const QString& nota, const QString& texto)
{
    return nota.isEmpty() ? texto : nota + QStringLiteral("<br><br>") + texto;
}

// Tells whether an account can serve as a substitute for simple PIX. A link to the server is not
// enough here: the key itself is needed to build a code.
bool podeReceber(const ContasRecebimento::Conta& c)
{
    return c.tipo != QLatin1String("caixa") && !c.pix_chave.isEmpty();
}

} // namespace

GerarPixDialog::GerarPixDialog(int idPaciente, const QString& nomePaciente, qint64 valorCentavos, QWidget* parent)
    : QDialog(parent)
    , m_idPaciente(idPaciente)
    , m_nam(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("PIX para ") + nomePaciente);
    setMinimumWidth(480);
    // The window opens on the parent's screen when there is one. The height leaves 60 pixels of
    // the available area free: with 768 available it is 708, with 1080 it stays at 790.
    QScreen* tela = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    DialogoNaTela::dimensionar(
        this, QSize(580, tela ? qMin(790, tela->availableGeometry().height() - 60) : 790));

    {
        // The user's own registration gives the starting values for receiver and key. The account
        // chosen below overrides them; without an account they are what simple PIX uses.
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT nome, cidade, pix_tipo_chave, pix_chave FROM meu_cadastro "
                                  "WHERE id = 1 LIMIT 1"))
            && q.next()) {
            m_recebedor = q.value(0).toString().trimmed();
            m_cidade = q.value(1).toString().trimmed();
            m_tipoChave = Pix::tipoDoCodigo(q.value(2).toString());
            m_chave = q.value(3).toString().trimmed();
        }
    }

    ContasRecebimento::Conta conta = ContasRecebimento::contaDoPaciente(idPaciente);
    // The patient's account cannot produce a PIX if it is cash, or if it has neither a key nor a
    // server account. An account with only a conta_id is kept, because the bank creates the code.
    if (conta.id > 0
        && (conta.tipo == QLatin1String("caixa") || (conta.pix_chave.isEmpty() && conta.conta_id.isEmpty()))) {
        m_nota = QStringLiteral("Este paciente paga em <b>%1</b>.").arg(conta.nome.toHtmlEscaped());
        ContasRecebimento::Conta outra = ContasRecebimento::contaPadrao();
        // The substitute is the default account if it can receive, otherwise the first listed one
        // that can. If there is none, the blank account makes the tests on conta.id below fail,
        // and the registration's data remains in use.
        if (!podeReceber(outra)) {
            outra = ContasRecebimento::Conta();
            for (const ContasRecebimento::Conta& c : ContasRecebimento::listar(true)) {
                if (podeReceber(c)) {
                    outra = c;
                    break;
                }
            }
        }
        conta = outra;
        if (conta.id > 0)
            m_nota += QStringLiteral(" O PIX abaixo é da conta <b>%1</b>.").arg(conta.nome.toHtmlEscaped());
    }
    if (conta.id > 0) {
        m_nomeConta = conta.nome;
        m_contaId = conta.conta_id;
        // The key and its type are replaced even when the account has none, so the registration's
        // key is not shown under another account's name. Receiver and city are replaced only when
        // filled in.
        m_chave = conta.pix_chave;
        m_tipoChave = Pix::tipoDoCodigo(conta.pix_tipo_chave);
        if (!conta.recebedor.trimmed().isEmpty())
            m_recebedor = conta.recebedor.trimmed();
        if (!conta.cidade.trimmed().isEmpty())
            m_cidade = conta.cidade.trimmed();
    }

    // The saved preference decides the mode only when no account was found. With an account, its
    // own conta_id decides, and the preference contributes just the test environment.
    const RecebimentosLocal::Preferencia pref = RecebimentosLocal::preferencia();
    if (conta.id > 0) {
        m_modoBanco = conta.tipo != QLatin1String("caixa") && !conta.conta_id.isEmpty();
        m_teste = m_modoBanco && !pref.conta.isEmpty() && pref.ambiente == QLatin1String("sandbox");
    } else {
        m_modoBanco = !pref.conta.isEmpty();
        m_teste = pref.ambiente == QLatin1String("sandbox");
    }

    // The widgets depend on the mode, account name and key settled above, and the calls below
    // write into those widgets, so this has to stay between the two.
    montar(valorCentavos);

    if (m_modoBanco) {
        const QString nomeConta = !m_nomeConta.isEmpty() ? m_nomeConta.toHtmlEscaped()
            : pref.conta == QLatin1String("empresa")     ? QStringLiteral("conta da empresa")
                                                         : QStringLiteral("conta própria");
        m_topo->setText(nota(m_nota,
            QStringLiteral("<b>Cobrança no banco</b> (%1)%2: o pagamento é <b>baixado sozinho</b> no Financeiro.")
                .arg(nomeConta,
                    m_teste ? QStringLiteral(" — <b style='color:#b45309'>TESTE, sem dinheiro de verdade</b>")
                            : QString())));
        // Runs while the dialog is still being constructed, so a warning about the value or a
        // question about open charges can appear before the window itself.
        gerarCobranca();
    } else {
        usarPixSimples(m_nota);
    }
    m_valor->setFocus();
}

// Creates the widgets once. It reads the patient's name back from the window title, so the title
// must be set before and keep the same prefix.
void GerarPixDialog::montar(qint64 valorCentavos)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    m_topo = new QLabel(this);
    m_topo->setObjectName(QStringLiteral("topo"));
    m_topo->setWordWrap(true);
    m_topo->setTextFormat(Qt::RichText); // built here, with every outside text escaped
    layout->addWidget(m_topo);

    auto* form = new QFormLayout;
    // A long name is elided, whole in the tool tip, and never widens the window.
    form->addRow(QStringLiteral("Paciente:"),
        new RotuloNome(QString(), windowTitle().mid(QStringLiteral("PIX para ").size()), QString(), this));

    m_valor = new QLineEdit(Fmt::centavosParaValor(valorCentavos), this);
    m_valor->setObjectName(QStringLiteral("valor"));
    m_valor->setToolTip(QStringLiteral(
        "Já vem com o total em aberto. Pode mudar, por exemplo, para o paciente pagar só uma parte."));
    m_gerar = Botao::semPadrao(QStringLiteral("Gerar com este valor"),
        QStringLiteral("Cria no banco uma cobrança com o valor digitado"), this);
    auto* linhaValor = new QHBoxLayout;
    linhaValor->addWidget(m_valor, 1);
    linhaValor->addWidget(m_gerar);
    form->addRow(QStringLiteral("Valor (R$):"), linhaValor);

    if (!m_nomeConta.isEmpty()) {
        auto* conta = new QLabel(m_nomeConta, this);
        conta->setTextFormat(Qt::PlainText);
        form->addRow(QStringLiteral("Conta:"), conta);
    }
    if (!m_modoBanco && !m_chave.isEmpty()) {
        auto* recebedor
            = new QLabel(m_recebedor + QStringLiteral("\n") + Pix::nomeDoTipo(m_tipoChave) + QStringLiteral(": ") + m_chave, this);
        recebedor->setTextFormat(Qt::PlainText);
        form->addRow(QStringLiteral("Recebedor:"), recebedor);
    }
    layout->addLayout(form);

    m_qr = new QLabel(this);
    m_qr->setObjectName(QStringLiteral("qr"));
    // Same size as the scaling in mostrarQr(); being fixed, it keeps the layout still when the
    // image gives way to a message.
    m_qr->setFixedSize(260, 260);
    m_qr->setAlignment(Qt::AlignCenter);
    // Independent of the application's theme, because readers need a dark code on a light ground.
    m_qr->setStyleSheet(QStringLiteral("background: white; color: black;"));
    m_qr->setTextFormat(Qt::PlainText);
    layout->addWidget(m_qr, 0, Qt::AlignHCenter);

    m_identificador = new QLabel(this);
    m_identificador->setObjectName(QStringLiteral("identificador"));
    m_identificador->setAlignment(Qt::AlignCenter);
    m_identificador->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_identificador->setWordWrap(true);
    m_identificador->setTextFormat(Qt::PlainText);
    layout->addWidget(m_identificador);

    layout->addWidget(new QLabel(QStringLiteral("PIX copia e cola (para mandar ao paciente):"), this));
    m_codigo = new QPlainTextEdit(this);
    m_codigo->setObjectName(QStringLiteral("codigo"));
    m_codigo->setReadOnly(true);
    // The code is one long run of characters with few places to break, so it may wrap anywhere.
    m_codigo->setWordWrapMode(QTextOption::WrapAnywhere);
    m_codigo->setFixedHeight(90);
    layout->addWidget(m_codigo);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_status->setTextFormat(Qt::PlainText); // carries the server's messages
    // Room for three lines is reserved so that short and longer messages do not make the rest of
    // the window jump.
    m_status->setMinimumHeight(3 * fontMetrics().lineSpacing() + 4);
    layout->addWidget(m_status);

    m_copiarCodigo = Botao::semPadrao(QStringLiteral("Copiar código"),
        QStringLiteral("Copia o PIX copia e cola, para colar no WhatsApp ou no e-mail"), this);
    m_copiarQr = Botao::semPadrao(QStringLiteral("Copiar QR Code"),
        QStringLiteral("Copia a imagem do QR Code, para colar no WhatsApp Web, por exemplo"), this);
    m_copiarLink = Botao::semPadrao(QStringLiteral("Copiar link"),
        QStringLiteral("O link \"Pagar com PIX\": abre uma página com o QR Code e o código"), this);
    auto* fechar = Botao::semPadrao(QStringLiteral("Fechar"), QString(), this);
    auto* linha1 = new QHBoxLayout;
    linha1->addWidget(m_copiarCodigo);
    linha1->addWidget(m_copiarQr);
    linha1->addWidget(m_copiarLink);
    linha1->addStretch();
    linha1->addWidget(fechar);
    layout->addLayout(linha1);

    m_cancelar = Botao::semPadrao(QStringLiteral("Cancelar cobrança"),
        QStringLiteral("Cancela a cobrança no banco (ex.: o paciente pagou de outro jeito)"), this);
    m_simularPagamento = Botao::semPadrao(QStringLiteral("Simular pagamento (teste)"),
        QStringLiteral("Só no ambiente de teste: o banco simulado \"paga\" esta cobrança"), this);
    m_simularDevolucao = Botao::semPadrao(QStringLiteral("Simular devolução (teste)"),
        QStringLiteral("Só no ambiente de teste, depois do pagamento: o banco simulado devolve uma parte (ou "
                       "tudo) ao paciente"),
        this);
    // Appears only after a simulated payment has succeeded, since there is nothing to return
    // before that.
    m_simularDevolucao->hide();
    auto* linha2 = new QHBoxLayout;
    linha2->addWidget(m_cancelar);
    linha2->addWidget(m_simularPagamento);
    linha2->addWidget(m_simularDevolucao);
    linha2->addStretch();
    layout->addLayout(linha2);

    // These need a code or a charge to act on. m_gerar is left out because it needs only a valid
    // value.
    for (QPushButton* b : { m_copiarCodigo, m_copiarQr, m_copiarLink, m_cancelar, m_simularPagamento })
        b->setEnabled(false);

    // Connected after the field received its first text, so the initial fill does not trigger
    // valorMudou(); the constructor starts the first code itself.
    connect(m_valor, &QLineEdit::textChanged, this, &GerarPixDialog::valorMudou);
    connect(m_gerar, &QPushButton::clicked, this, &GerarPixDialog::gerarCobranca);
    connect(m_cancelar, &QPushButton::clicked, this, &GerarPixDialog::cancelarCobranca);
    connect(m_simularPagamento, &QPushButton::clicked, this, &GerarPixDialog::simularPagamento);
    connect(m_simularDevolucao, &QPushButton::clicked, this, &GerarPixDialog::simularDevolucao);
    connect(m_copiarCodigo, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_codigo->toPlainText());
        copiar(QStringLiteral("Código copiado!"));
    });
    connect(m_copiarQr, &QPushButton::clicked, this, [this] {
        if (m_imagem.isNull())
            return;
        // Copies the image as generated or received, not the version scaled for the label.
        QApplication::clipboard()->setImage(m_imagem);
        copiar(QStringLiteral("QR Code copiado!"));
    });
    connect(m_copiarLink, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_link);
        copiar(QStringLiteral("Link copiado!"));
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

void GerarPixDialog::copiar(const QString& dica)
{
    QToolTip::showText(QCursor::pos(), dica, this);
}

// Reads the typed value as cents. Dots are dropped as thousands separators and the comma marks the
// cents: "R$ 1.234,5" becomes "1234,5", then 1234 * 100 + 50 = 123450. Up to seven digits are
// accepted before the comma, so the largest value is 999999999 cents. On false, *centavos is left
// untouched.
bool GerarPixDialog::lerValor(qint64* centavos) const
{
    QString t = m_valor->text().trimmed();
    t.remove(QStringLiteral("R$"));
    t = t.trimmed();
    t.remove(QLatin1Char('.'));
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,7})(,(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch())
        return false;
    QString cents = m.captured(3);
    // A single digit after the comma means tens of cents: ",5" is 50, not 5.
    if (cents.size() == 1)
        cents += QLatin1Char('0');
    const qint64 v = m.captured(1).toLongLong() * 100 + (cents.isEmpty() ? 0 : cents.toInt());
    // Zero matches the pattern but is not a value that can be charged.
    if (v <= 0)
        return false;
    *centavos = v;
    return true;
}

// Keeps the full image in m_imagem for the copy button. A null image clears it and shows the given
// text in its place, so an earlier code cannot be copied once it is off the screen.
void GerarPixDialog::mostrarQr(const QImage& imagem, const QString& textoSemImagem)
{
    m_imagem = imagem;
    if (imagem.isNull()) {
        m_qr->setPixmap(QPixmap());
        m_qr->setText(textoSemImagem);
        return;
    }
    m_qr->setText(QString());
    // Fast transformation takes the nearest pixel and keeps the edges of the modules sharp;
    // smoothing would blur them into grey.
    m_qr->setPixmap(QPixmap::fromImage(imagem.scaled(260, 260, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

// Switches to simple mode, from the constructor or after the bank refuses a charge. notaDaConta is
// shown as rich text and must arrive escaped.
void GerarPixDialog::usarPixSimples(const QString& notaDaConta)
{
    // From here on valorMudou() rebuilds the code locally and no longer just enables the button,
    // which is hidden together with the other bank actions.
    m_modoBanco = false;
    for (QPushButton* b : { m_gerar, m_copiarLink, m_cancelar, m_simularPagamento })
        b->hide();
    if (!m_chave.isEmpty()) {
        m_topo->setText(nota(notaDaConta,
            QStringLiteral("<b>PIX simples</b>: o valor cai direto na sua conta, mas <b>não confirma "
                           "sozinho</b>: confira no app do banco e registre o pagamento no sistema.")));
        m_status->clear();
        atualizarPixSimples();
        return;
    }
    m_topo->setText(nota(notaDaConta,
        QStringLiteral("Nenhuma conta com chave PIX. Cadastre uma em Meu Cadastro, aba \"Contas de "
                       "recebimento\".")));
    // With no key there is nothing to compute, so the value field is switched off too; otherwise
    // typing would call atualizarPixSimples() without a key.
    mostrarQr(QImage(), QString());
    m_codigo->clear();
    m_copiarCodigo->setEnabled(false);
    m_copiarQr->setEnabled(false);
    m_valor->setEnabled(false);
}

// Rebuilds code, identifier and image from the current value without any request. An invalid value
// clears all three, so that a code for an earlier amount is not left ready to copy.
void GerarPixDialog::atualizarPixSimples()
{
    qint64 centavos = 0;
    if (!lerValor(&centavos)) {
        m_copiarCodigo->setEnabled(false);
        m_copiarQr->setEnabled(false);
        mostrarQr(QImage(), kValorInvalido);
        m_codigo->clear();
        m_identificador->clear();
        return;
    }
    const QDate hoje = Relogio::hoje();
    // Only the patient, the year and the month go into the identifier, not the amount, so changing
    // the value within the same month passes the same inputs.
    const QString txid = Pix::txid(m_idPaciente, hoje.year(), hoje.month());
    const QString codigo = Pix::montarCopiaECola(m_chave, m_recebedor, m_cidade, centavos, txid);
    m_codigo->setPlainText(codigo);
    m_identificador->setText(QStringLiteral("Identificador: ") + txid);
    // A key that cannot make a valid code gives no code: nothing to show or copy.
    const QImage imagem = codigo.isEmpty() ? QImage() : imagemQrCode(codigo, 6);
    mostrarQr(imagem, kSemQrSimples);
    // Enabled separately because a valid code can exist even when its image could not be drawn.
    m_copiarCodigo->setEnabled(!codigo.isEmpty());
    m_copiarQr->setEnabled(!imagem.isNull());
}

// In bank mode typing does not create a charge; it only tells whether the button may be used. The
// charge already on screen stays as it is until a new one is requested.
void GerarPixDialog::valorMudou()
{
    if (!m_modoBanco) {
        atualizarPixSimples();
        return;
    }
    qint64 centavos = 0;
    m_gerar->setEnabled(lerValor(&centavos));
}

// Checks the value, asks about other open charges, locks the buttons and sends the request. The
// answer leads to mostrarCobranca(), to simple PIX or to an error message that leaves the dialog
// in bank mode.
void GerarPixDialog::gerarCobranca()
{
    qint64 centavos = 0;
    if (!lerValor(&centavos)) {
        Caixa::aviso(this, QStringLiteral("Valor"), QStringLiteral("Digite um valor válido (ex.: 150,00)."));
        return;
    }
    QStringList itens;
    for (const RecebimentosLocal::CobrancaAberta& c : RecebimentosLocal::cobrancasAbertas(m_idPaciente))
        if (c.valorCentavos != centavos)
            itens << QStringLiteral("R$ %1 (cobrança nº %2)").arg(Fmt::centavosParaValor(c.valorCentavos), c.cobrancaId);
    if (!itens.isEmpty()) {
        const QString abertas = itens.size() == 1
            ? QStringLiteral("Já existe uma cobrança de %1 em aberto para este paciente.").arg(itens.first())
            : QStringLiteral("Já existem cobranças em aberto para este paciente:\n• %1")
                  .arg(itens.join(QStringLiteral("\n• ")));
        // Nothing is cancelled in this method itself: a yes simply lets it go on to cobrar(), and
        // a no leaves the screen as it was.
        if (!Caixa::perguntar(this, QStringLiteral("Cobrança em aberto"),
                abertas + QStringLiteral("\n\nCancelar no banco e gerar a nova, de R$ ")
                    + Fmt::centavosParaValor(centavos)
                    + QStringLiteral("?\n\n(Assim o paciente não recebe duas cobranças e não paga as duas.)")))
            return;
    }
    // Locked while the request runs, so it is not sent twice and the previous charge cannot be
    // copied or cancelled meanwhile. The callback enables m_gerar again whatever the result.
    for (QPushButton* b : { m_gerar, m_copiarCodigo, m_copiarQr, m_copiarLink, m_cancelar, m_simularPagamento })
        b->setEnabled(false);
    mostrarQr(QImage(), QStringLiteral("Criando a cobrança\nno banco..."));
    m_codigo->clear();
    m_identificador->clear();
    m_status->clear();

    QPointer<GerarPixDialog> eu(this);
    RecebimentosLocal::cobrar(
        m_nam, m_idPaciente, centavos, QString(),
        [eu](const RecebimentosApi::Resultado& r) {
            if (!eu)
                return;
            eu->m_gerar->setEnabled(true);
            if (r.ok) {
                eu->mostrarCobranca(r.dados);
                return;
            }
            // With no account chosen any more the bank cannot be used at all, so this case is
            // handled first and does not depend on m_contaId.
            if (r.erro == QLatin1String("conta_nao_escolhida")) {
                eu->usarPixSimples(
                    QStringLiteral("A conta de recebimento não está mais escolhida. Usando o PIX simples."));
                return;
            }
            // This error says no more than the sentence "not active yet" shown below, so its
            // message is not added as a reason.
            const bool semMotivo = r.erro == QLatin1String("conta_nao_ativa");
            // Falling back to the same account's key makes sense only when the charge was
            // requested for a specific account. With an empty m_contaId these errors go on to the
            // general message at the end.
            if (!eu->m_contaId.isEmpty()
                && (semMotivo || r.erro == QLatin1String("sem_permissao_receber")
                    || r.erro == QLatin1String("sem_empresa") || r.erro == QLatin1String("conta_nao_encontrada"))) {
                QString texto = QStringLiteral("A baixa automática desta conta ainda não está ativa.");
                QString motivo = r.mensagem.trimmed();
                // The sentence adds its own full stop, so those of the server are removed first:
                // "Sem contrato.." ends up as "Motivo: Sem contrato.".
                while (motivo.endsWith(QLatin1Char('.')))
                    motivo.chop(1);
                // Escaped because the text goes to the rich text label at the top.
                if (!semMotivo && !motivo.isEmpty())
                    texto += QStringLiteral(" Motivo: ") + motivo.toHtmlEscaped() + QStringLiteral(".");
                texto += QStringLiteral(" Por enquanto, PIX simples da mesma conta.");
                eu->usarPixSimples(texto);
                return;
            }
            // Other failures, such as a network error, keep bank mode, so the user can try again
            // with the button.
            eu->mostrarQr(QImage(), QStringLiteral("Não foi possível\ncriar a cobrança."));
            eu->m_status->setText(QStringLiteral("❌ ") + r.mensagem);
        },
        m_contaId);
}

void GerarPixDialog::mostrarCobranca(const QJsonObject& dados)
{
    m_cobrancaId = RecebimentosLocal::idComoTexto(dados.value(QLatin1String("cobranca_id")));
    // Going through QVariant accepts the amount as a JSON number or as numeric text. This is the
    // amount actually charged, kept apart from the editable field because simularDevolucao() uses
    // it as the ceiling.
    m_valorCobrado = dados.value(QLatin1String("valor_centavos")).toVariant().toLongLong();
    m_link = dados.value(QLatin1String("link")).toString();
    const QString codigo = dados.value(QLatin1String("pix_copia_cola")).toString();

    QImage imagem;
    // The server's image is preferred. If it is missing or cannot be read as PNG, the code is
    // drawn locally from the copy and paste text.
    const QByteArray png = QByteArray::fromBase64(dados.value(QLatin1String("qr_code_png_base64")).toString().toLatin1());
    if (!png.isEmpty())
        imagem.loadFromData(png, "PNG");
    if (imagem.isNull() && !codigo.isEmpty())
        imagem = imagemQrCode(codigo, 6);
    mostrarQr(imagem, QStringLiteral("QR Code indisponível.\nUse o copia e cola ou o link."));
    m_codigo->setPlainText(codigo);

    // Converted to local time before being cut down to a date: 01:00 UTC is still the previous day
    // at UTC-3. An invalid timestamp leaves the date blank.
    const QDateTime expira
        = QDateTime::fromString(dados.value(QLatin1String("link_expira_em")).toString(), Qt::ISODateWithMs);
    m_identificador->setText(QStringLiteral("Cobrança nº %1 · link válido até %2")
                                 .arg(m_cobrancaId,
                                     expira.isValid() ? expira.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))
                                                      : QString()));
    // A missing field reads as false and gives the "created" message.
    m_status->setText(dados.value(QLatin1String("reaproveitada")).toBool()
            ? QStringLiteral(
                "Esta é a mesma cobrança gerada antes para este paciente e valor (não foi criada outra).")
            : QStringLiteral("✅ Cobrança criada no banco."));
    m_copiarCodigo->setEnabled(true);
    m_copiarQr->setEnabled(!imagem.isNull());
    m_copiarLink->setEnabled(!m_link.isEmpty());
    m_cancelar->setEnabled(true);
    // Hidden as well as disabled outside the test environment.
    m_simularPagamento->setVisible(m_teste);
    m_simularPagamento->setEnabled(m_teste);
}

// Cancels the charge on screen after a question. The server's answer decides the outcome, because
// the patient may have paid in the meantime.
void GerarPixDialog::cancelarCobranca()
{
    if (m_cobrancaId.isEmpty())
        return;
    if (!Caixa::perguntar(this, QStringLiteral("Cancelar cobrança"),
            QStringLiteral("Cancelar esta cobrança no banco?\n\nO paciente não vai mais conseguir pagar por ela (o "
                           "link passa a mostrar \"não disponível\").")))
        return;
    m_cancelar->setEnabled(false);
    QPointer<GerarPixDialog> eu(this);
    // The id is copied so that the answer updates the charge it was sent for, even if m_cobrancaId
    // has changed since.
    const QString id = m_cobrancaId;
    RecebimentosApi::cancelarCobranca(m_nam, id, [eu, id](const RecebimentosApi::Resultado& r) {
        if (!eu)
            return;
        if (!r.ok) {
            // The charge still stands after a failure, so cancelling can be tried again.
            eu->m_cancelar->setEnabled(true);
            eu->m_status->setText(QStringLiteral("❌ ") + r.mensagem);
            return;
        }
        const QString status = r.dados.value(QLatin1String("status")).toString();
        RecebimentosLocal::atualizarStatus(id, status);
        // The cancellation came too late: the charge was already paid. The code stays visible, but
        // the buttons below go off in this case too, as it can no longer be used.
        if (status == QLatin1String("CONCLUIDA")) {
            eu->m_status->setText(
                QStringLiteral("Esta cobrança já tinha sido PAGA. A baixa aparece no Financeiro sozinha."));
        } else {
            eu->m_status->setText(QStringLiteral("Cobrança cancelada no banco."));
            eu->mostrarQr(QImage(), QStringLiteral("Cobrança cancelada."));
            eu->m_codigo->clear();
        }
        for (QPushButton* b : { eu->m_copiarCodigo, eu->m_copiarQr, eu->m_copiarLink, eu->m_simularPagamento })
            b->setEnabled(false);
    });
}

// Asks the simulated bank to pay the charge on screen. The m_teste check repeats the visibility
// rule of the button, so that no other call can reach it for a real charge.
void GerarPixDialog::simularPagamento()
{
    if (m_cobrancaId.isEmpty() || !m_teste)
        return;
    m_simularPagamento->setEnabled(false);
    QPointer<GerarPixDialog> eu(this);
    const QString id = m_cobrancaId;
    RecebimentosApi::simularPagamento(m_nam, id, [eu, id](const RecebimentosApi::Resultado& r) {
        if (!eu)
            return;
        if (!r.ok) {
            eu->m_simularPagamento->setEnabled(true);
            eu->m_status->setText(QStringLiteral("❌ ") + r.mensagem);
            return;
        }
        RecebimentosLocal::atualizarStatus(id, r.dados.value(QLatin1String("status")).toString());
        eu->m_status->setText(QStringLiteral(
            "✅ Pago (TESTE) no banco simulado. A baixa no Financeiro vem na sincronização dos pagamentos."));
        // A paid charge can no longer be cancelled; the possible next step is a refund, whose
        // button appears now.
        eu->m_cancelar->setEnabled(false);
        eu->m_simularDevolucao->show();
        eu->m_simularDevolucao->setEnabled(true);
    });
}

// Returns part or all of a simulated payment. The amount is limited to m_valorCobrado, not to the
// value field, which may have been edited since.
void GerarPixDialog::simularDevolucao()
{
    if (m_cobrancaId.isEmpty() || !m_teste)
        return;
    const double teto = double(m_valorCobrado) / 100.0;
    QInputDialog d(this);
    DialogoNaTela::manterNaTela(&d);
    d.setWindowTitle(QStringLiteral("Simular devolução (teste)"));
    d.setLabelText(QStringLiteral("Valor a devolver ao paciente (até R$ %1):").arg(Fmt::centavosParaValor(m_valorCobrado)));
    d.setInputMode(QInputDialog::DoubleInput);
    d.setDoubleDecimals(2);
    d.setDoubleRange(0.01, teto);
    d.setDoubleValue(teto);
    d.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    d.setOkButtonText(QStringLiteral("Devolver"));
    d.setCancelButtonText(QStringLiteral("Cancelar"));
    QPointer<GerarPixDialog> eu(this);
    // exec() runs its own event loop, during which this dialog may be destroyed, so eu is tested
    // before any member is used.
    if (d.exec() != QDialog::Accepted || !eu)
        return;
    // Rounding is needed because decimal amounts are not exact in binary: 0.29 * 100.0 gives
    // slightly less than 29, and plain truncation would return 28 cents.
    const qint64 centavos = qint64(std::round(d.doubleValue() * 100.0));
    if (centavos <= 0 || centavos > m_valorCobrado)
        return;
    m_simularDevolucao->setEnabled(false);
    RecebimentosApi::simularDevolucao(m_nam, m_cobrancaId, centavos, [eu, centavos](const RecebimentosApi::Resultado& r) {
        if (!eu)
            return;
        // Enabled again after success too, so a payment can be returned in several parts.
        eu->m_simularDevolucao->setEnabled(true);
        eu->m_status->setText(r.ok ? QStringLiteral("↩ Devolução de R$ %1 (TESTE) feita no banco simulado. O aviso "
                                                   "aparece na próxima busca dos pagamentos (até 5 minutos, ou ao "
                                                   "abrir o sistema).")
                                         .arg(Fmt::centavosParaValor(centavos))
                                   : QStringLiteral("❌ ") + r.mensagem);
    });
}
