// The staff notices against the loopback stand-in: the status-bar button
// from news replies, the important pop-ups across news checks with their
// read marks, and the notices window that marks what it shows.
#include "support/AmbienteTeste.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorApiTeste.h"

#include "community/AvisosEquipe.h"
#include "community/AvisosEquipeDialog.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QToolButton>

using Resposta = ServidorHttpTeste::Resposta;
// QVariant must know this type before a QTest data table can hold it: janelaVaziaEFalhas_data
// keeps whole replies in a column and QFETCH reads them back.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Builds one entry of the news list. Entries without avisoId serve the button tests, which look
// only at type, title and importance; the pop-up tests pass an id because the read mark is
// addressed by it. The id may be a number or a string, and both kinds are used below.
QJsonObject notificacao(
    const QString& chave, const QString& titulo, bool importante, const QJsonValue& avisoId = QJsonValue())
{
    QJsonObject n { { "tipo", "aviso_da_equipe" }, { "chave", chave }, { "titulo", titulo },
        { "texto", "Texto <b>" + titulo + "</b>" }, { "importante", importante } };
    // A default QJsonValue is null, so leaving the argument out gives an entry with no "ref" at
    // all rather than a "ref" holding a null id.
    if (!avisoId.isUndefined() && !avisoId.isNull())
        n.insert("ref", QJsonObject { { "aviso_id", avisoId } });
    return n;
}

// The unread count and the list are set independently so that rows can make them disagree, such as
// a count of 0 beside two notifications.
QJsonObject novidades(int naoLidos, const QJsonArray& notificacoes)
{
    return { { "avisos_equipe", QJsonObject { { "nao_lidos", naoLidos } } },
        { "notificacoes", notificacoes } };
}

// Finds the pop-ups by object name among the window's descendants. A dialog that was closed may
// still be a child of the window, so only visible ones count as open.
QList<QDialog*> popups(QWidget* janela)
{
    QList<QDialog*> abertos;
    for (QDialog* d : janela->findChildren<QDialog*>(QStringLiteral("avisoEquipe")))
        if (d->isVisible())
            abertos << d;
    return abertos;
}

} // namespace

class TesteAvisosEquipe : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    QNetworkAccessManager* rede = nullptr;

