// The group windows against the loopback stand-in, offscreen, every box
// answered in advance: the name-and-description dialog, creating a group,
// "Gerenciar grupo" with its table, button rules and actions, and the
// invitations window with its notifier.
#include "support/AmbienteTeste.h"
#include "support/CaixasVistas.h"
#include "support/Digitar.h"
#include "support/Modal.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorForumTeste.h"
#include "support/Telas.h"

#include "community/ConvitesGrupoDialog.h"
#include "community/GrupoDialog.h"
#include "community/GruposForum.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;

namespace {

// Path of group "g1": the answers are registered under it and the requests are filtered by it, so
// it must match the id that the dialogs here are opened with.
const QString kGrupo = QStringLiteral("/v1/forum/grupos/g1");

// The line of `w` that shows `texto` (a name line draws it as plain text,
// whatever it holds); null when none does.
RotuloNome* linhaDeNome(QWidget* w, const QString& texto)
{
    // Searches the whole child tree and returns the first match, comparing with the text the line
    // holds rather than with what is painted, which may be elided.
    for (RotuloNome* l : w->findChildren<RotuloNome*>())
        if (l->texto() == texto)
            return l;
    return nullptr;
}

// One entry of the "membros" array. Both dates are always present and differ, so a table cell
// tells which of the two was picked: 05/03/2025 for joining, 01/02/2025 for the invitation.
QJsonObject membro(const QString& nome, const QString& status, const QString& papel = "membro",
    bool criador = false, const QString& idSistema = "ABCDEF123456")
{
    return { { "nome", nome }, { "crp", "06/1" }, { "id_sistema", idSistema }, { "papel", papel },
        { "criador", criador }, { "status", status }, { "entrou_em", "2025-03-05T17:30:00.000Z" },
        { "convidado_em", "2025-02-01T12:00:00.000Z" } };
}

// The order matters: the tests address these entries by row number (1 is Bruno, 2 is Carla, and so
// on), so add new ones at the end and extend the expected table. Bruno's id holds slashes and dots
// to exercise path encoding. Gil lacks the registration, role and id, and his date cannot be
// parsed.
const QJsonArray kMembros {
    membro("Ana <i>Criadora</i>", "ativo", "administrador", true, "CRIADOR00001"),
    membro("Bruno", "ativo", "membro", false, "BRUNO/../X"),
    membro("Carla", "convidado", "membro", false, "CARLA0000001"),
    membro("Davi", "recusado"),
    membro("Eva", "ativo", "administrador", false, "EVA000000001"),
    membro("Fábio", "pausado"),
    QJsonObject { { "nome", "Gil" }, { "status", "ativo" }, { "entrou_em", "ontem" } },
};

// Builds the answer to a group load, always with the seven entries of kMembros. Keys in `extra`
// are added or replace the defaults, since insert() overwrites: passing "nome" swaps the name
// below.
Resposta grupo(const QString& papel, const QJsonObject& extra = {})
{
    // The name carries markup on purpose: a label that rendered it as rich text would no longer
    // match the literal text the tests look for.
    QJsonObject g { { "id", "g1" }, { "nome", "<b>Supervisão</b> TCC" }, { "meu_papel", papel } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        g.insert(it.key(), it.value());
    return Resposta::json(200, { { "grupo", g }, { "membros", kMembros } });
}

// Fills the name-and-description dialog when it opens and presses "Salvar";
// with `depoisCancelar`, presses "Cancelar" right after (the dialog stayed
// open) and lets the typed text go.
void preencherDados(const QString& nome, const QString& descricao, bool depoisCancelar = false)
{
    // Must be armed before the dialog opens, because the call that opens it does not return until
    // it closes. The captures are copies, as the handler runs after this function has returned and
    // its reference parameters may be gone.
    aoAbrirModal([=](QWidget* d) {
        auto* campo = d->findChild<QLineEdit*>();
        // The field can open already filled, as when editing; without clearing, the typed name
        // would be mixed with the old one.
        campo->clear();
        digitar(campo, nome);
        d->findChild<QPlainTextEdit*>()->setPlainText(descricao);
        Telas::botao(d, QStringLiteral("Salvar"))->click();
        // An accepted "Salvar" has already hidden the dialog, so this part runs only after a
        // refusal. The Yes is queued before the click because "Cancelar" asks about the typed
        // text, and without a way out the modal call would never return.
        if (depoisCancelar && d->isVisible()) {
            Caixa::responder(QMessageBox::Yes);
            Telas::botao(d, QStringLiteral("Cancelar"))->click();
        }
    });
}

} // namespace

// Each test function, and each data row of one, runs between its own init() and cleanup(), so
// request counts and indexes start from zero every time.
class TesteGrupos : public QObject {
    Q_OBJECT

