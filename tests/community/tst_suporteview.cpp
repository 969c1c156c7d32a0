// The "Fale conosco" page against the loopback stand-in, as a practice and
// as staff, boxes and file dialogs answered in advance: the staff check and
// mode, filters and search as sent, topic rows, the conversation and its
// writing operations, new topics with their report and kept drafts, and the
// attachments of support messages.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/DesktopTeste.h"
#include "support/Digitar.h"
#include "support/MedidaTeste.h"
#include "support/Modal.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorForumTeste.h"
#include "support/Telas.h"

#include "community/SuporteView.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QVBoxLayout>

using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;
// Lets a canned reply be a column of a test table, as in linhasDaLista and respostaCortada.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Read with GET for the practice's list and used with POST for a new topic, so tests that look at
// its requests must mind the method or the order.
const QString kLista = QStringLiteral("/v1/suporte/assuntos");
// The page also asks for this list when it opens, to learn whether the user is staff: 200 means
// yes, 403 no.
const QString kListaEquipe = QStringLiteral("/v1/suporte/equipe/assuntos");

using Telas::botao;

// The visible "✕" of the attachment chips inside `raiz`.
QList<QPushButton*> chipsVisiveis(QWidget* raiz)
{
    QList<QPushButton*> xs;
    // findChildren also returns hidden buttons; isVisibleTo leaves out those that would not show
    // inside "raiz".
    for (QPushButton* b : raiz->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("✕") && b->isVisibleTo(raiz))
            xs << b;
    return xs;
}

// A topic as the practice's list carries it, answered and without a "consultorio" object; tests
// for staff build theirs by hand.
QJsonObject assunto(const QString& id, const QString& titulo, int naoLidas = 0)
{
    return { { "id", id }, { "titulo", titulo }, { "situacao", "respondido" }, { "nao_lidas", naoLidas },
        { "ultima_atividade_em", "2025-03-05T17:30:00.000Z" } };
}

Resposta lista(const QJsonArray& assuntos)
{
    return Resposta::json(200, { { "assuntos", assuntos } });
}

// Author and text carry markup on purpose, so a label that read it as rich text would show
// something else. The id is part of the text, which tells the messages apart: "m3" reads "Olá
// <b>m3</b>".
QJsonObject mensagem(const QString& id, const QString& lado, bool podeCorrigir, const QJsonArray& anexos = {})
{
    return { { "id", id }, { "lado", lado }, { "autor", "Ana <i>Lima</i>" },
        { "texto", "Olá <b>" + id + "</b>" }, { "criado_em", "2025-03-05T17:30:00Z" },
        { "editado_em", QJsonValue() }, { "anexos", anexos }, { "pode_corrigir", podeCorrigir } };
}

// The boxes shown until `n` have been seen (5 s at most), as caixasVistas
// gives them.
QStringList caixasAte(int n)
{
    QStringList vistas;
    // A time-out needs no report of its own: callers compare what was seen.
    static_cast<void>(QTest::qWaitFor([&] {
        // Adds up what each poll returns, so boxes that appear at different moments count
        // together. With n = 0 the first poll is enough and the list holds what was seen up to
        // then.
        vistas << caixasVistas();
        return vistas.size() >= n;
    }));
    return vistas;
}

// The message frames shown, top to bottom.
QList<QFrame*> quadrosVisiveis(QWidget* raiz)
{
    QList<QFrame*> r;
    for (QFrame* f : raiz->findChildren<QFrame*>(QStringLiteral("mensagem")))
        if (f->isVisibleTo(raiz))
            r << f;
    // findChildren follows the order of the object tree, not of the screen, and older messages are
    // added above newer ones later on. Sorting by height gives the order a reader sees.
    std::sort(r.begin(), r.end(),
        [raiz](QFrame* a, QFrame* b) { return a->mapTo(raiz, QPoint()).y() < b->mapTo(raiz, QPoint()).y(); });
    return r;
}

// The query as it came over the wire, still percent-encoded; modoEquipeFiltrosEBusca relies on
// that.
QString consulta(const Pedido& p)
{
    return p.consulta;
}

} // namespace

// Each test tells the loopback server what to answer, opens a SuporteView, works its widgets as a
// user would, and compares the requests received, the boxes shown and the state of the widgets.
// The server and the queue of box answers are shared by the helpers and renewed around each row by
// init() and cleanup(). Replies must be set before the action that asks for them, and answers for
// boxes and dialogs queued before the click that opens them, since the page asks at once.
class TesteSuporteView : public QObject {
    Q_OBJECT

    ServidorForumTeste* servidor = nullptr;
    // Lives as long as the test object, so the files of one test remain for the next; the folder
    // goes away with it.
    QTemporaryDir pasta;

    // A page whose first list and staff check were answered and dealt with,
    // with what the staff check set off.
    std::unique_ptr<SuporteView> abrir()
    {
        auto p = std::make_unique<SuporteView>();
        p->resize(1000, 700);
        p->show();
        // Both requests must have been seen before "nothing open" means anything: right after
        // show() nothing may have been sent yet. The 30 s also cover verificacaoDeEquipe, where
        // one answer never comes and the page waits out a 3 s deadline.
        if (!QTest::qWaitFor(
                [this, &p] {
                    return !servidor->pedidosPara(kLista).isEmpty()
                        && !servidor->pedidosPara(kListaEquipe).isEmpty() && !pedidoAberto(p.get());
                },
                30000))
            qWarning("the page's first list and staff check were not answered");
        // Returned even after a time-out, so that the test fails at its own comparison with the
        // warning above it in the log.
        return p;
    }

    // A page with the empty topic "t1" open, whose replies the server takes.
    std::unique_ptr<SuporteView> abrirTopicoAceitandoRespostas()
    {
        // These replies must stand before abrir(), which loads the list at once. The conversation
        // has no "mensagens", so the topic opens empty.
        servidor->quando("GET", kLista, lista({ assunto("t1", "A") }));
        servidor->quando("GET", "/v1/suporte/assuntos/t1/mensagens",
            Resposta::json(
                200, { { "assunto", QJsonObject { { "titulo", "A" }, { "situacao", "respondido" } } } }));
        servidor->quando("POST", "/v1/suporte/assuntos/t1/mensagens", Resposta::json(201, {}));
        auto p = abrir();
        // Choosing a row is what opens a topic; there is no separate button for it.
        p->findChild<QListWidget*>()->setCurrentRow(0);
        // "Enviar" shows once the conversation has come. A helper that returns a value cannot use
        // QVERIFY, which leaves with a bare return, so failure is a null pointer that callers
        // check.
        if (!QTest::qWaitFor([&p] { return botao(p.get(), "Enviar")->isVisibleTo(p.get()); }))
            return nullptr;
        return p;
    }

    // Topic t1 open and accepting replies, and t2 ("B") beside it in the list.
    std::unique_ptr<SuporteView> abrirDoisAssuntos()
    {
        auto p = abrirTopicoAceitandoRespostas();
        if (!p)
            return nullptr;
        // Set only now, with t1 already open, so that the second topic arrives through
        // "Atualizar".
        servidor->quando("GET", kLista, lista({ assunto("t1", "A"), assunto("t2", "B") }));
        servidor->quando("GET", "/v1/suporte/assuntos/t2/mensagens",
            Resposta::json(
                200, { { "assunto", QJsonObject { { "titulo", "B" }, { "situacao", "respondido" } } } }));
        // The refreshed list opens t1 again: once that is answered, nothing
        // is left to come.
        const auto conversasT1
            = [this] { return servidor->pedidosPara("/v1/suporte/assuntos/t1/mensagens").size(); };
        // Counted before the click; without it the conversation read on first opening would pass
        // for the one the refresh sets off.
        const qsizetype antes = conversasT1();
        botao(p.get(), "Atualizar")->click();
        auto* l = p->findChild<QListWidget*>();
        if (!QTest::qWaitFor(
                [&] { return l->count() == 2 && conversasT1() > antes && !pedidoAberto(p.get()); }))
            return nullptr;
        return p;
    }

    // Writes a small file that starts like a PDF, whatever its name says, replaces one of the same
    // name, and returns its full path.
    QString arquivo(const QString& nome)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\nconteudo");
        return caminho;
    }

    // Call it before abrir(), as the page checks once when it opens. A later call replaces the
    // earlier answer, so a test can override the default set by init().
    void comoEquipe(bool equipe)
    {
        servidor->quando(
            "GET", kListaEquipe, equipe ? lista({}) : Resposta::json(403, { { "erro", "nao_e_equipe" } }));
    }

