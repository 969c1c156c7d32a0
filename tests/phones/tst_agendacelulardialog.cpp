/*
 * Drives the paired-phones window and the phone-changes window against a local HTTP server that
 * answers as told, a fresh test database and message boxes answered by script. Each test first
 * sets the server's answers, then builds the window, waits for its list request, acts on its
 * widgets, and compares the cells, the stored phones, the requests received and the boxes shown.
 * The server, stored phones and session are rebuilt for each data row, so request counts start
 * from zero. Answers have to be in place before the window exists, because building it already
 * starts the first fetch.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Modal.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "phones/AgendaCelularDialog.h"
#include "phones/AlteracoesCelularDialog.h"
#include "phones/CelularPedidos.h"
#include "phones/Celulares.h"
#include "phones/FormatoNome.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <cstdlib>
#include <ctime>

using Resposta = ServidorHttpTeste::Resposta;
// Lets answers be columns in the data tables, as addColumn and QFETCH need a registered metatype.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// One phone as the server lists it. The name carries markup to show that it reaches the cells
// unrendered, and "ontem" is deliberately not a date, so its column is expected to show "-". The
// copy's time has milliseconds, which the window must also parse.
QJsonObject celular(const QString& id, bool pin, bool podeAlterar)
{
    return { { "id", id }, { "nome", "Celular <b>" + id + "</b>" },
        { "conectado_em", "2025-03-05T17:30:00Z" }, { "ultimo_acesso_em", "ontem" },
        { "retrato", QJsonObject { { "recebido_em", "2025-03-05T17:31:00.250Z" } } }, { "pin", pin },
        { "pode_alterar", podeAlterar } };
}

// A cell with no item gives "<nada>", so a missing item can't pass for one whose text is empty.
QStringList linha(const QTableWidget* t, int r)
{
    QStringList l;
    for (int c = 0; c < t->columnCount(); ++c)
        l << (t->item(r, c) ? t->item(r, c)->text() : QStringLiteral("<nada>"));
    return l;
}

QStringList guardados()
{
    QStringList ids;
    for (const AgendaCelular::Celular& c : AgendaCelular::listarCelulares())
        ids << c.celularId;
    return ids;
}

// Matches the whole text exactly and gives nullptr when there is no such button; callers use the
// result without checking it.
QPushButton* botao(QWidget* w, const QString& texto)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

// Inserts one logged request with a fixed phone name and description. Left out, resultadoEm and
// observacao are null strings, which is not the same as the empty string row "d" passes. A failing
// QVERIFY returns from this helper only: the test is marked failed, but its caller runs on.
void logar(const QString& uuid, const QString& criado, const QString& recebido, const QString& resultado,
    const QString& motivo, const QString& resultadoEm = QString(), const QString& observacao = QString())
{
    QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO celular_pedidos_local (pedido_uuid, "
                                                "celular_nome, criado_em, recebido_em, descricao, resultado, "
                                                "motivo, resultado_em, observacao) VALUES (?, 'Meu "
                                                "<i>celular</i>', ?, ?, 'Cancelada: Ana', ?, ?, ?, ?)"),
        { uuid, criado, recebido, resultado, motivo, resultadoEm, observacao }));
}

} // namespace

// The server pointer is valid only between init() and cleanup(), which Qt Test runs around each
// test function and each of its data rows.
class TesteJanelasCelular : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;

    QTableWidget* tabela(QWidget* w) { return w->findChild<QTableWidget*>(); }
    // Found by object name, so the dialog's label has to keep the name "falhaCelulares"; otherwise
    // this gives nullptr and esperarLista() dereferences it.
    QLabel* falha(QWidget* w) { return w->findChild<QLabel*>(QStringLiteral("falhaCelulares")); }
    // The window once its list, or why it failed, arrived.
    void esperarLista(AgendaCelularDialog& janela, int buscas = 1)
    {
        // The count is the total since init(), compared exactly: 1 for the fetch on opening, 2
        // after one reload. It rises when a request reaches the server, before the window has
        // handled the answer, hence the second wait.
        QTRY_COMPARE_WITH_TIMEOUT(
            servidor->pedidosPara(ServidorApiTeste::kListaCelulares).size(), buscas, PrazosTeste::kLongoMs);
        // On a reload the rows of the earlier list may still be there, so a row count alone would
        // not show that the new one came; the table must be enabled as well.
        QTRY_VERIFY_WITH_TIMEOUT(
            (tabela(&janela)->rowCount() > 0 || !falha(&janela)->isHidden()) && tabela(&janela)->isEnabled(),
            PrazosTeste::kLongoMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the zone the expected times are written in, three hours behind UTC: 17:30Z must
        // show as 14h30. tzset() makes the C library read the new value.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        Caixa::ativarModoTeste();
        // Shortens the delayed reload to 50 ms, so enviarAgora() sees its second fetch quickly.
        AgendaCelularDialog::definirAtrasoRecargaMs(50);
    }
    void init()
    {
        Sessao::detalhe::zerar();
        QVERIFY(BancoTeste::abrirNovo());
        Caixa::limpar();
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        servidor->quandoRetrato(Resposta::json(200, {}));
        ServidorApiTeste::usarToken(QStringLiteral("tok-janela"));
        // These two phones are the baseline for the counts below: 2 stored means nothing was
        // removed. They go in after the new database is opened.
        AgendaCelular::salvarCelular("cel-a", "A", QByteArray(32, 'a'));
        AgendaCelular::salvarCelular("cel-b", "B", QByteArray(32, 'b'));
    }
    void cleanup()
    {
        // Runs even after a failed row, so the next init() finds no old server pointer or token.
        ServidorApiTeste::encerrar(servidor, nullptr);
        servidor = nullptr;
        ServidorApiTeste::usarToken(QString());
        AmbienteTeste::limparDados();
    }

    // The list fills the six columns, names shown as sent, and the local
    // store follows it: a phone the server no longer lists is removed.
    void lista()
    {
        // The second phone leaves out its dates, copy and permission to exercise the defaults. It
        // is also unknown to the local store, and the check on guardados() expects only "cel-a":
        // "cel-b" is dropped, but "cel-c" is not added.
        servidor->quandoListaCelulares(ServidorApiTeste::listaCelulares({ celular("cel-a", true, true),
            QJsonObject { { "id", "cel-c" }, { "nome", "Sem nada" }, { "pin", false } } }));
        AgendaCelularDialog janela;
        esperarLista(janela);
        QTableWidget* t = tabela(&janela);
        QCOMPARE(t->rowCount(), 2);
        // 17:31:00.250Z becomes 14h31. The last cell has no text because its state is in the check
        // box.
        QCOMPARE(linha(t, 0),
            QStringList({ "Celular <b>cel-a</b>", "05/03/2025 às 14h30", "-", "05/03/2025 às 14h31",
                "🔒 com PIN", "" }));
        QCOMPARE(t->item(0, 5)->checkState(), Qt::Checked);
        QVERIFY(t->item(0, 5)->flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(linha(t, 1), QStringList({ "Sem nada", "-", "-", "ainda não", "sem PIN", "só com PIN" }));
        // Without a PIN the box can't be ticked at all; the cell says why instead.
        QVERIFY(!(t->item(1, 5)->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(guardados(), QStringList({ "cel-a" }));
        QVERIFY(!botao(&janela, "Desconectar")->isEnabled());
        t->setCurrentCell(0, 0);
        QVERIFY(botao(&janela, "Desconectar")->isEnabled());
    }

    // A failed list, or one that is not a list, says why whole, as plain
    // text above an empty table, and removes nothing; an empty list removes
    // every stored phone.
    void listaRuim_data()
    {
        // restam is how many of the two stored phones must survive. 0 also marks the empty-list
        // row, which listaRuim() checks differently.
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("restam");
        QTest::newRow("401") << ServidorApiTeste::erro(401, "token_invalido")
                             << "Erro no servidor (código 401)." << 2;
        // Same status as the row above; only the error code in the body selects the other text.
        QTest::newRow("401 sem token")
            << ServidorApiTeste::erro(401, "token_ausente") << ApiHttp::textoSemAcesso() << 2;
        QTest::newRow("429") << ServidorApiTeste::erro(429, "x")
                             << "Muitas tentativas em pouco tempo. Aguarde alguns minutos." << 2;
        QTest::newRow("500 sem JSON")
            << Resposta::texto(500, "oops") << "Erro no servidor (código 500)." << 2;
        // A 200 without a usable "celulares" array must count as a failure. Read as an empty list,
        // it would wipe the stored phones.
        QTest::newRow("sem celulares") << Resposta::json(200, {}) << "Erro no servidor (código 200)." << 2;
        QTest::newRow("celulares não é lista") << Resposta::json(200, { { "celulares", QJsonObject() } })
                                               << "Erro no servidor (código 200)." << 2;
        QTest::newRow("lista vazia") << ServidorApiTeste::listaCelulares({})
                                     << "Nenhum celular conectado ainda." << 0;
    }
    void listaRuim()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, texto);
        QFETCH(int, restam);
        servidor->quandoListaCelulares(resposta);
        AgendaCelularDialog janela;
        esperarLista(janela);
        QTableWidget* t = tabela(&janela);
        // An empty list is not a failure: its message takes a row of the table and the label stays
        // hidden. For the other rows the table has no rows and the label holds the text.
        const bool vazia = restam == 0;
        QCOMPARE(t->rowCount(), vazia ? 1 : 0);
        QCOMPARE(vazia ? t->item(0, 0)->text() : falha(&janela)->text(), texto);
        QCOMPARE(falha(&janela)->isHidden(), vazia);
        QCOMPARE(falha(&janela)->textFormat(), Qt::PlainText);
        QVERIFY(falha(&janela)->wordWrap());
        QCOMPARE(guardados().size(), restam);
        // With an empty list this selects the message row, which is no phone, so the button must
        // stay disabled even with a current cell.
        t->setCurrentCell(0, 0);
        QVERIFY(!botao(&janela, "Desconectar")->isEnabled());
    }

    // The reason is shown whole at the window's size, and goes once a list
    // comes.
    void falhaInteira()
    {
        servidor->quandoListaCelulares(ServidorApiTeste::erro(401, "token_ausente"));
        AgendaCelularDialog janela;
        // The window must really be shown, as isVisible() and the label's laid-out size mean
        // nothing before that.
        janela.show();
        esperarLista(janela);
        QLabel* rotulo = falha(&janela);
        QCOMPARE(rotulo->text(), ApiHttp::textoSemAcesso());
        QTRY_VERIFY(rotulo->isVisible());
        // A height below heightForWidth() would mean that some wrapped lines are cut off.
        QVERIFY(rotulo->height() >= rotulo->heightForWidth(rotulo->width()));
        QVERIFY(rotulo->width() <= janela.width());
        servidor->quandoListaCelulares(ServidorApiTeste::listaCelulares({ celular("cel-a", true, false) }));
        // The failed list left no rows, so waiting for one row is enough to know that the new list
        // was applied.
        janela.carregar();
        QTRY_COMPARE_WITH_TIMEOUT(tabela(&janela)->rowCount(), 1, PrazosTeste::kLongoMs);
        QVERIFY(rotulo->isHidden());
    }

    // The format is saved only when an option is chosen, with a forced copy.
    void formato()
    {
        QVERIFY(AgendaCelular::salvarFormatoNome(AgendaCelular::Iniciais));
        servidor->quandoListaCelulares(ServidorApiTeste::listaCelulares({ celular("cel-a", true, false) }));
        // While the window opens, updating a row of this table aborts, so ticking the stored
        // option must not save it again. The trigger is created after the format is stored, and
        // dropped before an option is chosen, since that save has to succeed.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TRIGGER conta AFTER UPDATE ON agenda_celular_cfg BEGIN "
                           "SELECT RAISE(ABORT, 'não devia salvar'); END")));
        AgendaCelularDialog janela;
        esperarLista(janela);
        QList<QRadioButton*> opcoes = janela.findChildren<QRadioButton*>();
        QRadioButton* iniciais = nullptr;
        QRadioButton* completo = nullptr;
        for (QRadioButton* o : opcoes) {
            if (o->text().startsWith(QStringLiteral("Só as iniciais")))
                iniciais = o;
            if (o->text().startsWith(QStringLiteral("Nome completo")))
                completo = o;
        }
        QVERIFY(iniciais && completo);
        QVERIFY(iniciais->isChecked());
        QCOMPARE(iniciais->text(), QStringLiteral("Só as iniciais  (ex.: R. S. R.)"));
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER conta")));
        // Copies may already have been sent by now, so the test looks for growth and not for a
        // fixed number.
        const int copias = int(servidor->retratos().size());
        completo->setChecked(true);
        // Read straight away: the save has to happen while the option is being switched. Only the
        // copy is waited for.
        QCOMPARE(AgendaCelular::lerFormatoNome(), int(AgendaCelular::Completo));
        QTRY_VERIFY(servidor->retratos().size() > copias);
    }

    // Allowing asks first; a No puts the box back and sends nothing; the
    // server's refusal puts it back with its own text.
    void permissao_data()
    {
        // resposta is 0 where no question is expected. listas is the total number of list fetches,
        // so 1 means only the one made on opening and 2 means that the change led to a reload.
        QTest::addColumn<bool>("antes");
        QTest::addColumn<int>("resposta"); // the question's answer (allowing only)
        QTest::addColumn<Resposta>("patch");
        QTest::addColumn<bool>("depois");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<int>("listas");
        QTest::newRow("não") << false << int(QMessageBox::No) << Resposta::json(200, {}) << false << "" << 1;
        QTest::newRow("sim") << false << int(QMessageBox::Yes) << Resposta::json(200, {}) << true << "" << 2;
        QTest::newRow("tirar") << true << 0 << Resposta::json(200, {}) << false << "" << 2;
        QTest::newRow("sem pin")
            << false << int(QMessageBox::Yes) << ServidorApiTeste::erro(409, "sem_pin") << false
            << "Este celular ainda não tem PIN. Crie o PIN no celular (ao abrir a agenda nele) e tente "
               "de novo."
            << 2;
        QTest::newRow("404") << true << 0 << ServidorApiTeste::erro(404, "x") << true
                             << "Este celular não está mais conectado." << 2;
        // No reload follows here, so the window itself has to untick the box; in the 409 and 404
        // rows a fresh list arrives too.
        QTest::newRow("500") << false << int(QMessageBox::Yes) << ServidorApiTeste::erro(500, "x") << false
                             << "Erro no servidor (código 500)." << 1;
    }
    void permissao()
    {
        QFETCH(bool, antes);
        QFETCH(int, resposta);
        QFETCH(Resposta, patch);
        QFETCH(bool, depois);
        QFETCH(QString, aviso);
        QFETCH(int, listas);
        servidor->quandoListaCelulares(ServidorApiTeste::listaCelulares({ celular("cel-a", true, antes) }));
        servidor->quando("PATCH", "/v1/celulares/*", patch);
        AgendaCelularDialog janela;
        esperarLista(janela);
        // The answer is queued before the box is ticked, because the question comes up in response
        // to the tick.
        if (resposta)
            Caixa::responder(QMessageBox::StandardButton(resposta));
        // What the server will list after a change it took.
        if (patch.status == 200)
            servidor->quandoListaCelulares(
                ServidorApiTeste::listaCelulares({ celular("cel-a", true, !antes) }));
        // Stands in for the user's click. In the "não" row the server would by now list the phone
        // as allowed, so an unwanted reload would leave the box ticked and fail the test.
        tabela(&janela)->item(0, 5)->setCheckState(antes ? Qt::Unchecked : Qt::Checked);
        // True for 0 as well: withdrawing the permission sends the PATCH without asking.
        const bool enviou = resposta != int(QMessageBox::No);
        if (enviou)
            QTRY_COMPARE(servidor->pedidosPara("/v1/celulares/cel-a").size(), 1);
        esperarLista(janela, listas);
        // Gives an extra fetch time to arrive, twice the 50 ms reload delay, before the exact
        // count is checked again.
        QTest::qWait(100);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kListaCelulares).size(), listas);
        QCOMPARE(tabela(&janela)->item(0, 5)->checkState(), depois ? Qt::Checked : Qt::Unchecked);
        const auto caixas = Caixa::mostradas();
        QStringList avisos;
        // The question is recorded along with the warnings, so only the warnings are compared with
        // aviso.
        for (const Caixa::Registro& c : caixas)
            if (c.icone == QMessageBox::Warning)
                avisos << c.texto;
        QCOMPARE(avisos, aviso.isEmpty() ? QStringList() : QStringList({ aviso }));
        if (!antes)
            QVERIFY(!caixas.isEmpty()
                && caixas.first().texto.startsWith("Permitir que \"Celular <b>cel-a</b>\""));
        // The body must hold the new value and nothing else, for instance true when the phone
        // started out not allowed.
        if (enviou)
            QCOMPARE(servidor->pedidosPara("/v1/celulares/cel-a").first().json(),
                QJsonObject({ { "pode_alterar", !antes } }));
    }

    // Disconnecting: 200 and 404 remove the phone here, anything else keeps
    // it with a warning; the list comes again each time. An id that is not a
    // plain word travels as one encoded segment.
    void desconectar_data()
    {
        // The last row never gets an answer, so the request ends through the time limit that
        // desconectar() sets.
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("removido");
        QTest::addColumn<int>("avisos");
        QTest::newRow("200") << Resposta::json(200, {}) << true << 0;
        QTest::newRow("404") << ServidorApiTeste::erro(404, "x") << true << 0;
        QTest::newRow("500") << ServidorApiTeste::erro(500, "x") << false << 1;
        QTest::newRow("sem resposta") << Resposta::nenhuma() << false << 1;
    }
    void desconectar()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, removido);
        QFETCH(int, avisos);
        // The silent answer waits this out; the lists' answers come well within it.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? PrazosTeste::kCaladoMs : PrazosTeste::kLongoMs);
        // The slashes become %2F and the space %20, while the dots stay, giving
        // "cel%2F..%2Fx%20y". Sent raw, the id would split into several segments and ".." could
        // change the path.
        const QString id = QStringLiteral("cel/../x y");
        AgendaCelular::salvarCelular(id, "X", QByteArray(32, 'x'));
        // The server goes on listing this phone after the DELETE, so following the list can't
        // explain its removal: in the 200 and 404 rows the disconnection itself must drop it from
        // the store.
        servidor->quandoListaCelulares(ServidorApiTeste::listaCelulares(
            { celular("cel-a", true, false), celular("cel-b", true, false), celular(id, false, false) }));
        servidor->quando("DELETE", "/v1/celulares/*", resposta);
        AgendaCelularDialog janela;
        esperarLista(janela);
        // Row 2 is the third phone listed, the one with the awkward id.
        tabela(&janela)->setCurrentCell(2, 0);
        Caixa::responder(QMessageBox::Yes);
        botao(&janela, "Desconectar")->click();
        QTRY_COMPARE(servidor->pedidosPara("/v1/celulares/cel%2F..%2Fx%20y").size(), 1);
        esperarLista(janela, 2);
        QCOMPARE(guardados().contains(id), !removido);
        int vistos = 0;
        for (const Caixa::Registro& c : Caixa::mostradas())
            vistos += c.icone == QMessageBox::Warning;
        QCOMPARE(vistos, avisos);
    }

    // "Enviar a agenda agora" forces a copy and reloads the list shortly after.
    void enviarAgora()
    {
        servidor->quandoListaCelulares(ServidorApiTeste::listaCelulares({ celular("cel-a", true, false) }));
        AgendaCelularDialog janela;
        esperarLista(janela);
        // Taken just before the click, so a copy sent earlier does not count as the forced one.
        const int copias = int(servidor->retratos().size());
        botao(&janela, "Enviar a agenda agora")->click();
        QTRY_VERIFY(servidor->retratos().size() > copias);
        esperarLista(janela, 2);
    }

    // A reply that comes after the window closed does nothing.
    void respostaTardia()
    {
        // An empty list, held back for 300 ms: if it were handled, it would remove both stored
        // phones.
        servidor->quandoListaCelulares(Resposta::json(200, { { "celulares", QJsonArray() } }, 300));
        {
            AgendaCelularDialog janela;
            // The window may close only once its request is at the server; otherwise there might
            // be no reply left to arrive late.
            QVERIFY(servidor->esperarPedidos(1));
        }
        // Outlasts the 300 ms delay, so the reply has had its chance to do harm before the store
        // is checked.
        QTest::qWait(400);
        QCOMPARE(guardados().size(), 2);
    }

    // The changes window: the latest 500, newest first, each reason in words.
    void alteracoes()
    {
        {
            // Has its own scope and comes before any insert: the message for an empty log sits in
            // the description column of a single row.
            AlteracoesCelularDialog vazia;
            QTableWidget* t = tabela(&vazia);
            QCOMPARE(t->rowCount(), 1);
            QCOMPARE(linha(t, 0),
                QStringList({ "", "", "Nenhuma alteração pedida pelo celular até agora.", "", "" }));
        }
        // Rows "a", "b" and "c" share one received time and are expected in that order. This one's
        // creation time carries an offset, and still shows as 14h30.
        logar("a", "2026-03-05T14:30:00-03:00", "2025-03-06 10:00:00", "aplicado", "", "2025-03-06 10:00:05",
            "nota <b>");
        logar("b", "2025-03-05 14:30:00", "2025-03-06 10:00:00", "recusado", "horario_ocupado");
        // The capital letter is intended: "Aplicado" is not taken as "aplicado" and shows as a
        // refusal with the general text.
        logar("c", "2025-03-04 09:00:00", "2025-03-06 10:00:00", "Aplicado", "");
        // A creation time that can't be parsed is shown as stored.
        logar("d", "sei lá", "2025-03-05 10:00:00", "aplicado", "", "");
        logar("e", "", "2025-03-04 10:00:00", "recusado", "coisa_nova");
        // i runs from 0 to 495, which makes 496 rows. With "a" to "d" that fills the 500, and "e",
        // received two hours before these, falls just outside.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 496) "
            "INSERT INTO celular_pedidos_local (pedido_uuid, recebido_em, resultado, motivo) "
            "SELECT 'x' || i, '2025-03-04 12:00:00', 'recusado', 'sessao_mudou' FROM n")));
        AlteracoesCelularDialog janela;
        QTableWidget* t = tabela(&janela);
        QCOMPARE(t->rowCount(), 500);
        const QString celular = QStringLiteral("Meu <i>celular</i>");
        QCOMPARE(linha(t, 0),
            QStringList({ "05/03/2026 14h30", celular, "Cancelada: Ana", "✅ Aplicada", "06/03/2025 10h00" }));
        // Tooltips can render rich text, so the note must be escaped there, while the cells show
        // the phone's name with its tags as stored.
        QVERIFY(t->item(0, 2)->toolTip().contains(QStringLiteral("nota &lt;b&gt;")));
        QCOMPARE(linha(t, 1),
            QStringList({ "05/03/2025 14h30", celular, "Cancelada: Ana",
                "❌ Recusada: o horário novo já estava ocupado (ou é feriado/folga)", "—" }));
        QCOMPARE(linha(t, 2).at(3), QStringLiteral("❌ Recusada: não foi possível aplicar"));
        QCOMPARE(linha(t, 3), QStringList({ "sei lá", celular, "Cancelada: Ana", "✅ Aplicada", "" }));
        // The earliest received ("e", of an unknown reason) is the 501st and is left out.
        QCOMPARE(
            t->findItems(QStringLiteral("❌ Recusada: não foi possível aplicar"), Qt::MatchExactly).size(), 1);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file; its name
// follows the source file's name.
ORVELA_TESTE_MAIN(TesteJanelasCelular)
#include "tst_agendacelulardialog.moc"
