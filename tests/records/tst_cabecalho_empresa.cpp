// The letterhead of issued documents for a professional in a company: asked
// of the loopback stand-in when the issue dialog opens, printed with the
// company's name and CNPJ, and the professional's own letterhead on every
// kind of failure.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ServidorEmpresaTeste.h"
#include "support/TextoPdf.h"

#include "app/Preferencias.h"
#include "db/DbLocal.h"
#include "records/DocumentosOrvela.h"
#include "records/EmitirDocumentoDialog.h"
#include "records/ModelosDocumento.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QProgressDialog>
#include <QSettings>
#include <QSqlQuery>
#include <QTimer>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
using S = ServidorEmpresaTeste;
// Lets Resposta travel as a test-table column: addColumn and QFETCH below store it in a QVariant,
// which needs the metatype declared at global scope before its first use.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// init stores this name in meu_cadastro. Finding it in a PDF is how the tests recognise the
// professional's own letterhead, so it must not occur in the company names or the template text.
const QString kProprio = QStringLiteral("Ana Lúcia Ribeiro");

// Picks the newest document by highest id, so a test that issues one reads its own. With no row,
// or a failed query, the result is an empty array.
QByteArray pdfGuardado()
{
    QSqlQuery q(QStringLiteral("SELECT conteudo FROM documentos ORDER BY id DESC LIMIT 1"));
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

} // namespace

// Qt Test runs init and cleanup around every row of every table, so each case starts with a fresh
// database, session and server.
class TesteCabecalhoEmpresa : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorEmpresaTeste> servidor;
    int paciente = -1;

    std::unique_ptr<EmitirDocumentoDialog> novoDialogo()
    {
        // Copied to a local so that the save callback holds the id by value and does not depend on
        // this object.
        const int id = paciente;
        return std::make_unique<EmitirDocumentoDialog>(
            QStringLiteral("paciente"), id, QStringLiteral("Maria"),
            [id](const QString& nome, const QByteArray& pdf, QString* erro) {
                return DocumentosOrvela::guardarPdfDoPaciente(id, nome, pdf, erro);
            },
            QStringLiteral("nos Documentos do paciente"));
    }

    // Runs "Gerar PDF" and tells whether a wait was on screen meanwhile.
    static bool gerarVendoEspera(EmitirDocumentoDialog* d, bool* espera)
    {
        *espera = false;
        // The timer can only tick if gerarPdf runs an event loop while it waits. A call that
        // returns without waiting therefore leaves the flag false. One sighting is enough, since
        // later ticks only OR into it.
        QTimer espiao;
        QObject::connect(&espiao, &QTimer::timeout, [d, espera] {
            for (QProgressDialog* p : d->findChildren<QProgressDialog*>())
                *espera |= p->isVisible();
        });
        espiao.start(20);
        return d->gerarPdf();
    }

    // Issues one document and gives the text of its PDF.
    QString emitir()
    {
        auto d = novoDialogo();
        if (!d->gerarPdf())
            return QStringLiteral("<not issued>");
        // Line breaks and repeated spaces from the PDF layout become single spaces, so a phrase
        // that wrapped across lines is still found by contains.
        return textoDoPdf(pdfGuardado()).simplified();
    }

