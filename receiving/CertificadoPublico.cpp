/*
 * Runs a modal window that takes an A1 certificate through three steps, each one opening the
 * button of the next. Reading imports the file through ler() and keeps the PEM in m_pem;
 * extracting posts that PEM and keeps the server's id in m_certificadoId; notifying the team posts
 * an optional note under that id. Those two fields carry the progress: an empty one makes its step
 * return at once, and picking another file clears both. Requests are asynchronous, so their
 * callbacks hold a QPointer to the window and leave when it is gone.
 */
#include "receiving/CertificadoPublico.h"

#include "app/Relogio.h"
#include "server/ApiHttp.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace CertificadoPublico {
namespace {

const QString kTituloCertificado = QStringLiteral("Certificado");
const QString kEnviarEquipe = QStringLiteral("Enviar para a equipe");
const QString kContador = QStringLiteral("color: gray; font-size: small;");
const QString kContadorExcedido = QStringLiteral("color: #d64545; font-size: small;");

// These labels read their text as HTML, so values from a certificate or from the server have to go
// through toHtmlEscaped() before they are put in.
QLabel* rotuloRico()
{
    auto* l = new QLabel;
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    return l;
}

// Buttons in a QDialog are auto-default unless told otherwise; turned off here so that Enter in
// the file or password field does not press one of them.
QPushButton* botao(const QString& texto, const QString& dica = QString())
{
    auto* b = new QPushButton(texto);
    b->setToolTip(dica);
    b->setAutoDefault(false);
    return b;
}

// The dialog of one run; everything it holds goes with it.
class Janela : public QDialog {
public:
    explicit Janela(QWidget* pai);

private:
    void reiniciar();
    void habilitarLeitura();
    void lerCertificado();
    void extrair();
    void avisarEquipe();
    void mostrarAvisoEquipe(const QJsonObject& resposta, const QString& prefixo);
    void esquecerExtracao();

    QNetworkAccessManager* m_nam = nullptr;
    // PEM of the last certificate read that can be extracted; empty while there is none, after an
    // expired one or once the file path changes.
    QByteArray m_pem;
    // Server's id of the extraction on show; empty until one succeeds and again after
    // esquecerExtracao().
    QString m_certificadoId;

