/*
 * Sends template messages through WhatsAppCloud::enviarModelo to a local TLS server and checks
 * both the request that arrives and the outcome handed to the callback. The certificate pair is
 * made and trusted once, before the first test. Then init starts a new server for each data row,
 * stores its address in the preferences and creates the network manager. A test registers the
 * reply first and calls enviar, which waits until the callback has filled a shared Resultado. The
 * refusal test calls enviarModelo directly, because it needs the callback to have run before the
 * call returns.
 */
#include "support/AmbienteTeste.h"
#include "support/ServidorHttpTeste.h"
#include "support/TlsTeste.h"

#include "app/Preferencias.h"
#include "reminders/WhatsAppCloud.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSettings>

#include <memory>
#include <optional>

using Resposta = ServidorHttpTeste::Resposta;
// QTest keeps table cells as QVariant; this lets a whole reply be a column of respostas_data.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// The base address is not part of WhatsAppCloud::Config: the sender reads it from this preference,
// which is how the tests redirect it to a local server.
const QString kChave = QStringLiteral("whatsapp/url_cloud");
// The tests search error texts for this value, so it has to be a string that no message would
// contain by chance.
const QString kToken = QStringLiteral("EAAG-token-secreto");

struct Resultado {
    // A count and not a flag, so that a callback called twice makes the test fail.
    int chamadas = 0;
    bool ok = false;
    QString erro;
};

// The callback holds its own reference to the Resultado, so a call that comes after the test
// function has returned still writes to live memory.
WhatsAppCloud::Callback capturar(const std::shared_ptr<Resultado>& r)
{
    return [r](bool ok, const QString& erro) {
        ++r->chamadas;
        r->ok = ok;
        r->erro = erro;
    };
}

// JSON written with single quotes, to keep the tables readable.
QJsonObject json(const char* texto)
{
    // Every single quote is replaced, so a value cannot hold an apostrophe. Text that does not
    // parse gives an empty object without any warning.
    return QJsonDocument::fromJson(QByteArray(texto).replace('\'', '"')).object();
}

} // namespace

class TesteWhatsAppCloud : public QObject {
    Q_OBJECT

    TlsTeste::Par m_par;
    std::unique_ptr<ServidorHttpTeste> m_servidor;
    std::unique_ptr<QNetworkAccessManager> m_nam;

    std::shared_ptr<Resultado> enviar(const WhatsAppCloud::Config& cfg, const QStringList& parametros = {},
        const QString& destino = QStringLiteral("5511987654321"))
    {
        auto r = std::make_shared<Resultado>();
        WhatsAppCloud::enviarModelo(m_nam.get(), cfg, destino, QStringLiteral("lembrete_consulta"),
            QStringLiteral("pt_BR"), parametros, capturar(r));
        // QTRY_COMPARE leaves the enclosing function with a plain return, which does not compile
        // in a function that returns a value; the lambda gives it a void one. After a timeout the
        // failure is recorded but enviar still returns r, with ok false and chamadas 0.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(r->chamadas, 1, 5000); }();
        return r;
    }

    // The default id is the one in the path /v20.0/1234567890/messages that pedido and respostas
    // register.
    static WhatsAppCloud::Config config(const QString& id = QStringLiteral("1234567890"))
    {
        return { kToken, id };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        QVERIFY2(TlsTeste::gerar(QStringLiteral("cloud"), &m_par, &erro), qPrintable(erro));
        // Trust covers this one CA only. The untrusted row of enderecoInseguro depends on its own
        // pair never being passed here.
        TlsTeste::confiar(m_par.ca);
    }

    void init()
    {
        m_servidor = std::make_unique<ServidorHttpTeste>();
        QVERIFY(m_servidor->iniciarTls(m_par.servidor()));
        Preferencias::loja().setValue(kChave, m_servidor->url());
        // A new manager for each row starts with no connection left open by the row before.
        m_nam = std::make_unique<QNetworkAccessManager>();
    }

    void cleanup()
    {
        // The manager goes first, so that no reply is still running when its server is destroyed.
        m_nam.reset();
        m_servidor.reset();
        Preferencias::loja().remove(kChave);
    }

    // ---- What goes on the wire ---------------------------------------------------

