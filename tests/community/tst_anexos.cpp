// The attachment transfers against the loopback stand-in: what leaves the
// computer (checked byte for byte, digests recomputed, images inspected with
// ImageMagick), what is refused before anything is sent, and which replies
// and downloads count.
#include "support/AmbienteTeste.h"
#include "support/FerramentasTeste.h"
#include "support/ServidorForumTeste.h"

#include "community/ForumApi.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
// Lets Resposta be a column type in the data tables, so whole server replies can be stored per row
// and taken back with QFETCH.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// A complete text, while the two below stop at an open parenthesis because what follows it varies.
// The tests therefore compare these three with startsWith, not with QCOMPARE.
const QString kNaoConfere
    = QStringLiteral("O arquivo baixado não confere (download incompleto). Tente de novo.");
const QString kSemConexao = QStringLiteral("Sem conexão com o servidor do Orvela da Dolvek (");
const QString kIncompleta = QStringLiteral("A resposta do servidor chegou incompleta (");

// Lower-case hex. One download row upper-cases it to check that the comparison of digests ignores
// case.
QByteArray sha(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

// Gives exactly tamanho bytes: the 9-byte header, then filler, so pdf(10) is the header and one x.
// tamanho must be at least 9, or the result is longer than asked for. Only the header makes it a
// PDF; there is no document structure behind it.
QByteArray pdf(qint64 tamanho)
{
    QByteArray b("%PDF-1.4\n");
    b += QByteArray(tamanho - b.size(), 'x');
    return b;
}

// A minimal Exif block with a GPS latitude, as a camera or phone writes it.
QByteArray exifComLocal()
{
    // Little-endian TIFF header whose last four bytes place IFD0 at offset 8. The offsets written
    // below count from the start of this block, so adding or removing an entry means working them
    // out again: IFD0 takes 2 + 12 + 4 bytes, 8 + 18 = 26, and the GPS IFD with two entries takes
    // 2 + 24 + 4, 26 + 30 = 56.
    QByteArray t("II*\0\x08\0\0\0", 8);
    const auto u16 = [&t](quint16 v) { t.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&t](quint32 v) {
        for (int i = 0; i < 4; ++i)
            t.append(char((v >> (8 * i)) & 0xff));
    };
    u16(1); // IFD0: the GPS pointer
    u16(0x8825);
    u16(4);
    u32(1);
    u32(26);
    u32(0);
    u16(2); // GPS IFD at 26
    u16(0x0001);
    u16(2);
    u32(2);
    // The value is short enough to sit in the entry's own four bytes, so it is stored here,
    // padded, instead of as an offset.
    t.append("S\0\0\0", 4);
    u16(0x0002);
    u16(5);
    u32(3);
    // Three rationals take 24 bytes and do not fit in the entry, so this is the offset of the
    // numbers that follow the GPS IFD.
    u32(56);
    u32(0);
    for (quint32 v : { 23u, 1u, 33u, 1u, 0u, 1u }) // 23° 33' 0"
        u32(v);
    QByteArray app1("Exif\0\0", 6);
    app1 += t;
    QByteArray segmento("\xff\xe1", 2);
    // The big-endian segment length counts its own two bytes but not the FF E1 marker. Here the
    // TIFF block is 80 bytes, app1 is 86, and the length written is 88.
    segmento.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 0xff));
    return segmento + app1;
}

// Draws a test picture and encodes it with metadata that the upload must strip: a text comment in
// either format, plus the GPS block when formato is exactly "JPG". With alfa the background is
// fully transparent and the rectangle half so, which makes a lost alpha channel visible in the
// result.
QByteArray imagem(int largura, int altura, const char* formato, bool alfa)
{
    QImage img(largura, altura, alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(alfa ? QColor(0, 0, 0, 0) : QColor(Qt::white));
    {
        // The inner block ends the painter before the image gets its text and is saved.
        QPainter p(&img);
        p.fillRect(0, 0, largura / 2, altura / 2, QColor(200, 30, 30, alfa ? 128 : 255));
        p.drawEllipse(QRect(largura / 4, altura / 4, largura / 2, altura / 2));
    }
    img.setText(QStringLiteral("Comment"), QStringLiteral("paciente-secreto"));
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, formato, 95);
    // A JPEG starts with the two-byte SOI marker, and the Exif segment has to come right after it,
    // hence the insertion at offset 2.
    if (qstrcmp(formato, "JPG") == 0)
        b.insert(2, exifComLocal());
    return b;
}

