// The reminder history: the failures list and the delivery states as the
// data class reads and writes them, and the page driven offscreen (both
// modes, sorting, marks, the resend through the engine and the state
// requests to the API stand-in), with the clock fixed through Relogio.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ColunasTeste.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorApiTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "notices/AvisoResultado.h"
#include "notices/AvisosFalhas.h"
#include "notices/HistoricoAvisosDados.h"
#include "notices/HistoricoAvisosView.h"
#include "reminders/RegistroEnvios.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

#include <algorithm>
#include <ctime>
#include <memory>

using namespace HistoricoAvisosDados;
using Resposta = ServidorHttpTeste::Resposta;

namespace {

// Every test starts with the clock at this local time, and row ages are counted back from it, so
// the default age of 3600 s is stored as 2025-03-10 08:00:00.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(9, 0));
// Path without its query: the canned answers are registered under it and the requests counted by
// it, while the notice ids travel apart in the query.
const QString kSituacao = QStringLiteral("/v1/avisos/situacao");

// One log row, `segundos` before kAgora unless `dataHora` says otherwise.
struct Log {
    // An untouched Log is a failed WhatsApp charge to Ana, patient 1, one hour old and without a
    // notice number. Test rows state just what differs from that, so a change to these defaults
    // changes the meaning of many rows below.
    QString nome = QStringLiteral("Ana");
    int paciente = 1;
    QString tipo = QStringLiteral("cobranca");
    QString canal = QStringLiteral("whatsapp");
    qint64 segundos = 3600;
    int sucesso = 0;
    QString detalhe;
    QString avisoId;
    QString situacao; // empty: nothing stored
    QString mensagem;
    QString data; // of the appointment, "yyyy-MM-dd"
    QString horario;
    QString competencia;
    QString tipoReenvio;
    QString dataHora; // raw, wins over segundos

