/*
 * Lets the user pick a template, adjust the filled text and turn it into a PDF, which goes to the
 * `Salvar` function given by the caller. Choosing a template fills the editor, suggests a file
 * name and records a snapshot of the form; closing compares the form with that snapshot to decide
 * whether there are edits to lose. The letterhead is requested at construction and may arrive
 * later, so generating waits for it in a nested event loop when needed. Each check in gerarPdf can
 * stop the work and leave the dialog open with the text intact.
 */
#include "records/EmitirDocumentoDialog.h"

#include "app/Relogio.h"
#include "records/Documentos.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/PerguntaDescartar.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Emitir documento");

} // namespace

EmitirDocumentoDialog::EmitirDocumentoDialog(const QString& contexto, int id, const QString& titulo,
    Salvar salvar, const QString& destino, QWidget* parent)
    : QDialog(parent)
    , m_contexto(contexto)
    , m_id(id)
    , m_titulo(titulo.trimmed())
    , m_salvar(std::move(salvar))
    , m_destino(destino)
{
    setWindowTitle(QStringLiteral("Emitir documento — ") + titulo);
    DialogoNaTela::dimensionar(this, QSize(820, 640));

    m_modelo = new QComboBox(this);
    m_texto = new QTextEdit(this);
    m_texto->setAcceptRichText(true);
    m_arquivo = new QLineEdit(this);
    m_gerar = new QPushButton(QStringLiteral("Gerar PDF"), this);
    m_gerar->setToolTip(QStringLiteral("Gera o PDF e guarda ") + destino);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Modelo:"), m_modelo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Confira e complete o texto antes de gerar o PDF:"), this));
    layout->addWidget(m_texto, 1);
    auto* formArquivo = new QFormLayout;
    formArquivo->addRow(QStringLiteral("Nome do arquivo:"), m_arquivo);
    layout->addLayout(formArquivo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_gerar);
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    // Connected before the combo box is filled: adding the first item moves the index from -1 to
    // 0, and that signal is what loads the first template. The editor and file name field must
    // exist by then.
    connect(m_modelo, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &EmitirDocumentoDialog::escolherModelo);
    connect(m_gerar, &QPushButton::clicked, this, &EmitirDocumentoDialog::gerarPdf);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    QString erro;
    // The table is ensured before it is read, and a failure of the first step skips the second.
    // After the message the dialog goes on with whatever is in the list, normally none.
    if (!ModelosDocumento::garantirTabela(&erro)
        || !ModelosDocumento::listarModelos(contexto, &m_modelos, &erro))
        Caixa::critico(this, kTitulo, QStringLiteral("Não foi possível ler os modelos:\n") + erro);
    // Items go in with the order of m_modelos, because escolherModelo uses the combo index
    // directly as the list index.
    for (const ModelosDocumento::Modelo& m : std::as_const(m_modelos))
        m_modelo->addItem(m.nome);
    if (m_modelos.isEmpty()) {
        m_texto->setPlainText(QStringLiteral("Não há modelos de documento. Crie um em Modelos."));
        m_texto->setReadOnly(true);
        m_gerar->setEnabled(false);
    }
    // Without templates nothing is filled, so the empty form is the baseline.
    m_retrato = PerguntaDescartar::retrato(this);

    // Asked now, so that the answer is usually in by the time "Gerar PDF" is clicked.
    ModelosDocumento::pedirCabecalho(this, [this](const ModelosDocumento::Cabecalho& cabecalho) {
        m_cabecalho = cabecalho;
        // A separate flag marks the arrival, so a letterhead with blank contents still counts as
        // an answer.
        m_temCabecalho = true;
        // Set only while esperarCabecalho is waiting; otherwise there is no loop to end and
        // storing the answer is enough.
        if (m_espera)
            m_espera->quit();
    });
    m_texto->setFocus();
}

void EmitirDocumentoDialog::esperarCabecalho()
{
    // A range of 0 to 0 makes the bar a busy indicator, since the time left is unknown.
    QProgressDialog aviso(QStringLiteral("Buscando os dados da empresa para o cabeçalho do documento..."),
        QString(), 0, 0, this);
    aviso.setWindowTitle(kTitulo);
    aviso.setWindowModality(Qt::WindowModal);
    aviso.setMinimumDuration(0);
    aviso.show();
    QEventLoop laco;
    m_espera = &laco;
    // Tested again right before blocking: if the answer is already in, no later callback would
    // come to end the loop.
    if (!m_temCabecalho)
        laco.exec();
    // The loop is a local object, so the pointer is cleared before it goes out of scope and a
    // later callback cannot reach it.
    m_espera = nullptr;
}

