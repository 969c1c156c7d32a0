/*
 * Runs the invoice issuer against a local HTTP server that plays the Sefin service and checks
 * three things after a run: the note's row in the database, the requests the server received and
 * the progress steps announced. Before a test or data row, init() resets the shared server,
 * shortens the waits and creates one patient with two charged sessions in October 2026. A test
 * then scripts the server's answers, may plant an earlier note, and calls emitir(), which drives
 * one issuer to its end and fills passos_. Where the service must remember what it accepted,
 * ServicoSefinTeste sits on top of the same server and its answers are bent by a callback. The
 * issuer works through the event loop, so answers, triggers and settings must be in place before
 * emitir() is called.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/FerramentasTeste.h"
#include "support/PrazosTeste.h"
#include "support/RegistroLog.h"
#include "support/SefinTeste.h"
#include "support/ServicoSefinTeste.h"
#include "support/ServidorHttpTeste.h"

#include "app/Relogio.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseEmissor.h"
#include "nfse/NfseSefin.h"
#include "nfse/NfseTabelas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Lets Resposta travel inside a QVariant, which addColumn and QFETCH need. The macro specialises a
// Qt template, so it has to stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)
using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kEnvio = QStringLiteral("/SefinNacional/nfse");
// The star stands for the DPS Id that ends the path; tests that care about the Id check the path
// received.
const QString kConsulta = QStringLiteral("/SefinNacional/dps/*");
// Certificates of a professional with a CPF (the usual) and of a company.
const QString kTitularCpf = QStringLiteral("Fulana de Tal:52998224725");
// The part after the colon is the holder's number: 11 digits for a CPF, 14 for a CNPJ. Tests that
// run with both prove that the Id and the look-up work for either kind.
const QString kTitularCnpj = QStringLiteral("Clínica Exemplo:11222333000181");

// One progress signal of the issuer, kept so that a test can check the order and the wording of
// the steps after the run has ended.
struct Passo {
    int paciente;
    QString situacao;
    QString mensagem;
};

// The answer of a successful issue: status 201 with the access key. The key is inserted after the
// fields of extra are copied, so it replaces a field of the same name there.
Resposta emitida(const QString& chave, const QJsonObject& extra = {})
{
    QJsonObject o = extra;
    o.insert(QStringLiteral("chaveAcesso"), chave);
    return Resposta::json(201, o);
}

// Reads one column of a note. A column name cannot be bound as a parameter, so it is pasted into
// the SQL text and must be a literal from the tests; the id is bound.
QVariant coluna(int idNota, const QString& nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM nfse_notas WHERE id = ?").arg(nome), { idNota });
}

// The id of the newest note, or 0 when the table is empty, because MAX gives NULL there and
// toInt() turns that into 0. recusasRapidas and falhasDoBanco rely on that 0.
int ultimaNota()
{
    return BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM nfse_notas")).toInt();
}

} // namespace

// The server lives as long as the test object, while settings, patient and sessions are made again
// by init(). Helpers insert rows directly with SQL, so a test can start from states that a normal
// run would take several steps to reach.
class TesteEmissor : public QObject {
    Q_OBJECT

    ServidorHttpTeste servidor_;
    // Created once with the server in initTestCase and put back into certificado_ by init().
    std::shared_ptr<NfseCore::Certificado> profissional_;
    // The certificate emitir() hands to the issuer. A test that needs another holder replaces it
    // before calling emitir(), and init() undoes that for the next row.
    std::shared_ptr<NfseCore::Certificado> certificado_;
    int paciente_ = 0;
    // Steps of the latest emitir() call alone; a second run in the same test discards those of the
    // first.
    QList<Passo> passos_;

    // Loads the stored settings, applies the change and saves them, so that calls add up: a later
    // call keeps what an earlier one set. The rate is the exception, being written on each call,
    // with a decimal comma that must leave as a point in the declaration.
    void configurar(const std::function<void(Nfse::Config&)>& ajuste = {})
    {
        Nfse::Config c = Nfse::carregarConfig();
        c.p_aliq = QStringLiteral("2,5");
        // Calling an empty std::function would throw, and init() passes none.
        if (ajuste)
            ajuste(c);
        QVERIFY(c.salvar());
    }

    // Returns the new patient's id. An empty cpf makes a patient who cannot be named on a note.
    int paciente(const QString& nome, const QString& cpf)
    {
        return BancoTeste::inserir(
            QStringLiteral("INSERT INTO meus_pacientes (nome, cpf) VALUES (?, ?)"), { nome, cpf });
    }

    // Adds a session that was attended, charged and closed for the day, with the full price as the
    // amount charged. The fixed hour matters: date and hour together form the key by which a
    // session is chosen, such as 2026-10-07|08h00.
    bool sessao(int idPaciente, const QString& data, double valor)
    {
        return BancoTeste::executar(
            QStringLiteral(
                "INSERT INTO agenda_realizada (data, horario, id_atendimento, descricao_atendimento, "
                "tempo_atendimento, valor_atendimento, id_paciente, nome_paciente, compareceu, cobrar, "
                "valor_cobrado, fechamento_dia) VALUES (?, '08h00', 0, 'Psicoterapia', '01h00', ?, ?, "
                "'x', 1, 1, ?, 1)"),
            { data, valor, idPaciente, valor });
    }

    // Plants a note as an earlier run could have left it, in the environment and month that
    // emitir() works on, so that the issuer finds it as the patient's existing note. It stores
    // neither a declaration nor an Id, and returns the row's id.
    int nota(const QString& situacao, const QString& nDps, const QString& chave = QString())
    {
        return BancoTeste::inserir(
            QStringLiteral(
                "INSERT INTO nfse_notas (ambiente, id_paciente, competencia, valor, situacao, n_dps, "
                "chave_acesso, emitida_em) VALUES ('2', ?, '2026-10', 300, ?, ?, ?, "
                "'2026-10-31 10:00:00')"),
            { paciente_, situacao, nDps, chave });
    }

    // Runs one issuer over the patients and gives its end counters.
    QPair<int, int> emitir(const QList<int>& pacientes,
        const std::function<void(Nfse::Emissor&)>& preparar = {}, const QHash<int, double>& valores = {})
    {
        passos_.clear();
        Nfse::Emissor e(certificado_, 2026, 10);
        // The choices have to be on the issuer before it starts. A slot connected in preparar also
        // runs before the recorder below, as Qt calls direct connections in the order they were
        // made.
        if (preparar)
            preparar(e);
        connect(&e, &Nfse::Emissor::progresso, this, [this](int p, const QString& s, const QString& m) {
            passos_ << Passo { p, s, m };
        });
        // wait() counts a signal that arrives while it is waiting, so the issuer has to finish
        // from the event loop and not inside emitir(), even for an empty list or a note that needs
        // no request.
        QSignalSpy fim(&e, &Nfse::Emissor::terminou);
        e.emitir(pacientes, valores);
        // After a minute without the end signal the pair is -1 and -1, which no test expects, so a
        // comparison of the counters fails instead of hanging.
        if (!fim.wait(60000))
            return { -1, -1 };
        // The first number counts patients whose note ended issued, the second those whose note
        // did not, whether refused or still pending.
        return { fim.first().at(0).toInt(), fim.first().at(1).toInt() };
    }

    // The recorded steps reduced to their states, in order, for comparing a whole run at once.
    QStringList situacoes() const
    {
        QStringList r;
        for (const Passo& p : passos_)
            r << p.situacao;
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        QVERIFY2(SefinTeste::iniciar(servidor_, &profissional_, &erro), qPrintable(erro));
    }
    // Qt calls this before each data row as well as before plain tests, so rows do not see each
    // other's notes or requests. The two sessions of 150 give the month a total of 300.
    void init()
    {
        certificado_ = profissional_;
        QVERIFY(SefinTeste::recomecar(servidor_));
        // With this base the four retries wait 40, 80, 120 and 160 ms instead of the program's
        // tens of seconds.
        Nfse::esperas().tentativaMs = 40;
        Nfse::esperas().entrePacientesMs = 10;
        configurar();
        paciente_ = paciente(QStringLiteral("Bruno Souza"), QStringLiteral("111.444.777-35"));
        QVERIFY(sessao(paciente_, QStringLiteral("2026-10-07"), 150));
        QVERIFY(sessao(paciente_, QStringLiteral("2026-10-14"), 150));
    }
    void cleanup() { Relogio::liberar(); }

    // Every class of answer to the issue request, as the row ends.
    void classificacaoDoEnvio_data()
    {
        // The last column is the number of POSTs expected: 1 when the answer settles the matter, 5
        // when it leaves doubt and the issuer uses all its attempts.
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("envios");
        const QString chave = SefinTeste::chaveAcesso(7);
        const QString tente
            = QStringLiteral("\nTente de novo: o sistema confere antes se a nota já foi gerada.");
        // Alerts come with an issued note and do not change its state; they are appended to the
        // message as code and description.
        QJsonObject alertas { { QStringLiteral("Alertas"),
            QJsonArray { QJsonObject { { QStringLiteral("codigo"), QStringLiteral("A1") },
                { QStringLiteral("descricao"), QStringLiteral("Aviso") } } } } };
        QTest::newRow("issued with alerts") << emitida(chave, alertas) << "emitida"
                                            << "Emitida.\nAlertas da Sefin:\nA1 - Aviso" << 1;
        // The key is found whatever the case of its field name, and 200 is as good as 201 once a
        // key is there.
        QTest::newRow("key in capitals")
            << Resposta::json(200, QJsonObject { { QStringLiteral("CHAVEACESSO"), chave } }) << "emitida"
            << "Emitida." << 1;
        // A success status without a key is not an issued note. The body itself becomes the
        // message, and nothing is sent again.
        QTest::newRow("200 without key") << Resposta::json(200, QJsonObject {}) << "rejeitada"
                                         << "{}" << 1;
        // With no body to quote, the message falls back to the status code.
        QTest::newRow("200 empty") << Resposta::texto(200, "") << "rejeitada"
                                   << "A Sefin respondeu com o código 200." << 1;
        // Here erros is a single object and not a list, and it has to be read just the same.
        QTest::newRow("400 with list") << Resposta::json(400,
            QJsonObject { { QStringLiteral("erros"),
                QJsonObject { { QStringLiteral("codigo"), QStringLiteral("E0010") },
                    { QStringLiteral("descricao"), QStringLiteral("CPF inválido") } } } })
                                       << "rejeitada"
                                       << "E0010 - CPF inválido" << 1;
        // A body that is not JSON is quoted with each run of blanks and line breaks reduced to one
        // space.
        QTest::newRow("400 html") << Resposta::texto(400, "<html>\n  Pedido   ruim</html>") << "rejeitada"
                                  << "<html> Pedido ruim</html>" << 1;
        QTest::newRow("403")
            << Resposta::texto(403, "") << "rejeitada"
            << "A Sefin não aceitou o certificado (código 403). Use o certificado A1 ICP-Brasil "
               "válido do profissional."
            << 1;
        // A 500 that carries an ordinary error code is a definite refusal, so it is not retried.
        // The list holds a bare string here, not an object with code and description.
        QTest::newRow("500 other code") << Resposta::json(
            500, QJsonObject { { QStringLiteral("erros"), QJsonArray { QStringLiteral("E0300 x") } } })
                                        << "rejeitada"
                                        << "E0300 x" << 1;
        // E999 is the exception among the codes: it says nothing certain about the note, so the
        // 500 is retried and the note ends pending.
        QTest::newRow("500 E999") << Resposta::json(
            500, QJsonObject { { QStringLiteral("erros"), QJsonArray { QStringLiteral("E999 y") } } })
                                  << "pendente"
                                  << "A Sefin respondeu com o código 500.\nResposta: E999 y" + tente << 5;
        // Without a list of errors, a 500 is treated as a passing failure.
        QTest::newRow("500 text body")
            << Resposta::texto(500, "falha  geral") << "pendente"
            << "A Sefin respondeu com o código 500.\nResposta: falha geral" + tente << 5;
        QTest::newRow("429") << Resposta::texto(429, "") << "pendente"
                             << "A Sefin respondeu com o código 429." + tente << 5;
        // The answer has 3 MiB, but the stored message quotes its first 600 characters, so a huge
        // page cannot swell the row.
        QTest::newRow("huge 503") << Resposta::texto(503, QByteArray(3 * 1024 * 1024, 'z')) << "pendente"
                                  << "A Sefin respondeu com o código 503.\nResposta: "
                + QString(600, QLatin1Char('z')) + tente
                                  << 5;
    }
    void classificacaoDoEnvio()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, situacao);
        QFETCH(QString, mensagem);
        QFETCH(int, envios);
        servidor_.quando("POST", kEnvio, resposta);
        const auto fim = emitir({ paciente_ });
        const int id = ultimaNota();
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), situacao);
        QCOMPARE(coluna(id, QStringLiteral("mensagens")).toString(), mensagem);
        QCOMPARE(servidor_.pedidosPara(kEnvio).size(), envios);
        // A pending note counts on the same side as a refused one, so the single patient gives
        // either 1 and 0 or 0 and 1.
        QCOMPARE(fim, situacao == QLatin1String("emitida") ? qMakePair(1, 0) : qMakePair(0, 1));
        QCOMPARE(passos_.last().situacao, situacao);
        // The access key must be there exactly when the note is issued.
        QCOMPARE(coluna(id, QStringLiteral("chave_acesso")).toString().isEmpty(),
            situacao != QLatin1String("emitida"));
        // Five POSTs with a look-up in each of the four gaps make 2 * 5 - 1 = 9 requests.
        if (situacao == QLatin1String("pendente")) {
            // Between the attempts the pending note is looked up first.
            QCOMPARE(servidor_.pedidos().size(), 2 * envios - 1);
            QStringList esperados;
            // Ten steps in all: four pairs of sending and waiting, then the last attempt and its
            // outcome. The look-ups announce no step of their own.
            for (int n = 0; n < 4; ++n)
                esperados << QStringLiteral("enviando") << QStringLiteral("aguardando");
            esperados << QStringLiteral("enviando") << QStringLiteral("pendente");
            QCOMPARE(situacoes(), esperados);
            // Each wait announced is the one the retry takes: 1 to 4 times
            // this test's 40 ms.
            const QStringList segundos { "0,04", "0,08", "0,12", "0,16" };
            // The waiting steps sit at the odd positions. For n = 0, step 1 announces 0,04 s and
            // attempt 2; for n = 3, step 7 announces 0,16 s and attempt 5.
            for (int n = 0; n < 4; ++n) {
                const QString esperado = QStringLiteral(
                    "A Sefin não respondeu direito; tentando de novo em %1 s (tentativa %2 de 5).\n")
                                             .arg(segundos[n])
                                             .arg(n + 2);
                // Just the start is compared, since the cause of the failure follows on the next
                // line of the message.
                QVERIFY2(passos_[2 * n + 1].mensagem.startsWith(esperado),
                    qPrintable(passos_[2 * n + 1].mensagem));
            }
        }
    }

    // What went out is what is stored, signed by the professional, through
    // the system's own base64 and gunzip; the request is JSON over HTTP/1.1
    // with the certificate. A long accented chosen description goes whole.
    void oEnviadoEstaGuardado()
    {
        servidor_.quando("POST", kEnvio,
            emitida(SefinTeste::chaveAcesso(9),
                QJsonObject { { QStringLiteral("nfseXmlGZipB64"), SefinTeste::gzipBase64("<NFSe/>") } }));
        QString descricao;
        // Measured in UTF-8 bytes, not characters: the accented letters take two bytes each. At
        // 2300 bytes or more the text is sure to pass the 2000-byte limit checked below.
        while (descricao.toUtf8().size() < 2300)
            descricao += QStringLiteral("Sessão de psicoterapia: atenção à criança e ao adolescente. ");
        const auto fim = emitir({ paciente_ }, [&](Nfse::Emissor& e) {
            e.definirSessoesEscolhidas(paciente_, descricao, { QStringLiteral("2026-10-07|08h00") });
        });
        QCOMPARE(fim, qMakePair(1, 0));
        const int id = ultimaNota();
        // The count is checked before first(), which must not be called on an empty list.
        QCOMPARE(servidor_.pedidosPara(kEnvio).size(), 1);
        const auto p = servidor_.pedidosPara(kEnvio).first();
        QCOMPARE(p.versao, QByteArray("HTTP/1.1"));
        QCOMPARE(p.cabecalho("accept"), QByteArray("application/json"));
        QVERIFY(p.cabecalho("content-type").startsWith("application/json"));
        // The body must be compact JSON, and the base64 inside it must not be broken into lines.
        QVERIFY(!p.corpo.contains(' ') && !p.corpo.contains('\n'));
        // Compares the certificate presented in the TLS handshake with the one given to the
        // issuer, as PEM text.
        QCOMPARE(p.certificadoCliente.toPem().toStdString(), certificado_->certificadoPem);
        QByteArray b64 = p.json().value(QStringLiteral("dpsXmlGZipB64")).toString().toLatin1();
        QByteArray gz, xml;
        // The outside tools undo the two layers in the reverse order of packing: base64 first,
        // then gzip. An exit code of 0 also proves that each layer is well formed.
        QCOMPARE(FerramentasTeste::rodar(QStringLiteral("base64"), { QStringLiteral("-d") }, b64, &gz), 0);
        QCOMPARE(FerramentasTeste::rodar(QStringLiteral("gunzip"), { QStringLiteral("-c") }, gz, &xml), 0);
        // The stored text and the text sent must be identical, since any change to a signed
        // document would break its signature.
        QCOMPARE(QString::fromUtf8(xml), coluna(id, QStringLiteral("dps_xml")).toString());
        QString relato;
        QVERIFY2(SefinTeste::assinaturaConfere(xml, QStringLiteral("infDPS"), &relato), qPrintable(relato));
        const QString guardada = coluna(id, QStringLiteral("descricao")).toString();
        // The description is cut close to the limit, between 1901 and 2000 bytes. That it is still
        // a prefix of the original shows that the cut did not fall inside a two-byte letter, which
        // would have left a replacement character at the end.
        QVERIFY(guardada.toUtf8().size() <= 2000 && guardada.toUtf8().size() > 1900);
        QVERIFY(descricao.startsWith(guardada));
        QVERIFY(xml.contains(guardada.toUtf8()));
        // 300.00 is the sum of both sessions from init(). The one session chosen is recorded in
        // sessoes, but it does not lower the amount, as no value was passed to emitir().
        QVERIFY(xml.contains("<vServ>300.00</vServ>") || xml.contains("<vServ>300.00"));
        QVERIFY(xml.contains("<pAliq>2.5</pAliq>"));
        QCOMPARE(coluna(id, QStringLiteral("sessoes")).toString(), QStringLiteral("2026-10-07|08h00"));
        QCOMPARE(coluna(id, QStringLiteral("nfse_xml_gz_b64")).toString(), SefinTeste::gzipBase64("<NFSe/>"));
        // The Id has 45 characters with its document-type digit; the row altered in
        // pendenteProcuradaComoFoi has one fewer.
        QCOMPARE(coluna(id, QStringLiteral("id_dps")).toString().size(), 45);
        QVERIFY(
            p.certificadoCliente.subjectInfo(QSslCertificate::CommonName).value(0).contains("52998224725"));
    }

    // Numbering: a new note takes the environment's counter, saved first; a
    // refused note is re-sent under its number; a cancelled one is not reused.
    void numeracao_data()
    {
        // The last column is the test counter after the run. It starts at 41, so 42 means that a
        // number was taken and 41 that the old one served again.
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QString>("nDpsAnterior");
        QTest::addColumn<QString>("nDps");
        QTest::addColumn<qint64>("contador");
        QTest::newRow("new note") << ""
                                  << ""
                                  << "41" << qint64(42);
        QTest::newRow("refused reused") << "rejeitada"
                                        << "17"
                                        << "17" << qint64(41);
        QTest::newRow("cancelled not reused") << "cancelada"
                                              << "17"
                                              << "41" << qint64(42);
        // A refused note with an empty number is what a duplicate number leaves behind, see
        // numeroDuplicado. It cannot reuse anything, so it takes 41 from the counter.
        QTest::newRow("number given up") << "rejeitada"
                                         << ""
                                         << "41" << qint64(42);
    }
    void numeracao()
    {
        QFETCH(QString, anterior);
        QFETCH(QString, nDpsAnterior);
        QFETCH(QString, nDps);
        QFETCH(qint64, contador);
        // The two counters get different values so that a mix-up shows: the run must move the test
        // one and leave production at 7.
        configurar([](Nfse::Config& c) {
            c.proximo_teste = 41;
            c.proximo_producao = 7;
        });
        // A cancelled note was once issued, so it is the one that gets an access key; the refused
        // ones have none.
        if (!anterior.isEmpty())
            nota(anterior, nDpsAnterior,
                anterior == QLatin1String("cancelada") ? SefinTeste::chaveAcesso(1) : QString());
        servidor_.quando("POST", kEnvio, emitida(SefinTeste::chaveAcesso(2)));
        QCOMPARE(emitir({ paciente_ }), qMakePair(1, 0));
        QCOMPARE(coluna(ultimaNota(), QStringLiteral("n_dps")).toString(), nDps);
        QCOMPARE(coluna(ultimaNota(), QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        QCOMPARE(Nfse::carregarConfig().proximo_teste, contador);
        QCOMPARE(Nfse::carregarConfig().proximo_producao, qint64(7));
        QVERIFY(
            servidor_.pedidosPara(kEnvio).first().json().value(QStringLiteral("dpsXmlGZipB64")).isString());
        // The number must also be the one inside the document sent, not just the one in the row.
        QVERIFY(SefinTeste::documentoEnviado(
            servidor_.pedidosPara(kEnvio).first(), QStringLiteral("dpsXmlGZipB64"))
                    .contains("<nDPS>" + nDps.toUtf8() + "</nDPS>"));
    }

    // Notes that need no request, or one lookup before anything is sent.
    void semEnvio_data()
    {
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<Resposta>("consulta");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("pedidos");
        // The empty answer is never served, as this case makes no request at all.
        QTest::newRow("already emitted") << "emitida" << Resposta() << "Já emitida." << 0;
        // The look-up returns the key, so the pending note is completed without a POST.
        QTest::newRow("pending found")
            << "pendente"
            << Resposta::json(
                   200, QJsonObject { { QStringLiteral("chaveAcesso"), SefinTeste::chaveAcesso(3) } })
            << "Emitida (confirmada depois)." << 1;
    }
    void semEnvio()
    {
        QFETCH(QString, anterior);
        QFETCH(Resposta, consulta);
        QFETCH(QString, mensagem);
        QFETCH(int, pedidos);
        const int id = nota(anterior, QStringLiteral("5"),
            anterior == QLatin1String("emitida") ? SefinTeste::chaveAcesso(1) : QString());
        servidor_.quando("GET", kConsulta, consulta);
        QCOMPARE(emitir({ paciente_ }), qMakePair(1, 0));
        QCOMPARE(passos_.last().mensagem, mensagem);
        QCOMPARE(servidor_.pedidos().size(), pedidos);
        // The existing row is completed in place; no second note appears for the month.
        QCOMPARE(ultimaNota(), id);
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        // The look-up's answer holds the key and no document, so the note is issued without a
        // stored NFS-e.
        QVERIFY(coluna(id, QStringLiteral("nfse_xml_gz_b64")).toString().isEmpty());
        // The planted row carries no Id, so the one looked up has to be built for this request.
        if (pedidos)
            QVERIFY(servidor_.pedidos().first().caminho.startsWith(
                QLatin1String("/SefinNacional/dps/DPS3550308")));
    }

    void sessoesEscolhidasGeramNovaNota()
    {
        // An issued note for the month would normally end the run with "Já emitida.", as in
        // semEnvio. Choosing sessions lifts that stop, even with an empty description and an empty
        // list, and a second row is created beside the old one.
        const int antiga = nota(QStringLiteral("emitida"), QStringLiteral("5"), SefinTeste::chaveAcesso(1));
        servidor_.quando("POST", kEnvio, emitida(SefinTeste::chaveAcesso(4)));
        QCOMPARE(emitir({ paciente_ },
                     [&](Nfse::Emissor& e) { e.definirSessoesEscolhidas(paciente_, QString(), {}); }),
            qMakePair(1, 0));
        QVERIFY(ultimaNota() > antiga);
        QCOMPARE(coluna(ultimaNota(), QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
    }

    // Quick refusals: nothing to invoice, or a holder that cannot go on a note.
    void recusasRapidas()
    {
        // This patient has something to invoice but no CPF, so the refusal comes from the holder's
        // data and not from a lack of sessions. The id 9999 below covers the other case.
        const int semCpf = paciente(QStringLiteral("Sem Documento"), QString());
        QVERIFY(sessao(semCpf, QStringLiteral("2026-10-08"), 100));
        const auto fim = emitir({ 9999, semCpf });
        QCOMPARE(fim, qMakePair(0, 2));
        QCOMPARE(passos_.first().mensagem, QStringLiteral("Sem sessões cobradas neste mês."));
        QCOMPARE(passos_.last().situacao, QStringLiteral("rejeitada"));
        QVERIFY(servidor_.pedidos().isEmpty());
        // Both refusals come before a row is created, so no number is used up either.
        QCOMPARE(ultimaNota(), 0);
        // An empty list must still end with its signal and with both counters at zero.
        QCOMPARE(emitir({}), qMakePair(0, 0));
    }

    // A duplicate number is confirmed by a lookup; otherwise it is given up.
    void numeroDuplicado_data()
    {
        QTest::addColumn<Resposta>("consulta");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("nDps");
        QTest::addColumn<bool>("liberarFalha");
        QTest::newRow("already there") << Resposta::json(
            200, QJsonObject { { QStringLiteral("chaveAcesso"), SefinTeste::chaveAcesso(5) } })
                                       << "emitida"
                                       << "1" << false;
        QTest::newRow("not found") << Resposta::texto(404, "") << "rejeitada"
                                   << "" << false;
        // The service does not know the note, so the number should be cleared, but the trigger
        // stops that write. The row then keeps its number 1.
        QTest::newRow("not found, number not freed") << Resposta::texto(404, "") << "rejeitada"
                                                     << "1" << true;
    }
    void numeroDuplicado()
    {
        QFETCH(Resposta, consulta);
        QFETCH(QString, situacao);
        QFETCH(QString, nDps);
        QFETCH(bool, liberarFalha);
        // The trigger fires on updates that set n_dps and not on inserts. The note can therefore
        // be created with its number, and the failure strikes just when the number is to be
        // cleared. RAISE(FAIL) ends the statement with the given error text.
        if (liberarFalha)
            QVERIFY(BancoTeste::executar(
                QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE OF n_dps ON "
                               "nfse_notas BEGIN SELECT RAISE(FAIL, 'disco cheio'); END")));
        servidor_.quando("POST", kEnvio, Resposta::texto(409, "DPS repetida"));
        servidor_.quando("GET", kConsulta, consulta);
        emitir({ paciente_ });
        const int id = ultimaNota();
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), situacao);
        QCOMPARE(coluna(id, QStringLiteral("n_dps")).toString(), nDps);
        const QString mensagens = coluna(id, QStringLiteral("mensagens")).toString();
        if (liberarFalha) {
            // A number still on record is never said to be replaced.
            QVERIFY2(mensagens.startsWith(QLatin1String("DPS repetida\nErro ao gravar no banco: ")),
                qPrintable(mensagens));
            // The rest of this message is the database's own error text, so just its start is
            // compared.
            return;
        }
        QCOMPARE(mensagens,
            situacao == QLatin1String("emitida")
                ? QStringLiteral("Emitida (já estava na Sefin).")
                : QStringLiteral("DPS repetida\nO número da DPS já tinha sido usado; na próxima tentativa o "
                                 "sistema usa outro."));
    }

    // The service took the note but its answer was lost: the look-up finds
    // it, and it never goes out a second time.
    void respostaPerdida_data()
    {
        // Run with both kinds of holder because the Id contains the holder's number, and the
        // look-up finds the note by that Id.
        QTest::addColumn<QString>("titular");
        QTest::newRow("CPF") << kTitularCpf;
        QTest::newRow("CNPJ") << kTitularCnpj;
    }
    void respostaPerdida()
    {
        QFETCH(QString, titular);
        certificado_ = SefinTeste::certificado(titular);
        QVERIFY(certificado_);
        ServicoSefinTeste servico(servidor_);
        // The callback sees the normal answer and may replace it. aceita is set when the service
        // has taken the note of this request, so just the reply to an accepted POST is turned into
        // a 503; the look-up that follows is answered normally.
        servico.desviar([](const ServicoSefinTeste::Pedido& p, const ServicoSefinTeste::Nota* aceita,
                            const Resposta& normal) {
            return p.metodo == "POST" && aceita ? Resposta::texto(503, "") : normal;
        });
        QCOMPARE(emitir({ paciente_ }), qMakePair(1, 0));
        const int id = ultimaNota();
        // One note accepted and one POST: the look-up before the second attempt found the note, so
        // the attempt was never made.
        QCOMPARE(servico.aceitas().size(), 1);
        QCOMPARE(servidor_.pedidosPara(kEnvio).size(), 1);
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        QCOMPARE(coluna(id, QStringLiteral("chave_acesso")).toString(), servico.aceitas().first().chave);
        // The row and the service must agree on the Id, otherwise a later look-up would miss the
        // note.
        QCOMPARE(coluna(id, QStringLiteral("id_dps")).toString(), servico.aceitas().first().idDps);
        QVERIFY(coluna(id, QStringLiteral("nfse_xml_gz_b64")).toString().isEmpty());
        QCOMPARE(passos_.last().mensagem, QStringLiteral("Emitida (confirmada depois)."));
    }

    // A note the service took while answering a refusal goes out again
    // under its number and meets a 409: the look-up that follows finds it,
    // and one without a usable answer keeps the number, so that the next run
    // looks the note up again instead of issuing it under a new number.
    void duplicadaDeNotaAceita_data()
    {
        QTest::addColumn<QString>("titular");
        QTest::addColumn<bool>("consultaFalha");
        QTest::newRow("CPF, found") << kTitularCpf << false;
        QTest::newRow("CNPJ, found") << kTitularCnpj << false;
        QTest::newRow("CPF, look-up 503") << kTitularCpf << true;
        QTest::newRow("CNPJ, look-up 503") << kTitularCnpj << true;
    }
    void duplicadaDeNotaAceita()
    {
        QFETCH(QString, titular);
        QFETCH(bool, consultaFalha);
        certificado_ = SefinTeste::certificado(titular);
        QVERIFY(certificado_);
        ServicoSefinTeste servico(servidor_);
        // The flags are captured by reference, so the same service can change its behaviour
        // between the runs while it keeps the note it accepted.
        bool recusar = true;
        bool consultasFalham = false;
        servico.desviar([&](const ServicoSefinTeste::Pedido& p, const ServicoSefinTeste::Nota* aceita,
                            const Resposta& normal) {
            // A 500 with an ordinary code reads as a final refusal, so the first run ends as
            // rejected although the service holds the note.
            if (p.metodo == "POST" && aceita && recusar)
                return Resposta::json(500,
                    QJsonObject {
                        { QStringLiteral("erros"), QJsonArray { QStringLiteral("E0300 falha") } } });
            if (p.metodo == "GET" && consultasFalham)
                return Resposta::texto(503, "");
            return normal;
        });
        QCOMPARE(emitir({ paciente_ }), qMakePair(0, 1));
        const int id = ultimaNota();
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("rejeitada"));
        const QString nDps = coluna(id, QStringLiteral("n_dps")).toString();
        // Taken after the first run, so that the end of the test can show that no further number
        // was used.
        const qint64 contador = Nfse::carregarConfig().proximo_teste;

        recusar = false;
        consultasFalham = consultaFalha;
        auto fim = emitir({ paciente_ });
        // The duplicate is answered with a look-up that fails too. The note must become pending
        // and keep its number, because clearing it would let the next run issue the same sessions
        // twice.
        if (consultaFalha) {
            QCOMPARE(fim, qMakePair(0, 1));
            QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("pendente"));
            QCOMPARE(coluna(id, QStringLiteral("n_dps")).toString(), nDps);
            const QString aposDuplicada = QStringLiteral(
                "E0014 - DPS duplicada\nA Sefin respondeu com o código 503.\nTente de novo: o sistema "
                "confere antes se a nota já foi gerada.");
            // The waiting step that follows the duplicate has to give both causes, the 409's error
            // and then the failed look-up. Later waits may name just the last failure, so one
            // match is enough.
            QVERIFY(std::any_of(passos_.cbegin(), passos_.cend(), [&](const Passo& p) {
                return p.situacao == QLatin1String("aguardando") && p.mensagem.endsWith(aposDuplicada);
            }));
            // In the third run the look-up works again, and the pending note is completed without
            // being sent.
            consultasFalham = false;
            fim = emitir({ paciente_ });
            QCOMPARE(passos_.last().mensagem, QStringLiteral("Emitida (confirmada depois)."));
        } else {
            QCOMPARE(passos_.last().mensagem, QStringLiteral("Emitida (já estava na Sefin)."));
        }
        QCOMPARE(fim, qMakePair(1, 0));
        QCOMPARE(ultimaNota(), id);
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        QCOMPARE(coluna(id, QStringLiteral("n_dps")).toString(), nDps);
        QCOMPARE(coluna(id, QStringLiteral("chave_acesso")).toString(), servico.aceitas().first().chave);
        QCOMPARE(servico.aceitas().size(), 1);
        // Two POSTs over all the runs: the one refused at first and the one that met the 409. The
        // pending note added none.
        QCOMPARE(servidor_.pedidosPara(kEnvio).size(), 2);
        QCOMPARE(Nfse::carregarConfig().proximo_teste, contador);
    }

    // A pending note is looked up under the Id it went out with, the one its
    // signed declaration carries, with one look-up: also when the series
    // changed since (a look-up under the new series would find nothing, and
    // the note would go out a second time), and for a row left by the
    // previous version, which stored the Id without the document-type digit
    // that the declaration it signed and posted carries. A row without its
    // declaration is looked up under the Id on record.
    void pendenteProcuradaComoFoi_data()
    {
        QTest::addColumn<QString>("titular");
        QTest::addColumn<QString>("linha");
        QTest::newRow("series changed since") << kTitularCpf << "serie";
        QTest::newRow("previous version, e-CPF") << kTitularCpf << "versao anterior";
        QTest::newRow("previous version, e-CNPJ") << kTitularCnpj << "versao anterior";
        QTest::newRow("no declaration, series changed") << kTitularCpf << "sem documento";
    }
    void pendenteProcuradaComoFoi()
    {
        QFETCH(QString, titular);
        QFETCH(QString, linha);
        certificado_ = SefinTeste::certificado(titular);
        QVERIFY(certificado_);
        ServicoSefinTeste servico(servidor_);
        // While this is set, the reply to the accepted POST and the look-ups all turn into 503, so
        // the first run ends pending with the note already at the service.
        bool perder = true;
        servico.desviar([&](const ServicoSefinTeste::Pedido& p, const ServicoSefinTeste::Nota* aceita,
                            const Resposta& normal) {
            if (perder && (p.metodo == "GET" || (p.metodo == "POST" && aceita)))
                return Resposta::texto(503, "");
            return normal;
        });
        emitir({ paciente_ });
        const int id = ultimaNota();
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("pendente"));
        QCOMPARE(servico.aceitas().size(), 1);
        // The service's record gives the Id as it was really sent, and so serves as the reference
        // for the rest of the test.
        const QString idAssinado = servico.aceitas().first().idDps;
        QCOMPARE(coluna(id, QStringLiteral("id_dps")).toString(), idAssinado);

        // left(10) keeps "DPS" and the seven digits, and mid(11) goes on after the character at
        // index 10, so exactly the type digit drops out. The declaration stays in the row and
        // still holds the full Id.
        if (linha == QLatin1String("versao anterior")) {
            // "DPS", the municipality's seven digits, then the type digit.
            QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_notas SET id_dps = ? WHERE id = ?"),
                { idAssinado.left(10) + idAssinado.mid(11), id }));
        } else {
            // With the declaration gone, the stored Id is the one source left that does not depend
            // on the settings.
            if (linha == QLatin1String("sem documento"))
                QVERIFY(BancoTeste::executar(
                    QStringLiteral("UPDATE nfse_notas SET dps_xml = '' WHERE id = ?"), { id }));
            // An Id built from the settings would now contain another series, so a look-up that
            // rebuilt it would ask for the wrong note.
            configurar([](Nfse::Config& c) { c.serie = QStringLiteral("7"); });
        }
        // Marks where the second run's requests begin; the first run has already filled the list
        // with its POST and failed look-ups.
        const int antes = servidor_.pedidos().size();
        perder = false;
        QCOMPARE(emitir({ paciente_ }), qMakePair(1, 0));
        const QList<ServidorHttpTeste::Pedido> depois = servidor_.pedidos().mid(antes);
        QCOMPARE(depois.size(), 1);
        QCOMPARE(depois.first().metodo, QByteArray("GET"));
        // The path must end in the exact Id that was signed, whatever the row or the settings say
        // now.
        QCOMPARE(depois.first().caminho, QStringLiteral("/SefinNacional/dps/") + idAssinado);
        QCOMPARE(servico.aceitas().size(), 1);
        // Counted over both runs: the failed look-ups of the first run did not lead to a second
        // POST either.
        QCOMPARE(servidor_.pedidosPara(kEnvio).size(), 1);
        QCOMPARE(ultimaNota(), id);
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        QCOMPARE(coluna(id, QStringLiteral("chave_acesso")).toString(), servico.aceitas().first().chave);
        QCOMPARE(passos_.last().mensagem, QStringLiteral("Emitida (confirmada depois)."));
    }

    // A write that fails stops the note before anything is sent.
    void falhasDoBanco_data()
    {
        // gatilho is the part of the trigger that says which write fails, and linha tells whether
        // the new note's row already exists at that moment.
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<bool>("substituicao");
        QTest::addColumn<bool>("linha");
        // The counter is saved before the note is created, so this failure leaves no row. The
        // other two strike later and leave a row marked as refused.
        QTest::newRow("counter not saved") << "BEFORE UPDATE ON nfse_config" << false << false;
        QTest::newRow("declaration not stored") << "BEFORE UPDATE OF dps_xml ON nfse_notas" << false << true;
        QTest::newRow("substitution link not stored")
            << "BEFORE UPDATE OF substitui_id ON nfse_notas" << true << true;
    }
    void falhasDoBanco()
    {
        QFETCH(QString, gatilho);
        QFETCH(bool, substituicao);
        QFETCH(bool, linha);
        // Stays 0 when nothing is replaced, so that the later test ultimaNota() > substituida
        // means "a new row was created" in all the cases.
        const int substituida = substituicao
            ? nota(QStringLiteral("emitida"), QStringLiteral("3"), SefinTeste::chaveAcesso(1))
            : 0;
        // Created after init() has saved the settings; made earlier, the trigger on nfse_config
        // would have stopped that save instead of the issuer's.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TRIGGER falha %1 BEGIN SELECT RAISE(FAIL, 'disco cheio'); END")
                .arg(gatilho)));
        // The server would accept the note, so an empty request list proves that the issuer itself
        // stopped.
        servidor_.quando("POST", kEnvio, emitida(SefinTeste::chaveAcesso(2)));
        RegistroLog log;
        const auto fim = emitir({ paciente_ }, [&](Nfse::Emissor& e) {
            if (substituicao) {
                e.definirSessoesEscolhidas(paciente_, QString(), {});
                e.definirSubstituicao(paciente_, substituida, QStringLiteral("01"), QString());
            }
        });
        QCOMPARE(fim, qMakePair(0, 1));
        QVERIFY(servidor_.pedidos().isEmpty());
        QCOMPARE(passos_.last().situacao, QStringLiteral("rejeitada"));
        QVERIFY2(passos_.last().mensagem.startsWith(QLatin1String("Erro ao gravar no banco: ")),
            qPrintable(passos_.last().mensagem));
        QCOMPARE(ultimaNota() > substituida, linha);
        if (linha)
            QCOMPARE(
                coluna(ultimaNota(), QStringLiteral("situacao")).toString(), QStringLiteral("rejeitada"));
        // The failed substitute must leave the replaced note as it was, still issued.
        if (substituicao)
            QCOMPARE(coluna(substituida, QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
    }

    // A substitute note completes the replaced one, or explains its refusal.
    void substituicao_data()
    {
        // inicio is the start of the new note's message; a refused substitution goes on with
        // further text after it.
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("situacaoNova");
        QTest::addColumn<QString>("situacaoAntiga");
        QTest::addColumn<QString>("inicio");
        QTest::newRow("emitted") << emitida(SefinTeste::chaveAcesso(6)) << "emitida"
                                 << "substituida"
                                 << "Emitida.";
        // The code E0046 is turned into an explanation of why the old note cannot be replaced. The
        // old row stays issued in the database, whatever the service says about it.
        QTest::newRow("refused E0046") << Resposta::json(400,
            QJsonObject { { QStringLiteral("erros"), QJsonArray { QStringLiteral("E0046 cancelada") } } })
                                       << "rejeitada"
                                       << "emitida"
                                       << "Substituição recusada: A nota já está cancelada na Sefin";
    }
    void substituicao()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, situacaoNova);
        QFETCH(QString, situacaoAntiga);
        QFETCH(QString, inicio);
        const int antiga = nota(QStringLiteral("emitida"), QStringLiteral("3"), SefinTeste::chaveAcesso(1));
        // Puts the old note's e-mail in the queue, to show that a successful substitution takes it
        // out again.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE nfse_notas SET email_situacao = 'fila' WHERE id = ?"), { antiga }));
        servidor_.quando("POST", kEnvio, resposta);
        emitir({ paciente_ }, [&](Nfse::Emissor& e) {
            e.definirSessoesEscolhidas(paciente_, QStringLiteral("Correção da nota"), {});
            e.definirSubstituicao(paciente_, antiga, QStringLiteral("01"), QStringLiteral("valor errado"));
        });
        const int nova = ultimaNota();
        QCOMPARE(coluna(nova, QStringLiteral("situacao")).toString(), situacaoNova);
        QVERIFY2(coluna(nova, QStringLiteral("mensagens")).toString().startsWith(inicio),
            qPrintable(coluna(nova, QStringLiteral("mensagens")).toString()));
        QCOMPARE(coluna(antiga, QStringLiteral("situacao")).toString(), situacaoAntiga);
        const QByteArray xml = SefinTeste::documentoEnviado(
            servidor_.pedidosPara(kEnvio).first(), QStringLiteral("dpsXmlGZipB64"));
        // The link between the notes is the replaced note's access key, which must be inside the
        // declaration sent.
        QVERIFY(xml.contains(SefinTeste::chaveAcesso(1).toUtf8()));
        // The old row changes when the substitute is issued: it names the new number, gives the
        // reason with the user's text at the end and loses its queued e-mail, so that a replaced
        // note is not mailed.
        if (situacaoAntiga == QLatin1String("substituida")) {
            QCOMPARE(coluna(antiga, QStringLiteral("mensagens")).toString(),
                QStringLiteral("Substituída pela DPS nº %1.")
                    .arg(coluna(nova, QStringLiteral("n_dps")).toString()));
            QVERIFY(coluna(antiga, QStringLiteral("cancelamento_motivo"))
                        .toString()
                        .endsWith(QLatin1String(": valor errado)")));
            QCOMPARE(coluna(antiga, QStringLiteral("email_situacao")).toString(), QString());
        }
    }

    // A replaced note that is no longer emitted stops the substitute.
    void substituidaJaNaoEmitida()
    {
        // The state of the note to replace is checked when the run happens and not when the
        // substitution is set up, and nothing is sent if it no longer fits.
        const int antiga = nota(QStringLiteral("cancelada"), QStringLiteral("3"), SefinTeste::chaveAcesso(1));
        emitir({ paciente_ }, [&](Nfse::Emissor& e) {
            e.definirSubstituicao(paciente_, antiga, QStringLiteral("01"), QString());
        });
        QVERIFY(servidor_.pedidos().isEmpty());
        QCOMPARE(passos_.last().mensagem,
            QStringLiteral("Substituição: a nota a substituir não está mais emitida (foi "
                           "cancelada ou já substituída)."));
    }

    // An answer that breaks off after its status counts as no answer: the
    // note stays pending, never emitted without its key.
    void respostaInterrompida()
    {
        // The body trickles out more slowly than this limit allows, so the status 201 arrives but
        // the answer never becomes complete.
        Nfse::esperas().transferenciaMs = 400;
        Resposta r = emitida(SefinTeste::chaveAcesso(8));
        r.gotejarMs = 200;
        servidor_.quando("POST", kEnvio, r);
        // The look-ups get no reply either, so nothing can settle the note and it uses up its
        // attempts.
        servidor_.quando("GET", kConsulta, Resposta::nenhuma());
        emitir({ paciente_ });
        const int id = ultimaNota();
        QCOMPARE(coluna(id, QStringLiteral("situacao")).toString(), QStringLiteral("pendente"));
        // The key that was on its way must not be taken from a partial body.
        QVERIFY(coluna(id, QStringLiteral("chave_acesso")).toString().isEmpty());
        QVERIFY(passos_.last().mensagem.startsWith(QLatin1String("Sem resposta da Sefin Nacional: ")));
    }

    // The program's own schedule: the first retry is announced for the wait
    // of the first slot, and starts after that wait, never before it (less 5%
    // for an early timer), and in that first slot rather than the second
    // one's: before a mark armed with the retry for twice the wait (less 5%),
    // which the event loop serves in the order they fall due, however loaded
    // the machine. The slot is shortened to keep the test quick; the
    // program's own waits are checked apart.
    void esperaReal()
    {
        // Replaces the whole set of waits, so the short ones from init() are gone too and the
        // program's own values can be checked.
        Nfse::esperas() = Nfse::Esperas();
        // The wait grows with the attempt: (n + 1) times 10 seconds for n from 0 to 3.
        QCOMPARE(QList<int>({ Nfse::esperaDaTentativaMs(0), Nfse::esperaDaTentativaMs(1),
                     Nfse::esperaDaTentativaMs(2), Nfse::esperaDaTentativaMs(3) }),
            QList<int>({ 10000, 20000, 30000, 40000 }));
        const int tentativa = 300;
        Nfse::esperas().tentativaMs = tentativa;
        // The first POST fails and the second is accepted. The 404 to the look-up in between tells
        // the issuer that the note is not there, so it sends it again.
        servidor_.quandoSequencia(
            "POST", kEnvio, { Resposta::texto(503, ""), emitida(SefinTeste::chaveAcesso(9)) });
        servidor_.quando("GET", kConsulta, Resposta::texto(404, ""));
        QElapsedTimer t;
        t.start();
        // -1 means not seen yet. It also lets the callback below tell the first sending, which
        // comes before a wait, from the retry.
        qint64 aguardando = -1;
        qint64 reenvio = -1;
        QStringList ordem;
        QTimer marca;
        marca.setSingleShot(true);
        connect(&marca, &QTimer::timeout, this, [&] { ordem << QStringLiteral("marca"); });
        const auto acompanhar = [&](int, const QString& situacao) {
            if (situacao == QLatin1String("aguardando")) {
                aguardando = t.elapsed();
                // 2 * 300 * 95 / 100 = 570 ms, while the retry is due at about 300 ms. A retry
                // that used the second slot's 600 ms would come after the mark and reverse the
                // order.
                marca.start(2 * tentativa * 95 / 100);
            } else if (situacao == QLatin1String("enviando") && aguardando >= 0) {
                reenvio = t.elapsed();
                ordem << QStringLiteral("nova tentativa");
            }
        };
        // The callback refers to local variables, which is fine because the issuer that calls it
        // is destroyed when emitir() returns.
        QCOMPARE(emitir({ paciente_ },
                     [&](Nfse::Emissor& e) { connect(&e, &Nfse::Emissor::progresso, this, acompanhar); }),
            qMakePair(1, 0));
        // The run normally ends before the mark is due, so the event loop has to keep turning
        // until it fires; otherwise the order would lack its second entry.
        QTRY_VERIFY_WITH_TIMEOUT(ordem.contains(QStringLiteral("marca")), 60000);
        QCOMPARE(ordem, QStringList({ "nova tentativa", "marca" }));
        // Checks the other side: the retry must not start before the announced wait is over,
        // within the tolerance for timers that fire early.
        QVERIFY2(
            reenvio - aguardando >= PrazosTeste::minimoDoTimer(tentativa), qPrintable(QString::number(reenvio - aguardando)));
        QCOMPARE(situacoes(), QStringList({ "enviando", "aguardando", "enviando", "emitida" }));
        // 300 ms is written as 0,3 s, with a decimal comma and no trailing zeros.
        QVERIFY2(passos_.at(1).mensagem.startsWith(QStringLiteral(
                     "A Sefin não respondeu direito; tentando de novo em 0,3 s (tentativa 2 de 5).")),
            qPrintable(passos_.at(1).mensagem));
        QCOMPARE(servidor_.pedidosPara(kEnvio).size(), 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc code has to be included after
// it, at the end.
ORVELA_TESTE_MAIN(TesteEmissor)
#include "tst_emissor.moc"
