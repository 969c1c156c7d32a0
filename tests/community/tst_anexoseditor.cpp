// The attachment strip against the loopback stand-in: the five-attachment
// rule with uploads in flight, the notice before the chooser, concurrent
// uploads and their chips, taking chips back, and results that arrive late.
#include "support/AmbienteTeste.h"
#include "support/CaixasVistas.h"
#include "support/ServidorForumTeste.h"
#include "support/Telas.h"

#include "community/AnexosEditor.h"
#include "community/ForumApi.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;

namespace {

const QString kAnexar = QStringLiteral("Anexar");

QLabel* rotuloCom(QWidget* w, const QString& trecho)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text().contains(trecho))
            return l;
    return nullptr;
}

QJsonObject registro(const QString& id, const QString& nome = QStringLiteral("x.pdf"), double tamanho = 1536)
{
    return { { "id", id }, { "nome", nome }, { "tamanho", tamanho } };
}

} // namespace

class TesteAnexosEditor : public QObject {
    Q_OBJECT

    ServidorForumTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;
    AnexosEditor* faixa = nullptr;
    QTemporaryDir pasta;

    QString pdf(const QString& nome)
    {
        const QString c = pasta.filePath(nome);
        QFile f(c);
        if (!f.open(QIODevice::WriteOnly) || f.write("%PDF-1.4\n" + QByteArray(64, 'x')) <= 0)
            qFatal("fixture not written");
        return c;
    }

    // Answers the notice and the chooser with `arquivos`, then runs "Anexar".
    void escolher(const QStringList& arquivos)
    {
        Caixa::responder(QStringLiteral("Escolher arquivos"));
        Caixa::responder(arquivos.join(QLatin1Char('\n')));
        faixa->anexar();
    }