void EmitirDocumentoDialog::escolherModelo(int indice)
{
    // The combo box reports -1 when nothing is selected.
    if (indice < 0 || indice >= m_modelos.size())
        return;
    const ModelosDocumento::Modelo& modelo = m_modelos.at(indice);
    const ModelosDocumento::Preenchimento p = ModelosDocumento::preencher(
        modelo.html, ModelosDocumento::campos(m_contexto), ModelosDocumento::valores(m_contexto, m_id));
    m_vazios = p.vazios;
    m_desconhecidos = p.desconhecidos;
    m_texto->setHtml(p.html);
    // A long title gives way to the template's name and the date.
    const QString separador = QStringLiteral(" - ");
    // Template "Recibo" and title "Ana" give "Recibo - Ana - " plus the date and ".pdf"; without a
    // title the second separator is dropped too. The date uses hyphens because nomeSeguro would
    // turn slashes into "_".
    m_arquivo->setText(Documentos::nomeSeguro(modelo.nome + separador, m_titulo,
        (m_titulo.isEmpty() ? QString() : separador) + Relogio::hoje().toString(QStringLiteral("dd-MM-yyyy"))
            + QStringLiteral(".pdf")));
    // Taken after the filling, so the template's text and the suggested name do not count as the
    // user's edits.
    m_retrato = PerguntaDescartar::retrato(this);
}

void EmitirDocumentoDialog::reject()
{
    // The Close button, Esc and the window's own close button all end up here, so each of them
    // asks before edits are lost.
    if (PerguntaDescartar::podeFechar(this, kTitulo, PerguntaDescartar::retrato(this) != m_retrato))
        QDialog::reject();
}

bool EmitirDocumentoDialog::gerarPdf()
{
    if (m_modelo->currentIndex() < 0)
        return false;
    const QString corpo = m_texto->toHtml();
    // Only the template's own placeholders count: a filled value may hold
    // braces of its own ("Ana {teste}") and is text, not a placeholder.
    const QString texto = m_texto->toPlainText();
    QStringList desconhecidos;
    // Markers found at filling time are looked for again in the current text, so deleting one from
    // the editor is enough to go on.
    for (const QString& marcador : std::as_const(m_desconhecidos)) {
        if (texto.contains(marcador))
            desconhecidos.append(marcador);
    }
    if (!desconhecidos.isEmpty()) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral("O texto tem campos que o Orvela não conhece: %1.\n\nApague-os do texto ou "
                           "corrija o modelo em Modelos e tente de novo.")
                .arg(desconhecidos.join(QStringLiteral(", "))));
        return false;
    }
    // Blank data calls for a confirmation, not a refusal, since a document may be acceptable
    // without it.
    if (!m_vazios.isEmpty()
        && !Caixa::perguntar(this, kTitulo,
            QStringLiteral("Estes dados não estão no cadastro e saíram em branco: %1.\n\nGerar o PDF "
                           "assim mesmo?")
                .arg(m_vazios.join(QStringLiteral(", ")))))
        return false;

    QString nome = Documentos::nomeSeguro(m_arquivo->text());
    // The raw field is tested because nomeSeguro turns a blank name into "documento", so its
    // result would never look empty.
    if (m_arquivo->text().trimmed().isEmpty()) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Dê um nome ao arquivo."));
        return false;
    }
    // Again through the rule: the extension may not fit after a long name.
    if (!nome.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        nome = Documentos::nomeSeguro(nome + QStringLiteral(".pdf"));
    // Asked after the checks on text and name, so the user confirms only a request that can
    // proceed, and before any waiting or writing.
    if (!ModelosDocumento::confirmarAlteracao(this))
        return false;

    if (!m_temCabecalho)
        esperarCabecalho();
    QString erro;
    const QByteArray pdf = ModelosDocumento::gerarPdf(
        ModelosDocumento::documentoComCabecalho(m_cabecalho, corpo), nome, &erro);
    if (pdf.isEmpty()) {
        Caixa::critico(this, kTitulo, erro);
        return false;
    }
    if (!m_salvar || !m_salvar(nome, pdf, &erro)) {
        Caixa::critico(this, kTitulo, QStringLiteral("O PDF não foi guardado:\n") + erro);
        return false;
    }
    Caixa::informacao(this, kTitulo, QStringLiteral("O PDF “%1” foi guardado %2.").arg(nome, m_destino));
    // Accepting does not pass through reject(), so no question about discarding edits follows a
    // stored PDF.
    accept();
    return true;
}