    QLineEdit* m_arquivo = nullptr;
    QLineEdit* m_senha = nullptr;
    QLabel* m_info = nullptr;
    QWidget* m_linhaLink = nullptr;
    QLineEdit* m_link = nullptr;
    QPushButton* m_copiar = nullptr;
    QWidget* m_areaRecado = nullptr;
    QPlainTextEdit* m_recado = nullptr;
    QLabel* m_contador = nullptr;
    QLabel* m_statusAviso = nullptr;
    QPushButton* m_ler = nullptr;
    QPushButton* m_extrair = nullptr;
    QPushButton* m_enviar = nullptr;
};

// Builds the whole window at once, with the link, note and status rows hidden; the steps later
// only show, hide, fill and enable what exists. The network manager is a child of the window and
// ends with it.
Janela::Janela(QWidget* pai)
    : QDialog(pai)
    , m_nam(new QNetworkAccessManager(this))
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(QStringLiteral("Certificado público"));
    auto* v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetMinimumSize);
    QLabel* intro = rotuloRico();
    intro->setText(QStringLiteral(
        "A API PIX do seu banco precisa só da <b>parte pública</b> do seu certificado digital.<br><br>Aqui, o "
        "sistema abre o certificado <b>neste computador</b>, mostra os dados para você conferir e guarda <b>só a "
        "parte pública</b> no servidor do Orvela da Dolvek por 7 dias, com um link para quem for configurar a "
        "API: você, um técnico seu, ou a equipe do Orvela."));
    intro->setMinimumWidth(720);
    v->addWidget(intro);

    auto* f = new QFormLayout;
    auto* linhaArquivo = new QHBoxLayout;
    m_arquivo = new QLineEdit;
    m_arquivo->setPlaceholderText(QStringLiteral("arquivo .pfx do certificado digital A1"));
    QPushButton* escolher = botao(QStringLiteral("Escolher..."));
    linhaArquivo->addWidget(m_arquivo, 1);
    linhaArquivo->addWidget(escolher);
    f->addRow(QStringLiteral("Certificado:"), linhaArquivo);
    m_senha = new QLineEdit;
    m_senha->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Senha do certificado:"), m_senha);
    v->addLayout(f);

    QLabel* selo = rotuloRico();
    selo->setStyleSheet(QStringLiteral("QLabel { background: rgba(47, 158, 68, 0.12); border: 1px solid rgba(47, "
                                       "158, 68, 0.45); border-radius: 8px; padding: 8px 10px; }"));
    selo->setText(QStringLiteral(
        "🔒 <b>O certificado completo (.pfx) e a senha NÃO são gravados nem enviados a ninguém.</b> A senha é "
        "usada só para abrir o arquivo, aqui neste computador, e é apagada logo em seguida. Para o servidor vai "
        "<b>só a parte pública</b>, que não dá acesso à sua conta."));
    v->addWidget(selo);
    m_info = rotuloRico();
    m_info->setObjectName(QStringLiteral("info"));
    v->addWidget(m_info);

    m_linhaLink = new QWidget;
    auto* hl = new QHBoxLayout(m_linhaLink);
    hl->setContentsMargins(0, 0, 0, 0);
    m_link = new QLineEdit;
    m_link->setReadOnly(true);
    m_copiar = botao(QStringLiteral("Copiar"));
    hl->addWidget(m_link, 1);
    hl->addWidget(m_copiar);
    m_linhaLink->hide();
    v->addWidget(m_linhaLink);

    m_areaRecado = new QWidget;
    auto* vr = new QVBoxLayout(m_areaRecado);
    vr->setContentsMargins(0, 6, 0, 0);
    vr->addWidget(new QLabel(QStringLiteral("Recado para a equipe (opcional, até %1 caracteres):").arg(kMaxRecado)));
    m_recado = new QPlainTextEdit;
    m_recado->setFixedHeight(70);
    m_recado->setPlaceholderText(
        QStringLiteral("ex.: Quem vai configurar é o João, técnico da clínica, telefone (81) 99999-0000."));
    vr->addWidget(m_recado);
    m_contador = new QLabel(QStringLiteral("0/%1").arg(kMaxRecado));
    m_contador->setAlignment(Qt::AlignRight);
    m_contador->setStyleSheet(kContador);
    vr->addWidget(m_contador);
    m_areaRecado->hide();
    v->addWidget(m_areaRecado);
    m_statusAviso = rotuloRico();
    m_statusAviso->hide();
    v->addWidget(m_statusAviso);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    m_ler = botao(QStringLiteral("Ler o certificado"));
    m_extrair = botao(QStringLiteral("Extrair"),
        QStringLiteral("Guarda só a parte pública no servidor por 7 dias e gera o link para quem for configurar."));
    m_enviar = botao(kEnviarEquipe,
        QStringLiteral("Manda um e-mail para a equipe do Orvela, com o certificado público e o seu recado."));
    QPushButton* fechar = botao(QStringLiteral("Fechar"));
    for (QPushButton* b : { m_ler, m_extrair, m_enviar, fechar })
        botoes->addWidget(b);
    // Ler waits for a path and a password, Extrair for a readable certificate that has not
    // expired, Enviar for a finished extraction.
    for (QPushButton* b : { m_ler, m_extrair, m_enviar })
        b->setEnabled(false);
    v->addLayout(botoes);

    connect(escolher, &QPushButton::clicked, this, [this] {
        const QString caminho = Caixa::arquivoParaAbrir(this, QStringLiteral("Certificado digital (.pfx)"),
            QString(), QStringLiteral("Certificado (*.pfx *.p12);;Todos os arquivos (*)"));
        if (!caminho.isEmpty())
            m_arquivo->setText(caminho);
    });
    // Covers typing as well as the file picker, since setText() emits textChanged too. A different
    // path makes the certificate read and its link stale, so everything starts over.
    connect(m_arquivo, &QLineEdit::textChanged, this, [this] { reiniciar(); });
    // A password change only re-evaluates the Ler button; a certificate already read is kept
    // whatever is typed here afterwards.
    connect(m_senha, &QLineEdit::textChanged, this, [this] { habilitarLeitura(); });
    connect(m_ler, &QPushButton::clicked, this, [this] { lerCertificado(); });
    connect(m_extrair, &QPushButton::clicked, this, [this] { extrair(); });
    connect(m_enviar, &QPushButton::clicked, this, [this] { avisarEquipe(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_copiar, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_link->text());
        m_copiar->setText(QStringLiteral("Copiado!"));
        QPointer<QPushButton> b(m_copiar);
        // The button is the timer's context object, so the call is dropped if the window closes
        // within the 2 seconds.
        QTimer::singleShot(2000, m_copiar, [b] {
            if (b)
                b->setText(QStringLiteral("Copiar"));
        });
    });
    // Counts UTF-16 units, so an emoji can count as 2. It counts the untrimmed text while
    // avisarEquipe() measures the trimmed one: 498 letters and 5 trailing spaces show 503/500 in
    // red and are still sent.
    connect(m_recado, &QPlainTextEdit::textChanged, this, [this] {
        const int n = int(m_recado->toPlainText().size());
        m_contador->setText(QStringLiteral("%1/%2").arg(n).arg(kMaxRecado));
        m_contador->setStyleSheet(n > kMaxRecado ? kContadorExcedido : kContador);
    });
    m_arquivo->setFocus();
}