    // Like the other setters it returns the object itself, so calls chain and a later call
    // overrides an earlier one. On a temporary the reference dies with the full expression, so the
    // result has to be copied at once, as the list initialisers and `Log semData = ...` do.
    Log& de(const QString& n, int p)
    {
        nome = n, paciente = p;
        return *this;
    }
    Log& como(const QString& t, const QString& c)
    {
        tipo = t, canal = c;
        return *this;
    }
    Log& ha(qint64 s)
    {
        segundos = s;
        return *this;
    }
    // Changes the flag alone: a detail set earlier by falha() stays in the row.
    Log& ok()
    {
        sucesso = 1;
        return *this;
    }
    Log& falha(const QString& d)
    {
        sucesso = 0, detalhe = d;
        return *this;
    }
    // With the id alone the notice has a number but no stored state, which is how a notice the
    // server has not reported on yet looks. Each call sets all three fields, so a second call
    // without a state clears the first one's.
    Log& aviso(const QString& id, const QString& s = QString(), const QString& m = QString())
    {
        avisoId = id, situacao = s, mensagem = m;
        return *this;
    }
    Log& consulta(const QString& d, const QString& h)
    {
        data = d, horario = h;
        return *this;
    }
};

// Stores one Log over up to three tables: the log row, its reference row and the state of its
// notice. Returns false at the first statement that fails; what was inserted before that stays.
bool gravar(const Log& l)
{
    // A raw dataHora goes in unparsed, which is how tests store texts that are no date or that
    // name an hour the clock skipped. Otherwise the age is subtracted: 86400 s gives 2025-03-09
    // 09:00:00.
    const QString quando = l.dataHora.isEmpty()
        ? kAgora.addSecs(-l.segundos).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        : l.dataHora;
    const int id = BancoTeste::inserir(
        QStringLiteral("INSERT INTO avisos_log (id_paciente, nome_paciente, tipo, canal, data_hora, sucesso, "
                       "detalhe, aviso_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        { l.paciente, l.nome, l.tipo, l.canal, quando, l.sucesso, l.detalhe, l.avisoId });
    // The id is needed below as the key that ties the reference row to its log row.
    if (id < 0)
        return false;
    // Without a date, month or resend type no reference row exists at all, the case of an old
    // notice that can't be resent. A time alone does not create one.
    if (!l.data.isEmpty() || !l.competencia.isEmpty() || !l.tipoReenvio.isEmpty())
        if (!BancoTeste::executar(
                QStringLiteral("INSERT INTO avisos_log_ref (id_log, tipo_reenvio, data_consulta, "
                               "horario, competencia) VALUES (?, ?, ?, ?, ?)"),
                { id, l.tipoReenvio, l.data, l.horario, l.competencia }))
            return false;
    // The state is keyed by the notice number, not by the log row, so it needs aviso() to have
    // been given an id as well.
    if (!l.situacao.isEmpty())
        return BancoTeste::executar(
            QStringLiteral("INSERT OR REPLACE INTO avisos_situacao (aviso_id, situacao, "
                           "mensagem) VALUES (?, ?, ?)"),
            { l.avisoId, l.situacao, l.mensagem });
    return true;
}

// Inserts in list order and stops at the first failure, so QVERIFY on the result keeps a test from
// going on with half its rows.
bool gravarTodos(const QList<Log>& logs)
{
    for (const Log& l : logs)
        if (!gravar(l))
            return false;
    return true;
}

// One text per listed failure, in the list's own order, so comparing the result checks sorting
// too. F is a known failure, N a notice merely not delivered. All four texts go through a single
// arg() call, so a percent sign inside a detail is not taken for a placeholder.
QStringList resumo(const QList<LinhaFalha>& falhas)
{
    QStringList r;
    for (const LinhaFalha& f : falhas)
        r << QStringLiteral("%1|%2|%3|%4").arg(f.nomePaciente, f.falhou ? "F" : "N", f.motivo, f.detalhe);
    return r;
}

// The system time zone set to `nome` while it lives, for the C library as
// for the toolkit, then put back.
class Fuso {
public:
    // Both members are filled before the body overwrites TZ. An unset variable and an empty one
    // read the same through qgetenv, hence the separate flag.
    explicit Fuso(const char* nome)
        : m_anterior(qgetenv("TZ"))
        , m_havia(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", nome);
        // The C library keeps the zone it read earlier; without this call its local time functions
        // may go on using the old one.
        tzset();
    }
    ~Fuso()
    {
        // A variable that was not set is removed again rather than set to an empty text, which the
        // C library would treat as a zone setting of its own.
        if (m_havia)
            qputenv("TZ", m_anterior);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would put the old zone back twice, the first time while the other object is still in
    // use.
    Fuso(const Fuso&) = delete;
    Fuso& operator=(const Fuso&) = delete;

private:
    const QByteArray m_anterior;
    const bool m_havia;
};

// The detail expected for a WhatsApp notice that has waited a day without a report and has no
// message of its own. The column width test repeats it four times to get a text too long for its
// column.
const QString kNaoEntregue
    = QStringLiteral("O WhatsApp não confirmou a entrega (celular desligado, sem WhatsApp ou bloqueio?).");

// The table as rows of "data|paciente|tipo|canal|status|número|detalhe".
QStringList linhas(QTableWidget* t)
{
    // Reads the rows as they are sorted at the moment. Each cell must hold an item, since item()
    // returns null for an empty cell and the text is read without a check.
    QStringList r;
    for (int i = 0; i < t->rowCount(); ++i) {
        QStringList c;
        for (int j = 0; j < t->columnCount(); ++j)
            c << t->item(i, j)->text();
        r << c.join(QLatin1Char('|'));
    }
    return r;
}

} // namespace

// Lets a list of Log be a column of test data, which Qt Test keeps as a meta type. It has to stand
// at global scope and after the full definition of Log.
Q_DECLARE_METATYPE(Log)

class TesteHistoricoAvisos : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;

    // The page under test, with its widgets looked up again on each call by type and caption. The
    // page loads its rows when it is created, so the database, the clock and the time zone must be
    // ready before a Pagina is declared. The finders return null when no caption matches.
    struct Pagina {
        std::unique_ptr<HistoricoAvisosView> view = std::make_unique<HistoricoAvisosView>();
        QTableWidget* tabela() const { return view->findChild<QTableWidget*>(); }
        QCheckBox* soFalhas() const
        {
            // Matched by its beginning because the caption ends in a count that changes, such as
            // "(1)".
            for (QCheckBox* c : view->findChildren<QCheckBox*>())
                if (c->text().startsWith(QStringLiteral("Só os")))
                    return c;
            return nullptr;
        }
        QCheckBox* todos() const
        {
            for (QCheckBox* c : view->findChildren<QCheckBox*>())
                if (c->text() == QLatin1String("Selecionar todos"))
                    return c;
            return nullptr;
        }
        QPushButton* reenviar() const
        {
            // The shortened prefix fits both captions the button takes, "Reenviar os selecionados
            // (2)" and "Reenviando...", so it is found during a run as well.
            for (QPushButton* b : view->findChildren<QPushButton*>())
                if (b->text().startsWith(QStringLiteral("Reenvia")))
                    return b;
            return nullptr;
        }
        QComboBox* paciente() const { return view->findChild<QComboBox*>(); }
        // Column 1 holds the patient's name and, in the failures list, the check box in the same
        // item. The row is the one on screen, so it moves with the sorting.
        QTableWidgetItem* marca(int linha) const { return tabela()->item(linha, 1); }
    };

private Q_SLOTS:
    // Runs before each test function and again before each of its data rows, so no row sees the
    // records, session or marks of another. The clock is fixed here, before any page reads it.
    void init()
    {
        Sessao::detalhe::zerar();
        AvisosFalhas::detalhe::reiniciar();
        Relogio::fixar(kAgora);
        QVERIFY(BancoTeste::abrirNovo());
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        // The resend engine refuses to work without a token; reenvio() takes it away again to see
        // that refusal.
        ServidorApiTeste::usarToken(QStringLiteral("tok-historico"));
    }

    void cleanup()
    {
        // A resend may still be running when a test ends or fails halfway. It is waited for first,
        // because the steps below take away the server, the fixed clock and the data it works
        // with.
        QTRY_VERIFY(!AvisosAutomaticos::emAndamento());
        ServidorApiTeste::encerrar(servidor, nullptr);
        Relogio::liberar();
        Caixa::limpar();
        AmbienteTeste::limparDados();
    }

    // Which notices the failures list shows, once each, and why each can or
    // cannot be resent.
    void listaDeFalhas_data()
    {
        QTest::addColumn<QList<Log>>("logs");
        QTest::addColumn<bool>("whatsAppNoAr");
        QTest::addColumn<QStringList>("esperado");

        const QString pode = QStringLiteral("Pode reenviar.");
        // The day of waiting ends at exactly 86400 s: one second less and the notice is not
        // listed, from then on it is. It shows as N, not F, since nobody reported a failure.
        QTest::newRow("WhatsApp without report, 86399 s")
            << QList<Log> { Log().ok().aviso("1").ha(86399) } << true << QStringList();
        QTest::newRow("WhatsApp without report, 86400 s")
            << QList<Log> { Log().ok().aviso("1").ha(86400) } << true
            << QStringList { "Ana|N|" + pode + "|" + kNaoEntregue };
        // Accepted is no final state, so after 90000 s (25 hours) it counts as not delivered like
        // a missing report. A stored message takes the place of the standard text.
        QTest::newRow("WhatsApp accepted, with a text of its own")
            << QList<Log> { Log().ok().aviso("1", "aceito", "na fila da Meta").ha(90000) } << true
            << QStringList { "Ana|N|" + pode + "|na fila da Meta" };
        QTest::newRow("WhatsApp delivered")
            << QList<Log> { Log().ok().aviso("1", "entregue").ha(90000) } << true << QStringList();
        // The waiting rule is for WhatsApp: an accepted e-mail stays off the list even after
        // 500000 s, almost six days.
        QTest::newRow("accepted e-mail, days ago")
            << QList<Log> { Log().como("cobranca", "email").ok().aviso("1", "aceito").ha(500000) } << true
            << QStringList();
        QTest::newRow("failed e-mail") << QList<Log> { Log().como("cobranca", "email").falha("caixa cheia") }
                                       << true << QStringList { "Ana|F|" + pode + "|caixa cheia" };
        // Failed at 07:00 and sent at 08:59: a later success with the same patient, type, channel
        // and appointment takes the failure off the list. The next row changes the channel alone
        // and the failure stays.
        QTest::newRow("failed, then sent for the same appointment") << QList<Log> {
            Log().como("lembrete", "whatsapp").consulta("2025-03-20", "10h00").falha("x").ha(7200),
            Log().como("lembrete", "whatsapp").consulta("2025-03-20", "10h00").ok().ha(60)
        } << true << QStringList();
        QTest::newRow("sent on the other channel does not resolve") << QList<Log> {
            Log().como("lembrete", "whatsapp").consulta("2025-03-20", "10h00").falha("x").ha(7200),
            Log().como("lembrete", "email").consulta("2025-03-20", "10h00").ok().ha(60)
        } << true << QStringList { "Ana|F|" + pode + "|x" };
        QTest::newRow("two failures show once, the newer") << QList<Log> {
            Log().como("lembrete", "whatsapp").consulta("2025-03-20", "10h00").falha("velha").ha(7200),
            Log().como("lembrete", "whatsapp").consulta("2025-03-20", "10h00").falha("nova").ha(60)
        } << true << QStringList { "Ana|F|" + pode + "|nova" };
        // The default Log is a charge, so here a notice of one type is resolved by a success of
        // another: both are about the same debt.
        QTest::newRow("overdue notice resolved by a later charge")
            << QList<Log> { Log().como("inadimplencia", "whatsapp").falha("x").ha(7200), Log().ok().ha(60) }
            << true << QStringList();
        // One second past the limit of 30 days, 2592000 s, and the failure is gone from the list.
        QTest::newRow("older than 30 days")
            << QList<Log> { Log().falha("x").ha(30 * 86400 + 1) } << true << QStringList();
        // The post itself went well, yet the state the server stored later decides, so the row is
        // F. The tags stay in the text as they came; escaping is left to whoever shows it.
        QTest::newRow("the server's failure text wins")
            << QList<Log> { Log().ok().aviso("9", "falhou", "<b>bloqueado</b>").ha(60) } << true
            << QStringList { "Ana|F|" + pode + "|<b>bloqueado</b>" };
        QTest::newRow("invoice e-mail")
            << QList<Log> { Log().como("nota_fiscal", "email").falha("x") } << true
            << QStringList { "Ana|F|A nota fiscal é reenviada pela tela da Nota Fiscal.|x" };
        // The appointment is at 09h00 and so is the clock: an appointment that starts now already
        // counts as past.
        QTest::newRow("reminder at this very moment")
            << QList<Log> { Log().como("lembrete", "email").consulta("2025-03-10", "09h00").falha("x") }
            << true << QStringList { "Ana|F|A consulta já passou.|x" };
        // When the time can't be read the day alone decides, and 11 March is still to come.
        QTest::newRow("reminder, unreadable time on a day to come")
            << QList<Log> { Log().como("lembrete", "email").consulta("2025-03-11", "?").falha("x") } << true
            << QStringList { "Ana|F|" + pode + "|x" };
        // como() without consulta() writes no reference row, so there is no appointment to check
        // or to resend for.
        QTest::newRow("reminder without date")
            << QList<Log> { Log().como("lembrete", "email").falha("x") } << true
            << QStringList { "Ana|F|Aviso antigo, sem a data da consulta: não dá para reenviar.|x" };
        // Just the WhatsApp row is held back; the e-mail row can still go. Ana comes first because
        // her row is one hour old and Bia's two.
        QTest::newRow("WhatsApp charge while the line is down") << QList<Log> {
            Log().falha("x"), Log().de("Bia", 2).como("cobranca", "email").falha("y").ha(7200)
        } << false << QStringList { "Ana|F|Esperando o WhatsApp voltar.|x", "Bia|F|" + pode + "|y" };
        Log semData = Log().ok().aviso("1");
        // Without a readable date the age can't be worked out, so a sent notice lacking a report
        // must not be taken for one that waited too long.
        semData.dataHora = QStringLiteral("ontem à noite");
        QTest::newRow("unreadable send date never counts as not delivered")
            << QList<Log> { semData } << true << QStringList();
    }
    void listaDeFalhas()
    {
        QFETCH(QList<Log>, logs);
        QFETCH(bool, whatsAppNoAr);
        QFETCH(QStringList, esperado);
        QVERIFY(gravarTodos(logs));
        // Patient 0 stands for all patients; camposDaFalha() passes a real id to see the filter.
        QCOMPARE(resumo(listarFalhas(0, kAgora, whatsAppNoAr)), esperado);
    }

    // What a listed entry carries to the resend.
    void camposDaFalha()
    {
        Log confirmacao = Log()
                              .como("lembrete", "whatsapp")
                              .consulta("2025-03-20", "10h00")
                              .falha("x")
                              .de("Caio", 3)
                              .ha(60);
        // The stored resend type wins over the type of the log row, here "lembrete". Bia's rows
        // below store none and fall back to their own type.
        confirmacao.tipoReenvio = QStringLiteral("confirmacao");
        QVERIFY(gravarTodos(
            { confirmacao, Log().como("valor_mes", "email").falha("y").de("Bia", 2).ha(10 * 86400),
                Log().como("valor_mes", "whatsapp").falha("z").de("Bia", 2) }));
        // Newest first: Caio at 60 s, Bia's WhatsApp at one hour, Bia's e-mail at ten days.
        const QList<LinhaFalha> f = listarFalhas(0, kAgora, true);
        QCOMPARE(f.size(), 3);
        QCOMPARE(f.at(0).tipoReenvio, QStringLiteral("confirmacao"));
        QCOMPARE(f.at(0).data, QDate(2025, 3, 20));
        QCOMPARE(f.at(0).horario, QStringLiteral("10h00"));
        QCOMPARE(f.at(0).idPaciente, 3);
        QCOMPARE(f.at(0).dataHora, kAgora.addSecs(-60));
        QCOMPARE(f.at(1).tipoReenvio, QStringLiteral("valor_mes"));
        QCOMPARE(f.at(1).competencia, QStringLiteral("2025-02")); // the month before the send
        // Ten days before 10 March is 28 February, so the month before that send is January
        // although the list is read in March.
        QCOMPARE(f.at(2).competencia, QStringLiteral("2025-01"));
        // Bia's two failures stay apart, as they differ in channel and month.
        QCOMPARE(listarFalhas(2, kAgora, true).size(), 2);
    }

    // The full history's status, colour meaning, tool tip and detail.
    void desfechos_data()
    {
        // An empty state means the server has reported nothing, and then the result of the post
        // decides. Any other state decides by itself, whatever `sucesso` says. The detail is
        // filled for failures alone: from the server's message when it reported the state, from
        // the log row otherwise.
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("sucesso");
        QTest::addColumn<QString>("esperado"); // ok|status|dica|detalhe
        QTest::newRow("failed on the server")
            << "falhou" << true << "0|❌ Falhou|Situação informada pelo servidor|msg";
        QTest::newRow("post failed") << "" << false << "0|❌ Falhou|Situação do envio|det";
        QTest::newRow("post went") << "" << true << "1|✅ Enviado|Situação do envio|";
        QTest::newRow("read") << "lido" << false << "1|✅ Lido|Situação informada pelo servidor|";
        QTest::newRow("delivered") << "entregue" << true << "1|✅ Entregue|Situação informada pelo servidor|";
        // A state the page does not know counts as sent, not as failed, so a new word from the
        // server raises no false alarm.
        QTest::newRow("another state")
            << "enfileirado" << false << "1|✅ Enviado|Situação informada pelo servidor|";
    }
    void desfechos()
    {
        QFETCH(QString, situacao);
        QFETCH(bool, sucesso);
        QFETCH(QString, esperado);
        // The two texts differ on purpose, "msg" for the server's and "det" for the log's, so the
        // result shows which one was picked.
        const Desfecho d = desfecho(
            situacao, sucesso, situacao.isEmpty() ? QString() : QStringLiteral("msg"), QStringLiteral("det"));
        QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(int(d.ok)).arg(d.status, d.dica, d.detalhe), esperado);
    }

    // One form is read, "yyyy-MM-dd HH:mm:ss" with an existing day and hour, and it is shown
    // without the seconds. Any other text gives an empty string, not a guess.
    void datasDoLog_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("stored form") << "2025-03-09 23:05:59"
                                     << "09/03/2025 23:05";
        QTest::newRow("no such day") << "2025-02-30 10:00:00"
                                     << "";
        QTest::newRow("ISO with T") << "2025-03-09T23:05:59"
                                    << "";
        QTest::newRow("no seconds") << "2025-03-09 23:05"
                                    << "";
        QTest::newRow("hour 24") << "2025-03-09 24:00:00"
                                 << "";
        // Full-width digits are digits to Unicode-aware functions, but take three bytes each in
        // UTF-8. Both the reading from text and the one from bytes must turn them down.
        QTest::newRow("other digits") << "２０２５-03-09 23:05:59"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void datasDoLog()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mostrado);
        QCOMPARE(textoDataHora(texto), mostrado);
        ChavesDeMomento momentos;
        // A text has a moment exactly when it has something to show, so the two functions must
        // agree on what is readable.
        QCOMPARE(momentos.momento(texto).isValid(), !mostrado.isEmpty());
        // Read from the stored bytes, the same key and text.
        QString doTexto;
        QString dosBytes;
        // The view below does not own its bytes, so the array is kept in a variable that outlives
        // it.
        const QByteArray armazenado = texto.toUtf8();
        QCOMPARE(momentos.chave(QByteArrayView(armazenado), &dosBytes), momentos.chave(texto, &doTexto));
        QCOMPARE(dosBytes, doTexto);
        QCOMPARE(dosBytes, mostrado);
        if (!mostrado.isEmpty())
            QCOMPARE(momentos.momento(texto), QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    // Under a zone with daylight saving the page's keys order every text as
    // its local date-time does, the hour skipped in spring naming no moment
    // and the hour lived twice in autumn included.
    void chavesDeMomento()
    {
        // Set before the key object exists, so that whatever it works out about the zone belongs
        // to this one. Locals go in reverse order, so the zone also outlives it.
        const Fuso fuso("America/Sao_Paulo");
        ChavesDeMomento chaves;
        // Half-hour steps from October 2018 to the end of February 2019, a span that holds both
        // clock changes of that summer: forward on 4 November and back at the end of 16 February.
        for (QDateTime t(QDate(2018, 10, 20), QTime(0, 0)); t.date() < QDate(2019, 3, 1);
             t = t.addSecs(1800)) {
            const QString texto = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // `t` walks through real time, so 23:00 and 23:30 of 16 February come up twice.
            // Building the date-time again from day and hour drops which of the two passes it is,
            // just as the stored text does, so both passes must give one key.
            const QDateTime local(t.date(), t.time());
            const qint64 esperada
                = local.isValid() ? local.toMSecsSinceEpoch() : ChavesDeMomento::kSemMomento;
            QCOMPARE(chaves.chave(texto), esperada);
            // The null pointer asks for the key alone, without the text to show. The temporary
            // byte array lives until the call is over.
            QCOMPARE(chaves.chave(QByteArrayView(texto.toUtf8()), nullptr), esperada);
            QCOMPARE(chaves.momento(texto).isValid(), local.isValid());
            if (local.isValid()) {
                QCOMPARE(chaves.momento(texto).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), texto);
                QCOMPARE(chaves.momento(texto), local);
            }
        }
        QCOMPARE(chaves.chave(QStringLiteral("2025-02-30 10:00:00")), ChavesDeMomento::kSemMomento);
    }

