// The backup file: its byte layout checked piece by piece with libsodium's C
// API and zlib, the stream the same as the whole-buffer writer made, files
// written here (and by the old writer) read back by the program, every
// refusal of the reader, memory that stays at a piece both ways, and writes
// that fail or stop half-way.
#include "support/AbridorBackupTeste.h"
#include "support/AmbienteTeste.h"
#include "support/MedidaTeste.h"

#include "backup/ArquivoBackup.h"
#include "db/EspacoEmDisco.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <sodium.h>
#include <zlib.h>

#include <csignal>
#include <numeric>
#include <sys/resource.h>

namespace {

// Checks BackupNuvem against a second implementation of the file format built from libsodium and
// zlib: files go from the program to the test's opener and from the test's writers to the program.
// The helpers make sources with known compressibility, seal streams and read whole files back, and
// LimiteDeArquivo makes writes fail part of the way. initTestCase writes one source and its
// backup, which later tests read, cut or alter in memory but leave unchanged on disk. Failure
// tests compare the exact message and also check that no destination file remains.
constexpr int kPedaco = 65536;
// A full piece once sealed: 65536 bytes plus the 17 that libsodium's secretstream adds to each
// message.
constexpr int kSelado = 65553;

// 32 bytes, the key length secretstream requires; the refusal tests use shorter keys or other
// bytes.
const QByteArray kChave(32, 'D');

// An empty name gives the folder itself, which the tests use to list leftovers and as a source
// that is not a file.
QString caminho(const QString& nome)
{
    return AmbienteTeste::raiz() + QStringLiteral("/arquivos/") + nome;
}

// The flush is part of the result because QFile buffers: a write can look complete and still fail
// when the bytes reach the disk.
bool gravar(const QString& nome, const QByteArray& bytes)
{
    QFile f(nome);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// Gives the same empty array for a missing file and for an empty one, so a comparison with it
// proves something only when the expected bytes are not empty.
QByteArray ler(const QString& nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixed seed gives the same bytes on each run, so sizes after compression are repeatable. A
// longer request with the same seed starts with the bytes of the shorter one.
QByteArray aleatorios(int n, quint32 semente)
{
    QRandomGenerator g(semente);
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(g.generate() & 0xFF);
    return b;
}

// Text that compresses, as most of a database does.
QByteArray texto(int n)
{
    QByteArray b;
    for (int i = 0; b.size() < n; ++i)
        b += "paciente " + QByteArray::number(i) + " atendido em 2026-03-" + QByteArray::number(i % 28 + 1)
            + ";";
    // The loop adds whole records and may overshoot, so the last one is cut. The text starts the
    // same whatever the length: texto(10) is the beginning of texto(1000000).
    return b.left(n);
}

// Random bytes whose qCompress form has exactly `alvo` bytes.
QByteArray comCompactadoDe(int alvo)
{
    // Random bytes do not shrink, and qCompress adds a 4-byte length and zlib's own framing, so
    // the source must be a little shorter than its compressed form. For 65536 the search tries
    // 65236 to 65535 bytes. If no length hits the target the result is empty, which the caller has
    // to check.
    for (int n = alvo - 300; n < alvo; ++n) {
        const QByteArray b = aleatorios(n, 7);
        if (qCompress(b, 9).size() == alvo)
            return b;
    }
    return QByteArray();
}

// The owner must have read and write, and group and others nothing at all; the owner's execute bit
// is not looked at.
bool soDoDono(const QString& arquivo)
{
    const QFile::Permissions p = QFile::permissions(arquivo);
    const QFile::Permissions outros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (p & outros) == 0 && p.testFlag(QFile::ReadOwner) && p.testFlag(QFile::WriteOwner);
}

// The test's own writer: the stream sealed in pieces of 65536 bytes, the
// final tag on the last.
QByteArray escreverAqui(const QByteArray& fluxo, const QByteArray& chave)
{
    crypto_secretstream_xchacha20poly1305_state s;
    unsigned char cab[24];
    crypto_secretstream_xchacha20poly1305_init_push(
        &s, cab, reinterpret_cast<const unsigned char*>(chave.constData()));
    // The file opens with 32 bytes: the 8 of the magic and the 24 of the secretstream header. The
    // reader needs that header to set up the same state, so it goes out in clear before the first
    // piece.
    QByteArray saida = QByteArray("QTRVBK01") + QByteArray(reinterpret_cast<const char*>(cab), 24);
    for (qsizetype pos = 0; pos < fluxo.size();) {
        const qsizetype n = qMin<qsizetype>(kPedaco, fluxo.size() - pos);
        // Comparing with >= puts the final tag on a full last piece instead of adding an empty
        // one: 131072 bytes give two pieces, the second of them final. An empty stream gives no
        // piece at all, only the 32 bytes.
        const bool ultimo = pos + n >= fluxo.size();
        QByteArray sel(n + 17, '\0');
        // Each push advances the state, so a piece opens only in its own place in the sequence;
        // that is what the tests with swapped and missing pieces rely on.
        crypto_secretstream_xchacha20poly1305_push(&s, reinterpret_cast<unsigned char*>(sel.data()), nullptr,
            reinterpret_cast<const unsigned char*>(fluxo.constData()) + pos, quint64(n), nullptr, 0,
            ultimo ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                   : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        saida += sel;
        pos += n;
    }
    return saida;
}

// The writer as it was before it went piece by piece: the whole source
// compressed by qCompress at level 9, then sealed. Files written that way are
// kept on the server and must go on opening.
QByteArray escreverComoAntes(const QByteArray& fonte, const QByteArray& chave)
{
    return escreverAqui(qCompress(fonte, 9), chave);
}

// The plaintext stream of a backup file, its pieces opened and joined; empty
// when a piece does not open.
QByteArray fluxoDe(const QByteArray& arquivo, const QByteArray& chave)
{
    // Callers compare the result with a qCompress stream, which is not empty for their sources, so
    // the empty array returned on failure cannot match.
    QList<AbridorBackupTeste::Pedaco> pedacos;
    if (!AbridorBackupTeste::abrirArquivo(arquivo, chave, &pedacos))
        return QByteArray();
    QByteArray fluxo;
    for (const AbridorBackupTeste::Pedaco& p : std::as_const(pedacos))
        fluxo += p.claro;
    return fluxo;
}

// Builds the qCompress format without Qt: the source length in 4 big-endian bytes, then a zlib
// stream. For 400000 bytes the prefix is 00 06 1a 80.
QByteArray zlibAqui(const QByteArray& dados)
{
    uLongf tam = compressBound(uLong(dados.size()));
    QByteArray z(qsizetype(tam), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(z.data()), &tam, reinterpret_cast<const Bytef*>(dados.constData()),
        uLong(dados.size()), 9);
    // compress2 replaced the upper bound in tam with the real length; without this cut the stream
    // would end in uninitialised bytes.
    z.resize(qsizetype(tam));
    const quint32 n = quint32(dados.size());
    const char tamanho[4] = { char(n >> 24), char(n >> 16), char(n >> 8), char(n) };
    return QByteArray(tamanho, 4) + z;
}

// A backup of `tamanho` bytes of text, written piece by piece straight to
// `arquivo` by zlib and libsodium alone: neither the text nor its
// compressed form is ever whole in memory.
bool escreverGrande(const QString& arquivo, qint64 tamanho, const QByteArray& chave)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    crypto_secretstream_xchacha20poly1305_state s;
    unsigned char cab[24];
    crypto_secretstream_xchacha20poly1305_init_push(
        &s, cab, reinterpret_cast<const unsigned char*>(chave.constData()));
    f.write("QTRVBK01");
    f.write(reinterpret_cast<const char*>(cab), 24);
    // Seals and writes one piece. The pieces share the state s, so calls must follow the order of
    // the stream, and the one with ultimo set comes last.
    const auto selar = [&](const QByteArray& claro, bool ultimo) {
        QByteArray sel(claro.size() + 17, '\0');
        crypto_secretstream_xchacha20poly1305_push(&s, reinterpret_cast<unsigned char*>(sel.data()), nullptr,
            reinterpret_cast<const unsigned char*>(claro.constData()), quint64(claro.size()), nullptr, 0,
            ultimo ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                   : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        return f.write(sel) == sel.size();
    };
    // The prefix has 32 bits, so tamanho must be below 4 GiB. It is written before any data is
    // compressed, which is why the size has to be known in advance; 256 MiB gives 10 00 00 00.
    const quint32 n = quint32(tamanho);
    const char prefixo[4] = { char(n >> 24), char(n >> 16), char(n >> 8), char(n) };
    QByteArray fluxo(prefixo, 4);
    z_stream z {};
    // Level 1 keeps the large file quick to make; the level does not change how a zlib stream is
    // inflated.
    deflateInit(&z, 1);
    // The same block is fed again and again, so byte p of the source is byte p % 1048576 of this
    // text. leitorVaiPedacoAPedaco uses that to predict the end of the restored file.
    QByteArray bloco = texto(1 << 20);
    QByteArray saida(1 << 16, Qt::Uninitialized);
    bool ok = true;
    for (qint64 feito = 0; ok;) {
        const qint64 k = qMin<qint64>(bloco.size(), tamanho - feito);
        z.next_in = reinterpret_cast<Bytef*>(bloco.data());
        z.avail_in = uInt(k);
        feito += k;
        // Only the last block asks zlib to finish; the end of the stream it then reports is what
        // leaves the outer loop.
        const int modo = feito >= tamanho ? Z_FINISH : Z_NO_FLUSH;
        int r = Z_OK;
        // An output buffer filled to the brim may mean that zlib holds more, so deflate is called
        // again until it leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(saida.data());
            z.avail_out = uInt(saida.size());
            r = deflate(&z, modo);
            fluxo.append(saida.constData(), saida.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
        // Strictly greater: when exactly 65536 bytes remain they are held back, because they may
        // be the end of the stream and the last piece needs the final tag, given after the loop.
        for (; ok && fluxo.size() > kPedaco; fluxo.remove(0, kPedaco))
            ok = selar(fluxo.left(kPedaco), false);
        if (r == Z_STREAM_END)
            break;
    }
    // Runs after a failed write too, since zlib's internal buffers are freed only here.
    deflateEnd(&z);
    return ok && selar(fluxo, true);
}

// Makes writes beyond `bytes` in any file of this process fail (EFBIG) while
// it lives, as a full disk would.
class LimiteDeArquivo {
public:
    // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit returns
    // EFBIG, which the code under test can report.
    explicit LimiteDeArquivo(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_antes);
        rlimit r = m_antes;
        // Only the soft limit is lowered. The hard one stays as it was, so the destructor may
        // raise the soft limit again without privileges.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    // The limit covers the whole process, including a log written to a file, so an object of this
    // class should live only around the calls under test.
    ~LimiteDeArquivo() { setrlimit(RLIMIT_FSIZE, &m_antes); }

private:
    rlimit m_antes {};
};

} // namespace

// Holds the paths of the shared source and its backup. The tests that write use file names of
// their own, so they leave these two as initTestCase made them.
class TesteArquivoBackup : public QObject {
    Q_OBJECT

    QString banco; // a source of a few pieces
    QString cifrado; // its backup file

private Q_SLOTS:
    void initTestCase()
    {
        // sodium_init returns 1 when the library was already set up, so only a negative result is
        // a failure.
        QVERIFY(sodium_init() >= 0);
        QDir().mkpath(caminho(QString()));
        banco = caminho(QStringLiteral("banco.db"));
        cifrado = caminho(QStringLiteral("banco.bin"));
        // The random half does not compress, so the stream exceeds 200000 bytes and fills at least
        // four pieces. The tests that swap, drop or cut pieces need that many.
        QVERIFY(gravar(banco, texto(300000) + aleatorios(200000, 3)));
        QString erro;
        QVERIFY2(BackupNuvem::cifrarArquivo(banco, cifrado, kChave, &erro), qPrintable(erro));
    }

    // What the program wrote, opened here piece by piece and inflated by zlib,
    // is the source byte for byte.
    void arquivoDoProgramaAbertoAqui()
    {
        const QByteArray arquivo = ler(cifrado);
        QList<AbridorBackupTeste::Pedaco> pedacos;
        QVERIFY(AbridorBackupTeste::abrirArquivo(arquivo, kChave, &pedacos));
        QVERIFY(pedacos.size() > 2);
        QByteArray fluxo;
        for (int i = 0; i < pedacos.size(); ++i) {
            const bool ultimo = i == pedacos.size() - 1;
            QCOMPARE(pedacos[i].tag,
                ultimo ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                       : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
            // Only the last piece may be short; a shorter one earlier would move the boundaries at
            // which a reader cuts the file.
            if (!ultimo) {
                QCOMPARE(pedacos[i].tamanho, kSelado);
                QCOMPARE(pedacos[i].claro.size(), kPedaco);
            }
            fluxo += pedacos[i].claro;
        }
        QCOMPARE(AbridorBackupTeste::inflar(fluxo), ler(banco));
        QVERIFY(soDoDono(cifrado));
        // Looks for names that continue after .bin, hidden ones included, so a temporary file left
        // beside the backup is noticed.
        QVERIFY(QDir(caminho(QString()))
                    .entryList({ QStringLiteral("*.bin.*") }, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    // A file written here, by zlib and libsodium alone, opens in the program.
    void arquivoDoTesteLidoPeloPrograma()
    {
        const QByteArray fonte = texto(400000);
        const QString arq = caminho(QStringLiteral("do-teste.bin"));
        const QString destino = caminho(QStringLiteral("do-teste.db"));
        // The stream comes from zlibAqui rather than qCompress, so the program's reader is tested
        // on data Qt had no part in making.
        QVERIFY(gravar(arq, escreverAqui(zlibAqui(fonte), kChave)));
        QString erro;
        QVERIFY2(BackupNuvem::decifrarArquivo(arq, destino, kChave, &erro), qPrintable(erro));
        QCOMPARE(ler(destino), fonte);
        QVERIFY(soDoDono(destino));
    }

    // The reader holds a piece and an inflated block, not the database: a
    // backup of 256 MiB is restored with a small part of that in memory.
    void leitorVaiPedacoAPedaco()
    {
        const qint64 tamanho = 256 * 1024 * 1024;
        const QString arq = caminho(QStringLiteral("grande.bin"));
        const QString destino = caminho(QStringLiteral("grande.db"));
        QVERIFY(escreverGrande(arq, tamanho, kChave));
        QString erro;
        bool ok = false;
        // Only the restore is measured; the input was made beforehand, piece by piece.
        const qint64 crescimento = MedidaTeste::crescimentoDoPico(
            [&] { ok = BackupNuvem::decifrarArquivo(arq, destino, kChave, &erro); });
        qInfo("pico de memória: +%lld MB", crescimento / (1024 * 1024));
        QFile::remove(arq);
        QVERIFY2(ok, qPrintable(erro));
        QFile lido(destino);
        QVERIFY(lido.open(QIODevice::ReadOnly));
        QCOMPARE(lido.size(), tamanho);
        QVERIFY(lido.seek(tamanho - 1000));
        // The size is a multiple of 1 MiB, so the last 1000 bytes are the end of the repeated
        // block, from offset 1047576. A match shows the end arrived in the right place without
        // loading the file.
        QCOMPARE(lido.read(1000), texto(1 << 20).mid((tamanho - 1000) % (1 << 20)));
        lido.close();
        QFile::remove(destino);
        // Checked last, after both large files are removed, so exceeding the limit does not leave
        // them on the disk.
        QVERIFY2(crescimento < 32 * 1024 * 1024, qPrintable(QString::number(crescimento)));
    }

    // Written piece by piece, the file holds the very stream the whole-buffer
    // writer made (qCompress at level 9 of the whole source), opens in the
    // reader, and its digest is the one the writer tells. A file of the old
    // writer opens in the reader too.
    void idaEVolta_data()
    {
        QTest::addColumn<QByteArray>("fonte");
        QTest::newRow("um byte") << QByteArray("x");
        QTest::newRow("texto") << texto(1000000);
        QTest::newRow("aleatório") << aleatorios(300000, 11);
        // 256 KiB is the step in which the writer reports progress in escritorParado, so this
        // source ends exactly on a block and nothing is left for another.
        QTest::newRow("um bloco de leitura exato") << texto(256 * 1024);
        QTest::newRow("texto e aleatório") << texto(700000) + aleatorios(400000, 13) + texto(300000);
    }
    void idaEVolta()
    {
        QFETCH(QByteArray, fonte);
        const QString f = caminho(QStringLiteral("ida.db"));
        const QString c = caminho(QStringLiteral("ida.bin"));
        const QString d = caminho(QStringLiteral("volta.db"));
        QVERIFY(gravar(f, fonte));
        QString erro;
        QString sha256;
        QVERIFY2(BackupNuvem::cifrarArquivo(f, c, kChave, &erro, &sha256), qPrintable(erro));
        const QByteArray arquivo = ler(c);
        // Compares the compressed bytes themselves, not only what they inflate to, so a change in
        // compression level or length prefix fails here even if the file still opens.
        QCOMPARE(fluxoDe(arquivo, kChave), qCompress(fonte, 9));
        // The digest is that of the finished encrypted file, magic and header included, not of the
        // source.
        QCOMPARE(sha256,
            QString::fromLatin1(QCryptographicHash::hash(arquivo, QCryptographicHash::Sha256).toHex()));
        QVERIFY2(BackupNuvem::decifrarArquivo(c, d, kChave, &erro), qPrintable(erro));
        QCOMPARE(ler(d), fonte);

        // Without this the second comparison could pass on the file the first restore left behind.
        QFile::remove(d);
        QVERIFY(gravar(c, escreverComoAntes(fonte, kChave)));
        QVERIFY2(BackupNuvem::decifrarArquivo(c, d, kChave, &erro), qPrintable(erro));
        QCOMPARE(ler(d), fonte);
    }

    // The writer holds a block and a piece, not the database: a source of
    // 96 MiB is written with a small part of that in memory.
    void escritorVaiPedacoAPedaco()
    {
        const QString f = caminho(QStringLiteral("grande-fonte.db"));
        const QString c = caminho(QStringLiteral("grande-fonte.bin"));
        {
            QFile fonte(f);
            QVERIFY(fonte.open(QIODevice::WriteOnly));
            // One half compresses and the other does not. At 2 MiB a block, 48 writes make the 96
            // MiB.
            const QByteArray bloco = texto(1 << 20) + aleatorios(1 << 20, 17);
            for (int i = 0; i < 48; ++i)
                QCOMPARE(fonte.write(bloco), bloco.size());
        }
        QString erro;
        bool ok = false;
        const qint64 crescimento
            = MedidaTeste::crescimentoDoPico([&] { ok = BackupNuvem::cifrarArquivo(f, c, kChave, &erro); });
        qInfo("pico de memória: +%lld MB", crescimento / (1024 * 1024));
        QVERIFY2(ok, qPrintable(erro));
        const QString d = caminho(QStringLiteral("grande-volta.db"));
        QVERIFY2(BackupNuvem::decifrarArquivo(c, d, kChave, &erro), qPrintable(erro));
        QCOMPARE(QFileInfo(d).size(), QFileInfo(f).size());
        // Digests and sizes stand in for a byte comparison, which would need both files in memory.
        QCOMPARE(BackupNuvem::sha256DoArquivo(d), BackupNuvem::sha256DoArquivo(f));
        for (const QString& x : { f, c, d })
            QFile::remove(x);
        QVERIFY2(crescimento < 32 * 1024 * 1024, qPrintable(QString::number(crescimento)));
    }

    // Told to stop between its blocks, the writer stops there and leaves no
    // file; it is told how far it has come.
    void escritorParado()
    {
        const QString f = caminho(QStringLiteral("parar.db"));
        const QString c = caminho(QStringLiteral("parar.bin"));
        QVERIFY(gravar(f, aleatorios(1 << 20, 19)));
        QList<qint64> feitos;
        QString erro;
        // The callback returns whether to go on. For 1048576 bytes it agrees at 0 and at 262144
        // and refuses at 524288, so three calls are recorded. A wrong total would stop the writer
        // at the first call and leave only the 0.
        QVERIFY(
            !BackupNuvem::cifrarArquivo(f, c, kChave, &erro, nullptr, [&feitos](qint64 feito, qint64 total) {
                feitos << feito;
                return total == (1 << 20) && feito < total / 2;
            }));
        QCOMPARE(feitos, (QList<qint64> { 0, 256 * 1024, 512 * 1024 }));
        // A stop gives the plain message, without the system's reason that a failed write adds in
        // gravacaoQueFalhaNoMeio.
        QCOMPARE(erro, QStringLiteral("Não foi possível criar o arquivo do backup."));
        QVERIFY(!QFile::exists(c));
        QCOMPARE(
            QDir(caminho(QString())).entryList({ QStringLiteral("parar.bin*") }, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // The piece boundary: the compressed form's size decides the pieces.
    void limiteDoPedaco_data()
    {
        QTest::addColumn<int>("compactado");
        QTest::addColumn<QList<int>>("pedacos");
        // Sealed sizes expected for each compressed size. 65537 leaves one byte for a second
        // piece, 1 + 17 = 18; 131072 fills two pieces and must not bring an empty third.
        QTest::newRow("65536") << 65536 << QList<int> { kSelado };
        QTest::newRow("65537") << 65537 << QList<int> { kSelado, 18 };
        QTest::newRow("131072") << 131072 << QList<int> { kSelado, kSelado };
    }
    void limiteDoPedaco()
    {
        QFETCH(int, compactado);
        QFETCH(QList<int>, pedacos);
        const QByteArray fonte = comCompactadoDe(compactado);
        // An empty source means comCompactadoDe found no length with the wanted size, so the case
        // could not be set up.
        QVERIFY(!fonte.isEmpty());
        const QString f = caminho(QStringLiteral("limite.db"));
        const QString c = caminho(QStringLiteral("limite.bin"));
        QVERIFY(gravar(f, fonte));
        QVERIFY(BackupNuvem::cifrarArquivo(f, c, kChave));
        const QByteArray arquivo = ler(c);
        QList<AbridorBackupTeste::Pedaco> lidos;
        QVERIFY(AbridorBackupTeste::abrirArquivo(arquivo, kChave, &lidos));
        QList<int> tamanhos;
        for (const AbridorBackupTeste::Pedaco& p : lidos)
            tamanhos << p.tamanho;
        QCOMPARE(tamanhos, pedacos);
        QCOMPARE(lidos.last().tag, crypto_secretstream_xchacha20poly1305_TAG_FINAL);
        // The 32 bytes of magic and header come before the pieces: the 65537 row gives 32 + 65553
        // + 18 = 65603.
        QCOMPARE(arquivo.size(), 32 + std::accumulate(pedacos.begin(), pedacos.end(), 0));

        // One more byte after a full last piece is a piece too many; after a
        // short one it joins that piece, which then does not open.
        const QString mais = caminho(QStringLiteral("limite-mais.bin"));
        QVERIFY(gravar(mais, arquivo + QByteArray(1, '\0')));
        QString erro;
        QVERIFY(!BackupNuvem::decifrarArquivo(mais, caminho(QStringLiteral("limite.out")), kChave, &erro));
        // In the 65537 row the last piece grows from 18 to 19 bytes and fails authentication,
        // while in the other rows the extra byte follows a complete final piece; hence the two
        // messages.
        QCOMPARE(erro,
            pedacos.last() == kSelado
                ? QStringLiteral("O backup está incompleto.")
                : QStringLiteral("O backup está corrompido ou a chave não corresponde."));
    }

    void leitorRecusa_data()
    {
        const QByteArray bom = ler(cifrado);
        const QString corrompido = QStringLiteral("O backup está corrompido ou a chave não corresponde.");
        const QString incompleto = QStringLiteral("O backup está incompleto.");
        const QString naoE = QStringLiteral("O arquivo não é um backup do Orvela.");
        // The first two pieces trade places. Both are full, so the boundaries stay where they were
        // and only the order is wrong.
        QByteArray trocados = bom.left(32) + bom.mid(32 + kSelado, kSelado) + bom.mid(32, kSelado)
            + bom.mid(32 + 2 * kSelado);
        QByteArray semOSegundo = bom.left(32 + kSelado) + bom.mid(32 + 2 * kSelado);
        QByteArray magicaAlterada = bom;
        magicaAlterada[7] = '2';
        QByteArray cabecalhoAlterado = bom;
        // Byte 10 lies in the 24-byte header, after the magic. The file is still recognised, but
        // the state built from the header differs and the first piece does not open.
        cabecalhoAlterado[10] = char(cabecalhoAlterado[10] ^ 0x40);

        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QByteArray>("chave");
        QTest::addColumn<QString>("erro");
        QTest::newRow("vazio") << QByteArray() << kChave << naoE;
        // One byte short of magic plus header, so it is not taken for a backup; with all 32 bytes
        // and no piece, two rows further on, it is an incomplete one.
        QTest::newRow("31 bytes") << bom.left(31) << kChave << naoE;
        QTest::newRow("outra mágica") << magicaAlterada << kChave << naoE;
        QTest::newRow("só cabeçalho") << bom.left(32) << kChave << incompleto;
        QTest::newRow("cabeçalho alterado") << cabecalhoAlterado << kChave << corrompido;
        QTest::newRow("outra chave") << bom << QByteArray(32, 'E') << corrompido;
        // Cut exactly between pieces: what remains opens, but the final tag is missing, so the
        // file is incomplete. In the next two rows the cut falls inside a piece, which then fails
        // authentication and counts as corrupted.
        QTest::newRow("cortado após um pedaço") << bom.left(32 + kSelado) << kChave << incompleto;
        QTest::newRow("cortado no último pedaço") << bom.chopped(1) << kChave << corrompido;
        QTest::newRow("cortado no primeiro pedaço") << bom.left(32 + 100) << kChave << corrompido;
        QTest::newRow("pedaços trocados") << trocados << kChave << corrompido;
        QTest::newRow("pedaço a menos") << semOSegundo << kChave << corrompido;
        // Offset 40000 falls in the first piece, which covers bytes 32 to 65584.
        QTest::newRow("um bit alterado no meio")
            << QByteArray(bom).replace(40000, 1, QByteArray(1, char(bom[40000] ^ 1))) << kChave << corrompido;
        // The stream is exactly one full piece and carries the final tag, so the second sealed
        // piece starts where the file should have ended.
        QTest::newRow("bytes após o pedaço final")
            << escreverAqui(aleatorios(kPedaco, 5), kChave) + bom.mid(32, kSelado) << kChave << incompleto;
        QTest::newRow("chave curta") << bom << QByteArray(31, 'D')
                                     << QStringLiteral("Chave de backup inválida.");
        // The explicit length is needed because the literal begins with a zero byte, where an
        // ordinary string conversion would stop. The pieces open correctly, so the refusal comes
        // from the decompression step.
        QTest::newRow("não descompacta")
            << escreverAqui(QByteArray("\x00\x00\x10\x00lixo que não é zlib", 23), kChave) << kChave
            << QStringLiteral("Não foi possível descompactar o backup.");
        // The zlib stream of abc is complete and valid; the refusal is for the bytes left over
        // after it.
        QTest::newRow("bytes após o fim do fluxo compactado") << escreverAqui(zlibAqui("abc") + "resto",
            kChave) << kChave << QStringLiteral("Não foi possível descompactar o backup.");
        // The real prefix is dropped and replaced by one that declares 4294967295 bytes, while the
        // data inflates to 3.
        QTest::newRow("tamanho declarado absurdo")
            << escreverAqui(QByteArray("\xff\xff\xff\xff") + zlibAqui("abc").mid(4), kChave) << kChave
            << QStringLiteral("Não foi possível descompactar o backup.");
    }
    void leitorRecusa()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(QByteArray, chave);
        QFETCH(QString, erro);
        const QString arq = caminho(QStringLiteral("recusado.bin"));
        const QString destino = caminho(QStringLiteral("recusado.db"));
        QVERIFY(gravar(arq, arquivo));
        QString obtido;
        QVERIFY(!BackupNuvem::decifrarArquivo(arq, destino, chave, &obtido));
        QCOMPARE(obtido, erro);
        // Some rows fail only after earlier pieces have opened, so this also shows that partly
        // restored data does not stay at the destination.
        QVERIFY(!QFile::exists(destino));
    }

    // Takes each side in turn: a source that does not exist, then a good source with a destination
    // whose folder does not exist. The messages tell reading from writing.
    void leitorSemArquivo()
    {
        QString erro;
        QVERIFY(!BackupNuvem::decifrarArquivo(
            caminho(QStringLiteral("nao-existe.bin")), caminho(QStringLiteral("x.db")), kChave, &erro));
        QCOMPARE(erro, QStringLiteral("Não foi possível ler o arquivo do backup."));
        QVERIFY(
            !BackupNuvem::decifrarArquivo(cifrado, caminho(QStringLiteral("sem-pasta/x.db")), kChave, &erro));
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar o banco restaurado."));
    }

    void escritorRecusa_data()
    {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QByteArray>("chave");
        QTest::addColumn<QString>("erro");
        QTest::newRow("chave curta") << banco << caminho(QStringLiteral("e.bin")) << QByteArray(16, 'D')
                                     << QStringLiteral("Chave de backup inválida.");
        QTest::newRow("chave vazia") << banco << caminho(QStringLiteral("e.bin")) << QByteArray()
                                     << QStringLiteral("Chave de backup inválida.");
        QTest::newRow("sem origem") << caminho(QStringLiteral("nao-existe.db"))
                                    << caminho(QStringLiteral("e.bin")) << kChave
                                    << QStringLiteral("Não foi possível ler o banco para o backup.");
        // This function only names vazio.db; escritorRecusa creates it before calling the writer.
        // An empty source gets the same message as an unreadable one.
        QTest::newRow("origem vazia")
            << caminho(QStringLiteral("vazio.db")) << caminho(QStringLiteral("e.bin")) << kChave
            << QStringLiteral("Não foi possível ler o banco para o backup.");
        // caminho with an empty name is the folder itself.
        QTest::newRow("origem é pasta") << caminho(QString()) << caminho(QStringLiteral("e.bin")) << kChave
                                        << QStringLiteral("Não foi possível ler o banco para o backup.");
        QTest::newRow("destino sem pasta") << banco << caminho(QStringLiteral("sem-pasta/e.bin")) << kChave
                                           << QStringLiteral("Não foi possível criar o arquivo do backup.");
    }
    void escritorRecusa()
    {
        QVERIFY(gravar(caminho(QStringLiteral("vazio.db")), QByteArray()));
        QFETCH(QString, origem);
        QFETCH(QString, destino);
        QFETCH(QByteArray, chave);
        QFETCH(QString, erro);
        QString obtido;
        QVERIFY(!BackupNuvem::cifrarArquivo(origem, destino, chave, &obtido));
        QCOMPARE(obtido, erro);
        // The rows share e.bin as destination or name a folder that does not exist, so a file left
        // by one refusal would also show up in the next row.
        QVERIFY(!QFile::exists(destino));
    }

    // A disk that fills up half-way: the failure is reported and nothing is
    // left at the destination, neither by the writer nor by the reader. The
    // writer gives the system's reason, and says that the disk is full when
    // that disk has no room left; a file refused its growth while the disk
    // has room is not told so.
    void gravacaoQueFalhaNoMeio_data()
    {
        QTest::addColumn<bool>("cheio");
        QTest::newRow("disco com espaço") << false;
        QTest::newRow("disco sem espaço") << true;
    }
    void gravacaoQueFalhaNoMeio()
    {
        QFETCH(bool, cheio);
        // The replaced measure would otherwise outlast this row. The guard removes it even when a
        // failing check returns early.
        const auto medidaDeVolta = qScopeGuard([] { EspacoEmDisco::definirMedida({}); });
        // Reports zero free bytes without filling a disk; the write failure itself comes from the
        // size limit in both rows.
        if (cheio)
            EspacoEmDisco::definirMedida([](const QString&) { return qint64(0); });
        const QString c = caminho(QStringLiteral("cheio.bin"));
        const QString d = caminho(QStringLiteral("cheio.db"));
        // Read before the limit is in force. Half of it stops the writer half-way, and the reader
        // too, since the source is larger than its backup.
        const qint64 tamanhoCifrado = QFileInfo(cifrado).size();
        QString erroEscrita;
        QString erroLeitura;
        bool escreveu = true;
        bool leu = true;
        {
            // The inner block ends the limit before any check runs, so reporting a failure is not
            // restricted by it; the results wait in locals.
            LimiteDeArquivo limite(rlim_t(tamanhoCifrado / 2));
            escreveu = BackupNuvem::cifrarArquivo(banco, c, kChave, &erroEscrita);
            leu = BackupNuvem::decifrarArquivo(cifrado, d, kChave, &erroLeitura);
        }
        QVERIFY(!escreveu);
        QVERIFY2(erroEscrita.startsWith(QStringLiteral("Não foi possível criar o arquivo do backup: ")),
            qPrintable(erroEscrita));
        QVERIFY2(erroEscrita.contains(qt_error_string(EFBIG)), qPrintable(erroEscrita));
        // Compares presence with the flag, so the sentence must appear when the disk reports no
        // room and must be absent when it has some.
        QCOMPARE(erroEscrita.contains(QStringLiteral("o disco da pasta %1 está cheio (")
                                          .arg(QDir::toNativeSeparators(QFileInfo(c).absolutePath()))),
            cheio);
        QVERIFY(!QFile::exists(c));
        QVERIFY(!leu);
        QCOMPARE(erroLeitura, QStringLiteral("Não foi possível gravar o banco restaurado."));
        QVERIFY(!QFile::exists(d));
        // The pattern covers both destinations and any name that continues theirs, hidden files
        // included.
        QCOMPARE(
            QDir(caminho(QString())).entryList({ QStringLiteral("cheio.*") }, QDir::Files | QDir::Hidden),
            QStringList());
    }

    void resumo_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("texto") << texto(100000);
    }
    void resumo()
    {
        QFETCH(QByteArray, conteudo);
        const QString f = caminho(QStringLiteral("resumo.bin"));
        QVERIFY(gravar(f, conteudo));
        unsigned char h[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(
            h, reinterpret_cast<const unsigned char*>(conteudo.constData()), quint64(conteudo.size()));
        // The expected digest comes from libsodium rather than Qt, and has to match in lowercase
        // hexadecimal.
        QCOMPARE(BackupNuvem::sha256DoArquivo(f),
            QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(h), sizeof h).toHex()));
        // A file that cannot be read gives an empty string, which differs from an empty file: that
        // one has a digest, as the first row checks.
        QVERIFY(BackupNuvem::sha256DoArquivo(caminho(QStringLiteral("nao-existe"))).isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteArquivoBackup)
#include "tst_arquivobackup.moc"
