/*
 * Drives the pairing dialog against a scripted local server and a new database, and judges it by
 * its labels, the server's request log and the celulares_agenda table. Building the dialog asks
 * for a code; the reply's id, code and address go into a QR picture together with a key, and the
 * dialog then polls that id until the pairing ends. Success stores the phone and sends it a copy
 * of the agenda; cancelling withdraws the code with a DELETE. The scripted replies must be in
 * place before the dialog is built, and waits that run the event loop move it forward.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/FerramentasTeste.h"
#include "support/ServidorApiTeste.h"

#include "phones/EnvioCelular.h"
#include "phones/ParearCelularDialog.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

namespace {

using Resposta = ServidorHttpTeste::Resposta;

const QString kUrl = QStringLiteral("https://p.exemplo.com.br/parear");
const QString kPareamento = QStringLiteral("/v1/celulares/pareamentos");

// Finds a label by its object name, so "qr" and "status" are names the dialog has to keep for
// these tests.
QString texto(ParearCelularDialog& d, const char* nome)
{
    return d.findChild<QLabel*>(QLatin1String(nome))->text();
}

// Goes by the exact visible text, so rewording a button in the dialog means changing it here too;
// nullptr when no button has that text.
QPushButton* botao(ParearCelularDialog& d, const QString& rotulo)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == rotulo)
            return b;
    return nullptr;
}

// The text of the QR code on screen, read back from its picture by zbarimg.
QString lerQr(ParearCelularDialog& d)
{
    return FerramentasTeste::lerQrCode(
        d.findChild<QLabel*>(QStringLiteral("qr"))->pixmap().toImage(), AmbienteTeste::raiz());
}

} // namespace

// Each test has its own server: init() starts it before the body builds a dialog, and cleanup()
// closes it after the body's local dialog is gone.
class TesteParearCelularDialog : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;

    // Counts by path prefix, so kPareamento alone covers every pairing id, while a longer prefix
    // such as "/p-7" added to it narrows the count to one. Each comparison adds 0 or 1.
    int contar(const QByteArray& metodo, const QString& prefixo) const
    {
        int n = 0;
        for (const ServidorHttpTeste::Pedido& p : servidor->pedidos())
            n += p.metodo == metodo && p.caminho.startsWith(prefixo);
        return n;
    }

private Q_SLOTS:
    // With a poll every 40 ms, the fixed waits of 100 and 150 ms below span at least two
    // intervals, enough for an unwanted poll to show up.
    void initTestCase() { ParearCelularDialog::definirIntervaloConsultaMs(40); }
    void init()
    {
        Sessao::detalhe::zerar();
        QVERIFY(BancoTeste::abrirNovo());
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-1"));
        servidor->quandoRetrato(Resposta::json(200, {}));
        // Any withdrawal gets a good answer, so a test that expects none has to look for it in the
        // request log.
        servidor->quando("DELETE", kPareamento + QStringLiteral("/*"), Resposta::json(200, {}));
        AgendaCelular::esquecerUltimoEnvio();
    }
    void cleanup()
    {
        ServidorApiTeste::usarToken(QString());
        ServidorApiTeste::encerrar(servidor, nullptr);
        servidor = nullptr;
        AmbienteTeste::limparDados();
    }

    // From the code to a stored phone: the QR carries the key the phone is
    // stored with, the server never sees it, and the phone gets the agenda.
    void pareia()
    {
        servidor->quandoPedirCodigo({ ServidorApiTeste::codigoPareamento(
            QStringLiteral("p/1"), QStringLiteral("ABC123"), kUrl) });
        // Four replies, hence at least four polls: neither the 500 nor "pendente" may end the
        // pairing, and only the last reply names the phone.
        servidor->quandoConsultarPareamento({ ServidorApiTeste::situacaoPareamento(QStringLiteral("aguardando")),
            Resposta::json(500, {}), ServidorApiTeste::situacaoPareamento(QStringLiteral("pendente")),
            ServidorApiTeste::situacaoPareamento(
                QStringLiteral("concluido"), QStringLiteral("cel-9"), QStringLiteral("Moto G")) });
        ParearCelularDialog d;
        // No event loop has run yet, so the code reply cannot have been handled and both labels
        // still hold their opening text.
        QCOMPARE(texto(d, "qr"), QStringLiteral("Preparando o código..."));
        QCOMPARE(texto(d, "status"), QStringLiteral("Preparando o código..."));
        QTRY_COMPARE(texto(d, "status"), QStringLiteral("Esperando o celular ler o código..."));
        // The dialog is not shown in this test, so isVisible() would be false whatever the
        // button's state; isHidden() reads the button's own flag.
        QVERIFY(botao(d, QStringLiteral("Gerar outro código"))->isHidden());

        const QString lido = lerQr(d);
        // A 32-byte key is 256 bits; at 6 bits a character that takes 43 characters in base64url
        // without padding.
        const QRegularExpression forma(QStringLiteral("^(.*)#c=ABC123&k=([A-Za-z0-9_-]{43})$"));
        const QRegularExpressionMatch m = forma.match(lido);
        QVERIFY2(m.hasMatch(), qPrintable(lido));
        QCOMPARE(m.captured(1), kUrl);
        // The URL alphabet must be named here: the default one has no "-" or "_" and would decode
        // a different key.
        const QByteArray chave = QByteArray::fromBase64(m.captured(2).toLatin1(), QByteArray::Base64UrlEncoding);
        QCOMPARE(chave.size(), 32);

        QTRY_COMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.nomeCelular(), QStringLiteral("Moto G"));
        // The table holds the same key in standard base64, so the comparison goes through the
        // decoded bytes, not the text from the QR.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT chave FROM celulares_agenda WHERE celular_id = 'cel-9'"))
                     .toString(),
            QString::fromLatin1(chave.toBase64()));
        QVERIFY(servidor->esperarPedidos(contar("GET", kPareamento) + 2));
        QTRY_COMPARE(servidor->retratos().size(), 1); // the forced send
        QCOMPARE(servidor->retratos().first().caminho, QStringLiteral("/v1/celulares/cel-9/retrato"));
        // The poll went to the id as one segment.
        QVERIFY(contar("GET", kPareamento + QStringLiteral("/p%2F1")) >= 4);
        d.reject(); // closing after the end withdraws nothing
        QTest::qWait(100);
        QCOMPARE(contar("DELETE", kPareamento), 0);
        // The key as it could leak: base64url as in the QR, standard base64, hex and raw bytes.
        // Each is looked for in the body, path, query and headers of every request.
        const QList<QByteArray> formas { m.captured(2).toLatin1(), chave.toBase64(), chave.toHex(), chave };
        for (const ServidorHttpTeste::Pedido& p : servidor->pedidos()) {
            for (const QByteArray& f : formas) {
                QVERIFY(!p.corpo.contains(f));
                QVERIFY(!p.caminho.toLatin1().contains(f) && !p.consulta.toLatin1().contains(f));
                for (const QByteArray& v : p.cabecalhos)
                    QVERIFY(!v.contains(f));
            }
        }
    }

    // A phone the database cannot store is not reported as paired: the
    // dialog stays open and says so, and no copy is sent for it.
    void naoGuardado()
    {
        // The refusal comes from the database after the server has already called the pairing
        // done.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "CREATE TRIGGER recusa BEFORE INSERT ON celulares_agenda BEGIN SELECT RAISE(ABORT, 'recusado'); END")));
        servidor->quandoPedirCodigo({ ServidorApiTeste::codigoPareamento(
            QStringLiteral("p-1"), QStringLiteral("C1"), kUrl) });
        servidor->quandoConsultarPareamento({ ServidorApiTeste::situacaoPareamento(
            QStringLiteral("concluido"), QStringLiteral("cel-9"), QStringLiteral("Moto G")) });
        ParearCelularDialog d;
        d.show();
        QTRY_COMPARE(texto(d, "qr"), QStringLiteral("O celular não foi guardado neste computador."));
        QCOMPARE(texto(d, "status"), QStringLiteral("Desconecte-o na lista de celulares e conecte de novo."));
        QVERIFY(d.isVisible());
        // Rejected is also the result of a dialog nobody has closed, so the visibility check above
        // is what proves it is still open.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // An absence cannot be waited for with QTRY, so a fixed time passes before the count is
        // read.
        QTest::qWait(100);
        QCOMPARE(servidor->retratos().size(), 0);
        d.reject(); // the code is over on the server: nothing to withdraw
        QTest::qWait(100);
        QCOMPARE(contar("DELETE", kPareamento), 0);
    }

    // What a failed or unusable code reply shows; nothing is held to withdraw.
    void semCodigo_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("status");
        QTest::newRow("server error") << Resposta::json(503, {}) << "Erro no servidor (código 503).";
        QTest::newRow("html") << Resposta::texto(502, "<html><b>oops</b></html>") << "Erro no servidor (código 502).";
        // The server's own error text, "x" here, is not shown; the status gives the HTTP code
        // instead.
        QTest::newRow("unauthorised") << Resposta::json(401, { { QStringLiteral("erro"), QStringLiteral("x") } })
                                      << "Erro no servidor (código 401).";
        QTest::newRow("too many") << Resposta::json(429, {})
                                  << "Muitas tentativas em pouco tempo. Aguarde alguns minutos.";
        // A 201 is not enough: without the code the reply counts as failed, and the id it did
        // bring is neither polled nor withdrawn.
        QTest::newRow("no code")
            << Resposta::json(201, { { QStringLiteral("pareamento_id"), QStringLiteral("p1") },
                   { QStringLiteral("url"), kUrl } })
            << "Erro no servidor (código 201).";
        // An id of the wrong JSON type is refused, not converted to "5".
        QTest::newRow("id not a string")
            << Resposta::json(201, { { QStringLiteral("pareamento_id"), 5 }, { QStringLiteral("codigo"), QStringLiteral("C") },
                   { QStringLiteral("url"), kUrl } })
            << "Erro no servidor (código 201).";
        QTest::newRow("201 in html") << Resposta::texto(201, "<html></html>") << "Erro no servidor (código 201).";
    }
    void semCodigo()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, status);
        servidor->quandoPedirCodigo({ resposta });
        ParearCelularDialog d;
        QTRY_COMPARE(texto(d, "qr"), QStringLiteral("Não foi possível gerar o código."));
        QCOMPARE(texto(d, "status"), status);
        QVERIFY(!botao(d, QStringLiteral("Gerar outro código"))->isHidden());
        d.reject();
        QTest::qWait(100);
        QCOMPARE(contar("DELETE", kPareamento), 0);
        QCOMPARE(contar("GET", kPareamento), 0);
    }

    // With the server deleted before the dialog opens, the code request fails without any HTTP
    // status, and the message says there is no connection.
    void semServidor()
    {
        // Two seconds fits inside the five that QTRY_COMPARE waits by default.
        ApiHttp::definirTempoLimiteMs(2000);
        // Read before the delete, for use in the failure message.
        const quint16 porta = servidor->porta();
        delete servidor;
        servidor = nullptr;
        ParearCelularDialog d;
        QTRY_COMPARE(texto(d, "qr"), QStringLiteral("Não foi possível gerar o código."));
        // Only the start is compared, as the text inside the parentheses varies with the
        // connection error.
        QVERIFY2(texto(d, "status").startsWith(QStringLiteral("Sem conexão com o servidor do Orvela da Dolvek (")),
            qPrintable(texto(d, "status") + QString::number(porta)));
        // cleanup() passes servidor on to be closed, so it needs an object again; this one is not
        // started with ligar().
        servidor = new ServidorApiTeste;
    }

    // Cancel, Escape or closing the window withdraw a pending code, once.
    void cancelar_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("url");
        QTest::newRow("button") << "botao" << kUrl;
        QTest::newRow("escape") << "esc" << kUrl;
        QTest::newRow("close") << "fechar" << kUrl;
        // More than 4000 bytes cannot fit: the largest QR code holds 2953 in byte mode.
        QTest::newRow("qr not drawn") << "botao" << kUrl + QString(4000, QLatin1Char('x'));
    }
    void cancelar()
    {
        QFETCH(QString, como);
        QFETCH(QString, url);
        servidor->quandoPedirCodigo({ ServidorApiTeste::codigoPareamento(QStringLiteral("p-7"), QStringLiteral("C"), url) });
        servidor->quandoConsultarPareamento({ ServidorApiTeste::situacaoPareamento(QStringLiteral("aguardando")) });
        ParearCelularDialog d;
        // QDialog turns a close into reject() only while it is visible, so the "fechar" row
        // depends on this.
        d.show();
        const bool desenhado = url == kUrl;
        QTRY_COMPARE(texto(d, "status"),
            desenhado ? QStringLiteral("Esperando o celular ler o código...") : QStringLiteral("Preparando o código..."));
        // "Preparando o código..." is also the opening status, so the wait above can pass before
        // the reply arrives; the qr label is what proves the drawing failed. The code is still
        // held on the server, which is why the DELETE is expected in this row too.
        if (!desenhado) {
            QTRY_COMPARE(texto(d, "qr"), QStringLiteral("Não foi possível desenhar o QR Code."));
            QVERIFY(botao(d, QStringLiteral("Gerar outro código"))->isHidden());
        }
        if (como == QLatin1String("botao"))
            botao(d, QStringLiteral("Cancelar"))->click();
        else if (como == QLatin1String("esc"))
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QTRY_COMPARE(contar("DELETE", kPareamento + QStringLiteral("/p-7")), 1);
        // Taken after the DELETE has arrived; 150 ms would leave room for three more polls.
        const int polls = contar("GET", kPareamento);
        QTest::qWait(150);
        QCOMPARE(contar("GET", kPareamento), polls); // polling stopped
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM celulares_agenda")).toInt(), 0);
    }

    // An ended code, and a "done" that names no phone, end the same way; a
    // new code then comes with a new key.
    void codigoVenceu_data()
    {
        QTest::addColumn<Resposta>("fim");
        QTest::newRow("expired") << ServidorApiTeste::situacaoPareamento(QStringLiteral("expirado"));
        QTest::newRow("cancelled") << ServidorApiTeste::situacaoPareamento(QStringLiteral("cancelado"));
        QTest::newRow("done without phone") << ServidorApiTeste::situacaoPareamento(QStringLiteral("concluido"));
    }
    void codigoVenceu()
    {
        QFETCH(Resposta, fim);
        // The first reply serves the opening of the dialog, the second the click on "Gerar outro
        // código".
        servidor->quandoPedirCodigo({ ServidorApiTeste::codigoPareamento(QStringLiteral("p-1"), QStringLiteral("C1"), kUrl),
            ServidorApiTeste::codigoPareamento(QStringLiteral("p-2"), QStringLiteral("C2"), kUrl) });
        servidor->quandoConsultarPareamento({ fim });
        ParearCelularDialog d;
        QTRY_COMPARE(texto(d, "status"), QStringLiteral("Esperando o celular ler o código..."));
        // Read as soon as the code is on screen, since the next poll reply ends it.
        const QString primeiro = lerQr(d);
        QTRY_COMPARE(texto(d, "qr"), QStringLiteral("O código venceu."));
        QCOMPARE(texto(d, "status"), QStringLiteral("Gere outro código para tentar de novo."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM celulares_agenda")).toInt(), 0);
        // Set before the click, so that polls for the second code do not meet the ending reply.
        servidor->quandoConsultarPareamento({ ServidorApiTeste::situacaoPareamento(QStringLiteral("aguardando")) });
        botao(d, QStringLiteral("Gerar outro código"))->click();
        QTRY_COMPARE(texto(d, "status"), QStringLiteral("Esperando o celular ler o código..."));
        const QString segundo = lerQr(d);
        QVERIFY(segundo.contains(QStringLiteral("#c=C2&k=")));
        // Only the text after "&k=" is compared; the whole texts would differ anyway through C1
        // and C2.
        QVERIFY(primeiro.section(QStringLiteral("&k="), 1) != segundo.section(QStringLiteral("&k="), 1));
        QCOMPARE(contar("DELETE", kPareamento), 0); // the ended code held no id
        d.reject();
        QTRY_COMPARE(contar("DELETE", kPareamento + QStringLiteral("/p-2")), 1);
    }

    // A code reply that comes after the dialog was closed, or destroyed,
    // changes nothing and withdraws nothing of its own.
    void respostaTardia()
    {
        Resposta r = ServidorApiTeste::codigoPareamento(QStringLiteral("p-1"), QStringLiteral("C"), kUrl);
        // The reply comes after 200 ms, and each 400 ms wait below outlasts it.
        r.atrasoMs = 200;
        servidor->quandoPedirCodigo({ r });
        {
            ParearCelularDialog d;
            d.reject();
            QTest::qWait(400);
            QCOMPARE(texto(d, "qr"), QStringLiteral("Preparando o código..."));
            QCOMPARE(contar("GET", kPareamento), 0);
        }
        {
            // On the heap so that it can be destroyed while its request is still open; the wait
            // then gives the late reply time to arrive with no dialog left.
            auto* d = new ParearCelularDialog;
            delete d;
            QTest::qWait(400);
        }
        QCOMPARE(contar("GET", kPareamento), 0);
    }
};

// The .moc file has to be included below because the Q_OBJECT class is declared in a .cpp file.
ORVELA_TESTE_MAIN(TesteParearCelularDialog)
#include "tst_parearcelulardialog.moc"
