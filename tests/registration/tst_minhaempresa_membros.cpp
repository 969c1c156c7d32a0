// The company dialog's tabs "Profissionais" and "Convites recebidos" against
// the loopback stand-in: the members table, permissions, removing, inviting,
// leaving, answering invitations, ids with path characters, and replies of
// every wrong shape.
#include "EmpresaTeste.h"

#include "support/Digitar.h"
#include "support/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTableWidget>

using namespace EmpresaTeste;
using Resposta = ServidorHttpTeste::Resposta;
using S = ServidorEmpresaTeste;
// Lets a whole HTTP reply travel through QVariant, which QTest::addColumn<Resposta>() and
// QFETCH(Resposta, ...) both need. The macro has to stand outside any namespace and before the
// first data table that uses the type.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Fourteen bare digits, as the replies carry them. The invitations table is expected to show this
// value as 11.222.333/0001-81.
const QString kCnpj = QStringLiteral("11222333000181");

QJsonObject empresaViva()
{
    return S::empresa("Clínica Viva", "Viva Ltda", kCnpj);
}

// A full company reply in which the user is the owner. The two flags are the user's own
// permissions, issuing invoices (true) and receiving PIX (false), and are separate from the flags
// inside each member's row.
QJsonObject dono(const QJsonArray& membros)
{
    return S::resposta(empresaViva(), "dono", true, false, membros);
}

// The user's own row. It carries kMeuId, which is how the dialog can tell it from the others and
// mark it "(você)"; both permissions are on.
QJsonObject eu()
{
    return S::membro(kMeuId, "Ana", "dono", "ativo", true, true);
}

QTableWidget* membros(MinhaEmpresaDialog* d)
{
    return d->findChild<QTableWidget*>(QStringLiteral("membros"));
}
QTableWidget* convites(MinhaEmpresaDialog* d)
{
    return d->findChild<QTableWidget*>(QStringLiteral("convites"));
}
// The box sits inside a container widget in the cell, so it is searched among the container's
// descendants. A cell without a widget gives nullptr, and the tests use the result unchecked, so
// ask only for columns 4 and 5 of a row that exists.
QCheckBox* caixaDe(QTableWidget* t, int linha, int coluna)
{
    QWidget* w = t->cellWidget(linha, coluna);
    return w ? w->findChild<QCheckBox*>() : nullptr;
}
QString celula(QTableWidget* t, int linha, int coluna)
{
    QTableWidgetItem* i = t->item(linha, coluna);
    return i ? i->text() : QStringLiteral("<none>");
}
// One button carries two captions, "Remover" or "Cancelar convite", depending on the selected row.
// It is looked up by caption on every call, so the helper works in either state.
QPushButton* botaoRemover(MinhaEmpresaDialog* d)
{
    QPushButton* b = Telas::botao(d, "Remover");
    return b ? b : Telas::botao(d, "Cancelar convite");
}

} // namespace

// Each test opens a real dialog against a local server pair, acts on its widgets, and then checks
// three things: the requests the server recorded, the message boxes recorded as "title | text",
// and what the tables show afterwards. Replies for an action must be set before the click that
// triggers it. Most tests come as a pair, where the _data function supplies rows and the function
// of the same name runs once for each row with a new server pair and dialog.
class TesteMinhaEmpresaMembros : public QObject {
    Q_OBJECT

    std::unique_ptr<Servidores> srv;
    // Declared after srv, so that even the implicit destruction, which runs in reverse order, ends
    // the dialog before the servers it talks to.
    std::unique_ptr<MinhaEmpresaDialog> dialogo;

