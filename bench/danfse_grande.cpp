// The printable invoice of a stored note whose document holds a 16 MiB
// service description, read back and printed as PDF, next to its bare bound:
// the same for an ordinary note plus one pass of a bare XML stream reader
// over the large document (the reading no program can skip). Then the
// gunzip of that document next to zlib's.
#include "Medida.h"
#include "nfse/NfseCompactar.h"
#include "nfse/NfseDanfseDados.h"
#include "nfse/NfseDanfsePdf.h"
#include "nfse/NfseInflar.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/NotaDanfseTeste.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {

constexpr int kTamanhoCampo = 16 * 1024 * 1024;

// A long description: words drawn at random, which compress as text does,
// or letters drawn at random, which hardly compress and so give the gunzip
// the most to do.
QByteArray descricaoLonga(bool palavras)
{
    static const char* const kPalavras[]
        = { "sessão", "de", "psicoterapia", "individual", "março", "paciente", "acompanhamento", "&amp;",
              "avaliação", "psicológica", "retorno", "semanal", "orientação", "familiar" };
    QRandomGenerator sorte(60);
    QByteArray d;
    d.reserve(kTamanhoCampo + 32);
    while (d.size() < kTamanhoCampo) {
        if (palavras) {
            d += kPalavras[sorte.bounded(int(sizeof kPalavras / sizeof *kPalavras))];
            d += ' ';
        } else {
            d += char('a' + sorte.bounded(26));
        }
    }
    d.truncate(kTamanhoCampo);
    return d;
}

QString guardar(const QByteArray& xml)
{
    return QString::fromLatin1(Nfse::compactarGzip(xml).toBase64());
}

void imprimirNota(int id)
{
    Nfse::DadosDanfse d;
    QString erro;
    if (!Nfse::carregarDanfse(id, &d, &erro) || Nfse::pdfDanfse(d).isEmpty())
        std::printf("nota %d: %s\n", id, qPrintable(erro));
}

void lerXml(const QByteArray& xml)
{
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd())
        leitor.readNext();
    if (leitor.hasError())
        std::printf("XML: %s\n", qPrintable(leitor.errorString()));
}

bool zlibInflar(const QByteArray& gz, std::string& saida)
{
    z_stream z {};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return false;
    saida.resize(size_t(kTamanhoCampo) * 2);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.constData()));
    z.avail_in = uInt(gz.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = inflate(&z, Z_FINISH);
    saida.resize(z.total_out);
    inflateEnd(&z);
    return r == Z_STREAM_END;
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    if (!BancoTeste::abrirNovo()
        || !BancoTeste::executar(QStringLiteral("INSERT OR IGNORE INTO meu_cadastro (id) VALUES (1)"))) {
        std::printf("banco não preparado\n");
        return 1;
    }
    const QByteArray comum = NotaDanfseTeste::xml();
    const int paciente = NotaDanfseTeste::paciente(QStringLiteral("Maria"), QString());
    const int idComum = NotaDanfseTeste::nota(paciente, guardar(comum));
    constexpr int kRodadas = 9;
    bool dentro = true;
    for (const bool palavras : { true, false }) {
        const QByteArray grande = QByteArray(comum).replace(
            QByteArray("Sessões de psicoterapia\nMarço"), descricaoLonga(palavras));
        const QString guardado = guardar(grande);
        const int idGrande = NotaDanfseTeste::nota(paciente, guardado);
        std::printf("documento: %.1f MiB de %s, guardado: %.1f MiB\n", double(grande.size()) / 1048576.0,
            palavras ? "palavras" : "letras ao acaso", double(guardado.size()) / 1048576.0);
        for (int i = 0; i < 2; ++i) { // fonts, the QR code and the statement paths
            imprimirNota(idComum);
            imprimirNota(idGrande);
        }
        const Medida::Par pdf = Medida::medirAlternando(
            kRodadas, [&] { imprimirNota(idGrande); },
            [&] {
                imprimirNota(idComum);
                lerXml(grande);
            });
        dentro = Medida::imprimir("PDF da nota com campo de 16 MiB", pdf.produto, pdf.limite, 2) && dentro;

        const QByteArray gz = Nfse::compactarGzip(grande);
        const std::string gzTexto = gz.toStdString();
        std::string nosso;
        std::string deles;
        const Medida::Par gunzip = Medida::medirAlternando(
            kRodadas, [&] { NfseCore::descompactarGzip(gzTexto, nosso); }, [&] { zlibInflar(gz, deles); });
        Medida::linha("gunzip do documento (zlib como limite)", gunzip.produto, gunzip.limite, "informativo");
        if (nosso != deles)
            std::printf("gunzip: resultados diferentes\n");
    }
    const Medida::Tempos comumSo = Medida::medir(kRodadas, [&] { imprimirNota(idComum); });
    std::printf("PDF de uma nota comum: min %.3f med %.3f ms\n", comumSo.minimo, comumSo.mediana);
    AmbienteTeste::limparDados();
    return dentro ? 0 : 2;
}
