/*
 * Runs one pairing as a chain of asynchronous replies: pedirCodigo asks for a code, receberCodigo
 * makes the key and draws the QR code, the timer calls consultar, and receberConsulta stores the
 * phone or ends the code. m_pedido and m_pareamentoId tell which request and which pairing are
 * current, so late replies are dropped. m_chave holds the key of the current code and is erased
 * when the code ends, the dialog is cancelled or it is destroyed.
 */
#include "phones/ParearCelularDialog.h"

#include "app/Segredos.h"
#include "phones/Celulares.h"
#include "phones/EnvioCelular.h"
#include "phones/SeloCelular.h"
#include "receiving/ImagemQrCode.h"
#include "server/ApiHttp.h"
#include "shell/DialogoNaTela.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

int g_intervaloConsultaMs = 2000;
const QString kPareamentos = QStringLiteral("/v1/celulares/pareamentos");

// The withdrawal must still go out when the dialog is destroyed right after,
// so it does not travel on the dialog's manager.
QNetworkAccessManager* redeDoProcesso()
{
    // The application owns the manager; the QPointer turns null if it is destroyed, and the next
    // call makes another.
    static QPointer<QNetworkAccessManager> rede;
    if (!rede)
        rede = new QNetworkAccessManager(QCoreApplication::instance());
    return rede;
}

QString textoDe(const QJsonObject& corpo, const char* chave)
{
    // A missing field and one of another type both give an empty text, so callers test only
    // isEmpty; a numeric "codigo" of 123 counts as missing.
    const QJsonValue v = corpo.value(QLatin1String(chave));
    return v.isString() ? v.toString() : QString();
}

} // namespace

void ParearCelularDialog::definirIntervaloConsultaMs(int ms)
{
    g_intervaloConsultaMs = ms;
}

ParearCelularDialog::ParearCelularDialog(QWidget* parent)
    : QDialog(parent)
{
    DialogoNaTela::manterNaTela(this);
    setWindowTitle(QStringLiteral("Conectar meu celular"));
    auto* layout = new QVBoxLayout(this);

    m_qr = new QLabel(QStringLiteral("Preparando o código..."));
    m_qr->setObjectName(QStringLiteral("qr"));
    m_qr->setTextFormat(Qt::PlainText);
    m_qr->setAlignment(Qt::AlignCenter);
    m_qr->setMinimumSize(300, 300);
    m_qr->setStyleSheet(QStringLiteral("background: white;"));
    layout->addWidget(m_qr, 0, Qt::AlignCenter);

    auto* instrucoes = new QLabel(QStringLiteral(
        "Leia com a câmera do celular. Vale por 10 minutos.\n\nNo iPhone, siga as instruções que aparecem no "
        "celular (instalar o app e ler o QR por dentro dele)."));
    instrucoes->setTextFormat(Qt::PlainText);
    instrucoes->setWordWrap(true);
    instrucoes->setAlignment(Qt::AlignCenter);
    layout->addWidget(instrucoes);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    // Error texts are shown literally; by default QLabel would guess and could render one as rich
    // text.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_status);

    auto* botoes = new QHBoxLayout;
    m_outroCodigo = new QPushButton(QStringLiteral("Gerar outro código"));
    m_outroCodigo->hide();
    connect(m_outroCodigo, &QPushButton::clicked, this, &ParearCelularDialog::pedirCodigo);
    botoes->addWidget(m_outroCodigo);
    botoes->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    connect(cancelar, &QPushButton::clicked, this, &ParearCelularDialog::reject);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    cancelar->setFocus();

    m_consulta.setInterval(g_intervaloConsultaMs);
    connect(&m_consulta, &QTimer::timeout, this, &ParearCelularDialog::consultar);

    pedirCodigo();
}

ParearCelularDialog::~ParearCelularDialog()
{
    Segredos::apagar(m_chave);
}

void ParearCelularDialog::pedirCodigo()
{
    m_outroCodigo->hide();
    m_status->setText(QStringLiteral("Preparando o código..."));
    // Withdraws the earlier code first and empties m_pareamentoId, so polls of it still under way
    // no longer match.
    cancelarPendente();
    QPointer<ParearCelularDialog> guarda(this);
    // Two calls in a row make 1 and then 2; the reply carrying 1 no longer equals m_pedido and is
    // dropped.
    const int pedido = ++m_pedido;
    ApiHttp::requisitar(&m_rede, "POST", kPareamentos, nullptr,
        [guarda, pedido](int status, const QJsonObject& corpo, const QString& erroRede) {
            // A reply to an earlier request, or one after the dialog was
            // closed, is not the code to show.
            if (guarda && guarda->m_pedido == pedido)
                guarda->receberCodigo(status, corpo, erroRede);
        });
}

void ParearCelularDialog::semCodigo(const QString& erro)
{
    m_qr->clear();
    m_qr->setText(QStringLiteral("Não foi possível gerar o código."));
    m_status->setText(erro);
    m_outroCodigo->show();
}

