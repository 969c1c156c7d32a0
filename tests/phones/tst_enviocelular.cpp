/*
 * Checks how sealed copies of the agenda reach the paired phones: when a copy is sent or skipped,
 * what it carries, what a refusal does to the phone's record, and which text an error gives. A
 * case pairs phones in a fresh database, starts a pass and waits in esperarCopias, because uploads
 * need the event loop. The server keeps each copy it gets during a case, so the expected numbers
 * are running totals. Copies are opened with libsodium directly, so a mistake in the project's own
 * sealing code cannot hide behind a matching one in its opening code.
 */
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RegistroLog.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "phones/Celulares.h"
#include "phones/EnvioCelular.h"
#include "phones/SeloCelular.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sodium.h>

#include <cstdlib>
#include <ctime>

using namespace AgendaCelular;

namespace {

const QDateTime kAgora(QDate(2025, 3, 10), QTime(10, 0));
// Counted from Sunday as 1. kAgora is a Monday too, so the weekly slot lands in the first day of
// the document, where copiaSelada looks for it.
constexpr int kSegunda = 2;

// Gives 64 lowercase hex digits, the exact form that the X-Retrato-Sha256 header is compared with.
QByteArray sha256Hex(const QByteArray& b)
{
    unsigned char d[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(b.constData()), quint64(b.size()));
    return QByteArray(reinterpret_cast<const char*>(d), sizeof d).toHex();
}

// Reads the key back from the table, where it is kept as base64, so a copy is opened with what was
// really stored. An unknown id gives an empty key, which abrir refuses.
QByteArray chaveGuardada(const QString& id)
{
    return QByteArray::fromBase64(
        BancoTeste::valor(QStringLiteral("SELECT chave FROM celulares_agenda WHERE celular_id = ?"), { id })
            .toString()
            .toLatin1());
}

// Opens a copy with libsodium itself, for the phone `id`; false when it
// does not open.
bool abrir(const QByteArray& corpo, const QByteArray& chave, const QString& id, QByteArray* texto)
{
    // A copy is the 24-byte nonce, then the encrypted text, then a 16-byte tag. A body of 100
    // bytes therefore holds 60 bytes of text.
    constexpr int kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    constexpr int kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Without the size check a short body would give a negative length for the buffer below.
    if (corpo.size() < kNonce + kTag || chave.size() != 32)
        return false;
    // The phone's id is authenticated along with the text but not sent inside it, so the right key
    // with another phone's id still fails to open the copy.
    const QByteArray ad = QByteArray(kPrefixoSelo) + id.toUtf8();
    QByteArray claro(corpo.size() - kNonce - kTag, Qt::Uninitialized);
    unsigned long long n = 0;
    const auto* c = reinterpret_cast<const unsigned char*>(corpo.constData());
    // libsodium takes the encrypted text and its tag as one piece, so the length passed leaves out
    // just the nonce.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(claro.data()), &n, nullptr,
            c + kNonce, quint64(corpo.size() - kNonce), reinterpret_cast<const unsigned char*>(ad.constData()),
            quint64(ad.size()), c, reinterpret_cast<const unsigned char*>(chave.constData()))
        != 0)
        return false;
    claro.resize(int(n));
    *texto = claro;
    return true;
}

// Random on each call, so two phones paired in one case have different keys and a copy can be
// tried with the wrong one.
QByteArray chaveNova()
{
    QByteArray k(32, Qt::Uninitialized);
    randombytes_buf(k.data(), 32);
    return k;
}

} // namespace

