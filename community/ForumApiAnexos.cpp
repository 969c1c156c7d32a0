// The attachment transfers: raw bytes both ways, so they are built by hand
// with the server link's request set-up and sent through its one request
// helper (deadline, body cap, redirect rule), outside the JSON envelope.
#include "community/ForumApi.h"

#include "records/Documentos.h"
#include "server/ApiHttp.h"
#include "server/PedidoHttp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace ForumApi {
namespace {

// toHex gives lower-case digits; the comparison in baixarAnexo relies on that when it lowers the
// server's digest.
QByteArray sha256Hex(const QByteArray& dados)
{
    return QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
}

// Texts for failures found on this machine, where no server code exists to look up.
const QString kTipoRecusado = QStringLiteral("Só são aceitos arquivos PDF e imagens JPG ou PNG.");
const QString kIlegivel = QStringLiteral("Não foi possível ler o arquivo.");
const QString kGrandeDemais = QStringLiteral("O arquivo passa de 10 MB.");

// The bytes to send for `caminhoArquivo`, or false with the text to show.
bool prepararBytes(const QString& caminhoArquivo, QByteArray* bytes, QString* erro)
{
    // The type is judged by name before the file is opened, so a refused type costs no reading.
    const QFileInfo info(caminhoArquivo);
    if (!tipoDeAnexoAceito(info.fileName())) {
        *erro = kTipoRecusado;
        return false;
    }
    // suffix() is the part after the last dot, the same part tipoDeAnexoAceito has just checked,
    // so here it is pdf, jpg, jpeg or png.
    const QString ext = info.suffix().toLower();
    const bool pdf = ext == QLatin1String("pdf");
    // A PDF goes as it is on disk: one too large is refused without reading it.
    if (pdf && info.size() > kMaxAnexo) {
        *erro = kGrandeDemais;
        return false;
    }
    QFile arquivo(caminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        *erro = kIlegivel;
        return false;
    }
    *bytes = arquivo.readAll();
    // readAll reports a failure only through error(), possibly with part of the data already
    // returned, so both are tested. An empty file is treated as unreadable.
    if (arquivo.error() != QFileDevice::NoError || bytes->isEmpty()) {
        *erro = kIlegivel;
        return false;
    }
    // Images skip the size check on disk because only the re-encoded bytes are sent: a picture
    // over 10 MB may still pass if its new form fits. `erro` is handed over so that the text can
    // be set there.
    if (!pdf) {
        *bytes = Documentos::reduzirImagem(*bytes, ext, erro);
        if (bytes->isEmpty())
            return false;
    }
    // The limit on what is really sent. It also catches a PDF that grew after its size was read;
    // exactly 10485760 bytes still pass.
    if (bytes->size() > kMaxAnexo) {
        *erro = kGrandeDemais;
        return false;
    }
    return true;
}

} // namespace

void enviarAnexo(QNetworkAccessManager* nam, const QString& caminhoArquivo, RetornoEnvio retorno,
    const QString& caminhoApi)
{
    QByteArray bytes;
    QString erro;
    // Here `retorno` runs before enviarAnexo returns, so a caller that counts running uploads must
    // count this one before calling.
    if (!prepararBytes(caminhoArquivo, &bytes, &erro)) {
        retorno(false, QJsonObject(), erro);
        return;
    }
    QNetworkRequest pedido;
    if (!ApiHttp::montarPedido(caminhoApi, &pedido, &erro)) {
        retorno(false, QJsonObject(), textoDeErro(0, QJsonObject(), erro));
        return;
    }
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    // Percent-encoding keeps the header in ASCII: "ação.pdf" travels as "a%C3%A7%C3%A3o.pdf". The
    // name is that of the file on disk, even when an image was re-encoded.
    pedido.setRawHeader("X-Anexo-Nome", QUrl::toPercentEncoding(QFileInfo(caminhoArquivo).fileName()));
    // The digest covers the bytes as sent, so for an image it differs from that of the file on
    // disk.
    pedido.setRawHeader("X-Anexo-Sha256", sha256Hex(bytes));
    PedidoHttp::enviar(
        nam, pedido, "POST", bytes, ApiHttp::limites(), [retorno](const PedidoHttp::Resposta& r) {
            const QJsonObject corpo = ApiHttp::corpoDe(r);
            // A 201 with a transport error still fails, since its body may be cut short and the
            // "anexo" record unusable.
            if (r.status == 201 && r.erro.isEmpty())
                retorno(true, corpo.value(QStringLiteral("anexo")).toObject(), QString());
            else
                retorno(false, QJsonObject(), textoDeErro(r.status, corpo, r.erro));
        });
}

void baixarAnexo(
    QNetworkAccessManager* nam, const QString& id, RetornoDownload retorno, const QString& caminhoBase)
{
    const QString caminho = caminhoComId(caminhoBase + QLatin1Char('/'), id);
    QNetworkRequest pedido;
    QString erro;
    if (caminho.isEmpty() || !ApiHttp::montarPedido(caminho, &pedido, &erro)) {
        const QString texto = caminho.isEmpty() ? textoIdInvalido() : textoDeErro(0, QJsonObject(), erro);
        // Posted, unlike the early refusals of enviarAnexo, so the callback comes after this
        // function has returned. The text is built beforehand and captured by value.
        QTimer::singleShot(0, [retorno, texto] { retorno(QByteArray(), texto); });
        return;
    }
    PedidoHttp::enviar(
        nam, pedido, "GET", QByteArray(), ApiHttp::limites(), [retorno](const PedidoHttp::Resposta& r) {
            if (r.status == 200) {
                // A missing digest counts as a mismatch. On a mismatch the bytes are withheld, so
                // the callback gets either data or a text.
                const bool confere = !r.cabecalho("X-Anexo-Sha256").isEmpty()
                    && sha256Hex(r.corpo) == r.cabecalho("X-Anexo-Sha256").trimmed().toLower();
                if (confere)
                    retorno(r.corpo, QString());
                else
                    retorno(QByteArray(),
                        QStringLiteral(
                            "O arquivo baixado não confere (download incompleto). Tente de novo."));
                return;
            }
            retorno(QByteArray(), textoDeErro(r.status, ApiHttp::corpoDe(r), r.erro));
        });
}

} // namespace ForumApi
