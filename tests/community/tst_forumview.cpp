// The forum page against the scripted forum, offscreen, boxes answered in
// advance: the rules and their acceptance, the area chooser with groups and
// invitations, the role banner, the writing permission, and the topic list
// with its paging, search, follow and new topic.
#include "support/AmbienteTeste.h"
#include "support/CaixasVistas.h"
#include "support/Digitar.h"
#include "support/ForumPaginaTeste.h"
#include "support/Modal.h"
#include "support/Telas.h"

#include "community/ForumView.h"
#include "ui/Caixa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace ForumPaginaTeste;
using Pedido = ServidorHttpTeste::Pedido;
using Itens = QList<QPair<QString, QString>>;

namespace {

QStringList itensCombo(QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

QStringList itensLista(QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// The page may hold other line edits, so the search field is told apart by the magnifier that
// starts its placeholder. The result is null when none matches, and the tests use it without a
// check: changing that placeholder means changing this too.
QLineEdit* campoBusca(QWidget* p)
{
    for (QLineEdit* e : p->findChildren<QLineEdit*>())
        if (e->placeholderText().startsWith(QStringLiteral("🔍")))
            return e;
    return nullptr;
}

// In the new-topic dialog about to open: the title, the text and "Publicar".
void publicarAoAbrir(const QString& titulo, const QString& texto, bool esperaTexto = false,
    const QString& tituloVisto = QString(), QString* textoVisto = nullptr)
{
    // The lambda copies its arguments because it runs after this function has returned, once the
    // dialog is open. textoVisto is copied as a pointer, so the string it points to has to outlive
    // the dialog. Call this before the click that opens the dialog, since that click does not
    // return until the dialog is closed.
    aoAbrirModal([=](QWidget* d) {
        auto* campoTitulo = d->findChild<QLineEdit*>();
        auto* campoTexto = d->findChild<QPlainTextEdit*>();
        // What the dialog was filled with has to be read before the fields are overwritten below.
        // A QCOMPARE that fails here returns from the lambda only, so "Publicar" is then not
        // clicked, and the text goes back through textoVisto for the caller to compare.
        if (esperaTexto) {
            QCOMPARE(campoTitulo->text(), tituloVisto);
            if (textoVisto)
                *textoVisto = campoTexto->toPlainText();
        }
        campoTitulo->setText(titulo);
        campoTexto->setPlainText(texto);
        Telas::botao(d, QStringLiteral("Publicar"))->click();
    });
}

} // namespace

// Each test talks to its own scripted server: it sets the replies first, then opens the page, acts
// on the widgets and checks the requests that arrived. Replies that matter while the page opens
// have to be in place before abrir().
class TesteForumView : public QObject {
    Q_OBJECT

    ServidorForumTeste* servidor = nullptr;

    // The topic list and the publishing of a topic share one path, so counting publications needs
    // the method as well.
    QList<Pedido> pedidosCom(const QByteArray& metodo, const QString& caminho) const
    {
        QList<Pedido> r;
        for (const Pedido& p : servidor->pedidosPara(caminho))
            if (p.metodo == metodo)
                r << p;
        return r;
    }

    // The queries come back as ordered pairs, so the tests compare the order of the parameters as
    // well as their values. The POSTs to the same path are left out.
    QList<Itens> consultasDeAssuntos() const
    {
        QList<Itens> r;
        for (const Pedido& p : servidor->pedidosPara(ServidorForumTeste::kAssuntos))
            if (p.metodo == "GET")
                r << ServidorForumTeste::consulta(p);
        return r;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so neither
    // scripted replies nor recorded requests carry over from one row to the next.
    void init()
    {
        servidor = preparar();
        QVERIFY(servidor);
    }
    // This runs after a failed test too. The pages are locals of the test functions, so they are
    // gone by the time the server is deleted.
    void cleanup() { delete servidor; }

    void aceitarAsRegras()
    {
        // The first reply says the rules are not accepted, the second that they are. The page is
        // expected to read them again after accepting rather than trust its own POST, which the
        // count of two at the end confirms.
        servidor->quandoSequencia("GET", ServidorForumTeste::kRegras,
            { ServidorForumTeste::regras(false, 7), ServidorForumTeste::regras(true, 7) });
        servidor->quando("POST", ServidorForumTeste::kAceitar, Resposta::json(200, {}));
        bool disabledAntes = false, habilitado = false, desabilitadoDeNovo = false;
        QString regrasVistas;
        aoAbrirModal([&](QWidget* d) {
            QPushButton* aceitar = Telas::botao(d, QStringLiteral("Aceitar e entrar"));
            auto* caixa = d->findChild<QCheckBox*>();
            regrasVistas = d->findChild<QPlainTextEdit*>()->toPlainText();
            disabledAntes = !aceitar->isEnabled();
            // Ticking, unticking and ticking again shows that the button follows the box both
            // ways, and is not just enabled once and left so.
            caixa->setChecked(true);
            habilitado = aceitar->isEnabled();
            caixa->setChecked(false);
            desabilitadoDeNovo = !aceitar->isEnabled();
            caixa->setChecked(true);
            aceitar->click();
        });
        auto pagina = abrir(*servidor);
        QVERIFY(disabledAntes && habilitado && desabilitadoDeNovo);
        QCOMPARE(regrasVistas, QStringLiteral("Regras versão 7"));
        const QList<Pedido> aceites = servidor->pedidosPara(ServidorForumTeste::kAceitar);
        QCOMPARE(aceites.size(), 1);
        // The version sent is the one in the rules that were shown, 7, so the server can tell
        // which text was accepted.
        QCOMPARE(aceites[0].json(), (QJsonObject { { "versao", 7 } }));
        QCOMPARE(servidor->pedidosPara(ServidorForumTeste::kRegras).size(), 2);
    }

    void regrasNovasOferecidasDeNovo()
    {
        // The replies follow the story: version 1 is shown, its acceptance is refused with 409
        // because version 2 is out, version 2 is shown and accepted, and the last read confirms
        // it.
        servidor->quandoSequencia("GET", ServidorForumTeste::kRegras,
            { ServidorForumTeste::regras(false, 1), ServidorForumTeste::regras(false, 2),
                ServidorForumTeste::regras(true, 2) });
        servidor->quandoSequencia("POST", ServidorForumTeste::kAceitar,
            { ServidorApiTeste::erro(409, "versao_desatualizada"), Resposta::json(200, {}) });
        QStringList vistas;
        const auto aceitar = [&vistas](QWidget* d) {
            vistas << d->findChild<QPlainTextEdit*>()->toPlainText();
            d->findChild<QCheckBox*>()->setChecked(true);
            Telas::botao(d, QStringLiteral("Aceitar e entrar"))->click();
        };
        // Accepting the first dialog is what leads to the second, so the handler for the second
        // has to be armed before that click.
        aoAbrirModal([&](QWidget* d) {
            aoAbrirModal(aceitar, 10000, d);
            aceitar(d);
        });
        auto pagina = abrir(*servidor);
        QCOMPARE(vistas, (QStringList { "Regras versão 1", "Regras versão 2" }));
        const QList<Pedido> aceites = servidor->pedidosPara(ServidorForumTeste::kAceitar);
        QCOMPARE(aceites.size(), 2);
        // The second acceptance has to carry the new version; sending 1 again would only be
        // refused again.
        QCOMPARE(aceites[1].json().value("versao").toInt(), 2);
        QVERIFY(caixasVistas().join('\n').startsWith(
            QStringLiteral("Regras do grupo | As regras do grupo foram")));
    }

    void paginaFecha_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("caixa"); // title of the box shown, empty: none
        QTest::newRow("not now") << "agora nao"
                                 << "";
        QTest::newRow("rules unreadable") << "regras falham"
                                          << "Grupo de Discussões";
        QTest::newRow("acceptance refused") << "aceite falha"
                                            << "Regras do grupo";
    }
    void paginaFecha()
    {
        QFETCH(QString, caso);
        QFETCH(QString, caixa);
        // When the rules cannot be read there is no dialog to answer, so none is armed in this
        // branch. The other two cases show the same dialog and differ only in the button pressed.
        if (caso == QLatin1String("regras falham")) {
            servidor->quando("GET", ServidorForumTeste::kRegras, ServidorApiTeste::erro(500, QString()));
        } else {
            servidor->quando("GET", ServidorForumTeste::kRegras, ServidorForumTeste::regras(false, 1));
            servidor->quando(
                "POST", ServidorForumTeste::kAceitar, ServidorApiTeste::erro(400, "payload_invalido"));
            const bool aceitar = caso == QLatin1String("aceite falha");
            aoAbrirModal([aceitar](QWidget* d) {
                d->findChild<QCheckBox*>()->setChecked(true);
                Telas::botao(d, aceitar ? QStringLiteral("Aceitar e entrar") : QStringLiteral("Agora não"))
                    ->click();
            });
        }
        // The page is built by hand here because the spy has to be connected before show() starts
        // the loading; a close request sent earlier would be missed.
        ForumView pagina;
        QSignalSpy fechar(&pagina, &ForumView::solicitarFechar);
        pagina.show();
        QVERIFY(fechar.wait(5000));
        // The checks below are for things that must not happen, so a short wait gives a stray
        // request or box time to turn up.
        QTest::qWait(50);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.isEmpty() ? QString() : caixas.first().titulo, caixa);
        // Until the rules are accepted the page must not ask for groups or topics.
        QVERIFY(servidor->pedidosPara(ServidorForumTeste::kGrupos).isEmpty());
        QVERIFY(servidor->pedidosPara(ServidorForumTeste::kAssuntos).isEmpty());
    }

    void areasEPapeis()
    {
        // The role comes from these fields: a moderator with three open reports and two pending
        // invitations. The category name holds tags that must appear as written.
        roteirizar(*servidor,
            { { "categoria_nome", "Psicologia <i>clínica</i>" }, { "moderador", true },
                { "denuncias_abertas", 3 }, { "grupos", QJsonObject { { "convites_pendentes", 2 } } } });
        auto pagina = abrir(*servidor);
        QVERIFY(rotulo(pagina.get(), QStringLiteral("Grupo de Discussões · Psicologia <i>clínica</i>")));
        auto* combo = pagina->findChild<QComboBox*>();
        QCOMPARE(itensCombo(combo),
            (QStringList { "🌐 Geral (todos os profissionais)",
                "👥 <b>Supervisão</b>  (2 novas)  · administrador", "👥 Leituras  (1 nova)" }));
        QVERIFY(botoesVisiveis(pagina.get()).contains(QStringLiteral("📨 Convites de grupo (2)")));
        QLabel* papel
            = rotulo(pagina.get(), QStringLiteral("🛡️ Moderador · <b>3 denúncia(s) aberta(s)</b>"));
        QVERIFY(papel);
        // This label is rich text on purpose, as its own <b> has to take effect; the category
        // above is matched with its tags still visible.
        QCOMPARE(papel->textFormat(), Qt::RichText);
        auto* ocultos = pagina->findChild<QCheckBox*>();
        QVERIFY(ocultos->isVisibleTo(pagina.get()));
        QPushButton* gerenciar = Telas::botao(pagina.get(), QStringLiteral("Gerenciar grupo"));
        // There is no group to manage in the general area. The button is enabled later for g2,
        // which this user does not administer, so it does not depend on the role.
        QVERIFY(!gerenciar->isEnabled());
        QCOMPARE(consultasDeAssuntos().last(), (Itens { { "pagina", "1" } }));

        // A group the moderator does not administer: no banner, no hidden topics.
        combo->setCurrentIndex(2);
        // The numbers given to esperar are totals since the test began: one list came from opening
        // the page, so the first change of area makes two.
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 2));
        QVERIFY(!papel->isVisibleTo(pagina.get()));
        QVERIFY(!ocultos->isVisibleTo(pagina.get()));
        QVERIFY(gerenciar->isEnabled());
        QCOMPARE(consultasDeAssuntos().last(),
            (Itens { { "pagina", "1" }, { "escopo", "grupo" }, { "grupo_id", "g2" } }));

