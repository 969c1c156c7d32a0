/*
 * Edits one receiving account and connects it to, or disconnects it from, automatic settlement at
 * the bank. m_conta holds the account as last stored; the fields reach it only through salvar(),
 * which validates, writes and rereads. Its conta_id decides how the form behaves: empty means not
 * connected, otherwise some fields are locked and the panel shows the server's view. Connecting
 * saves first, runs CadastroContaDialog and stores the id it returns; disconnecting clears the id
 * once the server agrees. After either, travarCamposDoBanco() and atualizarPainelBaixa() have to
 * run to bring the screen in line.
 */
#include "receiving/ContaRecebimentoDialog.h"

#include "receiving/CadastroContaDialog.h"
#include "receiving/Pix.h"
#include "receiving/RecebimentosApi.h"
#include "receiving/RecebimentosLocal.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/PerguntaDescartar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDoBanco = QStringLiteral("Vem da conta no banco (baixa automática); não se altera aqui.");

// setMaxLength() also cuts text already in the field, so a stored value longer than `maximo`
// appears, and is saved, shortened to it.
QLineEdit* campo(int maximo, const QString& texto, const QString& exemplo = QString())
{
    auto* e = new QLineEdit(texto);
    e->setMaxLength(maximo);
    e->setPlaceholderText(exemplo);
    return e;
}

QPushButton* botao(const QString& texto)
{
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);
    return b;
}

// A cash account shows no Pix fields and no bank link. This is asked of the stored type
// (m_conta.tipo) in some places and of the type chosen on screen in others; the two can differ
// until the form is saved.
bool ehCaixa(const QString& tipo)
{
    return tipo == QLatin1String("caixa");
}

} // namespace

