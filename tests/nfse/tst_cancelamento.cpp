#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/FerramentasTeste.h"
#include "support/RegistroLog.h"
#include "support/SefinTeste.h"
#include "support/ServidorHttpTeste.h"

#include "app/Preferencias.h"
#include "nfse/NfseCancelamento.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseSefin.h"
#include "nfse/NfseTabelas.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Declaring the element type is enough for the QList<Resposta> column in respostas_data: Qt
// derives the metatype of the list from it.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)
using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kAceito = QStringLiteral("A Sefin aceitou o cancelamento. A nota está cancelada.");
const QString kRecusa = QStringLiteral("A Sefin recusou o cancelamento:\n");
// Added when the outcome at the service is unknown, after a 5xx answer or none at all. A plain
// refusal goes without it, since there the note is known to be still valid.
const QString kConselho = QStringLiteral("\nTente de novo daqui a pouco. Se a Sefin disser que a nota já "
                                         "está cancelada, use \"Marcar como cancelada\".");
const QString kMotivo = QStringLiteral("Paciente pediu o cancelamento");

// Error body in the shape that the program reads. The code E1 is fixed, so a text "rng" is
// expected back in the message as "E1 - rng".
Resposta erros(int status, const QString& texto)
{
    return Resposta::json(status,
        QJsonObject { { QStringLiteral("erros"),
            QJsonArray { QJsonObject { { QStringLiteral("codigo"), QStringLiteral("E1") },
                { QStringLiteral("descricao"), texto } } } } });
}

// A column name cannot be bound as an SQL parameter, so it is put into the text and must come from
// the tests themselves; the id is bound.
QVariant coluna(int idNota, const QString& nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM nfse_notas WHERE id = ?").arg(nome), { idNota });
}

// Whether the database syncs as it usually does ("synchronous = NORMAL"):
// a record that is forced to disk must not leave every later commit so.
bool sincroniaUsual()
{
    return BancoTeste::valor(QStringLiteral("PRAGMA synchronous")).toInt() == 1;
}

} // namespace

class TesteCancelamento : public QObject {
    Q_OBJECT

    ServidorHttpTeste servidor_;
    std::shared_ptr<NfseCore::Certificado> certificado_;

    int nota(const QString& situacao, const QString& chave, const QString& ambiente = QStringLiteral("2"),
        const QString& email = QString())
    {
        return BancoTeste::inserir(
            QStringLiteral(
                "INSERT INTO nfse_notas (ambiente, id_paciente, competencia, valor, situacao, n_dps, "
                "chave_acesso, email_situacao) VALUES (?, 1, '2026-10', 300, ?, '4', ?, ?)"),
            { ambiente, situacao, chave, email });
    }

    // Turns the callback of cancelarNota into a return value. A missing callback or a repeated one
    // comes back as a failure with a text of its own, so a test that compares the message cannot
    // mistake either for an answer. The default code "2" is the one recorded as "Serviço não
    // prestado".
    QPair<bool, QString> cancelar(int id, std::shared_ptr<NfseCore::Certificado> certificado,
        const QString& codigo = QStringLiteral("2"), const QString& texto = kMotivo)
    {
        QPair<bool, QString> r { false, QStringLiteral("sem retorno") };
        int chamadas = 0;
        Nfse::cancelarNota(id, std::move(certificado), codigo, texto, [&](bool ok, const QString& m) {
            r = { ok, m };
            ++chamadas;
        });
        if (!QTest::qWaitFor([&] { return chamadas > 0; }, 20000))
            return { false, QStringLiteral("sem retorno") };
        // Keeps the event loop running a little longer after the first callback, so that a second
        // one shows up in the count.
        QTest::qWait(50);
        if (chamadas != 1)
            return { false, QStringLiteral("%1 retornos").arg(chamadas) };
        return r;
    }

    QString caminho(const QString& chave) const
    {
        return QStringLiteral("/SefinNacional/nfse/") + chave + QStringLiteral("/eventos");
    }