void Janela::habilitarLeitura()
{
    m_ler->setEnabled(!m_arquivo->text().trimmed().isEmpty() && !m_senha->text().isEmpty());
}

// Drops the result of an extraction but leaves m_pem alone, so the same certificate can be
// extracted again without its password. The note typed by the user is kept too, only hidden.
void Janela::esquecerExtracao()
{
    m_certificadoId.clear();
    m_linhaLink->hide();
    m_areaRecado->hide();
    m_statusAviso->hide();
    m_enviar->setEnabled(false);
}

// Goes back to the first step. habilitarLeitura() has to run as well, because the new path may be
// empty or the password may already be typed.
void Janela::reiniciar()
{
    m_pem.clear();
    m_info->clear();
    esquecerExtracao();
    m_extrair->setEnabled(false);
    habilitarLeitura();
}

// Imports the file and, if the certificate has not expired and gave a PEM, opens the extraction.
// The old result is cleared first, so that a failed read cannot leave Extrair enabled for the
// earlier certificate.
void Janela::lerCertificado()
{
    m_pem.clear();
    esquecerExtracao();
    m_extrair->setEnabled(false);
    QByteArray senha = m_senha->text().toUtf8();
    Leitura leitura;
    bool abriu = false;
    const bool leu = ler(m_arquivo->text().trimmed(), senha, &leitura, &abriu);
    // Cleared on success and failure alike. The textChanged signal then disables Ler, so another
    // read needs the password typed again.
    m_senha->clear();
    // `abriu` is tested first because ler() returns false in both cases, and only this flag tells
    // a file that did not open from one that did not import.
    if (!abriu) {
        Caixa::aviso(this, kTituloCertificado, QStringLiteral("Não foi possível abrir o arquivo escolhido."));
        return;
    }
    if (!leu) {
        Caixa::aviso(this, kTituloCertificado,
            QStringLiteral("Não foi possível abrir o certificado.\n\nConfira a senha. Se ela estiver certa, o "
                           "arquivo pode estar num formato que este computador não consegue ler; nesse caso, "
                           "fale com a equipe do Orvela."));
        return;
    }
    m_info->setText(QStringLiteral("<b>Titular:</b> %1<br><b>Emitido por:</b> %2<br><b>Válido até:</b> %3%4")
                        .arg(leitura.titular.toHtmlEscaped(), leitura.emissor.toHtmlEscaped(),
                            leitura.validade.isValid() ? leitura.validade.toString(QStringLiteral("dd/MM/yyyy"))
                                                       : QStringLiteral("-"),
                            leitura.vencido
                                ? QStringLiteral("<br><span style='color:#d64545;'><b>Este certificado está "
                                                 "VENCIDO.</b> Renove-o antes de continuar.</span>")
                                : QStringLiteral("<br><br>Confira os dados e clique em <b>Extrair</b>.")));
    if (leitura.vencido)
        return;
    if (leitura.pem.isEmpty()) {
        Caixa::aviso(
            this, kTituloCertificado, QStringLiteral("Não foi possível preparar a parte pública do certificado."));
        return;
    }
    m_pem = leitura.pem;
    m_extrair->setEnabled(true);
    m_extrair->setFocus();
    adjustSize();
}

