/*
 * Drives the patient's invoice dialog as a user would, against a test database, the real emission
 * queue and a local HTTP server that takes the place of the national service. A test inserts
 * appointments and notes, builds the dialog, picks a month, then compares the visible texts, the
 * enabled buttons and the rows left in nfse_notas. Widgets are found by their Portuguese labels,
 * so rewording the dialog breaks the lookups. The queue, the preferences, the clock and the
 * recorded message boxes are shared by the whole process, so init() sets up a fresh state and
 * cleanup() lets the queue drain before the data goes.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/Modal.h"
#include "support/NotasMesTeste.h"
#include "support/SefinTeste.h"
#include "support/SenhaTeste.h"
#include "support/ServidorHttpTeste.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseSefin.h"
#include "nfse_ui/NotaPacienteDialog.h"
#include "ui/Caixa.h"
#include "ui/TextoRico.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace NotasMesTeste;
using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kEnvio = QStringLiteral("/SefinNacional/nfse");
// The check digits are right (the weighted sums 162 and 204 give 3 and 5), so emission is not
// refused for the CPF unless a test overwrites it.
const QString kCpfAna = QStringLiteral("111.444.777-35");

// Looks in all form layouts under the window, nested ones included, for a row whose label equals
// rotulo exactly, colon included. Returns null when no label matches or when the field is a layout
// rather than a widget.
QWidget* campo(QWidget* janela, const QString& rotulo)
{
    for (QFormLayout* f : janela->findChildren<QFormLayout*>())
        for (int l = 0; l < f->rowCount(); ++l) {
            // Rows that span both columns have no label item, so itemAt() may be null here.
            auto* r = qobject_cast<QLabel*>(f->itemAt(l, QFormLayout::LabelRole)
                    ? f->itemAt(l, QFormLayout::LabelRole)->widget()
                    : nullptr);
            if (r && r->text() == rotulo)
                return f->itemAt(l, QFormLayout::FieldRole)->widget();
        }
    return nullptr;
}
QString texto(QWidget* janela, const QString& rotulo)
{
    // A missing row, or a field that is not a label, yields "?", so the comparison in the test
    // fails with a readable value instead of crashing.
    auto* l = qobject_cast<QLabel*>(campo(janela, rotulo));
    return l ? l->text() : QStringLiteral("?");
}
QDoubleSpinBox* valor(QWidget* janela)
{
    return qobject_cast<QDoubleSpinBox*>(campo(janela, QStringLiteral("Valor da nota:")));
}
// Compares the whole button text and returns the first match, or null. The search is recursive, so
// buttons inside nested widgets count too.
QPushButton* botao(QWidget* janela, const QString& t)
{
    for (QPushButton* b : janela->findChildren<QPushButton*>())
        if (b->text() == t)
            return b;
    return nullptr;
}
// A button that does not exist counts as disabled, so a "0" in the expected strings can mean
// either.
bool ligado(QWidget* janela, const QString& t)
{
    QPushButton* b = botao(janela, t);
    return b && b->isEnabled();
}
void escolherMes(QWidget* janela, int ano, int mes)
{
    // Relies on the year being the window's first QSpinBox and the month its first QComboBox. The
    // value field does not interfere, because QDoubleSpinBox does not derive from QSpinBox.
    janela->findChild<QSpinBox*>()->setValue(ano);
    auto* m = janela->findChildren<QComboBox*>().first();
    // Months are 1 to 12 but indexes start at 0: October, 10, is index 9.
    m->setCurrentIndex(mes - 1);
}
// A column name cannot be a bound parameter, so nome is pasted into the SQL and must be a literal
// from the test; only the id is bound. Numbers come back as text, and callers convert them.
QString coluna(int id, const QString& nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM nfse_notas WHERE id = ?").arg(nome), { id }).toString();
}
Nfse::Fila* fila()
{
    return Nfse::Fila::instancia();
}

// Accepts the emission options, keeping the question it showed.
void confirmarOpcoes(QWidget* w, QString* pergunta)
{
    // The label is read before the click because Yes ends the dialog. If no label matches,
    // pergunta keeps its former text.
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text().startsWith(QLatin1String("Emitir a nota")))
            *pergunta = l->text();
    w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Yes)->click();
}

} // namespace

// Qt Test runs the private slots: initTestCase() once, then init() and cleanup() around each test
// function and each of its data rows. A slot ending in _data only supplies rows for the function
// of the same name.
class TesteNotaPaciente : public QObject {
    Q_OBJECT

    ServidorHttpTeste servidor_;
    // A member, so that the object handed over in initTestCase() lives as long as the tests do.
    std::shared_ptr<NfseCore::Certificado> certificado_;
    // Id of the patient that init() inserts anew before each test; the former one goes with the
    // data cleared in cleanup().
    int ana_ = 0;

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, because a real message box would wait for a user and block the run. In test
        // mode the boxes are recorded for caixasVistas() and answered through Caixa::responder().
        Caixa::ativarModoTeste();
        QString erro;
        QVERIFY2(SefinTeste::iniciar(servidor_, &certificado_, &erro), qPrintable(erro));
        // An empty handler for the queue's e-mail delivery, so an issued note sends no mail from
        // here.
        fila()->definirEntregaEmail([](int, int) {});
    }
    void init()
    {
        // The queue is one instance for the whole process; an item left by an earlier test would
        // upset the counts and signals of this one.
        QCOMPARE(fila()->quantidade(), 0);
        QVERIFY(SefinTeste::recomecar(servidor_));
        // Both environments point to the local server, so requests stay on this machine whichever
        // one the configuration selects.
        Preferencias::loja().setValue(QStringLiteral("nfse/url_teste"), servidor_.url());
        Preferencias::loja().setValue(QStringLiteral("nfse/url_producao"), servidor_.url());
        // Cuts the pauses to 10 ms, so that three emissions in a row fit well within the 30 s
        // waits.
        Nfse::esperas().entrePacientesMs = 10;
        Nfse::esperas().filaEntreItensMs = 10;
        configurar();
        // Loaded after configurar(), so the other settings are kept and only the certificate path
        // changes.
        Nfse::Config c = Nfse::carregarConfig();
        c.certificado_arquivo = SefinTeste::arquivoCertificado();
        QVERIFY(c.salvar());
        // The name carries a double space, markup and an emoji on purpose: the tests expect "Ana
        // <b>Souza</b> 🙂", with the spaces collapsed and the tags shown as typed.
        ana_ = paciente(QStringLiteral("Ana  <b>Souza</b> 🙂"), kCpfAna);
        // Last, so that a box raised during the set-up is not counted by the test.
        Caixa::limpar();
    }
    void cleanup()
    {
        // Undoes the date fixed by mesInicial(), which would otherwise carry over to the tests
        // that follow.
        Relogio::liberar();
        // Runs after a failed test too, when an emission may still be in progress. The data may
        // only go once the queue is empty, or the queue would be working on rows that no longer
        // exist.
        QVERIFY(QTest::qWaitFor([] { return fila()->quantidade() == 0; }, 30000));
        AmbienteTeste::limparDados();
    }

    // Up to the 10th the dialog opens on the previous month, from the 11th on the current one.
    // January is used so that going back also changes the year: 10/01/2027 gives December 2026.
    void mesInicial_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<int>("ano");
        QTest::addColumn<int>("mes");
        QTest::newRow("the 10th of January") << QDate(2027, 1, 10) << 2026 << 12;
        QTest::newRow("the 11th") << QDate(2027, 1, 11) << 2027 << 1;
    }
    void mesInicial()
    {
        QFETCH(QDate, hoje);
        QFETCH(int, ano);
        QFETCH(int, mes);
        // The clock must be fixed before the dialog is built, because the initial month is already
        // chosen when the constructor returns.
        Relogio::fixar(QDateTime(hoje, QTime(9, 0)));
        NotaPacienteDialog d(ana_);
        QCOMPARE(d.findChild<QSpinBox*>()->value(), ano);
        // The item data holds the month number itself, 12 for December, unlike the index that
        // escolherMes() sets.
        QCOMPARE(d.findChildren<QComboBox*>().first()->currentData().toInt(), mes);
        QCOMPARE(d.windowTitle(), QStringLiteral("Nota fiscal — Ana <b>Souza</b> 🙂"));
        QVERIFY(d.findChildren<QComboBox*>().first()->hasFocus() || !d.isVisible());
    }

    // The month part by what the month's notes cover.
    void parteDoMes_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("sessoes");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<double>("valorNota");
        QTest::addColumn<QString>("ligados"); // valor, emitir, escolhidas, ver
        // Three appointments at R$ 150,00 make 450,00; the F marks a billed absence.
        const QString tres = QStringLiteral("3 sessões — 07, 14F, 21 (total R$ 450,00)");
        QTest::newRow("no appointment") << "nada"
                                        << "Nenhuma sessão cobrada neste mês (marque comparecimento ou falta cobrada "
                                           "na Agenda do Dia)."
                                        << "" << 0.0 << "0000";
        QTest::newRow("no note") << "sem nota" << tres << "Não emitida" << 450.0 << "1110";
        // Nothing is left to bill, so the value is 0 and the monthly emission is off, while the
        // form of chosen appointments stays open.
        QTest::newRow("every appointment in the note")
            << "todas" << tres + "\nJá em nota: R$ 450,00 — sem nota: nenhuma sessão (R$ 0,00)"
            << "✅ Emitida (DPS nº 41)" << 0.0 << "0011";
        // The note covers the 7th, 150 of the 450; the other 300 is offered for an extra note, so
        // all four controls are on.
        QTest::newRow("appointments billed after the note")
            << "depois" << tres + "\nJá em nota: R$ 150,00 — sem nota: 14F, 21 (R$ 300,00)"
            << "✅ Emitida (DPS nº 41) — há sessões sem nota: \"Emitir nota do mês\" emite uma nota a mais só com elas."
            << 300.0 << "1111";
        // The note is given no appointment keys and its 100,00 does not match the total, so the
        // dialog cannot tell what it covers: it shows the full 450 but keeps the value and the
        // monthly emission off.
        QTest::newRow("older note matching nothing") << "antiga" << tres << "✅ Emitida (DPS nº 41)" << 450.0 << "0011";
        // A cancelled note does not cover its appointments: the full amount can be emitted again.
        QTest::newRow("cancelled note") << "cancelada" << tres
                                        << "🚫 A nota deste mês (DPS nº 41) foi cancelada — pode emitir uma nova."
                                        << 450.0 << "1110";
        QTest::newRow("rejected note, messages as typed")
            << "rejeitada" << tres << "❌ Mensagem da Sefin\nsegunda linha" << 450.0 << "1110";
        // The total is still worked out and the value can be edited, but nothing can be emitted.
        QTest::newRow("no valid CPF") << "sem cpf" << tres
                                      << "⚠ Sem CPF válido: corrija o CPF do paciente (ou de quem paga) no cadastro."
                                      << 450.0 << "1000";
    }
    void parteDoMes()
    {
        QFETCH(QString, caso);
        QFETCH(QString, sessoes);
        QFETCH(QString, situacao);
        QFETCH(double, valorNota);
        QFETCH(QString, ligados);
        if (caso != QLatin1String("nada")) {
            sessao(ana_, QStringLiteral("2026-10-07"), QStringLiteral("08h00"));
            // The final true makes this a billed absence, shown as 14F.
            sessao(ana_, QStringLiteral("2026-10-14"), QStringLiteral("08h00"), true);
            sessao(ana_, QStringLiteral("2026-10-21"), QStringLiteral("08h00"));
        }
        // The form in which a note stores what it covers: "date|time" keys joined by commas.
        const QString todas = QStringLiteral("2026-10-07|08h00,2026-10-14|08h00,2026-10-21|08h00");
        const QString chave = SefinTeste::chaveAcesso(5);
        if (caso == QLatin1String("todas"))
            nota(ana_, "2026-10", "emitida", { { "sessoes", todas }, { "chave_acesso", chave }, { "valor", 450.0 } });
        if (caso == QLatin1String("depois"))
            nota(ana_, "2026-10", "emitida", { { "sessoes", "2026-10-07|08h00" }, { "chave_acesso", chave } });
        if (caso == QLatin1String("antiga"))
            nota(ana_, "2026-10", "emitida", { { "chave_acesso", chave }, { "valor", 100.0 } });
        // The case name is also the value stored as the note's status, so these two rows must keep
        // the database's spelling.
        if (caso == QLatin1String("cancelada") || caso == QLatin1String("rejeitada"))
            nota(ana_, "2026-10", caso);
        if (caso == QLatin1String("sem cpf"))
            QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET cpf = '123' WHERE id = ?"), { ana_ }));
        // Built only after the rows are in place, so the dialog reads the finished state.
        NotaPacienteDialog d(ana_);
        escolherMes(&d, 2026, 10);
        QCOMPARE(texto(&d, QStringLiteral("Sessões do mês:")), sessoes);
        QCOMPARE(texto(&d, QStringLiteral("Situação:")), situacao);
        QCOMPARE(valor(&d)->value(), valorNota);
        // Each bool becomes 0 or 1, giving a string in the order noted beside the "ligados"
        // column: "1110" means everything but viewing is on.
        const QString vistos = QStringLiteral("%1%2%3%4")
                                   .arg(valor(&d)->isEnabled())
                                   .arg(ligado(&d, QStringLiteral("Emitir nota do mês")))
                                   .arg(ligado(&d, QStringLiteral("Nota de sessões escolhidas...")))
                                   .arg(ligado(&d, QStringLiteral("Ver / imprimir a nota")));
        QCOMPARE(vistos, ligados);
        // The suggested description must follow the uncovered appointments only: it mentions the
        // 14th and not the 7th, which already has a note.
        if (caso == QLatin1String("depois")) {
            const QString desc = qobject_cast<QPlainTextEdit*>(campo(&d, QStringLiteral("Descrição:")))->toPlainText();
            QVERIFY2(desc.contains(QLatin1String("14")) && !desc.contains(QLatin1String("07")), qPrintable(desc));
        }
        // An invalid CPF is still shown as stored, here 123, so that the user sees what to
        // correct.
        if (caso != QLatin1String("nada"))
            QCOMPARE(texto(&d, QStringLiteral("Em nome de:")), QStringLiteral("Ana <b>Souza</b> 🙂 — CPF ")
                    + (caso == QLatin1String("sem cpf") ? QStringLiteral("123") : QStringLiteral("111.444.777-35")));
        // The status may hold messages from the service; as plain text, markup in them is
        // displayed and not interpreted.
        QCOMPARE(qobject_cast<QLabel*>(campo(&d, QStringLiteral("Situação:")))->textFormat(), Qt::PlainText);
    }

    // The list: this environment only, its texts and roles, and the buttons
    // that follow the chosen row.
    void listaDeNotas()
    {
        const QString chave = SefinTeste::chaveAcesso(6);
        // The appointments are from October but the note declares November, so the first column
        // has to show both months.
        const int emitida = nota(ana_, "2026-10", "emitida",
            { { "chave_acesso", chave }, { "competencia_nota", "2026-11" }, { "numero_nfse", "12" } });
        nota(ana_, "2026-09", "rejeitada", { { "mensagens", "Recusa <i>um</i>\ndois" } });
        // Belongs to the other environment, so four notes are inserted and three rows expected.
        nota(ana_, "2026-08", "emitida", { { "ambiente", "1" } });
        nota(ana_, "2026-07", "cancelada", { { "chave_acesso", SefinTeste::chaveAcesso(7) }, { "numero_nfse", "3" } });
        NotaPacienteDialog d(ana_);
        QTableWidget* t = tabela(&d);
        QCOMPARE(t->rowCount(), 3);
        QStringList linhas;
        for (int l = 0; l < t->rowCount(); ++l)
            linhas << QStringList { t->item(l, 0)->text(), t->item(l, 1)->text(), t->item(l, 2)->text(),
                t->item(l, 3)->text() }
                          .join(QLatin1Char('|'));
        // Newest month first. The status shows just the first line of the rejection, and the last
        // column falls back to the DPS number when there is no invoice number.
        QCOMPARE(linhas,
            (QStringList { "outubro/2026 (comp. novembro/2026)|150,00|✅ Emitida|12",
                "setembro/2026|150,00|❌ Recusa <i>um</i>|DPS 41", "julho/2026|150,00|🚫 Cancelada|3" }));
        QCOMPARE(t->item(0, 0)->toolTip(),
            QStringLiteral("Sessões de outubro/2026; competência na nota: novembro/2026."));
        // The first column carries what the buttons need: the access key in UserRole and the
        // database id in UserRole + 1. These hold when sorting moves the rows.
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole).toString(), chave);
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole + 1).toInt(), emitida);
        // The tooltip has the whole message, converted from plain text so that its tags appear
        // literally.
        QCOMPARE(t->item(1, 2)->toolTip(), TextoRico::dePlano(QStringLiteral("Recusa <i>um</i>\ndois")));

        const QStringList botoes { "Ver / imprimir esta nota", "Enviar por e-mail", "Cancelar nota...",
            "Substituir nota..." };
        // Reads the buttons afresh at each call, one digit per entry of botoes.
        const auto estado = [&] {
            QString s;
            for (const QString& b : botoes)
                s += ligado(&d, b) ? QLatin1Char('1') : QLatin1Char('0');
            return s;
        };
        // With no row chosen, all four are off.
        QCOMPARE(estado(), QStringLiteral("0000"));
        t->selectRow(0);
        QCOMPARE(estado(), QStringLiteral("1111"));
        t->selectRow(1);
        // A rejected note has no access key, so there is nothing to view, send, cancel or replace.
        QCOMPARE(estado(), QStringLiteral("0000"));
        t->selectRow(2);
        // A cancelled note with a key can still be viewed, but no longer sent, cancelled or
        // replaced.
        QCOMPARE(estado(), QStringLiteral("1000"));

        // Sorting by "Nº nota": notes without an invoice number first.
        t->sortByColumn(3, Qt::AscendingOrder);
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("DPS 41"));
        // 3 comes before 12, so the column sorts by number; as text, "12" would come first.
        QCOMPARE(t->item(1, 3)->text(), QStringLiteral("3"));
        QCOMPARE(t->item(2, 3)->text(), QStringLiteral("12"));
        // The chosen note stays chosen across a reload.
        d.carregarNotas();
        // July was chosen as row 2 and the sort moved it to row 1, so the selection has to follow
        // the note's id and not the row position.
        QCOMPARE(d.idNotaEscolhida(), BancoTeste::valor(QStringLiteral("SELECT id FROM nfse_notas WHERE competencia = "
                                                                       "'2026-07'")).toInt());
        // A double click on a note without key opens nothing.
        d.abrirNotaDaLinha(0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // What stops an emission before the question.
    void recusasAntesDeEmitir_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("vista");
        QTest::newRow("no certificate") << "sem certificado"
                                        << "Nota fiscal | Antes, configure a nota fiscal em Meu Cadastro → Nota fiscal "
                                           "(certificado digital e município).";
        QTest::newRow("no municipality") << "sem municipio"
                                         << "Nota fiscal | Antes, configure a nota fiscal em Meu Cadastro → Nota "
                                            "fiscal (certificado digital e município).";
        // An empty vista means that the wording is not compared, only that exactly one box
        // appears.
        QTest::newRow("no competência rule") << "sem regra" << "";
    }
    void recusasAntesDeEmitir()
    {
        QFETCH(QString, caso);
        QFETCH(QString, vista);
        sessao(ana_, QStringLiteral("2026-10-07"), QStringLiteral("08h00"));
        Nfse::Config c = Nfse::carregarConfig();
        if (caso == QLatin1String("sem certificado"))
            c.certificado_arquivo.clear();
        // The code is not empty, yet it must be refused with the same box as a missing
        // certificate.
        if (caso == QLatin1String("sem municipio"))
            c.cod_municipio = QStringLiteral("355030");
        if (caso == QLatin1String("sem regra"))
            c.competencia_regra.clear();
        QVERIFY(c.salvar());
        NotaPacienteDialog d(ana_);
        escolherMes(&d, 2026, 10);
        // Both ways into an emission must stop at the same check.
        for (const QString& b : { QStringLiteral("Emitir nota do mês"), QStringLiteral("Nota de sessões escolhidas...") }) {
            // Cleared for each button, so that the count of one below belongs to this click alone.
            Caixa::limpar();
            botao(&d, b)->click();
            const QStringList vistas = caixasVistas();
            QCOMPARE(vistas.size(), 1);
            if (!vista.isEmpty())
                QCOMPARE(vistas.first(), vista);
        }
        QCOMPARE(fila()->quantidade(), 0);
    }

    // The month's note goes through the queue to the national service; while
    // queued the dialog shows the queue's state and reloads once it is done.
    // Then an appointment billed later gets a note of its own, and a note of
    // ticked appointments covers exactly them.
    void notasDePontaAPonta()
    {
        sessao(ana_, QStringLiteral("2026-10-07"), QStringLiteral("08h00"));
        sessao(ana_, QStringLiteral("2026-10-14"), QStringLiteral("08h00"));
        int chave = 30;
        // The counter gives each note its own access key, 31, 32 and 33. It is a local captured by
        // reference, so the emissions have to end before this function returns; the waits on fim
        // see to that.
        servidor_.quandoTratar("POST", kEnvio, [&chave](const ServidorHttpTeste::Pedido&) {
            return Resposta::json(201, QJsonObject { { QStringLiteral("chaveAcesso"), SefinTeste::chaveAcesso(++chave) } });
        });
        NotaPacienteDialog d(ana_);
        escolherMes(&d, 2026, 10);
        // Created before the first click so that no completion is missed.
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);

        // 1. The month's note, with a value of its own.
        valor(&d)->setValue(280);
        QString pergunta;
        const QString senha = SefinTeste::senhaCertificado();
        // The password three times, as many as the emissions in this test.
        SenhaTeste senhas({ senha, senha, senha });
        // Must be set before the click: the click opens a modal dialog and does not return until
        // this handler has closed it.
        aoAbrirModal([&](QWidget* w) { confirmarOpcoes(w, &pergunta); });
        botao(&d, QStringLiteral("Emitir nota do mês"))->click();
        // The value was edited to 280 while two appointments at 150 make 300, which brings the
        // warning about the difference. Only the start of the question is compared.
        QVERIFY2(pergunta.startsWith(QStringLiteral("Emitir a nota de Ana <b>Souza</b> 🙂 (outubro/2026) no valor de R$ 280,00?\n\nEm nome de: "
                           "Ana <b>Souza</b> 🙂 — CPF 111.444.777-35\nAmbiente: Teste — produção restrita (a nota NÃO "
                           "vale)\n\nAtenção: o valor é diferente do total das sessões (R$ 300,00).\n\n")), qPrintable(pergunta));
        // The click only queues the note; the sending happens later in the event loop, so the
        // waiting state can be observed here.
        QVERIFY(fila()->contem(ana_, 2026, 10));
        QVERIFY(texto(&d, QStringLiteral("Situação:")).endsWith(QLatin1String("  (em segundo plano: pode fechar esta janela)")));
        // Both buttons are off while the month is queued, so it cannot be queued twice.
        QVERIFY(!ligado(&d, QStringLiteral("Emitir nota do mês")));
        QVERIFY(!ligado(&d, QStringLiteral("Nota de sessões escolhidas...")));
        QVERIFY(fim.wait(30000));
        // Retried, because the dialog may reload a little after the queue signals the end.
        QTRY_COMPARE(texto(&d, QStringLiteral("Situação:")), QStringLiteral("✅ Emitida (DPS nº 1)"));
        QCOMPARE(tabela(&d)->rowCount(), 1);
        // The highest id is the row just inserted; the later steps find their notes in the same
        // way.
        const int mensal = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM nfse_notas")).toInt();
        QCOMPARE(coluna(mensal, "valor").toDouble(), 280.0);
        // Editing the value does not change the coverage: both appointments are recorded for the
        // 280.
        QCOMPARE(coluna(mensal, "sessoes"), QStringLiteral("2026-10-07|08h00,2026-10-14|08h00"));
        QCOMPARE(coluna(mensal, "substitui_id").toInt(), 0);

        // 2. An appointment billed since: one more note, of it alone.
        sessao(ana_, QStringLiteral("2026-10-21"), QStringLiteral("08h00"));
        // The appointment was inserted straight into the database, so the dialog has to be told to
        // read again.
        d.carregar();
        QCOMPARE(valor(&d)->value(), 150.0);
        aoAbrirModal([&](QWidget* w) { confirmarOpcoes(w, &pergunta); });
        botao(&d, QStringLiteral("Emitir nota do mês"))->click();
        QVERIFY(pergunta.contains(
            QStringLiteral("\n\nJá existe nota neste mês. Esta será uma nota A MAIS, só das 1 sessão(ões) sem nota.")));
        QVERIFY(fim.wait(30000));
        const int extra = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM nfse_notas")).toInt();
        QCOMPARE(coluna(extra, "situacao"), QStringLiteral("emitida"));
        QCOMPARE(coluna(extra, "sessoes"), QStringLiteral("2026-10-21|08h00"));
        QCOMPARE(coluna(extra, "valor").toDouble(), 150.0);
        // All three appointments now have a note, so the monthly button must go off once the
        // reload is done.
        QTRY_VERIFY(!ligado(&d, QStringLiteral("Emitir nota do mês")));

        // 3. Chosen appointments: covered rows cannot be ticked, the form's
        // recount overwrites an edited value, the enqueue takes the ticked keys.
        sessao(ana_, QStringLiteral("2026-10-28"), QStringLiteral("09h00"), true);
        sessao(ana_, QStringLiteral("2026-10-29"), QStringLiteral("10h00"));
        d.carregar();
        QStringList vistos;
        // The handler only collects what it sees; the comparisons come after the click, because a
        // failing QCOMPARE in here would leave the lambda and not the test.
        aoAbrirModal([&](QWidget* w) {
            auto* t = w->findChild<QTableWidget*>();
            auto* v = w->findChild<QDoubleSpinBox*>();
            auto* desc = w->findChild<QPlainTextEdit*>();
            QPushButton* continuar = w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            // Row 0 is the 7th, already covered, and row 3 the 28th. Flags of 0 mean the item can
            // be neither selected nor ticked, and Ok starts disabled because nothing is ticked
            // yet.
            vistos << w->windowTitle() << t->item(0, 0)->text() << QString::number(int(t->item(0, 0)->flags()))
                   << t->item(3, 0)->text() << QString::number(continuar->isEnabled());
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->text().startsWith(QStringLiteral("Já emitida")))
                    vistos << l->text();
            // The order matters: one tick, then a typed value of 10, then a second tick. The
            // second one recounts 2 x 150 = 300 and replaces the 10.
            t->item(3, 0)->setCheckState(Qt::Checked);
            v->setValue(10);
            t->item(4, 0)->setCheckState(Qt::Checked);
            vistos << QString::number(v->value()) << QString::number(desc->toPlainText().contains(QLatin1String("28F")));
            // The question appears during continuar->click(), so its handler has to be set from
            // inside this one.
            aoAbrirModal([&](QWidget* o) { confirmarOpcoes(o, &pergunta); }, 10000, w);
            continuar->click();
        });
        botao(&d, QStringLiteral("Nota de sessões escolhidas..."))->click();
        QCOMPARE(vistos.mid(0, 5),
            (QStringList { "Nota de sessões escolhidas — Ana <b>Souza</b> 🙂", "07/10/2026  (nota nº 1)", "0",
                "28/10/2026  (falta cobrada)", "0" }));
        // Existing notes are listed newest first. The label is collected between the two groups of
        // values, hence index 5.
        QCOMPARE(vistos.at(5), QStringLiteral("Já emitida(s) neste mês: nº 2 (R$ 150,00), nº 1 (R$ 280,00). Esta será "
                                              "uma nota a mais."));
        QCOMPARE(vistos.mid(6), (QStringList { "300", "1" }));
        QVERIFY(pergunta.contains(QStringLiteral("\n\nJá existe nota neste mês: nº 2 (R$ 150,00), nº 1 (R$ 280,00). "
                                                "Esta será uma nota A MAIS.")));
        QVERIFY(fim.wait(30000));
        const int escolhidas = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM nfse_notas")).toInt();
        QCOMPARE(coluna(escolhidas, "situacao"), QStringLiteral("emitida"));
        QCOMPARE(coluna(escolhidas, "sessoes"), QStringLiteral("2026-10-28|09h00,2026-10-29|10h00"));
        QCOMPARE(coluna(escolhidas, "valor").toDouble(), 300.0);
        // One request per emission: nothing was sent twice.
        QCOMPARE(servidor_.pedidosPara(kEnvio).size(), 3);
        for (const ServidorHttpTeste::Pedido& p : servidor_.pedidosPara(kEnvio)) {
            QString relato;
            // Checks the signature over infDPS in each document as the server received it, after
            // unpacking it from the request's JSON field.
            QVERIFY2(SefinTeste::assinaturaConfere(
                         SefinTeste::documentoEnviado(p, QStringLiteral("dpsXmlGZipB64")), QStringLiteral("infDPS"), &relato),
                qPrintable(relato));
        }
    }

    // A zero value or an emptied description in the form of chosen
    // appointments queues nothing.
    void sessoesEscolhidasSemValorOuDescricao()
    {
        sessao(ana_, QStringLiteral("2026-10-07"), QStringLiteral("08h00"));
        NotaPacienteDialog d(ana_);
        escolherMes(&d, 2026, 10);
        aoAbrirModal([](QWidget* w) {
            // The tick enables Ok and fills in the description, so it has to come before the
            // description is blanked.
            w->findChild<QTableWidget*>()->item(0, 0)->setCheckState(Qt::Checked);
            // Two spaces rather than nothing: a description of blanks counts as empty.
            w->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("  "));
            w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        botao(&d, QStringLiteral("Nota de sessões escolhidas..."))->click();
        QCOMPARE(caixasVistas(), QStringList { "Nota fiscal | Informe o valor e a descrição da nota." });
        QCOMPARE(fila()->quantidade(), 0);
    }

    // The e-mail question: sent before, and a test note.
    void reenvioPorEmail()
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meus_pacientes SET email = 'ana@exemplo.com.br' WHERE id = ?"), { ana_ }));
        nota(ana_, "2026-10", "emitida",
            { { "chave_acesso", SefinTeste::chaveAcesso(8) }, { "email_situacao", "enviado" },
                { "email_enviado_em", "2026-11-02 14:05:00" } });
        NotaPacienteDialog d(ana_);
        tabela(&d)->selectRow(0);
        // The answer is set before the click that asks; No ends the test at the question, with
        // nothing sent.
        Caixa::responder(QMessageBox::No);
        botao(&d, QStringLiteral("Enviar por e-mail"))->click();
        const QStringList vistas = caixasVistas();
        QCOMPARE(vistas.size(), 1);
        QVERIFY2(vistas[0].startsWith(QStringLiteral("Enviar a nota por e-mail | Enviar a nota escolhida (PDF) para "
                                                     "ana@exemplo.com.br?\n\nEla já foi enviada antes (")),
            qPrintable(vistas[0]));
        // The stored 2026-11-02 14:05:00 must appear in the Brazilian format. The text is checked
        // in three pieces, which leaves the exact wording around the date open.
        QVERIFY(vistas[0].contains(QLatin1String("02/11/2026 14:05")));
        QVERIFY(vistas[0].endsWith(QStringLiteral("). Vai de novo.\n\nAtenção: é uma nota de TESTE (sem valor fiscal).")));
    }

    // The buttons under the list run the forms; their completion reloads.
    void cancelarPelaLista()
    {
        const int id = nota(ana_, "2026-10", "emitida",
            { { "chave_acesso", SefinTeste::chaveAcesso(9) }, { "emitida_em", "2026-10-31 10:00:00" } });
        NotaPacienteDialog d(ana_);
        tabela(&d)->selectRow(0);
        // Answers are used up in the order given: first the button chosen by its text, then Yes to
        // the confirmation.
        Caixa::responder(QStringLiteral("Marcar como cancelada"));
        Caixa::responder(QMessageBox::Yes);
        botao(&d, QStringLiteral("Cancelar nota..."))->click();
        QCOMPARE(coluna(id, "situacao"), QStringLiteral("cancelada"));
        // The list was not reloaded by the test, so the new text shows that the dialog did it when
        // the form ended.
        QCOMPARE(tabela(&d)->item(0, 2)->text(), QStringLiteral("🚫 Cancelada"));
        QVERIFY(!ligado(&d, QStringLiteral("Cancelar nota...")));

        Caixa::limpar();
        tabela(&d)->selectRow(0);
        // Called directly because click() does nothing on a disabled button; the method itself
        // must ignore a cancelled note without showing a box.
        d.substituirNotaEscolhida();
        QVERIFY(caixasVistas().isEmpty());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp; without
// it the meta-object code would be missing at link time.
ORVELA_TESTE_MAIN(TesteNotaPaciente)
#include "tst_notapaciente.moc"