    // A cancellation the service accepts with `evento` while the database
    // refuses to record it; false when it did not end so.
    bool aceitoSemRegistro(int id, const QString& chave, const QString& evento)
    {
        if (!BancoTeste::executar(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON nfse_notas BEGIN "
                                                 "SELECT RAISE(FAIL, 'disco cheio'); END")))
            return false;
        servidor_.quando("POST", caminho(chave),
            Resposta::json(200, QJsonObject { { QStringLiteral("eventoXmlGZipB64"), evento } }));
        const auto r = cancelar(id, certificado_);
        return !r.first
            && r.second.contains(QStringLiteral("será registrado quando o Orvela for aberto de novo"))
            && BancoTeste::executar(QStringLiteral("DROP TRIGGER falha"));
    }

    // Has to match the name that the program gives the kept file. The access key in it ties the
    // file to one note, which arquivoDanificado checks with a file under another key's name.
    static QString arquivoGuardado(const QString& chave)
    {
        return AmbienteTeste::pastaDados() + QStringLiteral("/db/nfse_cancelamento_") + chave
            + QStringLiteral(".json");
    }

    // The program started again as far as it records kept cancellations
    // (`morrer`: killed by itself right after the first commit); what it
    // logged.
    static QString iniciar(bool morrer = false)
    {
        // The helper is a process of its own, so nothing held in this process's memory can help
        // it: it has just the database, the settings and the kept files.
        QProcess p;
        p.start(QStringLiteral(AJUDANTE_CANCELAMENTO),
            morrer ? QStringList { QStringLiteral("morrer") } : QStringList());
        // Bounds a start that hangs, for instance on reading a pipe. The text returned then
        // differs from any expected log, so the test fails instead of waiting for good.
        if (!p.waitForFinished(60000))
            return QStringLiteral("não terminou");
        const QString log = QString::fromUtf8(p.readAllStandardError());
        // With `morrer` the helper must end by a signal, otherwise with exit code 0. An empty
        // result therefore means two things at once: it ended as planned and logged nothing.
        const bool esperado = morrer ? p.exitStatus() == QProcess::CrashExit
                                     : p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return esperado ? log : QStringLiteral("saída inesperada: ") + log;
    }

    // Reads the output of `p` until a line `linha`, the event loop running
    // (the stand-in service lives in it); false when `p` ends first.
    static bool linhaDe(QProcess& p, const QByteArray& linha)
    {
        bool achou = false;
        const bool fim = QTest::qWaitFor(
            [&] {
                // Reading stops at the line sought and leaves later output for the next call. This
                // lets a test wait for "pronto" first and for "esperando" afterwards on the same
                // process.
                while (!achou && p.canReadLine())
                    achou = p.readLine().trimmed() == linha;
                return achou || p.state() == QProcess::NotRunning;
            },
            60000);
        return fim && achou;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        QVERIFY2(SefinTeste::iniciar(servidor_, &certificado_, &erro), qPrintable(erro));
    }
    void init()
    {
        QVERIFY(SefinTeste::recomecar(servidor_));
        Preferencias::loja().setValue(QStringLiteral("nfse/url_teste"), servidor_.url());
        Preferencias::loja().setValue(
            QStringLiteral("nfse/url_producao"), QStringLiteral("https://127.0.0.1:1"));
    }

    // What is checked before any request.
    void verificacoesAntes_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("comChave");
        QTest::addColumn<QString>("certificado");
        QTest::addColumn<QString>("mensagem");
        const QString soEmitida = QStringLiteral("Só dá para cancelar uma nota emitida.");
        // The four states other than "emitida" are refused with the same text even though the note
        // has its key; the row after them shows that an emitted note without a key gets that text
        // too.
        for (const char* s : { "pendente", "rejeitada", "cancelada", "substituida" })
            QTest::newRow(s) << s << true << "aberto" << soEmitida;
        QTest::newRow("emitted without key") << "emitida" << false << "aberto" << soEmitida;
        QTest::newRow("missing note") << "" << true << "aberto"
                                      << "Nota não encontrada.";
        QTest::newRow("no certificate") << "emitida" << true << "nenhum"
                                        << "O certificado não está aberto.";
        QTest::newRow("wiped certificate") << "emitida" << true << "apagado"
                                           << "O certificado não está aberto.";
        // comChave is false here, but the test looks at "chave curta" first and uses the key
        // "123": a key that is present but too short gets its own message, unlike a missing one.
        QTest::newRow("bad key") << "emitida" << false << "chave curta"
                                 << "A chave de acesso da nota está incompleta (precisa de 50 dígitos).";
        QTest::newRow("short reason") << "emitida" << true << "motivo curto"
                                      << "Explique o motivo do cancelamento com 15 a 255 letras.";
    }
    void verificacoesAntes()
    {
        QFETCH(QString, situacao);
        QFETCH(bool, comChave);
        QFETCH(QString, certificado);
        QFETCH(QString, mensagem);
        const QString chave = certificado == QLatin1String("chave curta") ? QStringLiteral("123")
            : comChave                                                    ? SefinTeste::chaveAcesso(1)
                                                                          : QString();
        // No row is inserted for the empty state, so 999 stands for a note that does not exist.
        const int id = situacao.isEmpty() ? 999 : nota(situacao, chave);
        std::shared_ptr<NfseCore::Certificado> c = certificado_;
        if (certificado == QLatin1String("nenhum"))
            c.reset();
        if (certificado == QLatin1String("apagado")) {
            // The wipe goes to what SefinTeste::certificado() returns and not to certificado_,
            // which later tests still need for signing.
            c = SefinTeste::certificado();
            c->apagarChave();
        }
        const auto r = cancelar(id, c, QStringLiteral("1"),
            certificado == QLatin1String("motivo curto") ? QStringLiteral("curto") : kMotivo);
        QCOMPARE(r.second, mensagem);
        QVERIFY(!r.first);
        // The refusal has to come before the network: a request that had already gone out could
        // cancel the note at the service while the user reads an error.
        QVERIFY(servidor_.pedidos().isEmpty());
        if (!situacao.isEmpty())
            QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), situacao);
    }

    // The answers of the service, as the callback and the row end.
    void respostas_data()
    {
        QTest::addColumn<QList<Resposta>>("respostas");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("pedidos");
        const QJsonObject evento { { QStringLiteral("eventoXmlGZipB64"),
            SefinTeste::gzipBase64("<evento/>") } };
        QTest::newRow("accepted") << QList<Resposta> { Resposta::json(200, evento) } << true << kAceito << 1;
        // Status 200 is not enough for success: errors in the body make it a refusal, and the note
        // stays as it was.
        QTest::newRow("200 with errors") << QList<Resposta> { erros(200, "Nota já cancelada") } << false
                                         << kRecusa + "E1 - Nota já cancelada" << 1;
        // A 400 that speaks of the schema leads to a second request in layout 1.00, and the second
        // answer decides. Status 201 counts as accepted just like 200.
        QTest::newRow("schema, then accepted")
            << QList<Resposta> { erros(400, "Falha no esquema XML"), Resposta::json(201, evento) } << true
            << kAceito << 2;
        // There is one fallback and no more. When the second answer complains of the schema as
        // well, it is reported after two requests.
        QTest::newRow("Schema twice")
            << QList<Resposta> { erros(400, "Schema inválido"), erros(400, "Schema inválido") } << false
            << kRecusa + "E1 - Schema inválido" << 2;
        QTest::newRow("RNG and E1235") << QList<Resposta> { erros(400, "RNG"), erros(400, "E1235") } << false
                                       << kRecusa + "E1 - E1235" << 2;
        // The word is matched by case: "RNG" in the row above leads to a second request, while
        // "rng" is taken as an ordinary refusal after one.
        QTest::newRow("rng in lower case")
            << QList<Resposta> { erros(400, "rng") } << false << kRecusa + "E1 - rng" << 1;
        QTest::newRow("400 other") << QList<Resposta> { erros(400, "Motivo inválido") } << false
                                   << kRecusa + "E1 - Motivo inválido" << 1;
        // A body that is not JSON is shown as text with its runs of white space reduced to one
        // space; its tags stay.
        QTest::newRow("404 html") << QList<Resposta> { Resposta::texto(404, "<h1>Não   achei</h1>") } << false
                                  << kRecusa + "<h1>Não achei</h1>" << 1;
        // With an empty body there is no text of the service to show, so the message explains the
        // code 403 in terms of the certificate.
        QTest::newRow("403 empty") << QList<Resposta> { Resposta::texto(403, "") } << false
                                   << kRecusa
                + "A Sefin não aceitou o certificado (código 403). Use o certificado A1 ICP-Brasil válido do "
                  "profissional." << 1;
        // A 5xx answer does not say whether the cancellation went through, so it is not worded as
        // a refusal and ends with the advice to try again.
        QTest::newRow("502 empty") << QList<Resposta> { Resposta::texto(502, "") } << false
                                   << "A Sefin respondeu com o código 502." + kConselho << 1;
        QTest::newRow("503 with errors")
            << QList<Resposta> { erros(503, "Fora do ar") } << false
            << "A Sefin respondeu com o código 503.\nResposta: E1 - Fora do ar" + kConselho << 1;
    }
    void respostas()
    {
        QFETCH(QList<Resposta>, respostas);
        QFETCH(bool, ok);
        QFETCH(QString, mensagem);
        QFETCH(int, pedidos);
        const QString chave = SefinTeste::chaveAcesso(11);
        const int id = nota(QStringLiteral("emitida"), chave, QStringLiteral("2"), QStringLiteral("fila"));
        // The answers are given out in order, one for each request, so the list must hold as many
        // as the row expects requests.
        servidor_.quandoSequencia("POST", caminho(chave), respostas);
        const auto r = cancelar(id, certificado_);
        QCOMPARE(r.second, mensagem);
        QCOMPARE(r.first, ok);
        QCOMPARE(servidor_.pedidos().size(), pedidos);
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(),
            ok ? QStringLiteral("cancelada") : QStringLiteral("emitida"));
        // A cancelled note must leave the e-mail queue, or it could still be sent to the patient;
        // after a refusal its "fila" has to stay.
        QCOMPARE(
            coluna(id, QStringLiteral("email_situacao")).toString(), ok ? QString() : QStringLiteral("fila"));
        // Checked after refusals as well as successes, since either way later commits must run
        // with the usual setting.
        QVERIFY(sincroniaUsual());
        // Kept until the record is committed, and not a moment longer.
        QVERIFY(!QFileInfo::exists(arquivoGuardado(chave)));
        if (ok) {
            QCOMPARE(coluna(id, QStringLiteral("cancelamento_motivo")).toString(),
                QStringLiteral("Serviço não prestado: ") + kMotivo);
            QCOMPARE(coluna(id, QStringLiteral("cancelamento_xml_gz_b64")).toString(),
                SefinTeste::gzipBase64("<evento/>"));
            QVERIFY(!coluna(id, QStringLiteral("cancelada_em")).toString().isEmpty());
        }
        const QList<ServidorHttpTeste::Pedido> enviados = servidor_.pedidos();
        for (int i = 0; i < enviados.size(); ++i) {
            const QByteArray xml
                = SefinTeste::documentoEnviado(enviados[i], QStringLiteral("pedidoRegistroEventoXmlGZipB64"));
            // The layout follows from the position: the first request is in 1.01 and a second one,
            // where there is one, in 1.00.
            QVERIFY(xml.contains(i == 0 ? "versao=\"1.01\"" : "versao=\"1.00\""));
        }
    }

    // What is sent is signed by the professional, decodes with the system's
    // tools, and goes to the note's own environment; a long accented reason
    // is cut on a character boundary and the motive keeps it as typed.
    void pedidoEnviado()
    {
        Nfse::Config c = Nfse::carregarConfig();
        c.ambiente = QStringLiteral("1");
        QVERIFY(c.salvar());
        const QString chave = SefinTeste::chaveAcesso(12);
        const int id = nota(QStringLiteral("emitida"), chave, QStringLiteral("2"));
        // An accepted answer without the event still counts as accepted; the document is not
        // needed for success.
        servidor_.quando("POST", caminho(chave), Resposta::json(200, QJsonObject {}));
        QString texto;
        // The sentence has 52 characters and, with ã and ê at two bytes, 54 bytes. Seven copies
        // give 378 bytes and eight give 432, so the loop ends well above the 255 bytes that may be
        // sent.
        while (texto.toUtf8().size() < 400)
            texto += QStringLiteral("Atendimento não realizado por ausência justificada. ");
        const auto r = cancelar(id, certificado_, QStringLiteral("9"), texto);
        QCOMPARE(r.second, kAceito);
        QCOMPARE(servidor_.pedidos().size(), 1);
        const auto p = servidor_.pedidos().first();
        // The certificate shown in the TLS connection must be the professional's own, the same one
        // that signs the request.
        QCOMPARE(p.certificadoCliente.toPem().toStdString(), certificado_->certificadoPem);
        QCOMPARE(p.cabecalho("accept"), QByteArray("application/json"));
        QByteArray gz, xml;
        // The system's base64 and gunzip undo the packing, so an encoder and a decoder in the
        // program that shared a mistake could not hide it.
        QCOMPARE(
            FerramentasTeste::rodar(QStringLiteral("base64"), { QStringLiteral("-d") },
                p.json().value(QStringLiteral("pedidoRegistroEventoXmlGZipB64")).toString().toLatin1(), &gz),
            0);
        QCOMPARE(FerramentasTeste::rodar(QStringLiteral("gunzip"), { QStringLiteral("-c") }, gz, &xml), 0);
        QString relato;
        QVERIFY2(
            SefinTeste::assinaturaConfere(xml, QStringLiteral("infPedReg"), &relato), qPrintable(relato));
        QVERIFY(xml.contains("<tpAmb>2</tpAmb>"));
        const int inicio = xml.indexOf("<xMotivo>") + 9;
        const QString enviado = QString::fromUtf8(xml.mid(inicio, xml.indexOf("</xMotivo>") - inicio));
        // The lower bound shows that the text is cut near the limit and not much earlier. A cut
        // inside a letter would decode to a replacement character, and then the typed text would
        // no longer start with what was sent.
        QVERIFY(enviado.toUtf8().size() <= 255 && enviado.toUtf8().size() > 240);
        QVERIFY(texto.startsWith(enviado));
        // The record keeps all 432 bytes, down to the space at the end; the limit applies just to
        // what goes to the service.
        QCOMPARE(
            coluna(id, QStringLiteral("cancelamento_motivo")).toString(), QStringLiteral("Outros: ") + texto);
    }

    void semResposta()
    {
        // Half a second lets the transfer give up long before the 20 seconds that cancelar waits,
        // so the message comes from the program and not from the helper method.
        Nfse::esperas().transferenciaMs = 500;
        const QString chave = SefinTeste::chaveAcesso(13);
        const int id = nota(QStringLiteral("emitida"), chave);
        servidor_.quando("POST", caminho(chave), Resposta::nenhuma());
        const auto r = cancelar(id, certificado_);
        QVERIFY(!r.first);
        QVERIFY2(
            r.second.startsWith(QLatin1String("Sem resposta da Sefin Nacional: ")), qPrintable(r.second));
        QVERIFY(r.second.endsWith(kConselho));
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
    }

    // Cancelled at the service but not recorded here: the callback says so
    // and how to complete the record, and completing it by hand stores the
    // service's event and the motive typed, for that note only.
    void canceladaMasNaoRegistrada()
    {
        const QString chave = SefinTeste::chaveAcesso(14);
        const int id = nota(QStringLiteral("emitida"), chave);
        // A second emitted note without a kept file. It shows that the event goes to the note
        // whose key it belongs to and not to whichever is marked next.
        const int outra = nota(QStringLiteral("emitida"), SefinTeste::chaveAcesso(16));
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON nfse_notas BEGIN "
                                                    "SELECT RAISE(FAIL, 'disco cheio'); END")));
        const QString evento = SefinTeste::gzipBase64("<evento>cancelamento registrado</evento>");
        servidor_.quando("POST", caminho(chave),
            Resposta::json(200, QJsonObject { { QStringLiteral("eventoXmlGZipB64"), evento } }));
        RegistroLog log;
        const auto r = cancelar(id, certificado_);
        QVERIFY(!r.first);
        QVERIFY2(r.second.startsWith(QStringLiteral("A Sefin aceitou o cancelamento, mas não foi possível")),
            qPrintable(r.second));
        QVERIFY(r.second.contains(QLatin1String("\"Marcar como cancelada\"")));
        // The message quotes the labels of the interface word for word, so that the user can find
        // them; renaming one there calls for the same change here.
        QVERIFY(r.second.contains(
            QStringLiteral("\"Já cancelei esta nota no site do Emissor Nacional (só marcar aqui)\"")));
        QVERIFY(log.contem(QStringLiteral("[Nfse] marcar cancelada:")));
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        QVERIFY(sincroniaUsual());
        // Completing it while the database still refuses keeps the entry.
        QVERIFY(!Nfse::marcarCanceladaFora(id, QString()));
        QVERIFY(QFileInfo::exists(arquivoGuardado(chave)));
        QVERIFY(sincroniaUsual());

        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER falha")));
        // The explanation is empty, yet the row receives the motive typed for the cancellation and
        // the event, both taken from the kept file. The other note gets the general text, since it
        // has none.
        QVERIFY(Nfse::marcarCanceladaFora(id, QString()));
        QVERIFY(sincroniaUsual());
        QVERIFY(Nfse::marcarCanceladaFora(outra, QString()));
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("cancelada"));
        QCOMPARE(coluna(id, QStringLiteral("cancelamento_xml_gz_b64")).toString(), evento);
        QCOMPARE(coluna(id, QStringLiteral("cancelamento_motivo")).toString(),
            QStringLiteral("Serviço não prestado: ") + kMotivo);
        QCOMPARE(coluna(outra, QStringLiteral("cancelamento_xml_gz_b64")).toString(), QString());
        QCOMPARE(coluna(outra, QStringLiteral("cancelamento_motivo")).toString(),
            QStringLiteral("Cancelada fora do Orvela (site do Emissor Nacional)"));
    }

    // The kept file cannot be written (something else has its name: a
    // folder, or a link, which is never written through): the record is
    // still tried, and only when it fails too does the text say that
    // neither happened.
    void arquivoNaoGravado_data()
    {
        QTest::addColumn<bool>("registroFalha");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("inicio");
        const QString nenhum
            = QStringLiteral("A Sefin aceitou o cancelamento, mas não foi possível registrá-lo aqui (");
        QTest::newRow("the record is taken") << false << false << kAceito;
        QTest::newRow("the record fails too") << true << false << nenhum;
        QTest::newRow("a link there, the record is taken") << false << true << kAceito;
        QTest::newRow("a link there, the record fails too") << true << true << nenhum;
    }
    void arquivoNaoGravado()
    {
        QFETCH(bool, registroFalha);
        QFETCH(bool, link);
        QFETCH(QString, inicio);
        const QString chave = SefinTeste::chaveAcesso(25);
        const int id = nota(QStringLiteral("emitida"), chave);
        QTemporaryDir fora;
        QVERIFY(fora.isValid());
        // Target of the link. Its content is compared at the end: had the program written through
        // the link, this foreign file would have been overwritten.
        const QString alvo = fora.filePath(QStringLiteral("de outro.txt"));
        QVERIFY(BancoTeste::escreverLixo(alvo, "não é deste programa"));
        if (link)
            QVERIFY(QFile::link(alvo, arquivoGuardado(chave)));
        else
            QVERIFY(QDir().mkpath(arquivoGuardado(chave)));
        if (registroFalha)
            QVERIFY(
                BancoTeste::executar(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON nfse_notas BEGIN "
                                                    "SELECT RAISE(FAIL, 'disco cheio'); END")));
        servidor_.quando("POST", caminho(chave),
            Resposta::json(
                200, QJsonObject { { QStringLiteral("eventoXmlGZipB64"), SefinTeste::gzipBase64("<e/>") } }));
        RegistroLog log;
        const auto r = cancelar(id, certificado_);
        QVERIFY2(r.second.startsWith(inicio), qPrintable(r.second));
        QCOMPARE(r.first, !registroFalha);
        // The second half of the message belongs to the case in which both ways failed. With the
        // row recorded, the missing file no longer matters to the user and is just logged.
        QCOMPARE(r.second.contains(QStringLiteral(") nem guardá-lo em arquivo (")), registroFalha);
        QVERIFY(log.contem(QStringLiteral("[Nfse] guardar cancelamento aceito:")));
        // No file was written, so the log must not promise that the next start will complete the
        // record.
        QVERIFY(!log.contem(QStringLiteral("o arquivo guardado fica para o próximo início")));
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(),
            registroFalha ? QStringLiteral("emitida") : QStringLiteral("cancelada"));
        const QFileInfo ocupante(arquivoGuardado(chave));
        // What occupied the name must still be there as it was: neither a failed write nor the
        // cleaning up after a recorded cancellation may remove it.
        QVERIFY(link ? ocupante.isSymLink() : ocupante.isDir());
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("não é deste programa"));
    }

    // Closed before the hand mark: the next start records the cancellation
    // the service accepted, with its event, the motive typed and the moment
    // it was accepted, and the kept file goes. A start killed between that
    // commit and the removal of the file leaves the record as it is: the
    // start after it only removes the file, and the note changed once.
    void registradoNoProximoInicio_data()
    {
        QTest::addColumn<bool>("morrer");
        QTest::newRow("next start") << false;
        QTest::newRow("killed after the commit") << true;
    }
    void registradoNoProximoInicio()
    {
        QFETCH(bool, morrer);
        const QString chave = SefinTeste::chaveAcesso(17);
        const int id = nota(QStringLiteral("emitida"), chave, QStringLiteral("2"), QStringLiteral("fila"));
        const QString evento = SefinTeste::gzipBase64("<evento>cancelamento registrado</evento>");
        // Taken before and after the acceptance, while the recording comes later from another
        // process. The moment stored must lie between the two, so it has to be the one kept in the
        // file. Comparing them as strings works when the format sorts by time.
        const QString antes = Nfse::agora();
        QVERIFY(aceitoSemRegistro(id, chave, evento));
        const QString depois = Nfse::agora();
        const QFileInfo arquivo(arquivoGuardado(chave));
        QVERIFY(arquivo.exists());
        // Qt reports the rights of the current user beside those of the owner, so the user bits
        // are masked out. What remains must be reading and writing for the owner and nothing for
        // group or others.
        QCOMPARE(arquivo.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TABLE mudancas_teste (id INTEGER)")));
        // Counts the updates that take effect. It is created after the refused attempt, so that
        // one is not in the count, and a note recorded twice would show as 2.
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER mudanca AFTER UPDATE ON nfse_notas BEGIN "
                                                    "INSERT INTO mudancas_teste VALUES (NEW.id); END")));

        QString canceladaEm;
        if (morrer) {
            // The empty log shows that the helper died after the commit and before it reported the
            // record: the row is already "cancelada" and the file still there.
            QCOMPARE(iniciar(true), QString());
            QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("cancelada"));
            // Asks the file system again by name, because a QFileInfo object may answer from what
            // it has cached.
            QVERIFY(QFileInfo::exists(arquivo.filePath()));
            canceladaEm = coluna(id, QStringLiteral("cancelada_em")).toString();
        }
        // Recorded by this start only when the killed one did not.
        QCOMPARE(iniciar().contains(QLatin1String("[Nfse] cancelamento aceito pela Sefin registrado agora")),
            !morrer);
        QVERIFY(!QFileInfo::exists(arquivo.filePath()));
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("cancelada"));
        QCOMPARE(coluna(id, QStringLiteral("cancelamento_motivo")).toString(),
            QStringLiteral("Serviço não prestado: ") + kMotivo);
        QCOMPARE(coluna(id, QStringLiteral("cancelamento_xml_gz_b64")).toString(), evento);
        QCOMPARE(coluna(id, QStringLiteral("email_situacao")).toString(), QString());
        const QString momento = coluna(id, QStringLiteral("cancelada_em")).toString();
        QVERIFY2(momento >= antes && momento <= depois, qPrintable(momento));
        // The start that follows the killed one must not stamp the note anew.
        if (morrer)
            QCOMPARE(momento, canceladaEm);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM mudancas_teste")).toInt(), 1);
        // A further start finds nothing to do: no log and no change to the row.
        QCOMPARE(iniciar(), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM mudancas_teste")).toInt(), 1);
    }

    // Killed while its update waits for the write lock that another
    // connection holds (the program only had the service's answer in
    // memory then): the next start records the cancellation once, with the
    // service's event.
    void mortoEsperandoATrava()
    {
        const QString chave = SefinTeste::chaveAcesso(23);
        const int id = nota(QStringLiteral("emitida"), chave, QStringLiteral("2"), QStringLiteral("fila"));
        const QString evento = SefinTeste::gzipBase64("<evento>aceito antes da morte</evento>");
        servidor_.quando("POST", caminho(chave),
            Resposta::json(200, QJsonObject { { QStringLiteral("eventoXmlGZipB64"), evento } }));
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TABLE mudancas_teste (id INTEGER)")));
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER mudanca AFTER UPDATE ON nfse_notas BEGIN "
                                                    "INSERT INTO mudancas_teste VALUES (NEW.id); END")));
        Preferencias::loja().sync();

        QProcess p;
        p.start(QStringLiteral(AJUDANTE_CANCELAMENTO),
            { QStringLiteral("cancelar"), SefinTeste::arquivoCertificado(), SefinTeste::senhaCertificado(),
                QString::number(id) });
        // The helper announces that it is ready and then waits for a line on its input. This gives
        // the test a fixed point at which to take the lock before any request goes out.
        QVERIFY(linhaDe(p, "pronto"));
        {
            // The inner block ends the life of this connection object before removeDatabase, which
            // Qt requires to be called when no copy of the connection is in use.
            QSqlDatabase trava
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("trava"));
            trava.setDatabaseName(QSqlDatabase::database().databaseName());
            QVERIFY(trava.open());
            // Takes SQLite's write lock at once instead of at the first write, so the helper can
            // still read its note but its update has to wait.
            QVERIFY(QSqlQuery(trava).exec(QStringLiteral("BEGIN IMMEDIATE")));
            p.write("\n");
            p.closeWriteChannel();
            const bool esperando = linhaDe(p, "esperando");
            // Ends the process without any chance to clean up, so whatever the next start finds
            // must have been on disk before the wait began.
            p.kill();
            p.waitForFinished();
            QSqlQuery(trava).exec(QStringLiteral("ROLLBACK"));
            trava.close();
            // Checked after the lock is released and the connection closed, so a failure here does
            // not leave the database locked for the tests that follow.
            QVERIFY2(esperando, p.readAllStandardError().constData());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("trava"));
        QCOMPARE(servidor_.pedidos().size(), 1);
        // One request was answered and the row is untouched: the service and the database
        // disagree, and the kept file alone can settle it.
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));

        QVERIFY(iniciar().contains(QLatin1String("[Nfse] cancelamento aceito pela Sefin registrado agora")));
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("cancelada"));
        QCOMPARE(coluna(id, QStringLiteral("cancelamento_xml_gz_b64")).toString(), evento);
        QCOMPARE(coluna(id, QStringLiteral("cancelamento_motivo")).toString(),
            QStringLiteral("Serviço não prestado: ") + kMotivo);
        QVERIFY(!QFileInfo::exists(arquivoGuardado(chave)));
        QCOMPARE(iniciar(), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM mudancas_teste")).toInt(), 1);
    }

    // The database refuses again at the next start: the file stays, and the
    // start after that records it.
    void recusadoDeNovoNoInicio()
    {
        const QString chave = SefinTeste::chaveAcesso(18);
        const int id = nota(QStringLiteral("emitida"), chave);
        const QString evento = SefinTeste::gzipBase64("<evento/>");
        QVERIFY(aceitoSemRegistro(id, chave, evento));
        // aceitoSemRegistro has dropped its trigger, so it is created again. A trigger is stored
        // in the database itself and therefore also holds for the helper process.
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON nfse_notas BEGIN "
                                                    "SELECT RAISE(FAIL, 'disco cheio'); END")));
        QVERIFY(iniciar().contains(QLatin1String("[Nfse] registrar cancelamento guardado:")));
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        QVERIFY(QFileInfo::exists(arquivoGuardado(chave)));
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER falha")));
        QVERIFY(iniciar().contains(QLatin1String("[Nfse] cancelamento aceito pela Sefin registrado agora")));
        QCOMPARE(coluna(id, QStringLiteral("cancelamento_xml_gz_b64")).toString(), evento);
        QVERIFY(!QFileInfo::exists(arquivoGuardado(chave)));
    }

    // A kept cancellation whose note is not in this database under its
    // access key (a backup of before it was put back) changes no other
    // note and stays kept.
    void semSuaNota()
    {
        const QString chave = SefinTeste::chaveAcesso(19);
        const int id = nota(QStringLiteral("emitida"), chave);
        QVERIFY(aceitoSemRegistro(id, chave, SefinTeste::gzipBase64("<evento/>")));
        // Gives the note another key after the file was kept. The id still exists, so a record
        // made by id alone would cancel the wrong note.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_notas SET chave_acesso = ? WHERE id = ?"),
            { SefinTeste::chaveAcesso(20), id }));
        // The cancellation is real even without its note here, so the file is left for a later
        // start, when the right database may be back.
        QVERIFY(iniciar().contains(QLatin1String("sem nota emitida que o receba")));
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        QVERIFY(QFileInfo::exists(arquivoGuardado(chave)));
    }

    // A kept file that does not read as a cancellation is logged once and
    // put aside with its bytes, never deleted nor read again; the start
    // goes on.
    void arquivoDanificado_data()
    {
        QTest::addColumn<QString>("dano");
        QTest::newRow("cut short") << "cortar";
        QTest::newRow("not JSON") << "lixo";
        QTest::newRow("empty") << "vazio";
        QTest::newRow("an array") << "lista";
        QTest::newRow("without its event") << "sem evento";
        QTest::newRow("under another key's name") << "outro nome";
    }
    void arquivoDanificado()
    {
        QFETCH(QString, dano);
        const QString chave = SefinTeste::chaveAcesso(21);
        const int id = nota(QStringLiteral("emitida"), chave);
        QVERIFY(aceitoSemRegistro(id, chave, SefinTeste::gzipBase64("<evento/>")));
        QString caminho = arquivoGuardado(chave);
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        if (dano == QLatin1String("cortar"))
            bytes.truncate(bytes.size() / 2);
        else if (dano == QLatin1String("lixo"))
            bytes = "isto não é um cancelamento";
        else if (dano == QLatin1String("vazio"))
            bytes.clear();
        else if (dano == QLatin1String("lista"))
            bytes = "[" + bytes + "]";
        else if (dano == QLatin1String("sem evento"))
            bytes.replace("evento_xml_gz_b64", "outro_campo");
        QVERIFY(QFile::remove(caminho));
        if (dano == QLatin1String("outro nome"))
            caminho = arquivoGuardado(SefinTeste::chaveAcesso(22));
        QVERIFY(BancoTeste::escreverLixo(caminho, bytes));

        const QString log = iniciar();
        QCOMPARE(log.count(QStringLiteral("[Nfse] cancelamento guardado ilegível:")), 1);
        QVERIFY(!QFileInfo::exists(caminho));
        const QStringList deLado = QDir(QFileInfo(caminho).absolutePath())
                                       .entryList({ QFileInfo(caminho).fileName() + ".danificado-*" });
        QCOMPARE(deLado.size(), 1);
        QFile guardado(QFileInfo(caminho).absolutePath() + QLatin1Char('/') + deLado.first());
        QVERIFY(guardado.open(QIODevice::ReadOnly));
        // The bytes are kept as they were under the new name, so a person can still recover the
        // cancellation by hand.
        QCOMPARE(guardado.readAll(), bytes);
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        // The renamed file no longer counts as a kept cancellation, so the second start is silent
        // instead of complaining again at every start.
        QCOMPARE(iniciar(), QString());
    }

    // What has a kept name but is no plain file of its own is neither read
    // (a pipe would hold the start for good, a link would lead out of the
    // database folder) nor moved: the start says so in its log and goes on.
    void entradaQueNaoEArquivo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to a pipe") << "link para pipe";
        QTest::newRow("link to a whole entry outside db/") << "link para fora";
        QTest::newRow("folder") << "pasta";
    }
    void entradaQueNaoEArquivo()
    {
        QFETCH(QString, tipo);
        const QString chave = SefinTeste::chaveAcesso(24);
        const int id = nota(QStringLiteral("emitida"), chave);
        const QString nome = arquivoGuardado(chave);
        QTemporaryDir fora;
        QVERIFY(fora.isValid());
        // A whole entry of this note, outside the database folder.
        const QString entrada = fora.filePath(QStringLiteral("entrada.json"));
        QVERIFY(aceitoSemRegistro(id, chave, SefinTeste::gzipBase64("<evento/>")));
        // Moves the genuine file out of the folder and frees its name, which each case then gives
        // to something else.
        QVERIFY(QFile::copy(nome, entrada) && QFile::remove(nome));
        // For "pipe" the pipe itself takes the kept name; for the link it lies outside and the
        // name points to it. Opening a pipe without a writer blocks, so a start that tried to read
        // it would run into the limit in iniciar.
        const QString pipe = tipo == QLatin1String("pipe") ? nome : fora.filePath(QStringLiteral("pipe"));
        if (tipo.contains(QLatin1String("pipe")))
            QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        if (tipo == QLatin1String("link para pipe"))
            QVERIFY(QFile::link(pipe, nome));
        // The target is a complete and valid cancellation of this very note. If the row stays
        // "emitida", it is because of the link and not because of the content.
        if (tipo == QLatin1String("link para fora"))
            QVERIFY(QFile::link(entrada, nome));
        if (tipo == QLatin1String("pasta"))
            QVERIFY(QDir().mkdir(nome));

        const QString log = iniciar();
        QCOMPARE(log.count(QStringLiteral("[Nfse] cancelamento guardado ignorado:")), 1);
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        // exists() follows links, so a link is asked for separately; either way the entry must
        // still be in place.
        QVERIFY(QFileInfo(nome).isSymLink() || QFileInfo::exists(nome));
        QVERIFY(QDir(QFileInfo(nome).absolutePath())
                    .entryList({ QFileInfo(nome).fileName() + QStringLiteral(".danificado-*") })
                    .isEmpty());
        QVERIFY(QFileInfo::exists(entrada));
    }

    void marcarCanceladaFora_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("explicacao");
        QTest::addColumn<bool>("falhaGravacao");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("motivo");
        const QString base = QStringLiteral("Cancelada fora do Orvela (site do Emissor Nacional)");
        QTest::newRow("with explanation")
            << "emitida"
            << "  cancelei no portal " << false << true << base + ": cancelei no portal";
        QTest::newRow("only spaces") << "emitida"
                                     << "   " << false << true << base;
        QTest::newRow("pending") << "pendente"
                                 << "" << false << false << "";
        QTest::newRow("cancelled") << "cancelada"
                                   << "" << false << false << "";
        QTest::newRow("write fails") << "emitida"
                                     << "" << true << false << "";
    }
    void marcarCanceladaFora()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, explicacao);
        QFETCH(bool, falhaGravacao);
        QFETCH(bool, ok);
        QFETCH(QString, motivo);
        const int id
            = nota(situacao, SefinTeste::chaveAcesso(15), QStringLiteral("2"), QStringLiteral("fila"));
        // RAISE(IGNORE) skips the row without an error: the statement succeeds and changes
        // nothing. The method can report false only by noticing that no row changed, which the
        // RAISE(FAIL) used elsewhere would not test.
        if (falhaGravacao)
            QVERIFY(BancoTeste::executar(QStringLiteral(
                "CREATE TRIGGER falha BEFORE UPDATE ON nfse_notas BEGIN SELECT RAISE(IGNORE); END")));
        RegistroLog log;
        QCOMPARE(Nfse::marcarCanceladaFora(id, explicacao), ok);
        QCOMPARE(
            coluna(id, QStringLiteral("situacao")).toString(), ok ? QStringLiteral("cancelada") : situacao);
        // When nothing was recorded the column is empty; Qt treats a null string as equal to "",
        // so the comparison holds either way.
        QCOMPARE(coluna(id, QStringLiteral("cancelamento_motivo")).toString(), motivo);
        QCOMPARE(
            coluna(id, QStringLiteral("email_situacao")).toString(), ok ? QString() : QStringLiteral("fila"));
        QVERIFY(!Nfse::marcarCanceladaFora(999, QString()));
    }
};

ORVELA_TESTE_MAIN(TesteCancelamento)
#include "tst_cancelamento.moc"