// An id of 0 or less means a new account. The fields are filled before the signals are connected,
// so the constructor calls tipoMudou() itself.
ContaRecebimentoDialog::ContaRecebimentoDialog(
    const ContasRecebimento::Conta& conta, QNetworkAccessManager* nam, QWidget* parent)
    : QDialog(parent)
    , m_conta(conta)
    , m_nam(nam)
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(conta.id > 0 ? QStringLiteral("Alterar conta") : QStringLiteral("Adicionar conta"));
    setMinimumWidth(760);
    const bool nova = conta.id <= 0;
    QString recebedor = conta.recebedor;
    QString cidade = conta.cidade;
    if (nova)
        ContasRecebimento::nomeECidadeDoCadastro(recebedor, cidade);

    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    m_formulario = f;
    m_nome = campo(40, conta.nome, QStringLiteral("ex.: Sicoob PJ, Nubank PF, Caixa do consultório"));
    f->addRow(QStringLiteral("Nome:"), m_nome);
    m_tipo = new QComboBox;
    m_tipo->addItem(QStringLiteral("Empresarial"), QStringLiteral("empresa"));
    m_tipo->addItem(QStringLiteral("Pessoal"), QStringLiteral("pessoal"));
    m_tipo->addItem(QStringLiteral("Consultório (Caixa)"), QStringLiteral("caixa"));
    // findData() gives -1 for an unknown type and qMax() turns that into 0, the first entry. An
    // empty type is read as "pessoal" and selects index 1.
    m_tipo->setCurrentIndex(qMax(m_tipo->findData(conta.tipo.isEmpty() ? QStringLiteral("pessoal") : conta.tipo), 0));
    f->addRow(QStringLiteral("Tipo:"), m_tipo);
    m_banco = campo(40, conta.banco, QStringLiteral("ex.: Sicoob, Nubank (só para você identificar)"));
    f->addRow(QStringLiteral("Banco:"), m_banco);
    m_tipoChave = new QComboBox;
    for (int t : { Pix::Aleatoria, Pix::Cnpj, Pix::Cpf, Pix::Celular, Pix::Email })
        m_tipoChave->addItem(Pix::nomeDoTipo(t), Pix::codigoDoTipo(t));
    if (!conta.pix_tipo_chave.isEmpty())
        m_tipoChave->setCurrentIndex(qMax(m_tipoChave->findData(conta.pix_tipo_chave), 0));
    f->addRow(QStringLiteral("Tipo da chave PIX:"), m_tipoChave);
    m_chave = campo(77, conta.pix_chave);
    f->addRow(QStringLiteral("Chave PIX:"), m_chave);
    m_recebedor = campo(60, recebedor);
    m_recebedor->setToolTip(QStringLiteral("O nome do titular da conta, como aparece para o paciente no PIX\n(na "
                                           "conta da empresa, o nome da empresa). No PIX vão até 25 letras."));
    f->addRow(QStringLiteral("Nome no PIX:"), m_recebedor);
    m_cidade = campo(40, cidade);
    f->addRow(QStringLiteral("Cidade no PIX:"), m_cidade);

    auto* painel = new QWidget;
    auto* vp = new QVBoxLayout(painel);
    vp->setContentsMargins(0, 0, 0, 0);
    m_situacao = new QLabel;
    m_situacao->setWordWrap(true);
    m_situacao->setMinimumWidth(520);
    vp->addWidget(m_situacao);
    auto* botoes = new QHBoxLayout;
    m_configurar = botao(QStringLiteral("Configurar baixa automática..."));
    m_digitarCodigo = botao(QStringLiteral("Digitar o código"));
    m_desligar = botao(QStringLiteral("Desligar"));
    for (QPushButton* b : { m_configurar, m_digitarCodigo, m_desligar })
        botoes->addWidget(b);
    botoes->addStretch();
    vp->addLayout(botoes);
    f->addRow(QStringLiteral("Baixa automática:"), painel);
    m_linhasPix = { m_banco, m_tipoChave, m_chave, m_recebedor, m_cidade, painel };
    v->addLayout(f);

    m_dica = new QLabel;
    m_dica->setWordWrap(true);
    m_dica->setMinimumWidth(700);
    m_dica->setStyleSheet(QStringLiteral("color: gray;"));
    v->addWidget(m_dica);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    QPushButton* salvarBotao = botao(QStringLiteral("Salvar"));
    QPushButton* cancelar = botao(QStringLiteral("Cancelar"));
    rodape->addWidget(salvarBotao);
    rodape->addWidget(cancelar);
    v->addLayout(rodape);

    connect(salvarBotao, &QPushButton::clicked, this, [this] { salvar(true); });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_tipo, &QComboBox::currentIndexChanged, this, [this] { tipoMudou(); });
    connect(m_configurar, &QPushButton::clicked, this, [this] { configurarBaixa(false); });
    connect(m_digitarCodigo, &QPushButton::clicked, this, [this] { configurarBaixa(true); });
    connect(m_desligar, &QPushButton::clicked, this, [this] { desligarBaixa(); });

    travarCamposDoBanco();
    tipoMudou();
    atualizarPainelBaixa();
    m_nome->setFocus();
    // Taken last, when the fields hold their starting values, since reject() compares against it
    // to find unsaved changes.
    m_retrato = PerguntaDescartar::retrato(this);
}

// Reserves the height the wrapped text needs at the label's minimum width, plus 4 pixels, and then
// resizes the window to fit. Call it after a change of text: a longer text could otherwise be cut
// off.
void ContaRecebimentoDialog::ajustarAltura(QLabel* rotulo)
{
    rotulo->setMinimumHeight(rotulo->heightForWidth(rotulo->minimumWidth()) + 4);
    adjustSize();
}

// Follows the type on screen, saved or not. Hidden fields keep their contents, so switching to
// cash and back loses nothing before saving.
void ContaRecebimentoDialog::tipoMudou()
{
    const bool pix = !ehCaixa(m_tipo->currentData().toString());
    for (QWidget* w : m_linhasPix)
        m_formulario->setRowVisible(w, pix);
    m_dica->setText(pix ? QStringLiteral("A chave PIX desta conta vai no PIX que o paciente recebe.")
                        : QStringLiteral("Caixa do consultório: dinheiro, cartão, maquininha. Na cobrança, o "
                                         "paciente recebe só o aviso do valor, sem PIX."));
    ajustarAltura(m_dica);
}

