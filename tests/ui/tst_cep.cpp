#include "support/AmbienteTeste.h"
#include "support/ServidorHttpTeste.h"

#include "app/Preferencias.h"
#include "ui/Cep.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
// Lets a whole reply travel in a QVariant, which the data column and QFETCH of falhas need.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// The code appears here as eight bare digits, the form that each accepted spelling has to be
// reduced to.
const QString kRota = QStringLiteral("/ws/01001000/json/");

// Serves both as the body sent and as the object expected back, so a successful lookup must hand
// it over unchanged.
QJsonObject se()
{
    return QJsonObject { { "cep", "01001-000" }, { "logradouro", QString::fromUtf8("Praça da Sé") },
        { "bairro", "Sé" }, { "localidade", QString::fromUtf8("São Paulo") }, { "uf", "SP" },
        { "ibge", "3550308" } };
}

// Takes effect through the settings, so it has to run before the lookup it is meant for.
void apontarPara(const QString& url)
{
    Preferencias::loja().setValue(QStringLiteral("servidor/url_cep"), url);
}

} // namespace

class TesteCep : public QObject {
    Q_OBJECT

    ServidorHttpTeste servidor;
    QNetworkAccessManager rede;
    QList<QJsonObject> recebidos;
    std::function<void(const QJsonObject&)> guardar = [this](const QJsonObject& o) { recebidos << o; };

    // Looks up and waits until the reply has been handled.
    void buscarEsperando(const QString& cep)
    {
        // The spy exists before the request starts, so the signal cannot be missed. It waits for
        // finished rather than for a received address because a failed lookup delivers none; a
        // code that sends no request would time out here, so such tests call Cep::buscar directly.
        QSignalSpy terminadas(&rede, &QNetworkAccessManager::finished);
        Cep::buscar(&rede, cep, guardar);
        QTRY_COMPARE_WITH_TIMEOUT(terminadas.count(), 1, PrazosTeste::kLongoMs);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(servidor.iniciar()); }
    void init()
    {
        // Tests leave changes behind: one row of falhas shortens the deadline to 600 ms, and
        // others redirect the address. Both are put back here.
        apontarPara(servidor.url());
        Cep::definirPrazoMs(PrazosTeste::kLongoMs);
        servidor.limparRotas();
        servidor.limparPedidos();
        recebidos.clear();
    }

    void codigoDigitadoDeQualquerJeito_data()
    {
        QTest::addColumn<QString>("cep");
        QTest::newRow("hyphen") << "01001-000";
        QTest::newRow("dot and hyphen") << "01.001-000";
        QTest::newRow("bare digits") << "01001000";
        // Dropping the blanks and the x leaves 01001000, the same path as the other rows.
        QTest::newRow("blanks and letters among the digits") << " 01 001 x 000 ";
    }
    void codigoDigitadoDeQualquerJeito()
    {
        QFETCH(QString, cep);
        servidor.quando("GET", kRota, Resposta::json(200, se()));
        buscarEsperando(cep);
        QCOMPARE(servidor.pedidos().size(), 1);
        QCOMPARE(servidor.pedidos()[0].caminho, kRota);
        QCOMPARE(servidor.pedidos()[0].corpo, QByteArray());
        QCOMPARE(recebidos.size(), 1);
        QCOMPARE(recebidos[0], se());
    }

    // None of these reaches the form, and each leaves a diagnostic line.
    void falhas_data()
    {
        QTest::addColumn<Resposta>("resposta");
        // The expected log level: an unknown code is information, while an unusable reply is a
        // warning.
        QTest::addColumn<int>("tipo");
        QTest::newRow("unknown code")
            << Resposta::json(200, QJsonObject { { "erro", true } }) << int(QtInfoMsg);
        QTest::newRow("unknown code, text flag")
            << Resposta::json(200, QJsonObject { { "erro", "true" } }) << int(QtInfoMsg);
        QTest::newRow("html body") << Resposta::texto(200, "<html><body>Manutenção</body></html>")
                                   << int(QtWarningMsg);
        QTest::newRow("truncated json")
            << Resposta::texto(200, "{\"logradouro\": \"Pra") << int(QtWarningMsg);
        QTest::newRow("json array") << Resposta::texto(200, "[{\"logradouro\": \"x\"}]") << int(QtWarningMsg);
        // The length is explicit because the first byte is zero: read as a C string the body would
        // be empty and repeat the next row.
        QTest::newRow("binary bytes")
            << Resposta::texto(200, QByteArray("\x00\xff\xfe{\x01", 5)) << int(QtWarningMsg);
        QTest::newRow("empty body") << Resposta::texto(200, "") << int(QtWarningMsg);
        QTest::newRow("bad request") << Resposta::texto(400, "<h1>Bad Request</h1>") << int(QtWarningMsg);
        // The body is a good address, so only the status can cause the rejection.
        QTest::newRow("server error with json") << Resposta::json(500, se()) << int(QtWarningMsg);
        // A whole address padded past the cap, and one dripped past the deadline.
        QJsonObject grande = se();
        // The padding alone is as long as the cap, so the rest of the JSON takes the body past it.
        grande.insert(QStringLiteral("complemento"), QString(int(Cep::kMaxResposta), QLatin1Char('x')));
        QTest::newRow("oversized address") << Resposta::json(200, grande) << int(QtWarningMsg);
        Resposta gotejando = Resposta::json(200, se());
        gotejando.gotejarMs = 50;
        QTest::newRow("dripping server") << gotejando << int(QtWarningMsg);
    }
    void falhas()
    {
        QFETCH(Resposta, resposta);
        QFETCH(int, tipo);
        servidor.quando("GET", kRota, resposta);
        // Only the dripping server waits a deadline out, and its line says
        // that the deadline is what ended it.
        const bool gotejando = resposta.gotejarMs > 0;
        // 600 ms is what the message must report as 0.6 s; the other rows keep the long deadline
        // so that it cannot be what ends them.
        if (gotejando)
            Cep::definirPrazoMs(600);
        // Must come before the lookup: QtTest fails the test if an announced message never
        // appears.
        QTest::ignoreMessage(QtMsgType(tipo),
            QRegularExpression(gotejando ? QStringLiteral("^\\[Cep\\] .*não respondeu em 0.6 s")
                                         : QStringLiteral("^\\[Cep\\] ")));
        buscarEsperando(QStringLiteral("01001-000"));
        // Exactly one request also means that a failure is not retried.
        QCOMPARE(servidor.pedidos().size(), 1);
        QVERIFY(recebidos.isEmpty());
    }