void ParearCelularDialog::receberCodigo(int status, const QJsonObject& corpo, const QString& erroRede)
{
    if (status != 201) {
        semCodigo(AgendaCelular::textoDeErro(status, corpo, erroRede));
        return;
    }
    const QString id = textoDe(corpo, "pareamento_id");
    const QString codigo = textoDe(corpo, "codigo");
    const QString url = textoDe(corpo, "url");
    // A 201 without all three fields cannot make a QR code; textoDeErro can then end at its
    // general text, naming code 201.
    if (id.isEmpty() || codigo.isEmpty() || url.isEmpty()) {
        semCodigo(AgendaCelular::textoDeErro(status, corpo, erroRede));
        return;
    }
    Segredos::apagar(m_chave);
    // A new key for each code, so a phone that read an earlier QR code does not hold this one.
    m_chave = AgendaCelular::novaChave();
    if (m_chave.isEmpty())
        return;
    // Kept before the drawing, so closing the dialog withdraws the pairing even if no image could
    // be made.
    m_pareamentoId = id;

    // The URL alphabet without padding needs no escaping after "k="; 32 bytes become 43
    // characters.
    QByteArray chaveTexto = m_chave.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Code and key follow the "#": browsers do not send that part in a request, so opening the
    // address does not give the key to the server.
    const QImage imagem = imagemQrCode(url + QStringLiteral("#c=") + codigo + QStringLiteral("&k=")
            + QString::fromLatin1(chaveTexto),
        6);
    Segredos::apagar(chaveTexto);
    if (imagem.isNull()) {
        m_qr->setText(QStringLiteral("Não foi possível desenhar o QR Code."));
        return;
    }
    m_qr->setPixmap(QPixmap::fromImage(imagem).scaled(300, 300, Qt::KeepAspectRatio, Qt::FastTransformation));
    m_status->setText(QStringLiteral("Esperando o celular ler o código..."));
    m_consulta.start();
}

void ParearCelularDialog::consultar()
{
    QString caminho;
    if (m_pareamentoId.isEmpty()
        || !ApiHttp::caminhoCom(kPareamentos + QLatin1Char('/'), m_pareamentoId, &caminho))
        return;
    QPointer<ParearCelularDialog> guarda(this);
    const QString pareamento = m_pareamentoId;
    ApiHttp::requisitar(&m_rede, "GET", caminho, nullptr,
        [guarda, pareamento](int status, const QJsonObject& corpo, const QString&) {
            if (guarda)
                guarda->receberConsulta(pareamento, status, corpo);
        });
}

// A failed poll ends nothing: with a status other than 200, or a situation not named here, the
// timer runs on and the next tick asks again.
void ParearCelularDialog::receberConsulta(const QString& pareamento, int status, const QJsonObject& corpo)
{
    // Polls of an earlier code, or that arrive after the end, change nothing.
    if (status != 200 || m_concluido || pareamento.isEmpty() || pareamento != m_pareamentoId)
        return;
    const QString situacao = textoDe(corpo, "status");
    if (situacao == QLatin1String("concluido")) {
        const QJsonObject celular = corpo.value(QStringLiteral("celular")).toObject();
        const QString id = textoDe(celular, "id");
        // Without the phone's id nothing can be stored or sent to it: the
        // code is over, as if the server had cancelled it.
        if (id.isEmpty()) {
            encerrarCodigo();
            return;
        }
        // Done before the saving: polls can overlap when a reply takes longer than the interval,
        // and m_concluido makes a second "concluido" do nothing. It also keeps cancelarPendente
        // from withdrawing a finished pairing.
        m_consulta.stop();
        m_concluido = true;
        m_nomeCelular = textoDe(celular, "nome");
        // The phone holds the key now; without its row here it would never
        // get a copy, so the pairing is not reported as done.
        if (!AgendaCelular::salvarCelular(id, m_nomeCelular, m_chave)) {
            Segredos::apagar(m_chave);
            m_qr->clear();
            m_qr->setText(QStringLiteral("O celular não foi guardado neste computador."));
            m_status->setText(QStringLiteral("Desconecte-o na lista de celulares e conecte de novo."));
            return;
        }
        // Forced, as the document may equal the last one sent, which this phone has not received.
        // Must follow salvarCelular, or the phone would be missing from the list.
        AgendaCelular::enviarRetratos(true);
        accept();
    } else if (situacao == QLatin1String("expirado") || situacao == QLatin1String("cancelado")) {
        encerrarCodigo();
    }
}

void ParearCelularDialog::encerrarCodigo()
{
    m_consulta.stop();
    // With the id empty, late polls are ignored and closing sends no withdrawal for a code already
    // over.
    m_pareamentoId.clear();
    Segredos::apagar(m_chave);
    m_qr->clear();
    m_qr->setText(QStringLiteral("O código venceu."));
    m_status->setText(QStringLiteral("Gere outro código para tentar de novo."));
    m_outroCodigo->show();
}

void ParearCelularDialog::cancelarPendente()
{
    m_consulta.stop();
    QString caminho;
    if (!m_pareamentoId.isEmpty() && !m_concluido
        && ApiHttp::caminhoCom(kPareamentos + QLatin1Char('/'), m_pareamentoId, &caminho))
        ApiHttp::requisitar(redeDoProcesso(), "DELETE", caminho, nullptr, {});
    m_pareamentoId.clear();
}

void ParearCelularDialog::reject()
{
    // Escape and the window's close button come here too. The new number makes a code reply still
    // under way be ignored.
    ++m_pedido;
    cancelarPendente();
    Segredos::apagar(m_chave);
    QDialog::reject();
}
