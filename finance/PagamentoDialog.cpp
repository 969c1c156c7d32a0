/*
 * Runs the payment window of one patient: it lays out the form, the balance line and the history
 * table, and carries out the two writes, recording a payment and reversing one. Both writes follow
 * the same path: confirm the session, check the input, write through PagamentosDoPaciente, and on
 * success read the balance and the table again, so the window shows stored figures and not sums of
 * its own. A failed write shows the message it got back and returns before the form is touched. A
 * snapshot of the form, taken when it holds only its defaults, decides whether closing has to ask
 * first.
 */
#include "finance/PagamentoDialog.h"

#include "app/Relogio.h"
#include "finance/Pagamentos.h"
#include "finance/PagamentosDoPaciente.h"
#include "receiving/ContasRecebimento.h"
#include "receiving/RecebimentosLocal.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"
#include "ui/Fmt.h"
#include "ui/PerguntaDescartar.h"
#include "ui/RotuloNome.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
constexpr int kDigitosValor = 11;

QPushButton* botao(const QString& texto, const char* nome, int largura, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // In a dialog, Enter in a line edit presses an auto-default button; without this, Enter in the
    // date or amount field could record a payment.
    b->setAutoDefault(false);
    b->setFixedWidth(largura);
    return b;
}

} // namespace

PagamentoDialog::PagamentoDialog(int idPaciente, const QString& nomePaciente, QWidget* parent)
    : QDialog(parent)
    , m_idPaciente(idPaciente)
    , m_nomePaciente(nomePaciente)
{
    setWindowTitle(QStringLiteral("Pagamentos - ") + nomePaciente);
    DialogoNaTela::dimensionar(this, QSize(760, 480));
    montarInterface();
    atualizarSaldo();
    carregar();
    // Taken last, once today's date and the patient's account are filled in, so those defaults do
    // not count as something typed.
    m_retrato = PerguntaDescartar::retrato(this);
}

void PagamentoDialog::reject()
{
    // Escape, the window's close button and "Voltar" all arrive here. When podeFechar answers
    // false the base reject() is not called, and the dialog stays open.
    if (PerguntaDescartar::podeFechar(this, windowTitle(), PerguntaDescartar::retrato(this) != m_retrato))
        QDialog::reject();
}

