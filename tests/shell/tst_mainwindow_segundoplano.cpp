// The window and the background work: when it starts the confirmation and
// payment syncs against the maker's API stand-in (shortened timings), how the
// Pix notifier and the invoice queue reach the status bar, and the close
// question while invoices wait in the queue.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Modal.h"
#include "support/SefinTeste.h"
#include "support/ServidorApiTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "db/CfgApp.h"
#include "db/DbLocal.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseSefin.h"
#include "nfse/NfseTabelas.h"
#include "phones/CelularPedidos.h"
#include "phones/Celulares.h"
#include "phones/EnvioCelular.h"
#include "receiving/RecebimentosLocal.h"
#include "receiving/RecebimentosSync.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "shell/MainWindow.h"
#include "shell/PainelInicial.h"
#include "ui/Caixa.h"
#include "ui/TextoRico.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

const QString kPagamentos = QStringLiteral("/v1/recebimentos/pagamentos");

QToolButton* botaoNotas(MainWindow& janela)
{
    return janela.findChild<QToolButton*>(QStringLiteral("botaoNotasPendentes"));
}

} // namespace

class TesteMainWindowSegundoPlano : public QObject {
    Q_OBJECT

    ServidorApiTeste servidor;

    int pedidos(const QString& caminho) const { return int(servidor.pedidosPara(caminho).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(servidor.ligar());
        // Every answer here comes: a deadline no loaded machine's misses.
        ApiHttp::definirTempoLimiteMs(PrazosTeste::kLongoMs);
    }

    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Sessao::detalhe::zerar();
        ServidorApiTeste::usarToken(QStringLiteral("token-de-teste"));
        servidor.limparRotas();
        servidor.concederCracha();
        servidor.quandoConfirmacoes({ ServidorApiTeste::paginaConfirmacoes({}) });
        servidor.quando("GET", kPagamentos,
            ServidorHttpTeste::Resposta::json(200, { { "pagamentos", QJsonArray() }, { "proximo_desde", "c" } }));
        servidor.limparPedidos();
        Caixa::limpar();
        // Only what a test shortens runs while it lasts.
        MainWindow::Intervalos& i = MainWindow::intervalos();
        i = MainWindow::Intervalos();
        i.cadastroMs = i.confirmacoesMs = i.recebimentosMs = i.primeirasNovidadesMs = i.notasPendentesMs
            = 600000;
        AgendaCelular::definirPrazos(600000, 600000, 5000);
    }

    void cleanup()
    {
        Relogio::liberar();
        Sessao::detalhe::zerar();
        AmbienteTeste::limparDados();
    }

