// The recovery key text as printed and as people type it back.
#include "support/AmbienteTeste.h"

#include "backup/ChaveRecuperacao.h"

namespace {

// Gives the same 32 bytes on each call: 11, 48, 85 and so on, wrapping modulo 256 (i = 7 gives
// 270, stored as 14). Because 37 is odd, no byte repeats, so a swapped or dropped one shows. The
// printed text starts with 1 and ends with 0, so the rows that replace those symbols really change
// it.
QByteArray chaveExemplo()
{
    QByteArray k;
    for (int i = 0; i < 32; ++i)
        k += char(i * 37 + 11);
    return k;
}

} // namespace

class TesteChaveRecuperacao : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codificar_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nada") << QByteArray() << QString();
        // Bits are taken five at a time from the top and the tail is filled with zeros: 0xff gives
        // 11111 and 11100, values 31 and 28, printed Z and W.
        QTest::newRow("um byte") << QByteArray("\xff", 1) << QStringLiteral("ZW");
        // These 40 bits split into the values 0 to 7 in order. The explicit length is needed
        // because the data starts with a zero byte, where a plain C string would end.
        QTest::newRow("cinco bytes") << QByteArray("\x00\x44\x32\x14\xc7", 5) << QStringLiteral("0123-4567");
        QTest::newRow("zeros") << QByteArray(
            32, '\0') << QStringLiteral("0000-0000-0000-0000-0000-0000-0000-0000-0000-0000-0000-0000-0000");
        QTest::newRow("uns") << QByteArray(
            32, '\xff') << QStringLiteral("ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZG");
    }
    void codificar()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, texto);
        QCOMPARE(BackupNuvem::codificarChaveRecuperacao(bytes), texto);
    }

    void formaImpressa()
    {
        const QString t = BackupNuvem::codificarChaveRecuperacao(chaveExemplo());
        // 32 bytes are 256 bits, which take 52 symbols (260 bits, four of them filler); 12 hyphens
        // between 13 groups of four bring the text to 64.
        QCOMPARE(t.size(), 64);
        for (int i = 0; i < t.size(); ++i) {
            const bool hifen = (i + 1) % 5 == 0; // positions 5, 10, ... 60 counting from 1
            QVERIFY2((t.at(i) == QLatin1Char('-')) == hifen, qPrintable(t));
            if (!hifen)
                QVERIFY(QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ").contains(t.at(i)));
        }
        QCOMPARE(BackupNuvem::decodificarChaveRecuperacao(t), chaveExemplo());
    }

    void decodificar_data()
    {
        const QString certo = BackupNuvem::codificarChaveRecuperacao(chaveExemplo());
        QString semHifens = certo;
        semHifens.remove(QLatin1Char('-'));
        QString letras = certo;
        letras.replace(QLatin1Char('0'), QLatin1Char('o')).replace(QLatin1Char('1'), QLatin1Char('i'));
        QString ele = certo;
        ele.replace(QLatin1Char('1'), QLatin1Char('L'));
        QString baixo = semHifens;
        // The last symbol's low four bits fall after the 32nd byte.
        const int ultimo = QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ").indexOf(baixo.back());
        // Inverts the four filler bits and keeps the one real bit. For this key the last symbol
        // goes from 0 (value 0) to F (value 15), and the text must still decode to the same bytes.
        baixo.back()
            = QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ").at((ultimo & 0x10) | (~ultimo & 0x0F));

        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valida");
        QTest::newRow("como impressa") << certo << true;
        QTest::newRow("minúsculas") << certo.toLower() << true;
        QTest::newRow("espaços") << QString(certo).replace(QLatin1Char('-'), QLatin1Char(' ')) << true;
        QTest::newRow("quebras de linha")
            << QString(certo).replace(QLatin1Char('-'), QLatin1Char('\n')) << true;
        QTest::newRow("sem hífens") << semHifens << true;
        QTest::newRow("o e i no lugar de 0 e 1") << letras << true;
        QTest::newRow("L no lugar de 1") << ele << true;
        // U is outside the alphabet and stands for no other symbol, so it is skipped and not
        // counted; the later row that puts it in a symbol's place is one symbol short.
        QTest::newRow("com U") << QStringLiteral("U") + certo + QStringLiteral("uU") << true;
        QTest::newRow("brancos e pontuação em volta")
            << QStringLiteral("  \t«") + certo + QStringLiteral(".»\r\n") << true;
        QTest::newRow("acentos e emoji no meio")
            << certo.left(10) + QStringLiteral("é😀ÇÃ\u00a0") + certo.mid(10) << true;
        QTest::newRow("últimos quatro bits") << baixo << true;
        QTest::newRow("51 símbolos") << semHifens.chopped(1) << false;
        QTest::newRow("53 símbolos") << semHifens + QLatin1Char('0') << false;
        QTest::newRow("U em vez de símbolo") << semHifens.chopped(1) + QLatin1Char('U') << false;
        // Unicode counts U+FF10 as a digit, so a check built on QChar::isDigit would see 52 usable
        // symbols here.
        QTest::newRow("dígitos de largura total") << QString(52, QChar(0xFF10)) << false;
        QTest::newRow("vazia") << QString() << false;
        QTest::newRow("muito longa") << QString(100000, QLatin1Char('Z')) << false;
    }
    void decodificar()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valida);
        QCOMPARE(BackupNuvem::decodificarChaveRecuperacao(texto), valida ? chaveExemplo() : QByteArray());
    }
};

ORVELA_TESTE_MAIN(TesteChaveRecuperacao)
#include "tst_chaverecuperacao.moc"