void PagamentoDialog::montarInterface()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    // A long name is elided, whole in the tool tip, and never widens the window.
    auto* paciente = new RotuloNome(QStringLiteral("Paciente: "), m_nomePaciente, QString(), this);
    QFont negrito = paciente->font();
    negrito.setWeight(QFont::Bold);
    paciente->setFont(negrito);
    layout->addWidget(paciente);

    m_saldo = new QLabel(this);
    m_saldo->setObjectName(QStringLiteral("saldo"));
    m_saldo->setTextFormat(Qt::PlainText);
    layout->addWidget(m_saldo);

    m_data = new QLineEdit(this);
    m_data->setObjectName(QStringLiteral("data"));
    Fmt::definirMascara(m_data, QStringLiteral("00/00/0000;_"));
    m_data->setText(Relogio::hoje().toString(kFormatoData));
    m_data->setFixedWidth(110);
    m_valor = new QLineEdit(this);
    m_valor->setObjectName(QStringLiteral("valor"));
    // Eleven digits written as 999.999.999,99 take 14 characters, so this limit does not cut an
    // amount that kDigitosValor admits.
    m_valor->setMaxLength(15);
    m_valor->setPlaceholderText(QStringLiteral("0,00"));
    m_valor->setAlignment(Qt::AlignRight);
    m_valor->setFixedWidth(120);
    m_conta = new QComboBox(this);
    m_conta->setObjectName(QStringLiteral("conta"));
    m_conta->setToolTip(QStringLiteral("A conta (ou o caixa) em que o paciente pagou.\nJá vem a conta do "
                                       "paciente; troque se ele pagou de outro jeito."));
    // With true only the active accounts are offered for a new payment; the history asks with
    // false, since an old payment may name an inactive one.
    const QList<ContasRecebimento::Conta> contas = ContasRecebimento::listar(true);
    for (const ContasRecebimento::Conta& c : contas)
        m_conta->addItem(c.nome, c.id);
    // Id 0 means that no account was named; the history shows a dash for an id that is not above
    // zero.
    m_conta->addItem(QStringLiteral("(sem informação)"), 0);
    const int daConta = m_conta->findData(ContasRecebimento::contaDoPaciente(m_idPaciente).id);
    // findData gives -1 when the patient's account is not among those offered. The first entry is
    // taken then, which is "(sem informação)" if no account was listed.
    m_conta->setCurrentIndex(daConta >= 0 ? daConta : 0);

    auto* linhaForm = new QHBoxLayout;
    linhaForm->addWidget(new QLabel(QStringLiteral("Data:"), this));
    linhaForm->addWidget(m_data);
    linhaForm->addSpacing(15);
    linhaForm->addWidget(new QLabel(QStringLiteral("Valor Pago (R$):"), this));
    linhaForm->addWidget(m_valor);
    linhaForm->addSpacing(15);
    linhaForm->addWidget(new QLabel(QStringLiteral("Recebido em:"), this));
    linhaForm->addWidget(m_conta);
    linhaForm->addStretch();
    layout->addLayout(linhaForm);

    m_registrar = botao(QStringLiteral("Registrar Pagamento"), "registrar", 190, this);
    auto* linhaRegistrar = new QHBoxLayout;
    linhaRegistrar->addWidget(m_registrar);
    linhaRegistrar->addStretch();
    layout->addLayout(linhaRegistrar);

    layout->addWidget(new QLabel(
        QStringLiteral("Histórico de Pagamentos  (passe o mouse ou dê duplo clique para ver o detalhamento)"),
        this));

    // The column order must match ColData, ColValor and ColConta in the history code, which fills
    // and reads the cells by those indexes.
    m_historico = new QTableWidget(0, 3, this);
    m_historico->setObjectName(QStringLiteral("historico"));
    m_historico->setHorizontalHeaderLabels(
        { QStringLiteral("Data"), QStringLiteral("Valor Pago"), QStringLiteral("Recebido em") });
    m_historico->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_historico->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_historico->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_historico->verticalHeader()->hide();
    m_historico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_historico->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_historico->setSelectionMode(QAbstractItemView::SingleSelection);
    m_historico->setAlternatingRowColors(true);
    ColunasTabela::lembrarLarguras(m_historico);
    ColunasTabela::ajustar(m_historico, { 2 });
    layout->addWidget(m_historico, 1);

    m_estornar = botao(QStringLiteral("Estornar"), "estornar", 150, this);
    // Stays disabled until atualizarBotaoEstornar finds a selected row that is not reversed.
    m_estornar->setEnabled(false);
    m_voltar = botao(QStringLiteral("Voltar"), "voltar", 150, this);
    auto* linhaBotoes = new QHBoxLayout;
    linhaBotoes->addStretch();
    linhaBotoes->addWidget(m_estornar);
    linhaBotoes->addSpacing(15);
    linhaBotoes->addWidget(m_voltar);
    linhaBotoes->addStretch();
    layout->addLayout(linhaBotoes);

    connect(m_data, &QLineEdit::textChanged, this, [this] { Fmt::marcarDataInvalida(m_data); });
    Fmt::conectarAvisoDataInvalida(m_data);
    connect(m_valor, &QLineEdit::textChanged, this, [this] { Fmt::mascaraValor(m_valor, kDigitosValor); });
    connect(m_registrar, &QPushButton::clicked, this, &PagamentoDialog::registrarPagamento);
    connect(m_historico, &QTableWidget::cellDoubleClicked, this, &PagamentoDialog::abrirDetalhamento);
    connect(m_historico, &QTableWidget::itemSelectionChanged, this, &PagamentoDialog::atualizarBotaoEstornar);
    connect(m_estornar, &QPushButton::clicked, this, &PagamentoDialog::estornarPagamento);
    // reject() is virtual, so this connection runs the override above, with its question about a
    // payment not yet recorded.
    connect(m_voltar, &QPushButton::clicked, this, &QDialog::reject);

    m_data->setFocus();
}

QString PagamentoDialog::dinheiro(double reais)
{
    // Two fixed decimals first, then the Brazilian form: 1234.5 becomes "1234.50" and then
    // "1.234,50".
    return Fmt::numeroParaValor(QString::number(reais, 'f', 2));
}