    // Each sync runs once shortly after the start, then again on every tick
    // of the sync timer (here run by hand, so a loaded machine cannot mistake
    // a tick for the start).
    void sincronizacoesAoIniciarEACadaCiclo()
    {
        RecebimentosLocal::garantirTabelas();
        // An account with automatic settlement: something the bank may pay.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO contas_recebimento (nome, conta_id, ativo) VALUES ('Banco', 'c1', 1)")));
        MainWindow::Intervalos& i = MainWindow::intervalos();
        i.confirmacoesMs = 20;
        i.recebimentosMs = 40;
        MainWindow janela;
        QTRY_COMPARE_WITH_TIMEOUT(pedidos(ServidorApiTeste::kConfirmacoes), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(pedidos(kPagamentos), 1, 5000);
        QTest::qWait(100);
        QCOMPARE(pedidos(ServidorApiTeste::kConfirmacoes), 1);
        QCOMPARE(pedidos(kPagamentos), 1);
        QVERIFY(QMetaObject::invokeMethod(&janela, "sincronizarComServidor"));
        QTRY_COMPARE_WITH_TIMEOUT(pedidos(ServidorApiTeste::kConfirmacoes), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(pedidos(kPagamentos), 2, 5000);
    }

    // A paired phone gets a copy shortly after the window is built and one
    // more at close; with no phone nothing leaves, at close neither.
    void copiaDoCelularAoIniciarEAoFechar_data()
    {
        QTest::addColumn<bool>("pareado");
        QTest::newRow("paired phone") << true;
        QTest::newRow("no phone") << false;
    }
    void copiaDoCelularAoIniciarEAoFechar()
    {
        QFETCH(bool, pareado);
        servidor.quandoRetrato(ServidorHttpTeste::Resposta::json(200, {}));
        if (pareado)
            AgendaCelular::salvarCelular(QStringLiteral("cel-a"), QStringLiteral("Celular A"), QByteArray(32, 'k'));
        AgendaCelular::definirPrazos(20, 0, 0);
        {
            MainWindow janela;
            if (pareado)
                QTRY_COMPARE_WITH_TIMEOUT(servidor.retratos().size(), 1, PrazosTeste::kLongoMs);
            else
                QTest::qWait(200);
            QCOMPARE(servidor.retratos().size(), 0 + pareado);
            QVERIFY(janela.close());
        }
        QCOMPARE(servidor.retratos().size(), pareado ? 2 : 0);
    }

    // The phones' change requests: once after the badge's answer at start,
    // then on their own timer.
    void pedidosCelularAoIniciarEACadaCiclo()
    {
        servidor.quandoLotes({ ServidorApiTeste::lote({}) });
        MainWindow::intervalos().pedidosCelularMs = 700;
        MainWindow janela;
        const QString lotes = ServidorApiTeste::kPedidosCelular;
        QTRY_COMPARE_WITH_TIMEOUT(pedidos(lotes), 1, PrazosTeste::kLongoMs);
        QVERIFY(pedidos(ServidorApiTeste::kAbrir) >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(pedidos(lotes), 2, PrazosTeste::kLongoMs);
    }

    void alteracoesCelularNaBarra_data()
    {
        QTest::addColumn<int>("aplicados");
        QTest::addColumn<int>("recusados");
        QTest::addColumn<QString>("resumo");
        QTest::newRow("nada") << 0 << 0 << QString();
        QTest::newRow("uma aplicada") << 1 << 0 << QStringLiteral("📱 Agenda pelo celular: 1 alteração aplicada");
        QTest::newRow("várias") << 2 << 1 << QStringLiteral("📱 Agenda pelo celular: 2 alterações aplicadas, 1 recusada");
        QTest::newRow("só recusadas") << 0 << 3 << QStringLiteral("📱 Agenda pelo celular: 3 recusadas");
    }
    void alteracoesCelularNaBarra()
    {
        QFETCH(int, aplicados);
        QFETCH(int, recusados);
        QFETCH(QString, resumo);
        MainWindow janela;
        auto* botao = janela.findChild<QToolButton*>(QStringLiteral("botaoAlteracoesCelular"));
        emit CelularPedidos::Notificador::instancia()->processados(aplicados, recusados);
        QCOMPARE(botao->isVisibleTo(&janela), !resumo.isEmpty());
        if (resumo.isEmpty())
            return;
        QCOMPARE(janela.statusBar()->currentMessage(), resumo + QStringLiteral(". Clique em 📱 para ver."));
        QCOMPARE(botao->text(), QStringLiteral("📱 Ver alterações"));
        QCOMPARE(botao->toolTip(), resumo + QStringLiteral("\nClique para ver o histórico das alterações pelo celular."));
        QString titulo;
        aoAbrirModal([&titulo](QWidget* w) {
            titulo = w->windowTitle();
            w->close();
        });
        botao->click();
        QCOMPARE(titulo, QStringLiteral("Alterações pelo celular"));
        QVERIFY(!botao->isVisibleTo(&janela));
    }

    void baixasNaBarra_data()
    {
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<bool>("teste");
        QTest::addColumn<QStringList>("detalhes");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("uma") << 1 << false << QStringList { "Ana <b>Souza</b> — R$ 150,00" }
                             << QStringLiteral(
                                    "💸 PIX recebido: Ana <b>Souza</b> — R$ 150,00. Baixa feita no Financeiro.");
        QTest::newRow("duas, uma de teste")
            << 2 << true << QStringList { "Ana", "Bia" }
            << QStringLiteral("💸 2 PIX recebidos (TESTE). Baixa feita no Financeiro (passe o mouse para ver).");
        QTest::newRow("uma sem a linha")
            << 1 << false << QStringList()
            << QStringLiteral("💸 1 PIX recebidos. Baixa feita no Financeiro (passe o mouse para ver).");
    }
    void baixasNaBarra()
    {
        QFETCH(int, quantidade);
        QFETCH(bool, teste);
        QFETCH(QStringList, detalhes);
        QFETCH(QString, mensagem);
        MainWindow janela;
        emit RecebimentosSync::Notificador::instancia()->baixasFeitas(quantidade, teste, detalhes);
        QCOMPARE(janela.statusBar()->currentMessage(), mensagem);
        // Patients' names in the tooltip show as typed, never as markup.
        QCOMPARE(janela.statusBar()->toolTip(),
            TextoRico::dePlano(QStringLiteral("PIX baixados automaticamente:\n• ") + detalhes.join("\n• ")));
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // Settled payments change the home panel's figures: it reloads, seen
    // here by its date moving on.
    void baixasAtualizamOInicio()
    {
        Relogio::fixar(QDateTime(QDate(2024, 3, 4), QTime(22, 0)));
        MainWindow janela;
        auto* inicio = qobject_cast<PainelInicial*>(janela.telaAtual());
        QVERIFY(inicio);
        Relogio::fixar(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        emit RecebimentosSync::Notificador::instancia()->baixasFeitas(1, false, { "Ana" });
        const QString cabecalho
            = Telas::textoSimples(inicio->findChild<QLabel*>(QStringLiteral("cabecalho"))->text());
        QVERIFY2(cabecalho.endsWith(QStringLiteral("terça-feira, 5 de março de 2024")), qPrintable(cabecalho));
    }

    void avisosDePixEmCaixa_data()
    {
        QTest::addColumn<bool>("devolucao");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("devolução") << true << QStringLiteral("Devolução de PIX");
        QTest::newRow("pagamento sem baixa") << false << QStringLiteral("PIX sem baixa");
    }
    void avisosDePixEmCaixa()
    {
        QFETCH(bool, devolucao);
        QFETCH(QString, titulo);
        MainWindow janela;
        const QString texto = QStringLiteral("O PIX de R$ 10,00 recebido de <i>Ana</i>...");
        if (devolucao)
            emit RecebimentosSync::Notificador::instancia()->devolucao(texto);
        else
            emit RecebimentosSync::Notificador::instancia()->pagamentoSemBaixa(texto);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).icone, QMessageBox::Information);
        QCOMPARE(caixas.at(0).titulo, titulo);
        QCOMPARE(caixas.at(0).texto, texto);
    }

    void notasEmitidasNaBarra_data()
    {
        QTest::addColumn<int>("emitidas");
        QTest::addColumn<int>("comProblema");
        QTest::addColumn<QString>("texto");
        QTest::newRow("todas") << 3 << 0 << QStringLiteral("🧾 Notas fiscais: 3 emitida(s)");
        QTest::newRow("uma com problema") << 2 << 1 << QStringLiteral("🧾 Notas fiscais: 2 emitida(s), 1 com problema");
    }
    void notasEmitidasNaBarra()
    {
        QFETCH(int, emitidas);
        QFETCH(int, comProblema);
        QFETCH(QString, texto);
        MainWindow janela;
        QToolButton* botao = botaoNotas(janela);
        QVERIFY(!botao->isVisibleTo(&janela));
        emit Nfse::Fila::instancia()->terminou(emitidas, comProblema);
        QCOMPARE(botao->text(), texto);
        QCOMPARE(botao->toolTip(), QStringLiteral("Clique para ver as notas."));
        QVERIFY(botao->isVisibleTo(&janela));
        QCOMPARE(janela.statusBar()->currentMessage(), texto + QLatin1Char('.'));
        // With the queue empty, a click puts the indicator away and opens
        // the invoice list.
        QString lista;
        Telas::fecharModal([&](QWidget* w) {
            lista = w->windowTitle();
            QVERIFY(!botao->isVisibleTo(&janela));
        });
        botao->click();
        QCOMPARE(lista, QStringLiteral("Notas fiscais (NFS-e)"));
        QVERIFY(!botao->isVisibleTo(&janela));
    }

    // The check counts the patient-months of this environment whose latest
    // note, created in the last 60 days, is still waiting for an answer.
    void notasSemResposta()
    {
        Relogio::fixar(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
        Nfse::garantirTabelas();
        const auto nota = [](int paciente, const char* competencia, const char* situacao, const char* ambiente,
                              const char* criada) {
            return BancoTeste::executar(
                QStringLiteral("INSERT INTO nfse_notas (id_paciente, competencia, situacao, ambiente, criado_em) "
                               "VALUES (?, ?, ?, ?, ?)"),
                { paciente, QString::fromLatin1(competencia), QString::fromLatin1(situacao),
                    QString::fromLatin1(ambiente), QString::fromLatin1(criada) });
        };
        // Counted: two patients of November and one of October.
        QVERIFY(nota(1, "2026-11", "pendente", "2", "2026-12-01 09:00:00"));
        QVERIFY(nota(2, "2026-11", "pendente", "2", "2026-12-02 09:00:00"));
        QVERIFY(nota(3, "2026-10", "pendente", "2", "2026-11-05 09:00:00"));
        // Not counted: a later note was emitted, the other environment, too old.
        QVERIFY(nota(4, "2026-11", "pendente", "2", "2026-12-01 09:00:00"));
        QVERIFY(nota(4, "2026-11", "emitida", "2", "2026-12-01 09:05:00"));
        QVERIFY(nota(5, "2026-11", "pendente", "1", "2026-12-01 09:00:00"));
        QVERIFY(nota(6, "2026-09", "pendente", "2", "2026-10-20 09:59:59"));

        MainWindow::intervalos().notasPendentesMs = 10;
        MainWindow janela;
        QToolButton* botao = botaoNotas(janela);
        QTRY_VERIFY(botao->isVisibleTo(&janela));
        QCOMPARE(botao->text(), QStringLiteral("🧾 3 nota(s) fiscal(is) sem resposta"));
        QVERIFY(botao->toolTip().startsWith(QStringLiteral("A Sefin não respondeu")));
        // A click opens the invoice list on the latest of those months.
        QString mes;
        Telas::fecharModal([&](QWidget* w) {
            mes = QStringLiteral("%1/%2").arg(w->findChild<QComboBox*>()->currentData().toInt())
                      .arg(w->findChild<QSpinBox*>()->value());
        });
        botao->click();
        QCOMPARE(mes, QStringLiteral("11/2026"));
    }

    void semNotasSemRespostaNadaAparece()
    {
        Nfse::garantirTabelas();
        MainWindow::intervalos().notasPendentesMs = 10;
        MainWindow janela;
        QTest::qWait(100);
        QVERIFY(!botaoNotas(janela)->isVisibleTo(&janela));
    }

    // Invoices still in the queue make closing a question: No keeps the
    // window and runs nothing of the close; Yes closes.
    void fecharComNotasNaFila()
    {
        ServidorHttpTeste sefin;
        std::shared_ptr<NfseCore::Certificado> certificado;
        QString erro;
        QVERIFY2(SefinTeste::iniciar(sefin, &certificado, &erro), qPrintable(erro));
        QVERIFY(SefinTeste::recomecar(sefin));
        // The service never answers, so the note stays queued.
        sefin.quando("POST", QStringLiteral("/SefinNacional/nfse"), ServidorHttpTeste::Resposta::nenhuma());
        // The request ends unanswered at once and its retry is far away.
        Nfse::esperas().transferenciaMs = 200;
        Nfse::esperas().filaNovaTentativaMs = 600000;
        const int paciente = BancoTeste::inserir(
            QStringLiteral("INSERT INTO meus_pacientes (nome, cpf) VALUES ('Ana', '111.444.777-35')"));
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, valor_atendimento, id_paciente, nome_paciente, compareceu, cobrar, "
            "valor_cobrado, fechamento_dia) VALUES ('2026-10-07', '08h00', 0, 'Psicoterapia', '01h00', 150, ?, "
            "'Ana', 1, 1, 150, 1)"),
            { paciente }));
        CfgApp::salvarJanela(10, 10, 500, 400);

        Nfse::Fila* fila = Nfse::Fila::instancia();
        MainWindow janela;
        janela.show();
        fila->enfileirar(certificado, 2026, 10, 0, 0, { paciente }, { { paciente, 150.0 } }, 60);
        QCOMPARE(fila->quantidade(), 1);
        // The indicator follows the queue.
        QToolButton* botao = botaoNotas(janela);
        QTRY_VERIFY(botao->isVisibleTo(&janela));
        QCOMPARE(botao->text(), fila->textoBarra());

        janela.resize(520, 410);
        Caixa::responder(QMessageBox::No);
        QVERIFY(!janela.close());
        QVERIFY(janela.isVisible());
        QCOMPARE(CfgApp::carregar().janelaLargura, 500);
        QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Notas fiscais"));
        QVERIFY(caixas.first().texto.startsWith(
            QStringLiteral("Há 1 nota(s) fiscal(is) na fila, ainda não emitida(s).\n\n")));

        Caixa::limpar();
        Caixa::responder(QMessageBox::Yes);
        QVERIFY(janela.close());
        QCOMPARE(CfgApp::carregar().janelaLargura, 520);

        // Nothing is left queued for the next test: without a usable
        // certificate the queue gives every item up.
        auto semChave = SefinTeste::certificado();
        semChave->apagarChave();
        fila->enfileirar(semChave, 2026, 10, 0, 0, {}, {}, 0);
        QVERIFY(QTest::qWaitFor([fila] { return fila->quantidade() == 0; }, 60000));
        Nfse::esperas() = Nfse::Esperas();
    }
};

ORVELA_TESTE_MAIN(TesteMainWindowSegundoPlano)
#include "tst_mainwindow_segundoplano.moc"