// Posts the PEM and, on success, shows the link and the details as the server returned them.
// Extrair stays disabled after a success, since the same certificate already has its link; after a
// failure it opens again, with m_pem still held.
void Janela::extrair()
{
    if (m_pem.isEmpty())
        return;
    m_extrair->setEnabled(false);
    m_extrair->setText(QStringLiteral("Extraindo..."));
    const QJsonObject corpo { { QStringLiteral("pem"), QString::fromLatin1(m_pem) } };
    QPointer<Janela> eu(this);
    ApiHttp::requisitar(m_nam, "POST", QStringLiteral("/v1/certificado-publico"), &corpo,
        [eu](int status, const QJsonObject& r, const QString& erroRede) {
            if (!eu)
                return;
            eu->m_extrair->setText(QStringLiteral("Extrair"));
            if (status != 200 && status != 201) {
                eu->m_extrair->setEnabled(true);
                Caixa::aviso(eu, kTituloCertificado, mensagemDeErro(status, r, erroRede));
                return;
            }
            // Through QVariant, the id may come as text or as a number: 42 becomes "42", where
            // toString() on the JSON value would give an empty string and stop avisarEquipe().
            eu->m_certificadoId = r.value(QLatin1String("certificado_id")).toVariant().toString();
            QString texto
                = QStringLiteral("<b style='color:#2f9e44;'>✅ Certificado extraído.</b> Copie o link abaixo e passe "
                                 "para quem for configurar a API PIX do banco, ou clique em <b>Enviar para a "
                                 "equipe</b>.<br><br><b>Titular:</b> %1<br><b>Documento:</b> %2<br><b>Válido "
                                 "até:</b> %3")
                      .arg(r.value(QLatin1String("titular")).toString().toHtmlEscaped(),
                          r.value(QLatin1String("documento")).toString().toHtmlEscaped(),
                          textoData(r.value(QLatin1String("valido_ate")).toString()));
            if (r.value(QLatin1String("alerta_vencimento")).toBool())
                texto += QStringLiteral("<br><span style='color:#b08900;'><b>Atenção:</b> este certificado vence em "
                                        "%1 dias. Lembre-se de renová-lo.</span>")
                             .arg(r.value(QLatin1String("dias_para_vencer")).toInt());
            texto += QStringLiteral("<br><br>O link vale até %1:")
                         .arg(textoData(r.value(QLatin1String("link_expira_em")).toString()));
            eu->m_info->setText(texto);
            eu->m_link->setText(r.value(QLatin1String("link")).toString());
            eu->m_linhaLink->show();
            eu->m_areaRecado->show();
            // The times of an earlier notice are looked for in this answer too, so a waiting
            // period applies from the start.
            eu->mostrarAvisoEquipe(r, QString());
            eu->adjustSize();
        });
}

