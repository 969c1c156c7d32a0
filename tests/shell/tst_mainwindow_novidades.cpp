// The whole window against the maker's API stand-in: the news check's timing
// (shortened), the invitation button and its one question per invitation,
// the company and group invitation windows it opens, and answers that must
// change nothing.
#include "support/AmbienteTeste.h"
#include "support/Modal.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorApiTeste.h"

#include "db/DbLocal.h"
#include "notices/AvisosFalhas.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "shell/MainWindow.h"
#include "ui/Caixa.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kNovidades = QStringLiteral("/v1/novidades");
const QString kEmpresa = QStringLiteral("/v1/empresa");
const QString kConvitesGrupo = QStringLiteral("/v1/forum/grupos/convites");
constexpr int kPrazoMs = 3000;

QJsonObject conviteEmpresa(const QString& id, const QString& empresa)
{
    return QJsonObject { { "id", id }, { "convidado_por", QJsonObject { { "nome", "Ana" } } },
        { "empresa", QJsonObject { { "nome_fantasia", empresa }, { "cnpj", "11222333000181" } } } };
}

QJsonObject conviteGrupo(const QString& id, const QString& grupo)
{
    return QJsonObject { { "id", id }, { "convidado_por", QJsonObject { { "nome", "Bia" } } },
        { "grupo", QJsonObject { { "nome", grupo } } } };
}

ServidorHttpTeste::Resposta comConvites(const QJsonArray& convites, const QJsonArray& deGrupo = {})
{
    return ServidorHttpTeste::Resposta::json(200,
        QJsonObject { { "convites_empresa", QJsonObject { { "convites", convites } } },
            { "convites_grupo", QJsonObject { { "convites", deGrupo } } } });
}

// News of one unread forum message and one staff answer on support topic
// "s/1", whose title is markup to be shown as typed.
ServidorHttpTeste::Resposta comForumESuporte()
{
    return ServidorHttpTeste::Resposta::json(200,
        QJsonDocument::fromJson(R"({"forum": {"nao_lidas_total": 1},
            "suporte": {"disponivel": true, "nao_lidas_total": 1,
                        "assuntos": [{"id": "s/1", "titulo": "<b>Boleto</b>", "nao_lidas": 1}]}})")
            .object());
}

QString classe(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className());
}

} // namespace

class TesteMainWindowNovidades : public QObject {
    Q_OBJECT

    ServidorApiTeste servidor;

    static QToolButton* botao(MainWindow& janela, const char* nome)
    {
        return janela.findChild<QToolButton*>(QString::fromLatin1(nome));
    }

    int novidadesPedidas() const { return int(servidor.pedidosPara(kNovidades).size()); }

    // Runs the loop until the window has asked for news `n` times and has
    // dealt with the last answer, or with its deadline: none of its news
    // requests is still open, however long the machine took.
    bool esperarNovidades(const MainWindow& janela, int n)
    {
        return QTest::qWaitFor(
            [&] { return novidadesPedidas() >= n && !pedidoAberto(&janela, kNovidades); }, 30000);
    }