// A PNG whose header claims 40000 x 40000 pixels: small on disk, gigabytes
// once decoded.
QByteArray pngEnorme()
{
    // The CRC-32 that PNG uses, bit by bit. The subtraction turns the low bit into a mask of all
    // ones or all zeros, so the polynomial is applied only when that bit was set.
    const auto crc = [](const QByteArray& b) {
        quint32 c = 0xffffffffu;
        for (char ch : b) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    // One PNG chunk: big-endian data length, type, data, CRC. The length covers the data alone,
    // while the CRC covers type and data. Correct sums keep the header readable, so the claimed
    // size can be seen.
    const auto pedaco = [&crc](const QByteArray& tipo, const QByteArray& dados) {
        QByteArray tam(4, 0), soma(4, 0);
        qToBigEndian<quint32>(quint32(dados.size()), tam.data());
        qToBigEndian<quint32>(crc(tipo + dados), soma.data());
        return tam + tipo + dados + soma;
    };
    // Width at offset 0, height at 4. The bytes not set below stay zero, which means the standard
    // compression and filter methods and no interlacing. At four bytes a pixel, 40000 x 40000
    // would decode to 6.4 GB.
    QByteArray ihdr(13, 0);
    qToBigEndian<quint32>(40000, ihdr.data());
    qToBigEndian<quint32>(40000, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pedaco("IHDR", ihdr) + pedaco("IDAT", QByteArray(64, 0))
        + pedaco("IEND", {});
}

// ImageMagick's view of some bytes: "FORMAT WIDTH HEIGHT CHANNELS QUALITY",
// and the verbose listing, where metadata would show.
bool identificar(const QByteArray& dados, QString* resumo, QString* detalhado)
{
    // The first pass fills resumo, the second detalhado. The "-" argument makes identify read the
    // image from its input, so no file is needed. A failing first pass leaves both outputs
    // untouched.
    for (int vez = 0; vez < 2; ++vez) {
        QByteArray saida;
        if (FerramentasTeste::rodar(QStringLiteral("identify"),
                vez == 0 ? QStringList { QStringLiteral("-format"), QStringLiteral("%m %w %h %[channels] %Q"),
                    QStringLiteral("-") }
                         : QStringList { QStringLiteral("-verbose"), QStringLiteral("-") },
                dados, &saida)
            != 0)
            return false;
        (vez == 0 ? *resumo : *detalhado) = QString::fromUtf8(saida);
    }
    return true;
}

// What the upload callback delivered. vezes counts the calls, since the tests require exactly one
// for each upload, whether it succeeds or fails.
struct Envio {
    int vezes = 0;
    bool ok = false;
    QJsonObject anexo;
    QString erro;
};

// The same for a download. There is no success flag: a good download has an empty erro, and a
// failed one must leave dados empty.
struct Baixado {
    int vezes = 0;
    QByteArray dados;
    QString erro;
};

} // namespace

// init and cleanup run around every data row, so each row has its own server, request log and
// network manager. Only the temporary folder lasts for the whole run, and rows that reuse a file
// name overwrite the earlier file.
class TesteAnexos : public QObject {
    Q_OBJECT

    ServidorForumTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;
    QTemporaryDir pasta;

    // Writes a fixture and returns its path. The local QFile is closed on return, so the content
    // is on disk before the caller uses the path. Failure aborts the run, because QVERIFY cannot
    // be used in a function that returns a value.
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString c = pasta.filePath(nome);
        QFile f(c);
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
            qFatal("fixture not written");
        return c;
    }

    // Starts an upload and returns at once; the result is filled in when the callback runs. The
    // callback holds its own shared pointer, so a reply that arrives after a test has given up on
    // a failed check still writes to live memory.
    std::shared_ptr<Envio> enviar(
        const QString& caminho, const QString& api = ServidorForumTeste::kAnexosForum)
    {
        auto e = std::make_shared<Envio>();
        ForumApi::enviarAnexo(
            nam, caminho,
            [e](bool ok, const QJsonObject& anexo, const QString& erro) {
                ++e->vezes;
                e->ok = ok;
                e->anexo = anexo;
                e->erro = erro;
            },
            api);
        return e;
    }

    // The download counterpart of enviar, with the same shared ownership of the result.
    std::shared_ptr<Baixado> baixar(const QString& id)
    {
        auto b = std::make_shared<Baixado>();
        ForumApi::baixarAnexo(
            nam, id,
            [b](const QByteArray& dados, const QString& erro) {
                ++b->vezes;
                b->dados = dados;
                b->erro = erro;
            },
            ServidorForumTeste::kAnexosForum);
        return b;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(pasta.isValid()); }
    void init()
    {
        // State left by an earlier row is reset before this row's token is set. Later checks
        // expect exactly this token in the authorization header.
        Sessao::detalhe::zerar();
        servidor = new ServidorForumTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-anexo"));
        nam = new QNetworkAccessManager;
    }
    void cleanup()
    {
        // The manager goes first, so no request is still using the server when that is deleted.
        // The deadline is put back because some tests change it and it is shared by all of them.
        delete nam;
        delete servidor;
        ApiHttp::definirTempoLimiteMs(30000);
    }

    // Files refused here get their text at once and nothing is sent.
    void recusadosAntesDeEnviar_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("erro");
        const QString tipo = QStringLiteral("Só são aceitos arquivos PDF e imagens JPG ou PNG.");
        const QString ilegivel = QStringLiteral("Não foi possível ler o arquivo.");
        const QString naoImagem = QStringLiteral(
            "A imagem não pôde ser lida (arquivo danificado ou formato diferente da extensão).");
        // The content is a valid PNG, so the name's extension alone must cause the refusal. The
        // next row does the same with PDF bytes and no extension.
        QTest::newRow("gif") << "exame.gif" << imagem(10, 10, "PNG", false) << tipo;
        QTest::newRow("no extension") << "exame" << pdf(100) << tipo;
        QTest::newRow("jpg that is not an image") << "foto.jpg" << pdf(2000) << naoImagem;
        // Forty bytes hold the SOI marker and part of the 90-byte Exif segment, so there is no
        // picture data to decode.
        QTest::newRow("png that is a jpeg cut short")
            << "foto.png" << imagem(50, 50, "JPG", false).left(40) << naoImagem;
        QTest::newRow("image that decodes huge") << "enorme.png" << pngEnorme() << naoImagem;
        // Empty files must be reported as unreadable for both kinds, not as a damaged image.
        QTest::newRow("empty pdf") << "vazio.pdf" << QByteArray() << ilegivel;
        QTest::newRow("empty image") << "vazia.png" << QByteArray() << ilegivel;
        // Pairs with the "exactly at the limit" row of the PDF test, which must be accepted.
        // Together they pin the limit to the byte.
        QTest::newRow("pdf one byte over")
            << "grande.pdf" << pdf(ForumApi::kMaxAnexo + 1) << QStringLiteral("O arquivo passa de 10 MB.");
    }
    void recusadosAntesDeEnviar()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, erro);
        auto e = enviar(arquivo(nome, conteudo));
        // No event loop has run since the call, so this holds only if the callback ran inside
        // enviarAnexo itself.
        QCOMPARE(e->vezes, 1);
        QVERIFY(!e->ok);
        QCOMPARE(e->erro, erro);
        QVERIFY(e->anexo.isEmpty());
        // Gives a request sent by mistake time to reach the server; without the wait the count
        // could be zero too early.
        QTest::qWait(100);
        QCOMPARE(servidor->pedidos().size(), 0);
    }

    void arquivoQueNaoAbre_data()
    {
        QTest::addColumn<bool>("pasta");
        QTest::newRow("missing") << false;
        QTest::newRow("a folder named like a pdf") << true;
    }
    void arquivoQueNaoAbre()
    {
        QFETCH(bool, pasta);
        // The fetched column hides the member of the same name, hence this->pasta.
        const QString c
            = this->pasta.filePath(pasta ? QStringLiteral("pasta.pdf") : QStringLiteral("sumiu.pdf"));
        if (pasta)
            QVERIFY(QDir().mkpath(c));
        auto e = enviar(c);
        QCOMPARE(e->vezes, 1);
        QCOMPARE(e->erro, QStringLiteral("Não foi possível ler o arquivo."));
        QCOMPARE(servidor->pedidos().size(), 0);
    }

    // A PDF travels as read, with its name encoded and its digest.
    void pdfEnviadoComoLido_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<qint64>("tamanho");
        QTest::addColumn<QByteArray>("nomeCodificado");
        QTest::addColumn<QString>("api");
        QTest::newRow("upper-case extension")
            << "RELATORIO.PDF" << qint64(3000) << QByteArray("RELATORIO.PDF")
            << ServidorForumTeste::kAnexosForum;
        QTest::newRow("accents and blanks")
            << "relatório de evolução.pdf" << qint64(500)
            << QByteArray("relat%C3%B3rio%20de%20evolu%C3%A7%C3%A3o.pdf") << ServidorForumTeste::kAnexosForum;
        // The emoji is a surrogate pair in QString and must come out as one four-byte UTF-8
        // sequence, F0 9F 98 80. This row also sends to the other upload path, which covers the
        // api argument.
        QTest::newRow("emoji and reserved characters")
            << "😀 laudo&final+1=2.pdf" << qint64(500)
            << QByteArray("%F0%9F%98%80%20laudo%26final%2B1%3D2.pdf") << ServidorForumTeste::kAnexosSuporte;
        QTest::newRow("unreserved stay") << "a~b_c-d.v2.pdf" << qint64(10) << QByteArray("a~b_c-d.v2.pdf")
                                         << ServidorForumTeste::kAnexosForum;
        QTest::newRow("exactly at the limit") << "limite.pdf" << ForumApi::kMaxAnexo
                                              << QByteArray("limite.pdf") << ServidorForumTeste::kAnexosForum;
    }
    void pdfEnviadoComoLido()
    {
        QFETCH(QString, nome);
        QFETCH(qint64, tamanho);
        QFETCH(QByteArray, nomeCodificado);
        QFETCH(QString, api);
        servidor->aceitarUploads(api);
        const QByteArray conteudo = pdf(tamanho);
        auto e = enviar(arquivo(nome, conteudo), api);
        // An accepted file is answered later, from the event loop, unlike a refused one.
        QCOMPARE(e->vezes, 0);
        QTRY_COMPARE_WITH_TIMEOUT(e->vezes, 1, PrazosTeste::kLongoMs);
        QVERIFY2(e->ok, qPrintable(e->erro));
        QCOMPARE(e->anexo.value("id").toString(), QStringLiteral("a1"));
        // The name in the reply matches the original, not the percent-encoded form sent in the
        // header.
        QCOMPARE(e->anexo.value("nome").toString(), nome);
        const auto pedidos = servidor->pedidosPara(api);
        QCOMPARE(pedidos.size(), 1);
        const auto& p = pedidos[0];
        QCOMPARE(p.metodo, QByteArray("POST"));
        QVERIFY(p.corpo == conteudo);
        QCOMPARE(p.cabecalho("x-anexo-sha256"), sha(conteudo));
        QCOMPARE(p.cabecalho("x-anexo-nome"), nomeCodificado);
        QCOMPARE(p.cabecalho("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(p.cabecalho("content-length").toLongLong(), tamanho);
        QCOMPARE(p.cabecalho("authorization"), QByteArray("Bearer tok-anexo"));
        QVERIFY(!p.cabecalho("x-instalacao").isEmpty());
    }

    // Images are redrawn: scaled to fit 2000 x 2000, no metadata left.
    void imagensReescritas_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("resumo");
        // The longer side sets the scale: 2000 / 4000 = 0.5, so 3000 becomes 1500. The last number
        // is the JPEG quality after re-encoding; the fixture was saved at 95.
        QTest::newRow("large jpeg with location")
            << "foto.JPG" << imagem(4000, 3000, "JPG", false) << "JPEG 2000 1500 srgb 85";
        // Already within 2000 x 2000, so it must not be enlarged. The expected text leaves out the
        // quality, which startsWith allows.
        QTest::newRow("png with alpha keeps its size")
            << "logo.png" << imagem(1200, 800, "PNG", true) << "PNG 1200 800 srgba";
    }
    void imagensReescritas()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, resumo);
        QString antes, antesDetalhe;
        QVERIFY(identificar(conteudo, &antes, &antesDetalhe));
        // The fixture does carry what must go.
        QVERIFY(antesDetalhe.contains(QStringLiteral("paciente-secreto"))
            || antesDetalhe.contains(QStringLiteral("GPSLatitude")));

        servidor->aceitarUploads(ServidorForumTeste::kAnexosForum);
        auto e = enviar(arquivo(nome, conteudo));
        QTRY_COMPARE_WITH_TIMEOUT(e->vezes, 1, PrazosTeste::kLongoMs);
        QVERIFY2(e->ok, qPrintable(e->erro));
        const auto p = servidor->pedidosPara(ServidorForumTeste::kAnexosForum).value(0);
        // The digest must describe the redrawn bytes that were sent, not the file on disk.
        QCOMPARE(p.cabecalho("x-anexo-sha256"), sha(p.corpo));
        QString depois, detalhe;
        QVERIFY(identificar(p.corpo, &depois, &detalhe));
        QVERIFY2(depois.startsWith(resumo), qPrintable(depois));
        QVERIFY2(!detalhe.contains(QStringLiteral("exif:"), Qt::CaseInsensitive), qPrintable(detalhe));
        QVERIFY(!detalhe.contains(QStringLiteral("GPS")));
        QVERIFY(!detalhe.contains(QStringLiteral("paciente-secreto")));
    }

    void respostasDoUpload_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("erro");
        // A correct success reply that stops after five bytes of its body, so only the stall can
        // make it fail.
        Resposta parada = Resposta::json(201, { { "anexo", QJsonObject { { "id", "a1" } } } });
        parada.pararApos = 5;
        // Same body as a good reply, which shows that the status code decides.
        QTest::newRow("200 is not an upload")
            << Resposta::json(200, { { "anexo", QJsonObject { { "id", "a1" } } } })
            << "Erro no servidor (código 200).";
        QTest::newRow("refused type") << ServidorApiTeste::erro(422, "tipo_nao_permitido")
                                      << "Só são aceitos arquivos PDF e imagens JPG ou PNG.";
        QTest::newRow("active content")
            << ServidorApiTeste::erro(422, "pdf_com_conteudo_ativo")
            << "Este PDF tem conteúdo ativo (programação, arquivo embutido ou mídia) e não é aceito.\n\nAbra "
               "o PDF "
               "e use Imprimir > Salvar como PDF para gerar uma cópia sem conteúdo ativo.";
        // The body is plain text, not JSON, so the message has to come from the status alone.
        QTest::newRow("429") << Resposta::texto(429, "calma")
                             << "Muitas tentativas em pouco tempo. Aguarde alguns minutos e tente de novo.";
        // The server had taken the upload: the text must not say it was
        // never reached.
        QTest::newRow("stalls mid-body") << parada << kIncompleta;
        QTest::newRow("never answers") << Resposta::nenhuma() << kSemConexao;
    }
    void respostasDoUpload()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, erro);
        // Only the silent servers wait a deadline out.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? 400 : PrazosTeste::kLongoMs);
        servidor->quando("POST", ServidorForumTeste::kAnexosForum, resposta);
        auto e = enviar(arquivo(QStringLiteral("a.pdf"), pdf(100)));
        QTRY_COMPARE_WITH_TIMEOUT(e->vezes, 1, PrazosTeste::kLongoMs);
        QVERIFY(!e->ok);
        QVERIFY(e->anexo.isEmpty());
        QVERIFY2(e->erro.startsWith(erro), qPrintable(e->erro));
        // Catches a second callback, for instance one for the deadline and another for the end of
        // the same request.
        QTest::qWait(50);
        QCOMPARE(e->vezes, 1);
    }

    void downloads_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QString>("erro");
        const QByteArray dados = pdf(4096);
        // Announces the right digest but stalls after 1000 of 4096 bytes.
        Resposta parada = ServidorForumTeste::anexo(dados, sha(dados));
        parada.pararApos = 1000;
        // Its digest is correct, so the size is the only ground for refusing it.
        const QByteArray enorme = pdf(ApiHttp::kMaxCorpoResposta + 1024);
        QTest::newRow("matching digest") << ServidorForumTeste::anexo(dados, sha(dados)) << true << QString();
        QTest::newRow("upper-case digest")
            << ServidorForumTeste::anexo(dados, sha(dados).toUpper()) << true << QString();
        // A missing digest is treated like a wrong one: bytes that cannot be checked are not
        // handed over.
        QTest::newRow("no digest header")
            << ServidorForumTeste::anexo(dados, QByteArray()) << false << kNaoConfere;
        QTest::newRow("digest of other bytes")
            << ServidorForumTeste::anexo(dados, sha(dados.left(10))) << false << kNaoConfere;
        QTest::newRow("larger than the body cap")
            << ServidorForumTeste::anexo(enorme, sha(enorme)) << false
            << QStringLiteral("A resposta do servidor é grande demais (mais de 16 MB).");
        // Its 200 had come: the text says the answer broke off.
        QTest::newRow("stalls mid-body") << parada << false << kIncompleta;
        QTest::newRow("gone") << ServidorApiTeste::erro(404, "anexo_nao_encontrado") << false
                              << "Este anexo não está mais disponível.";
        QTest::newRow("daily limit") << ServidorApiTeste::erro(403, "limite_diario_downloads") << false
                                     << "O limite de downloads por dia foi atingido. Tente de novo amanhã.";
    }
    void downloads()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, bom);
        QFETCH(QString, erro);
        // Only the stalled body waits a deadline out.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? 1500 : PrazosTeste::kLongoMs);
        servidor->quando("GET", ServidorForumTeste::kAnexosForum + "/a7", resposta);
        auto b = baixar(QStringLiteral("a7"));
        QTRY_COMPARE_WITH_TIMEOUT(b->vezes, 1, PrazosTeste::kLongoMs);
        if (bom) {
            QVERIFY(b->dados == resposta.corpo);
            QCOMPARE(b->erro, QString());
        } else {
            // A failed download must deliver no bytes at all, even when part of the body had
            // arrived.
            QVERIFY(b->dados.isEmpty());
            QVERIFY2(b->erro.startsWith(erro), qPrintable(b->erro));
        }
        const auto p = servidor->pedidos().value(0);
        QCOMPARE(p.cabecalho("authorization"), QByteArray("Bearer tok-anexo"));
        QVERIFY(!p.cabecalho("x-instalacao").isEmpty());
    }

    void idDoDownloadNoCaminho()
    {
        // Answers a GET on whatever path is asked for, so the path can be read from the request
        // log afterwards.
        servidor->quandoTratar(
            "GET", "*", [](const ServidorHttpTeste::Pedido&) { return Resposta::json(404, {}); });
        auto b = baixar(QStringLiteral("../../sessao?x"));
        QTRY_COMPARE(b->vezes, 1);
        // The slashes and the question mark of the id are encoded, so it stays one path segment
        // and cannot climb to another address or start a query.
        QCOMPARE(
            servidor->pedidos().value(0).caminho, ServidorForumTeste::kAnexosForum + "/..%2F..%2Fsessao%3Fx");
        // Two dots contain nothing that encoding would change, so this id has to be refused
        // outright. The request count staying at 1 shows that it was not sent.
        auto recusado = baixar(QStringLiteral(".."));
        QTRY_COMPARE(recusado->vezes, 1);
        QCOMPARE(recusado->erro, ForumApi::textoIdInvalido());
        QCOMPARE(servidor->pedidos().size(), 1);
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this .cpp and not in
// a header.
ORVELA_TESTE_MAIN(TesteAnexos)
#include "tst_anexos.moc"