class TesteEnvioCelular : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;

    // The default argument is evaluated anew for each call, so pairing without a key always makes
    // a fresh one.
    void parear(const QString& id, const QByteArray& chave = chaveNova())
    {
        salvarCelular(id, QStringLiteral("Celular ") + id, chave);
    }
    int copias() const { return int(servidor->retratos().size()); }
    // Waits for `n` copies in all; then a little more, so one too many shows.
    bool esperarCopias(int n)
    {
        QElapsedTimer t;
        t.start();
        // When the total is already `n`, this loop ends at once and the pause after it is the
        // whole window in which an unwanted copy can show. The cases that expect no new copy rely
        // on it.
        while (copias() < n && t.elapsed() < 5000)
            QTest::qWait(10);
        QTest::qWait(150);
        return copias() == n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        QVERIFY(sodium_init() >= 0);
    }
    void init()
    {
        Sessao::detalhe::zerar();
        QVERIFY(BancoTeste::abrirNovo());
        AgendaTeste::gravarSemanal(kSegunda, QStringLiteral("08h00-08h50 Ana"));
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-1"));
        servidor->quandoRetrato(ServidorHttpTeste::Resposta::json(200, {}));
        Relogio::parar(kAgora);
        // Each case starts as a fresh run: nothing sent yet.
        esquecerUltimoEnvio();
        // inicio and aoFechar choose other values, so these are put back for each case. The third
        // is the deadline that enviarAoFechar keeps to.
        definirPrazos(8000, 60000, 5000);
    }
    void cleanup()
    {
        Relogio::liberar();
        ServidorApiTeste::usarToken(QString());
        ServidorApiTeste::encerrar(servidor, nullptr);
        servidor = nullptr;
        AmbienteTeste::limparDados();
    }

    // Each phone gets a copy only its own key and id open, with the headers
    // the server expects.
    void copiaSelada()
    {
        parear(QStringLiteral("cel-a"));
        parear(QStringLiteral("cel-b"));
        enviarRetratos(true);
        QVERIFY(esperarCopias(2));
        QSet<QByteArray> nonces;
        for (const ServidorHttpTeste::Pedido& p : servidor->retratos()) {
            // The path starts with a slash, so field 0 is empty and the id is field 3. Reading it
            // from the path leaves the order of arrival open.
            const QString id = p.caminho.section(QLatin1Char('/'), 3, 3);
            QCOMPARE(p.caminho, QStringLiteral("/v1/celulares/%1/retrato").arg(id));
            QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer tok-1"));
            QCOMPARE(p.cabecalho("X-Instalacao"), Sessao::idInstalacao().toLatin1());
            QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/octet-stream"));
            QCOMPARE(p.cabecalho("Content-Length").toInt(), p.corpo.size());
            QCOMPARE(p.cabecalho("X-Retrato-Versao"), QByteArray("1"));
            // The digest covers the sealed body as sent, not the text inside it.
            QCOMPARE(p.cabecalho("X-Retrato-Sha256"), sha256Hex(p.corpo));
            QByteArray texto;
            QVERIFY(abrir(p.corpo, chaveGuardada(id), id, &texto));
            QCOMPARE(p.corpo.size(), 24 + texto.size() + 16);
            const QString outro = id == QLatin1String("cel-a") ? QStringLiteral("cel-b") : QStringLiteral("cel-a");
            QByteArray nada;
            // First the right key with the other phone's id, then the right id with the other
            // phone's key: each alone must be enough to fail.
            QVERIFY(!abrir(p.corpo, chaveGuardada(id), outro, &nada));
            QVERIFY(!abrir(p.corpo, chaveGuardada(outro), id, &nada));
            const QJsonObject doc = QJsonDocument::fromJson(texto).object();
            QCOMPARE(doc[QStringLiteral("gerado_em")].toString(), QStringLiteral("2025-03-10T10:00:00-03:00"));
            // The default of true makes a missing or non-boolean key fail as well.
            QCOMPARE(doc[QStringLiteral("pode_alterar")].toBool(true), false);
            QCOMPARE(doc[QStringLiteral("dias")][0][QStringLiteral("itens")][0][QStringLiteral("paciente")].toString(),
                QStringLiteral("Ana"));
            // The first 24 bytes are the nonce, which must differ between the copies even though
            // both come from one pass.
            nonces.insert(p.corpo.left(24));
        }
        QCOMPARE(nonces.size(), 2);
    }

    // Unforced passes send a changed document, or the same one after 30
    // minutes; forced ones and a new pairing always.
    void reenvio()
    {
        parear(QStringLiteral("cel-a"));
        enviarRetratos(false);
        QVERIFY(esperarCopias(1));
        enviarRetratos(false);
        QVERIFY(esperarCopias(1));
        // One millisecond short of 30 minutes (1,800,000 ms) after the first copy, so nothing goes
        // out. The next step lands exactly on the limit, which already counts as due.
        Relogio::parar(kAgora.addMSecs(1799999));
        enviarRetratos(false); // a new "gerado_em" alone is no change
        QVERIFY(esperarCopias(1));
        Relogio::parar(kAgora.addMSecs(1800000));
        enviarRetratos(false);
        QVERIFY(esperarCopias(2));
        AgendaTeste::gravarSemanal(kSegunda, QStringLiteral("09h00-09h50 Bia"));
        enviarRetratos(false);
        QVERIFY(esperarCopias(3));
        enviarRetratos(true);
        QVERIFY(esperarCopias(4));
        // A permission change is not in the digest: it needs a forced pass.
        QVERIFY(sincronizarCelulares({ QJsonObject {
            { QStringLiteral("id"), QStringLiteral("cel-a") }, { QStringLiteral("pode_alterar"), true } } }));
        enviarRetratos(false);
        QVERIFY(esperarCopias(4));
        parear(QStringLiteral("cel-b"));
        enviarRetratos(false);
        // Four copies so far plus two: a new pairing sends to the phone that was already paired as
        // well as to the new one.
        QVERIFY(esperarCopias(6));
        sincronizarCelulares({});
    }

    void nadaSai_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("no token") << "token";
        QTest::newRow("consult-only") << "consulta";
        QTest::newRow("no phone") << "celular";
    }
    void nadaSai()
    {
        QFETCH(QString, caso);
        if (caso != QLatin1String("celular"))
            parear(QStringLiteral("cel-a"));
        if (caso == QLatin1String("token"))
            ServidorApiTeste::usarToken(QString());
        if (caso == QLatin1String("consulta"))
            Sessao::detalhe::estado().somenteConsulta = true;
        // The three ways to start an upload are tried one after another, the last of them being
        // the one for closing.
        enviarRetratos(true);
        executarEnvio(true);
        enviarAoFechar();
        QTest::qWait(200);
        QCOMPARE(servidor->pedidos().size(), 0); // not even the badge
        Sessao::detalhe::estado().somenteConsulta = false;
    }

    // 404 forgets that phone only; another refusal is logged and the phone stays.
    void respostas()
    {
        parear(QStringLiteral("sumiu"));
        parear(QStringLiteral("falhou"));
        parear(QStringLiteral("ok"));
        // The reply depends on the id in the path, so one pass meets a forgotten phone, a failing
        // one and a good one.
        servidor->quandoTratar("PUT", ServidorApiTeste::kRetratos, [](const ServidorHttpTeste::Pedido& p) {
            if (p.caminho.contains(QStringLiteral("sumiu")))
                return ServidorHttpTeste::Resposta::json(404, { { QStringLiteral("erro"), QStringLiteral("x") } });
            // The body is not JSON, so the log line has to come from the status alone.
            if (p.caminho.contains(QStringLiteral("falhou")))
                return ServidorHttpTeste::Resposta::texto(502, "<html>bad gateway</html>");
            return ServidorHttpTeste::Resposta::json(200, {});
        });
        RegistroLog log;
        enviarRetratos(true);
        QVERIFY(esperarCopias(3));
        // esperarCopias shows that the requests arrived, not that their replies were handled, so
        // the log line is waited for.
        QTRY_VERIFY(log.contem(QStringLiteral("[AgendaCelular] retrato não enviado ao celular \"falhou\" status 502")));
        QStringList restantes;
        for (const Celular& c : listarCelulares())
            restantes << c.celularId;
        QCOMPARE(restantes, (QStringList { QStringLiteral("falhou"), QStringLiteral("ok") }));
        QVERIFY(!log.contem(QStringLiteral("\"ok\"")));
    }

    // Ids from the server go out as one path segment; a key that is not 32
    // bytes, or an id that cannot be a segment, leaves that phone out only.
    void idsEChaves()
    {
        // The clock moves one second between pairings, so no two phones are saved at the same
        // moment. The checks at the end count on copies going out in pairing order.
        Relogio::parar(kAgora);
        parear(QStringLiteral("a/../b?x=1"));
        Relogio::parar(kAgora.addSecs(1));
        // Percent-encoding leaves dots as they are, so this id would remain a step up in the path
        // and cannot be sent as a segment.
        parear(QStringLiteral(".."));
        Relogio::parar(kAgora.addSecs(2));
        parear(QStringLiteral("curta"), QByteArray(31, 'k'));
        Relogio::parar(kAgora.addSecs(3));
        parear(QStringLiteral("cel-7"));
        enviarRetratos(true);
        QVERIFY(esperarCopias(2));
        const QList<ServidorHttpTeste::Pedido> r = servidor->retratos();
        // The slashes, the question mark and the equals sign are escaped, so the id cannot split
        // the path or open a query.
        QCOMPARE(r.at(0).caminho, QStringLiteral("/v1/celulares/a%2F..%2Fb%3Fx%3D1/retrato"));
        QCOMPARE(r.at(1).caminho, QStringLiteral("/v1/celulares/cel-7/retrato"));
        QByteArray texto;
        // The seal uses the id as it was given, not its escaped form from the path.
        QVERIFY(abrir(r.at(0).corpo, chaveGuardada(QStringLiteral("a/../b?x=1")), QStringLiteral("a/../b?x=1"), &texto));
    }

    // At close: no badge question, no skip rule; the wait ends once every
    // upload has answered, and for a phone whose upload never answers at the
    // close's deadline (less 5% for an early timer), long before that
    // upload's own.
    void aoFechar_data()
    {
        QTest::addColumn<bool>("umCalado");
        QTest::addColumn<int>("fecharMs");
        QTest::newRow("both answer") << false << PrazosTeste::kLongoMs;
        QTest::newRow("one never answers") << true << 300;
    }
    void aoFechar()
    {
        QFETCH(bool, umCalado);
        QFETCH(int, fecharMs);
        definirPrazos(0, 0, fecharMs);
        parear(QStringLiteral("cel-a"));
        parear(QStringLiteral("cel-b"));
        // Makes the document already sent and recent, so an ordinary unforced pass would now skip
        // both phones.
        enviarRetratos(true);
        QVERIFY(esperarCopias(2));
        servidor->quandoTratar("PUT", ServidorApiTeste::kRetratos, [umCalado](const ServidorHttpTeste::Pedido& p) {
            return umCalado && p.caminho.contains(QStringLiteral("cel-b")) ? ServidorHttpTeste::Resposta::nenhuma()
                                                                          : ServidorHttpTeste::Resposta::json(200, {});
        });
        QElapsedTimer t;
        t.start();
        // Returns only when its wait is over, so the time measured around it is the time that
        // closing would take.
        enviarAoFechar(); // the same document: sent all the same
        const qint64 levou = t.elapsed();
        if (umCalado) {
            // The lower bound shows that it did wait for the silent phone, the upper one that it
            // did not wait for the upload's own time limit.
            QVERIFY2(levou >= PrazosTeste::minimoDoTimer(fecharMs) && levou < ApiHttp::tempoLimiteMs(),
                qPrintable(QString::number(levou)));
            QTRY_COMPARE(copias(), 4); // the silent one may still be on its way
        } else {
            QVERIFY2(levou < fecharMs, qPrintable(QString::number(levou)));
            QCOMPARE(copias(), 4);
        }
        for (const ServidorHttpTeste::Pedido& p : servidor->pedidos())
            QVERIFY(!p.caminho.startsWith(QStringLiteral("/v1/sessao")));
    }

    void inicio()
    {
        // The first delay is short enough to fire within the wait, and the second is far beyond
        // it, so exactly one copy is due.
        definirPrazos(50, 100000, 0);
        parear(QStringLiteral("cel-a"));
        QObject dono;
        iniciar(&dono);
        QVERIFY(esperarCopias(1));
    }

    void textos_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("corpo");
        QTest::addColumn<QString>("texto");
        const auto erro = [](const char* codigo) { return QJsonObject { { QStringLiteral("erro"), codigo } }; };
        // Status 0 means that no reply came, and the detail passed as the last argument then
        // appears in brackets.
        QTest::newRow("no reply") << 0 << QJsonObject() << "Sem conexão com o servidor do Orvela da Dolvek (recusado).";
        QJsonObject limite = erro("limite_celulares");
        limite.insert(QStringLiteral("limite"), 3);
        QTest::newRow("limit given") << 409 << limite
                                     << "O limite de 3 celulares conectados foi atingido. Desconecte algum antes.";
        // The body has no "limite" here, so the text falls back to 5; the row before it takes the
        // 3 from the body.
        QTest::newRow("limit default") << 409 << erro("limite_celulares")
                                       << "O limite de 5 celulares conectados foi atingido. Desconecte algum antes.";
        // The code wins over the status: a plain 429 gives the general text two rows further down.
        QTest::newRow("too many codes") << 429 << erro("muitos_pareamentos")
                                        << "Muitos códigos gerados em pouco tempo. Aguarde alguns minutos e tente de novo.";
        QTest::newRow("inactive") << 403 << erro("consultorio_inativo") << "Este consultório está inativo no servidor.";
        QTest::newRow("429") << 429 << QJsonObject() << "Muitas tentativas em pouco tempo. Aguarde alguns minutos.";
        QTest::newRow("too many requests") << 400 << erro("muitas_requisicoes")
                                           << "Muitas tentativas em pouco tempo. Aguarde alguns minutos.";
        QTest::newRow("401") << 401 << erro("token_invalido") << "Erro no servidor (código 401).";
        // Needs both the 401 and this code: a 401 with another code, or this code with a 403,
        // gives the general text with the number.
        QTest::newRow("no access yet") << 401 << erro("token_ausente")
                                       << "Este computador ainda não tem acesso ao servidor do Orvela da "
                                          "Dolvek: falta a conta dele no servidor. "
                                          "Salve o Meu Cadastro com a internet ligada e tente de novo.";
        QTest::newRow("no access code, another status")
            << 403 << erro("token_ausente") << "Erro no servidor (código 403).";
        // Codes are matched exactly, so a capital letter makes this one unknown and the general
        // text is used.
        QTest::newRow("case matters") << 500 << erro("Limite_celulares") << "Erro no servidor (código 500).";
    }
    void textos()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, corpo);
        QFETCH(QString, texto);
        QCOMPARE(textoDeErro(status, corpo, QStringLiteral("recusado")), texto);
    }
};

ORVELA_TESTE_MAIN(TesteEnvioCelular)
#include "tst_enviocelular.moc"
