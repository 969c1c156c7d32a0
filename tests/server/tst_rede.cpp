/*
 * Checks which addresses Rede::enderecoPermitido lets through, one row per address: https to a
 * named host passes, plain http passes just for this computer, and a refusal has to come with an
 * error text.
 */
#include "support/AmbienteTeste.h"

#include "server/Rede.h"

#include <QApplication>

class TesteRede : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enderecoPermitido_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("permitido");
        QTest::newRow("https") << "https://api.exemplo.com.br/v1" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http loopback other") << "http://127.5.0.9/" << true;
        QTest::newRow("http localhost") << "http://localhost:9/" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:9/" << true;
        QTest::newRow("http outside") << "http://api.exemplo.com.br/" << false;
        QTest::newRow("http private range") << "http://192.168.0.10/" << false;
        // The host merely begins with the loopback digits and is really a domain name, so a check
        // of the prefix alone would let it through.
        QTest::newRow("http host posing as loopback") << "http://127.0.0.1.exemplo.com/" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/" << false;
        QTest::newRow("no host") << "https:///caminho" << false;
    }
    void enderecoPermitido()
    {
        QFETCH(QString, url);
        QFETCH(bool, permitido);
        QString erro;
        QCOMPARE(Rede::enderecoPermitido(QUrl(url), &erro), permitido);
        // The error text is filled exactly when the address is refused.
        QCOMPARE(erro.isEmpty(), permitido);
    }
};

ORVELA_TESTE_MAIN(TesteRede)
#include "tst_rede.moc"
