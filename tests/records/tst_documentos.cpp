/*
 * Checks how documents get a file name, how they are handed to the desktop through a temporary
 * folder, and how images are shrunk and rewritten. Tests that open a file register a DesktopTeste
 * object as the handler of "file" URLs, look at the requests it recorded, and inspect the files on
 * disk. They share the temporary folder, which cleanup() empties after each row, so every test
 * starts without leftovers. The handler is also shared by the whole process and has to be removed
 * before its object goes out of scope.
 */
#include "support/AmbienteTeste.h"
#include "support/DesktopTeste.h"

#include "records/Documentos.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>

namespace {

// Encodes in memory, without a file. The result of save() is not looked at: with a format Qt
// cannot write the array comes back empty, and the test using it fails later on.
QByteArray codificar(const QImage& imagem, const char* formato)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, formato);
    return bytes;
}

// A new QImage has undefined pixels, hence the fill. The format decides whether the transparency
// of the colour is kept: ARGB32 keeps it, RGB32 does not.
QImage imagem(int largura, int altura, QImage::Format formato, QColor cor)
{
    QImage i(largura, altura, formato);
    i.fill(cor);
    return i;
}

// Exactly `dono` for the owner, nothing for group and others.
bool soDoDono(QFile::Permissions p, QFile::Permissions dono)
{
    // The owner's bits must match exactly, and a single bit for anyone else is too much: 0600
    // passes for read and write, 0644 fails by its group bit, 0700 by the extra execute bit. Qt
    // may also report flags for the current user (ReadUser and the like), which these masks leave
    // out.
    const QFile::Permissions todosDoDono = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions outros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (p & todosDoDono) == dono && !(p & outros);
}

} // namespace