private Q_SLOTS:
    // Runs before every test row. The session and the queued box answers are process-wide, so they
    // are emptied first; the defaults are then a practice with a token, no topics and no staff
    // rights.
    void init()
    {
        Sessao::detalhe::zerar();
        Caixa::limpar();
        servidor = new ServidorForumTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-suporte"));
        servidor->concederCracha();
        servidor->quando("GET", kLista, lista({}));
        comoEquipe(false);
    }
    // Runs after failed rows too, so an answer queued but never used does not reach a box of the
    // next test.
    void cleanup()
    {
        ServidorApiTeste::encerrar(servidor, nullptr);
        Caixa::limpar();
    }

    void verificacaoDeEquipe_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("equipe");
        QTest::newRow("equipe") << 200 << true;
        QTest::newRow("403") << 403 << false;
        // Status 0 stands for a request that gets no answer at all; the user is then treated as a
        // practice.
        QTest::newRow("sem resposta") << 0 << false;
    }
    void verificacaoDeEquipe()
    {
        QFETCH(int, status);
        QFETCH(bool, equipe);
        // The silent answer waits the deadline out: short, yet beyond any
        // real answer of a loaded machine.
        ApiHttp::definirTempoLimiteMs(3000);
        // The refusal has an empty body, so the status alone must decide. It replaces the answer
        // given by init().
        servidor->quando("GET", kListaEquipe,
            status == 0 ? Resposta::nenhuma() : (status == 200 ? lista({}) : Resposta::json(status, {})));
        auto p = abrir();
        // Boxes are found by position: in all tests here combo 0 is the mode and combo 1 the
        // filter. A new combo created before them would break these lookups.
        auto* modo = p->findChildren<QComboBox*>().at(0);
        QCOMPARE(modo->isVisibleTo(p.get()), equipe);
        // The two first requests differ in filter: the practice starts with all topics, the staff
        // check with the open ones.
        QCOMPARE(consulta(servidor->pedidosPara(kLista).at(0)), QStringLiteral("situacao=todos"));
        QCOMPARE(consulta(servidor->pedidosPara(kListaEquipe).at(0)), QStringLiteral("situacao=abertos"));
        auto* filtro = p->findChildren<QComboBox*>().at(1);
        QCOMPARE(filtro->count(), 3);
        // The practice's value is the plural "resolvidos", while the staff filter further down
        // uses "resolvido"; the two are not interchangeable.
        QCOMPARE(filtro->itemData(2).toString(), QStringLiteral("resolvidos"));
    }

    void modoEquipeFiltrosEBusca()
    {
        comoEquipe(true);
        auto p = abrir();
        auto* modo = p->findChildren<QComboBox*>().at(0);
        auto* filtro = p->findChildren<QComboBox*>().at(1);
        auto* busca = p->findChild<QLineEdit*>();
        QTRY_VERIFY(modo->isVisibleTo(p.get()));
        QVERIFY(!busca->isVisibleTo(p.get()));
        // From here the counts start at zero, so each step below can name the exact number of
        // requests expected.
        servidor->limparPedidos();
        modo->setCurrentIndex(1);
        QStringList valores;
        // Changing the mode must replace the filter's entries, so the values are read after the
        // switch, and their order matters to the index used below.
        for (int i = 0; i < filtro->count(); ++i)
            valores << filtro->itemData(i).toString();
        QCOMPARE(
            valores, QStringList({ "abertos", "aguardando_equipe", "respondido", "resolvido", "todos" }));
        QVERIFY(busca->isVisibleTo(p.get()));
        QVERIFY(!botao(p.get(), "➕ Novo assunto")->isVisibleTo(p.get()));
        QTRY_COMPARE(servidor->pedidosPara(kListaEquipe).size(), 1);

        // Typing sends nothing; Enter does, blanks add no search.
        busca->setFocus();
        // Enter does send a request here, but text made of blanks must not become a "busca"
        // parameter.
        digitar(busca, QStringLiteral("   "));
        QTest::keyClick(busca, Qt::Key_Return);
        QTRY_COMPARE(servidor->pedidosPara(kListaEquipe).size(), 2);
        QCOMPARE(consulta(servidor->pedidosPara(kListaEquipe).at(1)), QStringLiteral("situacao=abertos"));
        busca->clear();
        digitar(busca, QStringLiteral("Dor de cabeça"));
        // There is nothing to wait for when no request is expected, so a short pause gives a wrong
        // one time to arrive.
        QTest::qWait(100);
        QCOMPARE(servidor->pedidosPara(kListaEquipe).size(), 2);
        // Entry 3 is "resolvido". Changing the filter sends the search text standing in the box
        // although Enter was not pressed.
        filtro->setCurrentIndex(3);
        QTRY_COMPARE(servidor->pedidosPara(kListaEquipe).size(), 3);
        const Pedido ultimo = servidor->pedidosPara(kListaEquipe).at(2);
        // Blanks travel as %20 and "ç" as its two UTF-8 bytes, %C3%A7; decoding must give back
        // what was typed.
        QCOMPARE(consulta(ultimo), QStringLiteral("situacao=resolvido&busca=Dor%20de%20cabe%C3%A7a"));
        QCOMPARE(QUrlQuery(ultimo.consulta).queryItemValue("busca", QUrl::FullyDecoded),
            QStringLiteral("Dor de cabeça"));

        // Back to the practice's mode: its filters, no search, the list path.
        modo->setCurrentIndex(0);
        // No request went to the practice's list since the counts were cleared, so the single one
        // is due to the switch.
        QTRY_COMPARE(servidor->pedidosPara(kLista).size(), 1);
        QCOMPARE(consulta(servidor->pedidosPara(kLista).at(0)), QStringLiteral("situacao=todos"));
        QVERIFY(!busca->isVisibleTo(p.get()));
    }

    void linhasDaLista_data()
    {
        QTest::addColumn<bool>("equipe");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QStringList>("linhas");
        QTest::newRow("vazia") << false << lista({})
                               << QStringList { "Nenhum assunto ainda. Clique em \"Novo assunto\"." };
        QTest::newRow("vazia equipe") << true << lista({}) << QStringList { "Nenhum assunto neste filtro." };
        // A 200 whose body is not JSON reads as a list without topics.
        QTest::newRow("nao json") << false << Resposta::texto(200, "oops")
                                  << QStringList { "Nenhum assunto ainda. Clique em \"Novo assunto\"." };
        // A failed list is reported as a row of the list itself, with the text from
        // SuporteDados::textoDeErro.
        QTest::newRow("429") << false << Resposta::json(429, { { "erro", "muitas_requisicoes" } })
                             << QStringList {
                                    "Muitas mensagens em pouco tempo. Aguarde um pouco e tente de novo."
                                };
        // The body names no code, so the general text appears and not the one about a missing
        // account.
        QTest::newRow("401") << false << Resposta::json(401, {})
                             << QStringList { "Erro no servidor (código 401)." };
    }
    void linhasDaLista()
    {
        QFETCH(bool, equipe);
        QFETCH(Resposta, resposta);
        QFETCH(QStringList, linhas);
        comoEquipe(equipe);
        servidor->quando("GET", kLista, resposta);
        // The same path serves as staff check and staff list. In staff rows it gives the reply
        // under test, otherwise a refusal that keeps the page in the practice's mode.
        servidor->quando("GET", kListaEquipe, equipe ? resposta : Resposta::json(403, {}));
        auto p = abrir();
        if (equipe) {
            auto* modo = p->findChildren<QComboBox*>().at(0);
            QTRY_VERIFY(modo->isVisibleTo(p.get()));
            modo->setCurrentIndex(1);
            // The row texts may be the same before and after the list arrives, so the test waits a
            // fixed time instead of polling for them.
            QTest::qWait(200);
        }
        auto* l = p->findChild<QListWidget*>();
        QStringList vistas;
        for (int i = 0; i < l->count(); ++i)
            vistas << l->item(i)->text();
        QCOMPARE(vistas, linhas);
        const int antes = servidor->pedidos().size();
        // The single row is a notice and not a topic; choosing it must not ask for any
        // conversation.
        l->setCurrentRow(0);
        QTest::qWait(100);
        QCOMPARE(servidor->pedidos().size(), antes);
    }

    void conversaComoConsultorio()
    {
        // A title holding what the unread count looks like keeps it.
        servidor->quando(
            "GET", kLista, lista({ assunto("t/1", "<b>PIX</b>  (urgente)", 2), assunto("t2", "Outro") }));
        // The list calls the topic answered and the conversation calls it resolved, so what the
        // open conversation shows can be told from the row. Three messages have "pode_corrigir"
        // set, though only m1 is also on the practice's side.
        const QJsonObject conversa {
            { "assunto", QJsonObject { { "titulo", "<b>PIX</b>" }, { "situacao", "resolvido" } } },
            { "consultorio", QJsonObject { { "nome", "não deve aparecer" } } },
            { "mensagens",
                QJsonArray { mensagem("m1", "cliente", true), mensagem("m2", "equipe", true),
                    mensagem("m3", "sistema", true), mensagem("m4", "cliente", false) } }
        };
        // The id holds a slash, which must go out as %2F; sent as it is, it would split the path
        // and miss this reply.
        servidor->quando("GET", "/v1/suporte/assuntos/t%2F1/mensagens", Resposta::json(200, conversa));
        auto p = abrir();
        auto* l = p->findChild<QListWidget*>();
        // After the page's own list, so one list reply opens the topic.
        QTRY_COMPARE(l->count(), 2);
        // Two unread messages make the row bold; opening the topic must undo it without another
        // look at the list.
        QVERIFY(l->item(0)->font().bold());
        p->irParaAssunto(QStringLiteral("t/1"));
        QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/assuntos/t%2F1/mensagens").size(), 1);
        QTRY_COMPARE(p->findChildren<QFrame*>("mensagem").size(), 4);

        // The hour depends on the time zone of the machine, so that part is copied from the row
        // itself; the title, the situation and the date are what is checked.
        QCOMPARE(l->item(0)->text(),
            QStringLiteral("<b>PIX</b>  (urgente)\nRespondido · 05/03/2025 às ")
                + l->item(0)->text().section(" às ", 1));
        QVERIFY(!l->item(0)->font().bold());
        QVERIFY(!l->item(0)->text().contains("nova"));
        // True when a visible label contains the text, whatever surrounds it, rich text included.
        const auto com = [&](const QString& trecho) {
            const QList<QLabel*> rotulos = p->findChildren<QLabel*>();
            return std::any_of(rotulos.begin(), rotulos.end(),
                [&](QLabel* r) { return r->isVisibleTo(p.get()) && r->text().contains(trecho); });
        };
        // Names and titles are the server's, drawn as plain text.
        const auto nome = [&](const QString& texto) {
            // Compares the whole accessible name, where the full text of a name label can be read
            // even if the drawn one is shortened to fit.
            const QList<RotuloNome*> nomes = p->findChildren<RotuloNome*>();
            return std::any_of(nomes.begin(), nomes.end(),
                [&](RotuloNome* r) { return r->isVisibleTo(p.get()) && r->accessibleName() == texto; });
        };
        // New message frames are shown once the event loop runs.
        QTRY_VERIFY(nome("Ana <i>Lima</i>"));
        QVERIFY(com(" · 05/03/2025 às "));
        QVERIFY(nome("<b>PIX</b>"));
        QVERIFY(com("&nbsp;Resolvido&nbsp;"));
        // The server sent the practice's data along, but the block made from it belongs to the
        // staff mode.
        QVERIFY(!com("não deve aparecer"));
        int corrigir = 0;
        for (QPushButton* b : p->findChildren<QPushButton*>())
            corrigir += b->text() == QStringLiteral("Corrigir");
        // m2 and m3 carry the flag but come from the other sides, and m4 is the practice's own
        // without the flag. Only m1 meets both conditions.
        QCOMPARE(corrigir, 1);
        // Index 2 is m3, the system's message. Its markup must appear letter by letter, so both
        // the format and the untouched text are checked.
        QLabel* sistema = p->findChildren<QFrame*>("mensagem").at(2)->findChild<QLabel*>("texto");
        QCOMPARE(sistema->styleSheet(), QStringLiteral("font-style: italic; color: gray;"));
        QCOMPARE(sistema->textFormat(), Qt::PlainText);
        QCOMPARE(sistema->text(), QStringLiteral("Olá <b>m3</b>"));
        // The conversation is resolved, and for a practice writing in it reopens the topic; the
        // hint in the box says so.
        QCOMPARE(p->findChild<QPlainTextEdit*>()->placeholderText(),
            QStringLiteral("Escreva aqui para reabrir este assunto..."));
        QVERIFY(!botao(p.get(), "Resolver")->isVisibleTo(p.get()));
        QVERIFY(!botao(p.get(), "Reabrir")->isVisibleTo(p.get()));
        QVERIFY(!botao(p.get(), "Responder e resolver")->isVisibleTo(p.get()));

        // A correction refused by the server's time limit.
        servidor->quando("PATCH", "/v1/suporte/mensagens/m1",
            Resposta::json(409, { { "erro", "prazo_de_correcao_encerrado" } }));
        // Registered before the click, because the dialog runs modally inside it: the lines after
        // the click are reached only once the dialog has closed.
        aoAbrirModal([](QWidget* d) {
            auto* editor = d->findChild<QPlainTextEdit*>();
            QCOMPARE(editor->toPlainText(), QStringLiteral("Olá <b>m1</b>"));
            // The blanks around the text must be gone in the request checked below.
            editor->setPlainText(QStringLiteral("  corrigido  "));
            botao(d, "Salvar a correção")->click();
        });
        botao(p.get(), "Corrigir")->click();
        QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/mensagens/m1").size(), 1);
        QCOMPARE(servidor->pedidosPara("/v1/suporte/mensagens/m1").at(0).json().value("texto").toString(),
            QStringLiteral("corrigido"));
        QCOMPARE(caixasAte(1),
            QStringList {
                "Corrigir mensagem | O prazo para corrigir esta mensagem terminou (15 minutos, e só antes da "
                "resposta do outro lado)." });
    }

    // A conversation far longer than one pass lays out (at most 100 and
    // about 60,000 characters, each at most 20,000) opens on its latest
    // messages under a button that adds the part before, until every
    // message is shown, in order, within a bounded memory; what was on
    // screen stays where it was.
    void conversaLongaEmPartes_data()
    {
        QTest::addColumn<int>("quantas");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<int>("quadros"); // shown on opening
        QTest::addColumn<QString>("botao"); // offered on opening, empty: none
        QTest::addColumn<bool>("todas"); // pressed until the conversation is whole
        // Of 10,000 messages, 100 are shown and 100 more offered. The test presses once, which is
        // enough to see the step without building all frames.
        QTest::newRow("10,000 short") << 10000 << 10 << 100 << "Mostrar 100 mensagens anteriores" << false;
        // Each text has 5,006 characters, so 12 make 60,072 and fill one part. The presses go from
        // 12 to 24 and then to 30.
        QTest::newRow("30 of 5,000") << 30 << 5000 << 12 << "Mostrar 12 mensagens anteriores" << true;
        // One message remains, so the button must use the singular.
        QTest::newRow("101 short") << 101 << 10 << 100 << "Mostrar 1 mensagem anterior" << true;
        // A single message over the length limit is cut, not left out, and there is nothing before
        // it to offer.
        QTest::newRow("one of 1 MB") << 1 << (1 << 20) << 1 << "" << true;
    }
    void conversaLongaEmPartes()
    {
        QFETCH(int, quantas);
        QFETCH(int, tamanho);
        QFETCH(int, quadros);
        // This local hides the botao() helper inside this slot, so buttons are found here by
        // object name.
        QFETCH(QString, botao);
        QFETCH(bool, todas);
        servidor->quando("GET", kLista, lista({ assunto("t1", "Longo") }));
        QJsonArray mensagens;
        for (int i = 0; i < quantas; ++i) {
            // Each text starts with its index in five digits and a colon, "00042:" for message 42.
            // Those six characters identify a message later; with 10,000 messages the last is
            // 09999, so the width holds.
            QJsonObject m = mensagem(QStringLiteral("m%1").arg(i), "equipe", false);
            m.insert("texto",
                QStringLiteral("%1:").arg(i, 5, 10, QLatin1Char('0')) + QString(tamanho, QLatin1Char('a')));
            mensagens.append(m);
        }
        servidor->quando("GET", "/v1/suporte/assuntos/t1/mensagens",
            Resposta::json(
                200, { { "assunto", QJsonObject { { "titulo", "Longo" } } }, { "mensagens", mensagens } }));
        auto p = abrir();
        QTRY_COMPARE(p->findChild<QListWidget*>()->count(), 1);
        // Reset after the page and its list are up, so the peak measured is that of opening the
        // conversation.
        QVERIFY(MedidaTeste::zerarPicoMemoria());
        const qint64 antes = MedidaTeste::picoMemoria();
        p->findChild<QListWidget*>()->setCurrentRow(0);
        // A part is shown in one go: a count is never partial.
        QTRY_COMPARE_WITH_TIMEOUT(quadrosVisiveis(p.get()).size(), quadros, 30000);
        // The limit is 300 MB over the level before opening, for all rows, the one with 10,000
        // messages included.
        QVERIFY(MedidaTeste::picoMemoria() - antes < 300 * 1024 * 1024);
        // Gives null both when the button does not exist and when it is hidden; either way nothing
        // is offered.
        const auto oferecido = [&p] {
            QPushButton* b = p->findChild<QPushButton*>(QStringLiteral("mostrarMais"));
            return b && b->isVisibleTo(p.get()) ? b : nullptr;
        };
        QCOMPARE(oferecido() ? oferecido()->text() : QString(), botao);
        // The latest messages, the last one at the bottom.
        const auto textoDe = [](QFrame* f) { return f->findChild<QLabel*>("texto")->text(); };
        QVERIFY(textoDe(quadrosVisiveis(p.get()).last())
                    .startsWith(QStringLiteral("%1:").arg(quantas - 1, 5, 10, QLatin1Char('0'))));
        // The cut text keeps 20,000 characters, six of them the prefix and 19,994 the letter,
        // followed by an ellipsis.
        if (quantas == 1)
            QCOMPARE(textoDe(quadrosVisiveis(p.get()).first()),
                (QStringLiteral("00000:") + QString(1 << 20, QLatin1Char('a'))).left(20000) + QChar(0x2026));

        auto* area = p->findChild<QScrollArea*>();
        // Asks for the button again in each round, as it may vanish after any press. Ten rounds
        // are a ceiling against an endless loop; the rows need two at most.
        for (int i = 0; i < (todas ? 10 : 1) && oferecido(); ++i) {
            const QList<QFrame*> vistos = quadrosVisiveis(p.get());
            QFrame* primeiro = vistos.first();
            // Measured against the viewport, not the content: frames inserted above push this one
            // down, and the scroll position must move by the same amount for the reader to stay in
            // place.
            const int naTela = primeiro->mapTo(area->viewport(), QPoint()).y();
            oferecido()->click();
            QTRY_VERIFY(quadrosVisiveis(p.get()).size() > vistos.size());
            QTRY_COMPARE(primeiro->mapTo(area->viewport(), QPoint()).y(), naTela);
        }
        // One press added a second full part of 100; the rest is left unread on purpose.
        if (!todas) {
            QCOMPARE(quadrosVisiveis(p.get()).size(), 2 * quadros);
            return;
        }
        QVERIFY(!oferecido());
        QStringList ordem;
        for (QFrame* f : quadrosVisiveis(p.get()))
            ordem << textoDe(f).left(6);
        // The full run of prefixes in order shows at once that no message is missing, doubled or
        // out of place where two parts meet.
        QStringList esperada;
        for (int i = 0; i < quantas; ++i)
            esperada << QStringLiteral("%1:").arg(i, 5, 10, QLatin1Char('0'));
        QCOMPARE(ordem, esperada);
    }

    // Names and titles of any length cost what short ones do: cut to 150
    // characters as they come in, elided to the width, and the page keeps
    // its width.
    void nomesLongos()
    {
        const QString longo(1 << 20, QLatin1Char('N'));
        // The ellipsis is part of the 150: 149 letters and then the sign.
        const QString cortado = QString(149, QLatin1Char('N')) + QChar(0x2026);
        servidor->quando("GET", kLista, lista({ assunto("t1", longo) }));
        QJsonObject m1 = mensagem("m1", "equipe", false);
        m1.insert("autor", longo);
        QJsonObject m2 = mensagem("m2", "cliente", false);
        m2.insert("autor", longo);
        servidor->quando("GET", "/v1/suporte/assuntos/t1/mensagens",
            Resposta::json(200,
                { { "assunto", QJsonObject { { "titulo", longo }, { "situacao", "respondido" } } },
                    { "mensagens", QJsonArray { m1, m2 } } }));
        auto p = abrir();
        auto* l = p->findChild<QListWidget*>();
        QTRY_COMPARE(l->count(), 1);
        // The line break must follow the cut title directly, so the second line of the row is
        // still there.
        QVERIFY(l->item(0)->text().startsWith(cortado + QLatin1Char('\n')));
        l->setCurrentRow(0);
        QTRY_COMPARE(quadrosVisiveis(p.get()).size(), 2);
        int nomes = 0;
        for (RotuloNome* r : p->findChildren<RotuloNome*>())
            nomes += r->isVisibleTo(p.get()) && r->accessibleName() == cortado;
        // Two authors and the title over the conversation.
        QCOMPARE(nomes, 3);
        // A label asking for room for its whole text would widen the page far beyond the screen.
        QVERIFY(p->minimumSizeHint().width() < 1024);
    }

    void respostaLimites_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("enviada");
        QTest::addColumn<QString>("caixa");
        // The limit applies after trimming and counts characters, not bytes: 5,003 are typed,
        // 5,000 remain, and they take 10,000 bytes in UTF-8.
        QTest::newRow("5000") << "  " + QString(5000, QChar(0x00e9)) + "\n" << true << QString();
        QTest::newRow("5001") << QString(5001, 'a') << false
                              << "Fale conosco | A mensagem pode ter até 5.000 caracteres.";
        // Blanks alone count as no message when there is no attachment.
        QTest::newRow("vazia") << " \n " << false
                               << "Fale conosco | Escreva a mensagem (ou anexe um arquivo).";
        // A character outside the basic plane and a control character must reach the server
        // unchanged.
        QTest::newRow("emoji e controle") << QString::fromUtf8("oi 😀\x01") << true << QString();
    }
    void respostaLimites()
    {
        QFETCH(QString, texto);
        QFETCH(bool, enviada);
        QFETCH(QString, caixa);
        auto p = abrirTopicoAceitandoRespostas();
        QVERIFY(p);
        p->findChild<QPlainTextEdit*>()->setPlainText(texto);
        botao(p.get(), "Enviar")->click();
        // Some rows expect no request, so there is no event to wait for; the pause lets a wrong
        // one show up.
        QTest::qWait(300);
        QList<Pedido> posts;
        // The conversation is read from the same path, so the GET requests must be left out of the
        // count.
        for (const Pedido& r : servidor->pedidosPara("/v1/suporte/assuntos/t1/mensagens"))
            if (r.metodo == "POST")
                posts << r;
        const int enviados = int(posts.size());
        QCOMPARE(enviados, enviada ? 1 : 0);
        QCOMPARE(caixasVistas(), caixa.isEmpty() ? QStringList() : QStringList { caixa });
        if (enviada) {
            const QJsonObject corpo = posts.last().json();
            QCOMPARE(corpo.value("texto").toString(), texto.trimmed());
            QCOMPARE(corpo.value("anexos").toArray(), QJsonArray());
            // Resolving along with a reply is for staff; the practice's body must not even carry
            // the key.
            QVERIFY(!corpo.contains("resolver"));
            QTRY_COMPARE(p->findChild<QPlainTextEdit*>()->toPlainText(), QString());
        }
    }

    // A reply belongs to the topic it was typed for: choosing another topic
    // while the box holds something asks first; "Não" keeps everything as
    // it was, "Sim" empties the box and opens the other topic; an empty box
    // asks nothing.
    void trocarComRespostaEscrita_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("resposta"); // the answer, 0 when nothing may be asked
        QTest::newRow("blank box") << " \n " << 0;
        QTest::newRow("text, Não") << "rascunho" << int(QMessageBox::No);
        QTest::newRow("text, Sim") << "rascunho" << int(QMessageBox::Yes);
    }
    void trocarComRespostaEscrita()
    {
        QFETCH(QString, texto);
        QFETCH(int, resposta);
        auto p = abrirDoisAssuntos();
        QVERIFY(p);
        auto* l = p->findChild<QListWidget*>();
        QCOMPARE(l->currentRow(), 0);
        p->findChild<QPlainTextEdit*>()->setPlainText(texto);
        // Drops the boxes seen while the page was set up, so the comparison below holds just the
        // question.
        caixasVistas();
        // Queued only when a question is expected, so that no answer is left over in the row with
        // the blank box.
        if (resposta)
            Caixa::responder(QMessageBox::StandardButton(resposta));
        l->setCurrentRow(1);
        QCOMPARE(caixasVistas(),
            resposta ? QStringList { "Fale conosco | Descartar as alterações?" } : QStringList());
        // The row with the blank box has the answer 0 and so counts as switched.
        const bool trocou = resposta != QMessageBox::No;
        if (trocou)
            QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/assuntos/t2/mensagens").size(), 1);
        // Waits until nothing is under way before the requests are counted; otherwise a late
        // request after "Não" would go unnoticed.
        QTRY_VERIFY(!pedidoAberto(p.get()));
        QCOMPARE(servidor->pedidosPara("/v1/suporte/assuntos/t2/mensagens").size(), trocou ? 1 : 0);
        // After "Não" the selection must return to t1, or the list would point at one topic while
        // the box belongs to another.
        QCOMPARE(l->currentRow(), trocou ? 1 : 0);
        QCOMPARE(p->findChild<QPlainTextEdit*>()->toPlainText(), trocou ? QString() : texto);
    }

    // A file still uploading for the reply counts as written: choosing
    // another topic asks first, and once the reply is let go the file never
    // lands in the other topic's reply, which then holds nothing.
    void trocarComAnexoEmEnvio()
    {
        auto p = abrirDoisAssuntos();
        QVERIFY(p);
        auto* l = p->findChild<QListWidget*>();
        // Shared with the reply, which may look at the flag after this slot's own variables are
        // gone.
        auto liberado = std::make_shared<bool>(false);
        Resposta envio
            = Resposta::json(201, { { "anexo", QJsonObject { { "id", "a1" }, { "nome", "exame.pdf" } } } });
        // The server holds the answer back until the flag is set, which keeps the upload under way
        // for as long as the test needs.
        envio.liberarQuando = [liberado] { return *liberado; };
        servidor->quando("POST", ServidorForumTeste::kAnexosSuporte, envio);
        Caixa::responder(arquivo(QStringLiteral("exame.pdf")));
        botao(p.get(), "📎 Anexar")->click();
        // The upload has reached the server and is now held; the switch must come after this point
        // to test a file in transit.
        QTRY_COMPARE(servidor->pedidosPara(ServidorForumTeste::kAnexosSuporte).size(), 1);
        caixasVistas();
        Caixa::responder(QMessageBox::Yes);
        l->setCurrentRow(1);
        QCOMPARE(caixasVistas(), QStringList { "Fale conosco | Descartar as alterações?" });
        QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/assuntos/t2/mensagens").size(), 1);
        *liberado = true;
        // With the answer released, this waits until the page has dealt with it, so the missing
        // chip below is a result and not just earliness.
        QTRY_VERIFY_WITH_TIMEOUT(!pedidoAberto(p.get()), PrazosTeste::kLongoMs);
        QVERIFY(chipsVisiveis(p.get()).isEmpty());
        const qsizetype antes = servidor->pedidosPara("/v1/suporte/assuntos/t1/mensagens").size();
        // Going back is the proof that t2's reply is empty: a stray attachment would raise the
        // question again.
        l->setCurrentRow(0);
        QVERIFY(caixasVistas().isEmpty());
        QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/assuntos/t1/mensagens").size(), antes + 1);
    }

    // While a reply is on its way the box and its attachments take nothing
    // and it cannot be sent again; sent, they are emptied; refused, they
    // stay as they were for another try.
    void respostaEmEnvio_data()
    {
        QTest::addColumn<bool>("aceita");
        QTest::newRow("sent") << true;
        QTest::newRow("refused") << false;
    }
    void respostaEmEnvio()
    {
        QFETCH(bool, aceita);
        auto p = abrirTopicoAceitandoRespostas();
        QVERIFY(p);
        auto liberada = std::make_shared<bool>(false);
        Resposta r = Resposta::json(aceita ? 201 : 500, {});
        r.liberarQuando = [liberada] { return *liberada; };
        // Replaces the plain 201 set by the helper, after the topic has been opened.
        servidor->quando("POST", "/v1/suporte/assuntos/t1/mensagens", r);
        // Counts the POST requests alone, since reading the conversation uses the same path.
        const auto posts = [this] {
            int n = 0;
            for (const Pedido& q : servidor->pedidosPara("/v1/suporte/assuntos/t1/mensagens"))
                n += q.metodo == "POST";
            return n;
        };
        auto* caixa = p->findChild<QPlainTextEdit*>();
        caixa->setFocus();
        digitar(caixa, QStringLiteral("Olá"));
        botao(p.get(), "Enviar")->click();
        QTRY_COMPARE(posts(), 1);
        // Checked while the answer is still held, so these states belong to the sending itself.
        QVERIFY(caixa->isReadOnly());
        QVERIFY(!botao(p.get(), "Enviar")->isEnabled());
        QVERIFY(!botao(p.get(), "📎 Anexar")->isEnabled());
        // Keys sent to the read-only box must be lost, or text typed now would vanish with the
        // sent reply.
        QTest::keyClicks(caixa, QStringLiteral("xyz"));
        QCOMPARE(caixa->toPlainText(), QStringLiteral("Olá"));
        *liberada = true;
        // The box takes text again once the answer has been dealt with, whichever it was.
        QTRY_VERIFY_WITH_TIMEOUT(!caixa->isReadOnly(), PrazosTeste::kLongoMs);
        QCOMPARE(posts(), 1);
        QCOMPARE(caixa->toPlainText(), aceita ? QString() : QStringLiteral("Olá"));
        QVERIFY(botao(p.get(), "Enviar")->isEnabled());
        QVERIFY(botao(p.get(), "📎 Anexar")->isEnabled());
        // When the reply was taken there is no box to wait for; when refused, exactly one tells of
        // the error.
        QCOMPARE(caixasAte(aceita ? 0 : 1).size(), aceita ? 0 : 1);
    }

    // A reply whose 201 came cut may be stored: the box says what happened,
    // offers nothing until the conversation is read again, and is emptied
    // when it holds the reply as this practice's, newer than what was shown,
    // so "Enviar" cannot send it twice. Not there (or only an older one
    // with the same text), the reply stays for another try.
    void respostaCortada_data()
    {
        ServidorForumTeste::casosDeRespostaCortada(QStringLiteral("Fale conosco"));
    }
    void respostaCortada()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, guardada);
        QFETCH(bool, igualAntes);
        QFETCH(QString, caixa);
        // Only a reply that stalls waits a deadline out.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? PrazosTeste::kCaladoMs : PrazosTeste::kLongoMs);
        const QString conversa = QStringLiteral("/v1/suporte/assuntos/t1/mensagens");
        // The newest message shown before sending, at 17:40, from the staff. What counts as new
        // must be later than this.
        QJsonObject antiga = mensagem("m1", "equipe", false);
        antiga.insert("criado_em", "2025-03-05T17:40:00Z");
        // Both handlers below share this array: what a POST stores, the next GET returns, as on a
        // real server.
        auto mensagens = std::make_shared<QJsonArray>(QJsonArray { antiga });
        // The same text from the practice at 17:30, older than the last one shown. It must not be
        // taken for the reply just sent.
        if (igualAntes) {
            QJsonObject igual = mensagem("m0", "cliente", false);
            igual.insert("texto", "Olá");
            mensagens->prepend(igual);
        }
        servidor->quando("GET", kLista, lista({ assunto("t1", "A") }));
        servidor->quandoTratar("GET", conversa, [mensagens](const Pedido&) {
            return Resposta::json(200,
                { { "assunto", QJsonObject { { "titulo", "A" }, { "situacao", "respondido" } } },
                    { "mensagens", *mensagens } });
        });
        servidor->quandoTratar("POST", conversa, [mensagens, guardada, resposta](const Pedido& p) {
            // The reply can be stored although its answer arrives damaged, which is the case the
            // page cannot tell from the answer alone.
            if (guardada) {
                QJsonObject nova = mensagem("m2", "cliente", true);
                nova.insert("texto", p.json().value("texto"));
                // Later than 17:40, so the page can recognise it as its own new reply.
                nova.insert("criado_em", "2025-03-05T18:00:00Z");
                mensagens->append(nova);
            }
            return resposta;
        });
        auto p = abrir();
        p->findChild<QListWidget*>()->setCurrentRow(0);
        QTRY_VERIFY(botao(p.get(), "Enviar")->isVisibleTo(p.get()));
        QTRY_VERIFY(!pedidoAberto(p.get()));
        auto* caixaResposta = p->findChild<QPlainTextEdit*>();
        QPushButton* enviar = botao(p.get(), "Enviar");
        const auto pedidos = [this, &conversa](const QByteArray& metodo) {
            int n = 0;
            for (const Pedido& q : servidor->pedidosPara(conversa))
                n += q.metodo == metodo;
            return n;
        };
        // The readings made so far, to tell the one after the cut answer from the one that opened
        // the topic.
        const int leituras = pedidos("GET");
        // The reading again must find the box still offering nothing.
        auto releituraTravada = std::make_shared<QList<bool>>();
        // Notes the state of the box at the moment a reading arrives. Looking at it after the
        // click could miss the short time in which the page must stay locked.
        const QMetaObject::Connection espia
            = connect(servidor, &ServidorHttpTeste::pedidoRecebido, this, [=] {
                  const Pedido ultimo = servidor->pedidos().last();
                  if (ultimo.metodo == "GET" && ultimo.caminho == conversa)
                      releituraTravada->append(caixaResposta->isReadOnly() && !enviar->isEnabled());
              });
        caixaResposta->setFocus();
        // Sent trimmed as "Olá" but typed with blanks, so a kept reply can be seen to be the typed
        // text and not the sent one.
        digitar(caixaResposta, QStringLiteral(" Olá "));
        enviar->click();
        // The warning comes with the answer; the box opens again only with
        // the conversation read again.
        const QStringList vistas = caixasAte(1);
        // Both conditions are needed: a reading begun is not yet one evaluated, and an open box
        // alone could be the state before it was locked.
        QTRY_VERIFY(pedidos("GET") > leituras && !caixaResposta->isReadOnly());
        // Ends here, so that what the second click sets off is not recorded.
        disconnect(espia);
        QCOMPARE(pedidos("POST"), 1);
        QCOMPARE(vistas.size(), 1);
        QVERIFY2(vistas[0].startsWith(caixa), qPrintable(vistas[0]));
        // The server did answer, so the warning must not speak of a missing connection.
        QVERIFY(!vistas[0].contains(QStringLiteral("Sem conexão")));
        QVERIFY(!releituraTravada->isEmpty());
        QVERIFY(releituraTravada->first());
        QCOMPARE(caixaResposta->toPlainText(), guardada ? QString() : QStringLiteral(" Olá "));
        QVERIFY(enviar->isEnabled());
        // Sent again, it goes again only when it was not there.
        enviar->click();
        // Stored, the box is empty and a second click only asks for a message; otherwise the kept
        // text goes out as a second POST.
        if (guardada)
            QCOMPARE(
                caixasVistas(), QStringList { "Fale conosco | Escreva a mensagem (ou anexe um arquivo)." });
        else
            QTRY_COMPARE_WITH_TIMEOUT(pedidos("POST"), 2, PrazosTeste::kLongoMs);
        QTRY_VERIFY_WITH_TIMEOUT(!pedidoAberto(p.get()), PrazosTeste::kLongoMs);
        QCOMPARE(pedidos("POST"), guardada ? 1 : 2);
    }

    void equipeResponderResolverEReabrir()
    {
        comoEquipe(true);
        // The list gives the id "OR" and the conversation "OR-9", which shows that the block over
        // the messages is filled from the conversation.
        servidor->quando("GET", kListaEquipe,
            lista({ QJsonObject { { "id", "t1" }, { "titulo", "A" }, { "situacao", "resolvido" },
                { "consultorio", QJsonObject { { "nome", "<b>C</b>" }, { "id_sistema", "OR" } } } } }));
        // Odd values on purpose: the number given for WhatsApp and the absent phone and system all
        // come out as "-", and the signs around the version must be escaped.
        const QJsonObject conversa { { "assunto",
                                         QJsonObject { { "titulo", "A" }, { "situacao", "resolvido" } } },
            { "consultorio",
                QJsonObject { { "nome", "<b>C</b>" }, { "id_sistema", "OR-9" }, { "crp", "06/1" },
                    { "ativo", false }, { "email", "a@b" }, { "whatsapp", 11 } } },
            { "ambiente", QJsonObject { { "versao_programa", "0.3.0" }, { "versao_banco", "<12>" } } },
            { "mensagens", QJsonArray { mensagem("m1", "cliente", true), mensagem("m2", "equipe", true) } } };
        servidor->quando("GET", "/v1/suporte/equipe/assuntos/t1/mensagens", Resposta::json(200, conversa));
        servidor->quando("POST", "/v1/suporte/equipe/assuntos/t1/mensagens", Resposta::json(500, {}));
        servidor->quando("POST", "/v1/suporte/equipe/assuntos/t1/reabrir", Resposta::json(200, {}));
        auto p = abrir();
        auto* modo = p->findChildren<QComboBox*>().at(0);
        QTRY_VERIFY(modo->isVisibleTo(p.get()));
        modo->setCurrentIndex(1);
        QTRY_COMPARE(
            p->findChild<QListWidget*>()->item(0)->text(), QStringLiteral("A\n<b>C</b> (OR)\nResolvido"));
        p->findChild<QListWidget*>()->setCurrentRow(0);
        QTRY_COMPARE(p->findChildren<QFrame*>("mensagem").size(), 2);
        QLabel* bloco = nullptr;
        // This label is rich text, so the server's markup has to be escaped in it; the block is
        // found by the escaped start of the name.
        for (QLabel* r : p->findChildren<QLabel*>())
            if (r->text().startsWith("<b>&lt;b&gt;C"))
                bloco = r;
        QVERIFY(bloco);
        QCOMPARE(bloco->text(),
            QStringLiteral(
                "<b>&lt;b&gt;C&lt;/b&gt;</b> · ID OR-9 · CRP 06/1 · <b>INATIVO</b><br>E-mail: a@b · "
                "WhatsApp: - · Telefone: -<br>Programa 0.3.0 · Banco v&lt;12&gt; · -"));
        // The topic is resolved, so staff may reopen it but not resolve it again.
        QVERIFY(botao(p.get(), "Reabrir")->isVisibleTo(p.get()));
        QVERIFY(!botao(p.get(), "Resolver")->isVisibleTo(p.get()));
        // The topic is resolved here as well, but the staff's box has the ordinary hint and not
        // the practice's one about reopening.
        QCOMPARE(
            p->findChild<QPlainTextEdit*>()->placeholderText(), QStringLiteral("Escreva a sua mensagem..."));
        int corrigir = 0;
        for (QPushButton* b : p->findChildren<QPushButton*>())
            corrigir += b->text() == QStringLiteral("Corrigir");
        // Seen from the staff's side the message that may be corrected is m2; m1 belongs to the
        // client.
        QCOMPARE(corrigir, 1);

        // Refused: text kept, buttons back; the body carries resolver.
        p->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("resposta"));
        botao(p.get(), "Responder e resolver")->click();
        // Read right after the click, before any answer can be handled: the buttons are locked at
        // once.
        QVERIFY(!botao(p.get(), "Enviar")->isEnabled());
        QCOMPARE(caixasAte(1), QStringList { "Fale conosco | Erro no servidor (código 500)." });
        QVERIFY(botao(p.get(), "Enviar")->isEnabled());
        QCOMPARE(p->findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("resposta"));
        botao(p.get(), "Enviar")->click();
        // One reading and two sendings; a refused reply does not read the conversation again.
        QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/equipe/assuntos/t1/mensagens").size(), 3);
        QList<bool> resolver;
        // A missing key would read as true because of the default, so the expected false proves
        // that plain sending states it outright.
        for (const Pedido& r : servidor->pedidosPara("/v1/suporte/equipe/assuntos/t1/mensagens"))
            if (r.metodo == "POST")
                resolver << r.json().value("resolver").toBool(true);
        QCOMPARE(resolver, QList<bool>({ true, false }));
        caixasVistas();

        servidor->limparPedidos();
        botao(p.get(), "Reabrir")->click();
        // Reopening changes both the row and the conversation, so each is read again once.
        QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/equipe/assuntos/t1/reabrir").size(), 1);
        QTRY_COMPARE(servidor->pedidosPara(kListaEquipe).size(), 1);
        QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/equipe/assuntos/t1/mensagens").size(), 1);
    }

    void novoAssuntoRecusadoGuardaORascunho()
    {
        // The report with a new topic carries the version of the open database, so this test needs
        // one; the expected value is read from it and not written down here.
        QVERIFY(BancoTeste::abrirNovo());
        QSqlQuery versao(QStringLiteral("PRAGMA user_version"));
        QVERIFY(versao.next());
        const QString versaoBanco = versao.value(0).toString();
        servidor->aceitarUploads(ServidorForumTeste::kAnexosSuporte);
        // The first attempt is refused, the second taken. The GET of the same path keeps its own
        // reply.
        servidor->quandoSequencia("POST", kLista,
            { Resposta::json(429, { { "erro", "muitos_assuntos" } }),
                Resposta::json(201, { { "id", "novo" } }) });
        servidor->quando("DELETE", "/v1/suporte/anexos/*", Resposta::json(200, {}));
        auto p = abrir();
        const QString pdf = arquivo(QStringLiteral("print.pdf"));

        aoAbrirModal([pdf](QWidget* d) {
            auto* assuntoCampo = d->findChild<QLineEdit*>();
            auto* mensagemCampo = d->findChild<QPlainTextEdit*>();
            QPushButton* enviar = botao(d, "Enviar para a equipe");
            QVERIFY(!enviar->isEnabled());
            // Two letters are left after trimming, and the button stays off; "abc" is long enough,
            // but then the message is blank. Both fields have to be valid at once.
            assuntoCampo->setText(QStringLiteral(" ab "));
            mensagemCampo->setPlainText(QStringLiteral("texto"));
            QVERIFY(!enviar->isEnabled());
            assuntoCampo->setText(QStringLiteral("abc"));
            mensagemCampo->setPlainText(QStringLiteral("  "));
            QVERIFY(!enviar->isEnabled());
            assuntoCampo->setText(QStringLiteral("  Não <b>gera</b> PIX "));
            mensagemCampo->setPlainText(QStringLiteral(" Aparece um erro. "));
            QVERIFY(enviar->isEnabled());
            Caixa::responder(pdf);
            botao(d, "📎 Anexar")->click();
            // The chip appears when the upload is done, and sending waits for it here so that the
            // attachment goes along.
            QTRY_VERIFY(botao(d, "✕"));
            enviar->click();
        });
        botao(p.get(), "➕ Novo assunto")->click();
        QCOMPARE(caixasAte(1),
            QStringList { "Novo assunto | Você já abriu 5 assuntos hoje. Escreva num assunto que já existe, "
                          "ou tente amanhã." });
        const QJsonObject corpo = servidor->pedidosPara(kLista).last().json();
        QCOMPARE(corpo.value("titulo").toString(), QStringLiteral("Não <b>gera</b> PIX"));
        QCOMPARE(corpo.value("texto").toString(), QStringLiteral("Aparece um erro."));
        // The id the server gave to the first upload; the body names attachments and does not
        // contain them.
        QCOMPARE(corpo.value("anexos").toArray(), QJsonArray({ "a1" }));
        const QJsonObject ambiente = corpo.value("ambiente").toObject();
        QCOMPARE(ambiente.value("versao_banco").toString(), versaoBanco);
        // Cut as in SuporteDados::ambiente, which keeps the comparison right on machines with a
        // long system name.
        QCOMPARE(ambiente.value("sistema_operacional").toString(), QSysInfo::prettyProductName().left(120));
        QCOMPARE(ambiente.value("versao_programa").toString(), QStringLiteral(ORVELA_VERSAO).left(40));

        // The next attempt starts from what was typed and attached; it is sent.
        aoAbrirModal([](QWidget* d) {
            // The draft comes back trimmed, as it was sent, and not as it was typed.
            QCOMPARE(d->findChild<QLineEdit*>()->text(), QStringLiteral("Não <b>gera</b> PIX"));
            QCOMPARE(d->findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("Aparece um erro."));
            QVERIFY(botao(d, "✕"));
            botao(d, "Enviar para a equipe")->click();
        });
        servidor->quando("GET", kLista, lista({ assunto("novo", "Não gera PIX") }));
        servidor->quando("GET", "/v1/suporte/assuntos/novo/mensagens", Resposta::json(200, {}));
        // Moves the filter to "resolvidos", where a new topic would not show, to see that sending
        // brings it back to all topics.
        p->findChildren<QComboBox*>().at(1)->setCurrentIndex(2);
        // Lets the list for the changed filter arrive first; after the clearing below it would
        // upset the positions.
        QTest::qWait(200);
        servidor->limparPedidos();
        botao(p.get(), "➕ Novo assunto")->click();
        QCOMPARE(caixasAte(1),
            QStringList { "Novo assunto | Enviado para a equipe do Orvela. Você recebe um aviso quando ela "
                          "responder." });
        // Request 0 is the POST. It names a1 again, so the file was kept from the refused attempt
        // and not uploaded a second time.
        QCOMPARE(servidor->pedidosPara(kLista).at(0).json().value("anexos").toArray(), QJsonArray({ "a1" }));
        QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/assuntos/novo/mensagens").size(), 1);
        QCOMPARE(p->findChildren<QComboBox*>().at(1)->currentIndex(), 0);
        // Request 1 is the list read after sending, already with the filter put back.
        QCOMPARE(consulta(servidor->pedidosPara(kLista).at(1)), QStringLiteral("situacao=todos"));

        // A sent topic leaves nothing behind; cancelling deletes each upload.
        aoAbrirModal([pdf](QWidget* d) {
            QCOMPARE(d->findChild<QLineEdit*>()->text(), QString());
            for (int i = 0; i < 2; ++i) {
                Caixa::responder(pdf);
                botao(d, "📎 Anexar")->click();
            }
            // Both uploads must be finished, or cancelling would meet a file whose id is not known
            // yet.
            QTRY_COMPARE(chipsVisiveis(d).size(), 2);
            botao(d, "Cancelar")->click();
        });
        servidor->limparPedidos();
        botao(p.get(), "➕ Novo assunto")->click();
        // The two uploads got a2 and a3; the sum does not depend on the order in which they are
        // deleted.
        QTRY_COMPARE(servidor->pedidosPara("/v1/suporte/anexos/a2").size()
                + servidor->pedidosPara("/v1/suporte/anexos/a3").size(),
            2);
        QCOMPARE(servidor->pedidosPara(kLista).size(), 0);
        AmbienteTeste::limparDados();
    }

    void anexosDaResposta()
    {
        servidor->aceitarUploads(ServidorForumTeste::kAnexosSuporte);
        servidor->quando("DELETE", "/v1/suporte/anexos/*", Resposta::json(200, {}));
        auto p = abrirTopicoAceitandoRespostas();
        QVERIFY(p);
        const QString pdf = arquivo(QStringLiteral("<b>exame<b> &.pdf"));
        // One answer for each dialog that the five clicks open.
        for (int i = 0; i < 5; ++i)
            Caixa::responder(pdf);
        for (int i = 0; i < 5; ++i)
            botao(p.get(), "📎 Anexar")->click();
        QCOMPARE(Caixa::dialogosDeArquivo().size(), 5);
        const auto chips = [&p] { return chipsVisiveis(p.get()); };
        QTRY_COMPARE(chips().size(), 5);
        botao(p.get(), "📎 Anexar")->click();
        // The earlier call already took the five dialogs seen, so 0 means the sixth click opened
        // none and went straight to the box.
        QCOMPARE(Caixa::dialogosDeArquivo().size(), 0);
        QCOMPARE(caixasVistas(), QStringList { "Anexar | Até 5 arquivos por mensagem." });
        bool nomeComoTexto = false;
        // The file name looks like markup and must be shown as it is, so both text and format are
        // checked.
        for (QLabel* r : p->findChildren<QLabel*>())
            nomeComoTexto
                |= r->text() == QStringLiteral("📎 <b>exame<b> &.pdf") && r->textFormat() == Qt::PlainText;
        QVERIFY(nomeComoTexto);

        const auto apagados = [this] {
            QStringList ids;
            for (const Pedido& r : servidor->pedidos())
                if (r.metodo == "DELETE")
                    ids << r.caminho.section('/', -1);
            return ids;
        };
        // Which id the second chip has depends on the order in which the uploads ended; it is read
        // from the DELETE request and not assumed.
        chips().at(1)->click();
        QTRY_COMPARE(apagados().size(), 1);
        QTRY_COMPARE(chips().size(), 4);
        // An empty text goes with attachments.
        botao(p.get(), "Enviar")->click();
        QTRY_VERIFY(servidor->pedidosPara("/v1/suporte/assuntos/t1/mensagens").size() >= 2);
        // Request 0 is the reading that opened the topic, request 1 the reply.
        const Pedido post = servidor->pedidosPara("/v1/suporte/assuntos/t1/mensagens").at(1);
        QCOMPARE(post.metodo, QByteArray("POST"));
        const QJsonObject corpo = post.json();
        QCOMPARE(corpo.value("texto").toString(), QString());
        QStringList enviados;
        for (const QJsonValue& v : corpo.value("anexos").toArray())
            enviados << v.toString();
        QCOMPARE(enviados.size(), 4);
        QVERIFY(!enviados.contains(apagados().at(0)));
        // With the deleted one added back, the sorted list must be a1 to a5, each once: the reply
        // held exactly the others.
        enviados << apagados().at(0);
        enviados.sort();
        QCOMPARE(enviados, QStringList({ "a1", "a2", "a3", "a4", "a5" }));
        QTRY_COMPARE(chips().size(), 0);
    }

    void abrirESalvarAnexo()
    {
        const QByteArray dados("%PDF-1.4\nlaudo");
        // Served along with the bytes as the SHA-256 of the content, in hexadecimal.
        const QByteArray digest = QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
        // The first name has characters that file systems may refuse, the second a type that must
        // not be opened. The listed size of 2048 differs from the 14 bytes served, and opening
        // still has to work.
        const QJsonArray anexos { QJsonObject {
                                      { "id", "x1" }, { "nome", "laudo: maio?.pdf" }, { "tamanho", 2048 } },
            QJsonObject { { "id", "x2" }, { "nome", "rodar.sh" }, { "tamanho", 10 } } };
        servidor->quando("GET", kLista, lista({ assunto("t1", "A") }));
        servidor->quando("GET", "/v1/suporte/assuntos/t1/mensagens",
            Resposta::json(200,
                { { "assunto", QJsonObject { { "titulo", "A" }, { "situacao", "respondido" } } },
                    { "mensagens", QJsonArray { mensagem("m1", "equipe", false, anexos) } } }));
        servidor->quando("GET", "/v1/suporte/anexos/x1", ServidorForumTeste::anexo(dados, digest));
        servidor->quando("GET", "/v1/suporte/anexos/x2", ServidorForumTeste::anexo(dados, digest));
        DesktopTeste desktop;
        // Takes over the opening of files, so no program is started and the test can see which
        // file was asked for.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "abrir");
        // Declared after "desktop" and so run before it is destroyed, also when a comparison
        // leaves the slot early; the handler never outlives its object.
        const auto soltar = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
        auto p = abrir();
        p->findChild<QListWidget*>()->setCurrentRow(0);
        QTRY_COMPARE(p->findChildren<QFrame*>("mensagem").size(), 1);
        // Both lists follow the order of the attachments: index 0 is x1, index 1 is x2.
        QList<QPushButton*> abrirBotoes, salvarBotoes;
        for (QPushButton* b : p->findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("Abrir"))
                abrirBotoes << b;
            if (b->text() == QStringLiteral("Salvar uma cópia..."))
                salvarBotoes << b;
        }
        QCOMPARE(abrirBotoes.size(), 2);

        abrirBotoes.at(1)->click();
        QTest::qWait(200);
        // The refusal comes before any download, judged by the name alone.
        QCOMPARE(servidor->pedidosPara("/v1/suporte/anexos/x2").size(), 0);
        QCOMPARE(caixasVistas().value(0).section(" | ", 0, 0), QStringLiteral("Anexo"));
        QVERIFY(desktop.pedidos.isEmpty());

        abrirBotoes.at(0)->click();
        QTRY_COMPARE(desktop.pedidos.size(), 1);
        // The colon and the question mark have each become an underscore.
        QCOMPARE(
            QFileInfo(desktop.pedidos.at(0).toLocalFile()).fileName(), QStringLiteral("laudo_ maio_.pdf"));

        const QString destino = pasta.filePath(QStringLiteral("copia.pdf"));
        Caixa::responder(destino);
        salvarBotoes.at(0)->click();
        QCOMPARE(
            caixasAte(1), QStringList { "Anexo | Anexo salvo em:\n" + QDir::toNativeSeparators(destino) });
        const QList<Caixa::DialogoArquivo> dialogos = Caixa::dialogosDeArquivo();
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos.at(0).titulo, QStringLiteral("Salvar anexo"));
        // The path proposed is the desktop folder with the cleaned name; the user's choice, queued
        // above, is a different one and must win.
        QCOMPARE(dialogos.at(0).caminho,
            QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
                .filePath("laudo_ maio_.pdf"));
        QFile salvo(destino);
        QVERIFY(salvo.open(QIODevice::ReadOnly));
        QCOMPARE(salvo.readAll(), dados);

        // The other type is still saved.
        Caixa::responder(pasta.filePath(QStringLiteral("nao/existe/rodar.sh")));
        // The folder does not exist, so writing fails after the choice of place. That this box
        // appears shows the type was not turned away as it was for opening.
        salvarBotoes.at(1)->click();
        QCOMPARE(caixasAte(1), QStringList { "Anexo | Não foi possível gravar o arquivo nesse local." });
    }

    // A conversation of 20 MB is cut at the reply's cap: the usual box says
    // so, and no empty conversation is shown in its place.
    void conversaGrandeDemais()
    {
        servidor->quando("GET", kLista, lista({ assunto("t1", "A") }));
        // Put together by hand as valid JSON of a little over 20 MB, so its size is the one reason
        // to turn it down.
        const QByteArray enorme = "{\"assunto\":{\"titulo\":\"A\"},\"mensagens\":[{\"id\":\"m1\",\"texto\":\""
            + QByteArray(20 << 20, 'a') + "\"}]}";
        servidor->quando("GET", "/v1/suporte/assuntos/t1/mensagens", Resposta::texto(200, enorme));
        auto p = abrir();
        auto* l = p->findChild<QListWidget*>();
        QTRY_COMPARE(l->count(), 1);
        l->setCurrentRow(0);
        QCOMPARE(caixasAte(1),
            QStringList {
                QStringLiteral("Fale conosco | A resposta do servidor é grande demais (mais de 16 MB).") });
        // "Enviar" shows when a conversation is open, as abrirTopicoAceitandoRespostas relies on;
        // hidden, it shows that none was opened.
        QVERIFY(!botao(p.get(), "Enviar")->isVisibleTo(p.get()));
    }

    void paginaFechadaAntesDaResposta()
    {
        // Both answers take 300 ms, while the page below lives for about 50, so they arrive when
        // it is gone.
        Resposta lenta = lista({ assunto("t1", "A") });
        lenta.atrasoMs = 300;
        servidor->quando("GET", kLista, lenta);
        servidor->quando("GET", kListaEquipe, Resposta::json(200, {}, 300));
        {
            SuporteView p;
            // The topic can be opened only once the list has come, so this request is still
            // pending when the page is destroyed.
            p.irParaAssunto(QStringLiteral("t1"));
            QTest::qWait(50);
        }
        // Outlasts both delays; a late answer handled for the destroyed page would crash here or
        // ask for the conversation.
        QTest::qWait(500);
        QCOMPARE(servidor->pedidosPara("/v1/suporte/assuntos/t1/mensagens").size(), 0);
    }
};

ORVELA_TESTE_MAIN(TesteSuporteView)
#include "tst_suporteview.moc"