    ServidorForumTeste* servidor = nullptr;
    // Used by the group creation tests only; GrupoDialog is built from the group's id alone.
    QNetworkAccessManager* nam = nullptr;

    // Opens the window for g1 with `r` as the answer to its load; the caller owns the result. A
    // timeout only warns, because QVERIFY returns without a value on failure and so does not fit a
    // function that returns a pointer.
    GrupoDialog* abrirGrupo(const Resposta& r)
    {
        // Comes before the constructor, since building the dialog is enough to start the load. The
        // wait below needs both conditions: before the request goes out there is no open request
        // either.
        servidor->quando("GET", kGrupo, r);
        auto* d = new GrupoDialog(QStringLiteral("g1"));
        d->show();
        // Its first load asked for and dealt with.
        if (!QTest::qWaitFor(
                [this, d] { return !servidor->pedidosPara(kGrupo).isEmpty() && !pedidoAberto(d); },
                PrazosTeste::kLongoMs))
            qWarning("the group's first load was not answered");
        return d;
    }

    // The requests other than loads of the group, in order of arrival. The whole path is compared,
    // so kGrupo + "/membros/..." stays in the list, while a PATCH to kGrupo itself is dropped
    // along with the loads.
    QList<Pedido> pedidosExceto(const QString& caminho)
    {
        QList<Pedido> r;
        for (const Pedido& p : servidor->pedidos())
            if (p.caminho != caminho)
                r << p;
        return r;
    }

private Q_SLOTS:
    // Clears session state and the recorded boxes, then starts a fresh server, so that neither
    // prepared answers nor counted requests reach the next row.
    void init()
    {
        Sessao::detalhe::zerar();
        Caixa::limpar();
        servidor = new ServidorForumTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-grupos"));
        nam = new QNetworkAccessManager;
    }
    // Also runs when a check has ended the test early. Windows held by unique_ptr in a test are
    // already destroyed by then, and the network manager goes before the server it talks to.
    void cleanup()
    {
        delete nam;
        delete servidor;
    }

    void pedirDados_data()
    {
        // A row with a non-empty `aviso` expects a refusal, and then its last two columns are not
        // read.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("aviso"); // empty: saved
        QTest::addColumn<QString>("nomeSalvo");
        QTest::addColumn<QString>("descricaoSalva");
        QTest::newRow("trimmed") << "  Supervisão  "
                                 << "\n  casos difíceis \n"
                                 << ""
                                 << "Supervisão"
                                 << "casos difíceis";
        QTest::newRow("only blanks") << "   "
                                     << "x"
                                     << "Informe o nome do grupo."
                                     << ""
                                     << "";
        // The limit is inclusive: 500 characters are saved and 501 are refused.
        QTest::newRow("500 characters") << "G" << QString(500, 'd') << ""
                                        << "G" << QString(500, 'd');
        QTest::newRow("501 characters")
            << "G" << QString(501, 'd') << "A descrição pode ter até 500 caracteres."
            << ""
            << "";
        // One space, 499 letters and a line break make 501 characters. Trimmed first, they would
        // be 499 and pass, so this row pins the count to the text as typed.
        QTest::newRow("blanks count before trimming") << "G"
                                                      << " " + QString(499, 'd') + "\n"
                                                      << "A descrição pode ter até 500 caracteres."
                                                      << ""
                                                      << "";
    }
    void pedirDados()
    {
        QFETCH(QString, nome);
        QFETCH(QString, descricao);
        QFETCH(QString, aviso);
        QFETCH(QString, nomeSalvo);
        QFETCH(QString, descricaoSalva);
        // Non-empty starting values show two things: the typed text replaces them on success, and
        // a refused dialog leaves the caller's strings untouched.
        QString n = QStringLiteral("antes");
        QString d = QStringLiteral("antes d");
        // Asks for the cancel step as well, so the refused rows can end; the accepted rows skip it
        // because their dialog is already hidden.
        preencherDados(nome, descricao, true);
        const bool salvou = GruposForum::pedirDadosDoGrupo(nullptr, QStringLiteral("Editar grupo"), &n, &d);
        QCOMPARE(salvou, aviso.isEmpty());
        if (salvou) {
            QCOMPARE(n, nomeSalvo);
            QCOMPARE(d, descricaoSalva);
            QVERIFY(Caixa::mostradas().isEmpty());
        } else {
            QCOMPARE(n, QStringLiteral("antes"));
            QCOMPARE(d, QStringLiteral("antes d"));
            // Two boxes in this order: the warning from "Salvar", then the question from
            // "Cancelar", raised because the fields differ from what they opened with.
            QCOMPARE(caixasVistas(),
                QStringList({ "Editar grupo | " + aviso, "Editar grupo | Descartar as alterações?" }));
        }
    }