    MinhaEmpresaDialog* abrir(const QJsonObject& carga) { return abrir(Resposta::json(200, carga)); }
    // The requests of the first load are forgotten.
    MinhaEmpresaDialog* abrir(const Resposta& carga)
    {
        // The namespace has to be spelled out, because the member functions named abrir hide the
        // free function. Once the recorded requests are cleared, every later count starts at zero,
        // so esperarRecargas(1) means the first reload after opening.
        MinhaEmpresaDialog* d = EmpresaTeste::abrir(srv.get(), &dialogo, carga);
        srv->api->limparPedidos();
        return d;
    }
    // Waits until `n` GET "/v1/empresa" (reloads) arrived and were shown.
    bool esperarRecargas(int n)
    {
        // The count is cumulative since requests were last cleared, and a larger count passes too,
        // so tests that need an exact number compare quantos() afterwards. An arrived request does
        // not mean the reply has been shown, hence the second wait for the load to finish.
        return esperar([this, n] { return srv->quantos("GET", S::kEmpresa) >= n; })
            && esperarCarga(dialogo.get());
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so no canned reply or recorded request
    // carries over. If it fails, Qt Test skips that test's body.
    void init() { QVERIFY(comecar(&srv)); }
    void cleanup()
    {
        // The dialog goes first, while its servers still exist; the shared clean-up runs last,
        // when neither is left.
        dialogo.reset();
        srv.reset();
        terminar();
    }

    void donoSozinho()
    {
        MinhaEmpresaDialog* d = abrir(dono({ eu() }));
        QTableWidget* t = membros(d);
        QCOMPARE(t->columnCount(), 7);
        QStringList titulos;
        for (int c = 0; c < 7; ++c)
            titulos << t->horizontalHeaderItem(c)->text();
        QCOMPARE(titulos,
            (QStringList {
                "Nome", "ID Sistema", "Papel", "Situação", "Emitir NF", "Receber PIX", "Convidado em" }));
        QCOMPARE(t->horizontalHeaderItem(4)->toolTip(),
            QStringLiteral("Pode emitir nota fiscal em nome da empresa"));
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(celula(t, 0, 0), QStringLiteral("Ana (você)"));
        // The id is kept as user data on the item in column 0, apart from the text, which here has
        // "(você)" added to the name.
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole).toString(), kMeuId);
        QCOMPARE(celula(t, 0, 2), QStringLiteral("Responsável"));
        QCOMPARE(celula(t, 0, 3), QStringLiteral("Ativo"));
        QCOMPARE(celula(t, 0, 6), QStringLiteral("04/03/2026"));
        QVERIFY(caixaDe(t, 0, 4)->isEnabled() && caixaDe(t, 0, 4)->isChecked());
        QVERIFY(caixaDe(t, 0, 5)->isEnabled());
        // Disabled with nothing selected, and still disabled below once the user's own row is
        // selected. Owners do not remove themselves here; leaving has its own button, "Sair da
        // empresa".
        QVERIFY(!botaoRemover(d)->isEnabled());
        t->selectRow(0);
        QCOMPARE(botaoRemover(d)->text(), QStringLiteral("Remover"));
        QVERIFY(!botaoRemover(d)->isEnabled());
        // isHidden() tells whether the widget itself was hidden. isVisible() would also be false
        // for a button on a tab page that is not the current one, so it could not be used here.
        QVERIFY(!Telas::botao(d, "Convidar profissional")->isHidden());
        QVERIFY(!Telas::botao(d, "Sair da empresa")->isHidden());
        QCOMPARE(d->findChildren<QLabel*>().size() > 0, true);
        // Ticking boxes from a reply must not look like a user's click. If it did, each load would
        // send a PATCH for every member.
        QVERIFY(srv->api->pedidos().isEmpty()); // filling the boxes sent nothing
    }

    void linhaPorSituacao_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("vigente");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<bool>("botaoAtivo");
        QTest::newRow("active") << "ativo"
                                << "Ativo" << true << "Remover" << true;
        QTest::newRow("pending invitation") << "convidado"
                                            << "Convite pendente" << true << "Cancelar convite" << true;
        QTest::newRow("refused") << "recusado"
                                 << "Recusou o convite" << false << "Remover" << false;
        QTest::newRow("removed") << "removido"
                                 << "Removido" << false << "Remover" << false;
        // A state the dialog does not know is shown as the server wrote it and treated like an
        // ended membership: boxes disabled, row greyed, button off.
        QTest::newRow("unknown state") << "suspenso"
                                       << "suspenso" << false << "Remover" << false;
    }
    void linhaPorSituacao()
    {
        QFETCH(QString, status);
        QFETCH(QString, situacao);
        QFETCH(bool, vigente);
        QFETCH(QString, botao);
        QFETCH(bool, botaoAtivo);
        // Bruno may not issue invoices (false) but may receive PIX (true). The second flag lets
        // the test see that a disabled box still shows its stored value.
        MinhaEmpresaDialog* d
            = abrir(dono({ eu(), S::membro("OUTRO0000002", "Bruno", "profissional", status, false, true) }));
        QTableWidget* t = membros(d);
        QCOMPARE(celula(t, 1, 0), QStringLiteral("Bruno"));
        QCOMPARE(celula(t, 1, 2), QStringLiteral("Profissional"));
        QCOMPARE(celula(t, 1, 3), situacao);
        QCOMPARE(caixaDe(t, 1, 4)->isEnabled(), vigente);
        QCOMPARE(caixaDe(t, 1, 5)->isChecked(), true);
        const QColor apagado = d->palette().color(QPalette::Disabled, QPalette::Text);
        // Compares two booleans, so it checks both directions: an ended membership must have the
        // disabled text colour, and a current one must not.
        QCOMPARE(t->item(1, 0)->foreground().color() == apagado, !vigente);
        t->selectRow(1);
        QCOMPARE(botaoRemover(d)->text(), botao);
        QCOMPARE(botaoRemover(d)->isEnabled(), botaoAtivo);
        // Without a selection the button must fall back to its neutral caption. In the pending row
        // it read "Cancelar convite" a moment earlier, and that text must not stay behind.
        t->clearSelection();
        QCOMPARE(botaoRemover(d)->text(), QStringLiteral("Remover"));
        QVERIFY(!botaoRemover(d)->isEnabled());
    }

    // Without the mouse: Tab reaches a member's box, and the space bar ticks it.
    void permissaoPeloTeclado()
    {
        MinhaEmpresaDialog* d
            = abrir(dono({ eu(), S::membro("OUTRO0000002", "Bruno", "profissional", "ativo") }));
        srv->api->quandoMembro("PATCH", Resposta::json(200, {}));
        // Index 1 is the members tab. It has to be the current page, since a widget on a hidden
        // page cannot take keyboard focus.
        abas(d)->setCurrentIndex(1);
        d->activateWindow();
        // QApplication::focusWidget() reports a widget only while one of the application's windows
        // is active, so the loop below has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(d));
        membros(d)->setFocus();
        QCheckBox* alvo = caixaDe(membros(d), 1, 4);
        // Every Tab goes to whichever widget has the focus at that moment, as with a real
        // keyboard. The limit of 12 presses turns an unreachable box into a failed comparison
        // instead of an endless loop.
        for (int i = 0; i < 12 && QApplication::focusWidget() != alvo; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), alvo);
        QTest::keyClick(alvo, Qt::Key_Space);
        QVERIFY(srv->api->esperarPedidos(1));
        // The box started unticked, so one press of the space bar sends true. The body is compared
        // byte by byte: it may name only the permission that changed, not the other one.
        QCOMPARE(srv->api->pedidos()[0].corpo, QByteArray("{\"pode_emitir_nf\":true}"));
    }

    // A click on a box sends one key; a refusal is shown and the reload puts the box back.
    void permissao_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QStringList>("vistas");
        QTest::addColumn<int>("recargas");
        QTest::newRow("accepted") << Resposta::json(200, {}) << QStringList() << 0;
        QTest::newRow("refused") << ServidorApiTeste::erro(403,
            "somente_dono") << QStringList { "Permissões | Só o responsável pela empresa pode fazer isso." }
                                 << 1;
    }
    void permissao()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QStringList, vistas);
        QFETCH(int, recargas);
        MinhaEmpresaDialog* d
            = abrir(dono({ eu(), S::membro("OUTRO0000002", "Bruno", "profissional", "ativo", false, true) }));
        srv->api->quandoMembro("PATCH", resposta);
        // Bruno's PIX box starts ticked, so the click unticks it and the PATCH carries false. If
        // accepted, it stays unticked with no reload. If refused, one reload brings the server's
        // unchanged true back and the box is ticked again, which is why the last check expects
        // recargas > 0.
        caixaDe(membros(d), 1, 5)->click();
        QVERIFY(srv->api->esperarPedidos(1));
        if (recargas)
            QVERIFY(esperarRecargas(recargas));
        // Leaves time for a second PATCH or an unwanted reload to arrive, so that the exact counts
        // below would catch it.
        QTest::qWait(50);
        const auto pedidos = srv->api->pedidosDe("PATCH", S::kMembros);
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos[0].caminho, S::kMembros + "OUTRO0000002");
        QCOMPARE(pedidos[0].corpo, QByteArray("{\"pode_receber_pix\":false}"));
        QCOMPARE(caixas(), vistas);
        QCOMPARE(srv->quantos("GET", S::kEmpresa), recargas);
        QCOMPARE(caixaDe(membros(d), 1, 5)->isChecked(), recargas > 0);
    }

    void removerOuCancelar_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QStringList>("vistas");
        QTest::newRow("cancel a pending invitation")
            << "convidado" << Resposta::json(200, {}) << QStringList();
        QTest::newRow("remove, refused")
            << "ativo" << ServidorApiTeste::erro(404, "membro_nao_encontrado")
            << QStringList { "Profissionais | Este profissional não faz parte da empresa." };
    }
    void removerOuCancelar()
    {
        QFETCH(QString, status);
        QFETCH(Resposta, resposta);
        QFETCH(QStringList, vistas);
        // The name contains markup on purpose. The question must show "<b>" literally, so its
        // format is checked to be plain text further down.
        MinhaEmpresaDialog* d
            = abrir(dono({ eu(), S::membro("OUTRO0000002", "Bruno <b>", "profissional", status) }));
        srv->api->quandoMembro("DELETE", resposta);
        membros(d)->selectRow(1);
        // First round: the answer is No, and no request may leave. The same button is clicked
        // again later with Yes.
        Caixa::responder(QMessageBox::No);
        botaoRemover(d)->click();
        QTest::qWait(50);
        QVERIFY(srv->api->pedidos().isEmpty());
        // value(0) gives an empty record when no box was shown, so the comparisons fail with a
        // readable message instead of reading past the end of the list.
        const Caixa::Registro pergunta = Caixa::mostradas().value(0);
        if (status == QLatin1String("convidado")) {
            QCOMPARE(pergunta.titulo, QStringLiteral("Cancelar convite"));
            QCOMPARE(pergunta.texto, QStringLiteral("Cancelar o convite de Bruno <b>?"));
        } else {
            QCOMPARE(pergunta.titulo, QStringLiteral("Remover profissional"));
            QVERIFY(pergunta.texto.startsWith(
                "Remover Bruno <b> da empresa?\n\nEle(a) perde as permissões na hora."));
        }
        QCOMPARE(pergunta.formato, Qt::PlainText);

        Caixa::responder(QMessageBox::Yes);
        botaoRemover(d)->click();
        // The reload is expected after the 404 as well, since a refusal of this kind means the
        // table on screen is out of date.
        QVERIFY(esperarRecargas(1)); // success or not
        const auto pedidos = srv->api->pedidosDe("DELETE", S::kMembros);
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos[0].caminho, S::kMembros + "OUTRO0000002");
        QCOMPARE(pedidos[0].corpo, QByteArray());
        QStringList depois = caixas();
        // The first entry is the confirmation question, already checked above. What is left is the
        // outcome: nothing after a success, one message after a refusal.
        depois.removeFirst();
        QCOMPARE(depois, vistas);
    }

    // Ids taken from replies go out as one encoded path segment, or not at all.
    void idsComCaracteresDeCaminho_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caminho"); // empty: refused, nothing sent
        // Slashes become %2F while dots stay as they are. With no bare slash left, the server sees
        // a single odd member id and not a route to another resource.
        QTest::newRow("slash and dots") << "../../sessao/fechar"
                                        << "..%2F..%2Fsessao%2Ffechar";
        QTest::newRow("query, fragment, percent") << "a?b#c%d"
                                                  << "a%3Fb%23c%25d";
        // Percent-encoding cannot help here: dots are not encoded, so ".." would still be read as
        // the parent path. An empty id, the next row, would address the members collection itself.
        // Both must be refused before sending.
        QTest::newRow("two dots") << ".."
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void idsComCaracteresDeCaminho()
    {
        QFETCH(QString, id);
        QFETCH(QString, caminho);
        MinhaEmpresaDialog* d = abrir(dono({ eu(), S::membro(id, "Bruno", "profissional", "ativo") }));
        srv->api->quandoMembro("PATCH", Resposta::json(200, {}));
        srv->api->quandoMembro("DELETE", Resposta::json(200, {}));
        // Exercises both member requests with the same id: this click causes the PATCH, and the
        // confirmed removal below causes the DELETE, without waiting for the first reply.
        caixaDe(membros(d), 1, 4)->click();
        membros(d)->selectRow(1);
        Caixa::responder(QMessageBox::Yes);
        botaoRemover(d)->click();
        QVERIFY(esperarRespostas(d));
        QStringList caminhos;
        for (const auto& p : srv->api->pedidos()) {
            // Reloads are left out, because a removal triggers one and only the paths that contain
            // the id matter here.
            if (p.metodo != "GET")
                caminhos << QString::fromLatin1(p.metodo) + ' ' + p.caminho;
        }
        caminhos.sort(); // two requests, two connections: any order
        if (caminho.isEmpty()) {
            QCOMPARE(caminhos, QStringList());
            // The confirmation question is in the list too, so the test looks for each message
            // with contains() and does not compare the whole list. The two messages share their
            // text but not their title, which shows that both actions were refused separately.
            const QStringList vistas = caixas();
            QVERIFY2(
                vistas.contains("Permissões | O ID Sistema deste profissional, como veio do servidor, não é "
                                "válido. Nada foi enviado."),
                qPrintable(vistas.join('\n')));
            QVERIFY(
                vistas.contains("Profissionais | O ID Sistema deste profissional, como veio do servidor, não "
                                "é válido. Nada foi enviado."));
        } else {
            QCOMPARE(caminhos,
                (QStringList { "DELETE " + S::kMembros + caminho, "PATCH " + S::kMembros + caminho }));
        }
    }

    void convidar_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("enviado"); // empty: nothing sent
        QTest::addColumn<QStringList>("vistas");
        QTest::addColumn<int>("recargas");
        // The length is checked in the dialog itself: eleven characters bring a message, send
        // nothing and leave the invitation window open.
        QTest::newRow("eleven characters")
            << "abcdef12345" << Resposta::json(200, {}) << ""
            << QStringList { "ID Sistema | O ID Sistema tem 12 caracteres." } << 0;
        QTest::newRow("twelve in lower case, sent in upper case")
            << "abcdef123456"
            << Resposta::json(201, { { "convite", QJsonObject { { "nome", "Bruno <b>" } } } })
            << "ABCDEF123456"
            << QStringList { "Convidar profissional | Convite enviado para Bruno <b>.\nO convite aparece "
                             "quando o "
                             "sistema dele for aberto." }
            << 1;
        // A 200 with ja_convidado set is still a success, but its text says that nothing changed.
        // The name comes from the reply, as the user typed only an id.
        QTest::newRow("already invited")
            << "ABCDEF123456"
            << Resposta::json(
                   200, { { "convite", QJsonObject { { "nome", "Bruno" } } }, { "ja_convidado", true } })
            << "ABCDEF123456"
            << QStringList { "Convidar profissional | Bruno já tinha um convite pendente. Nada foi "
                             "alterado." }
            << 1;
        QTest::newRow("refused, no reload")
            << "ABCDEF123456" << ServidorApiTeste::erro(429, "muitos_convites") << "ABCDEF123456"
            << QStringList { "Convidar profissional | Muitas tentativas em pouco tempo. Aguarde alguns "
                             "minutos e tente de novo." }
            << 0;
        // Only the letters get through the field: from this input "abcdefgh" remains, 8
        // characters, so the length message appears. The emoji takes two UTF-16 units, and neither
        // half may be left behind.
        QTest::newRow("path characters and emoji are not typed")
            << "ab/c?d#\U0001F600efgh" << Resposta::json(200, {}) << ""
            << QStringList { "ID Sistema | O ID Sistema tem 12 caracteres." } << 0;
    }
    void convidar()
    {
        QFETCH(QString, digitado);
        QFETCH(Resposta, resposta);
        QFETCH(QString, enviado);
        QFETCH(QStringList, vistas);
        QFETCH(int, recargas);
        MinhaEmpresaDialog* d = abrir(dono({ eu() }));
        srv->api->quando("POST", S::kConvites, resposta);
        // Shared because the callback holds its own copy of the pointer; the value it writes is
        // read here after the modal window has closed.
        auto ficouAberto = std::make_shared<bool>(false);
        // Registered before the click on "Convidar profissional", since that click runs the modal
        // dialog and returns only when it closes. Everything done inside the window has to happen
        // in this callback.
        aoAbrirModal([digitado, enviado, ficouAberto](QWidget* w) {
            auto* convite = qobject_cast<QDialog*>(w);
            QCOMPARE(convite->windowTitle(), QStringLiteral("Convidar profissional"));
            QLineEdit* id = convite->findChild<QLineEdit*>();
            QCOMPARE(id->placeholderText(), QStringLiteral("12 caracteres"));
            digitar(id, digitado);
            const auto caixas = convite->findChildren<QCheckBox*>();
            QCOMPARE(caixas.size(), 2);
            // Only the second box is ticked. The request must then carry pode_emitir_nf false and
            // pode_receber_pix true, which would show if the two boxes were swapped.
            caixas[1]->setChecked(true);
            Telas::botao(convite, "Enviar convite")->click();
            *ficouAberto = convite->isVisible();
            // After a local refusal the window is still open and has to be cancelled, or the modal
            // loop would not end and the test would hang.
            if (*ficouAberto)
                Telas::botao(convite, "Cancelar")->click();
        });
        Telas::botao(d, "Convidar profissional")->click();
        // The window stays open exactly in the rows where nothing is sent. A refusal by the
        // server, such as the 429, comes after it has closed.
        QCOMPARE(*ficouAberto, enviado.isEmpty());
        if (recargas)
            QVERIFY(esperarRecargas(recargas));
        else
            QVERIFY(esperarRespostas(d));
        const auto pedidos = srv->api->pedidosDe("POST", S::kConvites);
        if (enviado.isEmpty()) {
            QVERIFY(pedidos.isEmpty());
        } else {
            QCOMPARE(pedidos.size(), 1);
            // Compared as parsed JSON, so the order of the keys does not matter, but a missing or
            // extra key does.
            QCOMPARE(pedidos[0].json(),
                (QJsonObject {
                    { "id_sistema", enviado }, { "pode_emitir_nf", false }, { "pode_receber_pix", true } }));
        }
        QCOMPARE(caixas(), vistas);
        QCOMPARE(srv->quantos("GET", S::kEmpresa), recargas);
    }

    void sair_data()
    {
        QTest::addColumn<QString>("papel");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<int>("recargas");
        QTest::newRow("associate") << "profissional" << Resposta::json(200, {})
                                   << "Sair da empresa | Você saiu da empresa." << 1;
        QTest::newRow("owner alone, company closed")
            << "dono" << Resposta::json(200, { { "empresa_encerrada", true } })
            << "Sair da empresa | Você saiu, e a empresa foi encerrada." << 1;
        // The server refuses, so the membership is unchanged: no reload, and the header must still
        // name the company.
        QTest::newRow("owner with active members")
            << "dono" << ServidorApiTeste::erro(409, "dono_nao_pode_sair")
            << "Sair da empresa | O responsável não pode sair enquanto houver outros profissionais ativos na "
               "empresa.\n\nRemova os outros profissionais primeiro."
            << 0;
    }
    void sair()
    {
        QFETCH(QString, papel);
        QFETCH(Resposta, resposta);
        QFETCH(QString, resultado);
        QFETCH(int, recargas);
        MinhaEmpresaDialog* d = abrir(S::resposta(empresaViva(), papel, false, true, { eu() }));
        srv->api->quandoMembro("DELETE", resposta);
        // Replaces the company reply after the dialog has opened. The first load showed the
        // company; a reload now says there is none, so the header text tells whether a reload took
        // place.
        srv->api->quandoEmpresa(Resposta::json(200, S::semEmpresa()));
        Caixa::responder(QMessageBox::Yes);
        Telas::botao(d, "Sair da empresa")->click();
        if (recargas)
            QVERIFY(esperarRecargas(recargas));
        else
            QVERIFY(esperarRespostas(d));
        const QList<Caixa::Registro> vistas = Caixa::mostradas();
        // Exactly two boxes: the confirmation question, then the outcome.
        QCOMPARE(vistas.size(), 2);
        QCOMPARE(vistas[0].titulo, QStringLiteral("Sair da empresa"));
        // The warning that the company will be closed belongs to the owner's question. It is asked
        // before the server answers, so it also appears in the row where the server then refuses.
        QCOMPARE(vistas[0].texto.contains("ENCERRADA"), papel == QLatin1String("dono"));
        QCOMPARE(vistas[1].titulo + " | " + vistas[1].texto, resultado);
        // Leaving uses the same route as removing a member, with the user's own id as the last
        // segment.
        QCOMPARE(srv->api->pedidosDe("DELETE", S::kMembros).value(0).caminho, S::kMembros + kMeuId);
        if (recargas)
            QVERIFY(cabecalho(d)->text().startsWith("Você ainda não participa"));
        else
            QVERIFY(cabecalho(d)->text().startsWith("<b>Clínica Viva</b>"));
    }

    void associadoVeSoAsPermissoes()
    {
        // The reply does contain a member, yet the table must stay empty as well as hidden: what
        // an associate sees depends on the role and not on whether the server sent a list.
        MinhaEmpresaDialog* d = abrir(S::resposta(empresaViva(), "profissional", true, false, { eu() }));
        QVERIFY(membros(d)->isHidden());
        QCOMPARE(membros(d)->rowCount(), 0);
        QVERIFY(Telas::botao(d, "Convidar profissional")->isHidden());
        QVERIFY(botaoRemover(d)->isHidden());
        QVERIFY(!Telas::botao(d, "Sair da empresa")->isHidden());
        bool achou = false;
        // The label has no object name to search for, so every label is compared with the full
        // text. The flags true and false passed above must read "Sim" for invoices and "Não" for
        // PIX.
        for (QLabel* l : d->findChildren<QLabel*>())
            achou |= l->text()
                == QStringLiteral(
                    "Suas permissões: emitir nota fiscal em nome da empresa: <b>Sim</b> · receber PIX "
                    "na conta da empresa: <b>Não</b>");
        QVERIFY(achou);
    }

    void convitesRecebidos()
    {
        // Set before opening, because the dialog asks for invitations as part of its load. The
        // three differ on purpose: one complete, one with an empty name, letters in the CNPJ and a
        // date that is no date, one without a CNPJ.
        srv->api->quandoConvites({ S::convite("c1", "Clínica <A>", kCnpj, "Carla", true, true),
            S::convite("c2", "", "12abc34501de35", "Davi", false, false, "ontem"),
            S::convite("c3", "Terceira", "", "Eva", false, true) });
        MinhaEmpresaDialog* d = abrir(S::semEmpresa());
        // The invitations come in a reply of their own, so a finished company load does not mean
        // that these rows are there yet.
        QVERIFY(esperar([d] { return convites(d)->rowCount() == 3; }));
        // One mark per tab, in tab order, with a dash for a hidden one. Without a company the
        // members tab is hidden, and the invitations tab, index 2, is opened for the user.
        QCOMPARE(abasVisiveis(d), QStringLiteral("D - C"));
        QCOMPARE(abas(d)->currentIndex(), 2);
        QVERIFY(cabecalho(d)->text().startsWith(
            "<b>Você recebeu 3 convite(s) para fazer parte de uma empresa.</b>"));
        // The first invitation is selected beforehand, so the accept and refuse buttons work
        // without a click on the list.
        QCOMPARE(convites(d)->currentRow(), 0);
        QVERIFY(convites(d)->item(0, 0)->isSelected());
        QTableWidget* t = convites(d);
        QCOMPARE(celula(t, 0, 0), QStringLiteral("Clínica <A>"));
        QCOMPARE(celula(t, 0, 1), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(celula(t, 0, 2), QStringLiteral("Carla"));
        QCOMPARE(celula(t, 0, 3), QStringLiteral("emitir NF, receber PIX"));
        QCOMPARE(celula(t, 0, 4), QStringLiteral("06/05/2026"));
        QCOMPARE(celula(t, 1, 0), QStringLiteral(" Ltda")); // the registered name of the stand-in
        // The letters are put in upper case and grouped like digits: 12abc34501de35 becomes
        // 12.ABC.345/01DE-35.
        QCOMPARE(celula(t, 1, 1), QStringLiteral("12.ABC.345/01DE-35"));
        QCOMPARE(celula(t, 1, 3), QStringLiteral("nenhuma"));
        // "ontem" cannot be read as a date, so the cell shows a dash and not the raw text.
        QCOMPARE(celula(t, 1, 4), QStringLiteral("-"));
        QCOMPARE(celula(t, 2, 3), QStringLiteral("receber PIX"));
    }

    void responderConvite_data()
    {
        QTest::addColumn<bool>("aceitar");
        QTest::addColumn<QString>("id");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("caminho"); // empty: nothing sent
        QTest::addColumn<QString>("resultado");
        QTest::newRow("accept") << true << "c1" << Resposta::json(200, {}) << S::kConvites + "/c1/aceitar"
                                << "Convites | Pronto! Agora você faz parte de Clínica <A>.";
        QTest::newRow("refuse") << false << "c1" << Resposta::json(200, {}) << S::kConvites + "/c1/recusar"
                                << "Convites | Convite de Clínica <A> recusado.";
        // The 409 row still has a path, so a reload is expected after it too: the invitation on
        // screen is no longer open and the list has to be refreshed.
        QTest::newRow("answered already")
            << true << "c1" << ServidorApiTeste::erro(409, "convite_ja_respondido")
            << S::kConvites + "/c1/aceitar"
            << "Convites | Este convite já foi respondido ou cancelado.";
        // The encoded id remains one segment between the invitations route and "/recusar", so the
        // action at the end of the path cannot be changed by the id.
        QTest::newRow("id with a path") << false << "x/../../empresa" << Resposta::json(200, {})
                                        << S::kConvites + "/x%2F..%2F..%2Fempresa/recusar"
                                        << "Convites | Convite de Clínica <A> recusado.";
        QTest::newRow("id that is a dot")
            << true << "." << Resposta::json(200, {}) << ""
            << "Convites | O identificador deste convite, como veio do servidor, não é "
               "válido. Nada foi enviado.";
    }
    void responderConvite()
    {
        QFETCH(bool, aceitar);
        QFETCH(QString, id);
        QFETCH(Resposta, resposta);
        QFETCH(QString, caminho);
        QFETCH(QString, resultado);
        srv->api->quandoConvites({ S::convite(id, "Clínica <A>", kCnpj, "Carla") });
        MinhaEmpresaDialog* d = abrir(S::semEmpresa());
        QVERIFY(esperar([d] { return convites(d)->rowCount() == 1; }));
        // Cleared again once the list is on screen, so that the counts below cover only what the
        // answer to the invitation causes.
        srv->api->limparPedidos();
        // The wildcard covers accepting and refusing as well as any encoded id. A wrong path would
        // therefore still get this reply, and the exact path comparison below is what catches it.
        srv->api->quando("POST", S::kConvites + "/*", resposta);
        Caixa::responder(QMessageBox::Yes);
        Telas::botao(d, aceitar ? "Aceitar convite" : "Recusar convite")->click();
        if (!caminho.isEmpty())
            QVERIFY(esperarRecargas(1));
        else
            QVERIFY(esperarRespostas(d));
        const QList<Caixa::Registro> vistas = Caixa::mostradas();
        QCOMPARE(vistas.size(), 2);
        QCOMPARE(vistas[0].titulo,
            aceitar ? QStringLiteral("Aceitar convite") : QStringLiteral("Recusar convite"));
        QCOMPARE(vistas[0].texto.contains("Clínica <A>"), true);
        QCOMPARE(vistas[1].titulo + " | " + vistas[1].texto, resultado);
        const auto pedidos = srv->api->pedidosDe("POST", S::kConvites);
        QCOMPARE(pedidos.size(), caminho.isEmpty() ? 0 : 1);
        if (!caminho.isEmpty()) {
            QCOMPARE(pedidos[0].caminho, caminho);
            // The decision is carried by the end of the path, /aceitar or /recusar, so the POST
            // has no body.
            QCOMPARE(pedidos[0].corpo, QByteArray());
        }
    }

    void responderSemSelecao()
    {
        srv->api->quandoConvites({ S::convite("c1", "A", kCnpj, "Carla") });
        MinhaEmpresaDialog* d = abrir(S::semEmpresa());
        QVERIFY(esperar([d] { return convites(d)->rowCount() == 1; }));
        // Undoes the automatic selection of the first row. The single box expected below also
        // shows that no confirmation question was asked first.
        convites(d)->setCurrentCell(-1, -1);
        Telas::botao(d, "Aceitar convite")->click();
        QCOMPARE(caixas(), QStringList { "Convites | Selecione um convite na lista." });
    }

    // With a company, received invitations stay hidden; an empty list hides the tab.
    void abaDeConvitesSegueACarga()
    {
        MinhaEmpresaDialog* d = abrir(dono({ eu() }));
        // Hands the dialog an invitation directly while a company is loaded. Neither the tab nor
        // the header may change because of it.
        d->preencherConvites({ S::convite("c1", "A", kCnpj, "Carla") });
        QCOMPARE(abasVisiveis(d), QStringLiteral("D P -"));
        QVERIFY(cabecalho(d)->text().startsWith("<b>Clínica Viva</b>"));

        srv->api->quandoEmpresa(Resposta::json(200, S::semEmpresa()));
        srv->api->quandoConvites({ S::convite("c1", "A", kCnpj, "Carla") });
        d->carregar();
        // The tabs change only when the replies have come in, so each step is polled and not
        // compared at once.
        QVERIFY(esperar([d] { return abasVisiveis(d) == QLatin1String("D - C"); }));
        srv->api->quandoConvites({});
        d->carregar();
        QVERIFY(esperar([d] { return abasVisiveis(d) == QLatin1String("D - -"); }));
        // A failed list leaves the tab as it was.
        srv->api->quandoConvites({ S::convite("c1", "A", kCnpj, "Carla") });
        d->carregar();
        QVERIFY(esperar([d] { return abasVisiveis(d) == QLatin1String("D - C"); }));
        srv->api->quando("GET", S::kConvites, ServidorApiTeste::erro(500, "x"));
        d->carregar();
        QVERIFY(esperarRecargas(3));
        QTest::qWait(100);
        QCOMPARE(abasVisiveis(d), QStringLiteral("D - C"));
    }

    // Replies of the wrong shape neither crash the dialog nor show made-up data.
    void respostasMalFormadas_data()
    {
        QTest::addColumn<Resposta>("empresa");
        QTest::addColumn<Resposta>("lista");
        QTest::addColumn<QString>("abasEsperadas");
        QTest::addColumn<int>("linhasMembros");
        QTest::addColumn<int>("linhasConvites");

        const QJsonObject semConvites { { "convites", QJsonArray() } };
        QTest::newRow("200 not JSON")
            << Resposta::texto(200, "<html>") << Resposta::texto(200, "x") << "D - -" << 0 << 0;
        QTest::newRow("200 array") << Resposta::texto(200, "[{\"empresa\":{}}]") << Resposta::texto(200, "[]")
                                   << "D - -" << 0 << 0;
        // The company and the role are usable, so the members tab appears; an object where the
        // list should be counts as an empty list.
        QTest::newRow("members as an object") << Resposta::json(200,
            QJsonObject { { "empresa", empresaViva() }, { "papel", "dono" },
                { "membros", QJsonObject { { "a", 1 } } } })
                                              << Resposta::json(200, semConvites) << "D P -" << 0 << 0;
        // Of the five entries, the number, the text, the null and the array are skipped. Only the
        // object becomes a row, however wrong its fields are, hence one expected row.
        QTest::newRow("members of other types") << Resposta::json(200,
            dono({ 1, "x", QJsonValue(), QJsonArray(),
                QJsonObject { { "nome", 5 }, { "id_sistema", true }, { "status", QJsonArray() },
                    { "pode_emitir_nf", "true" }, { "convidado_em", 12 } } }))
                                                << Resposta::json(200, semConvites) << "D P -" << 1 << 0;
        QTest::newRow("invitations as a text")
            << Resposta::json(200, S::semEmpresa()) << Resposta::json(200, { { "convites", "c1" } })
            << "D - -" << 0 << 0;
        // The bare 3 is skipped, while the object counts as an invitation although its fields have
        // the wrong types: one row, and so the tab is shown.
        QTest::newRow("invitation of other types")
            << Resposta::json(200, S::semEmpresa())
            << Resposta::json(200,
                   { { "convites",
                       QJsonArray {
                           3, QJsonObject { { "empresa", "x" }, { "convidado_por", 2 }, { "id", 7 } } } } })
            << "D - C" << 0 << 1;
    }
    void respostasMalFormadas()
    {
        QFETCH(Resposta, empresa);
        QFETCH(Resposta, lista);
        QFETCH(QString, abasEsperadas);
        QFETCH(int, linhasMembros);
        QFETCH(int, linhasConvites);
        // Set by route, because these rows need replies that are not a proper list of invitations,
        // including bodies that are not JSON at all.
        srv->api->quando("GET", S::kConvites, lista);
        MinhaEmpresaDialog* d = abrir(empresa);
        // Several rows expect no invitations, which leaves no row count to wait for. The pause
        // gives a wrongly accepted list time to show up.
        QTest::qWait(100);
        QCOMPARE(abasVisiveis(d), abasEsperadas);
        QCOMPARE(membros(d)->rowCount(), linhasMembros);
        QCOMPARE(convites(d)->rowCount(), linhasConvites);
        if (linhasMembros) {
            QTableWidget* t = membros(d);
            // Numbers are shown as text, so the name 5 reads "5". The other wrong types give an
            // empty text: the id true and the status array both leave blank cells, and the date 12
            // becomes a dash.
            QCOMPARE(celula(t, 0, 0), QStringLiteral("5"));
            QCOMPARE(celula(t, 0, 1), QString());
            QCOMPARE(celula(t, 0, 3), QString());
            QCOMPARE(celula(t, 0, 6), QStringLiteral("-"));
            // The permission came as the text "true", which must not count as granted. The box is
            // also disabled, because the unreadable status is not a current membership.
            QVERIFY(!caixaDe(t, 0, 4)->isChecked());
            QVERIFY(!caixaDe(t, 0, 4)->isEnabled());
        }
        if (linhasConvites) {
            QTableWidget* t = convites(d);
            // A numeric id is kept as the text "7", so it can still be used to build a path.
            QCOMPARE(t->item(0, 0)->data(Qt::UserRole).toString(), QStringLiteral("7"));
            QCOMPARE(celula(t, 0, 0), QString());
            QCOMPARE(celula(t, 0, 2), QString());
            QCOMPARE(celula(t, 0, 3), QStringLiteral("nenhuma"));
        }
    }

    // A very long list is cut at the dialog's limit, which is what keeps
    // the table quick to fill.
    void listaMuitoGrande()
    {
        QJsonArray muitos { eu() };
        for (int i = 0; i < 20000; ++i)
            muitos.append(S::membro(
                QStringLiteral("ID%1").arg(i, 10, 10, QLatin1Char('0')), "M", "profissional", "ativo"));
        MinhaEmpresaDialog* d = abrir(dono(muitos));
        QCOMPARE(membros(d)->rowCount(), 1000);
    }
};

ORVELA_TESTE_MAIN(TesteMinhaEmpresaMembros)
#include "tst_minhaempresa_membros.moc"
