// The notice test dialog with this program's record: the WhatsApp model
// catalogue, the notice data the form becomes, and the dialog driven
// offscreen against the API stand-in (previews, their debounce and order,
// the form's refusals, the test send and the Pix paragraphs).
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/BrCodeTeste.h"
#include "support/Digitar.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "notices/AvisoResultado.h"
#include "notices/RegraCancelamento.h"
#include "notices/TesteAvisoDialog.h"
#include "notices/TesteAvisoOrvela.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;

// Lets a whole canned reply be stored in a QVariant, so that it can be a column of the data tables
// and come back through QFETCH. It has to stand at global scope, ahead of the tests that use such
// a column.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Typed as a person would write it. The requests carry it as digits behind 55, so tests look for
// 5511987654321 in "destino".
const QString kCelular = QStringLiteral("(11) 98765-4321");
const QString kEmail = QStringLiteral("ana@exemplo.com.br");

// A preview or send the relay took, naming `modelo` with `valores`.
Resposta aceito(
    const QString& modelo = QString(), const QStringList& valores = {}, const QJsonObject& mais = {})
{
    // "parametros" goes in only with a model name, and `valores` given without one are dropped.
    // The e-mail replies rely on this: they are accepted but name no model.
    QJsonObject o { { QStringLiteral("ok"), true } };
    if (!modelo.isEmpty())
        o.insert(QStringLiteral("parametros"),
            QJsonObject { { QStringLiteral("template"), modelo },
                { QStringLiteral("valores"), QJsonArray::fromStringList(valores) } });
    // Inserted last, so a key in `mais` replaces one set above, "ok" and "parametros" included.
    for (auto it = mais.begin(); it != mais.end(); ++it)
        o.insert(it.key(), it.value());
    return Resposta::json(200, o);
}

// The dialog as a user reaches it: by the labels of its form.
struct Tela {
    // Owned through a pointer so that a test can destroy the dialog early, while replies are still
    // on their way.
    std::unique_ptr<TesteAvisoDialog> dialogo;

    // The dialog gets no parent, which leaves the unique_ptr as its one owner. It is built but not
    // shown, and its first preview starts during construction, so a test must set the server's
    // replies before it creates a Tela.
    explicit Tela(TesteAvisoDialog::Produto produto = TesteAvisoOrvela::produto(),
        const QString& celular = kCelular, const QString& email = kEmail)
        : dialogo(std::make_unique<TesteAvisoDialog>(produto, celular, email, nullptr))
    {
    }

    // Finds the field beside a label by the exact text, final colon included, and gives null when
    // no row matches. The callers use the result without checking it, so the labels in the tests
    // must equal those of the dialog to the letter.
    QWidget* campo(const QString& rotulo) const
    {
        auto* form = dialogo->findChild<QFormLayout*>();
        for (int i = 0; i < form->rowCount(); ++i) {
            // A row without a label cell gives a null item here, which the next two lines step
            // over.
            QLayoutItem* r = form->itemAt(i, QFormLayout::LabelRole);
            auto* l = r ? qobject_cast<QLabel*>(r->widget()) : nullptr;
            if (l && l->text() == rotulo)
                return form->itemAt(i, QFormLayout::FieldRole)->widget();
        }
        return nullptr;
    }
    // The cast gives null when the labelled field is of another kind. The consultation date, for
    // one, is a QDateEdit and is fetched through campo() with its own cast.
    QLineEdit* linha(const QString& rotulo) const { return qobject_cast<QLineEdit*>(campo(rotulo)); }
    QComboBox* combo(const QString& rotulo) const { return qobject_cast<QComboBox*>(campo(rotulo)); }
    // Picks an entry by its stored data, such as "cobranca", and not by the text on screen.
    // Choosing the entry that is already current emits no change signal, so it starts no preview.
    // Unknown data gives index -1, which clears the selection.
    void escolher(const QString& rotulo, const QString& dado) const
    {
        QComboBox* c = combo(rotulo);
        c->setCurrentIndex(c->findData(dado));
    }
    // Preview and result are told apart by widget class alone. QPlainTextEdit does not derive from
    // QTextEdit, so neither search can land on the other's box. A second widget of either class in
    // the dialog would make the pick depend on child order.
    QString previa() const { return dialogo->findChild<QTextEdit*>()->toPlainText(); }
    QString resultado() const { return dialogo->findChild<QPlainTextEdit*>()->toPlainText(); }
    // Searched by tooltip because the caption changes: during a send it reads "Enviando..." and
    // afterwards "Enviar teste" again.
    QPushButton* enviar() const
    {
        for (QPushButton* b : dialogo->findChildren<QPushButton*>())
            if (b->toolTip() == QLatin1String("Manda de verdade, marcado como teste"))
                return b;
        return nullptr;
    }
    // A preview now, without the debounce's wait.
    void previaAgora() const
    {
        // A text change just before has armed the debounce. Left running, it would send a second
        // preview half a second later and upset the request counts. This takes the first QTimer
        // found in the dialog, so it counts on that one being the debounce.
        dialogo->findChild<QTimer*>()->stop();
        dialogo->atualizarPrevia();
    }
};

// The notice fields sit one level down in the body, beside "tipo", "destino", "simular" and
// "teste". A missing or misshapen "dados" reads as an empty object.
QJsonObject dadosDe(const Pedido& p)
{
    return p.json().value(QStringLiteral("dados")).toObject();
}

} // namespace

// Each test function, and each row of a data table, runs between its own init() and cleanup(),
// with a new database and a new server. `servidor` is the state they share, and it is valid only
// between those two calls.
class TesteTesteAviso : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;

    // The requests to `caminho` once `n` have arrived.
    QList<Pedido> esperar(const QString& caminho, int n)
    {
        // Runs the event loop while it waits, so the dialog and its replies keep moving. Arrival
        // is what counts here: the reply may still be pending, which is why tests wait for the
        // send button as well. Earlier requests count towards `n` unless limparPedidos() dropped
        // them. On a timeout it only warns and returns what came, so the caller must check the
        // size.
        if (!QTest::qWaitFor(
                [&] { return servidor->pedidosPara(caminho).size() >= n; }, PrazosTeste::kLongoMs))
            qWarning("fewer requests than expected");
        return servidor->pedidosPara(caminho);
    }