    void pedido_data()
    {
        QTest::addColumn<QStringList>("parametros");
        QTest::addColumn<QString>("template_"); // the expected "template" object
        // Without parameters the "components" key must be absent; an empty list there would fail
        // the comparison of the whole object.
        QTest::newRow("sem parâmetros") << QStringList()
                                        << "{'name':'lembrete_consulta','language':{'code':'pt_BR'}}";
        // Covers accents and a quote inside a value. The table's \\' becomes \" once json() swaps
        // the quotes, which decodes to 14h "amanhã".
        QTest::newRow("dois parâmetros")
            << QStringList { QStringLiteral("Ângela"), QStringLiteral("14h \"amanhã\"") }
            << "{'name':'lembrete_consulta','language':{'code':'pt_BR'},'components':[{'type':'body','parameters':[{'type':'text','text':'Ângela'},{'type':'text','text':'14h \\'amanhã\\''}]}]}";
    }

    void pedido()
    {
        QFETCH(QStringList, parametros);
        QFETCH(QString, template_);
        m_servidor->quando("POST", QStringLiteral("/v20.0/1234567890/messages"),
            Resposta::json(200, json("{'messages':[{'id':'wamid.1'}]}")));
        const auto r = enviar(config(), parametros);
        QVERIFY2(r->ok, qPrintable(r->erro));
        QVERIFY(r->erro.isEmpty());

        const QList<ServidorHttpTeste::Pedido> pedidos = m_servidor->pedidos();
        QCOMPARE(pedidos.size(), 1);
        const ServidorHttpTeste::Pedido& p = pedidos.first();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.caminho, QStringLiteral("/v20.0/1234567890/messages"));
        QCOMPARE(p.cabecalho("authorization"), ("Bearer " + kToken).toUtf8());
        QCOMPARE(p.cabecalho("content-type"), QByteArray("application/json"));
        const QJsonObject corpo = p.json();
        QCOMPARE(corpo.value("messaging_product").toString(), QStringLiteral("whatsapp"));
        QCOMPARE(corpo.value("to").toString(), QStringLiteral("5511987654321"));
        QCOMPARE(corpo.value("type").toString(), QStringLiteral("template"));
        QCOMPARE(corpo.value("template").toObject(), json(template_.toUtf8().constData()));
        // Exactly the four fields checked above: an extra one in the body fails here.
        QCOMPARE(corpo.size(), 4);
    }

    // The id goes as one segment: it can reach no other path of the API.
    void idNumSoSegmento()
    {
        // The wildcard answers 200 on whatever path is reached, so a wrong path shows up in the
        // check below and not as a failed send. An empty "messages" list still counts as accepted.
        m_servidor->quando("POST", QStringLiteral("*"), Resposta::json(200, json("{'messages':[]}")));
        QVERIFY(enviar(config(QStringLiteral("../1/outro?x=1")))->ok);
        QCOMPARE(m_servidor->pedidos().size(), 1);
        // "../1/outro?x=1" keeps its dots, while / becomes %2F, ? becomes %3F and = becomes %3D,
        // so the whole id stays between two slashes.
        QCOMPARE(m_servidor->pedidos().first().caminho, QStringLiteral("/v20.0/..%2F1%2Foutro%3Fx%3D1/messages"));

        // ".." has no character to encode and would remain a parent-directory segment, so it must
        // be refused. The count stays at 1: nothing was sent.
        const auto r = enviar(config(QStringLiteral("..")));
        QVERIFY(!r->ok);
        QCOMPARE(m_servidor->pedidos().size(), 1);
    }

    // ---- Refusals: nothing is sent ----------------------------------------------

    void recusas_data()
    {
        QTest::addColumn<bool>("semNam");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("erro");
        const QString incompleta = QStringLiteral("Configuração do WhatsApp incompleta (token ou Phone Number ID).");
        // Each row lacks one thing only, so its message can come from no other check.
        QTest::newRow("sem gerenciador") << true << kToken << "1"
                                         << "55" << "QNetworkAccessManager não fornecido.";
        QTest::newRow("sem token") << false << "" << "1"
                                   << "55" << incompleta;
        QTest::newRow("sem id") << false << kToken << ""
                                << "55" << incompleta;
        QTest::newRow("sem destino") << false << kToken << "1"
                                     << "" << "Número de destino vazio.";
    }

    void recusas()
    {
        QFETCH(bool, semNam);
        QFETCH(QString, token);
        QFETCH(QString, id);
        QFETCH(QString, destino);
        QFETCH(QString, erro);
        auto r = std::make_shared<Resultado>();
        // Called without enviar, whose event loop would hide a callback that came late.
        WhatsAppCloud::enviarModelo(semNam ? nullptr : m_nam.get(), { token, id }, destino,
            QStringLiteral("m"), QStringLiteral("pt_BR"), {}, capturar(r));
        // At once, inside the call.
        QCOMPARE(r->chamadas, 1);
        QVERIFY(!r->ok);
        QCOMPARE(r->erro, erro);
        // Leaves time for a second callback or a stray request to show up.
        QTest::qWait(100);
        QCOMPARE(r->chamadas, 1);
        QVERIFY(m_servidor->pedidos().isEmpty());
        // An empty callback is allowed.
        WhatsAppCloud::enviarModelo(semNam ? nullptr : m_nam.get(), { token, id }, destino,
            QStringLiteral("m"), QStringLiteral("pt_BR"), {}, {});
    }

    // The token is never sent in the clear, nor to a server this process does not trust.
    void enderecoInseguro_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("http fora deste computador") << "http://graph.exemplo.com";
        // The empty address marks the row whose server has to be started inside the test, since
        // its address is known only then.
        QTest::newRow("servidor sem certificado confiável") << QString();
    }

    void enderecoInseguro()
    {
        QFETCH(QString, base);
        ServidorHttpTeste outro;
        TlsTeste::Par estranho;
        QString erro;
        if (base.isEmpty()) {
            QVERIFY2(TlsTeste::gerar(QStringLiteral("estranha"), &estranho, &erro), qPrintable(erro));
            QVERIFY(outro.iniciarTls(estranho.servidor()));
            // This server would answer with success, so a failed send can only come from the
            // certificate being refused.
            outro.quando("POST", QStringLiteral("*"), Resposta::json(200, json("{'messages':[]}")));
            base = outro.url();
        }
        Preferencias::loja().setValue(kChave, base);
        const auto r = enviar(config());
        QVERIFY(!r->ok);
        QVERIFY(!r->erro.isEmpty());
        QVERIFY(!r->erro.contains(kToken));
        QVERIFY(outro.pedidos().isEmpty());
    }

    // ---- Replies --------------------------------------------------------------------

    void respostas_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("erro"); // "*" : the network layer's own text
        QTest::newRow("aceita") << Resposta::json(200, json("{'messages':[{'id':'w'}]}")) << true << "";
        // The parts are joined in a fixed form: message, dash, user text, blank line, then the
        // detail with its label.
        QTest::newRow("mensagem, do usuário e detalhe")
            << Resposta::json(400,
                   json("{'error':{'message':'M','error_user_msg':'U','error_data':{'details':'D'}}}"))
            << false << "M — U\n\nDetalhe: D";
        QTest::newRow("só a mensagem") << Resposta::json(401, json("{'error':{'message':'Token expirado'}}"))
                                       << false << "Token expirado";
        // "error" is a string here and not an object, so there is no API message to show.
        QTest::newRow("error de outro tipo")
            << Resposta::json(500, json("{'error':'quebrado'}")) << false << "*";
        QTest::newRow("não é JSON") << Resposta::texto(502, "<html>Bad Gateway</html>") << false << "*";
        // Status 200 alone is not success: without "messages" the send counts as failed, with the
        // API's text if there is one.
        QTest::newRow("200 com erro e sem messages")
            << Resposta::json(200, json("{'error':{'message':'Modelo não aprovado'}}")) << false
            << "Modelo não aprovado";
        QTest::newRow("200 sem nada")
            << Resposta::json(200, QJsonObject()) << false
            << "A API do WhatsApp não confirmou o envio da mensagem.";
    }

    void respostas()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, ok);
        QFETCH(QString, erro);
        m_servidor->quando("POST", QStringLiteral("/v20.0/1234567890/messages"), resposta);
        const auto r = enviar(config());
        QCOMPARE(r->ok, ok);
        // The exact wording belongs to the network layer, so the test asks only for some text that
        // does not carry the server's HTML page.
        if (erro == QLatin1String("*")) {
            QVERIFY(!r->erro.isEmpty());
            QVERIFY2(!r->erro.contains(QLatin1String("Bad Gateway</html>")), qPrintable(r->erro));
        } else {
            QCOMPARE(r->erro, erro);
        }
        QVERIFY(!r->erro.contains(kToken));
    }
};

ORVELA_TESTE_MAIN(TesteWhatsAppCloud)
#include "tst_whatsappcloud.moc"