    // The page shows rows of those two hours with the texts and in the order
    // it always did: the skipped one with its stored text (or none in the
    // failures list) and below every other, the repeated one by its clock.
    void horarioDeVerao_data()
    {
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<bool>("soFalhas");
        QTest::addColumn<QStringList>("esperado");
        // Thirty days before this clock is 8 February 2019, so the November rows fall out of the
        // failures list while the full history, which has no such limit here, keeps them.
        const QDateTime depois(QDate(2019, 3, 10), QTime(9, 0));
        // 00:30 of 4 November 2018 did not exist, as the clock went from midnight straight to
        // 01:00. Its row comes last, below the older 23:30, and still shows its date because the
        // history takes the day and hour from the stored text.
        QTest::newRow("full history")
            << depois << false
            << QStringList { "17/02/2019 00:30", "16/02/2019 23:30", "16/02/2019 22:30", "04/11/2018 01:30",
                   "03/11/2018 23:30", "04/11/2018 00:30" };
        QTest::newRow("failures after the autumn change")
            << depois << true << QStringList { "17/02/2019 00:30", "16/02/2019 23:30", "16/02/2019 22:30" };
        // Rows after the clock are listed too.
        QTest::newRow("failures after the spring change")
            << QDateTime(QDate(2018, 11, 20), QTime(9, 0)) << true
            << QStringList { "17/02/2019 00:30", "16/02/2019 23:30", "16/02/2019 22:30", "04/11/2018 01:30",
                   "03/11/2018 23:30", "" };
    }
    void horarioDeVerao()
    {
        QFETCH(QDateTime, agora);
        QFETCH(bool, soFalhas);
        QFETCH(QStringList, esperado);
        const Fuso fuso("America/Sao_Paulo");
        const QStringList momentos = { "2018-11-03 23:30:00", "2018-11-04 00:30:00", "2018-11-04 01:30:00",
            "2019-02-16 22:30:00", "2019-02-16 23:30:00", "2019-02-17 00:30:00" };
        for (int i = 0; i < momentos.size(); ++i) {
            // A patient of its own for each row, because failures of the same notice to one
            // patient show once, as the newest; with a single patient most of these rows would
            // vanish.
            Log l = Log().de(QStringLiteral("P%1").arg(i), i + 1).falha("x");
            l.dataHora = momentos.at(i);
            QVERIFY(gravar(l));
        }
        // Replaces the clock set by init(), and must come before the page, which reads it while
        // loading.
        Relogio::parar(agora);
        Pagina p;
        p.soFalhas()->setChecked(soFalhas);
        QTableWidget* t = p.tabela();
        QStringList vistas;
        for (int r = 0; r < t->rowCount(); ++r)
            vistas << t->item(r, 0)->text();
        QCOMPARE(vistas, esperado);
        t->sortByColumn(0, Qt::AscendingOrder);
        QStringList crescentes;
        for (int r = 0; r < t->rowCount(); ++r)
            crescentes << t->item(r, 0)->text();
        // Ascending order has to be the exact mirror, so the row without a moment moves from last
        // to first instead of sticking to the bottom.
        std::reverse(esperado.begin(), esperado.end());
        QCOMPARE(crescentes, esperado);
    }