// For a connected account the type, bank and holder come from the bank's side and are locked;
// name, key and city stay editable. Run it again whenever conta_id changes.
void ContaRecebimentoDialog::travarCamposDoBanco()
{
    const bool doBanco = !ehCaixa(m_conta.tipo) && !m_conta.conta_id.isEmpty();
    for (QWidget* w : { static_cast<QWidget*>(m_tipo), static_cast<QWidget*>(m_banco),
             static_cast<QWidget*>(m_recebedor) }) {
        w->setEnabled(!doBanco);
        w->setToolTip(doBanco ? kDoBanco : QString());
    }
    // The loop has just cleared this tooltip along with the others, so the field's own help is put
    // back.
    if (!doBanco)
        m_recebedor->setToolTip(QStringLiteral("O nome do titular da conta, como aparece para o paciente no PIX\n(na "
                                               "conta da empresa, o nome da empresa). No PIX vão até 25 letras."));
}

// Draws one of two panels: without conta_id, an explanation and the button to configure; with it,
// the server's state of the account and the actions it allows. The label's text format is set in
// both, since the same label shows plain text in one and HTML in the other.
void ContaRecebimentoDialog::atualizarPainelBaixa()
{
    const bool temToken = !tokenApi().isEmpty();
    if (m_conta.conta_id.isEmpty()) {
        m_situacao->setTextFormat(Qt::PlainText);
        m_situacao->setText(QStringLiteral(
            "Não. Com a baixa automática, a cobrança é criada no banco e o pagamento entra sozinho no Financeiro "
            "(precisa do certificado digital A1 desta conta e do aplicativo da API PIX no portal do banco)."));
        m_configurar->setText(QStringLiteral("Configurar baixa automática..."));
        m_configurar->setVisible(true);
        m_configurar->setEnabled(temToken);
        m_digitarCodigo->hide();
        m_desligar->hide();
        ajustarAltura(m_situacao);
        return;
    }
    const QJsonObject o = ContasRecebimento::contasDoServidor().value(m_conta.conta_id);
    // An account missing from the list, or one without `pode_gerir`, counts as manageable.
    const bool podeGerir = o.isEmpty() || o.value(QLatin1String("pode_gerir")).toBool(true);
    const QString status = o.value(QLatin1String("status")).toString();
    const QString pendente = o.value(QLatin1String("pendente")).toObject().value(QLatin1String("status")).toString();
    // Every text from the server is escaped: the label is rich text.
    QString texto = o.isEmpty()
        ? QStringLiteral("Ligada (conta nº %1 no servidor).").arg(m_conta.conta_id.toHtmlEscaped())
        : ContasRecebimento::textoDaSituacao(o).toHtmlEscaped()
            + QStringLiteral(" — conta nº %1").arg(m_conta.conta_id.toHtmlEscaped());
    const QString titular = o.value(QLatin1String("titular")).toString();
    if (!titular.isEmpty()) {
        texto += QStringLiteral("<br>Titular: ") + titular.toHtmlEscaped();
        const QString documento = o.value(QLatin1String("documento")).toString();
        if (!documento.isEmpty())
            texto += QStringLiteral(" (") + documento.toHtmlEscaped() + QLatin1Char(')');
    }
    if (!podeGerir)
        texto += QStringLiteral("<br>Conta da Minha Empresa: só o responsável pela empresa altera.");
    if (pendente == QLatin1String("pendente_confirmacao"))
        texto += QStringLiteral("<br>Troca de certificado em andamento: falta o código do e-mail.");
    m_situacao->setTextFormat(Qt::RichText);
    m_situacao->setText(texto);
    m_configurar->setText(QStringLiteral("Trocar certificado..."));
    m_configurar->setVisible(podeGerir);
    m_configurar->setEnabled(temToken);
    // A code is awaited in two cases: the account itself is not confirmed yet, or it has a
    // certificate exchange pending in the nested `pendente` object.
    m_digitarCodigo->setVisible(podeGerir
        && (status == QLatin1String("pendente_confirmacao") || pendente == QLatin1String("pendente_confirmacao")));
    m_desligar->setVisible(podeGerir && status != QLatin1String("desativada"));
    ajustarAltura(m_situacao);
}