// The class has a slot called limparPastaTemporaria() too, so the function under test must be
// written with its Documentos:: prefix. Without it the name would mean the slot.
class TesteDocumentos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, also when a check failed
    // halfway.
    void cleanup() { Documentos::limparPastaTemporaria(); }

    void nomeSeguro_data()
    {
        // The rows pin down the order of the rules: forbidden characters become underscores, then
        // the ends are trimmed, then a name with nothing usable left becomes "documento".
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("comum") << "Laudo março.pdf"
                               << "Laudo março.pdf";
        QTest::newRow("barras") << "a/b\\c.txt"
                                << "a_b_c.txt";
        // Only the separators are replaced. The dots may stay, since without a slash they no
        // longer lead anywhere.
        QTest::newRow("subir pastas") << "../../etc/passwd"
                                      << ".._.._etc_passwd";
        QTest::newRow("caminho absoluto") << "/tmp/x"
                                          << "_tmp_x";
        QTest::newRow("proibidos") << "a:b*c?d\"e<f>g|h"
                                   << "a_b_c_d_e_f_g_h";
        // The NUL is added as a QChar because a string literal would end there. Each character
        // gives its own underscore, so the two neighbours give "__".
        QTest::newRow("controle") << QString("a\tb\nc") + QChar(0) + QChar(0x1f) + "d"
                                  << "a_b_c__d";
        // DEL is expected to stay: the replaced control characters are those below the blank.
        QTest::newRow("DEL e acentos ficam") << QString("ç") + QChar(0x7f) << QString("ç") + QChar(0x7f);
        QTest::newRow("espaços nas pontas") << "   nota.txt  "
                                            << "nota.txt";
        QTest::newRow("vazio") << ""
                               << "documento";
        QTest::newRow("só espaços") << "    "
                                    << "documento";
        // "." and ".." contain no forbidden character but name folders, so they need a rule of
        // their own.
        QTest::newRow("ponto") << "."
                               << "documento";
        QTest::newRow("dois pontos") << ".."
                                     << "documento";
        // The comparison with ".." has to come after the trimming, or this name would slip through
        // and end up as "..".
        QTest::newRow("dois pontos com espaços") << " .. "
                                                 << "documento";
        QTest::newRow("oculto") << ".bashrc"
                                << ".bashrc";
        QTest::newRow("só proibidos") << "///"
                                      << "___";
        // Shows that replacing comes before trimming. Tab and line break count as white space, so
        // trimming first would give "nota".
        QTest::newRow("controle nas pontas") << "\tnota\n"
                                             << "_nota_";
    }
    void nomeSeguro()
    {
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        QCOMPARE(Documentos::nomeSeguro(nome), esperado);
    }

    // Names past what a file system takes (255 bytes of UTF-8) lose the end
    // of their variable part, at a whole character, and keep the rest.
    void nomeLongo_data()
    {
        // The name comes in three parts, and only the middle one is normally shortened. The limit
        // counts bytes while the strings count UTF-16 units, hence the rows with letters of
        // different widths.
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("variavel");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<QString>("esperado");
        const QString antes = QStringLiteral("A - ");
        const QString depois = QStringLiteral(" - x.pdf");
        // The ellipsis takes 3 bytes in UTF-8, which is why a cut name has 3 bytes less for its
        // variable part.
        const QString fim = QString(QChar(0x2026)) + depois;
        // 255 - 4 - 8 = 243 bytes for the variable part whole, 240 once cut.
        QTest::newRow("cabe inteiro")
            << antes << QString(243, 'b') << depois << antes + QString(243, 'b') + depois;
        // One byte too many costs four letters, as the ellipsis needs room: 4 + 240 + 3 + 8 = 255.
        QTest::newRow("um byte a mais")
            << antes << QString(244, 'b') << depois << antes + QString(240, 'b') + fim;
        // 120 letters of 2 bytes fill the 240 exactly.
        QTest::newRow("dois bytes por letra")
            << antes << QString(300, QChar(0xE7)) << depois << antes + QString(120, QChar(0xE7)) + fim;
        // Stands for two UTF-16 units and four bytes. "a" and 59 of them make 237 bytes, and one
        // more would make 241. Cutting inside one would leave half a surrogate pair.
        const QString emoji = QStringLiteral("😀");
        QTest::newRow("emoji, quatro bytes")
            << antes << "a" + emoji.repeated(100) << depois << antes + "a" + emoji.repeated(59) + fim;
        // "e" + U+0301: three bytes. At 240 bytes a bare "e" would fit without
        // its accent.
        const QString eAgudo = QStringLiteral("e\u0301");
        // 2 + 79 * 3 = 239 bytes, so one byte stays unused rather than parting a letter from its
        // accent.
        QTest::newRow("acento que se combina")
            << antes << "ab" + eAgudo.repeated(100) << depois << antes + "ab" + eAgudo.repeated(79) + fim;
        // The slash becomes an underscore of the same size, so 80 groups of 3 bytes fit.
        QTest::newRow("proibidos no meio") << antes << QStringLiteral("a/b").repeated(100) << depois
                                           << antes + QStringLiteral("a_b").repeated(80) + fim;
        // With nothing in the middle to shorten, the first part gives way: 255 - 4 for ".pdf" - 3
        // for the ellipsis = 248.
        QTest::newRow("sem parte variável") << QString(300, 'c') << QString() << QStringLiteral(".pdf")
                                            << QString(248, 'c') + QChar(0x2026) + QStringLiteral(".pdf");
    }
    void nomeLongo()
    {
        QFETCH(QString, antes);
        QFETCH(QString, variavel);
        QFETCH(QString, depois);
        QFETCH(QString, esperado);
        const QString nome = Documentos::nomeSeguro(antes, variavel, depois);
        QCOMPARE(nome, esperado);
        // Measured in UTF-8 bytes, as file systems do. size() on the QString would let 255
        // accented letters through, which take 510 bytes.
        QVERIFY(nome.toUtf8().size() <= 255);
        // A name already cut goes through the rule unchanged.
        QCOMPARE(Documentos::nomeSeguro(nome), nome);
    }

    void nomeLongoInteiro_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        const QString r = QString(QChar(0x2026));
        // 251 + 4 = 255, the longest name that passes untouched.
        QTest::newRow("cabe") << QString(251, 'b') + ".pdf" << QString(251, 'b') + ".pdf";
        // With a single argument the extension plays the part of the fixed end: 248 + 3 + 4 = 255.
        QTest::newRow("mantém a extensão") << QString(300, 'b') + ".pdf" << QString(248, 'b') + r + ".pdf";
        QTest::newRow("sem extensão") << QString(300, 'b') << QString(252, 'b') + r;
        // What follows the dot is longer than a whole name may be, so it cannot be kept as an
        // extension and the name is cut as one piece: 2 + 250 + 3 = 255.
        QTest::newRow("extensão sem lugar") << "a." + QString(300, 'b') << "a." + QString(250, 'b') + r;
        // Trimming must come before the cut, otherwise the blanks at the end would count as part
        // of the extension and take up room.
        QTest::newRow("espaços nas pontas")
            << "  " + QString(300, 'b') + ".pdf  " << QString(248, 'b') + r + ".pdf";
    }
    void nomeLongoInteiro()
    {
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        QCOMPARE(Documentos::nomeSeguro(nome), esperado);
    }

    // The file of a long name is written and handed to the desktop.
    void abrirNomeLongo()
    {
        DesktopTeste desktop;
        // From here on QDesktopServices::openUrl() calls the slot "abrir" of this object for file
        // URLs, and no real program starts. The slot is found by name, so renaming it breaks this
        // without a compiler error.
        QDesktopServices::setUrlHandler("file", &desktop, "abrir");
        QString erro;
        // "Conceição " has 10 characters and 12 bytes, so 40 repetitions give 480 bytes, well past
        // the limit.
        const bool ok = Documentos::abrirComProgramaPadrao(
            QStringLiteral("Laudo - %1.pdf").arg(QStringLiteral("Conceição ").repeated(40)), "x", &erro);
        // Removed before the first check, because a failing check returns at once and would leave
        // the handler pointing to a destroyed object.
        QDesktopServices::unsetUrlHandler("file");
        QVERIFY2(ok, qPrintable(erro));
        // Also guards the call to first() below, which must not be made on an empty list.
        QCOMPARE(desktop.pedidos.size(), 1);
        const QFileInfo arquivo(desktop.pedidos.first().toLocalFile());
        QVERIFY(arquivo.exists());
        QVERIFY(arquivo.fileName().startsWith(QStringLiteral("Laudo - Conceição ")));
        QVERIFY(arquivo.fileName().endsWith(QStringLiteral("….pdf")));
    }

    void limparPastaTemporaria()
    {
        Documentos::limparPastaTemporaria(); // missing: nothing happens
        // Two levels with a file at the bottom: a plain rmdir would fail on this, so the emptying
        // has to be recursive.
        QVERIFY(QDir().mkpath(Documentos::pastaTemporaria() + "/abc/def"));
        QFile f(Documentos::pastaTemporaria() + "/abc/def/x.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Documentos::limparPastaTemporaria();
        QVERIFY(!QFileInfo::exists(Documentos::pastaTemporaria()));
    }

    // Another user may put a link at the folder's name: nothing is written
    // through it, and emptying the folder leaves what is behind it alone.
    void pastaTrocadaPorLigacao()
    {
        const QString alvo = AmbienteTeste::raiz() + QStringLiteral("/alheia");
        QVERIFY(QDir().mkpath(alvo));
        // Serves as the witness: it must still be there, and alone, at the end.
        QFile guardado(alvo + QStringLiteral("/importante.txt"));
        QVERIFY(guardado.open(QIODevice::WriteOnly));
        guardado.close();
        // The name has to be free, since QFile::link() does not replace something that exists.
        Documentos::limparPastaTemporaria();
        QVERIFY(QFile::link(alvo, Documentos::pastaTemporaria()));

        DesktopTeste desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "abrir");
        QString erro;
        const bool ok = Documentos::abrirComProgramaPadrao(QStringLiteral("a.txt"), "x", &erro);
        QDesktopServices::unsetUrlHandler("file");
        // Called on purpose while the link may still be in place. Following it would delete the
        // file in the other folder.
        Documentos::limparPastaTemporaria();
        // Listed after both the opening and the emptying, so one look shows whether either of them
        // reached through the link.
        const QStringList dentro = QDir(alvo).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Removes the link itself, not what it points to, in case it is still there. This happens
        // before the checks so that a failure does not leave it for the next test.
        QFile::remove(Documentos::pastaTemporaria());

        QVERIFY(!ok);
        QCOMPARE(erro, QStringLiteral("Não foi possível preparar o arquivo para abrir."));
        QVERIFY(desktop.pedidos.isEmpty());
        QCOMPARE(dentro, QStringList { QStringLiteral("importante.txt") });
    }

    void abrirComProgramaPadrao_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("comum") << "recibo.pdf"
                               << "recibo.pdf";
        // The slashes are gone before the path is put together, so the file ends up inside its own
        // folder under an odd but harmless name.
        QTest::newRow("tenta sair da pasta") << "../../fora.txt"
                                             << ".._.._fora.txt";
        QTest::newRow("pasta acima") << ".."
                                     << "documento";
    }
    void abrirComProgramaPadrao()
    {
        QFETCH(QString, nome);
        QFETCH(QString, gravado);
        DesktopTeste desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "abrir");
        const QByteArray conteudo("conteúdo do paciente");
        QString erro;
        // The same name is opened twice on purpose. The second copy must not overwrite the first,
        // which a program may still have open.
        const bool ok1 = Documentos::abrirComProgramaPadrao(nome, conteudo, &erro);
        const bool ok2 = Documentos::abrirComProgramaPadrao(nome, conteudo, &erro);
        QDesktopServices::unsetUrlHandler("file");
        QVERIFY2(ok1 && ok2, qPrintable(erro));
        QCOMPARE(desktop.pedidos.size(), 2);

        // Resolved to its canonical form, as is the path compared with it below. The two would
        // differ as text if the temporary folder were reached through a link.
        const QString base = QDir(Documentos::pastaTemporaria()).canonicalPath();
        QStringList pastas;
        for (const QUrl& url : desktop.pedidos) {
            const QFileInfo arquivo(url.toLocalFile());
            QCOMPARE(arquivo.fileName(), gravado);
            // Goes up two levels: for base/1f/recibo.pdf, absolutePath() gives base/1f, and the
            // canonicalPath() of that entry is the folder holding it, base.
            QCOMPARE(QFileInfo(arquivo.absolutePath()).canonicalPath(), base);
            // The folder name has to read as a base-16 number. toULongLong() reports through this
            // flag whether all of it did.
            bool hex = false;
            arquivo.dir().dirName().toULongLong(&hex, 16);
            QVERIFY2(hex, qPrintable(arquivo.dir().dirName()));
            pastas << arquivo.absolutePath();
            QFile f(arquivo.filePath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), conteudo);
            // The copy is the patient's document in the clear, so no other account on the computer
            // may read it (0600) or even enter its folder (0700).
            QVERIFY(soDoDono(arquivo.permissions(), QFile::ReadOwner | QFile::WriteOwner));
            QVERIFY(soDoDono(QFileInfo(arquivo.absolutePath()).permissions(),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QVERIFY(pastas.at(0) != pastas.at(1)); // each opening gets a folder of its own
        // Nothing may lie directly in the shared folder: every file belongs in a subfolder.
        QCOMPARE(QDir(base).entryList(QDir::Files).size(), 0);
    }

    void abrirSemProgramaOuSemPasta()
    {
        // The offscreen desktop opens nothing.
        QString erro;
        // No handler is registered here, so the request goes to the platform itself. The file is
        // written first and the failure comes only on opening, which is why a copy has to be
        // removed.
        QVERIFY(!Documentos::abrirComProgramaPadrao("a.txt", "x", &erro));
        QCOMPARE(erro, QStringLiteral("Não há um programa instalado para abrir este tipo de arquivo."));
        // The error pointer is optional, and a failure without one must not crash.
        QVERIFY(!Documentos::abrirComProgramaPadrao("a.txt", "x", nullptr));
        // The copy nobody opened does not stay behind.
        QVERIFY(
            QDir(Documentos::pastaTemporaria()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

        // Something that is not a folder stands where the folder should be.
        Documentos::limparPastaTemporaria();
        // An ordinary file blocks the creation of a folder with the same name. This failure
        // happens before anything is written, so it has another message and no request reaches the
        // desktop.
        QFile tampao(Documentos::pastaTemporaria());
        QVERIFY(tampao.open(QIODevice::WriteOnly));
        tampao.close();
        DesktopTeste desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "abrir");
        const bool ok = Documentos::abrirComProgramaPadrao("a.txt", "x", &erro);
        QDesktopServices::unsetUrlHandler("file");
        // Taken away before the checks, so that a failing one does not leave the obstacle in the
        // way of later tests.
        QFile::remove(Documentos::pastaTemporaria());
        QVERIFY(!ok);
        QCOMPARE(erro, QStringLiteral("Não foi possível preparar o arquivo para abrir."));
        QVERIFY(desktop.pedidos.isEmpty());
    }

    void reduzirImagem_data()
    {
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QString>("extensao");
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<QByteArray>("formato");
        QTest::addColumn<bool>("alfa");
        // Alpha 100 of 255 makes it truly translucent, so the loss or survival of transparency can
        // be seen in the output.
        const QImage transparente = imagem(30, 20, QImage::Format_ARGB32, QColor(255, 0, 0, 100));
        QTest::newRow("png pequeno com alfa")
            << codificar(transparente, "PNG") << "png" << QSize(30, 20) << QByteArray("png") << true;
        // The extension given decides the output format, not the format of the data. JPEG has no
        // alpha channel, so the transparency is lost.
        QTest::newRow("png declarado jpg")
            << codificar(transparente, "PNG") << "jpg" << QSize(30, 20) << QByteArray("jpeg") << false;
        // In the other direction the PNG has an alpha channel even though the source had none.
        QTest::newRow("jpeg declarado png")
            << codificar(imagem(10, 10, QImage::Format_RGB32, Qt::blue), "JPG") << "png" << QSize(10, 10)
            << QByteArray("png") << true;
        // The longer side comes down to 2000 and the other follows: 1000 * 2000 / 3000 = 666.67,
        // cut to 666.
        QTest::newRow("largo demais") << codificar(imagem(3000, 1000, QImage::Format_RGB32, Qt::green), "JPG")
                                      << "jpg" << QSize(2000, 666) << QByteArray("jpeg") << false;
        // Height is limited in the same way: 500 * 2000 / 2500 = 400. The row also covers the
        // spelling "jpeg".
        QTest::newRow("alto demais") << codificar(imagem(500, 2500, QImage::Format_RGB32, Qt::green), "PNG")
                                     << "jpeg" << QSize(400, 2000) << QByteArray("jpeg") << false;
        // The limit itself is allowed, so this size must come out unchanged.
        QTest::newRow("no limite") << codificar(imagem(2000, 2000, QImage::Format_RGB32, Qt::gray), "PNG")
                                   << "png" << QSize(2000, 2000) << QByteArray("png") << true;
    }
    void reduzirImagem()
    {
        QFETCH(QByteArray, dados);
        QFETCH(QString, extensao);
        QFETCH(QSize, tamanho);
        QFETCH(QByteArray, formato);
        QFETCH(bool, alfa);
        QString erro;
        const QByteArray saida = Documentos::reduzirImagem(dados, extensao, &erro);
        QVERIFY2(!saida.isEmpty(), qPrintable(erro));
        QBuffer buffer;
        buffer.setData(saida);
        // Neither a format nor a file name is given, so the reader recognises the format from the
        // bytes alone. It also opens the buffer, which is still closed here.
        QImageReader leitor(&buffer);
        QCOMPARE(leitor.format(), formato);
        const QImage lida = leitor.read();
        QCOMPARE(lida.size(), tamanho);
        QCOMPARE(lida.hasAlphaChannel(), alfa);
    }

    void reduzirImagemApagaMetadados()
    {
        QImage comTexto = imagem(8, 8, QImage::Format_RGB32, Qt::red);
        comTexto.setText("Author", "Paciente Fulano");
        comTexto.setText("Comment", "GPS -23.5,-46.6");
        const QByteArray original = codificar(comTexto, "PNG");
        // Makes sure the name is in the input as readable bytes. Otherwise its absence from the
        // output would prove nothing.
        QVERIFY(original.contains("Fulano"));
        // Both formats can carry text, each in its own way, so each is checked.
        for (const QString& ext : { QStringLiteral("png"), QStringLiteral("jpg") }) {
            const QByteArray saida = Documentos::reduzirImagem(original, ext);
            QVERIFY(!saida.isEmpty());
            QVERIFY(!saida.contains("Fulano"));
            // Complements the byte search above, which would miss text stored in compressed form.
            QVERIFY(QImage::fromData(saida).textKeys().isEmpty());
        }
    }

    void reduzirImagemIlegivel_data()
    {
        QTest::addColumn<QByteArray>("dados");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("texto") << QByteArray("isto não é uma imagem");
        QByteArray cortado = codificar(imagem(50, 50, QImage::Format_RGB32, Qt::red), "PNG");
        // 20 bytes cover the signature and the start of the first chunk up to the width. It is
        // recognised as PNG but cannot be decoded, unlike the text row, which is no image at all.
        QTest::newRow("png cortado") << cortado.left(20);
        // The length is given explicitly so that the array holds just the 8 signature bytes.
        QByteArray cabecalho("\x89PNG\r\n\x1a\n", 8);
        QTest::newRow("só o cabeçalho png") << cabecalho;
    }
    void reduzirImagemIlegivel()
    {
        QFETCH(QByteArray, dados);
        QString erro;
        // As with a successful call, the result alone tells the outcome: empty means failure, and
        // the message explains it.
        QVERIFY(Documentos::reduzirImagem(dados, "png", &erro).isEmpty());
        QCOMPARE(erro,
            QStringLiteral("A imagem não pôde ser lida (arquivo danificado ou formato diferente da "
                           "extensão)."));
    }
};

ORVELA_TESTE_MAIN(TesteDocumentos)
#include "tst_documentos.moc"
