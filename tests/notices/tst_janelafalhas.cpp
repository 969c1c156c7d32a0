/*
 * Drives the window of failed notices through its own widgets: it ticks rows, clicks buttons found
 * by their text, and reads back the table, the strips and the requests that reached a test HTTP
 * server. Before each test init() builds a new database, a fixed clock, a server with ready
 * answers and a cleared session, and cleanup() takes them down once sending has stopped. The list
 * itself is state held in AvisosFalhas: lerFalhas() puts it there as if the server had answered,
 * and an open window refills from it. Answers to message boxes and modal dialogs are prepared
 * before the click that opens them, because that click does not return until they are closed.
 */
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Modal.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "notices/AvisosFalhas.h"
#include "notices/JanelaFalhas.h"
#include "reminders/RegistroEnvios.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"
#include "ui/CaixaNomes.h"
#include "ui/TextoRico.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace AvisosFalhas;
using Resposta = ServidorHttpTeste::Resposta;

namespace {

// Monday; the appointments are on Wednesday.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(9, 0));

// Builds one entry in the server's format. The sending time is the same for each entry, which is
// why the rows all show "09/03/2025 às 18h05". Leaving out data and horario keeps their keys, with
// empty strings.
QJsonObject falha(const QString& id, const QString& tipo, const QString& canal, const QString& destino,
    const QJsonValue& idPaciente, const QString& data = QString(), const QString& horario = QString(),
    const QString& mensagem = QString())
{
    return { { QStringLiteral("aviso_id"), id }, { QStringLiteral("tipo"), tipo },
        { QStringLiteral("canal"), canal }, { QStringLiteral("destino"), destino },
        { QStringLiteral("mensagem"), mensagem },
        { QStringLiteral("enviado_em"), QStringLiteral("2025-03-09T18:05:00") },
        { QStringLiteral("referencia"),
            QJsonObject { { QStringLiteral("id_paciente"), idPaciente }, { QStringLiteral("data"), data },
                { QStringLiteral("horario"), horario } } } };
}

// Ana's reminder (resendable), one reminder to the mobile Bia and Caio
// share, and an old one without its date.
QJsonArray tresFalhas()
{
    // The entries differ on purpose. The first names patient 1 and has no destino; the second has
    // id 0, so its patient can only be found through the number; the third has no date. The times
    // come in two spellings, "14h00" and "15:00", which the table shows as 14h00 and 15h00 and the
    // relay receives as 14:00 and 15:00.
    return { falha(QStringLiteral("1"), QStringLiteral("lembrete"), QStringLiteral("whatsapp"), QString(), 1,
                 QStringLiteral("2025-03-12"), QStringLiteral("14h00"),
                 QStringLiteral("<b>número inválido</b>")),
        falha(QStringLiteral("2"), QStringLiteral("lembrete"), QStringLiteral("whatsapp"),
            QStringLiteral("5511900000000"), 0, QStringLiteral("2025-03-12"), QStringLiteral("15:00")),
        falha(QStringLiteral("3"), QStringLiteral("confirmacao"), QStringLiteral("email"),
            QStringLiteral("ana@exemplo.com"), 1) };
}

// The mobiles of patients 2 and 3 are written differently but have the same digits, 11900000000.
// With 55 in front they equal the destino of the second failure, 5511900000000, and that makes its
// patient ambiguous. Patient 1's name carries markup so that the tests can see it shown literally.
bool semear()
{
    for (const char* sql : { "INSERT INTO meu_cadastro (id, nome, celular, dia_vencimento, "
                             "avisos_automaticos_ativo) "
                             "VALUES (1, 'Dra. Lia', '11 3333-4444', 10, 1)",
             "INSERT INTO meus_pacientes (id, nome, email, celular, "
             "avisar_lembrete_email, avisar_lembrete_whats, "
             "avisar_cobranca_email, avisar_cobranca_whats) VALUES "
             "(1, '<i>Ana</i>', 'ana@exemplo.com', '11987654321', 1, 1, 1, 1), "
             "(2, 'Bia', 'bia@exemplo.com', '11 90000-0000', 1, 1, 1, 1), "
             "(3, 'Caio', 'caio@exemplo.com', '(11) 90000-0000', 1, 1, 1, 1)" })
        if (!BancoTeste::executar(QString::fromUtf8(sql)))
            return false;
    // Day 4 is Wednesday here, the weekday of 2025-03-12, while Qt's dayOfWeek() would give 3. The
    // slots at 14h00 and 15h00 match the times of the first two failures, so those reminders still
    // have an appointment behind them.
    AgendaTeste::gravarExpediente(4, QStringLiteral("|14h00-18h00"));
    AgendaTeste::gravarSemanal(4, QStringLiteral("14h00-14h50 Ana"));
    AgendaTeste::gravarSemanal(4, QStringLiteral("15h00-15h50 Bia"));
    // A failed check inside a helper only returns from that helper, so the test's failed flag is
    // read here to carry it back to init().
    return !QTest::currentTestFailed();
}

// What a combo offers, in order.
QStringList itens(const QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Every relay post as "canal tipo id_paciente data horario".
QStringList postados(const ServidorApiTeste& s)
{
    // Keeps the order in which the posts arrived. toString() gives an empty string for a value
    // that is not a JSON string, so an id_paciente sent as a number would leave a gap and fail the
    // comparison.
    QStringList r;
    for (const ServidorHttpTeste::Pedido& p : s.pedidos()) {
        if (p.caminho != ServidorApiTeste::kAvisosEmail && p.caminho != ServidorApiTeste::kAvisosWhatsApp)
            continue;
        const QJsonObject c = p.json();
        const QJsonObject ref = c.value(QLatin1String("referencia")).toObject();
        r << QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(p.caminho.section(QLatin1Char('/'), -1), c.value(QLatin1String("tipo")).toString(),
                     ref.value(QLatin1String("id_paciente")).toString(),
                     ref.value(QLatin1String("data")).toString(),
                     ref.value(QLatin1String("horario")).toString());
    }
    return r;
}

} // namespace

// Qt Test runs init() and cleanup() around each test, and around each data row of descarte(), so
// the two pointers last for one run.
class TesteJanelaFalhas : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    // Owned by the test and deleted in cleanup(). A test that closes the window earlier must set
    // this back to null, or it would be deleted twice.
    JanelaFalhas* janela = nullptr;