// Checks, stores and rereads the account; false means a message was shown and the dialog is still
// open. With `fechar` false it also stays open on success, which configurarBaixa() needs to store
// the key before connecting.
bool ContaRecebimentoDialog::salvar(bool fechar)
{
    const QString nome = m_nome->text().trimmed();
    if (nome.isEmpty()) {
        Caixa::aviso(this, QStringLiteral("Conta"), QStringLiteral("Dê um nome para a conta (ex.: Sicoob PJ)."));
        m_nome->setFocus();
        return false;
    }
    const QString tipo = m_tipo->currentData().toString();
    const int tipoChave = Pix::tipoDoCodigo(m_tipoChave->currentData().toString());
    // A connected account may be saved with an empty key; the checks of the key and of the holder
    // and city are then skipped. A key that was typed is still validated.
    const bool semChaveDoServidor
        = !ehCaixa(m_conta.tipo) && !m_conta.conta_id.isEmpty() && m_chave->text().trimmed().isEmpty();
    QString chave;
    if (!ehCaixa(tipo) && !semChaveDoServidor) {
        QString mensagem;
        chave = Pix::validarChave(tipoChave, m_chave->text(), &mensagem);
        if (chave.isEmpty()) {
            Caixa::aviso(this, QStringLiteral("Chave PIX"),
                mensagem.isEmpty() ? QStringLiteral("Preencha a chave PIX desta conta.") : mensagem);
            m_chave->setFocus();
            return false;
        }
        if (m_recebedor->text().trimmed().isEmpty() || m_cidade->text().trimmed().isEmpty()) {
            Caixa::aviso(this, QStringLiteral("PIX"), QStringLiteral("Preencha o nome e a cidade que vão no PIX."));
            return false;
        }
    }
    if (ContasRecebimento::nomeEmUso(nome, m_conta.id)) {
        Caixa::aviso(this, QStringLiteral("Conta"), QStringLiteral("Já existe uma conta com este nome. Escolha outro."));
        m_nome->setFocus();
        return false;
    }
    // Starts from the stored account so that what the form does not edit, such as conta_id,
    // survives. A cash account is written with an empty key, while bank, holder and city go in as
    // the hidden fields hold them.
    ContasRecebimento::Conta c = m_conta;
    c.nome = nome;
    c.tipo = tipo;
    c.banco = m_banco->text().trimmed();
    c.pix_tipo_chave = Pix::codigoDoTipo(tipoChave);
    c.pix_chave = chave;
    c.recebedor = m_recebedor->text().trimmed();
    c.cidade = m_cidade->text().trimmed();
    QString erro;
    if (!ContasRecebimento::gravar(c, &erro)) {
        Caixa::critico(this, QStringLiteral("Erro"), QStringLiteral("Não foi possível salvar a conta:\n") + erro);
        return false;
    }
    m_conta = ContasRecebimento::contaPorId(c.id);
    setWindowTitle(QStringLiteral("Alterar conta"));
    // Without a new snapshot, closing after salvar(false) would ask about changes already stored.
    m_retrato = PerguntaDescartar::retrato(this);
    if (fechar)
        accept();
    return true;
}

