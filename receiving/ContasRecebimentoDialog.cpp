/*
 * Lists the receiving accounts in a table and runs the actions on the selected one. The table is
 * rebuilt whole by preencherTabela() after an action or a server answer, so the screen follows the
 * stored data and is not patched row by row. The selection is carried as an account id kept in the
 * first column, because a row number means nothing once the table is sorted or refilled.
 * Construction fills the table without asking the server for the accounts' state; that request
 * starts with recarregar(), buscarNoServidor() or a change of environment, and its answer triggers
 * another rebuild.
 */
#include "receiving/ContasRecebimentoDialog.h"

#include "receiving/CertificadoPublico.h"
#include "receiving/ContaRecebimentoDialog.h"
#include "receiving/ContasRecebimento.h"
#include "receiving/Pix.h"
#include "receiving/RecebimentosApi.h"
#include "receiving/RecebimentosLocal.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/Fmt.h"
#include "ui/TabelaOrdenavel.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kCabecalho = QStringLiteral("contas_recebimento/cabecalho");

// Cells compare by what they show, the way a Brazilian reader orders them
// ("Conta 2" before "Conta 10", letter case ignored).
class ItemOrdenavel : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    // Only a strictly negative result counts as less, so equal texts are unordered, as Qt's
    // sorting requires. Columns such as the default mark are also compared as text.
    bool operator<(const QTableWidgetItem& outro) const override
    {
        return Fmt::colador().compare(text(), outro.text()) < 0;
    }
};

// The order of the tests matters: a cash account shows a dash even if a key is stored for it, and
// the type code is turned into a name only when there is a key to show beside it.
QString textoDaChave(const ContasRecebimento::Conta& c)
{
    if (c.tipo == QLatin1String("caixa"))
        return QStringLiteral("—");
    if (c.pix_chave.isEmpty())
        return QStringLiteral("(sem chave)");
    return Pix::nomeDoTipo(Pix::tipoDoCodigo(c.pix_tipo_chave)) + QStringLiteral(": ") + c.pix_chave;
}

// An empty conta_id means that the account has no counterpart on the server, hence "Não". With an
// id, the text comes from what contasDoServidor() holds at that moment, which is why
// buscarNoServidor() refills the table after its answer. An id absent from it, for whatever
// reason, gives the "not found" text.
QString textoDaBaixa(const ContasRecebimento::Conta& c)
{
    if (c.tipo == QLatin1String("caixa"))
        return QStringLiteral("—");
    if (c.conta_id.isEmpty())
        return QStringLiteral("Não");
    const auto& servidor = ContasRecebimento::contasDoServidor();
    return servidor.contains(c.conta_id) ? ContasRecebimento::textoDaSituacao(servidor.value(c.conta_id))
                                         : QStringLiteral("(não encontrada no servidor neste ambiente)");
}

// Walks bancos, then each bank's ambientes. A missing or wrongly typed field reads as an empty
// array or object in Qt's JSON classes, so an incomplete answer simply gives false. One bank with
// an entry {"ambiente": "sandbox"} is enough for true.
bool temServidorDeTeste(const QJsonObject& dados)
{
    for (const QJsonValue& b : dados.value(QLatin1String("bancos")).toArray())
        for (const QJsonValue& a : b.toObject().value(QLatin1String("ambientes")).toArray())
            if (a.toObject().value(QLatin1String("ambiente")).toString() == QLatin1String("sandbox"))
                return true;
    return false;
}