    // One more check, as the timer would ask for it.
    bool verificarDeNovo(MainWindow& janela)
    {
        const int antes = novidadesPedidas();
        return QMetaObject::invokeMethod(&janela, "verificarNovidades") && esperarNovidades(janela, antes + 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QVERIFY(servidor.ligar());
        MainWindow::Intervalos& i = MainWindow::intervalos();
        i.primeirasNovidadesMs = 20;
        // The later checks are asked for by each test, so no answer overtakes
        // another; one test runs the real timer, shortened.
        i.novidadesMs = 60000;
        // Long enough for any answer of a loaded machine; the silent and the
        // too-slow answers below wait it out.
        ApiHttp::definirTempoLimiteMs(kPrazoMs);
    }

    void init()
    {
        Sessao::detalhe::zerar();
        ServidorApiTeste::usarToken(QStringLiteral("token-de-teste"));
        servidor.limparRotas();
        servidor.concederCracha();
        servidor.quando(
            "GET", kEmpresa, ServidorHttpTeste::Resposta::json(404, { { "erro", "sem_empresa" } }));
        servidor.quando(
            "GET", kEmpresa + QStringLiteral("/convites"), ServidorHttpTeste::Resposta::json(200, {}));
        servidor.quando(
            "GET", kConvitesGrupo, ServidorHttpTeste::Resposta::json(200, { { "convites", {} } }));
        servidor.limparPedidos();
        Caixa::limpar();
    }

    void semTokenNadaEPedido()
    {
        ServidorApiTeste::usarToken(QString());
        MainWindow janela;
        QTest::qWait(400);
        QCOMPARE(novidadesPedidas(), 0);
    }

    // The first check comes soon after the start, the next ones on the timer;
    // a repeated invitation is asked about once.
    void conviteDeEmpresaPerguntadoUmaVez()
    {
        MainWindow::intervalos().novidadesMs = 100;
        servidor.quando("GET", kNovidades, comConvites({ conviteEmpresa("e1", "Clínica <Sol>") }));
        Caixa::responder(QStringLiteral("Depois"));
        MainWindow janela;
        MainWindow::intervalos().novidadesMs = 60000;
        QVERIFY(esperarNovidades(janela, 1));
        QToolButton* convites = botao(janela, "botaoConvites");
        QVERIFY(convites->isVisibleTo(&janela));
        QVERIFY(convites->toolTip().startsWith(
            QStringLiteral("<b>1 convite(s) para fazer parte de uma empresa</b>")));

        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Convite para empresa"));
        QCOMPARE(caixas.first().texto,
            QStringLiteral("Ana convidou você para fazer parte de Clínica <Sol> (CNPJ 11.222.333/0001-81)."));
        QCOMPARE(caixas.first().formato, Qt::PlainText);
        QVERIFY(caixas.first().informativo.endsWith(QStringLiteral("fica no ícone 📨 da barra de status.")));
        QCOMPARE(caixas.first().botoes, QStringList({ "Ver o convite", "Depois" }));

        QVERIFY(esperarNovidades(janela, 3));
        QVERIFY(Caixa::mostradas().isEmpty());
        QCOMPARE(servidor.pedidosPara(kNovidades).first().cabecalho("authorization"),
            QByteArray("Bearer token-de-teste"));
    }

    // Two new invitations in one answer: one question now, the other with
    // the next answer.
    void umaPerguntaPorResposta()
    {
        servidor.quando(
            "GET", kNovidades, comConvites({ conviteEmpresa("e1", "A"), conviteEmpresa("e2", "B") }));
        MainWindow janela;
        QVERIFY(esperarNovidades(janela, 1));
        QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas.first().texto.contains(QStringLiteral(" de A ")));
        QVERIFY(verificarDeNovo(janela));
        caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas.first().texto.contains(QStringLiteral(" de B ")));
    }

    // Over a modal dialog nothing pops up, and the invitation waits unmarked.
    void dialogoModalAdiaAPergunta()
    {
        servidor.quando("GET", kNovidades, comConvites({ conviteEmpresa("e1", "A") }));
        MainWindow janela;
        auto* modal = new QDialog(&janela);
        modal->setWindowModality(Qt::ApplicationModal);
        modal->show();
        QVERIFY(esperarNovidades(janela, 1));
        QVERIFY(verificarDeNovo(janela));
        QVERIFY(Caixa::mostradas().isEmpty());
        QVERIFY(botao(janela, "botaoConvites")->isVisibleTo(&janela));
        delete modal;
        QVERIFY(verificarDeNovo(janela));
        QCOMPARE(Caixa::mostradas().size(), 1);
    }

    // "Ver o convite" opens the company dialog; once it closes the window
    // asks for news again.
    void verOConviteAbreAEmpresaEVerificaDeNovo()
    {
        servidor.quando("GET", kNovidades, comConvites({ conviteEmpresa("e1", "A") }));
        Caixa::responder(QStringLiteral("Ver o convite"));
        QString aberto;
        int pedidosAoAbrir = -1;
        aoAbrirModal([&](QWidget* d) {
            aberto = QString::fromLatin1(d->metaObject()->className());
            pedidosAoAbrir = novidadesPedidas();
            d->close();
        });
        MainWindow janela;
        QVERIFY(QTest::qWaitFor([&] { return !aberto.isEmpty(); }, 5000));
        QCOMPARE(aberto, QStringLiteral("MinhaEmpresaDialog"));
        QVERIFY(esperarNovidades(janela, pedidosAoAbrir + 1));
    }

    // A group invitation is asked about before a company one of the same
    // answer, under a key of its own: the same id names two invitations.
    void conviteDeGrupoAntesDoDeEmpresa()
    {
        servidor.quando("GET", kNovidades,
            comConvites({ conviteEmpresa("7", "A") }, { conviteGrupo("7", "<i>Sala</i>") }));
        MainWindow janela;
        QVERIFY(esperarNovidades(janela, 1));
        QToolButton* convites = botao(janela, "botaoConvites");
        QVERIFY(convites->isVisibleTo(&janela));
        QCOMPARE(convites->toolTip(),
            QStringLiteral("<b>1 convite(s) para fazer parte de uma empresa</b><br>"
                           "<b>1 convite(s) para grupos de discussão</b><br>• 👥 &lt;i&gt;Sala&lt;/i&gt;<br>"
                           "<br><i>Clique para ver e responder.</i>"));
        QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Convite para grupo"));
        QCOMPARE(caixas.first().texto,
            QStringLiteral("Bia convidou você para o grupo de discussão \"<i>Sala</i>\"."));
        QCOMPARE(caixas.first().formato, Qt::PlainText);
        QCOMPARE(caixas.first().informativo,
            QStringLiteral("Se preferir responder depois, o convite fica no ícone 📨 da barra de status."));
        QCOMPARE(caixas.first().botoes, QStringList({ "Ver o convite", "Depois" }));

        QVERIFY(verificarDeNovo(janela));
        caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Convite para empresa"));
        QVERIFY(verificarDeNovo(janela));
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // "Ver o convite" of a group invitation runs the group invitation window,
    // which loads the invitations; once it closes the news check runs again.
    void verOConviteDeGrupoAbreOsConvitesEVerificaDeNovo()
    {
        servidor.quando("GET", kNovidades, comConvites({}, { conviteGrupo("g1", "Sala") }));
        Caixa::responder(QStringLiteral("Ver o convite"));
        QString aberto;
        int pedidosAoAbrir = -1;
        bool carregou = false;
        aoAbrirModal([&](QWidget* d) {
            aberto = classe(d);
            pedidosAoAbrir = novidadesPedidas();
            carregou = QTest::qWaitFor([&] { return !servidor.pedidosPara(kConvitesGrupo).isEmpty(); }, 5000);
            d->close();
        });
        MainWindow janela;
        QVERIFY(QTest::qWaitFor([&] { return !aberto.isEmpty(); }, 5000));
        QCOMPARE(aberto, QStringLiteral("ConvitesGrupoDialog"));
        QVERIFY(carregou);
        QVERIFY(esperarNovidades(janela, pedidosAoAbrir + 1));
    }

    // The invitation button opens the window of the kind pending; with both
    // kinds a menu asks which, and closing it opens nothing.
    void botaoDeConvitesAbre_data()
    {
        QTest::addColumn<int>("empresas");
        QTest::addColumn<int>("grupos");
        QTest::addColumn<int>("escolha"); // entry of the menu, -1 closes it
        QTest::addColumn<QString>("abre");
        QTest::newRow("só de empresa") << 1 << 0 << -1 << "MinhaEmpresaDialog";
        QTest::newRow("só de grupo") << 0 << 1 << -1 << "ConvitesGrupoDialog";
        QTest::newRow("ambos, empresa") << 1 << 2 << 0 << "MinhaEmpresaDialog";
        QTest::newRow("ambos, grupos") << 1 << 2 << 1 << "ConvitesGrupoDialog";
        QTest::newRow("ambos, menu fechado") << 1 << 2 << -1 << "";
    }
    void botaoDeConvitesAbre()
    {
        QFETCH(int, empresas);
        QFETCH(int, grupos);
        QFETCH(int, escolha);
        QFETCH(QString, abre);
        QJsonArray deEmpresa, deGrupo;
        for (int i = 0; i < empresas; ++i)
            deEmpresa << conviteEmpresa(QStringLiteral("e%1").arg(i), QStringLiteral("E%1").arg(i));
        for (int i = 0; i < grupos; ++i)
            deGrupo << conviteGrupo(QStringLiteral("g%1").arg(i), QStringLiteral("G%1").arg(i));
        servidor.quando("GET", kNovidades, comConvites(deEmpresa, deGrupo));
        MainWindow janela;
        QVERIFY(esperarNovidades(janela, 1));
        Caixa::mostradas();

        QStringList entradas;
        const bool comMenu = empresas > 0 && grupos > 0;
        if (comMenu) {
            auto* vigia = new QTimer(&janela);
            connect(vigia, &QTimer::timeout, vigia, [&, vigia] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                vigia->stop();
                for (QAction* a : menu->actions())
                    entradas << a->text();
                if (escolha < 0) {
                    menu->close();
                } else {
                    // As the user picks it; a bare trigger() leaves the menu open.
                    menu->setActiveAction(menu->actions().at(escolha));
                    QTest::keyClick(menu, Qt::Key_Return);
                }
            });
            vigia->start(10);
        }
        QString aberto;
        aoAbrirModal(
            [&](QWidget* d) {
                aberto = classe(d);
                d->close();
            },
            abre.isEmpty() ? 300 : 10000);
        const int antes = novidadesPedidas();
        botao(janela, "botaoConvites")->click();
        if (comMenu)
            QCOMPARE(entradas, QStringList({ "Convites para empresa (1)", "Convites para grupos (2)" }));
        QCOMPARE(aberto, abre);
        if (abre.isEmpty()) {
            QTest::qWait(350); // the watch for a window ends
            QCOMPARE(novidadesPedidas(), antes);
        } else {
            QVERIFY(esperarNovidades(janela, antes + 1));
        }
        // With a single invitation it was asked about already; with more the
        // check after the window may rightly ask about the next one.
        if (empresas + grupos == 1)
            QVERIFY(Caixa::mostradas().isEmpty());
    }

    // After a good answer, anything but another good answer leaves the
    // window as it was; an empty good answer clears it.
    void soUmaRespostaBoaMuda_data()
    {
        QTest::addColumn<ServidorHttpTeste::Resposta>("depois");
        QTest::addColumn<bool>("continua");
        QTest::newRow("401") << ServidorApiTeste::erro(401, QStringLiteral("token_invalido")) << true;
        QTest::newRow("429") << ServidorApiTeste::erro(429, QStringLiteral("devagar")) << true;
        QTest::newRow("500") << ServidorApiTeste::erro(500, QStringLiteral("falha")) << true;
        QTest::newRow("sem resposta") << ServidorHttpTeste::Resposta::nenhuma() << true;
        QTest::newRow("lenta demais") << ServidorHttpTeste::Resposta::json(200, {}, 10 * kPrazoMs) << true;
        QTest::newRow("não é json") << ServidorHttpTeste::Resposta::texto(200, "<html>oi</html>") << false;
        QTest::newRow("vazia") << ServidorHttpTeste::Resposta::json(200, {}) << false;
    }
    void soUmaRespostaBoaMuda()
    {
        QFETCH(ServidorHttpTeste::Resposta, depois);
        QFETCH(bool, continua);
        servidor.quandoSequencia("GET", kNovidades, { comConvites({ conviteEmpresa("e1", "A") }), depois });
        MainWindow janela;
        QVERIFY(esperarNovidades(janela, 1));
        QToolButton* convites = botao(janela, "botaoConvites");
        QVERIFY(convites->isVisibleTo(&janela));
        const QString dica = convites->toolTip();
        QVERIFY(verificarDeNovo(janela));
        QCOMPARE(convites->isVisibleTo(&janela), continua);
        QCOMPARE(convites->toolTip(), dica);
    }

    // The forum button shows with its tooltip and opens the page, hiding
    // itself; closing the page asks for news again.
    void forumAbrePeloBotao()
    {
        servidor.quando("GET", kNovidades, comForumESuporte());
        // The page's rules request fails: the page warns and asks to close.
        servidor.quando("GET", QStringLiteral("/v1/forum/regras"), ServidorApiTeste::erro(500, QString()));
        MainWindow janela;
        janela.show();
        QVERIFY(esperarNovidades(janela, 1));
        QToolButton* forum = botao(janela, "botaoForum");
        QVERIFY(forum->isVisibleTo(&janela));
        QVERIFY(forum->toolTip().startsWith(QStringLiteral("<b>1 mensagem nova</b>")));

        forum->click();
        QCOMPARE(classe(janela.telaAtual()), QStringLiteral("ForumView"));
        QVERIFY(!forum->isVisibleTo(&janela));
        QVERIFY(
            QTest::qWaitFor([&] { return classe(janela.telaAtual()) != QStringLiteral("ForumView"); }, 5000));
        QVERIFY(esperarNovidades(janela, 2));
    }

    // The support chat shows its button and menu entry, and the button opens
    // the page on the topic the staff answered.
    void suporteAbreNoAssuntoRespondido()
    {
        servidor.quando("GET", kNovidades, comForumESuporte());
        servidor.quando("GET", QStringLiteral("/v1/suporte/assuntos"),
            ServidorHttpTeste::Resposta::json(200,
                { { "assuntos", QJsonArray { QJsonObject { { "id", "s/1" }, { "titulo", "Boleto" } } } } }));
        MainWindow janela;
        janela.show();
        QVERIFY(esperarNovidades(janela, 1));
        QToolButton* suporte = botao(janela, "botaoSuporte");
        QVERIFY(suporte->isVisibleTo(&janela));
        QVERIFY(suporte->toolTip().contains(QStringLiteral("&lt;b&gt;Boleto&lt;/b&gt;")));
        for (QPushButton* b : janela.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Fale conosco"))
                QVERIFY(b->isVisibleTo(&janela) && b->isEnabled());

        suporte->click();
        QCOMPARE(classe(janela.telaAtual()), QStringLiteral("SuporteView"));
        QVERIFY(!suporte->isVisibleTo(&janela));
        // Both list replies of the opening (the page's own and the topic's) open it.
        QTRY_VERIFY(!servidor.pedidosPara(QStringLiteral("/v1/suporte/assuntos/s%2F1/mensagens")).isEmpty());

        // Leaving the page brings the home panel back and checks the news.
        const int antes = novidadesPedidas();
        for (QPushButton* b : janela.telaAtual()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Voltar"))
                b->click();
        QVERIFY(esperarNovidades(janela, antes + 1));
        QVERIFY(classe(janela.telaAtual()) != QStringLiteral("SuporteView"));
    }

    // The staff notices ride on the news reply: the button's count, an
    // important notice's pop-up, and the window that checks the news again.
    void avisosDaEquipe()
    {
        servidor.quando("GET", kNovidades,
            ServidorHttpTeste::Resposta::json(200,
                QJsonDocument::fromJson(R"({"avisos_equipe": {"nao_lidos": 3},
                    "notificacoes": [{"tipo": "aviso_da_equipe", "chave": "janela-1", "titulo": "Manutenção",
                                      "importante": true, "ref": {"aviso_id": 9}}]})")
                    .object()));
        servidor.quando(
            "POST", QStringLiteral("/v1/avisos-equipe/9/lido"), ServidorHttpTeste::Resposta::json(200, {}));
        servidor.quando("GET", QStringLiteral("/v1/avisos-equipe"),
            ServidorHttpTeste::Resposta::json(200, { { "avisos", QJsonArray() } }));
        MainWindow janela;
        janela.show();
        QVERIFY(esperarNovidades(janela, 1));
        QToolButton* avisos = botao(janela, "botaoAvisosEquipe");
        QVERIFY(avisos->isVisibleTo(&janela));
        QCOMPARE(avisos->text(), QStringLiteral("📢 3"));
        QDialog* popup = janela.findChild<QDialog*>(QStringLiteral("avisoEquipe"));
        QVERIFY(popup && popup->isVisible());
        popup->accept();
        QTRY_COMPARE(servidor.pedidosPara(QStringLiteral("/v1/avisos-equipe/9/lido")).size(), 1);

        const int antes = novidadesPedidas();
        aoAbrirModal([](QWidget* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Avisos da equipe"));
            static_cast<QDialog*>(d)->accept();
        });
        avisos->click();
        QVERIFY(esperarNovidades(janela, antes + 1));
        QCOMPARE(servidor.pedidosPara(QStringLiteral("/v1/avisos-equipe")).size(), 1);
    }

    // The news hand the WhatsApp line to the failure list, which fetches
    // itself; the status-bar indicator follows both, the server's text shown
    // as it came.
    void linhaDoWhatsAppEFalhas()
    {
        servidor.quandoSequencia("GET", kNovidades,
            { ServidorHttpTeste::Resposta::json(
                  200, { { "whatsapp_disponivel", false }, { "whatsapp_motivo", "<b>manutenção</b>" } }),
                ServidorHttpTeste::Resposta::json(200, { { "whatsapp_disponivel", "sim" } }) });
        servidor.quando("GET", ServidorApiTeste::kFalhas,
            ServidorApiTeste::listaFalhas(
                { QJsonObject { { "aviso_id", "1" } }, QJsonObject { { "aviso_id", "2" } } }));
        MainWindow janela;
        QToolButton* falhas = botao(janela, "botaoFalhas");
        QTRY_COMPARE(falhas->text(), QStringLiteral("⚠️ 2"));
        QVERIFY(falhas->isVisibleTo(&janela));
        QCOMPARE(falhas->toolTip(),
            QStringLiteral(
                "<b>WhatsApp do Orvela fora do ar</b><br><br>&lt;b&gt;manutenção&lt;/b&gt;<br><br><i>Clique "
                "para ver os avisos que não saíram.</i>"));
        QCOMPARE(servidor.pedidosPara(ServidorApiTeste::kFalhas).size(), 1);

        // Back up ("whatsapp_disponivel" that is not a bool counts as up).
        QVERIFY(verificarDeNovo(janela));
        QTRY_VERIFY(falhas->toolTip().contains(QStringLiteral("O WhatsApp voltou: já dá para reenviar.")));
        QVERIFY(falhas->toolTip().startsWith(QStringLiteral("<b>2 aviso(s) não chegaram aos pacientes</b>")));

        AvisosFalhas::lerFalhas(200, {});
        QVERIFY(!falhas->isVisibleTo(&janela));
        AvisosFalhas::detalhe::reiniciar();
    }
};

ORVELA_TESTE_MAIN(TesteMainWindowNovidades)
#include "tst_mainwindow_novidades.moc"
