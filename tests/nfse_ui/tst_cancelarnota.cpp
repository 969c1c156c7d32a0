/*
 * Takes a note in the database through the cancel dialog to its final state, with a local server
 * answering for Sefin. Answers are set up before the call: Caixa holds the buttons for message
 * boxes, aoAbrirModal() acts on the form once it opens, and SenhaTeste supplies the certificate's
 * password. Afterwards the tests read the row in nfse_notas, the recorded boxes, the requests the
 * server received and depois_, which counts the calls to the caller's callback. Sending is
 * asynchronous, so the tests that reach the server must run the event loop until its effect shows.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/Modal.h"
#include "support/SefinTeste.h"
#include "support/SenhaTeste.h"
#include "support/ServidorHttpTeste.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseSefin.h"
#include "nfse_ui/CancelarNota.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kTitulo = QStringLiteral("Cancelar nota");
// Written the way caixasVistas() gives a box: title, " | ", text.
const QString kSoEmitida = QStringLiteral("Cancelar nota | Só dá para cancelar uma nota emitida.");
const QString kNaoMarcada = QStringLiteral("Cancelar nota | A nota não foi marcada como cancelada: ela não está "
                                           "mais emitida ou o banco de dados não aceitou a mudança.");
// The reason stored when a note is only marked, by the warning or by the form's tick box.
const QString kFora = QStringLiteral("Cancelada fora do Orvela (site do Emissor Nacional)");
// At 29 characters this passes the minimum of 15 that contadorEOk() checks. A shorter text would
// leave OK disabled, and click() does nothing on a disabled button.
const QString kMotivo = QStringLiteral("Paciente pediu o cancelamento");

// The id is bound, but the column name has to be pasted in, as SQL takes no parameter for an
// identifier. A missing row gives an empty string.
QString coluna(int id, const QString& nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM nfse_notas WHERE id = ?").arg(nome), { id }).toString();
}

// What the form offers, found by type.
struct Formulario {
    // Borrowed pointers: the widgets belong to the dialog, so a Formulario is used only inside the
    // callback that received the window.
    QDialog* janela = nullptr;
    QComboBox* motivo = nullptr;
    QLineEdit* explicacao = nullptr;
    QCheckBox* jaCancelei = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* voltar = nullptr;
    QLabel* contador = nullptr;

    explicit Formulario(QWidget* w)
        : janela(qobject_cast<QDialog*>(w))
    {
        // findChild() by type returns the first match, which is enough while the form has one
        // combo, one line edit and one tick box. A second of a kind would make these lookups
        // ambiguous.
        motivo = w->findChild<QComboBox*>();
        explicacao = w->findChild<QLineEdit*>();
        jaCancelei = w->findChild<QCheckBox*>();
        auto* botoes = w->findChild<QDialogButtonBox*>();
        // Asked for by standard role, so the lookup does not depend on the button's text.
        ok = botoes->button(QDialogButtonBox::Ok);
        voltar = botoes->button(QDialogButtonBox::Cancel);
        // The counter is recognised by its rich-text format. The loop keeps the last match, so
        // another rich-text label placed after it in the form would be taken instead.
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->textFormat() == Qt::RichText)
                contador = l;
    }
};

} // namespace

class TesteCancelarNota : public QObject {
    Q_OBJECT

    ServidorHttpTeste servidor_;
    std::shared_ptr<NfseCore::Certificado> certificado_;
    // Counts the calls to the callback given to cancelarNotaComDialogo(); init() sets it back to
    // 0, so a test can compare it with an exact number.
    int depois_ = 0;

    // Inserts a note and returns its id. The fixed n_dps of 4 is the number quoted in titles and
    // questions as "nota nº 4". The tests whose request reaches the server pass a key of their
    // own, since the key is part of the request path.
    int nota(const QString& situacao, const QString& emitidaEm, const QString& chave = SefinTeste::chaveAcesso(1))
    {
        return BancoTeste::inserir(
            QStringLiteral("INSERT INTO nfse_notas (ambiente, id_paciente, competencia, valor, situacao, n_dps, "
                           "chave_acesso, emitida_em) VALUES ('2', 1, '2026-10', 300, ?, '4', ?, ?)"),
            { situacao, chave, emitidaEm });
    }
    // Taken from Relogio, the application's clock, so the note falls in the current month as the
    // dialog sees it.
    static QString hoje() { return Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
    static QDate ultimoDiaDoMesPassado()
    {
        // The first of this month minus one day is the latest date outside the month: 10 March
        // 2026 gives 28 February, and any day in January gives 31 December of the year before.
        const QDate d = Relogio::hoje();
        return QDate(d.year(), d.month(), 1).addDays(-1);
    }

    void cancelar(QWidget* pai, int id)
    {
        cancelarNotaComDialogo(pai, id, [this] { ++depois_; });
    }
    // Fills the form as a user would and presses OK.
    static void preencher(QWidget* w, const QString& codigo, const QString& texto)
    {
        Formulario f(w);
        // findData() gives -1 for an unknown code, which would leave the combo without a
        // selection, so codigo has to be one the form offers.
        f.motivo->setCurrentIndex(f.motivo->findData(codigo));
        f.explicacao->setText(texto);
        // Comes last, because OK depends on the explanation and closes the form.
        f.ok->click();
    }
    static QString caminho(const QString& chave)
    {
        // Has to equal the path the application posts to, since the server picks its prepared
        // answer by method and path.
        return QStringLiteral("/SefinNacional/nfse/") + chave + QStringLiteral("/eventos");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the first box can open: a real message box would wait for a click that no
        // one gives.
        Caixa::ativarModoTeste();
        QString erro;
        QVERIFY2(SefinTeste::iniciar(servidor_, &certificado_, &erro), qPrintable(erro));
    }
    void init()
    {
        QVERIFY(SefinTeste::recomecar(servidor_));
        // Sends the test environment's requests to the local server. It is set before each test
        // because cleanup() wipes the stored data.
        Preferencias::loja().setValue(QStringLiteral("nfse/url_teste"), servidor_.url());
        Nfse::Config c = Nfse::carregarConfig();
        c.certificado_arquivo = SefinTeste::arquivoCertificado();
        QVERIFY(!c.certificado_arquivo.isEmpty());
        QVERIFY(c.salvar());
        Caixa::limpar();
        depois_ = 0;
    }
    void cleanup()
    {
        // The wait cursor is shared by the whole application, so a path that sets it and forgets
        // to restore it fails here, whatever the test itself was checking.
        QVERIFY(!QApplication::overrideCursor());
        AmbienteTeste::limparDados();
    }

    void somenteNotaEmitida_data()
    {
        QTest::addColumn<QString>("situacao");
        // An empty state stands for no row at all: the test then asks for id 999, which was never
        // inserted.
        QTest::newRow("missing") << "";
        for (const char* s : { "pendente", "rejeitada", "cancelada", "substituida" })
            QTest::newRow(s) << s;
    }
    void somenteNotaEmitida()
    {
        QFETCH(QString, situacao);
        QWidget pai;
        cancelar(&pai, situacao.isEmpty() ? 999 : nota(situacao, hoje()));
        // The one box is the refusal: no form opens, nothing is asked, and the caller is not told
        // to reload.
        QCOMPARE(caixasVistas(), QStringList { kSoEmitida });
        QCOMPARE(depois_, 0);
    }

    // A note issued before this month: the warning, then what each button does.
    void avisoForaDoMes_data()
    {
        QTest::addColumn<QString>("emitidaEm");
        QTest::addColumn<QString>("mostrada");
        QTest::addColumn<QStringList>("respostas");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<int>("depois");
        const QDate ontem = ultimoDiaDoMesPassado();
        const QString antes = ontem.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 18:00:00");
        const QString br = ontem.toString(QStringLiteral("dd/MM/yyyy"));
        QTest::newRow("closed") << antes << br << QStringList { "Fechar" } << "emitida" << 0;
        // "Yes" and "No" answer the second box, which has standard buttons; the other texts are
        // labels of the first one.
        QTest::newRow("marked") << antes << br << QStringList { "Marcar como cancelada", "Yes" } << "cancelada" << 1;
        QTest::newRow("not confirmed") << antes << br << QStringList { "Marcar como cancelada", "No" } << "emitida"
                                       << 0;
        // A date that is empty or cannot be read is treated as outside this month: the user gets
        // the warning instead of going straight to the form.
        QTest::newRow("empty date shown as stored") << "" << "" << QStringList { "Fechar" } << "emitida" << 0;
        QTest::newRow("unreadable date shown as stored")
            << "ontem <b>à tarde</b>" << "ontem <b>à tarde</b>" << QStringList { "Fechar" } << "emitida" << 0;
    }
    void avisoForaDoMes()
    {
        QFETCH(QString, emitidaEm);
        QFETCH(QString, mostrada);
        QFETCH(QStringList, respostas);
        QFETCH(QString, situacao);
        QFETCH(int, depois);
        const int id = nota(QStringLiteral("emitida"), emitidaEm);
        // Queued in the order the boxes appear. Standard buttons are passed as enum values and the
        // custom ones by their label.
        for (const QString& r : respostas)
            if (r == QLatin1String("Yes"))
                Caixa::responder(QMessageBox::Yes);
            else if (r == QLatin1String("No"))
                Caixa::responder(QMessageBox::No);
            else
                Caixa::responder(r);
        QWidget pai;
        cancelar(&pai, id);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        // One box per answer: "Fechar" ends the flow after the first, while "Marcar como
        // cancelada" opens a second to confirm.
        QCOMPARE(caixas.size(), respostas.size());
        QCOMPARE(caixas[0].icone, QMessageBox::Warning);
        QCOMPARE(caixas[0].titulo, kTitulo);
        // Plain text keeps the unreadable date literal, so its <b> appears as typed instead of
        // turning bold.
        QCOMPARE(caixas[0].formato, Qt::PlainText);
        QVERIFY2(caixas[0].texto.startsWith(QStringLiteral("Esta nota foi emitida em ") + mostrada
                     + QStringLiteral(".\n\nNa maioria das prefeituras")),
            qPrintable(caixas[0].texto));
        QVERIFY(caixas[0].texto.contains(QStringLiteral("(site https://")));
        QStringList botoes = caixas[0].botoes;
        // Sorted so that the check covers which buttons exist and not their order.
        botoes.sort();
        QCOMPARE(botoes, (QStringList { "Fechar", "Marcar como cancelada", "Tentar cancelar mesmo assim" }));
        if (caixas.size() > 1) {
            QCOMPARE(caixas[1].titulo, QStringLiteral("Marcar como cancelada"));
            QVERIFY(caixas[1].texto.startsWith(QStringLiteral("Confirma que a nota nº 4 JÁ FOI CANCELADA")));
        }
        QCOMPARE(coluna(id, QStringLiteral("situacao")), situacao);
        if (depois)
            QCOMPARE(coluna(id, QStringLiteral("cancelamento_motivo")), kFora);
        QCOMPARE(depois_, depois);
        // Marking is a local change: no path through this warning that the rows cover sends a
        // request.
        QVERIFY(servidor_.pedidos().isEmpty());
    }

    // "Tentar cancelar mesmo assim" leads to the form, as a note of this month does.
    void tentarMesmoAssimAbreOFormulario()
    {
        const int id = nota(QStringLiteral("emitida"),
            ultimoDiaDoMesPassado().toString(QStringLiteral("yyyy-MM-dd")));
        Caixa::responder(QStringLiteral("Tentar cancelar mesmo assim"));
        QString titulo;
        // Registered before cancelar(), because the form blocks in its own event loop until
        // something closes it. The title is copied out, as the window is read no later than this
        // callback.
        aoAbrirModal([&](QWidget* w) {
            titulo = w->windowTitle();
            Formulario(w).voltar->click();
        });
        QWidget pai;
        cancelar(&pai, id);
        QCOMPARE(titulo, QStringLiteral("Cancelar a nota nº 4"));
        // The single box is the warning; leaving the form with its cancel button asks nothing
        // more.
        QCOMPARE(caixasVistas().size(), 1);
        QCOMPARE(coluna(id, QStringLiteral("situacao")), QStringLiteral("emitida"));
        QCOMPARE(depois_, 0);
    }

    // The counter and OK follow the trimmed explanation and the tick box.
    void contadorEOk()
    {
        const int id = nota(QStringLiteral("emitida"), hoje());
        QStringList vistos;
        aoAbrirModal([&](QWidget* w) {
            Formulario f(w);
            // Records one line per state, with the booleans as 1 or 0: OK, reason and explanation
            // enabled, then the counter's text. The lines are compared after the dialog closes,
            // since a failing QCOMPARE in here would leave only the lambda and keep the form open.
            const auto estado = [&] {
                vistos << QStringLiteral("%1|%2|%3|%4")
                              .arg(f.ok->isEnabled())
                              .arg(f.motivo->isEnabled())
                              .arg(f.explicacao->isEnabled())
                              .arg(f.contador->text());
            };
            // Gives "11" when the explanation has the focus (1) and the reason preselected has the
            // code 1.
            vistos << QString::number(w->focusWidget() == f.explicacao) + f.motivo->currentData().toString();
            estado();
            // The outer spaces do not count: "Quatorze letra" has 14 characters, one too few, so
            // OK stays disabled.
            f.explicacao->setText(QStringLiteral("   Quatorze letra  "));
            estado();
            // Inner spaces do count: 6 letters, 3 spaces and 6 letters make exactly 15, and OK is
            // enabled.
            f.explicacao->setText(QStringLiteral("  Quinze   letras  "));
            estado();
            f.explicacao->clear();
            // The tick box lifts the minimum: OK is enabled with an empty explanation, both fields
            // are locked and the counter goes blank. Removing the tick brings back "0 letras —
            // faltam 15".
            f.jaCancelei->setChecked(true);
            estado();
            f.jaCancelei->setChecked(false);
            estado();
            f.voltar->click();
        });
        QWidget pai;
        cancelar(&pai, id);
        const QString falta = QStringLiteral("<span style=\"color:#B9770E\">Explicação: %1 letras — faltam %2.</span>");
        QCOMPARE(vistos,
            (QStringList { "11", "0|1|1|" + falta.arg(0).arg(15), "0|1|1|" + falta.arg(14).arg(1),
                "1|1|1|<span style=\"color:#1E8449\">Explicação: 15 letras ✓</span>", "1|0|0|",
                "0|1|1|" + falta.arg(0).arg(15) }));
        QVERIFY(caixasVistas().isEmpty());
        QCOMPARE(coluna(id, QStringLiteral("situacao")), QStringLiteral("emitida"));
        QCOMPARE(depois_, 0);
    }

    // With the tick box the note is only marked, without the typed explanation.
    void marcarPeloFormulario()
    {
        const int id = nota(QStringLiteral("emitida"), hoje());
        aoAbrirModal([](QWidget* w) {
            Formulario f(w);
            // Typed before the tick, which locks the field. The stored reason must still be kFora,
            // not this text.
            f.explicacao->setText(kMotivo);
            f.jaCancelei->setChecked(true);
            f.ok->click();
        });
        QWidget pai;
        cancelar(&pai, id);
        // Unlike the warning, the form marks the note without a second question.
        QVERIFY(caixasVistas().isEmpty());
        QCOMPARE(coluna(id, QStringLiteral("situacao")), QStringLiteral("cancelada"));
        QCOMPARE(coluna(id, QStringLiteral("cancelamento_motivo")), kFora);
        QCOMPARE(depois_, 1);
        QVERIFY(servidor_.pedidos().isEmpty());
    }

    // A marking the database does not store is reported; the caller still reloads.
    void marcacaoQueNaoGrava_data()
    {
        QTest::addColumn<bool>("peloAviso");
        QTest::newRow("from the warning") << true;
        QTest::newRow("from the form") << false;
    }
    void marcacaoQueNaoGrava()
    {
        QFETCH(bool, peloAviso);
        const int id = nota(QStringLiteral("emitida"),
            peloAviso ? ultimoDiaDoMesPassado().toString(QStringLiteral("yyyy-MM-dd")) : hoje());
        // RAISE(IGNORE) skips the UPDATE without an error: the statement succeeds but changes no
        // row. The failure can thus be noticed only from the number of rows changed or by reading
        // the note again.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "CREATE TRIGGER congelar BEFORE UPDATE ON nfse_notas BEGIN SELECT RAISE(IGNORE); END")));
        if (peloAviso) {
            Caixa::responder(QStringLiteral("Marcar como cancelada"));
            Caixa::responder(QMessageBox::Yes);
        } else {
            aoAbrirModal([](QWidget* w) {
                Formulario f(w);
                f.jaCancelei->setChecked(true);
                f.ok->click();
            });
        }
        QWidget pai;
        cancelar(&pai, id);
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER congelar")));
        // The last box, because the way through the warning shows two others first, the warning
        // and its confirmation.
        QCOMPARE(caixasVistas().last(), kNaoMarcada);
        QCOMPARE(coluna(id, QStringLiteral("situacao")), QStringLiteral("emitida"));
        // The callback runs although nothing was stored, since the note may no longer be what the
        // caller's list shows.
        QCOMPARE(depois_, 1);
    }

    // Ways out before anything is sent: No, the password prompt cancelled.
    void desistir_data()
    {
        QTest::addColumn<bool>("confirma");
        QTest::newRow("No to the question") << false;
        QTest::newRow("password prompt cancelled") << true;
    }
    void desistir()
    {
        QFETCH(bool, confirma);
        const int id = nota(QStringLiteral("emitida"), hoje());
        Caixa::responder(confirma ? QMessageBox::Yes : QMessageBox::No);
        // A null string makes the password prompt behave as cancelled.
        SenhaTeste senhas({ QString() });
        aoAbrirModal([](QWidget* w) { preencher(w, QStringLiteral("1"), kMotivo); });
        QWidget pai;
        cancelar(&pai, id);
        QCOMPARE(caixasVistas(), QStringList { "Cancelar nota | Cancelar DE VERDADE a nota nº 4 na Sefin?" });
        // The question comes before the password: after "No" the prompt does not open at all,
        // after "Yes" it opens once.
        QCOMPARE(senhas.textos().size(), confirma ? 1 : 0);
        QVERIFY(servidor_.pedidos().isEmpty());
        QCOMPARE(coluna(id, QStringLiteral("situacao")), QStringLiteral("emitida"));
        QCOMPARE(depois_, 0);
    }

    // The cancellation at the national service, with what it answers shown
    // over the caller; a long accented explanation goes within the byte limit
    // and the request is signed by the professional.
    void cancelamentoNaSefin_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("vista");
        QTest::addColumn<QString>("situacao");
        const QJsonObject evento { { QStringLiteral("eventoXmlGZipB64"), SefinTeste::gzipBase64("<evento/>") } };
        QTest::newRow("accepted") << Resposta::json(200, evento)
                                  << "Cancelar nota | A Sefin aceitou o cancelamento. A nota está cancelada."
                                  << "cancelada";
        // Two reasons with markup in the first. The expected text is compared as a beginning, so
        // it covers the first reason and its literal <b>; the second follows it.
        const QJsonArray erros { QJsonObject { { "codigo", "E1" }, { "descricao", "Prazo <b>vencido</b>" } },
            QJsonObject { { "codigo", "E2" }, { "descricao", "Nota já cancelada" } } };
        QTest::newRow("several reasons") << Resposta::json(400, QJsonObject { { "erros", erros } })
                                         << "Cancelar nota | A Sefin recusou o cancelamento:\nE1 - Prazo <b>vencido</b>"
                                         << "emitida";
        // Cut at the colon, because what follows is the network error's own wording.
        QTest::newRow("no answer") << Resposta::nenhuma() << "Cancelar nota | Sem resposta da Sefin Nacional: "
                                   << "emitida";
    }
    void cancelamentoNaSefin()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, vista);
        QFETCH(QString, situacao);
        // The silent answer waits this out; the signed request must reach the
        // stand-in first, which a loaded machine takes its time over.
        Nfse::esperas().transferenciaMs = 3000;
        const QString chave = SefinTeste::chaveAcesso(21);
        const int id = nota(QStringLiteral("emitida"), hoje(), chave);
        servidor_.quando("POST", caminho(chave), resposta);
        QString texto;
        // The limit is in bytes, the text in characters. The sentence has 47 characters and 53
        // bytes in UTF-8, as accented letters take 2 and the dash 3. Cut to 255 characters, the
        // text still has 290 bytes, so the application must shorten it before sending.
        while (texto.size() < 255)
            texto += QStringLiteral("Ação não realizada — é preciso emitir de novo. ");
        texto.truncate(255);
        Caixa::responder(QMessageBox::Yes);
        SenhaTeste senhas({ SefinTeste::senhaCertificado() });
        aoAbrirModal([&](QWidget* w) { preencher(w, QStringLiteral("9"), texto); });
        QWidget pai;
        cancelar(&pai, id);
        // cancelar() has returned while the request is still under way, which the wait cursor
        // shows; the answer is handled once the event loop runs below.
        QVERIFY(QApplication::overrideCursor());
        // The callback marks the end of the flow. The 10 seconds leave room for the 3 seconds that
        // the silent answer takes to fail.
        QVERIFY(QTest::qWaitFor([&] { return depois_ > 0; }, 10000));
        QVERIFY(!QApplication::overrideCursor());
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        // The question before sending and the result after it.
        QCOMPARE(caixas.size(), 2);
        const QString resultado = caixas[1].titulo + QStringLiteral(" | ") + caixas[1].texto;
        QVERIFY2(resultado.startsWith(vista), qPrintable(resultado));
        QCOMPARE(caixas[1].icone, situacao == QLatin1String("cancelada") ? QMessageBox::Information : QMessageBox::Warning);
        QCOMPARE(caixas[1].formato, Qt::PlainText);
        QCOMPARE(coluna(id, QStringLiteral("situacao")), situacao);
        QCOMPARE(depois_, 1);

        QVERIFY(!servidor_.pedidos().isEmpty());
        // Unpacks the signed XML from the request's compressed field, so the checks below see what
        // the service received and not what the form held.
        const QByteArray xml
            = SefinTeste::documentoEnviado(servidor_.pedidos().first(), QStringLiteral("pedidoRegistroEventoXmlGZipB64"));
        QString relato;
        QVERIFY2(SefinTeste::assinaturaConfere(xml, QStringLiteral("infPedReg"), &relato), qPrintable(relato));
        // 9 is the length of "<xMotivo>", so the slice begins right after the tag.
        const int inicio = xml.indexOf("<xMotivo>") + 9;
        const QByteArray enviado = xml.mid(inicio, xml.indexOf("</xMotivo>") - inicio);
        // Counted in bytes, as enviado is a QByteArray: at most 255, yet above 200, so the 290
        // bytes were trimmed near the limit and not cut down to a fragment.
        QVERIFY(enviado.size() <= 255 && enviado.size() > 200);
        QVERIFY2(enviado.startsWith(QByteArrayLiteral("Ação não realizada")), enviado.constData());
    }

    // The caller closed before the answer: no box, no reload.
    void chamadorFechadoAntesDaResposta()
    {
        const QString chave = SefinTeste::chaveAcesso(22);
        const int id = nota(QStringLiteral("emitida"), hoje(), chave);
        servidor_.quando("POST", caminho(chave),
            Resposta::json(200, QJsonObject { { QStringLiteral("eventoXmlGZipB64"), SefinTeste::gzipBase64("<e/>") } },
                400));
        Caixa::responder(QMessageBox::Yes);
        SenhaTeste senhas({ SefinTeste::senhaCertificado() });
        aoAbrirModal([](QWidget* w) { preencher(w, QStringLiteral("1"), kMotivo); });
        // Made with new because it has to be destroyed in the middle of the test.
        auto* pai = new QWidget;
        cancelar(pai, id);
        // Deleted without running the event loop after cancelar(), so the answer cannot have been
        // handled yet.
        delete pai;
        // The result is stored even though the caller is gone. The test waits on the database, as
        // the callback is not expected to run.
        QVERIFY(QTest::qWaitFor([&] { return coluna(id, QStringLiteral("situacao")) == QLatin1String("cancelada"); },
            10000));
        // Gives a late box or callback time to appear before the checks that there was none.
        QTest::qWait(50);
        // The one box is the question asked before sending.
        QCOMPARE(caixasVistas().size(), 1);
        QCOMPARE(depois_, 0);
        QVERIFY(!QApplication::overrideCursor());
    }
};

ORVELA_TESTE_MAIN(TesteCancelarNota)
#include "tst_cancelarnota.moc"