    // The notices still asked about: numbered, of the last 7 days, not final.
    void avisosAbertos()
    {
        // Asked about are 1 (no state), 2 (accepted) and 3 (delivered, which can still become
        // read). Left out are 4 and 5, whose states are final, 6, an e-mail, the row without a
        // number, and 8, one second past seven days. The second row for 1 must not repeat its id.
        QVERIFY(gravarTodos({ Log().ok().aviso("1"), Log().ok().aviso("2", "aceito"),
            Log().ok().aviso("3", "entregue"), Log().ok().aviso("4", "lido"), Log().ok().aviso("5", "falhou"),
            Log().como("cobranca", "email").ok().aviso("6", "aceito"), Log().ok(),
            Log().ok().aviso("8").ha(7 * 86400 + 1), Log().ok().aviso("1").ha(60) }));
        QStringList ids = avisosEmAberto(kAgora);
        ids.sort();
        QCOMPARE(ids, QStringList({ "1", "2", "3" }));
        // With the three above, 153 notices are open, and the list stops at 100, which bounds the
        // length of the request's address.
        for (int i = 0; i < 150; ++i)
            QVERIFY(gravar(Log().ok().aviso(QString::number(1000 + i))));
        QCOMPARE(avisosEmAberto(kAgora).size(), 100);
        // Each id is encoded before the commas are put between them. So a comma inside an id
        // becomes %2C and does not split it, and "&ids=1" can't start a parameter of its own.
        QCOMPARE(caminhoSituacao({ "12", "A B", "x,y", "é", "&ids=1" }),
            QStringLiteral("/v1/avisos/situacao?ids=12,A%20B,x%2Cy,%C3%A9,%26ids%3D1"));
    }