    // Leaving with typed text asks first; leaving untouched does not.
    void cancelarPerguntaAntesDeDescartar_data()
    {
        QTest::addColumn<bool>("digitar");
        QTest::addColumn<QStringList>("caixas");
        QTest::newRow("untouched") << false << QStringList();
        QTest::newRow("typed") << true
                               << QStringList({ "Criar grupo | Descartar as alterações?",
                                      "Criar grupo | Descartar as alterações?" });
    }
    void cancelarPerguntaAntesDeDescartar()
    {
        QFETCH(bool, digitar);
        QFETCH(QStringList, caixas);
        // Shared rather than captured by value, since the handler works on copies and the result
        // has to be read here after the dialog has closed.
        auto continuouAberto = std::make_shared<bool>(false);
        aoAbrirModal([=](QWidget* d) {
            // The fetched bool hides the helper of the same name, hence the leading :: on the
            // call.
            if (digitar)
                ::digitar(d->findChild<QLineEdit*>(), QStringLiteral("Supervisão"));
            // Answers are used up in order: No keeps the dialog open after "Cancelar", then Yes
            // lets Escape close it. The untouched row asks nothing and uses neither.
            Caixa::responder(QMessageBox::No);
            Caixa::responder(QMessageBox::Yes);
            Telas::botao(d, QStringLiteral("Cancelar"))->click();
            *continuouAberto = d->isVisible();
            // Escape has to ask the same question as the button, which is why the typed row
            // expects it twice. In the untouched row the dialog is already closed and must not get
            // the key.
            if (d->isVisible())
                QTest::keyClick(d, Qt::Key_Escape);
        });
        QString nome, descricao;
        QVERIFY(!GruposForum::pedirDadosDoGrupo(nullptr, QStringLiteral("Criar grupo"), &nome, &descricao));
        QCOMPARE(*continuouAberto, digitar);
        QCOMPARE(caixasVistas(), caixas);
        // Drops the answers the untouched row left in the queue.
        Caixa::limpar();
    }