// Connects the account, changes its certificate or, with `somenteCodigo`, goes straight to the
// code step. That last case skips the save, so unsaved edits stay in the form.
void ContaRecebimentoDialog::configurarBaixa(bool somenteCodigo)
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    bool daEmpresa = false;
    if (!somenteCodigo) {
        // Tested here because salvar() accepts an empty key on a connected account.
        if (m_chave->text().trimmed().isEmpty()) {
            Caixa::informacao(this, QStringLiteral("Baixa automática"),
                QStringLiteral("Preencha antes a chave PIX desta conta: a cobrança no banco usa a mesma chave.\n\n"
                               "De preferência, uma chave aleatória criada só para o Orvela."));
            m_chave->setFocus();
            return;
        }
        if (!salvar(false))
            return;
        // Asked only on the first connection of a business account; the other cases go on with
        // false.
        if (m_conta.conta_id.isEmpty() && m_conta.tipo == QLatin1String("empresa"))
            daEmpresa = Caixa::perguntar(this, QStringLiteral("Baixa automática"),
                QStringLiteral("Esta conta é da MINHA EMPRESA (a clínica, usada também pelos profissionais "
                               "associados)?\n\nSim: só o responsável pela empresa cadastra, com o certificado do "
                               "CNPJ da empresa.\nNão: é uma conta sua (o seu e-CNPJ ou e-CPF)."));
    }
    QString contaId;
    {
        CadastroContaDialog cadastro(m_nam, RecebimentosLocal::ambienteAtual(), m_conta.conta_id, daEmpresa,
            m_conta.nome, m_conta.pix_chave, m_conta.pix_tipo_chave, somenteCodigo, this);
        cadastro.exec();
        // Read whatever way the dialog closed: the send may have succeeded although the code was
        // not entered yet.
        contaId = cadastro.contaId();
    }
    // m_conta follows only when the id was stored, so the screen does not show a link the local
    // record lacks. An unchanged id is not written again.
    if (!contaId.isEmpty() && contaId != m_conta.conta_id && ContasRecebimento::gravarContaId(m_conta.id, contaId))
        m_conta.conta_id = contaId;
    travarCamposDoBanco();
    m_situacao->setTextFormat(Qt::PlainText);
    m_situacao->setText(QStringLiteral("Consultando o servidor..."));
    QPointer<ContaRecebimentoDialog> eu(this);
    // The outcome is ignored: the panel is redrawn from whatever list is held, which also replaces
    // the waiting text after a failure.
    ContasRecebimento::atualizarDoServidor(m_nam, [eu](bool, const QString&) {
        if (eu)
            eu->atualizarPainelBaixa();
    });
}

void ContaRecebimentoDialog::desligarBaixa()
{
    if (m_conta.conta_id.isEmpty() || !Sessao::confirmarAlteracao(this))
        return;
    if (!Caixa::perguntar(this, QStringLiteral("Desligar a baixa automática"),
            QStringLiteral("Desligar a baixa automática da conta \"%1\"?\n\nAs cobranças em aberto continuam sendo "
                           "acompanhadas até vencerem. A conta continua na lista, com o PIX simples (a chave dela).")
                .arg(m_conta.nome)))
        return;
    m_desligar->setEnabled(false);
    QPointer<ContaRecebimentoDialog> eu(this);
    RecebimentosApi::desativarConta(m_nam, m_conta.conta_id, [eu](const RecebimentosApi::Resultado& r) {
        if (!eu)
            return;
        eu->m_desligar->setEnabled(true);
        // `conta_ja_desativada` goes on as a success: the account is already off at the server, so
        // the local link is cleared all the same.
        if (!r.ok && r.erro != QLatin1String("conta_ja_desativada")) {
            Caixa::aviso(eu, QStringLiteral("Desligar a baixa automática"), r.mensagem);
            return;
        }
        if (ContasRecebimento::gravarContaId(eu->m_conta.id, QString()))
            eu->m_conta.conta_id.clear();
        eu->travarCamposDoBanco();
        eu->atualizarPainelBaixa();
    });
}

// Cancelar, Esc and the window's close button end here; accept() after a save does not, so it asks
// nothing.
void ContaRecebimentoDialog::reject()
{
    if (PerguntaDescartar::podeFechar(this, windowTitle(), PerguntaDescartar::retrato(this) != m_retrato))
        QDialog::reject();
}