    // State replies of every shape change only what they should.
    void respostasDeSituacao_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("mudou");
        QTest::addColumn<QString>("guardado"); // "id=situação/mensagem/atualizado" sorted
        // State before each reply: notice 1 accepted, notice 2 with nothing stored. Rows that
        // expect `antes` check that the reply wrote nothing at all.
        const QString antes = QStringLiteral("1=aceito/velha/t0");
        QTest::newRow("no avisos") << QByteArray("{}") << false << antes;
        QTest::newRow("avisos not an array")
            << QByteArray(R"({"avisos": {"aviso_id": "1"}})") << false << antes;
        QTest::newRow("elements not objects")
            << QByteArray(R"({"avisos": [1, "x", null]})") << false << antes;
        // The number 1 is not turned into the text "1", although notice 1 was asked about; the
        // entry is skipped.
        QTest::newRow("id as a number")
            << QByteArray(R"({"avisos": [{"aviso_id": 1, "situacao": "lido"}]})") << false << antes;
        QTest::newRow("state as a number")
            << QByteArray(R"({"avisos": [{"aviso_id": "1", "situacao": 3}]})") << false << antes;
        // An id outside the list that was asked is ignored, so a reply can't create states for
        // other notices.
        QTest::newRow("not asked about")
            << QByteArray(R"({"avisos": [{"aviso_id": "77", "situacao": "lido"}]})") << false << antes;
        // A newer stamp alone is no change: t0 stays and the result is false, which spares the
        // page a reload.
        QTest::newRow("same state, newer stamp") << QByteArray(
            R"({"avisos": [{"aviso_id": "1", "situacao": "aceito", "mensagem": "velha", "atualizado_em": "t9"}]})")
                                                 << false << antes;
        QTest::newRow("new text") << QByteArray(
            R"({"avisos": [{"aviso_id": "1", "situacao": "aceito", "mensagem": "nova", "atualizado_em": "t1"}]})")
                                  << true << "1=aceito/nova/t1";
        // The unknown state is stored as it came, while a message that is no text and a missing
        // stamp become empty. Notice 2 had no state, so this also covers a first insert.
        QTest::newRow("unknown state, text of another type")
            << QByteArray(R"({"avisos": [{"aviso_id": "2", "situacao": "enfileirado", "mensagem": 5}]})")
            << true << "1=aceito/velha/t0 2=enfileirado//";
    }
    void respostasDeSituacao()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(bool, mudou);
        QFETCH(QString, guardado);
        QVERIFY(gravarTodos({ Log().ok().aviso("1", "aceito", "velha"), Log().ok().aviso("2") }));
        // gravar() leaves the stamp unset. A known value here shows whether a row was written
        // again, even with the same state.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE avisos_situacao SET atualizado_em = 't0'")));
        QCOMPARE(gravarSituacoes(QJsonDocument::fromJson(corpo).object(), { "1", "2" }), mudou);
        QStringList linhas;
        QSqlQuery q(QStringLiteral(
            "SELECT aviso_id, situacao, mensagem, atualizado_em FROM avisos_situacao ORDER BY 1"));
        while (q.next())
            linhas << QStringLiteral("%1=%2/%3/%4")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString());
        QCOMPARE(linhas.join(QLatin1Char(' ')), guardado);
    }

    // Both modes of the page, the patient filter and the count in the check box.
    void pagina()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (id, nome, estado) VALUES "
                                                    "(1, 'Ana', 'Ativo'), (2, 'Bia', 'Inativo'), "
                                                    "(3, 'Álvaro', 'Ativo')")));
        QVERIFY(gravarTodos({ Log().como("lembrete", "whatsapp").ok().aviso("10", "lido").ha(60),
            Log().falha("<i>sem</i> saldo").aviso("9").ha(120),
            Log().de("Bia", 2).como("valor_mes", "email").ok().ha(180) }));
        Pagina p;
        QTableWidget* t = p.tabela();
        // The entries are all patients, Álvaro and Ana. Bia is inactive and not offered, though
        // her notice still shows in the unfiltered history. Álvaro before Ana means names are
        // ordered without regard to accents; by character code he would come after her.
        QCOMPARE(p.paciente()->count(), 3);
        QCOMPARE(p.paciente()->itemText(1), QStringLiteral("Álvaro"));
        // The count is kept while the full history is on screen: of the three rows one failed.
        QCOMPARE(p.soFalhas()->text(), QStringLiteral("Só os não entregues ou que falharam (1)"));
        QCOMPARE(linhas(t),
            QStringList({ "10/03/2025 08:59|Ana|Lembrete|WhatsApp|✅ Lido|10|",
                "10/03/2025 08:58|Ana|Cobrança|WhatsApp|❌ Falhou|9|<i>sem</i> saldo",
                "10/03/2025 08:57|Bia|Valor do mês|E-mail|✅ Enviado||" }));
        QCOMPARE(t->item(1, 4)->foreground().color(), QColor(QStringLiteral("#C0392B")));
        QCOMPARE(t->item(0, 4)->foreground().color(), QColor(QStringLiteral("#27500A")));
        QCOMPARE(t->item(0, 4)->toolTip(), QStringLiteral("Situação informada pelo servidor"));
        // The tool tip is read back as plain text and the tags are still in it, so the detail is
        // shown as written and not rendered as italics.
        QCOMPARE(Telas::textoSimples(t->item(1, 6)->toolTip()), QStringLiteral("<i>sem</i> saldo"));
        // Resending belongs to the failures list. isHidden() is asked because the page is not
        // shown in this test, and isVisible() would be false for each widget.
        QVERIFY(p.reenviar()->isHidden());

        // Numbers sort as numbers; the chosen sort survives a reload.
        t->sortByColumn(5, Qt::AscendingOrder);
        // Sorted as text, "10" would come before "9". Row 0 is Bia's e-mail, which has no number.
        QCOMPARE(t->item(1, 5)->text(), QStringLiteral("9"));
        QCOMPARE(t->item(2, 5)->text(), QStringLiteral("10"));
        p.view->carregar();
        QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 5);
        QCOMPARE(t->item(2, 5)->text(), QStringLiteral("10"));

        // A patient without notices empties the table, and the sort starts over.
        p.paciente()->setCurrentIndex(1);
        // Index 1 is Álvaro, who has no notices. The count in the check box follows the patient
        // filter, so it drops to 0.
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(p.soFalhas()->text(), QStringLiteral("Só os não entregues ou que falharam (0)"));
        p.paciente()->setCurrentIndex(2);
        QCOMPARE(t->rowCount(), 2);
        // Passing through the empty table dropped the sort on column 5, so Ana's rows come back by
        // date, newest first. The reload above, with rows to show, kept it.
        QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(t->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

        p.soFalhas()->setChecked(true);
        QCOMPARE(
            linhas(t), QStringList({ "10/03/2025 08:58|Ana|Cobrança|WhatsApp|❌ Falhou|9|<i>sem</i> saldo" }));
        QVERIFY(!p.reenviar()->isHidden());
        QCOMPARE(t->item(0, 1)->toolTip(), QStringLiteral("Pode reenviar."));
    }

    // At the window's default width a patient's whole name shows on one line
    // beside a long detail, in the history and beside the mark of the
    // failures list: the detail gives way, and no column goes behind a
    // sideways scroll bar.
    void nomeInteiroAoLadoDoDetalhe_data()
    {
        QTest::addColumn<bool>("soFalhas");
        QTest::newRow("histórico") << false;
        QTest::newRow("só as falhas") << true;
    }
    void nomeInteiroAoLadoDoDetalhe()
    {
        QFETCH(bool, soFalhas);
        const QString nome = QStringLiteral("Maria Aparecida da Conceição dos Santos Albuquerque");
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome, estado) VALUES (1, ?, 'Ativo')"),
            { nome }));
        // The first row is a failure so that it appears in both modes, and as the newer one it is
        // row 0 in both.
        QVERIFY(gravarTodos({ Log().de(nome, 1).falha(kNaoEntregue.repeated(4)).aviso("9").ha(120),
            Log().de(QStringLiteral("Bia"), 2).como("lembrete", "email").ok().ha(180) }));
        Pagina p;
        p.view->resize(1000, 600);
        p.view->show();
        // Column widths depend on the real size of the table, so they can be measured once the
        // window is on screen and not before.
        QVERIFY(QTest::qWaitForWindowExposed(p.view.get()));
        p.soFalhas()->setChecked(soFalhas);
        QTableWidget* t = p.tabela();
        QCOMPARE(t->item(0, 1)->text(), nome);
        // The widths settle in the event loop, hence the repeated check. On failure the measures
        // are printed, as a bare false would not tell which column was too narrow.
        QTRY_VERIFY2(ColunasTeste::inteira(t, 0, 1) && ColunasTeste::semRolagemLateral(t),
            qPrintable(ColunasTeste::medidas(t, 0, 1)));
        // The detail has to be cut. If it fitted too, nothing would have had to give way and the
        // check above would prove little.
        QVERIFY(!ColunasTeste::inteira(t, 0, 6));
    }

    // Marks, "Selecionar todos", the count on the button and marks kept
    // across reloads.
    void marcas()
    {
        QVERIFY(gravarTodos({ Log().falha("a").ha(60), Log().de("Bia", 2).falha("b").ha(120),
            Log().de("Caio", 3).como("nota_fiscal", "email").falha("c").ha(180) }));
        Pagina p;
        p.soFalhas()->setChecked(true);
        QTableWidget* t = p.tabela();
        QCOMPARE(t->rowCount(), 3);
        QVERIFY(!(p.marca(2)->flags() & Qt::ItemIsUserCheckable));
        QVERIFY(!p.reenviar()->isEnabled());
        p.marca(0)->setCheckState(Qt::Checked);
        QCOMPARE(p.reenviar()->text(), QStringLiteral("Reenviar os selecionados (1)"));
        QVERIFY(p.reenviar()->isEnabled());
        QVERIFY(!p.todos()->isChecked());
        p.marca(1)->setCheckState(Qt::Checked);
        // Marking two of the three rows by hand completes the set, because the third can't be
        // marked; the general box follows by itself.
        QVERIFY(p.todos()->isChecked());
        p.marca(1)->setCheckState(Qt::Unchecked);
        // Taking one mark away clears the general box, but that must not run back and clear the
        // other rows: row 0 stays marked.
        QVERIFY(!p.todos()->isChecked());
        QCOMPARE(p.marca(0)->checkState(), Qt::Checked);
        p.todos()->setChecked(true);
        QCOMPARE(p.reenviar()->text(), QStringLiteral("Reenviar os selecionados (2)"));
        // One row is marked and one is not before the reload, so the check tells kept marks from a
        // reload that sets or clears them all.
        p.marca(0)->setCheckState(Qt::Unchecked);
        p.view->carregar();
        QCOMPARE(p.marca(0)->checkState(), Qt::Unchecked);
        QCOMPARE(p.marca(1)->checkState(), Qt::Checked);

        // While a run is in flight the button waits.
        AvisosAutomaticos::definirEnvioAutomatico(true);
        p.view->carregar();
        QVERIFY(!p.reenviar()->isEnabled());
        AvisosAutomaticos::definirEnvioAutomatico(false);

        // Nothing resendable: "Selecionar todos" is off.
        AvisosFalhas::definirWhatsAppDisponivel(false, QString());
        p.view->carregar();
        QVERIFY(!p.todos()->isEnabled());
    }

    // The marked rows go to the engine after the confirmation, and its
    // answer comes back in a box; a refusal is its first line.
    void reenvio()
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome, celular, dia_vencimento) VALUES (1, 'Dra. "
                           "Lia', '11 3333-4444', 10)")));
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meus_pacientes (id, nome, estado, email, avisar_cobranca_email) VALUES (1, 'Ana', "
            "'Ativo', 'ana@exemplo.com', 1)")));
        // An unpaid session of 150 from January gives Ana's charge something to collect. Without a
        // debt the engine would drop it as already paid.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, cobrar, "
            "fechamento_dia, "
            "valor_cobrado, valor_pago) VALUES ('2025-01-15', '14h00', 1, 'Ana', 1, 1, 150, 0)")));
        // Bia's reminder is for 20 March, but no such appointment is stored on the agenda. The
        // list offers it, as it looks at the log, and the engine turns it down when it checks
        // again.
        QVERIFY(gravarTodos({ Log().como("cobranca", "email").falha("a").ha(60),
            Log()
                .de("<b>Bia</b>", 2)
                .como("lembrete", "whatsapp")
                .consulta("2025-03-20", "10h00")
                .falha("b")
                .ha(120) }));
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("e-1")) });
        Pagina p;
        p.soFalhas()->setChecked(true);
        p.todos()->setChecked(true);

        // The answer is set before the click because the box opens and closes inside it: right
        // after click() the question is already on record.
        Caixa::responder(QStringLiteral("Cancelar"));
        p.reenviar()->click();
        QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Reenviar avisos"));
        QCOMPARE(caixas.first().texto, QStringLiteral("Reenviar agora 2 aviso(s)?"));
        // The name appears with its tags, as plain text. The lines follow the order of the list,
        // Ana's newer failure first.
        QVERIFY2(caixas.first().informativo.startsWith(QStringLiteral(
                     "• Cobrança para Ana, por E-mail\n• Lembrete para <b>Bia</b>, por WhatsApp\n\n")),
            qPrintable(caixas.first().informativo));
        // Cancelling keeps the marks, so the user can go on from where they were.
        QCOMPARE(p.reenviar()->text(), QStringLiteral("Reenviar os selecionados (2)"));

        // Ana's charge goes again; Bia is no longer on the agenda.
        Caixa::responder(QStringLiteral("Reenviar"));
        p.reenviar()->click();
        // The run goes on after click() returns, so the waiting caption and the disabled button
        // can be seen here without waiting. Being disabled keeps a second click from starting
        // another run.
        QCOMPARE(p.reenviar()->text(), QStringLiteral("Reenviando..."));
        QVERIFY(!p.reenviar()->isEnabled());
        QTRY_VERIFY(p.reenviar()->text() != QStringLiteral("Reenviando..."));
        caixas = Caixa::mostradas();
        // The cancelled question from before is not in this count.
        QCOMPARE(caixas.size(), 2); // the question, then the result
        QCOMPARE(caixas.last().titulo, QStringLiteral("Reenviar avisos"));
        QCOMPARE(caixas.last().texto,
            QStringLiteral(
                "✅ 1 aviso(s) reenviado(s).\n\n1 não foram enviados porque já estão pagos, a consulta saiu "
                "da agenda ou o paciente não aceita mais esse canal."));
        const QList<ServidorHttpTeste::Pedido> emails = servidor->pedidosPara(ServidorApiTeste::kAvisosEmail);
        // Two rows were marked and one message went out, to the address in the patient's record;
        // the log row holds no address.
        QCOMPARE(emails.size(), 1);
        QCOMPARE(emails.first().json().value(QStringLiteral("destino")).toString(),
            QStringLiteral("ana@exemplo.com"));

        // Without a server token the engine refuses, and says so first.
        ServidorApiTeste::usarToken(QString());
        p.soFalhas()->setChecked(false);
        p.soFalhas()->setChecked(true);
        p.todos()->setChecked(true);
        Caixa::responder(QStringLiteral("Reenviar"));
        p.reenviar()->click();
        QTRY_VERIFY(p.reenviar()->text() != QStringLiteral("Reenviando..."));
        caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas.last().texto, ApiAvisos::textoSemToken());
    }

    // The page asks for the open notices' states shortly after it opens,
    // stores what changed and reloads once; it never has two requests out and
    // a page gone before the answer drops it.
    void situacoesDoServidor()
    {
        // Notice 1 has waited two days, so it starts in the failures list. Notice 2 is open but
        // recent, and 3 is read, so it must be missing from the request.
        QVERIFY(gravarTodos(
            { Log().ok().aviso("1").ha(86400 * 2), Log().de("Bia", 2).ok().aviso("2", "aceito").ha(60),
                Log().de("Caio", 3).ok().aviso("3", "lido").ha(60) }));
        // Notice 1 becomes delivered and notice 2 gets the state it has, so there is one real
        // change. The answer takes a second, which leaves time to try a refresh while the request
        // is out.
        servidor->quandoTratar("GET", kSituacao, [](const ServidorHttpTeste::Pedido&) {
            Resposta r = Resposta::json(200,
                { { "avisos",
                    QJsonArray { QJsonObject { { "aviso_id", "1" }, { "situacao", "entregue" },
                                     { "atualizado_em", "t1" } },
                        QJsonObject { { "aviso_id", "2" }, { "situacao", "aceito" } } } } });
            r.atrasoMs = 1000;
            return r;
        });
        // When the first request came, from the page's creation: never before
        // its delay (timers may fire up to 5% early), however late.
        QElapsedTimer relogio;
        relogio.start();
        qint64 primeira = -1;
        QObject contexto; // the connection goes with the locals it writes to
        connect(servidor, &ServidorHttpTeste::pedidoRecebido, &contexto, [&] {
            if (primeira < 0 && !servidor->pedidosPara(kSituacao).isEmpty())
                primeira = relogio.elapsed();
        });
        Pagina p;
        p.soFalhas()->setChecked(true);
        QCOMPARE(p.tabela()->rowCount(), 1); // notice 1, not delivered yet
        QTRY_COMPARE(servidor->pedidosPara(kSituacao).size(), 1);
        // 475 ms is a delay of 500 ms less the 5% by which a timer may fire early. There is no
        // upper limit, so a slow machine does not fail the test.
        QVERIFY2(primeira >= 475, qPrintable(QString::number(primeira)));
        // mid(4) cuts off "ids=". The ids are sorted because their order in the request does not
        // matter.
        QStringList pedidos
            = servidor->pedidosPara(kSituacao).first().consulta.mid(4).split(QLatin1Char(','));
        pedidos.sort();
        QCOMPARE(pedidos, QStringList({ "1", "2" }));
        // While the answer is on its way a refresh is skipped.
        if (pedidoAberto(p.view.get(), kSituacao)) {
            p.view->atualizarSituacoes();
            QCOMPARE(servidor->pedidosPara(kSituacao).size(), 1);
        }
        // Delivered now, notice 1 leaves the list without any action on the page. The request
        // count stays at one, so the reload does not ask the server again.
        QTRY_COMPARE(p.tabela()->rowCount(), 0);
        QCOMPARE(servidor->pedidosPara(kSituacao).size(), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral(
                     "SELECT situacao || atualizado_em FROM avisos_situacao WHERE aviso_id = '1'")),
            QVariant(QStringLiteral("entreguet1")));

        // A server error changes nothing; the next refresh asks again.
        servidor->quando("GET", kSituacao, ServidorApiTeste::erro(500, QStringLiteral("interno")));
        p.view->atualizarSituacoes();
        QTRY_COMPARE(servidor->pedidosPara(kSituacao).size(), 2);
        QTRY_VERIFY(!pedidoAberto(p.view.get(), kSituacao));
        // A failed request must free the way for the next one. If the page still thought itself
        // busy after the error, this call would send nothing and the count would stay at 2.
        p.view->atualizarSituacoes();
        QTRY_COMPARE(servidor->pedidosPara(kSituacao).size(), 3);
        QTRY_VERIFY(!pedidoAberto(p.view.get(), kSituacao));

        // Gone before the answer: nothing written.
        Resposta lenta = Resposta::json(200,
            { { "avisos", QJsonArray { QJsonObject { { "aviso_id", "2" }, { "situacao", "lido" } } } } });
        lenta.atrasoMs = 10000; // never before the page is gone
        servidor->quando("GET", kSituacao, lenta);
        p.view->atualizarSituacoes();
        QTRY_COMPARE(servidor->pedidosPara(kSituacao).size(), 4);
        // Destroys the page while its request is open. The finders of `p` use the view and must
        // not be called after this.
        p.view.reset();
        QTest::qWait(500);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT situacao FROM avisos_situacao WHERE aviso_id = '2'")),
            QVariant(QStringLiteral("aceito")));
    }

    // Nothing open in the last 7 days: no request at all.
    void semAvisosAbertos()
    {
        // One notice is final, one is past the seven days and one has no number, so there is no id
        // to send.
        QVERIFY(
            gravarTodos({ Log().ok().aviso("1", "lido"), Log().ok().aviso("2").ha(8 * 86400), Log().ok() }));
        Pagina p;
        // Longer than the page's delay of about half a second, so a request would have been sent
        // by now if there were one.
        QTest::qWait(700);
        QCOMPARE(servidor->pedidosPara(kSituacao).size(), 0);
    }
};

ORVELA_TESTE_MAIN(TesteHistoricoAvisos)
#include "tst_historicoavisos.moc"