private Q_SLOTS:
    // The session is reset before the database and server are set up, and the token is given last,
    // so that a dialog opened by the test finds all of it ready.
    void init()
    {
        Sessao::detalhe::zerar();
        QVERIFY(BancoTeste::abrirNovo());
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-teste"));
        // Default replies for both channels, so that a dialog opened by any test gets an accepted
        // preview. A test that needs another answer registers its own for the same route. This one
        // carries no values, so the placeholders stay in the text.
        servidor->quando(
            "POST", ServidorApiTeste::kAvisosWhatsApp, aceito(QStringLiteral("lembrete_consulta_v3")));
        servidor->quando("POST", ServidorApiTeste::kAvisosEmail, aceito());
    }

    // QtTest runs this even when the test stopped at a failed check, so nothing here may depend on
    // the test having reached its end. A Tela is local to its test function, which means the
    // dialog is already gone when the server is shut down.
    void cleanup()
    {
        ServidorApiTeste::encerrar(servidor, nullptr);
        servidor = nullptr;
        // Undoes Relogio::parar(). The tests that stop the clock leave its release to this line,
        // since a failed check would return before any release of their own.
        Relogio::liberar();
        Caixa::limpar();
        AmbienteTeste::limparDados();
    }

    // Every model name bare and with each suffix: the opening words, the
    // highest placeholder, the Pix paragraph and button, the product word of
    // the footer and the buttons after it; an unknown suffix knows nothing.
    void modelos_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("inicio");
        // Counted over the whole text, footer included. "lembrete_consulta" opens with {{1}} to
        // {{4}}, and its highest is the {{5}} of the WhatsApp line.
        QTest::addColumn<int>("maiorMarcador");
        QTest::addColumn<bool>("pix");
        QTest::addColumn<QString>("final"); // after the product word; empty: no text at all

        // What a model looks like without a suffix. `final` begins right after the product word:
        // the full stop, then any buttons.
        struct Modelo {
            const char* nome;
            const char* inicio;
            int marcador;
            bool pix;
            const char* final;
        };
        const Modelo modelos[] = {
            { "lembrete_consulta",
                "Olá {{1}}, lembrando da sua consulta em {{2}} às {{3}}.\n\nAtenciosamente,\n{{4}}", 5, false,
                "." },
            { "lembrete_confirmacao", "Olá {{1}}, lembrando da sua consulta em {{2}} às {{3}}. Você confirma",
                5, false, ".\n\n[ Confirmo ]   [ Não poderei ir ]" },
            { "lembrete_confirmacao_cancelamento",
                "Olá {{1}}, lembrando da sua consulta em {{2}} às {{3}}. Você", 6, false,
                ".\n\n[ Confirmo ]   [ Não poderei ir ]" },
            { "cobranca_pix_link", "Olá {{1}}, identificamos um valor em aberto de R$ {{2}}", 4, true,
                ".\n\n[ Pagar com PIX ]" },
            { "valor_mes_atendimentos", "Olá {{1}}, o valor dos seus atendimentos de {{2}} é de R$ {{3}}", 6,
                false, "." },
            { "valor_mes_atendimentos_pix", "Olá {{1}}, o valor dos seus atendimentos de {{2}} é de R$ {{3}}",
                6, true, ".\n\n[ Pagar com PIX ]" },
            { "pagamento_em_atraso", "Olá {{1}}, consta em aberto o valor de R$ {{2}}", 5, false, "." },
            { "pagamento_em_atraso_pix", "Olá {{1}}, consta em aberto o valor de R$ {{2}}", 5, true,
                ".\n\n[ Pagar com PIX ]" },
            { "cobranca_pendente", "Olá {{1}}, identificamos um valor em aberto de R$ {{2}}", 4, false, "." },
            { "lembrete_sessao", "Olá {{1}}, passando para lembrar que a sua sessão em {{2}} às {{3}}", 5,
                false, "." },
            { "aviso_resposta_paciente",
                "Olá! O paciente {{1}} respondeu ao lembrete da consulta de {{2}} às {{3}}: {{4}}.", 4, false,
                "" },
        };
        // Eleven models times five suffixes give 55 rows, and the three bad names below bring the
        // table to 58.
        for (const Modelo& m : modelos)
            for (const char* sufixo : { "", "_v2", "_v3", "_v4", "_V3" }) {
                const QString nome = QString::fromUtf8(m.nome) + QLatin1String(sufixo);
                // "_v4" and "_V3" are the negative cases: a version not in the catalogue, and a
                // known one in the wrong case, which shows that the suffix match is
                // case-sensitive.
                const bool conhecido = QByteArray(sufixo).isEmpty() || QByteArray(sufixo) == "_v2"
                    || QByteArray(sufixo) == "_v3";
                // The product word depends on the version: "_v3" says "Orvela", while the bare
                // name and "_v2" say "Orvela Kiv".
                const QString palavra
                    = QByteArray(sufixo) == "_v3" ? QStringLiteral("Orvela") : QStringLiteral("Orvela Kiv");
                // The product word is joined on before the row is stored, so a known model never
                // has an empty last column. "aviso_resposta_paciente" adds nothing after the word
                // and still expects "Orvela" or "Orvela Kiv". An empty column therefore means just
                // one thing: no text is known for the name.
                QTest::newRow(qPrintable(nome))
                    << nome << QString::fromUtf8(m.inicio) << m.marcador << m.pix
                    << (conhecido ? palavra + QString::fromUtf8(m.final) : QString());
            }
        QTest::newRow("unknown name") << "lembrete"
                                      << "" << 0 << false << "";
        QTest::newRow("empty name") << ""
                                    << "" << 0 << false << "";
        // With its suffix taken off, this name is empty, and it must not match a model.
        QTest::newRow("suffix alone") << "_v3"
                                      << "" << 0 << false << "";
    }
    void modelos()
    {
        QFETCH(QString, nome);
        QFETCH(QString, inicio);
        QFETCH(int, maiorMarcador);
        QFETCH(bool, pix);
        QFETCH(QString, final);
        const QString texto = TesteAvisoOrvela::produto().modeloWhatsApp(nome);
        // Rows with an unknown suffix still carry the opening, marker and Pix columns of their
        // model. This return keeps them from being compared with an empty text.
        if (final.isEmpty()) {
            QCOMPARE(texto, QString());
            return;
        }
        QVERIFY2(texto.startsWith(inicio), qPrintable(texto));
        QVERIFY2(texto.endsWith(QStringLiteral("Mensagem automática do ") + final), qPrintable(texto));
        // The pair fixes the highest placeholder exactly. With 5, "{{5}}" must be in the text and
        // "{{6}}" must not. A placeholder left out lower down would not show here.
        QVERIFY(texto.contains(QStringLiteral("{{%1}}").arg(maiorMarcador)));
        QVERIFY(!texto.contains(QStringLiteral("{{%1}}").arg(maiorMarcador + 1)));
        // Compared with the column and not just verified, so a model without Pix fails if the
        // paragraph slips in.
        QCOMPARE(texto.contains(
                     QStringLiteral("Para pagar por PIX, toque no botão abaixo: ele mostra o QR Code e o "
                                    "código copia e cola.\n\n")),
            pix);
    }

    // One model in full, as the patient reads it.
    void modeloInteiro()
    {
        // Covers what the table above cannot see: the wording between opening and footer, the
        // blank lines, and the order of placeholders {{4}} to {{6}}.
        QCOMPARE(TesteAvisoOrvela::produto().modeloWhatsApp(QStringLiteral("valor_mes_atendimentos_pix_v3")),
            QStringLiteral(
                "Olá {{1}}, o valor dos seus atendimentos de {{2}} é de R$ {{3}}, com pagamento até "
                "{{4}}.\n\nPara pagar por PIX, toque no botão abaixo: ele mostra o QR Code e o código "
                "copia e cola.\n\nAtenciosamente,\n{{5}}\nWhatsApp {{6}}\nMensagem automática do "
                "Orvela.\n\n[ Pagar com PIX ]"));
    }

    // The months a charge names, on 15 March, by the payment settings.
    void mesesDaCobranca_data()
    {
        // "competencia" is the month charged for and "vencimento" the due date sent. An empty cell
        // means that the key is absent or empty, since toString() reads a missing value as empty
        // text.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("ultimoDia");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<QString>("vencimento");
        // On 15 March the statement charges February and falls due in March. The due day of the
        // current month is kept even though the 10th has already passed.
        QTest::newRow("month statement, day 10") << "valor_mes" << false << "2025-02"
                                                 << "2025-03-10";
        QTest::newRow("month statement, last day") << "valor_mes" << true << "2025-02"
                                                   << "2025-03-31";
        // An overdue notice points at the due date of the month before, 10 February, and names no
        // month charged.
        QTest::newRow("overdue, day 10") << "inadimplencia" << false << ""
                                         << "2025-02-10";
        // The last day follows the length of the month: 28 for February 2025, against 31 for March
        // in the statement row.
        QTest::newRow("overdue, last day") << "inadimplencia" << true << ""
                                           << "2025-02-28";
        QTest::newRow("charge") << "cobranca" << false << ""
                                << "";
    }
    void mesesDaCobranca()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, ultimoDia);
        QFETCH(QString, competencia);
        QFETCH(QString, vencimento);
        // The months are worked out from today's date, so the clock must stand still before
        // montar() runs. Without this the expected dates would hold in one month only.
        Relogio::parar(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        // The due day stays 10 in all rows. Where `ultimoDia` is set, the setting inserted next
        // must win over it, which is how the same 10 leads to 31 March.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, dia_vencimento) VALUES (1, 10)")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO cfg_pagamento (id, vencimento_ultimo_dia) VALUES (1, ?)"),
            { int(ultimoDia) }));
        QString tipoServidor;
        QJsonObject dados;
        QJsonObject referencia;
        QString erro;
        // Builds the notice without a dialog: the form's values go in by field key, and the
        // results come back through the four pointers. The amount is already in cents here, so
        // "15000" stands for R$ 150,00 and comes out as the number 15000.
        QVERIFY(TesteAvisoOrvela::produto().montar(tipo, QStringLiteral("whatsapp"),
            { { QStringLiteral("nome"), QStringLiteral("Clara") },
                { QStringLiteral("valor"), QStringLiteral("15000") } },
            &tipoServidor, &dados, &referencia, &erro));
        QCOMPARE(tipoServidor, tipo);
        QCOMPARE(dados.value(QStringLiteral("competencia")).toString(), competencia);
        QCOMPARE(dados.value(QStringLiteral("vencimento_iso")).toString(), vencimento);
        QCOMPARE(dados.value(QStringLiteral("valor_centavos")).toInt(), 15000);
        QVERIFY(!dados.contains(QStringLiteral("pix_copia_cola"))); // no Pix key
        // An empty reference is left out of the request altogether, as the first-preview test
        // checks on the body itself.
        QVERIFY(referencia.isEmpty());
        QVERIFY(erro.isEmpty());
    }

    // The warnings of a reply, the Pix one first.
    void notas_data()
    {
        QTest::addColumn<QString>("pix");
        QTest::addColumn<QString>("cancelamento");
        QTest::addColumn<int>("quantas");
        QTest::newRow("none") << ""
                              << "" << 0;
        QTest::newRow("both") << "crc"
                              << "template_desligado" << 2;
        // A switched-off model is no news when it comes from the Pix side, so that reason gives no
        // note. The row above has the same reason on the cancellation side, where it does count.
        QTest::newRow("Pix model off: only the cancellation") << "template_desligado"
                                                              << "sem_regra" << 1;
        QTest::newRow("Pix only") << "formato"
                                  << "" << 1;
    }
    void notas()
    {
        QFETCH(QString, pix);
        QFETCH(QString, cancelamento);
        QFETCH(int, quantas);
        // Keys go in only when the row has a reason, so the "none" row hands over an empty reply
        // and not one with blank reasons.
        QJsonObject r;
        if (!pix.isEmpty())
            r.insert(QStringLiteral("pix_ignorado"), pix);
        if (!cancelamento.isEmpty())
            r.insert(QStringLiteral("cancelamento_ignorado"), cancelamento);
        const QStringList notas = TesteAvisoOrvela::produto().notas(r);
        QCOMPARE(notas.size(), quantas);
        // The expected wording comes from ApiAvisos. The test thus checks that the product picks
        // and orders the notes as it should, and a change to a sentence there does not break it.
        ApiAvisos::ResultadoAviso esperado;
        esperado.pixIgnorado = !pix.isEmpty();
        esperado.motivoPixIgnorado = pix;
        esperado.cancelamentoIgnorado = cancelamento;
        // The order matters only with two notes: Pix first, cancellation last. With a single note
        // the check below covers the cancellation, and for "Pix only" the count is all that is
        // checked.
        if (quantas == 2)
            QCOMPARE(notas.first(), ApiAvisos::avisoPixIgnorado(esperado));
        if (!cancelamento.isEmpty())
            QCOMPARE(notas.last(), ApiAvisos::avisoCancelamentoIgnorado(esperado));
    }

    // The dialog opens with the product's kinds and fields and previews at
    // once; the reply fills the model the server named.
    void primeiraPrevia()
    {
        // The form proposes tomorrow as the consultation date, so a clock stopped on the 15th
        // makes it the 16th, on screen and in the request.
        Relogio::parar(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        // One value for each of the five placeholders of this model, matched by position.
        // Registered before the dialog exists because the opening preview goes out at once.
        servidor->quando("POST", ServidorApiTeste::kAvisosWhatsApp,
            aceito(QStringLiteral("lembrete_consulta_v3"),
                { QStringLiteral("Clara"), QStringLiteral("16/03/2025"), QStringLiteral("14h00"),
                    QStringLiteral("Dra. Ana"), QStringLiteral("11 98765-4321") }));
        Tela t;
        QCOMPARE(t.dialogo->windowTitle(), QStringLiteral("Teste dos avisos"));
        QStringList tipos;
        for (int i = 0; i < t.combo(QStringLiteral("Tipo de mensagem:"))->count(); ++i)
            tipos << t.combo(QStringLiteral("Tipo de mensagem:"))->itemText(i);
        QCOMPARE(tipos,
            QStringList({ "Lembrete de consulta", "Lembrete com confirmação", "Cobrança", "Valor do mês",
                "Aviso de atraso (inadimplência)" }));
        QCOMPARE(t.linha(QStringLiteral("Nome do paciente:"))->text(), QStringLiteral("Clara"));
        QCOMPARE(t.linha(QStringLiteral("Nome do paciente:"))->maxLength(), 60);
        QCOMPARE(qobject_cast<QDateEdit*>(t.campo(QStringLiteral("Data da consulta:")))->date(),
            QDate(2025, 3, 16));
        // The form starts on WhatsApp and the plain reminder. The amount belongs to the charging
        // kinds and the e-mail address to the other channel, so both rows are put away.
        QVERIFY(t.campo(QStringLiteral("Valor em aberto (R$):"))->isHidden());
        QVERIFY(t.linha(QStringLiteral("Enviar para (e-mail):"))->isHidden());
        // Must be checked before anything runs the event loop: no reply can have been handled yet,
        // so sending is still barred.
        QVERIFY(!t.enviar()->isEnabled());

        const QList<Pedido> pedidos = esperar(ServidorApiTeste::kAvisosWhatsApp, 1);
        QCOMPARE(pedidos.size(), 1);
        const QJsonObject corpo = pedidos.first().json();
        // "simular" is what makes this a preview, and "teste" marks it as a test. A real test send
        // keeps the second and drops the first.
        QCOMPARE(corpo.value(QStringLiteral("simular")).toBool(), true);
        QCOMPARE(corpo.value(QStringLiteral("teste")).toBool(), true);
        QCOMPARE(corpo.value(QStringLiteral("tipo")).toString(), QStringLiteral("lembrete"));
        QCOMPARE(corpo.value(QStringLiteral("destino")).toString(), QStringLiteral("5511987654321"));
        QVERIFY(!corpo.contains(QStringLiteral("referencia")));
        // Compares the whole object, so an extra key would fail too, such as an amount taken from
        // a hidden row. Date and time travel in ISO form, here "14:00".
        QCOMPARE(dadosDe(pedidos.first()),
            QJsonObject(
                { { "paciente", "Clara" }, { "data_iso", "2025-03-16" }, { "horario_iso", "14:00" } }));
        // The request has arrived, but its reply may not have. The button comes on with the
        // accepted reply, so the preview text can be read after this.
        QTRY_VERIFY(t.enviar()->isEnabled());
        // The filled-in words are the server's: the reply's "14h00" appears, not the "14:00" that
        // was sent.
        QCOMPARE(t.previa(),
            QStringLiteral(
                "Olá Clara, lembrando da sua consulta em 16/03/2025 às 14h00.\n\nAtenciosamente,\nDra. "
                "Ana\nWhatsApp 11 98765-4321\nMensagem automática do Orvela."));
    }

    // A burst of typing sends one preview, half a second after the last key,
    // and the send button waits for its reply.
    void rajadaDeDigitacao()
    {
        Tela t;
        // The opening preview must be over and forgotten before the typing starts, or it would be
        // counted among the requests of the burst. First its arrival is awaited, then its reply.
        esperar(ServidorApiTeste::kAvisosWhatsApp, 1);
        QTRY_VERIFY(t.enviar()->isEnabled());
        servidor->limparPedidos();
        QLineEdit* nome = t.linha(QStringLiteral("Nome do paciente:"));
        nome->clear();
        digitar(nome, QStringLiteral("Conceição"));
        // The button goes off with the change itself, not when the preview is sent. Otherwise the
        // old preview could be sent as a test with the new text.
        QVERIFY(!t.enviar()->isEnabled());
        // After the last key the preview waits for a half-second pause, on a
        // timer of its own: nothing a loaded machine's delays can hurry.
        const QList<QTimer*> timers = t.dialogo->findChildren<QTimer*>();
        // Checks how the timer is set instead of measuring time. Single-shot at 500 ms and
        // restarted by later keys, it fires once, after the last of them.
        QVERIFY(std::any_of(timers.begin(), timers.end(),
            [](const QTimer* x) { return x->isActive() && x->isSingleShot() && x->interval() == 500; }));
        const QList<Pedido> pedidos = esperar(ServidorApiTeste::kAvisosWhatsApp, 1);
        // Longer than the 500 ms pause, so a second preview still waiting on the timer would show
        // up in the count.
        QTest::qWait(600);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp).size(), 1);
        // The one request holds the finished word, which shows that it left after the last letter
        // and not at the start of the burst.
        QCOMPARE(dadosDe(pedidos.first()).value(QStringLiteral("paciente")).toString(),
            QStringLiteral("Conceição"));
        QTRY_VERIFY(t.enviar()->isEnabled());
    }

    // Only the newest preview's reply is shown, even when an older one
    // arrives after it; a changed kind previews at once.
    void respostaAntigaIgnorada()
    {
        // The answer depends on the kind in the request, not on the order of arrival. The opening
        // preview is a "lembrete" and is held back 700 ms, while the next kind is answered at once
        // and overtakes it.
        servidor->quandoTratar("POST", ServidorApiTeste::kAvisosWhatsApp, [](const Pedido& p) {
            if (p.json().value(QStringLiteral("tipo")).toString() == QLatin1String("lembrete")) {
                // A name outside the catalogue makes the preview list the model and its raw
                // values, so the text on screen shows directly which reply was used.
                Resposta r = aceito(QStringLiteral("sem_catalogo"), { QStringLiteral("velha") });
                r.atrasoMs = 700;
                return r;
            }
            return aceito(QStringLiteral("sem_catalogo"), { QStringLiteral("nova") });
        });
        Tela t;
        t.escolher(QStringLiteral("Tipo de mensagem:"), QStringLiteral("confirmacao"));
        QTRY_COMPARE(t.previa(), QStringLiteral("Modelo: sem_catalogo\n\n{{1}} = nova"));
        // Both requests must have reached the server. If the first had never left, the test would
        // pass without any late reply to ignore.
        QCOMPARE(esperar(ServidorApiTeste::kAvisosWhatsApp, 2).size(), 2);
        // 900 ms exceeds the 700 ms delay of the older reply.
        QTest::qWait(900); // the older reply has come by now
        QCOMPARE(t.previa(), QStringLiteral("Modelo: sem_catalogo\n\n{{1}} = nova"));
        // The late reply must leave the button alone as well as the text.
        QVERIFY(t.enviar()->isEnabled());
    }

    // What the form refuses, in place, and what it sends for what it takes.
    void formulario_data()
    {
        // An empty `chave` marks a row that the form must refuse. In the others, `esperado` is
        // compared as text, even for amounts sent as numbers.
        QTest::addColumn<QString>("canal");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("chave"); // of the body ("destino") or of "dados"
        QTest::addColumn<QString>("esperado"); // the value sent, or the refusal after "⚠ "

        const QString valorRecusado = QStringLiteral(
            "Preencha um valor válido em \"Valor em aberto (R$)\" (ex.: 150,00 ou 1.500,00).");
        const QString celularRecusado = QStringLiteral("Preencha o celular para onde enviar, com DDD (ex.: "
                                                       "(11) 98765-4321). De fora do Brasil: + e o código "
                                                       "do país (ex.: +351912345678).");
        const QString valor = QStringLiteral("Valor em aberto (R$):");
        const QString celular = QStringLiteral("Enviar para (celular):");
        // Without a comma the number means whole reais: 150 becomes 15000 cents.
        QTest::newRow("whole reais") << "whatsapp"
                                     << "cobranca" << valor << "150"
                                     << "valor_centavos"
                                     << "15000";
        // The dot separates thousands and a single decimal counts as tens of cents, so "R$
        // 1.500,5" is 1500.50 and goes out as 150050.
        QTest::newRow("thousands and one decimal") << "whatsapp"
                                                   << "cobranca" << valor << "R$ 1.500,5"
                                                   << "valor_centavos"
                                                   << "150050";
        QTest::newRow("zero") << "whatsapp"
                              << "cobranca" << valor << "0,00"
                              << "" << valorRecusado;
        // A comma promises decimals, so "150," is refused instead of being read as 150.
        QTest::newRow("trailing comma") << "whatsapp"
                                        << "valor_mes" << valor << "150,"
                                        << "" << valorRecusado;
        QTest::newRow("letters") << "email"
                                 << "inadimplencia" << valor << "cento e cinquenta"
                                 << "" << valorRecusado;
        // Three digits after the comma are refused, not rounded to cents.
        QTest::newRow("three decimals") << "whatsapp"
                                        << "cobranca" << valor << "1,505"
                                        << "" << valorRecusado;
        // Spaces alone count as empty.
        QTest::newRow("empty name") << "whatsapp"
                                    << "lembrete"
                                    << "Nome do paciente:"
                                    << "   "
                                    << ""
                                    << "Preencha \"Nome do paciente\".";
        // The amount row is hidden for a reminder, so nonsense in it must not stop the preview.
        // The number that opened the form still goes out.
        QTest::newRow("hidden field not checked") << "whatsapp"
                                                  << "lembrete" << valor << "xyz"
                                                  << "destino"
                                                  << "5511987654321";
        // Ten digits, area code included, are accepted like eleven and get 55 in front.
        QTest::newRow("Brazilian mobile") << "whatsapp"
                                          << "lembrete" << celular << "(21) 3333-4444"
                                          << "destino"
                                          << "552133334444";
        // A leading plus marks a number with its own country code: the plus stays, the spaces go
        // and no 55 is added.
        QTest::newRow("foreign mobile") << "whatsapp"
                                        << "lembrete" << celular << " +351 912 345 678"
                                        << "destino"
                                        << "+351912345678";
        QTest::newRow("plus and 7 digits") << "whatsapp"
                                           << "lembrete" << celular << "+1234567"
                                           << "" << celularRecusado;
        // Nine digits lack the area code, so the form asks for it instead of guessing.
        QTest::newRow("nine digits") << "whatsapp"
                                     << "lembrete" << celular << "987654321"
                                     << "" << celularRecusado;
        // Twelve digits without a plus are too long for area code and number, so they are taken as
        // already complete and sent unchanged, with no 55.
        QTest::newRow("twelve digits") << "whatsapp"
                                       << "lembrete" << celular << "351912345678"
                                       << "destino"
                                       << "351912345678";
        QTest::newRow("sixteen digits") << "whatsapp"
                                        << "lembrete" << celular << "1234567890123456"
                                        << "" << celularRecusado;
        QTest::newRow("e-mail without dot")
            << "email"
            << "lembrete"
            << "Enviar para (e-mail):"
            << "ana@exemplo"
            << ""
            << "Preencha o e-mail para onde enviar (ex.: voce@exemplo.com.br).";
        QTest::newRow("e-mail trimmed") << "email"
                                        << "lembrete"
                                        << "Enviar para (e-mail):"
                                        << " ana@x.com "
                                        << "destino"
                                        << "ana@x.com";
    }
    void formulario()
    {
        QFETCH(QString, canal);
        QFETCH(QString, tipo);
        QFETCH(QString, rotulo);
        QFETCH(QString, texto);
        QFETCH(QString, chave);
        QFETCH(QString, esperado);
        Tela t;
        t.escolher(QStringLiteral("Enviar por:"), canal);
        t.escolher(QStringLiteral("Tipo de mensagem:"), tipo);
        const QString caminho = canal == QLatin1String("email") ? ServidorApiTeste::kAvisosEmail
                                                                : ServidorApiTeste::kAvisosWhatsApp;
        // Waits until the preview for the chosen channel and kind has been accepted. The requests
        // are then cleared, so what is counted or read below comes from the text typed next.
        QTRY_VERIFY(t.enviar()->isEnabled());
        servidor->limparPedidos();
        // Setting the text arms the debounce. The direct preview that follows stops it and checks
        // the form right away, so the rows need not wait half a second each.
        t.linha(rotulo)->setText(texto);
        t.previaAgora();
        if (chave.isEmpty()) {
            QCOMPARE(t.previa(), QStringLiteral("⚠ ") + esperado);
            QVERIFY(!t.enviar()->isEnabled());
            // Called on the dialog because a click on a disabled button does nothing. The send
            // must check the form by itself and report in the result box, not lean on the button
            // being off.
            t.dialogo->enviar();
            QCOMPARE(t.resultado(), QStringLiteral("❌ ") + esperado);
            // Time for a request sent by mistake to arrive. The count below covers all routes, so
            // one on the wrong channel is caught too.
            QTest::qWait(50);
            QCOMPARE(servidor->pedidos().size(), 0);
            return;
        }
        const QList<Pedido> pedidos = esperar(caminho, 1);
        QVERIFY(!pedidos.isEmpty());
        // The destination sits at the top of the body and the other keys inside "dados".
        const QJsonValue enviado = chave == QLatin1String("destino") ? pedidos.last().json().value(chave)
                                                                     : dadosDe(pedidos.last()).value(chave);
        // Amounts are JSON numbers and the rest are texts, so a number is turned into digits
        // first. A missing key gives an empty text and fails the comparison.
        QCOMPARE(enviado.isDouble() ? QString::number(enviado.toInteger()) : enviado.toString(), esperado);
    }

    // Replies that are not an accepted preview, and previews of odd shapes.
    void previasDeServidor_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("previa");
        QTest::addColumn<bool>("podeEnviar");

        // A status of 200 is not enough: "ok" false is a refusal and keeps the button off. The
        // server's message is shown as plain text, so its tags appear as typed and are not
        // rendered.
        QTest::newRow("ok false") << Resposta::json(200,
            { { "ok", false }, { "erro", "meta_recusou" }, { "mensagem", "<b>Número</b> sem WhatsApp" } })
                                  << "⚠ <b>Número</b> sem WhatsApp" << false;
        // This reply has no message of its own, so the preview falls back on the wording ApiAvisos
        // has for the status and error code.
        QTest::newRow("server error")
            << ServidorApiTeste::erro(500, QStringLiteral("interno"))
            << QStringLiteral("⚠ ") + ApiAvisos::mensagemDeErro(500, { { "erro", "interno" } }, QString())
            << false;
        // More than nine values, so that the list must run in numeric order, with {{10}} after
        // {{9}} and not after {{1}}.
        QJsonObject doze { { "template", "sem_catalogo" } };
        QJsonArray valores;
        for (int i = 1; i <= 12; ++i)
            valores << QStringLiteral("v%1").arg(i);
        doze.insert(QStringLiteral("valores"), valores);
        QTest::newRow("unknown model, twelve values")
            << Resposta::json(200, { { "ok", true }, { "parametros", doze } })
            << "Modelo: sem_catalogo\n\n{{1}} = v1\n{{2}} = v2\n{{3}} = v3\n{{4}} = v4\n{{5}} = v5\n{{6}} = "
               "v6\n{{7}} = v7\n{{8}} = v8\n{{9}} = v9\n{{10}} = v10\n{{11}} = v11\n{{12}} = v12"
            << true;
        // Values that are not strings count as empty. The 150 leaves two spaces after "R$" and the
        // object leaves an empty signature line. There are three values for four placeholders, so
        // {{4}} stays as written: a missing value and an empty one look different.
        QTest::newRow("values that are not texts") << Resposta::json(200,
            { { "ok", true },
                { "parametros",
                    QJsonObject { { "template", "cobranca_pendente" },
                        { "valores", QJsonArray { "Clara", 150, QJsonObject() } } } } })
                                                   << "Olá Clara, identificamos um valor em aberto de R$  "
                                                      "referente às suas consultas.\n\nAtenciosamente,\n"
                                                      "\nWhatsApp {{4}}\nMensagem automática do Orvela Kiv."
                                                   << true;
        // An array in place of the object is treated as no model at all, and the name inside it is
        // not used. The preview then shows what the form itself holds. The clock runs freely here,
        // so the date is worked out from today.
        QTest::newRow("parametros not an object")
            << Resposta::json(200, { { "ok", true }, { "parametros", QJsonArray { "lembrete_consulta" } } })
            << "✅ O servidor conferiu o pedido: o e-mail pode sair.\n\nPara: 5511987654321\n\nCom os "
               "dados:\n  Nome "
               "do paciente: Clara\n  Data da consulta: "
                + Relogio::hoje().addDays(1).toString(QStringLiteral("dd/MM/yyyy")) + "\n  Horário: 14h00"
            << true;
    }
    void previasDeServidor()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, previa);
        QFETCH(bool, podeEnviar);
        // Set before the dialog opens, so the opening preview already gets this reply.
        servidor->quando("POST", ServidorApiTeste::kAvisosWhatsApp, resposta);
        Tela t;
        // The waiting text stands in the box until the reply is handled. Leaving it is the sign
        // that the outcome, good or bad, can be compared.
        QTRY_VERIFY(t.previa() != QStringLiteral("Gerando a prévia..."));
        QCOMPARE(t.previa(), previa);
        QCOMPARE(t.enviar()->isEnabled(), podeEnviar);
    }

    // Twelve placeholders: the twelfth filled whole, never by the first
    // value followed by a "2".
    void dozeMarcadores()
    {
        TesteAvisoDialog::Produto p = TesteAvisoOrvela::produto();
        // A text of the test's own, whatever name the server gives. It has one placeholder more
        // than there are values, so {{13}} must stay as it is.
        p.modeloWhatsApp = [](const QString&) { return QStringLiteral("{{1}}|{{12}}|{{13}}"); };
        QStringList valores;
        for (int i = 1; i <= 12; ++i)
            valores << QStringLiteral("v%1").arg(i);
        servidor->quando("POST", ServidorApiTeste::kAvisosWhatsApp, aceito(QStringLiteral("doze"), valores));
        Tela t(p);
        QTRY_COMPARE(t.previa(), QStringLiteral("v1|v12|{{13}}"));
    }

    // The test send: a real request without "simular", its outcome lines and
    // the button back as the preview left it.
    void envioDeTeste_data()
    {
        QTest::addColumn<QString>("canal");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("resultado");

        // Noon local time on 20 March, sent in UTC. The dialog shows only the day, in local time,
        // so the expected 20/03/2025 holds in the time zone of whichever machine runs the test.
        const QString expira
            = QDateTime(QDate(2025, 3, 20), QTime(12, 0), Qt::LocalTime).toUTC().toString(Qt::ISODateWithMs);
        // The notice number is a JSON number here and a text, "A-9", in the next row. Both must be
        // printed as they are.
        QTest::newRow("WhatsApp") << "whatsapp"
                                  << "lembrete"
                                  << aceito(QStringLiteral("lembrete_consulta"), { QStringLiteral("Clara") },
                                         { { "aviso_id", 4711 }, { "mensagem_id", "wamid.X" } })
                                  << "✅ Enviado! A Meta aceitou a mensagem (a entrega é confirmada depois, "
                                     "no servidor).\nNúmero do "
                                     "aviso no servidor: 4711\nID da Meta: wamid.X";
        QTest::newRow("e-mail with the Pix link")
            << "email"
            << "cobranca"
            << aceito(QString(), {},
                   { { "aviso_id", "A-9" },
                       { "pix",
                           QJsonObject { { "link", "https://pix.exemplo/p/1" }, { "expira_em", expira } } } })
            << "✅ E-mail de teste enviado para ana@exemplo.com.br.\nConfira a caixa de entrada (se não "
               "aparecer em "
               "alguns minutos, olhe também a pasta de spam).\nNúmero do aviso no servidor: A-9\nLink do "
               "PIX: "
               "https://pix.exemplo/p/1  (vale até 20/03/2025)";
        // A charge whose reply has no "pix" says so in the result. The reminder row above has none
        // either and gets no such line, since it asks for no payment.
        QTest::newRow("charge without a link") << "whatsapp"
                                               << "cobranca" << aceito()
                                               << "✅ Enviado! A Meta aceitou a mensagem (a entrega é "
                                                  "confirmada depois, no servidor).\nSaiu sem o link "
                                                  "do PIX.";
        // A refusal still reports the number the server gave the notice, and the warnings come
        // after it. A reason without wording of its own, like "x", is shown in brackets.
        QTest::newRow("refused, with notes") << "whatsapp"
                                             << "confirmacao"
                                             << ServidorApiTeste::erro(502, QStringLiteral("meta_recusou"),
                                                    { { "mensagem", "Número inválido" }, { "aviso_id", 12 },
                                                        { "cancelamento_ignorado", "x" } })
                                             << "❌ Número inválido\nNúmero do aviso no servidor: 12\n⚠ A "
                                                "regra de cancelamento não foi junto no "
                                                "WhatsApp (x).";
    }
    void envioDeTeste()
    {
        QFETCH(QString, canal);
        QFETCH(QString, tipo);
        QFETCH(Resposta, resposta);
        QFETCH(QString, resultado);
        const QString caminho = canal == QLatin1String("email") ? ServidorApiTeste::kAvisosEmail
                                                                : ServidorApiTeste::kAvisosWhatsApp;
        Tela t;
        t.escolher(QStringLiteral("Enviar por:"), canal);
        t.escolher(QStringLiteral("Tipo de mensagem:"), tipo);
        QTRY_VERIFY(t.enviar()->isEnabled());
        // Kept for the last check of the reminder row. The default reply leaves the placeholders
        // open, while the reply to the send names a model with "Clara" as its first value, so the
        // text must change.
        const QString previa = t.previa();
        servidor->limparPedidos();
        // Without a delay the "sending" state could be over before it is looked at. `resposta` is
        // this row's own copy, so the change does not touch the table.
        resposta.atrasoMs = 200;
        // Replaced only after the preview was accepted. The preview keeps the default reply, and
        // this one answers the send.
        servidor->quando("POST", caminho, resposta);
        t.enviar()->click();
        QCOMPARE(t.enviar()->text(), QStringLiteral("Enviando..."));
        QVERIFY(!t.enviar()->isEnabled());
        // The result text marks the end of the send, so the button can be checked directly after
        // it.
        QTRY_COMPARE(t.resultado(), resultado);
        QCOMPARE(t.enviar()->text(), QStringLiteral("Enviar teste"));
        QVERIFY(t.enviar()->isEnabled());
        const QList<Pedido> pedidos = servidor->pedidosPara(caminho);
        // Exactly one request on the route: neither a repeated send nor a new preview once the
        // reply is in.
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos.first().json().value(QStringLiteral("teste")).toBool(), true);
        // "simular" must be missing, not merely false.
        QVERIFY(!pedidos.first().json().contains(QStringLiteral("simular")));
        // A WhatsApp send that names its model shows the message as it went.
        if (canal == QLatin1String("whatsapp") && tipo == QLatin1String("lembrete"))
            QVERIFY(t.previa() != previa);
    }

    // A charge for a professional with a Pix key carries a payment code for
    // the typed amount; without a key the preview says so, under the notes.
    void pixDaCobranca()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meu_cadastro (id, nome, cidade, pix_chave) VALUES (1, 'Ana Lúcia', 'São Paulo', "
            "'ana@exemplo.com.br')")));
        // An empty "pix" object is enough for the closing paragraph: a preview has no link yet,
        // and the presence of the key says that one will come.
        servidor->quando("POST", ServidorApiTeste::kAvisosWhatsApp,
            aceito(QStringLiteral("cobranca_pix_link"), {}, { { "pix", QJsonObject() } }));
        Tela t;
        t.escolher(QStringLiteral("Tipo de mensagem:"), QStringLiteral("cobranca"));
        t.linha(QStringLiteral("Valor em aberto (R$):"))->setText(QStringLiteral("1.234,5"));
        t.previaAgora();
        QTRY_VERIFY(t.previa().endsWith(
            QStringLiteral("💠 Vai com o link \"Pagar com PIX\" (QR Code e copia e cola), gerado no envio.")));
        // Takes the last request because the opening preview and the one for the changed kind are
        // on the list too, both from before the amount was typed.
        const QString codigo = dadosDe(servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp).last())
                                   .value("pix_copia_cola")
                                   .toString();
        BrCodeTeste::Codigo c;
        QString porque;
        // The payment code is decoded instead of compared with a fixed string, and a failure
        // prints the reason with the code.
        QVERIFY2(BrCodeTeste::decodificar(codigo, &c, &porque), qPrintable(porque + ": " + codigo));
        // The typed "1.234,5" is written in the code with a decimal point and two places. The key
        // is looked up in the account part, not among the top-level fields.
        QCOMPARE(BrCodeTeste::valorDe(c.campos, QStringLiteral("54")), QStringLiteral("1234.50"));
        QCOMPARE(BrCodeTeste::valorDe(c.conta, QStringLiteral("01")), QStringLiteral("ana@exemplo.com.br"));

        // The key is taken away while the dialog stays open, so the next preview must read the
        // record again and not reuse what it found before.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET pix_chave = ''")));
        servidor->quando("POST", ServidorApiTeste::kAvisosWhatsApp,
            aceito(QStringLiteral("cobranca_pendente"), { QStringLiteral("Clara") },
                { { "pix_ignorado", "crc" }, { "cancelamento_ignorado", "x" } }));
        t.previaAgora();
        // A reliable sign of the new reply: the one before sent no values and left "Olá {{1}}" on
        // screen.
        QTRY_VERIFY(t.previa().contains(QStringLiteral("Olá Clara")));
        QVERIFY(!dadosDe(servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp).last())
                     .contains("pix_copia_cola"));
        // Fixes the order from top to bottom: cancellation note, Pix note, the missing-key
        // paragraph, then the message. The two notes stand the other way round from the list that
        // notas() returns.
        QVERIFY2(t.previa().startsWith(QStringLiteral(
                     "⚠ A regra de cancelamento não foi junto no WhatsApp (x).\n\n⚠ A cobrança saiu SEM "
                     "o botão do PIX: o código de verificação do PIX não confere.\n\n⚠ Sem o PIX: não "
                     "há conta de recebimento com chave PIX para esta cobrança (cadastre em Contas de "
                     "recebimento).\n\nOlá Clara")),
            qPrintable(t.previa()));

        // The month statement speaks of no Pix either way.
        t.escolher(QStringLiteral("Tipo de mensagem:"), QStringLiteral("valor_mes"));
        QTRY_VERIFY(t.previa().contains(QStringLiteral("Olá Clara")));
        // The key is still empty and the same reply is still registered, so the kind alone decides
        // that the missing-key paragraph is left out.
        QVERIFY(!t.previa().contains(QStringLiteral("Sem o PIX")));
    }

    // A confirmation carries the practice's cancellation rule when it has one.
    void regraDeCancelamento()
    {
        // Saved before the dialog opens, so the rule exists for both previews below and the kind
        // is the only difference between them.
        QVERIFY(ApiAvisos::gravarCancelamentoHoras(24));
        Tela t;
        t.escolher(QStringLiteral("Tipo de mensagem:"), QStringLiteral("confirmacao"));
        QList<Pedido> pedidos = esperar(ServidorApiTeste::kAvisosWhatsApp, 2);
        // The opening reminder must not carry the rule, although the practice has one. The second
        // request, for the confirmation, carries the 24.
        QCOMPARE(dadosDe(pedidos.at(0)).contains(QStringLiteral("cancelamento_horas")), false);
        QCOMPARE(dadosDe(pedidos.at(1)).value(QStringLiteral("cancelamento_horas")).toInt(), 24);
        // Zero hours means no rule: the key is left out of the request, not sent as 0. The open
        // dialog must pick this up at its next preview.
        QVERIFY(ApiAvisos::gravarCancelamentoHoras(0));
        t.previaAgora();
        pedidos = esperar(ServidorApiTeste::kAvisosWhatsApp, 3);
        QVERIFY(!dadosDe(pedidos.at(2)).contains(QStringLiteral("cancelamento_horas")));
    }

    // Without a server token the preview says why, and nothing leaves.
    void semToken()
    {
        ServidorApiTeste::usarToken(QString());
        Tela t;
        // Read straight after construction, with no wait: the missing token is noticed before
        // anything is sent, and the text is the one ApiAvisos gives for a 401 with this code.
        QCOMPARE(t.previa(),
            QStringLiteral("⚠ ")
                + ApiAvisos::mensagemDeErro(401, { { "erro", "token_ausente" } }, QString()));
        QVERIFY(!t.enviar()->isEnabled());
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp).size(), 0);
    }

    // A dialog closed while its preview and its test send wait: the replies
    // change nothing and nothing breaks.
    void fechadoAntesDaResposta()
    {
        Tela t;
        QTRY_VERIFY(t.enviar()->isEnabled());
        Resposta lenta = aceito(QStringLiteral("lembrete_consulta"));
        // Long enough for the dialog to be closed and destroyed while the replies are outstanding.
        lenta.atrasoMs = 300;
        servidor->quando("POST", ServidorApiTeste::kAvisosWhatsApp, lenta);
        t.previaAgora();
        t.enviar()->click();
        // Three requests in all: the opening preview, the direct one and the test send. They must
        // have arrived before the dialog goes, or there would be no reply left to come late.
        esperar(ServidorApiTeste::kAvisosWhatsApp, 3);
        t.dialogo->reject();
        // Destroys the dialog and does not merely close it, so a reply handler that still reached
        // for its widgets would touch freed memory.
        t.dialogo.reset();
        // Outlasts the 300 ms delay, so both replies come due with the dialog gone. The event loop
        // runs meanwhile and would deliver them.
        QTest::qWait(500);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp).size(), 3);
    }
};

// The Q_OBJECT class lives in this source file and not in a header, so its generated moc code has
// to be included here, after the class.
ORVELA_TESTE_MAIN(TesteTesteAviso)
#include "tst_testeaviso.moc"