    void semOitoDigitosNadaEnviado_data()
    {
        QTest::addColumn<QString>("cep");
        QTest::newRow("seven digits") << "01001-00";
        // Nine digits must be refused, not trimmed to the first eight, which would form a valid
        // code.
        QTest::newRow("nine digits") << "01001-0001";
        QTest::newRow("empty") << "";
        QTest::newRow("letters only") << "abcdefgh";
    }
    void semOitoDigitosNadaEnviado()
    {
        QFETCH(QString, cep);
        // The wildcard would answer any code with a good address, so a request sent by mistake
        // would show up in both checks.
        servidor.quando("GET", QStringLiteral("/ws/*"), Resposta::json(200, se()));
        Cep::buscar(&rede, cep, guardar);
        QVERIFY(!servidor.esperarPedidos(1, 200));
        QVERIFY(recebidos.isEmpty());
    }

    // The lookup returns at once: the answer is held until after it has
    // returned, and the event loop keeps turning meanwhile.
    void respostaLentaNaoTravaATela()
    {
        // Shared with the stand-in, which outlives this test.
        const auto liberada = std::make_shared<bool>(false);
        Resposta lenta = Resposta::json(200, se());
        lenta.liberarQuando = [liberada] { return *liberada; };
        servidor.quando("GET", kRota, lenta);
        int batidas = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, this, [&batidas] { ++batidas; });
        relogio.start(50);

        Cep::buscar(&rede, QStringLiteral("01001-000"), guardar);
        QVERIFY(recebidos.isEmpty());
        QVERIFY(servidor.esperarPedidos(1, PrazosTeste::kLongoMs));
        // Three ticks of a 50 ms timer, about 150 ms, show the event loop running while the answer
        // is still held.
        QTRY_VERIFY_WITH_TIMEOUT(batidas >= 3, PrazosTeste::kLongoMs);
        QVERIFY(recebidos.isEmpty());
        *liberada = true;

        QTRY_COMPARE_WITH_TIMEOUT(recebidos.size(), 1, PrazosTeste::kLongoMs);
        QCOMPARE(recebidos[0].value("uf").toString(), QStringLiteral("SP"));
    }

    void formularioFechadoLevaABusca()
    {
        servidor.quando("GET", kRota, Resposta::json(200, se(), 300));
        // Needs a manager of its own, since it is deleted in mid-request and the shared one must
        // survive. Its replies are its children in Qt and go with it, so the callback must not
        // run.
        auto* propria = new QNetworkAccessManager;
        Cep::buscar(propria, QStringLiteral("01001-000"), guardar);
        QVERIFY(servidor.esperarPedidos(1));
        delete propria;
        QTest::qWait(600);
        QVERIFY(recebidos.isEmpty());
    }

    void semServicoNoAr()
    {
        quint16 porta = 0;
        {
            // Starting a server and letting it go out of scope yields a port that was free a
            // moment ago and has no listener now.
            ServidorHttpTeste fechado;
            QVERIFY(fechado.iniciar());
            porta = fechado.porta();
        }
        apontarPara(QStringLiteral("http://127.0.0.1:%1").arg(porta));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Cep\\] consulta falhou")));
        buscarEsperando(QStringLiteral("01001-000"));
        QVERIFY(recebidos.isEmpty());
    }

    void enderecoSemTlsForaDesteComputador()
    {
        apontarPara(QStringLiteral("http://cep.exemplo.com.br"));
        QSignalSpy iniciadas(&rede, &QNetworkAccessManager::finished);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Cep\\] ")));
        Cep::buscar(&rede, QStringLiteral("01001-000"), guardar);
        QTest::qWait(100);
        QCOMPARE(iniciadas.count(), 0);
        QVERIFY(recebidos.isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteCep)
#include "tst_cep.moc"