QPushButton* botao(const QString& texto, const QString& dica = QString())
{
    auto* b = new QPushButton(texto);
    b->setToolTip(dica);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and pressing Enter
    // would then trigger one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

ContasRecebimentoDialog::ContasRecebimentoDialog(QWidget* parent, bool embutido)
    : QDialog(parent)
    , m_embutido(embutido)
    , m_nam(new QNetworkAccessManager(this))
{
    DialogoNaTela::manterNaTela(this);
    if (embutido)
        setWindowFlags(Qt::WindowFlags()); // a page inside its host, not a window
    auto* v = new QVBoxLayout(this);
    if (embutido)
        v->setContentsMargins(0, 0, 0, 0);
    else
        setWindowTitle(QStringLiteral("Contas de recebimento"));

    auto* intro = new QLabel(QStringLiteral(
        "Onde os pacientes pagam: o caixa do consultório e as suas contas (da empresa ou pessoais, em qualquer "
        "banco, cada uma com a sua chave PIX). Uma conta pode ter <b>baixa automática</b>: a cobrança é criada no "
        "banco e o pagamento entra sozinho no Financeiro (configure em Alterar).<br>Cada paciente <b>recebe "
        "em</b> uma conta (no cadastro dele); quem não tiver escolha usa a conta <b>padrão</b>. No <b>Caixa</b>, a "
        "cobrança vai sem PIX, só com o valor."));
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    v->addWidget(intro);

    auto* linhaAmbiente = new QHBoxLayout;
    m_rotuloAmbiente = new QLabel(QStringLiteral("Ambiente da baixa automática:"));
    m_ambiente = new QComboBox;
    m_ambiente->addItem(QStringLiteral("Produção (dinheiro de verdade)"), QStringLiteral("producao"));
    m_ambiente->addItem(QStringLiteral("Teste (sem dinheiro de verdade)"), QStringLiteral("sandbox"));
    // Set before the signal is connected further down, so restoring the stored environment neither
    // saves it again nor starts a request. Anything other than "sandbox" selects index 0,
    // production.
    m_ambiente->setCurrentIndex(RecebimentosLocal::ambienteAtual() == QLatin1String("sandbox") ? 1 : 0);
    m_rotuloAmbiente->setBuddy(m_ambiente);
    linhaAmbiente->addWidget(m_rotuloAmbiente);
    linhaAmbiente->addWidget(m_ambiente);
    linhaAmbiente->addStretch();
    // The choice stays hidden until the list of banks, requested at the end of the constructor,
    // shows that some bank has a test environment.
    m_rotuloAmbiente->hide();
    m_ambiente->hide();
    v->addLayout(linhaAmbiente);

    m_status = new QLabel;
    // Plain text because buscarNoServidor() puts outside messages here, and they must not be
    // interpreted as markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    v->addWidget(m_status);

    // The seven columns must keep the same order as the texts built in preencherTabela().
    m_tabela = new QTableWidget(0, 7, this);
    m_tabela->setHorizontalHeaderLabels({ QStringLiteral("Nome"), QStringLiteral("Tipo"), QStringLiteral("Banco"),
        QStringLiteral("Chave PIX"), QStringLiteral("Baixa automática"), QStringLiteral("Padrão"),
        QStringLiteral("Situação") });
    // The indexes are those of Nome, Banco and Chave PIX, so they have to be revised whenever a
    // column is moved.
    TabelaOrdenavel::preparar(m_tabela, kCabecalho, { 0, 2, 3 });
    v->addWidget(m_tabela, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    QPushButton* adicionarBotao = botao(QStringLiteral("Adicionar"));
    m_alterar = botao(QStringLiteral("Alterar"));
    m_padrao = botao(QStringLiteral("Tornar padrão"), QStringLiteral("Os pacientes sem conta escolhida passam a usar esta"));
    m_desativar = botao(QStringLiteral("Desativar"));
    m_excluir = botao(QStringLiteral("Excluir"),
        QStringLiteral("Só uma conta que nenhum paciente usa e sem baixa automática. Usada: desative."));
    for (QPushButton* b : { adicionarBotao, m_alterar, m_padrao, m_desativar, m_excluir })
        botoes->addWidget(b);
    botoes->addStretch();
    v->addLayout(botoes);
    auto* linhaCertificado = new QHBoxLayout;
    QPushButton* certificado = botao(QStringLiteral("Extrair o certificado público..."),
        QStringLiteral("Para configurar a API PIX do seu banco (você, um técnico seu ou a equipe do Orvela).\nExtrai "
                       "só a parte pública do certificado e gera um link:\na senha e a parte secreta não saem deste "
                       "computador."));
    linhaCertificado->addStretch();
    linhaCertificado->addWidget(certificado);
    linhaCertificado->addStretch();
    v->addLayout(linhaCertificado);

    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, [this] { atualizarBotoes(); });
    // The row and column sent by the signal are dropped: alterar() works on the current selection,
    // as it does when its button is clicked.
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, [this] { alterar(); });
    connect(adicionarBotao, &QPushButton::clicked, this, [this] { adicionar(); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { alterar(); });
    connect(m_padrao, &QPushButton::clicked, this, [this] { tornarPadrao(); });
    connect(m_desativar, &QPushButton::clicked, this, [this] { desativarOuReativar(); });
    connect(m_excluir, &QPushButton::clicked, this, [this] { excluir(); });
    connect(certificado, &QPushButton::clicked, this, [this] { CertificadoPublico::exportar(this); });
    connect(m_ambiente, &QComboBox::currentIndexChanged, this, [this] {
        // Saved before the request, because buscarNoServidor() passes no environment along.
        RecebimentosLocal::salvarAmbienteDaTela(m_ambiente->currentData().toString());
        buscarNoServidor();
    });

    preencherTabela();
    m_tabela->setFocus();
    // Without a token the banks are not requested, and after a failed answer nothing changes: in
    // both cases the environment row stays hidden. The QPointer is needed because the answer may
    // arrive after this dialog has been destroyed.
    if (!tokenApi().isEmpty()) {
        QPointer<ContasRecebimentoDialog> eu(this);
        RecebimentosApi::listarBancos(m_nam, [eu](const RecebimentosApi::Resultado& r) {
            if (!eu || !r.ok)
                return;
            const bool teste = temServidorDeTeste(r.dados);
            eu->m_rotuloAmbiente->setVisible(teste);
            eu->m_ambiente->setVisible(teste);
        });
    }
}

void ContasRecebimentoDialog::recarregar()
{
    // This first fill shows what is already known while the request runs; the second one comes
    // with the answer.
    preencherTabela();
    buscarNoServidor();
}

void ContasRecebimentoDialog::buscarNoServidor()
{
    m_status->setText(QStringLiteral("Consultando a baixa automática no servidor..."));
    QPointer<ContasRecebimentoDialog> eu(this);
    ContasRecebimento::atualizarDoServidor(m_nam, [eu](bool ok, const QString& mensagem) {
        if (!eu)
            return;
        // Success clears the "consulting" text, failure replaces it with the reason. The table is
        // refilled either way, so the settlement column shows whatever server state is then
        // available.
        eu->m_status->setText(ok ? QString() : QStringLiteral("⚠ ") + mensagem);
        eu->preencherTabela();
    });
}

void ContasRecebimentoDialog::reject()
{
    if (!m_embutido)
        QDialog::reject();
}

// Selection survives the rebuild by id: the id is read before the rows are removed and its row is
// selected again when it comes up. If the account no longer exists, nothing is selected and the
// buttons go off.
void ContasRecebimentoDialog::preencherTabela()
{
    const int lembrado = idSelecionado();
    // Removing and selecting rows would otherwise fire itemSelectionChanged and run
    // atualizarBotoes() on a half-built table. It is called once, by hand, at the end.
    QSignalBlocker bloqueio(m_tabela);
    m_tabela->clearContents();
    m_tabela->setRowCount(0);
    // Deactivated accounts are wanted here too: they are greyed below, and one has to be
    // selectable for "Reativar" to be reached.
    for (const ContasRecebimento::Conta& c : ContasRecebimento::listar(false)) {
        const int linha = m_tabela->rowCount();
        m_tabela->insertRow(linha);
        const QStringList textos { c.nome, ContasRecebimento::rotuloDoTipo(c.tipo), c.banco, textoDaChave(c),
            textoDaBaixa(c), c.padrao ? QStringLiteral("✔ padrão") : QString(),
            c.ativo ? QStringLiteral("Ativa") : QStringLiteral("Desativada") };
        for (int col = 0; col < textos.size(); ++col) {
            auto* item = new ItemOrdenavel(textos.at(col));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // Only the first column carries the id, and idSelecionado() reads it from there.
            if (col == 0)
                item->setData(Qt::UserRole, c.id);
            if (!c.ativo)
                item->setForeground(QColor(QStringLiteral("#888888")));
            m_tabela->setItem(linha, col, item);
        }
        // With no earlier selection lembrado is 0, which matches no stored account, since a valid
        // id is above zero.
        if (c.id == lembrado)
            m_tabela->selectRow(linha);
    }
    TabelaOrdenavel::ajustar(m_tabela);
    if (m_tabela->currentRow() >= 0)
        m_tabela->scrollToItem(m_tabela->item(m_tabela->currentRow(), 0));
    bloqueio.unblock();
    atualizarBotoes();
}

// Returns 0 when nothing is selected. Qt keeps the current cell apart from the selection, so a
// current row can remain after the selection has been cleared; both are tested so that no action
// falls on a row the user does not see as selected.
int ContasRecebimentoDialog::idSelecionado() const
{
    const int linha = m_tabela->currentRow();
    QTableWidgetItem* item = linha >= 0 ? m_tabela->item(linha, 0) : nullptr;
    if (!item || m_tabela->selectedItems().isEmpty())
        return 0;
    return item->data(Qt::UserRole).toInt();
}

// With no selection the lookup is made with id 0, and an account that comes back without a
// positive id switches every action off. The account is read again rather than taken from the
// cells, so the buttons follow the stored flags.
void ContasRecebimentoDialog::atualizarBotoes()
{
    const ContasRecebimento::Conta c = ContasRecebimento::contaPorId(idSelecionado());
    const bool ha = c.id > 0;
    m_alterar->setEnabled(ha);
    m_desativar->setEnabled(ha);
    m_excluir->setEnabled(ha);
    // Only an active account that is not yet the default can be promoted.
    m_padrao->setEnabled(ha && c.ativo && !c.padrao);
    // One button serves both directions, and desativarOuReativar() picks the direction from the
    // same ativo flag.
    m_desativar->setText(ha && !c.ativo ? QStringLiteral("Reativar") : QStringLiteral("Desativar"));
}

void ContasRecebimentoDialog::adicionar()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    ContasRecebimento::Conta nova;
    // Starting type offered by the form for a new account.
    nova.tipo = QStringLiteral("pessoal");
    {
        // The inner block destroys the form before the table is refilled. Its result is not looked
        // at: the accounts are read again whether the user saved or gave up.
        ContaRecebimentoDialog formulario(nova, m_nam, this);
        formulario.exec();
    }
    preencherTabela();
}