private Q_SLOTS:
    void init()
    {
        // Comes before usarToken so that the clearing cannot take away the token this test is
        // about to use.
        Sessao::detalhe::zerar();
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-avisos"));
        servidor->concederCracha();
        rede = new QNetworkAccessManager;
    }
    // Both pointers are dropped once encerrar has had them, so nothing reaches the previous test's
    // objects before init assigns new ones.
    void cleanup()
    {
        ServidorApiTeste::encerrar(servidor, rede);
        servidor = nullptr;
        rede = nullptr;
    }

    // Each row gives a news reply and the button expected afterwards. Rows with nothing to
    // announce expect "antes" and "dica antes", the values botao() sets beforehand: the button is
    // hidden, and its text and tooltip are left alone.
    void botao_data()
    {
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("dica");
        const QString fim = QStringLiteral("<br><br><i>Clique para ler.</i>");
        // The list wins over a count of 0: two entries give "📢 2", and only the important one gets
        // the warning sign in the tooltip.
        QTest::newRow("duas notificacoes sem contagem")
            << novidades(0, { notificacao("k1", "A", false), notificacao("k2", "B", true) }) << true << "📢 2"
            << "<b>2 avisos da equipe do Orvela</b><br>• A<br>• ⚠️ B" + fim;
        // With a count of 1 and no entries the button shows the icon without a number, and the
        // tooltip has the singular heading and no bullets.
        QTest::newRow("um pela contagem") << novidades(1, {}) << true << "📢"
                                          << "<b>1 aviso da equipe do Orvela</b>" + fim;
        // Seven matching entries against a count of 3: the label says 7, and the tooltip lists the
        // first five and then "...". The first title carries markup, which has to arrive escaped
        // because the tooltip itself is rich text.
        QJsonArray sete;
        for (int i = 1; i <= 7; ++i)
            sete.append(
                notificacao(QString("k%1").arg(i), i == 1 ? "<b>x</b> & y" : QString::number(i), false));
        // An eighth entry of another type, which must raise neither the 7 in the label nor the
        // tooltip's list.
        sete.append(QJsonObject { { "tipo", "outro" }, { "titulo", "fora" } });
        QTest::newRow("sete e outro tipo")
            << novidades(3, sete) << true << "📢 7"
            << "<b>7 avisos da equipe do Orvela</b><br>• &lt;b&gt;x&lt;/b&gt; &amp; y<br>• 2<br>• 3<br>• "
               "4<br>• 5<br>• ..."
                + fim;
        // A negative count is treated like zero, so the button hides instead of showing "-4".
        QTest::newRow("contagem negativa") << novidades(-4, {}) << false << "antes"
                                           << "dica antes";
        // The count is the string "9", not a number. It is not converted, so it counts as no
        // unread notices.
        QTest::newRow("contagem texto")
            << QJsonObject { { "avisos_equipe", QJsonObject { { "nao_lidos", "9" } } } } << false << "antes"
            << "dica antes";
        QTest::newRow("resposta vazia") << QJsonObject() << false << "antes"
                                        << "dica antes";
    }
    void botao()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(bool, visivel);
        QFETCH(QString, texto);
        QFETCH(QString, dica);
        QWidget janela;
        auto* b = new QToolButton(&janela);
        b->setText(QStringLiteral("antes"));
        b->setToolTip(QStringLiteral("dica antes"));
        // A child widget is visible only while its window is. Showing the window first makes the
        // button start visible, so rows expecting false prove that the call hid it.
        janela.show();
        AvisosEquipe::processarNovidades(nullptr, rede, resposta, b);
        QCOMPARE(b->isVisible(), visivel);
        QCOMPARE(b->text(), texto);
        QCOMPARE(b->toolTip(), dica);
    }

    // Follows two important notices through four news checks: both open once, a repeated check
    // adds none, and after closing only the one whose read mark failed opens again, until its mark
    // succeeds.
    void importanteAbreUmaVezEVoltaSoAposFalha()
    {
        QWidget janela;
        janela.show();
        // The first mark for notice 42 fails and the second succeeds, which makes the reopening
        // and the final silence below both observable.
        servidor->quandoSequencia("POST", "/v1/avisos-equipe/42/lido",
            { Resposta::json(500, { { "erro", "falhou" } }), Resposta::json(200, {}) });
        servidor->quando(
            "POST", "/v1/avisos-equipe/sem-mais/lido", Resposta::json(404, { { "erro", "nao_encontrado" } }));
        // Only two of the four entries may open: "Comum" is not important and "Sem chave" has an
        // empty key. The ids that remain are the number 42 and the text "sem-mais", and both must
        // end up in a request path.
        const QJsonObject resposta = novidades(0,
            { notificacao("imp", "<i>Manutenção</i>", true, 42), notificacao("comum", "Comum", false, "7"),
                notificacao("", "Sem chave", true, "8"), notificacao("gone", "Sumiu", true, "sem-mais") });

        AvisosEquipe::processarNovidades(&janela, rede, resposta, nullptr);
        QList<QDialog*> abertos = popups(&janela);
        QCOMPARE(abertos.size(), 2);
        QDialog* imp = abertos.at(0);
        QCOMPARE(imp->windowTitle(), QStringLiteral("Aviso da equipe do Orvela"));
        QCOMPARE(imp->windowModality(), Qt::WindowModal);
        QCOMPARE(imp->findChild<QLabel*>("titulo")->text(), QStringLiteral("<i>Manutenção</i>"));
        // Plain text keeps the tags of "<i>Manutenção</i>" on screen; an automatic format would
        // render them as italics.
        QCOMPARE(imp->findChild<QLabel*>("titulo")->textFormat(), Qt::PlainText);
        QCOMPARE(imp->findChild<QLabel*>("texto")->textFormat(), Qt::PlainText);

        // A second check while it is open opens nothing more.
        AvisosEquipe::processarNovidades(&janela, rede, resposta, nullptr);
        QCOMPARE(popups(&janela).size(), 2);

        // Dismissing with reject() must lead to a read mark just as accept() does further down.
        // Two checks have run by now, yet each notice may send one mark only.
        for (QDialog* d : abertos)
            d->reject();
        QTRY_COMPARE(servidor->pedidosPara("/v1/avisos-equipe/42/lido").size(), 1);
        QTRY_COMPARE(servidor->pedidosPara("/v1/avisos-equipe/sem-mais/lido").size(), 1);
        // What comes next depends on how the answers were dealt with.
        QVERIFY(QTest::qWaitFor([this] { return !pedidoAberto(rede); }, PrazosTeste::kLongoMs));
        // The notice id travels in the path, so the POST has nothing to carry in its body.
        QVERIFY(servidor->pedidosPara("/v1/avisos-equipe/42/lido").at(0).corpo.isEmpty());
        QCOMPARE(servidor->pedidosPara("/v1/avisos-equipe/sem-mais/lido").size(), 1);

        // The 500 puts the notice back in play; the 404 counts as read.
        AvisosEquipe::processarNovidades(&janela, rede, resposta, nullptr);
        abertos = popups(&janela);
        QCOMPARE(abertos.size(), 1);
        QCOMPARE(abertos.at(0)->findChild<QLabel*>("titulo")->text(), QStringLiteral("<i>Manutenção</i>"));
        abertos.at(0)->accept();
        // This is the second request for 42, answered with 200 by the sequence above. The wait
        // after it lets the client handle that answer; the server having received the request is
        // not enough.
        QTRY_COMPARE(servidor->pedidosPara("/v1/avisos-equipe/42/lido").size(), 2);
        QVERIFY(QTest::qWaitFor([this] { return !pedidoAberto(rede); }, PrazosTeste::kLongoMs));
        AvisosEquipe::processarNovidades(&janela, rede, resposta, nullptr);
        QCOMPARE(popups(&janela).size(), 0);
    }

    // Three calls that must fail without touching the network: no manager, an empty id, and "..",
    // which as a path segment would point at another address. The callback runs before marcarLido
    // returns, since the three results are compared without any event loop in between.
    void marcarLidoSemRedeOuId()
    {
        QList<bool> respostas;
        AvisosEquipe::marcarLido(nullptr, QStringLiteral("1"), [&](bool ok) { respostas << ok; });
        AvisosEquipe::marcarLido(rede, QString(), [&](bool ok) { respostas << ok; });
        AvisosEquipe::marcarLido(rede, QStringLiteral(".."), [&](bool ok) { respostas << ok; });
        QCOMPARE(respostas, QList<bool>({ false, false, false }));
        // Gives a request sent by mistake time to reach the server before the count is read.
        QTest::qWait(50);
        QCOMPARE(servidor->pedidos().size(), 0);
    }

    void janelaMarcaOQueMostra()
    {
        // Three states in one list: unread with a numeric id, expired and unread with an empty
        // "lido_em" and an unreadable date, and already read with an end date still ahead.
        const QJsonArray avisos {
            QJsonObject { { "id", 5 }, { "titulo", "<b>Novo</b>" }, { "texto", "Leia & veja" },
                { "importante", true }, { "publicado_em", "2025-03-05T14:30:00.000" } },
            QJsonObject { { "id", "v" }, { "titulo", "Velho" }, { "texto", "t" },
                { "publicado_em", "quando?" }, { "valido_ate", "2025-01-10T08:00:00" }, { "vencido", true },
                { "lido_em", "" } },
            QJsonObject { { "id", "l" }, { "titulo", "Lido" }, { "texto", "t" },
                { "publicado_em", "2025-03-01T10:00:00" }, { "valido_ate", "2026-01-10T08:00:00" },
                { "lido_em", "2025-03-02T10:00:00Z" } },
        };
        servidor->quando(
            "GET", "/v1/avisos-equipe", Resposta::json(200, { { "avisos", avisos }, { "nao_lidos", 2 } }));
        servidor->quando("POST", "/v1/avisos-equipe/*", Resposta::json(200, {}));
        AvisosEquipeDialog dialogo(rede);
        dialogo.show();
        auto* lista = dialogo.findChild<QListWidget*>();
        QTRY_COMPARE(lista->count(), 3);
        QCOMPARE(lista->item(0)->text(), QStringLiteral("⚠️ <b>Novo</b>\n05/03/2025 14h30"));
        // The unreadable "quando?" leaves the date blank, so the second line starts straight at
        // the expiry mark.
        QCOMPARE(lista->item(1)->text(), QStringLiteral("Velho\n · vencido"));
        // Expired notices are grey and not bold even when unread, so the font alone does not tell
        // whether a notice will still be marked.
        QVERIFY(!lista->item(1)->font().bold());
        QCOMPARE(lista->item(1)->foreground().color(), QColor("#888888"));
        QVERIFY(!lista->item(2)->font().bold());
        QVERIFY(dialogo.findChild<QLabel*>() != nullptr);
        const QList<QLabel*> rotulos = dialogo.findChildren<QLabel*>();
        QVERIFY(std::any_of(rotulos.begin(), rotulos.end(),
            [](QLabel* l) { return l->text() == QStringLiteral("2 aviso(s) não lido(s), em negrito."); }));
        auto* texto = dialogo.findChild<QPlainTextEdit*>();
        // No row has been selected by the test: the window shows the first notice by itself, and
        // that alone is enough to mark notice 5 as read.
        QCOMPARE(texto->toPlainText(), QStringLiteral("Leia & veja\n\n— Publicado em 05/03/2025 14h30"));
        QTRY_COMPARE(servidor->pedidosPara("/v1/avisos-equipe/5/lido").size(), 1);
        QTRY_VERIFY(!lista->item(0)->font().bold());

        // An expired unread notice is marked when shown, a read one is not;
        // the foot tells the end date.
        lista->setCurrentRow(1);
        // The blank date leaves two spaces before the dot. The wording of the end date follows
        // "vencido": "venceu em" here, "válido até" for the notice in the next row.
        QCOMPARE(texto->toPlainText(), QStringLiteral("t\n\n— Publicado em  · venceu em 10/01/2025 08h00"));
        lista->setCurrentRow(2);
        QCOMPARE(texto->toPlainText(),
            QStringLiteral("t\n\n— Publicado em 01/03/2025 10h00 · válido até 10/01/2026 08h00"));
        // Every mark the window sent has been answered: the read one's would be among them.
        QVERIFY(QTest::qWaitFor(
            [this] {
                // Both halves are needed: the first makes sure the mark for "v" was sent, the
                // second that nothing is still under way.
                return !servidor->pedidosPara("/v1/avisos-equipe/v/lido").isEmpty() && !pedidoAberto(rede);
            },
            PrazosTeste::kLongoMs));
        QStringList marcas;
        // The trailing slash in the prefix leaves out the GET of the list itself, so only marks
        // are collected, in order of arrival.
        for (const auto& p : servidor->pedidos())
            if (p.caminho.startsWith(QStringLiteral("/v1/avisos-equipe/")))
                marcas << p.caminho;
        QCOMPARE(marcas, QStringList({ "/v1/avisos-equipe/5/lido", "/v1/avisos-equipe/v/lido" }));
    }

    // Pairs each reply to the list request with the status text the window must end on.
    void janelaVaziaEFalhas_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("situacao");
        QTest::newRow("vazia") << Resposta::json(200, { { "avisos", QJsonArray() }, { "nao_lidos", 0 } })
                               << "Nenhum aviso da equipe até agora.";
        // "lido_em" is "x", which is no date: being non-empty is enough to count as read. The
        // reply also has no "nao_lidos", which reads as zero.
        QTest::newRow("todos lidos") << Resposta::json(
            200, { { "avisos", QJsonArray { QJsonObject { { "id", "1" }, { "lido_em", "x" } } } } })
                                     << "Todos os avisos já foram lidos.";
        QTest::newRow("500") << Resposta::json(500, {}) << "Não foi possível buscar os avisos (código 500).";
        // A 401 is told apart by its error code: "token_ausente" gets an explanation the user can
        // act on, while the next row's "token_invalido" falls back to the general text with the
        // number.
        QTest::newRow("servidor sem acesso") << Resposta::json(401, { { "erro", "token_ausente" } })
                                             << "Este computador ainda não tem acesso ao servidor do Orvela "
                                                "da Dolvek: falta a conta dele no servidor. "
                                                "Salve o Meu Cadastro com a internet ligada e tente de novo.";
        QTest::newRow("outro 401") << Resposta::json(401, { { "erro", "token_invalido" } })
                                   << "Não foi possível buscar os avisos (código 401).";
        // A 200 whose body is not JSON ends as an empty list, not as an error.
        QTest::newRow("nao json") << Resposta::texto(200, "<html>") << "Nenhum aviso da equipe até agora.";
        QTest::newRow("sem resposta")
            << Resposta::nenhuma() << "Sem conexão com o servidor. Tente de novo em instantes.";
    }
    void janelaVaziaEFalhas()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, situacao);
        // Only the silent server waits a deadline out.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? 500 : PrazosTeste::kLongoMs);
        // Must be registered before the dialog exists: this test never shows the window, so its
        // construction is what sets off the request.
        servidor->quando("GET", "/v1/avisos-equipe", resposta);
        AvisosEquipeDialog dialogo(rede);
        QLabel* rotulo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            for (QLabel* l : dialogo.findChildren<QLabel*>())
                if (l->text() == situacao)
                    rotulo = l;
            return rotulo != nullptr;
        }()),
            PrazosTeste::kLongoMs);
        QCOMPARE(dialogo.findChild<QListWidget*>()->count() == 0,
            dialogo.findChild<QPlainTextEdit*>()->toPlainText().isEmpty());
    }

    // The notice has no "lido_em", so a window still alive would show it and mark it. The window
    // is destroyed before the reply, and the 400 ms wait outlasts the 200 ms delay, so a late mark
    // would be seen.
    void janelaFechadaAntesDaResposta()
    {
        Resposta lenta = Resposta::json(200, { { "avisos", QJsonArray { QJsonObject { { "id", "1" } } } } });
        lenta.atrasoMs = 200;
        servidor->quando("GET", "/v1/avisos-equipe", lenta);
        {
            AvisosEquipeDialog dialogo(rede);
        }
        QTest::qWait(400);
        QCOMPARE(servidor->pedidosPara("/v1/avisos-equipe/1/lido").size(), 0);
    }
};

ORVELA_TESTE_MAIN(TesteAvisosEquipe)
#include "tst_avisosequipe.moc"