private Q_SLOTS:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "INSERT INTO meu_cadastro (nome, crp, profissao) VALUES (?, '06/123456', 'psicologia')"),
            { kProprio }));
        paciente = BancoTeste::inserir(QStringLiteral("INSERT INTO meus_pacientes (nome) VALUES ('Maria')"));
        DocumentosOrvela::configurar();
        // Leaves the template saved just below as the only one, so the text expected in the PDF
        // cannot come from another.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM documento_modelos")));
        ModelosDocumento::Modelo m { -1, QStringLiteral("Declaração"), QStringLiteral("paciente"),
            QStringLiteral("<p>Declaro que {paciente_nome} compareceu.</p>") };
        QVERIFY(ModelosDocumento::salvarModelo(&m));
        Sessao::detalhe::zerar();
        servidor = std::make_unique<ServidorEmpresaTeste>();
        QVERIFY(servidor->ligar());
        // Comes after the session reset, so that each case starts with a token. The "no token" row
        // later replaces it with an empty one.
        ServidorApiTeste::usarToken(QStringLiteral("tok-doc"));
        Caixa::limpar();
    }
    void cleanup()
    {
        servidor.reset();
        Sessao::detalhe::zerar();
        // The deadline is set through a static call and outlives the test object, so the short
        // values used by the silent-server rows must be undone here.
        ApiHttp::definirTempoLimiteMs(30000);
        AmbienteTeste::limparDados();
    }

    void cabecalhoDaEmpresa_data()
    {
        QTest::addColumn<QJsonObject>("empresa");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cnpj");
        // The name holds characters that are markup in HTML, and it must reach the page literally.
        // The 14 CNPJ characters are grouped 2-3-3-4-2: 11222333000181 gives 11.222.333/0001-81.
        QTest::newRow("trade name, ampersand printed as is")
            << S::empresa("Clínica Viva & <Cia>", "Viva Ltda", "11222333000181") << "Clínica Viva & <Cia>"
            << "CNPJ 11.222.333/0001-81";
        // A CNPJ may hold letters, which are printed in upper case with the same grouping: 12,
        // abc, 345, 01de, 35 gives 12.ABC.345/01DE-35.
        QTest::newRow("registered name when no trade name")
            << S::empresa("", "Viva Saúde Ltda", "12abc34501de35") << "Viva Saúde Ltda"
            << "CNPJ 12.ABC.345/01DE-35";
    }
    void cabecalhoDaEmpresa()
    {
        QFETCH(QJsonObject, empresa);
        QFETCH(QString, nome);
        QFETCH(QString, cnpj);
        // The answer has to be set before emitir, because building the dialog already sends the
        // request.
        servidor->quandoEmpresa(Resposta::json(200, S::resposta(empresa, "profissional")));
        const QString texto = emitir();
        QVERIFY2(texto.contains(nome), qPrintable(texto));
        QVERIFY2(texto.contains(cnpj), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Declaro que Maria compareceu.")), qPrintable(texto));
        QVERIFY2(!texto.contains(kProprio), qPrintable(texto));
        // Opening the dialog and issuing share one request; a second one sent by gerarPdf would
        // fail here.
        QCOMPARE(servidor->pedidosDe("GET", S::kEmpresa).size(), 1);
    }

    // Without a company answer the professional's own letterhead stays.
    void cabecalhoProprio_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<Resposta>("resposta");
        QTest::newRow("no token") << "sem token" << Resposta::json(200, {});
        QTest::newRow("no company") << "" << Resposta::json(200, S::semEmpresa());
        QTest::newRow("refused") << "" << ServidorApiTeste::erro(403, "consultorio_inativo");
        QTest::newRow("server error") << "" << Resposta::texto(500, "oops");
        QTest::newRow("200 not JSON") << "" << Resposta::texto(200, "<html>");
        // Valid JSON with status 200, but the company is a string where an object is expected, so
        // it must count as no company.
        QTest::newRow("company as a text") << "" << Resposta::json(200, { { "empresa", "Clínica" } });
        QTest::newRow("no answer") << "" << Resposta::nenhuma();
        QTest::newRow("server down") << "desligado" << Resposta::json(200, {});
    }
    void cabecalhoProprio()
    {
        QFETCH(QString, caso);
        QFETCH(Resposta, resposta);
        // Only the silent server waits a deadline out; the others' answers
        // are what keeps the own letterhead.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? 300 : PrazosTeste::kLongoMs);
        if (caso == QLatin1String("sem token"))
            ServidorApiTeste::usarToken(QString());
        // Points the client at a port where nothing is expected to listen, so the connection
        // itself fails. This must happen before emitir builds the dialog.
        if (caso == QLatin1String("desligado"))
            Preferencias::loja().setValue(
                QStringLiteral("servidor/url_api"), QStringLiteral("http://127.0.0.1:1"));
        servidor->quandoEmpresa(resposta);
        const QString texto = emitir();
        QVERIFY2(texto.contains(kProprio), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("CRP 06/123456")), qPrintable(texto));
        QVERIFY2(!texto.contains(QStringLiteral("CNPJ")), qPrintable(texto));
        // An own letterhead alone would not show that the request was skipped; the empty request
        // list does.
        if (caso == QLatin1String("sem token"))
            QVERIFY(servidor->pedidos().isEmpty());
    }

    // The request leaves when the dialog opens; "Gerar PDF" waits for it,
    // visibly, until its answer or its deadline: the letterhead tells which.
    void esperaVisivelPelaResposta_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("daEmpresa");
        // The answer is held back 400 ms, which leaves the 20 ms spy timer many chances to see the
        // wait.
        QTest::newRow("slow answer arrives") << Resposta::json(
            200, S::resposta(S::empresa("Clínica Lenta", "x", "11222333000181"), "dono"), 400)
                                             << true;
        QTest::newRow("answer never comes") << Resposta::nenhuma() << false;
    }
    void esperaVisivelPelaResposta()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, daEmpresa);
        // The 800 ms deadline is long enough for the wait to be seen, yet keeps the silent row
        // short.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? 800 : PrazosTeste::kLongoMs);
        servidor->quandoEmpresa(resposta);
        auto d = novoDialogo();
        d->show();
        // Proves the request left before gerarPdf is called, so the wait seen next is for a
        // request already under way.
        QVERIFY(servidor->esperarPedidos(1, PrazosTeste::kLongoMs));
        bool espera = false;
        QVERIFY(gerarVendoEspera(d.get(), &espera));
        QVERIFY(espera);
        const QString texto = textoDoPdf(pdfGuardado()).simplified();
        // The two comparisons are opposites, so exactly one of the two letterheads may appear.
        QCOMPARE(texto.contains(QStringLiteral("Clínica Lenta")), daEmpresa);
        QCOMPARE(texto.contains(kProprio), !daEmpresa);
    }

    // Once the answer is in, issuing does not wait, and a closed dialog gets nothing.
    void respostaJaRecebidaOuDialogoFechado()
    {
        servidor->quandoEmpresa(
            Resposta::json(200, S::resposta(S::empresa("Clínica Viva", "x", "11222333000181"), "dono"), 200));
        {
            auto d = novoDialogo();
            QVERIFY(servidor->esperarPedidos(1));
        } // gone before the answer
        // Outlasts the 200 ms delay, so the late answer falls due while its dialog is already
        // destroyed. A handler still bound to that dialog would run during this wait.
        QTest::qWait(400);
        servidor->quandoEmpresa(
            Resposta::json(200, S::resposta(S::empresa("Clínica Viva", "x", "11222333000181"), "dono")));
        auto d = novoDialogo();
        // The answer is in: the dialog's request manager is gone with it.
        QVERIFY(QTest::qWaitFor(
            [&d] { return d->findChildren<QNetworkAccessManager*>().isEmpty(); }, PrazosTeste::kLongoMs));
        // The starting value does not matter, as gerarVendoEspera clears the flag first; false
        // afterwards means that no wait was seen.
        bool espera = true;
        QVERIFY(gerarVendoEspera(d.get(), &espera));
        QVERIFY(!espera);
        QVERIFY(textoDoPdf(pdfGuardado()).contains(QStringLiteral("Clínica Viva")));
    }
};

ORVELA_TESTE_MAIN(TesteCabecalhoEmpresa)
#include "tst_cabecalho_empresa.moc"