void ContasRecebimentoDialog::alterar()
{
    const int id = idSelecionado();
    // The selection is tested first, so a double click or button press without an account does not
    // ask for confirmation.
    if (id <= 0 || !Sessao::confirmarAlteracao(this))
        return;
    {
        ContaRecebimentoDialog formulario(ContasRecebimento::contaPorId(id), m_nam, this);
        formulario.exec();
    }
    preencherTabela();
}

void ContasRecebimentoDialog::tornarPadrao()
{
    const ContasRecebimento::Conta c = ContasRecebimento::contaPorId(idSelecionado());
    // ContasRecebimento::tornarPadrao() does not look at the active flag, so this test is what
    // keeps a deactivated account from becoming the default.
    if (c.id <= 0 || !c.ativo || !Sessao::confirmarAlteracao(this))
        return;
    ContasRecebimento::tornarPadrao(c.id);
    preencherTabela();
}

// Deactivating asks first, with a text that grows by one paragraph for each consequence that
// applies; reactivating goes ahead without a question. An account used by 3 patients, marked as
// default and linked to the server gets all three extra paragraphs.
void ContasRecebimentoDialog::desativarOuReativar()
{
    const ContasRecebimento::Conta c = ContasRecebimento::contaPorId(idSelecionado());
    if (c.id <= 0 || !Sessao::confirmarAlteracao(this))
        return;
    if (c.ativo) {
        QString texto = QStringLiteral("Desativar a conta \"%1\"?").arg(c.nome);
        const int pacientes = ContasRecebimento::pacientesNaConta(c.id);
        if (pacientes > 0)
            texto += QStringLiteral("\n\n%1 paciente(s) recebem nela. Enquanto ela estiver desativada, eles passam a "
                                    "usar a conta padrão.")
                         .arg(pacientes);
        // definirAtiva() clears the default mark together with the active one, and reactivating
        // does not bring it back.
        if (c.padrao)
            texto += QStringLiteral("\n\nEla é a conta padrão: escolha depois outra conta como padrão.");
        // Deactivation changes only the local row, so the link to the server remains as it was.
        if (c.tipo != QLatin1String("caixa") && !c.conta_id.isEmpty())
            texto += QStringLiteral("\n\nA baixa automática dela continua ligada no servidor (para desligar: Alterar).");
        if (!Caixa::perguntar(this, QStringLiteral("Desativar"), texto))
            return;
    }
    ContasRecebimento::definirAtiva(c.id, !c.ativo);
    preencherTabela();
}