    // Upload replies held by name: "lento" waits `ms`, then until `liberar`
    // holds (when given); every other file answers at once. Each upload's id
    // is its file's name, whatever order the uploads reach the server in.
    void uploadsComAtraso(int ms, std::function<bool()> liberar = {})
    {
        servidor->quandoTratar("POST", ServidorForumTeste::kAnexosForum, [ms, liberar](const Pedido& p) {
            const QString nome = ServidorForumTeste::nomeEnviado(p);
            const bool lento = nome.startsWith(QLatin1String("lento"));
            Resposta r = Resposta::json(201,
                { { "anexo", registro(QStringLiteral("id-") + nome, nome, p.corpo.size()) } },
                lento ? ms : 0);
            if (lento)
                r.liberarQuando = liberar;
            return r;
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(pasta.isValid()); }
    void init()
    {
        Sessao::detalhe::zerar();
        Caixa::limpar();
        servidor = new ServidorForumTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-faixa"));
        nam = new QNetworkAccessManager;
        faixa = new AnexosEditor(nam);
        faixa->show();
        servidor->quando("DELETE", ServidorForumTeste::kAnexosForum + "/*", Resposta::json(200, {}));
    }
    void cleanup()
    {
        delete faixa;
        delete nam;
        delete servidor;
        ApiHttp::definirTempoLimiteMs(30000);
    }

    // 3 chips and 1 upload running leave room for one more: of 4 files only
    // the first goes, and the button waits until something leaves.
    void cincoContandoOsQueSobem()
    {
        // The slow one answers once a.pdf's chip is in, however long the
        // machine takes over a.pdf.
        uploadsComAtraso(0, [this] { return faixa->ids().contains(QStringLiteral("id-a.pdf")); });
        for (const char* id : { "c1", "c2", "c3" })
            faixa->adicionarChip(registro(id));
        faixa->atualizar();
        escolher({ pdf("lento.pdf") });
        QCOMPARE(faixa->enviando(), 1);
        QVERIFY(Telas::botao(faixa, QStringLiteral("📎 Anexar"))->isEnabled());
        Caixa::mostradas();
        const auto escolhas = Caixa::dialogosDeArquivo();
        QCOMPARE(escolhas.size(), 1);
        QCOMPARE(escolhas[0].titulo, QStringLiteral("Anexar arquivos"));
        QCOMPARE(escolhas[0].caminho, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(escolhas[0].filtro, QStringLiteral("PDF e imagens (*.pdf *.jpg *.jpeg *.png)"));

        escolher({ pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf"), pdf("d.pdf") });
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas[0].titulo, QStringLiteral("Anexar arquivos"));
        QCOMPARE(caixas[0].formato, Qt::RichText);
        QCOMPARE(caixas[0].botoes, QStringList({ "Escolher arquivos", "Cancelar" }));
        QCOMPARE(caixas[1].titulo, kAnexar);
        QCOMPARE(caixas[1].texto,
            QStringLiteral("Só cabem mais 1 anexo(s) nesta mensagem. Os primeiros serão anexados."));
        QCOMPARE(faixa->enviando(), 2);
        QVERIFY(!Telas::botao(faixa, QStringLiteral("📎 Anexar"))->isEnabled());
        QVERIFY(rotuloCom(faixa, QStringLiteral("Enviando 2 anexo(s)...")));

        // Chips in the order the uploads finished: a.pdf before the slow one.
        QTRY_COMPARE_WITH_TIMEOUT(faixa->enviando(), 0, PrazosTeste::kLongoMs);
        QCOMPARE(faixa->ids().mid(3).join(','), QStringLiteral("id-a.pdf,id-lento.pdf"));
        QCOMPARE(servidor->pedidosPara(ServidorForumTeste::kAnexosForum).size(), 2);
        QVERIFY(!Telas::botao(faixa, QStringLiteral("📎 Anexar"))->isEnabled());
        QVERIFY(!rotuloCom(faixa, QStringLiteral("Enviando")));

        Caixa::mostradas();
        faixa->anexar();
        QCOMPARE(caixasVistas(), QStringList({ "Anexar | Cada mensagem pode ter no máximo 5 anexos." }));
    }

    void cancelarNaoEscolheNada()
    {
        Caixa::responder(QStringLiteral("Cancelar"));
        Caixa::responder(pdf("a.pdf")); // never asked for
        faixa->anexar();
        QCOMPARE(faixa->enviando(), 0);
        QTest::qWait(100);
        QCOMPARE(servidor->pedidos().size(), 0);
        Caixa::limpar();
    }

    // A refused file warns with its name and the count comes back down; the others go on.
    void falhaNaoPara()
    {
        // The silent upload waits this out; the good one's answer comes well within it.
        ApiHttp::definirTempoLimiteMs(PrazosTeste::kCaladoMs);
        uploadsComAtraso(0);
        servidor->quandoTratar("POST", ServidorForumTeste::kAnexosForum, [](const Pedido& p) {
            if (ServidorForumTeste::nomeEnviado(p).startsWith(QLatin1String("parado")))
                return Resposta::nenhuma();
            return Resposta::json(201, { { "anexo", registro("ok1", ServidorForumTeste::nomeEnviado(p)) } });
        });
        escolher({ pasta.filePath("exame.gif"), pdf("parado.pdf"), pdf("bom.pdf") });
        QTRY_COMPARE_WITH_TIMEOUT(faixa->enviando(), 0, PrazosTeste::kLongoMs);
        QCOMPARE(faixa->ids(), QStringList({ "ok1" }));
        const QStringList vistos = caixasVistas();
        QVERIFY(vistos.contains("Anexar | exame.gif:\nSó são aceitos arquivos PDF e imagens JPG ou PNG."));
        bool parado = false;
        for (const QString& t : vistos)
            parado |= t.startsWith("Anexar | parado.pdf:\nSem conexão com o servidor do Orvela da Dolvek (");
        QVERIFY(parado);
        QVERIFY(Telas::botao(faixa, QStringLiteral("📎 Anexar"))->isEnabled());
    }

    // "✕" and limpar(true) send DELETEs (answers ignored); limpar(false) none.
    void retirarEApagar()
    {
        servidor->quando("DELETE", ServidorForumTeste::kAnexosForum + "/*", Resposta::nenhuma());
        for (const char* id : { "c1", "c/2", "c3" })
            faixa->adicionarChip(registro(id));
        auto* chip = rotuloCom(faixa, QStringLiteral("1 KB"))->parentWidget();
        QVERIFY(rotuloCom(faixa, QStringLiteral("📎 x.pdf  ·  1 KB")));
        Telas::botao(chip, QStringLiteral("✕"))->click();
        QCOMPARE(faixa->ids(), QStringList({ "c/2", "c3" }));
        QVERIFY(servidor->esperarPedidos(1));
        QCOMPARE(servidor->pedidos()[0].metodo, QByteArray("DELETE"));
        QCOMPARE(servidor->pedidos()[0].caminho, ServidorForumTeste::kAnexosForum + "/c1");
        QVERIFY(Caixa::mostradas().isEmpty());

        faixa->limpar(true);
        QVERIFY(faixa->ids().isEmpty());
        QVERIFY(servidor->esperarPedidos(3));
        QCOMPARE(servidor->pedidos()[1].caminho, ServidorForumTeste::kAnexosForum + "/c%2F2");
        QCOMPARE(servidor->pedidos()[2].caminho, ServidorForumTeste::kAnexosForum + "/c3");

        faixa->adicionarChip(registro("c4"));
        faixa->limpar(false);
        QTest::qWait(100);
        QCOMPARE(servidor->pedidos().size(), 3);
        QTRY_VERIFY(!rotuloCom(faixa, QStringLiteral("📎")));
    }

    void faixaDesativada()
    {
        faixa->setEnabled(false);
        faixa->atualizar();
        QVERIFY(!Telas::botao(faixa, QStringLiteral("📎 Anexar"))->isEnabled());
        faixa->setEnabled(true);
        QVERIFY(Telas::botao(faixa, QStringLiteral("📎 Anexar"))->isEnabled());
        int chamadas = 0;
        faixa->aoMudar = [&chamadas] { ++chamadas; };
        faixa->atualizar();
        QCOMPARE(chamadas, 1);
    }

    // Server text on a chip shows as typed.
    void nomeComMarcacao()
    {
        faixa->adicionarChip(registro("m1", QStringLiteral("<b>laudo</b>&amp;.pdf"), 10));
        QLabel* l = rotuloCom(faixa, QStringLiteral("<b>laudo</b>&amp;.pdf"));
        QVERIFY(l);
        QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    // An upload still running when the strip is cleared belonged to the
    // message let go: it no longer counts, its chip never comes, and when the
    // clear deleted the chips on the server, it is deleted as it arrives.
    void uploadDaMensagemDescartada_data()
    {
        QTest::addColumn<bool>("apagar");
        QTest::newRow("kept on the server") << false;
        QTest::newRow("deleted on the server") << true;
    }
    void uploadDaMensagemDescartada()
    {
        QFETCH(bool, apagar);
        auto liberado = std::make_shared<bool>(false);
        uploadsComAtraso(0, [liberado] { return *liberado; });
        escolher({ pdf("lento.pdf") });
        QVERIFY(servidor->esperarPedidos(1));
        QCOMPARE(faixa->enviando(), 1);
        faixa->limpar(apagar);
        QCOMPARE(faixa->enviando(), 0);
        QVERIFY(!rotuloCom(faixa, QStringLiteral("Enviando")));
        QSignalSpy respondidos(nam, &QNetworkAccessManager::finished);
        *liberado = true;
        QTRY_VERIFY_WITH_TIMEOUT(!respondidos.isEmpty(), PrazosTeste::kLongoMs);
        const QString apagado = ServidorForumTeste::kAnexosForum + QStringLiteral("/id-lento.pdf");
        if (apagar)
            QVERIFY(QTest::qWaitFor(
                [&] { return !servidor->pedidosPara(apagado).isEmpty(); }, PrazosTeste::kLongoMs));
        QVERIFY(faixa->ids().isEmpty());
        QCOMPARE(faixa->enviando(), 0);
        QCOMPARE(servidor->pedidosPara(apagado).size(), apagar ? 1 : 0);
    }

    // A result that arrives after the strip is gone does nothing.
    void resultadoAtrasado()
    {
        uploadsComAtraso(300);
        escolher({ pdf("lento.pdf") });
        QVERIFY(servidor->esperarPedidos(1));
        delete faixa;
        faixa = nullptr;
        QTest::qWait(500);
        QCOMPARE(servidor->pedidos().size(), 1);
        QVERIFY(Caixa::mostradas().size() == 1); // only the notice before the chooser
    }
};

ORVELA_TESTE_MAIN(TesteAnexosEditor)
#include "tst_anexoseditor.moc"
