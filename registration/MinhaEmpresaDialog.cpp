/*
 * Builds the company window and drives its load, show, edit and save cycle. The constructor
 * creates the tabs and queues carregar, whose reply goes to mostrarEmpresa; that sets
 * m_temEmpresa, m_souDono and m_empresa. Those fields then decide which tabs show, what the main
 * button says and whether saving sends PUT or POST. alterarOuSalvar first opens edit mode and, on
 * the next click, validates and sends; cancelarEdicao goes back without a request. Company
 * requests pass through pedir, which ties each reply to the current m_vez.
 */
#include "registration/MinhaEmpresaDialog.h"

#include "registration/EmpresaApi.h"
#include "registration/EmpresaDados.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kEmpresa = QStringLiteral("/v1/empresa");
const QString kCarregando = QStringLiteral("Carregando...");

} // namespace

MinhaEmpresaDialog::MinhaEmpresaDialog(QWidget* parent)
    : QDialog(parent)
    , m_rede(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("Minha Empresa"));
    DialogoNaTela::dimensionar(this, QSize(820, 680));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    m_cabecalho = new QLabel(kCarregando, this);
    m_cabecalho->setObjectName(QStringLiteral("cabecalho"));
    m_cabecalho->setWordWrap(true);
    m_cabecalho->setTextFormat(Qt::RichText);
    layout->addWidget(m_cabecalho);

    // The tab builders create m_cnpj, m_principal and m_cancelar, so they must run before the
    // focus call below and before any reply is shown.
    m_abas = new QTabWidget(this);
    m_abas->addTab(criarAbaDados(), QStringLiteral("Dados da empresa"));
    m_abaProfissionais = m_abas->addTab(criarAbaProfissionais(), QStringLiteral("Profissionais"));
    m_abaConvites = m_abas->addTab(criarAbaConvites(), QStringLiteral("Convites recebidos"));
    // Hiding a tab keeps its index, so the two stored indexes stay valid however often visibility
    // changes.
    m_abas->setTabVisible(m_abaProfissionais, false);
    m_abas->setTabVisible(m_abaConvites, false);
    layout->addWidget(m_abas, 1);

    auto* rodape = new QHBoxLayout;
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setFixedWidth(150);
    // Push buttons in a QDialog are auto-default, so without this Enter in a text field could
    // press the button and close the window.
    fechar->setAutoDefault(false);
    rodape->addStretch();
    rodape->addWidget(fechar);
    rodape->addStretch();
    layout->addLayout(rodape);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    m_cnpj->setFocus();
    QTimer::singleShot(0, this, &MinhaEmpresaDialog::carregar);
}

void MinhaEmpresaDialog::pedir(
    const QByteArray& metodo, const QString& caminho, const QJsonObject* corpo, Resposta resposta)
{
    // The two checks cover different cases: the QPointer turns null if the dialog is destroyed,
    // while m_vez catches one closed but still in memory. A request sent at m_vez 0 finds 1 after
    // done and its reply is ignored.
    QPointer<MinhaEmpresaDialog> guarda(this);
    const int vez = m_vez;
    EmpresaApi::chamar(m_rede, metodo, caminho, corpo,
        [guarda, vez, resposta = std::move(resposta)](
            int status, const QJsonObject& corpo, const QString& mensagem) {
            if (guarda && guarda->m_vez == vez)
                resposta(status, corpo, mensagem);
        });
}

void MinhaEmpresaDialog::done(int resultado)
{
    // Both sides are montarCorpo results, so differences it normalises away don't count: retyping
    // "SC" as "sc" closes without a question. Returning here leaves m_vez alone, so a dialog kept
    // open still receives its pending replies.
    if (m_editando && montarCorpo() != m_corpoAoEditar
        && !Caixa::perguntar(this, QStringLiteral("Minha Empresa"),
            QStringLiteral("Descartar os dados digitados da empresa?")))
        return;
    ++m_vez;
    QDialog::done(resultado);
}

