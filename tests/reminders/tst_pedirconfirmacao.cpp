/*
 * Drives the request for confirmation that a user makes for one appointment, against a local test
 * server and a new database. Refusals have to answer before the call returns and post nothing,
 * while a request that goes out answers later through the event loop. Each test then reads the
 * traces left behind: the log, the mark of the first message, the table of sends under way and the
 * bodies posted. The clock, the session and the automatic-run flag are shared by the whole
 * program, so they are set or cleared around each case.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "reminders/Confirmacoes.h"
#include "reminders/PedirConfirmacao.h"
#include "reminders/RegistroEnvios.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QSignalSpy>

using namespace AvisosAutomaticos;
using Resposta = ServidorHttpTeste::Resposta;

namespace {

// The clock is fixed here, and the appointment is two days later, so a case is in the past only
// when it changes the day itself.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(9, 0));
const QDate kDia(2025, 3, 12);
const QString kHora = QStringLiteral("14h00");

// What one request answered: how many times, and the last answer.
struct Resultado {
    // Counting the calls, instead of keeping a flag, lets a test notice a callback that runs
    // twice.
    int chamadas = 0;
    bool ok = false;
    QString mensagem;
};

// The callback keeps the bare pointer, so the Resultado must live until the answer has come.
std::function<void(bool, const QString&)> capturar(Resultado* r)
{
    return [r](bool ok, const QString& mensagem) {
        ++r->chamadas;
        r->ok = ok;
        r->mensagem = mensagem;
    };
}

// The log as "canal sucesso detalhe", oldest first.
QString log()
{
    // Rows are joined by "|", and an empty table gives an empty text. An empty detail leaves two
    // blanks, as in "whatsapp 1  lembrete". In SQL a NULL part would make the whole row NULL, and
    // group_concat would skip it.
    return BancoTeste::valor(
        QStringLiteral("SELECT group_concat(canal || ' ' || sucesso || ' ' || detalhe || "
                       "' ' || tipo, '|') FROM (SELECT * FROM avisos_log ORDER BY id)"))
        .toString();
}

QString marca()
{
    // An empty text means that no first message is booked. The last figure tells whether it asked
    // for confirmation, as in "2025-03-12 14h00 7 1".
    return BancoTeste::valor(QStringLiteral("SELECT data || ' ' || horario || ' ' || id_paciente || ' ' || "
                                            "com_confirmacao FROM avisos_lembrete"))
        .toString();
}

} // namespace

class TestePedirConfirmacao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The consult-only case changes the session for the whole program, so each case starts by
        // resetting it.
        Sessao::detalhe::zerar();
        Relogio::fixar(kAgora);
        QVERIFY(BancoTeste::abrirNovo());
        // The telephone is blank and the mobile has blanks around it. The bodies posted must show
        // the trimmed mobile in both roles.
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meu_cadastro (id, nome, telefone, celular) "
                                                    "VALUES (1, 'Dra. Lia', ' ', ' 11 3333-4444 ')")));
        // The name holds markup, which has to come back as plain text in the messages, and the
        // address has blanks that must be gone from the destination.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome, email, celular) VALUES (7, 'Ana <b>', "
                           "' ana@exemplo.com ', '(11) 98765-4321')")));
        servidor = new ServidorApiTeste;
        // The server must be listening and the token in place before a request starts; the "no
        // token" case takes the token away again.
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-pedido"));
    }
    void cleanup()
    {
        // A check that fails in recusas() leaves before its own reset, and a flag still set would
        // refuse the requests of the following cases.
        definirEnvioAutomatico(false);
        // A send still under way needs the server to answer it, so the wait comes before the
        // server is shut down.
        QTRY_VERIFY(!emAndamento());
        ServidorApiTeste::encerrar(servidor, nullptr);
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // Each refusal answers at once, once, with its text, and posts nothing;
    // only a missing address is logged.
    void recusas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("canal");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("registro"); // the log afterwards
        const QString soConsulta = QStringLiteral("Este computador está só para consulta: os avisos saem do "
                                                  "computador que está com o consultório.");
        // Both reasons apply here, and the consult-only text must win. This fixes the order of the
        // two checks.
        QTest::newRow("consult-only while a run sends") << "consulta+run"
                                                        << "email" << soConsulta << "";
        QTest::newRow("a run sends")
            << "run"
            << "email"
            << "Os avisos automáticos estão saindo agora. Tente de novo em instantes."
            << "";
        // The message that went used WhatsApp and the request asks for e-mail: the refusal goes by
        // appointment, not by channel. The log line is the one the case wrote itself.
        QTest::newRow("first message went") << "enviado"
                                            << "email"
                                            << "O lembrete desta consulta já foi enviado."
                                            << "whatsapp 1  lembrete";
        QTest::newRow("a minute ago") << "passou"
                                      << "email"
                                      << "O horário desta consulta já passou."
                                      << "";
        // The day is still two days ahead, but "7:00" is not written like "07h00". A time that
        // cannot be read is treated as past, so nothing goes out for an unknown moment.
        QTest::newRow("time does not read") << "7:00"
                                            << "email"
                                            << "O horário desta consulta já passou."
                                            << "";
        QTest::newRow("no registration") << "cadastro"
                                         << "email"
                                         << "Não foi possível ler o Meu Cadastro."
                                         << "";
        QTest::newRow("no token")
            << "token"
            << "email"
            << "Este computador ainda não tem acesso ao servidor do Orvela da Dolvek: falta a "
               "conta dele no servidor. Salve o Meu Cadastro com a internet ligada e tente de "
               "novo. Até lá, nenhum aviso pode ser enviado."
            << "";
        QTest::newRow("no patient") << "paciente"
                                    << "whatsapp"
                                    << "Paciente não encontrado."
                                    << "";
        // Unlike the other refusals, this one leaves a failed line in the log, whose short detail
        // differs from the text shown to the user.
        QTest::newRow("blank e-mail") << "sem contato"
                                      << "email"
                                      << "O paciente não tem e-mail cadastrado. Corrija em Meus Pacientes."
                                      << "email 0 Paciente sem e-mail cadastrado lembrete";
        // The nine digits 987654321 have no area code, so they count as no usable mobile.
        QTest::newRow("9-digit mobile")
            << "sem contato"
            << "whatsapp"
            << "O celular do paciente está vazio ou inválido. Corrija em Meus Pacientes."
            << "whatsapp 0 Celular inválido ou não informado lembrete";
    }
    void recusas()
    {
        QFETCH(QString, caso);
        QFETCH(QString, canal);
        QFETCH(QString, texto);
        QFETCH(QString, registro);
        int paciente = 7;
        QDate dia = kDia;
        QString hora = kHora;
        // Prefix and suffix are tested separately so that "consulta+run" switches on both
        // conditions.
        if (caso.startsWith(QLatin1String("consulta")))
            Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        if (caso.endsWith(QLatin1String("run")))
            definirEnvioAutomatico(true);
        if (caso == QLatin1String("enviado")) {
            // An automatic first message that went, without confirmation.
            Item i(TipoItem::Consulta, 7);
            i.data = kDia;
            i.horario = kHora;
            registrarLog(
                i, QStringLiteral("lembrete"), QStringLiteral("whatsapp"), true, QString(), QString());
        }
        // At 09h00 on the same day, 08h59 is the nearest time that has already passed.
        if (caso == QLatin1String("passou")) {
            dia = kAgora.date();
            hora = QStringLiteral("08h59");
        }
        // The case name is also the time that is passed on.
        if (caso == QLatin1String("7:00"))
            hora = caso;
        if (caso == QLatin1String("cadastro"))
            QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM meu_cadastro")));
        if (caso == QLatin1String("token"))
            ServidorApiTeste::usarToken(QString());
        if (caso == QLatin1String("paciente"))
            paciente = 8;
        // Both contacts are spoiled at once; the channel of the row decides which of the two is
        // reported.
        if (caso == QLatin1String("sem contato"))
            QVERIFY(BancoTeste::executar(
                QStringLiteral("UPDATE meus_pacientes SET email = '   ', celular = '987654321'")));

        Resultado r;
        pedirConfirmacaoAgora(paciente, dia, hora, canal, capturar(&r));
        // Nothing has run the event loop since the call, so a count of 1 proves that the refusal
        // was delivered inside it.
        QCOMPARE(r.chamadas, 1);
        QVERIFY(!r.ok);
        QCOMPARE(r.mensagem, texto);
        QCOMPARE(log(), registro);
        // Only the "enviado" case may have a mark, because it logged a successful first message
        // beforehand.
        QVERIFY(marca().isEmpty() || caso == QLatin1String("enviado"));
        definirEnvioAutomatico(false);
        QVERIFY(!emAndamento());
        // A post started by mistake would need the event loop to reach the server, so it gets a
        // moment before the lists are checked.
        QTest::qWait(20);
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).isEmpty());
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp).isEmpty());
    }

    // A request that goes: the relay gets the confirmation request with its
    // key and reference, the appointment's first message is booked, the
    // screens hear of it and a second request is refused. Any channel text
    // but "email" is WhatsApp; without a confirmation model WhatsApp sends
    // the plain reminder, booked without confirmation.
    void envio_data()
    {
        QTest::addColumn<QString>("canal");
        QTest::addColumn<bool>("semModelo");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<int>("comConfirmacao");
        QTest::newRow("e-mail") << "email" << false << "Pedido de confirmação enviado a Ana <b> por e-mail."
                                << "email 1 com pedido de confirmação (pela Agenda do Dia) lembrete" << 1;
        QTest::newRow("WhatsApp") << "whatsapp" << false
                                  << "Pedido de confirmação enviado a Ana <b> por WhatsApp."
                                  << "whatsapp 1 com pedido de confirmação (pela Agenda do Dia) lembrete"
                                  << 1;
        QTest::newRow("empty channel")
            << "" << false << "Pedido de confirmação enviado a Ana <b> por WhatsApp."
            << "whatsapp 1 com pedido de confirmação (pela Agenda do Dia) lembrete" << 1;
        QTest::newRow("WhatsApp without the model")
            << "whatsapp" << true
            << "Lembrete enviado a Ana <b>, mas SEM os botões de confirmação (o servidor ainda não tem a "
               "mensagem de confirmação configurada)."
            << "whatsapp 1 pela Agenda do Dia lembrete" << 0;
    }
    void envio()
    {
        QFETCH(QString, canal);
        QFETCH(bool, semModelo);
        QFETCH(QString, mensagem);
        QFETCH(QString, registro);
        QFETCH(int, comConfirmacao);
        // Both routes get an answer whatever the row, so a request sent to the wrong channel shows
        // up in the checks below and not as a server error.
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("e-41")) });
        QList<Resposta> whats { ServidorApiTeste::avisoAceito(QStringLiteral("w-42")) };
        // The refusal goes in front: the first post, the confirmation, gets 409, and the plain
        // reminder that follows gets the acceptance.
        if (semModelo)
            whats.prepend(ServidorApiTeste::erro(409, QStringLiteral("confirmacao_nao_configurada")));
        servidor->quandoWhatsApp(whats);
        // A spy records only what is emitted after it is created, so it has to exist before the
        // request.
        QSignalSpy atualizadas(
            &Confirmacoes::Notificador::instancia(), &Confirmacoes::Notificador::atualizadas);

        Resultado r;
        pedirConfirmacaoAgora(7, kDia, kHora, canal, capturar(&r));
        // The answer must not come inside the call; until it does, emAndamento() holds.
        QCOMPARE(r.chamadas, 0);
        QVERIFY(emAndamento());
        QTRY_COMPARE(r.chamadas, 1);
        // The sending state is already over when the caller hears the answer, so another request
        // can start from there.
        QVERIFY(!emAndamento());
        QVERIFY(r.ok);
        QCOMPARE(r.mensagem, mensagem);
        QCOMPARE(log(), registro);
        QCOMPARE(marca(), QStringLiteral("2025-03-12 14h00 7 %1").arg(comConfirmacao));
        QCOMPARE(atualizadas.count(), 1);
        // Success removes the entry of the send under way. The failure test finds it still there.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando")).toInt(), 0);
        // A plain reminder leaves the appointment without a request, so no screen waits for a
        // reply the patient was never asked for.
        QCOMPARE(Confirmacoes::estadoDaConsulta(7, kDia, kHora),
            int(comConfirmacao ? Confirmacoes::Aguardando : Confirmacoes::SemPedido));

        // The same rule as in the code under test: the empty channel has to be looked for on the
        // WhatsApp route.
        const bool porEmail = canal == QLatin1String("email");
        const auto pedidos = servidor->pedidosPara(
            porEmail ? ServidorApiTeste::kAvisosEmail : ServidorApiTeste::kAvisosWhatsApp);
        QCOMPARE(pedidos.size(), semModelo ? 2 : 1);
        const QJsonObject corpo = pedidos.first().json();
        // Also true without the model: the confirmation is tried first, and the reminder follows
        // only after the 409.
        QCOMPARE(corpo.value(QLatin1String("tipo")).toString(), QStringLiteral("confirmacao"));
        QCOMPARE(corpo.value(QLatin1String("destino")).toString(),
            porEmail ? QStringLiteral("ana@exemplo.com") : QStringLiteral("5511987654321"));
        QCOMPARE(corpo.value(QLatin1String("chave_envio")).toString().size(), 36);
        const QJsonObject dados = corpo.value(QLatin1String("dados")).toObject();
        // The registration has only a mobile: it is the telephone too.
        QCOMPARE(dados.value(QLatin1String(porEmail ? "telefone" : "whatsapp")).toString(),
            QStringLiteral("11 3333-4444"));
        // The server gets the time as "14:00", although the program keeps it as "14h00", and the
        // patient id as text.
        QCOMPARE(corpo.value(QLatin1String("referencia")).toObject(),
            (QJsonObject { { QStringLiteral("id_paciente"), QStringLiteral("7") },
                { QStringLiteral("data"), QStringLiteral("2025-03-12") },
                { QStringLiteral("horario"), QStringLiteral("14:00") } }));
        if (semModelo)
            QCOMPARE(
                pedidos.last().json().value(QLatin1String("tipo")).toString(), QStringLiteral("lembrete"));

        Resultado deNovo;
        pedirConfirmacaoAgora(7, kDia, kHora, canal, capturar(&deNovo));
        // Read without waiting, since a refusal is answered inside the call.
        QCOMPARE(deNovo.mensagem, QStringLiteral("O lembrete desta consulta já foi enviado."));
    }

    // A failure says which channel did not go, books nothing, and keeps the
    // key so that a retry within the day posts the same notice again.
    void falha()
    {
        // The answers are used in order: the first post fails and the retry is accepted.
        servidor->quandoWhatsApp({ ServidorApiTeste::erro(500, QStringLiteral("interno")),
            ServidorApiTeste::avisoAceito(QStringLiteral("w-9")) });
        Resultado r;
        pedirConfirmacaoAgora(7, kDia, kHora, QStringLiteral("whatsapp"), capturar(&r));
        QTRY_COMPARE(r.chamadas, 1);
        QVERIFY(!r.ok);
        QVERIFY2(r.mensagem.startsWith(QStringLiteral("O WhatsApp não saiu: ")), qPrintable(r.mensagem));
        // No mark may be left, because it would make the retry below be refused as already sent.
        QVERIFY(marca().isEmpty());
        QVERIFY(!emAndamento());
        // This entry outlives the failure and holds the key that the retry has to find.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando")).toInt(), 1);

        Resultado deNovo;
        pedirConfirmacaoAgora(7, kDia, kHora, QStringLiteral("whatsapp"), capturar(&deNovo));
        QTRY_COMPARE(deNovo.chamadas, 1);
        QVERIFY(deNovo.ok);
        const auto pedidos = servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp);
        QCOMPARE(pedidos.size(), 2);
        QCOMPARE(pedidos.at(1).json().value(QLatin1String("chave_envio")),
            pedidos.at(0).json().value(QLatin1String("chave_envio")));
        // The log holds the reason without the introduction shown to the user: "O WhatsApp não
        // saiu: " is 21 characters long. Section 0 is the failed attempt; the accepted retry comes
        // after it.
        QCOMPARE(log().section(QLatin1Char('|'), 0, 0),
            QStringLiteral("whatsapp 0 %1 lembrete").arg(r.mensagem.mid(21)));
    }

private:
    // Created anew in init() and handed to encerrar() in cleanup(), so no answers or requests pass
    // from one case to the next.
    ServidorApiTeste* servidor = nullptr;
};

ORVELA_TESTE_MAIN(TestePedirConfirmacao)
#include "tst_pedirconfirmacao.moc"
