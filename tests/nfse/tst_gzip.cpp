/*
 * Exercises a gzip writer, a gzip reader, a raw DEFLATE decoder and a Base64 pair by setting them
 * against outside references: the system's gzip and gunzip, Qt's own Base64, and bit streams
 * assembled by hand. Writing is checked by letting the system tools unpack the result, and reading
 * by feeding in what those tools produce, with headers rebuilt or bytes altered for the odd cases.
 * DEFLATE details that no ordinary compressor would emit come from a small bit writer whose output
 * goes straight to the decoder. Output strings are preloaded with a marker where a test must prove
 * that a refused file leaves them alone. The gzip and gunzip programs must be available to run
 * these tests.
 */
#include "support/AmbienteTeste.h"
#include "support/FerramentasTeste.h"

#include "nfse/NfseBase64.h"
#include "nfse/NfseCompactar.h"
#include "nfse/NfseInflar.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vector>

namespace {

// These texts are compared whole with the message the reader returns, so a change of wording there
// must be repeated here.
const QString kNaoGzip = QStringLiteral("Não é um arquivo GZip.");
const QString kIncompleto = QStringLiteral("GZip incompleto.");
const QString kEstragado = QStringLiteral("Conteúdo compactado estragado.");
const QString kCrc = QStringLiteral("Conteúdo compactado não confere (CRC).");

// The generator is not seeded here, so the bytes differ from run to run; a failure on a random row
// may not come back with the same data.
QByteArray aleatorio(int n)
{
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// The 200 nearly identical items give the compressor long repeats to refer back to, and the
// accented letters put multi-byte UTF-8 in the data.
QByteArray textoNota()
{
    QByteArray t = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFSe>");
    for (int i = 0; i < 200; ++i)
        t += "<item n=\"" + QByteArray::number(i) + "\">Sessão de psicoterapia — São Paulo</item>";
    return t + "</NFSe>";
}

// What the system's gzip writes for the bytes, read from its standard input.
QByteArray gzipDoSistema(const QByteArray& dados, const QStringList& opcoes = { QStringLiteral("-n") })
{
    // With the default "-n" the header carries neither name nor time and is exactly 10 bytes with
    // flags 0. The callers that cut a member at fixed offsets depend on that.
    QByteArray saida;
    FerramentasTeste::rodar(
        QStringLiteral("gzip"), QStringList { QStringLiteral("-c") } + opcoes, dados, &saida);
    return saida;
}

// Converts between Qt and standard strings around the reader. The output starts as "antes", so a
// caller can tell an untouched string from one that was emptied or partly written; on success the
// whole marker must be gone, even when the content is empty.
bool abrir(const QByteArray& gzip, QByteArray* saida, QString* erro)
{
    std::string s = "antes";
    std::string e;
    const bool ok = NfseCore::descompactarGzip(gzip.toStdString(), s, &e);
    *saida = QByteArray::fromStdString(s);
    *erro = QString::fromStdString(e);
    return ok;
}

// A gzip member with a header of our own making around the system's deflate
// data and trailer.
QByteArray comCabecalho(const QByteArray& membro, int flags, const QByteArray& campos)
{
    // The member must come with a plain 10-byte header, since everything from offset 10 on is
    // taken as deflate data. Byte 3 holds the flags, and the optional fields they announce go
    // between the header and that data.
    QByteArray r = membro.left(10);
    r[3] = char(flags);
    return r + campos + membro.mid(10);
}

// Raw DEFLATE written bit by bit, least significant first; Huffman codes go
// in from their most significant bit, as the format wants.
class Bits {
public:
    // Takes the low n bits of v, lowest first, which is the order for header fields, extra bits
    // and whole bytes. For example, valor(2, 2) appends 0 and then 1.
    Bits& valor(unsigned v, int n)
    {
        for (int i = 0; i < n; ++i)
            bit((v >> i) & 1u);
        return *this;
    }
    // Same bits as valor but highest first, so codigo(2, 2) appends 1 and then 0. Swapping the two
    // calls produces a different stream without any error here.
    Bits& codigo(unsigned c, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bit((c >> i) & 1u);
        return *this;
    }
    // A symbol of the fixed literal/length code.
    Bits& fixo(unsigned s)
    {
        // The four ranges have code lengths 8, 9, 7 and 8. For example, 'a' is 97 and becomes 0x30
        // + 97 = 0x91 in 8 bits, while the end-of-block symbol 256 becomes seven zero bits.
        if (s < 144)
            return codigo(0x30 + s, 8);
        if (s < 256)
            return codigo(0x190 + s - 144, 9);
        if (s < 280)
            return codigo(s - 256, 7);
        return codigo(0xC0 + s - 280, 8);
    }
    // Adds no alignment of its own. In a stored block the caller must first pad to a byte
    // boundary, which after the 3 block header bits takes valor(0, 5).
    Bits& bytes(const QByteArray& b)
    {
        for (const char c : b)
            valor(static_cast<unsigned char>(c), 8);
        return *this;
    }
    // The first bit written lands in the lowest bit of the first byte. A last group of fewer than
    // 8 bits is filled up with zeros, and the decoder sees those zeros as input too.
    QByteArray dados() const
    {
        QByteArray r;
        for (std::size_t i = 0; i < bits_.size(); i += 8) {
            unsigned char c = 0;
            for (std::size_t k = 0; k < 8 && i + k < bits_.size(); ++k)
                c |= static_cast<unsigned char>(bits_[i + k] << k);
            r += char(c);
        }
        return r;
    }

private:
    void bit(unsigned b) { bits_.push_back(b != 0); }
    std::vector<bool> bits_;
};

// The decoder gets bare DEFLATE here, with no gzip header, CRC or size around it, so a refusal can
// only come from the stream itself or the output limit.
bool inflarBits(const QByteArray& raw, QByteArray* saida)
{
    std::string s;
    const bool ok = NfseCore::inflar(
        reinterpret_cast<const unsigned char*>(raw.constData()), std::size_t(raw.size()), s);
    *saida = QByteArray::fromStdString(s);
    return ok;
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data adds.
// The name and type in a QFETCH must match the column declared there.
class TesteGzip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escritaLidaPeloSistema_data()
    {
        QTest::addColumn<QByteArray>("dados");
        QTest::newRow("one byte") << QByteArray("a");
        QTest::newRow("signed document") << textoNota();
        // A stored block holds at most 65535 bytes, so data this long that will not compress needs
        // more than one block if it is stored.
        QTest::newRow("random, incompressible") << aleatorio(300000);
        QTest::newRow("binary with zero bytes") << QByteArray("\x00\x01\x00\xff\x00", 5).repeated(1000);
    }
    // The gzip tool accepts the file and gives back the input byte for byte;
    // the header is the fixed one (no name, time 0, system unknown).
    void escritaLidaPeloSistema()
    {
        QFETCH(QByteArray, dados);
        const QByteArray gz = Nfse::compactarGzip(dados);
        // The explicit length of 10 matters because the literal contains zero bytes, which would
        // otherwise end it after the third byte.
        QCOMPARE(gz.left(10), QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("nota.xml.gz"));
        QVERIFY(FerramentasTeste::gravar(arquivo, gz));
        QCOMPARE(FerramentasTeste::rodar(QStringLiteral("gzip"), { QStringLiteral("-t"), arquivo }), 0);
        QByteArray devolvido;
        QCOMPARE(FerramentasTeste::rodar(
                     QStringLiteral("gunzip"), { QStringLiteral("-c"), arquivo }, {}, &devolvido),
            0);
        QCOMPARE(devolvido, dados);

        // The project's own reader must agree with the system tool on the same bytes.
        QByteArray lido;
        QString erro;
        QVERIFY(abrir(gz, &lido, &erro));
        QCOMPARE(lido, dados);
    }

    // No data gives no bytes at all, not a gzip file with empty content. The reader, on the other
    // hand, does accept such a file, as the "empty input" row below shows.
    void escritaSemDados() { QVERIFY(Nfse::compactarGzip(QByteArray()).isEmpty()); }

    void leituraDoSistema_data()
    {
        QTest::addColumn<QByteArray>("gzip");
        QTest::addColumn<QByteArray>("dados");
        const QByteArray nota = textoNota();
        // More than the 65535 bytes one stored block can carry, so stored data has to continue
        // across blocks.
        const QByteArray ruido = aleatorio(70000);
        const QByteArray membro = gzipDoSistema(nota);
        QTest::newRow("no name, best")
            << gzipDoSistema(nota, { QStringLiteral("-n"), QStringLiteral("-9") }) << nota;
        QTest::newRow("no name, fastest")
            << gzipDoSistema(nota, { QStringLiteral("-n"), QStringLiteral("-1") }) << nota;
        QTest::newRow("short text, fixed codes") << gzipDoSistema("Sessão") << QByteArray("Sessão");
        QTest::newRow("random bytes, stored blocks") << gzipDoSistema(ruido) << ruido;
        QTest::newRow("empty input") << gzipDoSistema(QByteArray()) << QByteArray();
        // A run is coded as copies that overlap their own output, and the different ending shows
        // that decoding resumes correctly after them.
        QTest::newRow("long runs, overlapping copies")
            << gzipDoSistema(QByteArray(200000, 'x') + "fim") << QByteArray(200000, 'x') + "fim";

        // gzip records a name only when it is given a file, so this case cannot go through
        // standard input like the others.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("nota.xml"));
        FerramentasTeste::gravar(arquivo, nota);
        QByteArray comNome;
        FerramentasTeste::rodar(QStringLiteral("gzip"), { QStringLiteral("-c"), arquivo }, {}, &comNome);
        // Makes sure the tool really set the name flag (0x08), without which the row would repeat
        // the plain case. The size is tested first so that index 3 exists.
        QVERIFY(comNome.size() > 10 && (comNome[3] & 0x08));
        QTest::newRow("with the file's name") << comNome << nota;

        // The length 6, low byte first, covers what follows: the two-letter id "AB", its own
        // length 2 and the two bytes "zz". The literal is split because "\x00AB" would be read as
        // one long hexadecimal escape.
        const QByteArray extra("\x06\x00"
                               "AB\x02\x00zz",
            8);
        QTest::newRow("extra field") << comCabecalho(membro, 0x04, extra) << nota;
        // The length 15 counts the two bytes of the accented letter and the closing zero, which is
        // what ends the field.
        QTest::newRow("comment") << comCabecalho(membro, 0x10, QByteArray("um comentário\0", 15)) << nota;
        QTest::newRow("header CRC, not compared")
            << comCabecalho(membro, 0x02, QByteArray("\xde\xad", 2)) << nota;
        // 0x1E is 0x02 + 0x04 + 0x08 + 0x10. Whatever the flag values, the fields must stand in
        // the order extra, name, comment, header CRC. The 18 bytes are 9 for the name, 7 for the
        // comment, both with their zero, and 2 for the CRC.
        QTest::newRow("every field") << comCabecalho(
            membro, 0x1E, extra + QByteArray("nota.xml\0coment\0\x12\x34", 18))
                                     << nota;
    }
    void leituraDoSistema()
    {
        QFETCH(QByteArray, gzip);
        QFETCH(QByteArray, dados);
        QByteArray lido;
        QString erro;
        QVERIFY2(abrir(gzip, &lido, &erro), qPrintable(erro));
        QCOMPARE(lido, dados);
    }

    void leituraRecusada_data()
    {
        QTest::addColumn<QByteArray>("gzip");
        QTest::addColumn<QStringList>("erros");
        const QByteArray nota = textoNota();
        const QByteArray membro = gzipDoSistema(nota);

        QTest::newRow("empty") << QByteArray() << QStringList { kNaoGzip };
        // The fixed header takes 10 bytes and the trailer 8, so nothing under 18 bytes can be a
        // gzip member.
        QTest::newRow("17 bytes") << membro.left(17) << QStringList { kNaoGzip };
        QByteArray metodo = membro;
        // Byte 2 is the compression method, where gzip uses 8 for deflate.
        metodo[2] = 7;
        QTest::newRow("another method") << metodo << QStringList { kNaoGzip };
        // The text is longer than 18 bytes, so its length alone cannot be the reason for the
        // refusal.
        QTest::newRow("plain text") << QByteArray("isto não é gzip, é só texto") << QStringList { kNaoGzip };

        // The bytes ff 7f, low byte first, announce 32767 bytes of extra field in a file of 22.
        QTest::newRow("extra field longer than the file")
            << comCabecalho(membro.left(20), 0x04, QByteArray("\xff\x7f", 2)) << QStringList { kIncompleto };
        // Neither this row nor the next has a zero byte after the 10-byte header, so the search
        // for the end of the field runs to the end of the file.
        QTest::newRow("name that never ends")
            << comCabecalho(membro.left(10), 0x08, QByteArray(40, 'n')) << QStringList { kIncompleto };
        QTest::newRow("comment that never ends")
            << comCabecalho(membro.left(10), 0x10, QByteArray(40, 'c')) << QStringList { kIncompleto };

        QByteArray invertido = membro;
        // Depending on where the changed byte falls, the codes become invalid or decode to other
        // bytes that fail the check, so both messages are accepted.
        invertido[invertido.size() / 2] = char(invertido[invertido.size() / 2] ^ 0x5A);
        QTest::newRow("byte of the data changed") << invertido << QStringList { kEstragado, kCrc };
        QByteArray tamanho = membro;
        // The last byte is the top byte of the stored size, so the flip changes it by 16777216. A
        // wrong size is reported with the same message as a wrong CRC.
        tamanho[tamanho.size() - 1] = char(tamanho[tamanho.size() - 1] ^ 0x01);
        QTest::newRow("size changed") << tamanho << QStringList { kCrc };
        QByteArray crc = membro;
        // The trailer is the CRC followed by the size, 4 bytes each, so the CRC starts 8 bytes
        // from the end.
        crc[crc.size() - 8] = char(crc[crc.size() - 8] ^ 0x01);
        QTest::newRow("crc changed") << crc << QStringList { kCrc };
        // The true trailer is put back after the cut, so the file still ends like a whole member
        // and the fault lies in the deflate data alone.
        QTest::newRow("data cut short")
            << membro.left(membro.size() / 2) + membro.right(8) << QStringList { kEstragado };
        // Only the first member is decoded, and the trailer comes from the end.
        QTest::newRow("two members") << membro + gzipDoSistema("outra nota") << QStringList { kCrc };
    }
    // Each refusal names its cause, and the output is left as it was.
    void leituraRecusada()
    {
        QFETCH(QByteArray, gzip);
        QFETCH(QStringList, erros);
        QByteArray lido;
        QString erro;
        QVERIFY(!abrir(gzip, &lido, &erro));
        QVERIFY2(erros.contains(erro), qPrintable(erro));
        QCOMPARE(lido, QByteArray("antes"));

        // Repeats the call without the error argument, which is optional; the refusal and the
        // untouched output must not depend on it.
        std::string saida = "antes";
        QVERIFY(!NfseCore::descompactarGzip(gzip.toStdString(), saida));
        QCOMPARE(saida, std::string("antes"));
    }

    // 64 MiB decode; anything that copies past them is refused as damaged
    // before it can grow further.
    void limiteDeSaida_data()
    {
        QTest::addColumn<qsizetype>("tamanho");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("exactly 64 MiB") << qsizetype(64) * 1024 * 1024 << true;
        QTest::newRow("65 MiB") << qsizetype(65) * 1024 * 1024 << false;
    }
    void limiteDeSaida()
    {
        QFETCH(qsizetype, tamanho);
        QFETCH(bool, aceito);
        const QByteArray bomba = gzipDoSistema(QByteArray(tamanho, '\0'));
        // Zeros shrink by roughly a thousand to one. Checking that the input stays under 1 MiB
        // shows that the refusal concerns the decoded size, not the size of the file.
        QVERIFY(bomba.size() < 1024 * 1024);
        QByteArray lido;
        QString erro;
        QCOMPARE(abrir(bomba, &lido, &erro), aceito);
        // Going over the limit has no message of its own; it is reported as damaged content.
        if (aceito)
            QCOMPARE(lido.size(), tamanho);
        else
            QCOMPARE(erro, kEstragado);
    }

    // Literals count towards the limit too: with a one-bit code every input
    // bit is a byte of output, so 9 MiB of input would give 72 MiB.
    void literaisContamNoLimite_data()
    {
        QTest::addColumn<int>("zeros");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("1 KiB") << 1024 << true;
        QTest::newRow("9 MiB") << 9 * 1024 * 1024 << false;
    }
    void literaisContamNoLimite()
    {
        QFETCH(int, zeros);
        QFETCH(bool, aceito);
        // A dynamic block whose literal/length code gives one bit to 'a' (0)
        // and one to the end of the block (1); code-length code: 18 -> 0,
        // 0 -> 10, 1 -> 11.
        Bits cabecalho;
        // Final block, dynamic type, then the counts: 0 means 257 literal/length codes, 0 means 1
        // distance code and 14 means 18 code-length codes.
        cabecalho.valor(1, 1).valor(2, 2).valor(0, 5).valor(0, 5).valor(14, 4);
        // The lengths follow the format's fixed order 16, 17, 18, 0, 8 and so on, with symbol 1 in
        // 18th place. Hence 18 gets one bit, and 0 and 1 get two bits each.
        for (unsigned c : { 0u, 0u, 1u, 2u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 2u })
            cabecalho.valor(c, 3);
        // Symbol 18 writes 11 to 138 zeros, with the excess over 11 in 7 bits. Here 97 zeros skip
        // symbols 0 to 96, and the code 11 then gives symbol 97 the length 1.
        cabecalho.codigo(0, 1).valor(97 - 11, 7).codigo(3, 2); // 'a'
        // From symbol 98 on, 127 + 11 = 138 zeros and then 20 more reach symbol 256, since 98 +
        // 138 + 20 = 256. It also gets length 1.
        cabecalho.codigo(0, 1).valor(127, 7).codigo(0, 1).valor(20 - 11, 7).codigo(3, 2); // 256
        cabecalho.codigo(2, 2); // no distance code
        // After the header every zero bit is an 'a', and the low bit of the last byte is the 1
        // that ends the block.
        const QByteArray raw = cabecalho.dados() + QByteArray(zeros, '\0') + '\x01';
        QByteArray saida;
        QCOMPARE(inflarBits(raw, &saida), aceito);
        if (aceito) {
            // The block header takes 101 bits, so the 3 padding bits of its last byte decode as
            // 'a' too. For 1024 zero bytes that makes 8 * 1024 + 3 = 8195; the range avoids tying
            // the test to the exact padding.
            QVERIFY(saida.size() >= 8 * zeros && saida.size() < 8 * zeros + 8);
            QCOMPARE(saida.count('a'), saida.size());
        }
    }

    void deflateForaDoFormato_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("no input") << QByteArray();
        QTest::newRow("block type 3") << Bits().valor(1, 1).valor(3, 2).dados();
        // The block itself is complete, but its final bit is 0, so the decoder has to look for
        // another one and finds just padding.
        QTest::newRow("not final, then nothing")
            << Bits().valor(0, 1).valor(1, 2).fixo('a').fixo(256).dados();
        // The complement of 3 would be 0xFFFC. The 5 zero bits before the length bring the stream
        // to a byte boundary.
        QTest::newRow("stored, length and complement differ")
            << Bits().valor(1, 1).valor(0, 2).valor(0, 5).valor(3, 16).valor(0x1234, 16).bytes("abc").dados();
        // 0xFFFA is the right complement of 5, so the block fails on its data: two bytes where
        // five are announced.
        QTest::newRow("stored, bytes missing")
            << Bits().valor(1, 1).valor(0, 2).valor(0, 5).valor(5, 16).valor(0xFFFA, 16).bytes("ab").dados();
        // Symbol 257 is a copy of 3 bytes and distance symbol 1 means 2 back, but a single byte
        // has been written so far.
        QTest::newRow("fixed, distance before the start")
            << Bits().valor(1, 1).valor(1, 2).fixo('a').fixo(257).codigo(1, 5).fixo(256).dados();
        // The fixed code has bit patterns for symbol 286, and for distance symbol 30 in the next
        // row, but the format gives them no meaning.
        QTest::newRow("fixed, length symbol 286")
            << Bits().valor(1, 1).valor(1, 2).fixo('a').fixo(286).dados();
        QTest::newRow("fixed, distance symbol 30")
            << Bits().valor(1, 1).valor(1, 2).fixo('a').fixo(257).codigo(30, 5).fixo(256).dados();
        // The field counts from 257, so 30 means 287 where 286 is the most allowed. In the next
        // row the distance field counts from 1, so 30 means 31 where the most is 30.
        QTest::newRow("dynamic, 287 length codes")
            << Bits().valor(1, 1).valor(2, 2).valor(30, 5).valor(0, 5).valor(0, 4).dados();
        QTest::newRow("dynamic, 31 distance codes")
            << Bits().valor(1, 1).valor(2, 2).valor(0, 5).valor(30, 5).valor(0, 4).dados();
        // Code-length code: symbols 16, 17, 18, 0 of length 2 (complete).
        const auto comprimentos = [] {
            return Bits()
                .valor(1, 1)
                .valor(2, 2)
                .valor(0, 5)
                .valor(0, 5)
                .valor(0, 4)
                .valor(2, 3)
                .valor(2, 3)
                .valor(2, 3)
                .valor(2, 3);
        };
        QTest::newRow("dynamic, repeat without a previous length")
            << comprimentos().codigo(0, 2).valor(0, 2).dados();
        // Codes go out in symbol order: 0 is 00, 16 is 01, 17 is 10 and 18 is 11. The bits
        // therefore read as 17 with 10 zeros, then 18 with 130 zeros twice. That is 270 lengths
        // where 257 + 1 = 258 are announced.
        QTest::newRow("dynamic, zeros beyond the count") << comprimentos()
                                                                .codigo(2, 2)
                                                                .valor(127, 7)
                                                                .codigo(2, 2)
                                                                .valor(127, 7)
                                                                .codigo(2, 2)
                                                                .valor(127, 7)
                                                                .dados();
        // Four symbols claim a one-bit code, but one bit can tell only two apart.
        QTest::newRow("dynamic, over-subscribed code-length code") << Bits()
                                                                          .valor(1, 1)
                                                                          .valor(2, 2)
                                                                          .valor(0, 5)
                                                                          .valor(0, 5)
                                                                          .valor(0, 4)
                                                                          .valor(1, 3)
                                                                          .valor(1, 3)
                                                                          .valor(1, 3)
                                                                          .valor(1, 3)
                                                                          .dados();
    }
    // Only the refusal is checked; what the output holds after a failure is left open here, unlike
    // in the gzip tests.
    void deflateForaDoFormato()
    {
        QFETCH(QByteArray, raw);
        QByteArray saida;
        QVERIFY(!inflarBits(raw, &saida));
    }

    // Decoding ends with the final block and ignores what follows; a copy
    // shorter than its length repeats what it has just written.
    void deflateMontadoAMao()
    {
        // A stored block writes "ab" and a fixed one adds 'c'. Symbol 258 then copies 4 bytes from
        // 2 back (distance symbol 1). It starts at the 'b' of the earlier block and runs over its
        // own output: b, c, b, c.
        const QByteArray raw = Bits()
                                   .valor(0, 1)
                                   .valor(0, 2)
                                   .valor(0, 5)
                                   .valor(2, 16)
                                   .valor(0xFFFD, 16)
                                   .bytes("ab")
                                   .valor(1, 1)
                                   .valor(1, 2)
                                   .fixo('c')
                                   .fixo(258)
                                   .codigo(1, 5)
                                   .fixo(256)
                                   .bytes("lixo depois do fim")
                                   .dados();
        QByteArray saida;
        QVERIFY(inflarBits(raw, &saida));
        QCOMPARE(saida, QByteArray("abcbcbc"));
    }

    void base64_data()
    {
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QByteArray>("texto");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("abc") << QByteArray("abc") << QByteArray("YWJj");
        // 0xFF brings in '/', one of the two signs of the alphabet that are neither letters nor
        // digits, along with double padding.
        QTest::newRow("one byte 0xFF") << QByteArray("\xff") << QByteArray("/w==");
        QTest::newRow("two bytes") << QByteArray("ab") << QByteArray("YWI=");
        const QByteArray longo = aleatorio(5000);
        // Qt writes no line breaks by default, so equality also proves that the encoder adds none.
        QTest::newRow("long, no line breaks") << longo << longo.toBase64();
    }
    void base64()
    {
        QFETCH(QByteArray, dados);
        QFETCH(QByteArray, texto);
        const auto* bytes = reinterpret_cast<const unsigned char*>(dados.constData());
        QCOMPARE(QByteArray::fromStdString(NfseCore::base64(bytes, std::size_t(dados.size()))), texto);
    }

    // The stored notes are decoded as Qt's reader decodes them: every
    // character outside the alphabet skipped, padding anywhere included.
    void deBase64_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("padded") << QByteArray("YWI=");
        QTest::newRow("line breaks and blanks") << QByteArray(" YW\nJj\r\nZA== ");
        QTest::newRow("padding in the middle") << QByteArray("YW=JjZA");
        QTest::newRow("not the alphabet") << QByteArray("%%%!!!***");
        QTest::newRow("url alphabet skipped") << QByteArray("a-b_cd");
        QTest::newRow("latin-1 and utf-8") << QByteArray("YW\xe9Jj\xc3\xa9ZA");
        QTest::newRow("one char") << QByteArray("Y");
        QTest::newRow("long") << aleatorio(100000).toBase64();
        // Every seventh character is overwritten, with a dot at even positions and a line break at
        // odd ones. Real characters are lost, so the remaining ones must be joined across the gaps
        // and regrouped exactly as Qt does.
        QByteArray salpicado = aleatorio(3000).toBase64();
        for (int i = 0; i < salpicado.size(); i += 7)
            salpicado[i] = i % 2 ? '\n' : '.';
        QTest::newRow("long, salted") << salpicado;
    }
    void deBase64()
    {
        QFETCH(QByteArray, texto);
        // The expected value is computed by Qt instead of written in the table, so a row needs
        // just the text, even when it is malformed.
        QCOMPARE(QByteArray::fromStdString(NfseCore::deBase64(texto.constData(), std::size_t(texto.size()))),
            QByteArray::fromBase64(texto));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
ORVELA_TESTE_MAIN(TesteGzip)
#include "tst_gzip.moc"
