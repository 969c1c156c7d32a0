/*
 * Drives RecebimentosLocal against a local fake HTTP server, a fresh database and a fixed clock,
 * then checks three sides of each outcome: the result handed to the callback, the requests the
 * server received and the rows left in the tables. A charge starts as an intent row with its own
 * idempotency key, goes out as a POST, and the answer is written back onto that row. Tests script
 * the server's answers first, call through the cobrar helper or directly, and then compare. Work
 * that continues after the callback, such as cancelling older charges, is awaited with polling
 * checks or a short pause.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CapturaResultado.h"
#include "support/RegistroLog.h"
#include "support/ServidorRecebimentosTeste.h"

#include "app/Relogio.h"
#include "receiving/RecebimentosLocal.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QJsonArray>
#include <QNetworkAccessManager>

using RecebimentosApi::Resultado;
using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;
// Lets addColumn and QFETCH carry a list of scripted answers as a test column. The macro
// specialises a Qt template, so it stays at file scope, outside the namespace below, and ahead of
// the first use of the type in a column.
Q_DECLARE_METATYPE(QList<ServidorHttpTeste::Resposta>)

namespace {

// POST on this path creates a charge; DELETE on the same path plus "/" and the charge id cancels
// one.
const QString kCobrancas = QStringLiteral("/v1/recebimentos/cobrancas");

// Builds the server's answer body for a charge. The link is derived from the id, so c1 and c2 get
// different links.
QJsonObject cobranca(const QString& id, const QString& status, const QString& expira = QString())
{
    QJsonObject o { { QStringLiteral("cobranca_id"), id }, { QStringLiteral("status"), status },
        { QStringLiteral("link"), QStringLiteral("https://pagar.exemplo/") + id } };
    // Without an expiry the key is left out altogether instead of being sent empty, which is the
    // case the end of pedidosIguaisReusamAChave relies on.
    if (!expira.isEmpty())
        o.insert(QStringLiteral("link_expira_em"), expira);
    return o;
}

// Plants a charge as if an earlier run had created it, bypassing cobrar. Month, account and
// environment are fixed; the key is derived from the id ("a" gives "k-a"), so rows with different
// ids have different keys.
int inserirCobranca(int paciente, qint64 valor, const QString& id, const QString& status, const QString& criado)
{
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO recebimento_cobrancas (id_paciente, valor_centavos, competencia, conta, "
                       "ambiente, idempotencia, cobranca_id, status, criado_em) VALUES (?, ?, '2026-05', "
                       "'17', 'producao', ?, ?, ?, ?)"),
        { paciente, valor, QStringLiteral("k-") + id, id, status, criado });
}

// Reads the table directly rather than through RecebimentosLocal, so a check sees what was really
// stored.
QString statusDe(const QString& cobrancaId)
{
    return BancoTeste::valor(
        QStringLiteral("SELECT status FROM recebimento_cobrancas WHERE cobranca_id = ?"), { cobrancaId })
        .toString();
}

} // namespace

// Qt Test runs init before and cleanup after every test function, and again for every data row, so
// no row sees charges or preferences left by another.
class TesteRecebimentosLocal : public QObject {
    Q_OBJECT

    ServidorRecebimentosTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;

    // One cobrar call answered; the requests it sent.
    Resultado cobrar(qint64 valor, const QString& competencia = QStringLiteral("2026-05"),
        const QString& contaId = QString())
    {
        // The patient is always 7, so repeated calls differ just in amount, month and account,
        // which is what decides between reusing an intent and opening a new one.
        auto c = CapturaResultado::nova();
        RecebimentosLocal::cobrar(nam, 7, valor, competencia, CapturaResultado::em(c), contaId);
        if (!c->esperarUm())
            qWarning() << "respostas:" << c->lista.size();
        // value(0) gives a default-built Resultado when no answer came, so the caller's own check
        // fails instead of the list being read out of range.
        return c->lista.value(0);
    }

    QStringList chavesEnviadas() const
    {
        // Keys come back in the order the server listed the requests. The POST filter keeps any
        // other method on this path out of the list.
        QStringList r;
        for (const Pedido& p : servidor->pedidosPara(kCobrancas))
            if (p.metodo == "POST")
                r << p.json().value(QStringLiteral("idempotencia")).toString();
        return r;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Dra. Ana')")));
        Caixa::ativarModoTeste();
        Caixa::mostradas();
        Sessao::detalhe::zerar();
        servidor = new ServidorRecebimentosTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-rec"));
        nam = new QNetworkAccessManager;
        // Every date in the tests is relative to this instant: a link that expires at 11:00Z is
        // one hour old, and 2026-02-10 is 89 days back.
        Relogio::fixar(QDateTime(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC));
        // The starting preference for all tests. Calls that name no account fall back to it; tests
        // about having no account must clear it first.
        RecebimentosLocal::salvarPreferencia({ QStringLiteral("propria"), QStringLiteral("producao") });
    }

    void cleanup()
    {
        // The manager goes first: deleting it also deletes the replies it still owns, so none is
        // left talking to a server that is already gone.
        delete nam;
        delete servidor;
        Sessao::detalhe::zerar();
        Relogio::liberar();
    }

    // ---- Reuse of one intent ----------------------------------------------

    void pedidosIguaisReusamAChave()
    {
        // The first call gets a 503, which leaves its intent open; the second gets c1, whose link
        // ended an hour before the fixed clock; the third gets c2, which has no expiry.
        servidor->quandoSequencia("POST", kCobrancas,
            { Resposta::json(503, { { "erro", "indisponivel" } }),
                Resposta::json(201, cobranca("c1", "ATIVA", "2026-05-10T11:00:00Z")),
                Resposta::json(201, cobranca("c2", "ATIVA")) });
        QVERIFY(!cobrar(15000).ok); // no answer yet: the row stays ''
        QVERIFY(cobrar(15000).ok); // the same intent, now answered, with a link already expired
        QVERIFY(cobrar(15000).ok); // expired: a new intent
        const QStringList chaves = chavesEnviadas();
        QCOMPARE(chaves.size(), 3);
        // Repeating the key after an unanswered call lets the server recognise the same charge,
        // should it have created one before failing. A new key there could bill the patient twice.
        QCOMPARE(chaves.at(0), chaves.at(1));
        QVERIFY(chaves.at(2) != chaves.at(0));
        // 36 characters is a UUID with hyphens and without braces; the braced form would have 38.
        QCOMPARE(chaves.at(0).size(), 36);
        QVERIFY(!chaves.at(0).contains(QLatin1Char('{')));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT link_expira_em FROM recebimento_cobrancas WHERE "
                                                  "cobranca_id = 'c1'"))
                     .toString(),
            QStringLiteral("2026-05-10T11:00:00Z"));
        // Without an expiry the open charge stays the one to reuse.
        QVERIFY(cobrar(15000).ok);
        QCOMPARE(chavesEnviadas().last(), chaves.at(2));
    }

    // Each row changes one field against the first charge of 15000 for 2026-05, so amount and
    // month are each shown to be enough to open a new intent.
    void outroValorOuMesEUmaNovaChaveQueCancelaAAntiga_data()
    {
        QTest::addColumn<qint64>("valor");
        QTest::addColumn<QString>("competencia");
        QTest::newRow("another amount") << qint64(9000) << QStringLiteral("2026-05");
        QTest::newRow("another month") << qint64(15000) << QStringLiteral("2026-06");
    }
    void outroValorOuMesEUmaNovaChaveQueCancelaAAntiga()
    {
        QFETCH(qint64, valor);
        QFETCH(QString, competencia);
        servidor->quandoSequencia(
            "POST", kCobrancas, { Resposta::json(201, cobranca("c1", "ATIVA")), Resposta::json(201, cobranca("c2", "ATIVA")) });
        servidor->quando("DELETE", kCobrancas + QStringLiteral("/c1"), Resposta::json(200, { { "status", "REMOVIDA_PELO_USUARIO_RECEBEDOR" } }));
        QVERIFY(cobrar(15000).ok);
        QVERIFY(cobrar(valor, competencia).ok);
        // The cancellation of c1 finishes after the second result has been delivered, so its
        // status is polled. The stored text is the one from the DELETE answer.
        QTRY_COMPARE(statusDe(QStringLiteral("c1")), QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
        QCOMPARE(statusDe(QStringLiteral("c2")), QStringLiteral("ATIVA"));
        const QStringList chaves = chavesEnviadas();
        QVERIFY(chaves.at(0) != chaves.at(1));
        // The charge just created must be spared when the patient's other open ones are cancelled.
        QVERIFY(servidor->pedidosPara(kCobrancas + QStringLiteral("/c2")).isEmpty());
    }

    void contaExplicitaUsaOAmbienteDaTela()
    {
        // Screen and stored preference now disagree: sandbox against producao. Naming account 17
        // takes the screen's environment, while the call without an account takes the stored pair,
        // hence 17/sandbox and propria/producao in the rows.
        RecebimentosLocal::salvarAmbienteDaTela(QStringLiteral("sandbox"));
        servidor->quando("POST", kCobrancas, Resposta::json(201, cobranca("c1", "ATIVA")));
        QVERIFY(cobrar(15000, QString(), QStringLiteral("17")).ok);
        QVERIFY(cobrar(15000).ok);
        const QList<Pedido> ps = servidor->pedidosPara(kCobrancas);
        QCOMPARE(ps.size(), 2);
        QCOMPARE(ps.at(0).json().value(QStringLiteral("conta_id")).toString(), QStringLiteral("17"));
        // With no account named, the request carries no account field at all, although the local
        // row still records "propria".
        QVERIFY(!ps.at(1).json().contains(QStringLiteral("conta_id")));
        QVERIFY(!ps.at(1).json().contains(QStringLiteral("conta")));
        // Both calls passed or defaulted the month differently: the first sent an empty one, and
        // its row shows 2026-05, the month of the fixed clock.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(conta || '/' || ambiente || '/' || "
                                                  "competencia, ' ') FROM recebimento_cobrancas"))
                     .toString(),
            QStringLiteral("17/sandbox/2026-05 propria/producao/2026-05"));
    }

    void semContaRecusaNaHora()
    {
        RecebimentosLocal::limparPreferencia();
        QList<Resultado> rs;
        // The callback is a plain lambda and the count is checked right after the call, with no
        // event loop in between: this refusal must be delivered before cobrar returns.
        RecebimentosLocal::cobrar(nam, 7, 15000, QString(), [&rs](const Resultado& r) { rs << r; });
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs.at(0).status, 409);
        QCOMPARE(rs.at(0).erro, QStringLiteral("conta_nao_escolhida"));
        QCOMPARE(rs.at(0).mensagem, QStringLiteral("Nenhuma conta escolhida para receber: será usado o PIX simples."));
        // The refusal comes before anything is recorded, so no intent is left behind to be polled
        // or reused.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas")).toInt(), 0);
        QVERIFY(servidor->pedidosPara(kCobrancas).isEmpty());
    }

    // ---- Answers ----------------------------------------------------------

    void respostas_data()
    {
        QTest::addColumn<QList<Resposta>>("respostas");
        QTest::addColumn<bool>("explicita");
        QTest::addColumn<int>("pedidos");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("preferencia"); // the stored account afterwards
        QTest::addColumn<QString>("status"); // of the intents, in order

        // A successful HTTP answer can still be a failed result: the charge exists but is already
        // paid, so there is no link to hand out and no second attempt.
        QTest::newRow("already paid") << QList<Resposta> { Resposta::json(200, cobranca("c1", "CONCLUIDA")) } << false << 1
                                      << false << "cobranca_paga"
                                      << "Esta cobrança já foi PAGA pelo paciente. A baixa aparece no Financeiro na "
                                         "próxima sincronização dos pagamentos (até 5 minutos)."
                                      << "propria" << "CONCLUIDA";
        QJsonObject paga = cobranca("c1", "EXPIRADA");
        // The paid flag outranks the status text. EXPIRADA alone would cause a retry, as in the
        // next row; with the flag there is one request and the error is cobranca_paga, while the
        // row keeps EXPIRADA.
        paga.insert(QStringLiteral("paga"), true);
        QTest::newRow("paid flag") << QList<Resposta> { Resposta::json(200, paga) } << false << 1 << false
                                   << "cobranca_paga" << QString() << "propria" << "EXPIRADA";
        // An inactive charge is replaced once within the same cobrar call, so the caller sees one
        // successful result although two requests and two intents exist.
        QTest::newRow("not active, then active")
            << QList<Resposta> { Resposta::json(200, cobranca("c1", "EXPIRADA")), Resposta::json(201, cobranca("c2", "ATIVA")) }
            << false << 2 << true << QString() << QString() << "propria" << "EXPIRADA ATIVA";
        // The replacement is tried just once. The message quotes the status of the second answer,
        // REMOVIDA, not the first.
        QTest::newRow("not active twice")
            << QList<Resposta> { Resposta::json(200, cobranca("c1", "EXPIRADA")), Resposta::json(200, cobranca("c2", "REMOVIDA")) }
            << false << 2 << false << "cobranca_nao_ativa"
            << "Não foi possível criar uma cobrança ativa no banco (situação: REMOVIDA)."
            << "propria" << "EXPIRADA REMOVIDA";
        // The call relied on the stored preference, so the server's refusal proves it stale and it
        // is emptied. In the next row account 17 was named by the caller, so the same answer says
        // nothing about the preference and it stays "propria".
        QTest::newRow("server has no account: preference emptied")
            << QList<Resposta> { Resposta::json(409, { { "erro", "conta_nao_escolhida" } }) } << false << 1 << false
            << "conta_nao_escolhida" << QString() << "" << "";
        QTest::newRow("named account has none: preference kept")
            << QList<Resposta> { Resposta::json(409, { { "erro", "conta_nao_escolhida" } }) } << true << 1 << false
            << "conta_nao_escolhida" << QString() << "propria" << "";
    }
    void respostas()
    {
        QFETCH(QList<Resposta>, respostas);
        QFETCH(bool, explicita);
        QFETCH(int, pedidos);
        QFETCH(bool, ok);
        QFETCH(QString, erro);
        QFETCH(QString, mensagem);
        QFETCH(QString, preferencia);
        QFETCH(QString, status);
        servidor->quandoSequencia("POST", kCobrancas, respostas);
        const Resultado r = cobrar(15000, QString(), explicita ? QStringLiteral("17") : QString());
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.erro, erro);
        // Rows without an expected text leave the message unchecked.
        if (!mensagem.isEmpty())
            QCOMPARE(r.mensagem, mensagem);
        // Gives a surplus retry time to reach the server, so that the exact count below would
        // catch it.
        QTest::qWait(50);
        QCOMPARE(servidor->pedidosPara(kCobrancas).size(), pedidos);
        const QStringList chaves = chavesEnviadas();
        // Turning the keys into a set drops duplicates, so equal sizes mean that a replacement
        // charge went out under a new key.
        QCOMPARE(QSet<QString>(chaves.begin(), chaves.end()).size(), chaves.size());
        QCOMPARE(RecebimentosLocal::preferencia().conta, preferencia);
        // The inner query puts the intents in insertion order before they are joined, which is
        // what lets "EXPIRADA ATIVA" mean first and second attempt.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(status, ' ') FROM (SELECT status FROM "
                                                  "recebimento_cobrancas ORDER BY id)"))
                     .toString(),
            status);
    }

    // The intent is the program's only trace of a charge: without it nothing goes out.
    void intencaoQueNaoGravaNaoSai()
    {
        // The trigger makes the insert of the intent fail with a known text, which must then turn
        // up in the message shown to the user.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "CREATE TRIGGER sem_intencao BEFORE INSERT ON recebimento_cobrancas BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        // A good answer is ready on purpose: if a request did go out, the charge would succeed and
        // the checks below would fail.
        servidor->quando("POST", kCobrancas, Resposta::json(201, cobranca("c1", "ATIVA")));
        RegistroLog log;
        QList<Resultado> rs;
        RecebimentosLocal::cobrar(nam, 7, 15000, QString(), [&rs](const Resultado& r) { rs << r; });
        QCOMPARE(rs.size(), 1);
        QVERIFY(!rs.at(0).ok);
        QCOMPARE(rs.at(0).erro, QStringLiteral("intencao_nao_gravada"));
        QVERIFY(rs.at(0).mensagem.contains(QStringLiteral("disco cheio")));
        QTest::qWait(50);
        QVERIFY(servidor->pedidosPara(kCobrancas).isEmpty());
        QVERIFY(log.contem(QStringLiteral("RecebimentosLocal: erro ao gravar a intenção de cobrança")));
    }

    // ---- Cancelling the others --------------------------------------------

    void cancelarAbertas()
    {
        // Patient 7 has three open charges and one paid; patient 8 has one open. Only a, b and c
        // qualify, hence the 3 below.
        inserirCobranca(7, 100, QStringLiteral("a"), QStringLiteral("ATIVA"), QStringLiteral("2026-05-01 10:00:00"));
        inserirCobranca(7, 200, QStringLiteral("b"), QStringLiteral("ATIVA"), QStringLiteral("2026-05-02 10:00:00"));
        inserirCobranca(7, 300, QStringLiteral("c"), QStringLiteral("ATIVA"), QStringLiteral("2026-05-03 10:00:00"));
        inserirCobranca(7, 400, QStringLiteral("d"), QStringLiteral("CONCLUIDA"), QStringLiteral("2026-05-04 10:00:00"));
        inserirCobranca(8, 500, QStringLiteral("e"), QStringLiteral("ATIVA"), QStringLiteral("2026-05-04 10:00:00"));
        // The three answers cover the ways a cancel can end without cancelling: a comes back 200
        // but already paid, b is refused as paid, and c fails on the server.
        servidor->quando("DELETE", kCobrancas + QStringLiteral("/a"), Resposta::json(200, { { "status", "CONCLUIDA" } }));
        servidor->quando("DELETE", kCobrancas + QStringLiteral("/b"), Resposta::json(409, { { "erro", "cobranca_paga" } }));
        servidor->quando("DELETE", kCobrancas + QStringLiteral("/c"), Resposta::json(500, { { "erro", "falhou" } }));
        RegistroLog log;
        // The second argument is the charge to spare. No charge is called "x", so nothing is
        // spared here.
        QCOMPARE(RecebimentosLocal::cancelarAbertasDoPaciente(7, QStringLiteral("x")), 3);
        QVERIFY(servidor->esperarPedidos(3));
        QTRY_COMPARE(statusDe(QStringLiteral("a")), QStringLiteral("CONCLUIDA"));
        QTRY_COMPARE(statusDe(QStringLiteral("b")), QStringLiteral("CONCLUIDA"));
        QTRY_VERIFY(log.contem(QStringLiteral("não foi possível cancelar a cobrança PIX c:")));
        // A failed cancel must leave the charge open, since the patient may still be able to pay
        // it.
        QCOMPARE(statusDe(QStringLiteral("c")), QStringLiteral("ATIVA"));
        QCOMPARE(statusDe(QStringLiteral("e")), QStringLiteral("ATIVA"));
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        // Two charges turned out to be paid, yet just one box appears, and its text starts with
        // charge a.
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Atenção: PIX já pago"));
        QVERIFY(caixas.at(0).texto.startsWith(QStringLiteral("A cobrança por PIX nº a já tinha sido PAGA")));

        // Drops the three DELETEs already recorded, so the final check sees just what the next two
        // calls send.
        servidor->limparPedidos();
        // By now c is the last open charge of patient 7 and it is the one spared, so the count is
        // 0.
        QCOMPARE(RecebimentosLocal::cancelarAbertasDoPaciente(7, QStringLiteral("c")), 0);
        QCOMPARE(RecebimentosLocal::cancelarAbertasDoPaciente(99, QString()), 0);
        QTest::qWait(50);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    // ---- Whether there is anything to poll ---------------------------------

    void haAlgoParaSincronizar_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("nothing") << QString() << false;
        // Relies on the meu_cadastro row inserted by init; without it the UPDATE would change
        // nothing.
        QTest::newRow("stored account")
            << "UPDATE meu_cadastro SET recebimento_conta = 'empresa', recebimento_ambiente = 'producao'" << true;
        QTest::newRow("active linked account") << "INSERT INTO contas_recebimento (nome, conta_id) VALUES ('S', '17')" << true;
        // The row above leaves ativo to its default and counts; setting it to 0 is the whole
        // difference here.
        QTest::newRow("inactive linked account")
            << "INSERT INTO contas_recebimento (nome, conta_id, ativo) VALUES ('S', '17', 0)" << false;
        // An intent that got no answer may still exist as a charge on the server, so it is worth
        // polling even with no account stored.
        QTest::newRow("unanswered intent") << "INSERT INTO recebimento_cobrancas (id_paciente, valor_centavos, "
                                              "idempotencia) VALUES (1, 1, 'k')"
                                           << true;
        QTest::newRow("paid charge only") << "INSERT INTO recebimento_cobrancas (id_paciente, valor_centavos, "
                                             "idempotencia, status) VALUES (1, 1, 'k', 'CONCLUIDA')"
                                          << false;
        // A settled payment keeps the polling alive for a while. Counting back from 2026-05-10,
        // this one is 89 days old and the next 91, so the cut-off lies between them.
        QTest::newRow("settled 89 days ago") << "INSERT INTO recebimento_pagamentos (pagamento_id, situacao, pago_em) "
                                                "VALUES ('p', 'baixado', '2026-02-10T12:00:00.000Z')"
                                             << true;
        QTest::newRow("settled 91 days ago") << "INSERT INTO recebimento_pagamentos (pagamento_id, situacao, pago_em) "
                                                "VALUES ('p', 'baixado', '2026-02-08T12:00:00.000Z')"
                                             << false;
        // Just two days old, so age is not what excludes it: an unmatched payment does not count
        // as settled.
        QTest::newRow("unmatched payment") << "INSERT INTO recebimento_pagamentos (pagamento_id, situacao, pago_em) "
                                              "VALUES ('p', 'paciente_nao_encontrado', '2026-05-08T12:00:00.000Z')"
                                           << false;
    }
    void haAlgoParaSincronizar()
    {
        QFETCH(QString, sql);
        QFETCH(bool, esperado);
        // init stores an account, and a stored account alone is enough for true, so it would hide
        // what each row's SQL contributes.
        RecebimentosLocal::limparPreferencia();
        if (!sql.isEmpty())
            QVERIFY(BancoTeste::executar(sql));
        QCOMPARE(RecebimentosLocal::haAlgoParaSincronizar(), esperado);
    }

    void textos_data()
    {
        QTest::addColumn<QString>("conta");
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("atual"); // ambienteAtual for the same text on the screen
        QTest::newRow("none") << "" << "sandbox" << "PIX simples (sem baixa automática)" << "sandbox";
        QTest::newRow("company, test") << "empresa" << "sandbox" << "conta da empresa (TESTE)" << "sandbox";
        QTest::newRow("own") << "17" << "producao" << "conta própria" << "producao";
        // The environment is compared with case: "Sandbox" is not taken as the test one, so the
        // (TESTE) mark is missing and ambienteAtual falls back to producao, as it does for an
        // empty text.
        QTest::newRow("odd environment") << "empresa" << "Sandbox" << "conta da empresa" << "producao";
        QTest::newRow("empty environment") << "17" << "" << "conta própria" << "producao";
    }
    void textos()
    {
        QFETCH(QString, conta);
        QFETCH(QString, ambiente);
        QFETCH(QString, descricao);
        QFETCH(QString, atual);
        QCOMPARE(RecebimentosLocal::descreverPreferencia({ conta, ambiente }), descricao);
        // Checked while init's propria/producao is still stored, so the rows that expect sandbox
        // show that the screen's choice outranks the saved one.
        RecebimentosLocal::salvarAmbienteDaTela(ambiente);
        QCOMPARE(RecebimentosLocal::ambienteAtual(), atual);
        RecebimentosLocal::salvarPreferencia({ conta, ambiente });
        // Saving without an account drops the environment too. With one, the text is kept as
        // given: "Sandbox" reads back unchanged, and the fallback to producao applies just when it
        // is interpreted.
        QCOMPARE(RecebimentosLocal::preferencia().ambiente, conta.isEmpty() ? QString() : ambiente);
    }
};

// The test class lives in this .cpp, so its generated meta-object code has to be included after
// it, which the line below does.
ORVELA_TESTE_MAIN(TesteRecebimentosLocal)
#include "tst_recebimentoslocal.moc"