        // The administered group: its banner and the hidden topics, asked for when ticked.
        combo->setCurrentIndex(1);
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 3));
        QVERIFY(rotulo(pagina.get(), QStringLiteral("🛡️ Administrador deste grupo")));
        // The box for hidden topics has to come back unticked, so that they are not asked for
        // until the user does so in this area.
        QVERIFY(ocultos->isVisibleTo(pagina.get()) && !ocultos->isChecked());
        ocultos->setChecked(true);
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 4));
        // Ticking the box reloads page 1 and adds incluir_ocultos, while the group stays in the
        // query.
        QCOMPARE(consultasDeAssuntos().last(),
            (Itens { { "pagina", "1" }, { "incluir_ocultos", "1" }, { "escopo", "grupo" },
                { "grupo_id", "g1" } }));
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void gruposFalhamEmSilencio()
    {
        // The general area does not depend on the group list, so a failure there costs only the
        // groups: the chooser keeps one item, the invitations button stays hidden and no box
        // interrupts the user.
        servidor->quando("GET", ServidorForumTeste::kGrupos, ServidorApiTeste::erro(500, QString()));
        auto pagina = abrir(*servidor);
        QCOMPARE(itensCombo(pagina->findChild<QComboBox*>()),
            (QStringList { "🌐 Geral (todos os profissionais)" }));
        QVERIFY(!Telas::botao(pagina.get(), QStringLiteral("📨 Convites de grupo (0)"))
                     ->isVisibleTo(pagina.get()));
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // A block code turns writing off with its text, as text, until a reply
    // says writing is allowed again; the rules code leads back to the rules.
    void bloqueioDeEscrita()
    {
        // Only the first list is refused; the second reply is a normal list, which is what has to
        // lift the block.
        servidor->quandoSequencia("GET", ServidorForumTeste::kAssuntos,
            { ServidorApiTeste::erro(403, "suspenso", { { "detalhes", "<b>até 10/01</b>" } }),
                assuntos({ assunto("t1", "Primeiro") }) });
        auto pagina = abrir(*servidor);
        QPushButton* novo = Telas::botao(pagina.get(), QStringLiteral("+ Novo assunto"));
        QVERIFY(!novo->isEnabled());
        // Qt shows a tooltip as rich text when it looks like HTML, so the server's text has to be
        // escaped there. The label below is set to plain text instead and so holds the same text
        // unescaped.
        QVERIFY(novo->toolTip().contains(QStringLiteral("&lt;b&gt;até 10/01&lt;/b&gt;")));
        QLabel* bloqueio = nullptr;
        for (QLabel* l : pagina->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("<b>até 10/01</b>")))
                bloqueio = l;
        QVERIFY(bloqueio && bloqueio->isVisibleTo(pagina.get()));
        QCOMPARE(bloqueio->textFormat(), Qt::PlainText);
        const QStringList caixas = caixasVistas();
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas[0].startsWith(QStringLiteral("Grupo de Discussões | ")));

        QLineEdit* busca = campoBusca(pagina.get());
        // Return in the empty search field just reloads the list, which is the easy way to get the
        // next scripted reply.
        QTest::keyClick(busca, Qt::Key_Return);
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 2));
        QVERIFY(novo->isEnabled());
        QVERIFY(novo->toolTip().isEmpty());
        QVERIFY(!bloqueio->isVisibleTo(pagina.get()));

        // From here on every list is refused because of the rules. The second read of the rules
        // shows that the page went back to them; the first was made on opening.
        servidor->quando(
            "GET", ServidorForumTeste::kAssuntos, ServidorApiTeste::erro(403, "regras_nao_aceitas"));
        QTest::keyClick(busca, Qt::Key_Return);
        QVERIFY(esperar(*servidor, ServidorForumTeste::kRegras, 2));
    }

    void listaPaginada()
    {
        // The answer depends on the page asked for, taken from the first item of the query, so
        // pagina has to stay the first parameter. Only page 1 gets the extra marks, and the total
        // is 3 for all of them.
        servidor->quandoTratar("GET", ServidorForumTeste::kAssuntos, [](const Pedido& p) {
            const int n = ServidorForumTeste::consulta(p).value(0).second.toInt();
            const QJsonObject extra = n == 1 ? QJsonObject { { "nao_lidas", 1 }, { "seguindo", true },
                { "moderacao", QJsonObject { { "oculto", true } } }, { "total_mensagens", 1 } }
                                             : QJsonObject();
            return assuntos(
                { assunto(QStringLiteral("t%1").arg(n), QStringLiteral("Página %1").arg(n), extra) }, n, 3);
        });
        auto pagina = abrir(*servidor);
        auto* lista = pagina->findChild<QListWidget*>();
        QPushButton* mais = Telas::botao(pagina.get(), QStringLiteral("Mais assuntos..."));
        QCOMPARE(itensLista(lista), (QStringList { "[OCULTO] ★ Página 1  (1 nova)\nAna · 1 mensagem · " }));
        // Bold stands for unread and the disabled text colour for hidden; this topic is both, so
        // it has to show both at once.
        QVERIFY(lista->item(0)->font().bold());
        QCOMPARE(lista->item(0)->foreground().color(),
            pagina->palette().color(QPalette::Disabled, QPalette::Text));
        QVERIFY(lista->item(0)->toolTip().contains(QStringLiteral("Aberto por Ana (CRP 06/1)")));
        QVERIFY(mais->isVisibleTo(pagina.get()));
        // The button stays while pages are left: visible after 1 and 2 of 3, gone after 3. The new
        // topics are added below the old ones, hence three items at the end.
        mais->click();
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 2));
        QVERIFY(mais->isVisibleTo(pagina.get()));
        mais->click();
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 3));
        QCOMPARE(lista->count(), 3);
        QCOMPARE(lista->item(2)->text(), QStringLiteral("Página 3\nAna · 2 mensagens · "));
        QVERIFY(!lista->item(2)->font().bold());
        QVERIFY(!mais->isVisibleTo(pagina.get()));
        QCOMPARE(consultasDeAssuntos().last(), (Itens { { "pagina", "3" } }));
    }

    void busca_data()
    {
        QTest::addColumn<QString>("termo");
        QTest::addColumn<bool>("pede");
        QTest::addColumn<QString>("enviada"); // the "busca" item, empty: none
        QTest::newRow("two letters") << "ab" << false << "";
        // Blanks are trimmed before the length is looked at, so "   " counts as no search: the
        // list is asked for again without busca. "ab" is a real term but under three letters, so
        // no request goes out.
        QTest::newRow("blanks only") << "   " << true << "";
        QTest::newRow("accents and blanks") << " saúde mental & cia " << true << "saúde mental & cia";
    }
    void busca()
    {
        QFETCH(QString, termo);
        QFETCH(bool, pede);
        QFETCH(QString, enviada);
        servidor->quando("GET", ServidorForumTeste::kAssuntos, assuntos({}));
        auto pagina = abrir(*servidor);
        auto* lista = pagina->findChild<QListWidget*>();
        QCOMPARE(itensLista(lista), (QStringList { "Nenhum assunto ainda. Que tal abrir o primeiro?" }));
        // The notice is a list item without flags, so it cannot be selected and opened as if it
        // were a topic.
        QCOMPARE(lista->item(0)->flags(), Qt::NoItemFlags);
        QLineEdit* campo = campoBusca(pagina.get());
        digitar(campo, termo);
        QTest::keyClick(campo, Qt::Key_Return);
        // One row expects no request at all, so there is nothing to wait for and a fixed pause has
        // to do. The counts that follow include the list loaded on opening.
        QTest::qWait(150);
        QCOMPARE(consultasDeAssuntos().size(), pede ? 2 : 1);
        if (!pede) {
            QCOMPARE(caixasVistas(), (QStringList { "Buscar | Digite pelo menos 3 letras para buscar." }));
            return;
        }
        const Itens esperado = enviada.isEmpty() ? Itens { { "pagina", "1" } }
                                                 : Itens { { "pagina", "1" }, { "busca", enviada } };
        QCOMPARE(consultasDeAssuntos().last(), esperado);
        if (enviada.isEmpty())
            return;
        QCOMPARE(itensLista(lista), (QStringList { "Nenhum assunto encontrado para essa busca." }));
        // Clearing the field ends the search.
        campo->clear();
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 3));
        QCOMPARE(consultasDeAssuntos().last(), (Itens { { "pagina", "1" } }));
    }

    void novoAssunto_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QJsonObject>("corpo");
        // The area is the index in the chooser: 0 is general and 2 is group g2. Only a group adds
        // escopo and grupo_id; in the general area the two keys must be absent, since the whole
        // body is compared.
        QTest::newRow("general") << 0
                                 << QJsonObject { { "titulo", "Sono <b>infantil</b>" },
                                        { "texto", "Como 😀" } };
        QTest::newRow("group") << 2
                               << QJsonObject { { "titulo", "Sono <b>infantil</b>" }, { "texto", "Como 😀" },
                                      { "escopo", "grupo" }, { "grupo_id", "g2" } };
    }
    void novoAssunto()
    {
        QFETCH(int, area);
        QFETCH(QJsonObject, corpo);
        // The id holds a slash so that the path built from it is tested: it has to go out as
        // t%2F9, as a bare slash would split it into two path segments.
        servidor->quando("POST", ServidorForumTeste::kAssuntos,
            Resposta::json(201, { { "assunto", QJsonObject { { "id", "t/9" } } } }));
        auto pagina = abrir(*servidor);
        if (area) {
            pagina->findChild<QComboBox*>()->setCurrentIndex(area);
            QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 2));
        }
        // The blanks and line breaks around the title and the text are to be trimmed, while the
        // tags and the emoji inside have to arrive unchanged.
        publicarAoAbrir(QStringLiteral("  Sono <b>infantil</b> "), QStringLiteral("\n Como 😀 \n"));
        Telas::botao(pagina.get(), QStringLiteral("+ Novo assunto"))->click();
        // This request shows that the page opens the new topic by the id in the reply, without
        // waiting for the user to pick it in the list.
        QVERIFY(esperar(*servidor, QStringLiteral("/v1/forum/assuntos/t%2F9/mensagens"), 1));
        QList<Pedido> posts;
        for (const Pedido& p : servidor->pedidosPara(ServidorForumTeste::kAssuntos))
            if (p.metodo == "POST")
                posts << p;
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].json(), corpo);
        QVERIFY(servidor->pedidosPara(QStringLiteral("/v1/forum/assuntos/t%2F9/mensagens"))[0]
                    .consulta.isEmpty());
    }

    // A refused topic keeps what was typed for the next try in its area; an
    // area change drops it, and a published topic leaves nothing behind.
    void recusaGuardaOTexto()
    {
        // The first attempt is refused and the second accepted, so one test sees both the text
        // being kept and the text being dropped.
        servidor->quandoSequencia("POST", ServidorForumTeste::kAssuntos,
            { ServidorApiTeste::erro(400, "payload_invalido"),
                Resposta::json(201, { { "assunto", QJsonObject { { "id", "t9" } } } }) });
        auto pagina = abrir(*servidor);
        QPushButton* novo = Telas::botao(pagina.get(), QStringLiteral("+ Novo assunto"));
        publicarAoAbrir(QStringLiteral("Título"), QStringLiteral("Texto longo"));
        novo->click();
        // The click returns when the dialog closes, perhaps before the refusal has arrived.
        // Waiting for its box makes sure the page has dealt with it before the dialog is opened
        // again.
        QVERIFY(QTest::qWaitFor([] { return !Caixa::mostradas().isEmpty(); }, 5000));

        QString textoVisto;
        publicarAoAbrir(QStringLiteral("Título"), QStringLiteral("Texto longo"), true,
            QStringLiteral("Título"), &textoVisto);
        novo->click();
        QVERIFY(esperar(*servidor, caminhoMensagens("t9"), 1));
        QCOMPARE(textoVisto, QStringLiteral("Texto longo"));

        // The starting "x" makes the last check mean something: the string can be empty only if
        // the handler ran and found both fields empty.
        QString depois = QStringLiteral("x");
        aoAbrirModal([&depois](QWidget* d) {
            depois = d->findChild<QLineEdit*>()->text() + d->findChild<QPlainTextEdit*>()->toPlainText();
            qobject_cast<QDialog*>(d)->reject();
        });
        novo->click();
        QVERIFY(depois.isEmpty());
    }

    // The attachments of a refused topic come back with it; changing the
    // area deletes them on the server, as a cancel would.
    void anexosDoTopicoRecusado()
    {
        servidor->aceitarUploads(ServidorForumTeste::kAnexosForum);
        servidor->quando(
            "POST", ServidorForumTeste::kAssuntos, ServidorApiTeste::erro(400, "payload_invalido"));
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("laudo.pdf"));
        {
            // The inner block closes the file, which writes its content to disk before the page
            // reads it for the upload.
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("%PDF-1.4 x") > 0);
        }
        auto pagina = abrir(*servidor);
        QPushButton* novo = Telas::botao(pagina.get(), QStringLiteral("+ Novo assunto"));
        aoAbrirModal([&](QWidget* d) {
            // Both answers are queued before the click that needs them, in the order of the
            // questions: first the button in the box, then the file to pick.
            Caixa::responder(QStringLiteral("Escolher arquivos"));
            Caixa::responder(arquivo);
            Telas::botao(d, QStringLiteral("📎 Anexar"))->click();
            (void)QTest::qWaitFor(
                [&] { return !servidor->pedidosPara(ServidorForumTeste::kAnexosForum).isEmpty(); }, 5000);
            // The wait above ends when the upload request has arrived, not when its reply has been
            // handled. This pause lets the dialog receive the attachment's id before the topic is
            // published.
            QTest::qWait(100);
            d->findChild<QLineEdit*>()->setText(QStringLiteral("Com anexo"));
            d->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("Veja"));
            Telas::botao(d, QStringLiteral("Publicar"))->click();
        });
        novo->click();
        QVERIFY(QTest::qWaitFor(
            [this] { return pedidosCom("POST", ServidorForumTeste::kAssuntos).size() == 1; }, 5000));
        QTest::qWait(100);
        // The topic refers to the upload by the id the server gave it, a1, and not by the file
        // name.
        QCOMPARE(pedidosCom("POST", ServidorForumTeste::kAssuntos)[0].json().value("anexos").toArray(),
            (QJsonArray { "a1" }));

        QStringList chips;
        // Nothing is typed this time: a second POST can go out only if the title and the text came
        // back along with the attachment. It is refused again, so the attachment is still pending
        // when the area changes.
        aoAbrirModal([&chips](QWidget* d) {
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->text().startsWith(QStringLiteral("📎 ")))
                    chips << l->text();
            Telas::botao(d, QStringLiteral("Publicar"))->click();
        });
        novo->click();
        QVERIFY(QTest::qWaitFor(
            [this] { return pedidosCom("POST", ServidorForumTeste::kAssuntos).size() == 2; }, 5000));
        QCOMPARE(chips.size(), 1);
        QVERIFY(chips[0].startsWith(QStringLiteral("📎 laudo.pdf")));
        QTest::qWait(100);

        // The kept draft belongs to the area it was written in, so moving to group g1 drops it and
        // its upload has to be removed from the server.
        pagina->findChild<QComboBox*>()->setCurrentIndex(1);
        QVERIFY(esperar(*servidor, QStringLiteral("/v1/forum/anexos/a1"), 1));
        QCOMPARE(
            servidor->pedidosPara(QStringLiteral("/v1/forum/anexos/a1"))[0].metodo, QByteArray("DELETE"));
    }

    // After "Gerenciar grupo": a group no longer available sends the page to
    // the general area; a normal close keeps the group and its open topic.
    void gerenciarGrupo_data()
    {
        QTest::addColumn<bool>("indisponivel");
        QTest::newRow("unavailable") << true;
        QTest::newRow("closed normally") << false;
    }
    void gerenciarGrupo()
    {
        QFETCH(bool, indisponivel);
        const QString caminhoGrupo = ServidorForumTeste::kGrupos + QStringLiteral("/g1");
        servidor->quando("GET", caminhoGrupo,
            indisponivel ? ServidorApiTeste::erro(404, "grupo_nao_encontrado")
                         : Resposta::json(200, {}, 3000));
        // The topic is opened inside the group first, because what the test looks at afterwards is
        // whether that open topic survives.
        servidor->quando("GET", caminhoMensagens("t1"), mensagens(assunto("t1", "Do grupo"), {}));
        auto pagina = abrir(*servidor);
        auto* combo = pagina->findChild<QComboBox*>();
        combo->setCurrentIndex(1);
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 2));
        pagina->findChild<QListWidget*>()->setCurrentRow(0);
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 1));
        QVERIFY(mostrado(pagina.get(), QStringLiteral("Do grupo")));
        // Only a group that can be read leads to a dialog to close, so nothing is armed for the
        // 404 case.
        if (!indisponivel)
            aoAbrirModal([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
        // The count is taken just before the click and one more request is awaited, so the test
        // does not depend on how often the groups were read before. Both endings have to refresh
        // them.
        const int grupos = int(servidor->pedidosPara(ServidorForumTeste::kGrupos).size());
        Telas::botao(pagina.get(), QStringLiteral("Gerenciar grupo"))->click();
        QVERIFY(esperar(*servidor, ServidorForumTeste::kGrupos, grupos + 1));
        QTest::qWait(100);
        QCOMPARE(combo->currentIndex(), indisponivel ? 0 : 1);
        // The two rows are opposites: a group that is gone takes its topic off the screen and
        // brings back the hint to choose one, while a normal close leaves both the area and the
        // topic alone.
        QCOMPARE(mostrado(pagina.get(), QStringLiteral("Do grupo")), !indisponivel);
        if (indisponivel)
            QVERIFY(mostrado(pagina.get(), QStringLiteral("Escolha um assunto na lista ao lado")));
    }

    void seguir()
    {
        servidor->quando("GET", caminhoMensagens("t1"), mensagens(assunto("t1", "Primeiro"), {}));
        // The address for following is that of the messages with the last part changed, so both
        // stay tied to the same topic id.
        servidor->quando("POST", caminhoMensagens("t1").replace("/mensagens", "/seguir"),
            Resposta::json(200, { { "seguindo", true } }));
        auto pagina = abrir(*servidor);
        auto* lista = pagina->findChild<QListWidget*>();
        lista->setCurrentRow(0);
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 1));
        QPushButton* seguir = Telas::botao(pagina.get(), QStringLiteral("☆ Seguir"));
        QVERIFY(seguir && seguir->isVisibleTo(pagina.get()));
        // The list has been loaded already, so the reload caused by the click is recognised as one
        // more than this count.
        const int listas = int(servidor->pedidosPara(ServidorForumTeste::kAssuntos).size());
        seguir->click();
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, listas + 1));
        // The same button is checked again rather than looked up, as its text changes with the
        // seguindo value of the reply.
        QCOMPARE(seguir->text(), QStringLiteral("★ Seguindo"));
        // The list reloads with the open topic marked, which does not reopen it.
        QCOMPARE(lista->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("t1"));
        // Marking the row again after the reload could pass for the user picking the topic. Still
        // having just one request for its messages shows that it did not.
        QCOMPARE(servidor->pedidosPara(caminhoMensagens("t1")).size(), 1);
    }
};

ORVELA_TESTE_MAIN(TesteForumView)
#include "tst_forumview.moc"