    QTableWidget* tabela() const { return janela->findChild<QTableWidget*>(); }
    QPushButton* botao(const QString& texto) const
    {
        for (QPushButton* b : janela->findChildren<QPushButton*>())
            if (b->text() == texto)
                return b;
        return nullptr;
    }
    QLabel* faixa(const char* nome) const { return janela->findChild<QLabel*>(QLatin1String(nome)); }
    // Changes the item as a click on its box would: QTableWidget emits itemChanged, with no mouse
    // event needed.
    void marcar(int linha) { tabela()->item(linha, 0)->setCheckState(Qt::Checked); }

    // The list goes in before the window exists, so preencher() finds it ready. The window is
    // really shown because isVisible() on a child is false while its window is hidden, and the
    // strip checks depend on it.
    void abrir(const QJsonArray& falhas)
    {
        lerFalhas(200, QJsonObject { { QStringLiteral("falhas"), falhas } });
        janela = new JanelaFalhas(nullptr);
        janela->preencher();
        janela->show();
    }

private Q_SLOTS:
    void init()
    {
        // State that outlives a single test is cleared first, so nothing left in the session or
        // the list reaches the window of the next one.
        Sessao::detalhe::zerar();
        AvisosFalhas::detalhe::reiniciar();
        Relogio::fixar(kAgora);
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(semear());
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        // From here on the session can send, and the server has an answer for each route the tests
        // use except discarding, which the tests that need it set up themselves. The list served
        // is the same three failures, which is what a refresh brings back.
        servidor->concederCracha();
        servidor->quandoWhatsApp({ ServidorApiTeste::avisoAceito(QStringLiteral("w-1")) });
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("e-1")) });
        servidor->quandoFalhas({ ServidorApiTeste::listaFalhas(tresFalhas()) });
        ServidorApiTeste::usarToken(QStringLiteral("tok-janela"));
        Caixa::limpar();
    }

    void cleanup()
    {
        // The window goes before the server, so no late answer can reach its widgets.
        delete janela;
        janela = nullptr;
        // A test may end as soon as its post is seen, while the sending is still finishing.
        // Waiting here keeps that work from running on into a closed server and cleared data.
        QTRY_VERIFY(!AvisosAutomaticos::emAndamento());
        QTest::qWait(20);
        ServidorApiTeste::encerrar(servidor, nullptr);
        AvisosFalhas::detalhe::reiniciar();
        Relogio::liberar();
        Caixa::limpar();
        AmbienteTeste::limparDados();
    }

    void listaVazia()
    {
        abrir({});
        QCOMPARE(tabela()->rowCount(), 0);
        QVERIFY(faixa("faixaSituacao")->isVisible());
        QCOMPARE(faixa("faixaSituacao")->text(),
            QStringLiteral("✅ Nenhum aviso pendente: todos os avisos saíram."));
        QCOMPARE(faixa("faixaSituacao")->styleSheet(), estiloFaixa(kVerde));
        QVERIFY(!botao(QStringLiteral("Marcar todos"))->isEnabled());
        QVERIFY(!botao(QStringLiteral("Reenviar todos"))->isEnabled());
        QVERIFY(!faixa("faixaWhatsApp")->isVisible());
    }

    // Names and the server's reason show as they came, tool tips included.
    void linhas()
    {
        abrir(tresFalhas());
        QCOMPARE(janela->windowTitle(), QStringLiteral("Avisos não enviados"));
        QTableWidget* t = tabela();
        QCOMPARE(t->rowCount(), 3);
        QStringList vistas;
        for (int i = 0; i < 3; ++i) {
            // The five columns are patient, notice with its appointment, channel, sending time and
            // what can still be done.
            QStringList celulas;
            for (int c = 0; c < 5; ++c)
                celulas << t->item(i, c)->text();
            vistas << celulas.join(QStringLiteral(" | "));
        }
        QCOMPARE(vistas,
            (QStringList { "<i>Ana</i> | Lembrete de consulta (12/03/2025 às 14h00) "
                           "| WhatsApp | 09/03/2025 às 18h05 | Pode reenviar.",
                "Bia ou Caio | Lembrete de consulta (12/03/2025 às 15h00) "
                "| WhatsApp | 09/03/2025 às 18h05 | Pode "
                "reenviar (2 pacientes com este contato: você escolhe).",
                "<i>Ana</i> | Confirmação de presença | E-mail | "
                "09/03/2025 às 18h05 | Aviso antigo, sem a data da "
                "consulta. Só descartar." }));
        // Qt shows a tool tip as rich text when it looks like markup, so the reason passes through
        // dePlano() to keep its <b> visible as characters. The third failure has no mensagem, and
        // its tip therefore has no "Motivo:" line.
        const QString dica
            = TextoRico::dePlano(QStringLiteral("Motivo: <b>número inválido</b>\nPode reenviar."));
        QCOMPARE(t->item(0, 1)->toolTip(), dica);
        QCOMPARE(t->item(0, 4)->toolTip(), dica);
        QCOMPARE(t->item(2, 4)->toolTip(),
            TextoRico::dePlano(QStringLiteral("Aviso antigo, sem a data da consulta. Só descartar.")));
        QCOMPARE(t->item(0, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!faixa("faixaSituacao")->isVisible());
    }

    void marcarEDesmarcar()
    {
        abrir(tresFalhas());
        QPushButton* marcarTodos = botao(QStringLiteral("Marcar todos"));
        QPushButton* selecionados = botao(QStringLiteral("Reenviar os selecionados"));
        QPushButton* descartar = botao(QStringLiteral("Descartar os selecionados"));
        QVERIFY(!selecionados->isEnabled());
        QVERIFY(!descartar->isEnabled());
        marcar(2); // only the old one: discard, never resend
        QVERIFY(descartar->isEnabled());
        QVERIFY(!selecionados->isEnabled());
        // One resendable row is enough to enable resending, even with the old notice still ticked
        // beside it.
        marcar(0);
        QVERIFY(selecionados->isEnabled());
        // Ticking the last free row by hand changes the button's text just as a click on it would;
        // the row that cannot be resent counts too.
        marcar(1);
        QCOMPARE(marcarTodos->text(), QStringLiteral("Desmarcar todos"));
        marcarTodos->click();
        QCOMPARE(marcarTodos->text(), QStringLiteral("Marcar todos"));
        QVERIFY(!descartar->isEnabled());
        marcarTodos->click();
        QCOMPARE(marcarTodos->text(), QStringLiteral("Desmarcar todos"));
        QCOMPARE(tabela()->item(1, 0)->checkState(), Qt::Checked);
        // A change of the list refills and unticks.
        lerFalhas(200, QJsonObject { { QStringLiteral("falhas"), tresFalhas() } });
        QCOMPARE(tabela()->item(1, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(marcarTodos->text(), QStringLiteral("Marcar todos"));
    }

    void linhaDoWhatsApp()
    {
        // The reason comes with markup in it. The strip is a QLabel, which would render the tags,
        // so the escaped form is expected in its text.
        definirWhatsAppDisponivel(false, QStringLiteral("<b>manutenção</b> até 10h"));
        abrir(tresFalhas());
        QCOMPARE(faixa("faixaWhatsApp")->text(),
            QStringLiteral("⚠️ &lt;b&gt;manutenção&lt;/b&gt; até 10h"));
        QCOMPARE(faixa("faixaWhatsApp")->styleSheet(), estiloFaixa(kAmbar));
        QCOMPARE(tabela()->item(0, 4)->text(), QStringLiteral("Esperando o WhatsApp voltar."));
        // With the channel down, a WhatsApp reminder can still be thrown away but not resent.
        marcar(0);
        QVERIFY(!botao(QStringLiteral("Reenviar os selecionados"))->isEnabled());
        QVERIFY(botao(QStringLiteral("Descartar os selecionados"))->isEnabled());
        // The open window must follow this change by itself: the strip and the row are read again
        // without another preencher().
        definirWhatsAppDisponivel(true, QString());
        QCOMPARE(faixa("faixaWhatsApp")->text(),
            QStringLiteral("✅ O WhatsApp do Orvela voltou a funcionar: já dá para reenviar."));
        QCOMPARE(tabela()->item(0, 4)->text(), QStringLiteral("Pode reenviar."));
    }

    void descarte_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("faixa");
        QTest::addColumn<bool>("verde");
        QTest::newRow("feito") << Resposta::json(200, { { QStringLiteral("descartados"), 2 } })
                               << "✅ 2 aviso(s) descartado(s)." << true;
        // An empty faixa marks the case without a connection. descarte() then swaps in its own
        // text and an unanswered request, so the resposta given in this row is not used.
        QTest::newRow("sem resposta") << Resposta::texto(200, "", 0) << "" << false;
        QTest::newRow("recusado") << ServidorApiTeste::erro(403, QStringLiteral("proibido"))
                                  << "Não foi possível descartar agora (código 403)." << false;
        QTest::newRow("erro do servidor") << ServidorApiTeste::erro(500, QStringLiteral("x"))
                                          << "Não foi possível descartar agora (código 500)." << false;
    }

    // Discarding needs no badge: a consult-only computer does it too.
    void descarte()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, faixa);
        QFETCH(bool, verde);
        // The fetched faixa hides the method of the same name, which is why the method is called
        // through this-> further down.
        const bool semConexao = faixa.isEmpty();
        if (semConexao) {
            faixa = QStringLiteral("Sem conexão com o servidor. Tente de novo em instantes.");
            servidor->quandoDescartar(Resposta::nenhuma());
            // A short limit makes the unanswered request fail well within the five seconds that
            // QTRY_COMPARE waits by default.
            ApiHttp::definirTempoLimiteMs(300);
        } else {
            servidor->quandoDescartar(resposta);
        }
        // init() granted a badge, so the session is emptied before entering as consult-only;
        // otherwise the test would not show that discarding works without one.
        Sessao::detalhe::zerar();
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        abrir(tresFalhas());
        QVERIFY(!botao(QStringLiteral("Reenviar todos"))->isEnabled());
        marcar(0);
        marcar(2);
        Caixa::responder(QMessageBox::Yes);
        botao(QStringLiteral("Descartar os selecionados"))->click();
        // value(0) returns an empty record when no box was shown, so a missing question fails the
        // next comparison instead of reading past the end.
        const Caixa::Registro pergunta = Caixa::mostradas().value(0);
        QCOMPARE(pergunta.titulo, QStringLiteral("Descartar avisos"));
        QCOMPARE(pergunta.texto,
            QStringLiteral("Descartar 2 aviso(s)?\n\nEles saem da lista e NÃO "
                           "serão reenviados."));
        // Checked before the event loop runs again, while the request is still on its way: the
        // button stays off so that the same notices cannot be sent for discarding twice.
        QVERIFY(!botao(QStringLiteral("Descartar os selecionados"))->isEnabled());
        QTRY_COMPARE(this->faixa("faixaSituacao")->text(), faixa);
        QCOMPARE(this->faixa("faixaSituacao")->styleSheet(), estiloFaixa(verde ? kVerde : kVermelho));
        const auto posts = servidor->pedidosPara(ServidorApiTeste::kDescartarFalhas);
        QCOMPARE(posts.size(), 1);
        // The ids follow the ticked rows, not their positions: rows 0 and 2 hold notices "1" and
        // "3".
        QCOMPARE(posts.first().json().value(QStringLiteral("aviso_ids")).toArray(),
            (QJsonArray { QStringLiteral("1"), QStringLiteral("3") }));
        // After a failure the rows stay and so do the ticks, since the button is off when nothing
        // is ticked. The user can try again at once.
        if (!verde) {
            QCOMPARE(tabela()->rowCount(), 3);
            QVERIFY(botao(QStringLiteral("Descartar os selecionados"))->isEnabled());
        }
    }

    void descarteRecusadoPeloUsuario()
    {
        abrir(tresFalhas());
        marcar(0);
        Caixa::responder(QMessageBox::No);
        botao(QStringLiteral("Descartar os selecionados"))->click();
        // Gives a post sent by mistake time to arrive before its absence is checked.
        QTest::qWait(50);
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kDescartarFalhas).isEmpty());
    }

    // The chosen patient and the appointment reach the relay; a refill
    // while the patient question is open changes nothing that goes.
    void reenvio()
    {
        abrir(tresFalhas());
        // Runs inside the click below, while the patient dialog is open.
        aoAbrirModal([](QWidget* w) {
            auto* nomes = w->findChild<CaixaNomes*>();
            QVERIFY(nomes);
            QCOMPARE(w->windowTitle(), QStringLiteral("Qual paciente?"));
            QCOMPARE(w->findChild<QLabel*>()->text(),
                QStringLiteral("A lembrete de consulta (12/03/2025 às 15h00) de 09/03/2025 às "
                               "18h05 foi para um "
                               "contato usado por mais de um paciente.\nPara qual deles era?"));
            QCOMPARE(itens(nomes), (QStringList { "Bia", "Caio", "Não reenviar este" }));
            // Empties the list in the middle of the question. The table is empty after the click,
            // yet both notices still go out, so the resend must work from what it gathered before
            // asking.
            lerFalhas(200, QJsonObject {});
            nomes->setCurrentIndex(nomes->findText(QStringLiteral("Bia")));
            static_cast<QDialog*>(w)->accept();
        });
        Caixa::responder(QStringLiteral("Reenviar"));
        botao(QStringLiteral("Reenviar todos"))->click();
        QCOMPARE(tabela()->rowCount(), 0);
        const Caixa::Registro pergunta = Caixa::mostradas().value(0);
        QCOMPARE(pergunta.titulo, QStringLiteral("Reenviar avisos"));
        // Three failures were listed but two are offered, because the old one without a date
        // cannot be resent.
        QCOMPARE(pergunta.texto, QStringLiteral("Reenviar agora 2 aviso(s)?"));
        QVERIFY(
            pergunta.informativo.contains(QStringLiteral("• Lembrete de consulta (12/03/2025 às 14h00) para "
                                                         "&lt;i&gt;Ana&lt;/i&gt;, por WhatsApp")));
        QVERIFY(pergunta.informativo.contains(
            QStringLiteral("• Lembrete de consulta (12/03/2025 às 15h00) para Bia, "
                           "por WhatsApp")));
        QCOMPARE(pergunta.botoes, (QStringList { "Reenviar", "Cancelar" }));
        // Two notices leave in this run, so the wait is longer than the default five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(
            faixa("faixaSituacao")->text(), QStringLiteral("✅ 2 aviso(s) reenviado(s)."), 10000);
        QCOMPARE(faixa("faixaSituacao")->styleSheet(), estiloFaixa(kVerde));
        // The second post carries id 2, the patient picked in the dialog, where the failure itself
        // had 0.
        QCOMPARE(postados(*servidor),
            (QStringList { "whatsapp lembrete 1 2025-03-12 14:00", "whatsapp lembrete 2 2025-03-12 15:00" }));
        // The forced refresh brings the server's list back.
        QTRY_COMPARE(tabela()->rowCount(), 3);
    }

    // Two long names sharing a contact that read alike once cut for the
    // list: the one chosen (the second, Caio, whose appointment it now is)
    // is the one the notice goes to, told apart by its place in the list.
    void reenvioEntreNomesQueSoDiferemNoFim()
    {
        // Eight characters repeated 25 times put 200 identical characters before the surname, so a
        // cut before the end removes the only difference.
        const QString comeco = QStringLiteral("Beatriz ").repeated(25);
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET nome = ? WHERE id = ?"),
            { comeco + QStringLiteral("Lima"), 2 }));
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET nome = ? WHERE id = ?"),
            { comeco + QStringLiteral("Souza"), 3 }));
        // Moves the 15h00 slot to patient 3. Otherwise the appointment would still belong to
        // patient 2 and would not match the choice made below.
        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "UPDATE agenda_semanal SET id_paciente = 3, nome_paciente = ? WHERE id_paciente = 2"),
            { comeco + QStringLiteral("Souza") }));
        abrir(tresFalhas());
        QStringList oferecidos;
        aoAbrirModal([&oferecidos](QWidget* w) {
            auto* nomes = w->findChild<CaixaNomes*>();
            QVERIFY(nomes);
            oferecidos = itens(nomes);
            // Chosen by position, since findText() would stop at the first of two equal texts and
            // pick patient 2.
            nomes->setCurrentIndex(1);
            static_cast<QDialog*>(w)->accept();
        });
        Caixa::responder(QStringLiteral("Reenviar"));
        marcar(1);
        botao(QStringLiteral("Reenviar os selecionados"))->click();
        QCOMPARE(oferecidos.size(), 3);
        // Proves that the two entries really read the same; without this the test could pass on
        // names that were still distinct.
        QCOMPARE(oferecidos.at(0), oferecidos.at(1));
        QTRY_COMPARE(postados(*servidor), (QStringList { "whatsapp lembrete 3 2025-03-12 15:00" }));
    }

    void reenvioSemEscolha()
    {
        abrir(tresFalhas());
        // Closing the patient question without an answer ends the resend: neither the confirmation
        // box nor a post may follow.
        aoAbrirModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        marcar(1);
        botao(QStringLiteral("Reenviar os selecionados"))->click();
        QTest::qWait(50);
        QVERIFY(Caixa::mostradas().isEmpty());
        QVERIFY(postados(*servidor).isEmpty());
    }

    // The engine's refusal shows in red, as plain text, and nothing leaves.
    void reenvioRecusado()
    {
        abrir(tresFalhas());
        // Makes the engine appear busy with its own automatic sending, which is the reason it
        // gives for refusing.
        AvisosAutomaticos::definirEnvioAutomatico(true);
        marcar(0);
        Caixa::responder(QStringLiteral("Reenviar"));
        botao(QStringLiteral("Reenviar os selecionados"))->click();
        // Lowered before the result is awaited, so the refusal has to be decided during the click.
        // It also keeps the busy state from reaching the next test.
        AvisosAutomaticos::definirEnvioAutomatico(false);
        QTRY_COMPARE(faixa("faixaSituacao")->styleSheet(), estiloFaixa(kVermelho));
        QCOMPARE(faixa("faixaSituacao")->text(),
            QStringLiteral("Os avisos automáticos estão saindo agora. Tente "
                           "de novo em instantes."));
        QVERIFY(botao(QStringLiteral("Reenviar os selecionados"))->isEnabled());
        QVERIFY(postados(*servidor).isEmpty());
    }

    void consultaSoNaoReenvia()
    {
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        abrir(tresFalhas());
        // This row can be resent in a normal session, so the disabled buttons come from the
        // consult-only entry and not from the notice.
        marcar(0);
        QVERIFY(!botao(QStringLiteral("Reenviar os selecionados"))->isEnabled());
        QVERIFY(!botao(QStringLiteral("Reenviar todos"))->isEnabled());
    }

    // A discard answered after the window closed shows nothing and asks
    // no refresh.
    void respostaDepoisDeFechar()
    {
        servidor->quandoDescartar(Resposta::json(200, { { QStringLiteral("descartados"), 1 } }, 200));
        abrir(tresFalhas());
        // The comparison is with the number of list requests at this point, so requests made
        // earlier do not matter.
        const int buscas = int(servidor->pedidosPara(ServidorApiTeste::kFalhas).size());
        marcar(0);
        Caixa::responder(QMessageBox::Yes);
        botao(QStringLiteral("Descartar os selecionados"))->click();
        // Waits until the request has reached the server, not until it is answered, so that the
        // window is deleted between the two.
        QVERIFY(QTest::qWaitFor(
            [this] { return !servidor->pedidosPara(ServidorApiTeste::kDescartarFalhas).isEmpty(); }));
        delete janela;
        janela = nullptr;
        // Long enough for the delayed answer to arrive with no window left to receive it.
        QTest::qWait(400);
        QCOMPARE(int(servidor->pedidosPara(ServidorApiTeste::kFalhas).size()), buscas);
    }
};

// The .moc include that follows is required: a class with Q_OBJECT defined in a .cpp gets its
// generated code from there, and it must come after the class.
ORVELA_TESTE_MAIN(TesteJanelaFalhas)
#include "tst_janelafalhas.moc"