// Shows when the team was last told and decides whether Enviar is enabled; it serves the answers
// of both requests. With a next time of 14h05 and a clock at 13h50 the button is disabled and the
// time shown; with no readable time, or one already reached, it is enabled. The comparison is made
// once, when the answer arrives.
void Janela::mostrarAvisoEquipe(const QJsonObject& r, const QString& prefixo)
{
    QString texto = prefixo;
    const QDateTime ultimo = dataHoraLocal(r.value(QLatin1String("ultimo_aviso_equipe_em")).toString());
    if (ultimo.isValid()) {
        if (!texto.isEmpty())
            texto += QStringLiteral("<br>");
        texto += QStringLiteral("Último envio para a equipe: %1.")
                     .arg(textoDiaHora(r.value(QLatin1String("ultimo_aviso_equipe_em")).toString()));
    }
    const QString proximoIso = r.value(QLatin1String("pode_avisar_equipe_em")).toString();
    const QDateTime proximo = dataHoraLocal(proximoIso);
    if (proximo.isValid() && proximo > Relogio::agora()) {
        texto += QStringLiteral("<br><span style='color:#b08900;'>Você poderá enviar novamente em %1.</span>")
                     .arg(textoDiaHora(proximoIso));
        m_enviar->setEnabled(false);
    } else {
        m_enviar->setEnabled(true);
    }
    m_statusAviso->setText(texto);
    m_statusAviso->setVisible(!texto.isEmpty());
}

// Asks the server to tell the team about the extracted certificate, with the note if there is one.
// The note's length is checked here, before anything is sent.
void Janela::avisarEquipe()
{
    if (m_certificadoId.isEmpty())
        return;
    const QString recado = m_recado->toPlainText().trimmed();
    if (recado.size() > kMaxRecado) {
        Caixa::aviso(this, QStringLiteral("Recado"), QStringLiteral("O recado pode ter até %1 caracteres.").arg(kMaxRecado));
        return;
    }
    QString caminho;
    if (!ApiHttp::caminhoCom(QStringLiteral("/v1/certificado-publico/"), m_certificadoId, &caminho)) {
        Caixa::aviso(this, kEnviarEquipe, QStringLiteral("Certificado não encontrado. Extraia o certificado de novo."));
        return;
    }
    m_enviar->setEnabled(false);
    m_enviar->setText(QStringLiteral("Enviando..."));
    // An empty note is left out: the body is then {} rather than an empty `observacao`.
    const QJsonObject corpo
        = recado.isEmpty() ? QJsonObject() : QJsonObject { { QStringLiteral("observacao"), recado } };
    QPointer<Janela> eu(this);
    ApiHttp::requisitar(m_nam, "POST", caminho + QStringLiteral("/avisar-equipe"), &corpo,
        [eu](int status, const QJsonObject& r, const QString& erroRede) {
            if (!eu)
                return;
            eu->m_enviar->setText(kEnviarEquipe);
            if (status == 200) {
                eu->mostrarAvisoEquipe(r, QStringLiteral("<b style='color:#2f9e44;'>✅ Enviado para a equipe do Orvela.</b>"));
                eu->m_recado->clear();
                eu->adjustSize();
                return;
            }
            const QString erro = r.value(QLatin1String("erro")).toString();
            // The extraction is gone on the server. Its link is hidden and Extrair opens again if
            // the PEM is still held, so the user need not read the file anew.
            if (erro == QLatin1String("certificado_nao_encontrado") || erro == QLatin1String("link_vencido")) {
                eu->esquecerExtracao();
                eu->m_extrair->setEnabled(!eu->m_pem.isEmpty());
            } else if (erro == QLatin1String("muitos_avisos")) {
                eu->mostrarAvisoEquipe(r, QString());
            } else {
                eu->m_enviar->setEnabled(true);
            }
            Caixa::aviso(eu, kEnviarEquipe, mensagemDeErro(status, r, erroRede));
        });
}

} // namespace

// Blocks in exec() until the window closes; nothing is returned, so a caller does not learn
// whether a link was made.
void exportar(QWidget* parent)
{
    Janela janela(parent);
    janela.exec();
}

} // namespace CertificadoPublico