// The two refusals come before the question, so the user is never asked to confirm a deletion that
// would then be denied.
void ContasRecebimentoDialog::excluir()
{
    const ContasRecebimento::Conta c = ContasRecebimento::contaPorId(idSelecionado());
    if (c.id <= 0 || !Sessao::confirmarAlteracao(this))
        return;
    // The type is tested as well as the id because gravar() empties the bank fields of a cash
    // account but leaves conta_id as it was.
    if (c.tipo != QLatin1String("caixa") && !c.conta_id.isEmpty()) {
        Caixa::informacao(this, QStringLiteral("Excluir"),
            QStringLiteral("A conta \"%1\" tem baixa automática no servidor e não pode ser excluída.\n\nSe não for "
                           "mais usar, clique em \"Desativar\" (ou desligue a baixa em Alterar).")
                .arg(c.nome));
        return;
    }
    const int pacientes = ContasRecebimento::pacientesNaConta(c.id);
    if (pacientes > 0) {
        Caixa::informacao(this, QStringLiteral("Excluir"),
            QStringLiteral("A conta \"%1\" não pode ser excluída: %2 paciente(s) recebem nela.\n\nSe não for mais "
                           "usar, clique em \"Desativar\".")
                .arg(c.nome, QString::number(pacientes)));
        return;
    }
    if (!Caixa::perguntar(this, QStringLiteral("Excluir"), QStringLiteral("Excluir a conta \"%1\"?").arg(c.nome)))
        return;
    // The DELETE behind this call has no condition besides the id, so the checks above must stay
    // ahead of it.
    ContasRecebimento::excluir(c.id);
    preencherTabela();
}