void PagamentoDialog::atualizarSaldo()
{
    // The debt comes in whole cents and is divided for display, 12345 giving "123,45"; the credit
    // below is already in reais. The credit is added only when there is some.
    QString texto = QStringLiteral("Débito atual: R$ %1")
                        .arg(dinheiro(PagamentosDoPaciente::debitoCentavos(m_idPaciente) / 100.0));
    const double credito = Pagamentos::creditoDoPaciente(m_idPaciente);
    if (credito > 0)
        texto += QStringLiteral("     Crédito: R$ %1").arg(dinheiro(credito));
    m_saldo->setText(texto);
}

void PagamentoDialog::registrarPagamento()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    const QString data = m_data->text();
    // An incomplete or invalid date stops here, before dataParaIso converts it for the ledger.
    if (data.contains(QLatin1Char('_')) || !Fmt::dataValida(data)) {
        Caixa::aviso(this, QStringLiteral("Data inválida"),
            QStringLiteral("Informe uma data válida para o pagamento."));
        m_data->setFocus();
        return;
    }
    const double valor = Fmt::valorParaNumero(m_valor->text().trimmed()).toDouble();
    if (!(valor > 0)) {
        Caixa::aviso(this, QStringLiteral("Valor inválido"),
            QStringLiteral("Informe um valor de pagamento maior que zero."));
        m_valor->setFocus();
        return;
    }

    QString mensagem;
    if (!PagamentosDoPaciente::registrar(
            m_idPaciente, Fmt::dataParaIso(data), valor, m_conta->currentData().toInt(), &mensagem)) {
        // Date, amount and account are left as typed, so the user can try again.
        Caixa::critico(this, QStringLiteral("Erro ao registrar"), mensagem);
        return;
    }
    // Brings amount and date back to their defaults, while the account stays as chosen. The
    // snapshot must be renewed after this, or closing would compare the form with the one from
    // before the payment.
    m_valor->clear();
    m_data->setText(Relogio::hoje().toString(kFormatoData));
    atualizarSaldo();
    carregar();
    m_retrato = PerguntaDescartar::retrato(this);
    // Paid by hand: the patient's open Pix charges must stop being payable.
    const int canceladas = RecebimentosLocal::cancelarAbertasDoPaciente(m_idPaciente, QString());
    Caixa::informacao(this, QStringLiteral("Sucesso"),
        canceladas == 0 ? QStringLiteral("Pagamento registrado com sucesso.")
                        : QStringLiteral("Pagamento registrado com sucesso.\n\nA cobrança por PIX em aberto deste "
                                         "paciente está sendo cancelada no banco (o link \"Pagar com PIX\" deixa "
                                         "de funcionar)."));
}

void PagamentoDialog::estornarPagamento()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    int id = 0;
    bool estornado = false;
    QString textoData;
    QString textoValor;
    // The row is checked here again and not only through the state of the button: one without an
    // id, or already reversed, never reaches estornar().
    if (!lerLinha(m_historico->currentRow(), &id, &estornado, &textoData, &textoValor) || estornado)
        return;
    // textoData is the text of the cell, so the question also shows a mark such as "(PIX)" after
    // the date.
    if (!Caixa::perguntar(this, QStringLiteral("Estornar pagamento"),
            QStringLiteral("Estornar o pagamento de R$ %1 em %2?\n\nAs consultas que ele quitou voltam a "
                           "ficar em aberto (ou são cobertas por crédito de outros pagamentos, se "
                           "houver).\n\nO pagamento continua no histórico, marcado como estornado.")
                .arg(textoValor, textoData)))
        return;
    QString mensagem;
    if (!PagamentosDoPaciente::estornar(id, &mensagem)) {
        Caixa::critico(this, QStringLiteral("Erro ao estornar"), mensagem);
        return;
    }
    // The snapshot is not renewed here, because a reversal leaves the form alone: a payment half
    // typed before it still counts as unsaved when the window closes.
    atualizarSaldo();
    carregar();
    Caixa::informacao(this, QStringLiteral("Estorno"), QStringLiteral("Pagamento estornado com sucesso."));
}