void MinhaEmpresaDialog::carregar()
{
    m_cabecalho->setText(kCarregando);
    pedir("GET", kEmpresa, nullptr, [this](int, const QJsonObject& corpo, const QString& mensagem) {
        if (!mensagem.isEmpty()) {
            // The label renders rich text, so the message is escaped first and its line breaks
            // become <br> afterwards; the other order would show the tags as text.
            m_cabecalho->setText(QStringLiteral("Não foi possível carregar a empresa: ")
                + mensagem.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
            return;
        }
        mostrarEmpresa(corpo);
        // Reads the flag mostrarEmpresa has just set, so it has to come after that call.
        if (!m_temEmpresa)
            carregarConvites();
    });
}

void MinhaEmpresaDialog::definirBotaoPrincipal(const QString& texto, bool visivel)
{
    m_principal->setText(texto);
    m_principal->setVisible(visivel);
}

void MinhaEmpresaDialog::mostrarEmpresa(const QJsonObject& resposta)
{
    const QJsonObject empresa = EmpresaDados::objeto(resposta, QStringLiteral("empresa"));
    // An empty or absent "empresa" object is what "no company" means here, whatever the HTTP
    // status.
    m_temEmpresa = !empresa.isEmpty();
    m_editando = false;
    m_cancelar->hide();

    if (m_temEmpresa) {
        m_empresa = empresa;
        // Anything but exactly "dono" counts as an associated professional and hides the edit
        // button.
        m_souDono = EmpresaDados::texto(resposta, QStringLiteral("papel")) == QLatin1String("dono");
        preencherFormulario(empresa);
        habilitarEdicao(false);
        definirBotaoPrincipal(QStringLiteral("Alterar"), m_souDono);
        const QString papel = m_souDono
            ? QStringLiteral("Você é o <b>responsável</b> pela empresa.")
            : QStringLiteral("Você participa como <b>profissional associado</b>.");
        // The three-argument arg() replaces all markers in one pass, so a company name containing
        // "%2" is not expanded again.
        m_cabecalho->setText(
            QStringLiteral("<b>%1</b> — CNPJ %2<br>%3")
                .arg(EmpresaDados::nomeDaEmpresa(empresa).toHtmlEscaped(),
                    EmpresaApi::formatarCnpj(EmpresaDados::texto(empresa, QStringLiteral("cnpj"))), papel));
        m_abas->setTabVisible(m_abaProfissionais, true);
        m_abas->setTabVisible(m_abaConvites, false);
        mostrarPermissoes(resposta);
        return;
    }

    m_souDono = false;
    m_empresa = QJsonObject();
    m_membros = QJsonArray();
    limparFormulario();
    habilitarEdicao(false);
    definirBotaoPrincipal(QStringLiteral("Cadastrar minha empresa"), true);
    m_cabecalho->setText(
        QStringLiteral("Você ainda não participa de nenhuma empresa.<br>Para cadastrar a sua (você será o "
                       "responsável), clique em <b>Cadastrar minha empresa</b>."));
    m_abas->setTabVisible(m_abaProfissionais, false);
}

void MinhaEmpresaDialog::alterarOuSalvar()
{
    if (!m_editando) {
        m_editando = true;
        habilitarEdicao(true);
        m_cancelar->show();
        // Taken before the user can type, so done compares against the values as shown on entering
        // edit mode.
        m_corpoAoEditar = montarCorpo();
        if (m_temEmpresa) {
            m_principal->setText(QStringLiteral("Salvar"));
        } else {
            m_principal->setText(QStringLiteral("Salvar cadastro"));
            m_abas->setCurrentIndex(0);
            m_cnpj->setFocus();
        }
        return;
    }
    if (!validar())
        return;
    const QJsonObject corpo = montarCorpo();
    // Blocks a second click from sending the same save twice; both reply handlers enable the
    // button again before looking at the result.
    m_principal->setEnabled(false);
    if (m_temEmpresa) {
        pedir("PUT", kEmpresa, &corpo, [this](int, const QJsonObject&, const QString& mensagem) {
            m_principal->setEnabled(true);
            // A refusal leaves edit mode on and the typed values in place, so the user can correct
            // them and save again.
            if (!mensagem.isEmpty()) {
                Caixa::aviso(this, QStringLiteral("Salvar empresa"), mensagem);
                return;
            }
            Caixa::informacao(this, QStringLiteral("Salvar empresa"),
                QStringLiteral("Dados da empresa salvos com sucesso!"));
            carregar();
        });
        return;
    }
    pedir("POST", kEmpresa, &corpo, [this](int, const QJsonObject& resposta, const QString& mensagem) {
        m_principal->setEnabled(true);
        if (!mensagem.isEmpty()) {
            Caixa::aviso(this, QStringLiteral("Cadastrar empresa"), mensagem);
            return;
        }
        Caixa::informacao(this, QStringLiteral("Cadastrar empresa"),
            QStringLiteral("Empresa cadastrada! Você é o responsável por ela.\n\nNa aba \"Profissionais\", "
                           "você pode convidar outros profissionais pelo ID Sistema."));
        mostrarEmpresa(resposta);
    });
}

void MinhaEmpresaDialog::cancelarEdicao()
{
    m_editando = false;
    m_cancelar->hide();
    if (m_temEmpresa) {
        // m_empresa is the last company shown, so the old values return without asking the server.
        preencherFormulario(m_empresa);
        habilitarEdicao(false);
        m_principal->setText(QStringLiteral("Alterar"));
    } else {
        limparFormulario();
        habilitarEdicao(false);
        m_principal->setText(QStringLiteral("Cadastrar minha empresa"));
    }
}