    void criarGrupo_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<bool>("criou");
        // An empty description is left out of the request body instead of being sent as an empty
        // string. QJsonObject keeps its keys sorted, so "descricao" comes before "nome" in the
        // expected bytes.
        QTest::newRow("without description")
            << "" << Resposta::json(201, { { "grupo", QJsonObject { { "id", "g9" } } } })
            << QByteArray(R"({"nome":"TCC"})")
            << "Criar grupo | Grupo criado! Você é o administrador.\n\nEm \"Gerenciar grupo\", convide os "
               "colegas pelo "
               "ID Sistema deles."
            << true;
        // An empty `caixa` means the boxes are not compared for this row. It also shows that 200
        // counts as a creation just like 201.
        QTest::newRow("with description")
            << "sobre" << Resposta::json(200, { { "grupo", QJsonObject { { "id", "g9" } } } })
            << QByteArray(R"({"descricao":"sobre","nome":"TCC"})") << "" << true;
        QTest::newRow("limit")
            << "" << ServidorApiTeste::erro(403, "limite_de_grupos_criados")
            << QByteArray(R"({"nome":"TCC"})")
            << "Criar grupo | Você já criou o máximo de 5 grupos. Encerre algum para criar outro." << false;
    }
    void criarGrupo()
    {
        QFETCH(QString, descricao);
        QFETCH(Resposta, resposta);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, caixa);
        QFETCH(bool, criou);
        servidor->quando("POST", ServidorForumTeste::kGrupos, resposta);
        QWidget pagina;
        // Held by shared pointers copied into the callback, which runs only once the answer has
        // arrived, after criarGrupo() has returned.
        auto criado = std::make_shared<QJsonObject>();
        auto vezes = std::make_shared<int>(0);
        preencherDados(QStringLiteral("TCC"), descricao);
        GruposForum::criarGrupo(&pagina, nam, [criado, vezes](const QJsonObject& g) {
            *criado = g;
            ++*vezes;
        });
        QVERIFY(servidor->esperarPedidos(1));
        QCOMPARE(servidor->pedidos()[0].corpo, corpo);
        // Waiting for the answer to be dealt with is what makes a count of zero meaningful in the
        // refused row; checked earlier, the callback could simply not have run yet.
        QVERIFY(QTest::qWaitFor([this] { return !pedidoAberto(nam); }, PrazosTeste::kLongoMs));
        QCOMPARE(*vezes, criou ? 1 : 0);
        if (criou)
            QCOMPARE(criado->value("id").toString(), QStringLiteral("g9"));
        if (!caixa.isEmpty())
            QCOMPARE(caixasVistas(), QStringList({ caixa }));
    }

    // The table as an administrator sees it, with server text kept as text.
    void tabelaDoAdministrador()
    {
        std::unique_ptr<GrupoDialog> d(abrirGrupo(grupo("administrador")));
        QVERIFY(linhaDeNome(d.get(), QStringLiteral("👥 <b>Supervisão</b> TCC")));
        QVERIFY(linhaDeNome(d.get(), QStringLiteral("(sem descrição)")));
        auto* t = d->findChild<QTableWidget*>();
        QCOMPARE(t->rowCount(), kMembros.size());
        // Column 4 holds the ID Sistema, which an administrator sees and a plain member does not.
        QVERIFY(!t->isColumnHidden(4));
        // Active members show the day they joined, the others the day they were invited. A status
        // the window does not know appears as sent ("pausado"), a missing role reads "Membro", and
        // a date that cannot be parsed ("ontem") becomes "-".
        const QList<QStringList> esperado {
            { "Ana <i>Criadora</i>", "06/1", "Administrador (criador)", "Ativo", "CRIADOR00001",
                "05/03/2025" },
            { "Bruno", "06/1", "Membro", "Ativo", "BRUNO/../X", "05/03/2025" },
            { "Carla", "06/1", "Membro", "Convite pendente", "CARLA0000001", "01/02/2025" },
            { "Davi", "06/1", "Membro", "Recusou o convite", "ABCDEF123456", "01/02/2025" },
            { "Eva", "06/1", "Administrador", "Ativo", "EVA000000001", "05/03/2025" },
            { "Fábio", "06/1", "Membro", "pausado", "ABCDEF123456", "01/02/2025" },
            { "Gil", "", "Membro", "Ativo", "", "-" },
        };
        const QColor cinza = d->palette().color(QPalette::Disabled, QPalette::WindowText);
        for (int l = 0; l < esperado.size(); ++l) {
            for (int c = 0; c < 6; ++c) {
                QCOMPARE(t->item(l, c)->text(), esperado[l][c]);
                // Davi, who refused, and Fábio, whose status is unknown, are greyed across all six
                // columns; Carla's pending invitation is not.
                const bool apagada = l == 3 || l == 5;
                // The brush style is checked too, because an item with no foreground set returns a
                // default brush that has a colour but no style; comparing colours alone could take
                // it for a greyed one.
                QCOMPARE(t->item(l, c)->foreground().color() == cinza
                        && t->item(l, c)->foreground().style() != Qt::NoBrush,
                    apagada);
            }
        }
        for (const char* b : { "Convidar...", "Remover", "Tornar administrador", "Editar nome e descrição",
                 "Encerrar grupo", "Sair do grupo", "Fechar" })
            QVERIFY2(Telas::botao(d.get(), QString::fromUtf8(b))->isVisible(), b);
    }

    // A name and a description of a megabyte each cost what short ones do:
    // both are cut as they come in and elided to the window's width, the
    // whole of what is kept in the tool tip.
    void nomeEDescricaoDeUmMegabyte()
    {
        // 1 << 20 is 1,048,576 letters after the prefix.
        const QString nome = QStringLiteral("Grupo ") + QString(1 << 20, QLatin1Char('n'));
        const QString descricao = QString(1 << 20, QLatin1Char('d'));
        std::unique_ptr<GrupoDialog> d(
            abrirGrupo(grupo("membro", { { "nome", nome }, { "descricao", descricao } })));
        // Showing and grabbing the window forces layout and painting, so the widths and the elided
        // text checked below are final.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->grab();
        const QList<RotuloNome*> linhas = d->findChildren<RotuloNome*>();
        QCOMPARE(linhas.size(), 2);
        // The prefix is added after the name is cut, so the accessible name is the icon plus
        // exactly what cortar() keeps.
        QCOMPARE(linhas[0]->accessibleName(), QStringLiteral("👥 ") + RotuloNome::cortar(nome));
        QCOMPARE(linhas[1]->accessibleName(), RotuloNome::cortar(descricao));
        for (RotuloNome* l : linhas) {
            QVERIFY(l->texto().endsWith(QChar(0x2026)));
            QVERIFY(l->width() <= d->width());
        }
        // The frame must fit the screen as well: a long text may not stretch the window.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(d->frameGeometry()));
    }

    // A member's name of a megabyte shows cut to what any name from outside
    // shows, its start as sent: the table costs what a short one does.
    void membroDeNomeEnorme()
    {
        const QString nome = QStringLiteral("Ana ") + QString(1 << 20, QLatin1Char('a'));
        QJsonArray membros { membro(nome, "ativo", "administrador", true) };
        // Written out by hand because grupo() always sends kMembros, and this table needs a single
        // row.
        servidor->quando("GET", kGrupo,
            Resposta::json(200,
                { { "grupo",
                      QJsonObject { { "id", "g1" }, { "nome", "G" }, { "meu_papel", "administrador" } } },
                    { "membros", membros } }));
        std::unique_ptr<GrupoDialog> d(new GrupoDialog(QStringLiteral("g1")));
        d->show();
        auto* t = d->findChild<QTableWidget*>();
        QTRY_COMPARE(t->rowCount(), 1);
        const QString mostrado = t->item(0, 0)->text();
        // The ellipsis counts towards kMaximo, so the kept part of the name is shorter than the
        // limit.
        QVERIFY(mostrado.size() <= RotuloNome::kMaximo);
        QVERIFY(mostrado.startsWith(QStringLiteral("Ana aaa")));
        QVERIFY(mostrado.endsWith(QStringLiteral("…")));
    }

    void membroComum()
    {
        std::unique_ptr<GrupoDialog> d(
            abrirGrupo(grupo("membro", { { "descricao", "<script>x</script>" } })));
        QVERIFY(linhaDeNome(d.get(), QStringLiteral("<script>x</script>")));
        QVERIFY(d->findChild<QTableWidget*>()->isColumnHidden(4));
        // A child of a hidden window is never visible, so these checks would pass on a closed
        // dialog; the two positive ones after the loop prove that the window is up.
        for (const char* b :
            { "Convidar...", "Remover", "Tornar administrador", "Editar nome e descrição", "Encerrar grupo" })
            QVERIFY2(!Telas::botao(d.get(), QString::fromUtf8(b))->isVisible(), b);
        QVERIFY(Telas::botao(d.get(), QStringLiteral("Sair do grupo"))->isVisible());
        QVERIFY(Telas::botao(d.get(), QStringLiteral("Fechar"))->isVisible());
    }

    // Who may do what, row by row (-1: nothing selected).
    void regrasDosBotoes_data()
    {
        QTest::addColumn<int>("linha");
        QTest::addColumn<QString>("textoRemover");
        QTest::addColumn<bool>("remover");
        QTest::addColumn<bool>("administrador");
        // Row numbers refer to kMembros. `textoRemover` is the label expected on the one button
        // that both removes members and cancels invitations.
        QTest::newRow("nothing selected") << -1 << "Remover" << false << false;
        QTest::newRow("creator") << 0 << "Remover" << false << false;
        QTest::newRow("plain member") << 1 << "Remover" << true << true;
        // Someone who has not accepted yet can have the invitation withdrawn but cannot be
        // promoted.
        QTest::newRow("pending invitation") << 2 << "Cancelar convite" << true << false;
        QTest::newRow("refused") << 3 << "Remover" << false << false;
        QTest::newRow("administrator") << 4 << "Remover" << true << false;
        QTest::newRow("unknown status") << 5 << "Remover" << false << false;
        // Gil is active and would otherwise get both actions, but without an id there is nobody to
        // name in the request path.
        QTest::newRow("no ID Sistema") << 6 << "Remover" << false << false;
    }
    void regrasDosBotoes()
    {
        QFETCH(int, linha);
        QFETCH(QString, textoRemover);
        QFETCH(bool, remover);
        QFETCH(bool, administrador);
        std::unique_ptr<GrupoDialog> d(abrirGrupo(grupo("administrador")));
        auto* t = d->findChild<QTableWidget*>();
        if (linha >= 0)
            t->selectRow(linha);
        // The button is looked up by its label, so a wrong label fails here as a null pointer.
        auto* r = Telas::botao(d.get(), textoRemover);
        QVERIFY(r);
        QCOMPARE(r->isEnabled(), remover);
        QCOMPARE(Telas::botao(d.get(), QStringLiteral("Tornar administrador"))->isEnabled(), administrador);
        QVERIFY(Telas::botao(d.get(), QStringLiteral("Convidar..."))->isEnabled());
        // Calls the actions directly, past the disabled buttons: with no row selected they must
        // return without a box or a request, leaving only the initial load on the server.
        if (linha < 0) {
            d->removerOuCancelar();
            d->tornarAdministrador();
            QTest::qWait(50);
            QVERIFY(Caixa::mostradas().isEmpty());
            QCOMPARE(servidor->pedidos().size(), 1);
        }
    }

    // Each confirmed action: the question, the request with its encoded path, the reload.
    void acoes_data()
    {
        QTest::addColumn<int>("linha");
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("caminho");
        // The id "BRUNO/../X" must travel as one path segment: each slash becomes %2F, and the
        // dots between them stay as they are.
        QTest::newRow("remove")
            << 1 << "remover"
            << "Remover do grupo | Remover Bruno do grupo?\n\nEle(a) perde o acesso na hora, "
               "inclusive às próprias mensagens, que continuam no grupo."
            << QByteArray("DELETE") << kGrupo + "/membros/BRUNO%2F..%2FX";
        // The same action takes another path for a pending invitation: /convites/ instead of
        // /membros/.
        QTest::newRow("cancel invitation") << 2 << "remover"
                                           << "Cancelar convite | Cancelar o convite de Carla?"
                                           << QByteArray("DELETE") << kGrupo + "/convites/CARLA0000001";
        QTest::newRow("make administrator")
            << 1 << "administrador"
            << "Tornar administrador | Tornar Bruno administrador(a) do grupo?\n\nAdministradores convidam, "
               "removem "
               "membros e moderam as mensagens do grupo."
            << QByteArray("POST") << kGrupo + "/membros/BRUNO%2F..%2FX/administrador";
    }
    void acoes()
    {
        QFETCH(int, linha);
        QFETCH(QString, acao);
        QFETCH(QString, pergunta);
        QFETCH(QByteArray, metodo);
        QFETCH(QString, caminho);
        // Every action is refused, so each row covers both the message and the reload that follows
        // a refusal. The pattern covers the paths below the group; the load itself is answered by
        // abrirGrupo().
        servidor->quandoTratar(metodo, kGrupo + "/*",
            [](const Pedido&) { return ServidorApiTeste::erro(409, "ja_e_administrador"); });
        std::unique_ptr<GrupoDialog> d(abrirGrupo(grupo("administrador")));
        d->findChild<QTableWidget*>()->selectRow(linha);
        // No: nothing is sent.
        Caixa::responder(QMessageBox::No);
        acao == "remover" ? d->removerOuCancelar() : d->tornarAdministrador();
        QCOMPARE(caixasVistas(), QStringList({ pergunta }));
        // Gives a request sent by mistake time to arrive before the count; the single one expected
        // is the initial load.
        QTest::qWait(50);
        QCOMPARE(servidor->pedidos().size(), 1);

        Caixa::responder(QMessageBox::Yes);
        acao == "remover" ? d->removerOuCancelar() : d->tornarAdministrador();
        QTRY_COMPARE(servidor->pedidosPara(kGrupo).size(), 2); // reloaded after the refusal
        const auto outros = pedidosExceto(kGrupo);
        QCOMPARE(outros.size(), 1);
        QCOMPARE(outros[0].metodo, metodo);
        QCOMPARE(outros[0].caminho, caminho);
        QVERIFY(outros[0].corpo.isEmpty());
        const QStringList vistos = caixasVistas();
        // Two and not three: reading the boxes after the No also emptied the list, so only the
        // second question and the refusal remain.
        QCOMPARE(vistos.size(), 2);
        QVERIFY(vistos[1].endsWith(" | Este membro já é administrador."));
        QVERIFY(d->isVisible());
    }

    void convidar_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<int>("cargas");
        // `cargas` counts loads of the group: 2 when the table is refreshed after the invitation,
        // 1 when a refusal leaves it as it was.
        QTest::newRow("sent") << Resposta::json(
            201, { { "convite", QJsonObject { { "nome", "<b>Rui</b>" } } } })
                              << "Convidar | Convite enviado para <b>Rui</b>." << 2;
        // An invitation that already existed is answered as a success; "ja_convidado" alone
        // changes the message, and the table still reloads.
        QTest::newRow("already pending") << Resposta::json(
            200, { { "convite", QJsonObject { { "nome", "Rui" } } }, { "ja_convidado", true } })
                                         << "Convidar | Rui já tinha um convite pendente." << 2;
        QTest::newRow("own id")
            << ServidorApiTeste::erro(400, "convite_para_si_mesmo")
            << "Convidar | Este ID Sistema é o seu. Informe o ID do profissional que você quer "
               "convidar."
            << 1;
    }
    void convidar()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, caixa);
        QFETCH(int, cargas);
        servidor->quando("POST", kGrupo + "/convites", resposta);
        std::unique_ptr<GrupoDialog> d(abrirGrupo(grupo("administrador")));
        aoAbrirModal(
            [](QWidget* m) {
                auto* campo = m->findChild<QLineEdit*>();
                // The dash is dropped while typing. Three characters are too few, so "Enviar
                // convite" shows a warning and the dialog stays open for another try.
                digitar(campo, QStringLiteral("abc-"));
                QCOMPARE(campo->text(), QStringLiteral("abc")); // letters and digits only
                Telas::botao(m, QStringLiteral("Enviar convite"))->click();
                QVERIFY(m->isVisible());
                // Typed after the "abc" already there: nine more characters reach the limit of 12,
                // and "xyz9" is dropped.
                digitar(campo, QStringLiteral("def123456xyz9"));
                QCOMPARE(campo->text(), QStringLiteral("abcdef123456"));
                Telas::botao(m, QStringLiteral("Enviar convite"))->click();
            },
            10000, d.get());
        d->convidar();
        QVERIFY(servidor->esperarPedidos(2));
        const auto p = pedidosExceto(kGrupo);
        QCOMPARE(p.size(), 1);
        // The field keeps the lower case as typed; the id is put in upper case only when sent.
        QCOMPARE(p[0].corpo, QByteArray(R"({"id_sistema":"ABCDEF123456"})"));
        QTRY_COMPARE(servidor->pedidosPara(kGrupo).size(), cargas);
        QTest::qWait(50);
        // Checked again after a pause, so that an extra reload would be noticed and not just a
        // missing one.
        QCOMPARE(servidor->pedidosPara(kGrupo).size(), cargas);
        QCOMPARE(caixasVistas(), QStringList({ "Convidar | O ID Sistema tem 12 caracteres.", caixa }));
    }

    void editarComDescricaoVazia()
    {
        servidor->quando("PATCH", kGrupo, Resposta::json(200, {}));
        std::unique_ptr<GrupoDialog> d(abrirGrupo(grupo("administrador", { { "descricao", "antiga" } })));
        // The dialog has to open with the current name and description as plain text. Only the
        // description is cleared, so the name goes back unchanged.
        aoAbrirModal(
            [](QWidget* m) {
                QCOMPARE(m->windowTitle(), QStringLiteral("Editar grupo"));
                QCOMPARE(m->findChild<QLineEdit*>()->text(), QStringLiteral("<b>Supervisão</b> TCC"));
                QCOMPARE(m->findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("antiga"));
                m->findChild<QPlainTextEdit*>()->clear();
                Telas::botao(m, QStringLiteral("Salvar"))->click();
            },
            10000, d.get());
        d->editar();
        // Three requests share this path: the first load, the PATCH and the reload. That is why
        // index 1 is the edit, and why pedidosExceto() is of no use here.
        QTRY_COMPARE(servidor->pedidosPara(kGrupo).size(), 3);
        const auto p = servidor->pedidosPara(kGrupo)[1];
        QCOMPARE(p.metodo, QByteArray("PATCH"));
        // An emptied description is sent as null, which removes the old one, whereas creating a
        // group leaves the key out.
        QCOMPARE(p.corpo, QByteArray(R"({"descricao":null,"nome":"<b>Supervisão</b> TCC"})"));
    }

    // Leaving and closing end the window; their refusals keep it open.
    void sairEEncerrar_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<bool>("indisponivel");
        QTest::newRow("leave") << "sair" << Resposta::json(200, {}) << "Sair do grupo | Você saiu do grupo."
                               << true;
        // Each optional field of the answer adds its own paragraph, the new administrator first
        // and the closing of the group last. The name's markup stays literal.
        QTest::newRow("leave, new administrator and closed")
            << "sair"
            << Resposta::json(200,
                   { { "novo_administrador", QJsonObject { { "nome", "<u>Eva</u>" } } },
                       { "grupo_encerrado", true } })
            << "Sair do grupo | Você saiu do grupo.\n\n<u>Eva</u> passou a ser o administrador.\n\nComo você "
               "era o "
               "último membro, o grupo foi encerrado."
            << true;
        // The body is not JSON, so the message falls back to the status code.
        QTest::newRow("leave refused") << "sair" << Resposta::texto(500, "falhou")
                                       << "Sair do grupo | Erro no servidor (código 500)." << false;
        QTest::newRow("close") << "encerrar" << Resposta::json(200, {})
                               << "Encerrar grupo | O grupo foi encerrado." << true;
        QTest::newRow("close refused")
            << "encerrar" << ServidorApiTeste::erro(403, "somente_administrador")
            << "Encerrar grupo | Só os administradores do grupo podem fazer isso." << false;
    }
    void sairEEncerrar()
    {
        QFETCH(QString, acao);
        QFETCH(Resposta, resposta);
        QFETCH(QString, caixa);
        QFETCH(bool, indisponivel);
        // `acao` doubles as the last segment of the path, "sair" or "encerrar".
        servidor->quando("POST", kGrupo + "/" + acao, resposta);
        std::unique_ptr<GrupoDialog> d(abrirGrupo(grupo("administrador")));
        Caixa::responder(QMessageBox::Yes);
        acao == "sair" ? d->sair() : d->encerrar();
        QTRY_COMPARE(servidor->pedidos().size(), 2);
        // The request reaching the server is not enough: the outcome box and the window's state
        // come only once the answer is handled.
        QVERIFY(QTest::qWaitFor([&d] { return !pedidoAberto(d.get()); }, PrazosTeste::kLongoMs));
        const QStringList vistos = caixasVistas();
        QCOMPARE(vistos.size(), 2); // the question, then the outcome
        QCOMPARE(vistos[1], caixa);
        // The flag is set exactly when the window closes itself, which tells the opener that the
        // group is gone for this user; a refusal leaves it false and the window open.
        QCOMPARE(d->grupoIndisponivel, indisponivel);
        QCOMPARE(d->isVisible(), !indisponivel);
        QCOMPARE(servidor->pedidosPara(kGrupo).size(), 1); // no reload either way
    }

    void cargaQueFalhaFecha_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("caixa");
        // Without a group there is nothing to show, so a failed load gives one message, sets the
        // flag and closes the window. The HTML body of the second row must not reach the box.
        QTest::newRow("gone")
            << ServidorApiTeste::erro(404, "grupo_nao_encontrado")
            << "Gerenciar grupo | Este grupo não existe mais, ou você não faz mais parte dele.";
        QTest::newRow("not JSON") << Resposta::texto(502, "<h1>gateway</h1>")
                                  << "Gerenciar grupo | Erro no servidor (código 502).";
    }
    void cargaQueFalhaFecha()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, caixa);
        std::unique_ptr<GrupoDialog> d(abrirGrupo(resposta));
        QTRY_VERIFY(d->grupoIndisponivel);
        QVERIFY(!d->isVisible());
        QCOMPARE(caixasVistas(), QStringList({ caixa }));
    }

    void grupoComIdEstranho()
    {
        // Matches any path, so the request is answered however the id gets encoded, and the check
        // below shows the path actually sent.
        servidor->quandoTratar("GET", "*", [](const Pedido&) { return Resposta::json(404, {}); });
        // Never shown: construction alone sends the load.
        GrupoDialog d(QStringLiteral("a/b?c"));
        QVERIFY(servidor->esperarPedidos(1));
        QCOMPARE(servidor->pedidos()[0].caminho, ServidorForumTeste::kGrupos + "/a%2Fb%3Fc");
        // An unencoded "?" would have cut the path and turned "c" into a query, so the query must
        // be empty.
        QCOMPARE(servidor->pedidos()[0].consulta, QString());
    }
};

// Supplies main(). The .moc include below it is needed because the Q_OBJECT class is declared in a
// source file, not in a header.
ORVELA_TESTE_MAIN(TesteGrupos)
#include "tst_grupos.moc"
