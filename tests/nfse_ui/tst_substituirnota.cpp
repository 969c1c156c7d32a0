/*
 * Drives substituirNotaComDialogo, which replaces an issued note by a new one, through its
 * refusals, its form, its confirmation question and a whole sending to a local HTTP server. A test
 * inserts rows with nota() and sessao(), arms aoAbrirModal to fill in the form and
 * Caixa::responder to answer the question, then calls substituir(); arming comes first because the
 * dialogs run inside that call. The sending queue is one shared object, so init() demands it empty
 * and cleanup() waits for it. Results are read from caixasVistas(), nfse_notas, depois_ and the
 * requests the server received.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/Modal.h"
#include "support/SefinTeste.h"
#include "support/SenhaTeste.h"
#include "support/ServidorHttpTeste.h"

#include "app/Preferencias.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseSefin.h"
#include "nfse_ui/SubstituirNota.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kEnvio = QStringLiteral("/SefinNacional/nfse");

// A column name cannot be bound as a parameter, so nome goes into the text and only the id is
// bound. The value comes back as text, which is why substitui_id is compared with
// QString::number(antiga).
QString coluna(int id, const QString& nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM nfse_notas WHERE id = ?").arg(nome), { id }).toString();
}

Nfse::Fila* fila()
{
    return Nfse::Fila::instancia();
}

// The form's controls, found by type and text because the test gets only the QWidget of the open
// dialog. The pointers belong to that dialog and hold only while it exists, so a Formulario lives
// inside the aoAbrirModal handler, and what is checked later is copied out as text.
struct Formulario {
    QComboBox* motivo = nullptr;
    QLineEdit* explicacao = nullptr;
    QDoubleSpinBox* valor = nullptr;
    QPlainTextEdit* descricao = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* voltar = nullptr;
    QLabel* contador = nullptr;
    QString competencia;

    explicit Formulario(QWidget* w)
    {
        motivo = w->findChild<QComboBox*>();
        // A QDoubleSpinBox has a QLineEdit inside it, so this relies on the explanation being the
        // first one findChild meets.
        explicacao = w->findChild<QLineEdit*>();
        valor = w->findChild<QDoubleSpinBox*>();
        descricao = w->findChild<QPlainTextEdit*>();
        auto* botoes = w->findChild<QDialogButtonBox*>();
        ok = botoes->button(QDialogButtonBox::Ok);
        voltar = botoes->button(QDialogButtonBox::Cancel);
        // The counter is recognised by its text at opening, but its pointer is kept, so estado()
        // sees later changes. The month is copied once, as text.
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (l->text().contains(QStringLiteral("Explicação")) && l->text().startsWith(QLatin1String("<span")))
                contador = l;
            if (l->text().endsWith(QLatin1String("(a mesma da nota antiga)")))
                competencia = l->text();
        }
    }
    QString estado() const
    {
        return QStringLiteral("%1|%2").arg(ok->isEnabled()).arg(contador ? contador->text() : QStringLiteral("?"));
    }
};

} // namespace

class TesteSubstituirNota : public QObject {
    Q_OBJECT

    ServidorHttpTeste servidor_;
    std::shared_ptr<NfseCore::Certificado> certificado_;
    int paciente_ = 0;
    int depois_ = 0;

    // Inserts a note and returns its id. An entry in extras replaces the default of the same name
    // or adds a column: { "chave_acesso", "" } empties the key, while "sessoes" becomes a tenth
    // column beside the nine defaults. The fixed n_dps is why the expected messages speak of nº 4.
    int nota(const QString& situacao, const QVariantMap& extras = {})
    {
        QVariantMap v { { "ambiente", "2" }, { "id_paciente", paciente_ }, { "competencia", "2026-10" },
            { "valor", 300.0 }, { "situacao", situacao }, { "n_dps", "4" }, { "descricao", "Psicoterapia de outubro" },
            { "chave_acesso", SefinTeste::chaveAcesso(1) }, { "emitida_em", "2026-10-31 10:00:00" } };
        for (auto it = extras.cbegin(); it != extras.cend(); ++it)
            v.insert(it.key(), it.value());
        QStringList colunas;
        QVariantList valores;
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            colunas << it.key();
            valores << it.value();
        }
        return BancoTeste::inserir(QStringLiteral("INSERT INTO nfse_notas (%1) VALUES (%2)")
                                       .arg(colunas.join(QLatin1Char(',')),
                                           QStringList(colunas.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            valores);
    }
    // An appointment attended, billed and on a closed day. The time is fixed at 08h00, so its key
    // in a note's list is the date plus "|08h00", and two on one date would share a key.
    void sessao(const QString& data, double valor)
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_atendimento, descricao_atendimento, "
                           "tempo_atendimento, valor_atendimento, id_paciente, nome_paciente, compareceu, cobrar, "
                           "valor_cobrado, fechamento_dia) VALUES (?, '08h00', 0, 'Psicoterapia', '01h00', ?, ?, "
                           "'Ana', 1, 1, ?, 1)"),
            { data, valor, paciente_, valor }));
    }
    // substituirNotaComDialogo receives no config, so the settings have to be saved to reach it.
    // Fields not set here keep their loaded value.
    void configurar(const QString& ambiente, const QString& simples)
    {
        Nfse::Config c = Nfse::carregarConfig();
        c.ambiente = ambiente;
        c.op_simp_nac = simples;
        c.p_tot_trib_sn = QStringLiteral("6.00");
        c.certificado_arquivo = SefinTeste::arquivoCertificado();
        QVERIFY(c.salvar());
    }
    void substituir(int id)
    {
        QWidget pai;
        substituirNotaComDialogo(&pai, id, [this] { ++depois_; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        Caixa::ativarModoTeste();
        QString erro;
        QVERIFY2(SefinTeste::iniciar(servidor_, &certificado_, &erro), qPrintable(erro));
        // The queue's e-mail step gets an empty function for the whole run, so an accepted note
        // sends no message.
        fila()->definirEntregaEmail([](int, int) {});
    }
    void init()
    {
        QCOMPARE(fila()->quantidade(), 0);
        QVERIFY(SefinTeste::recomecar(servidor_));
        // Environment "2", set by configurar() below, sends to this address, which is the local
        // server's.
        Preferencias::loja().setValue(QStringLiteral("nfse/url_teste"), servidor_.url());
        Nfse::esperas().entrePacientesMs = 10;
        Nfse::esperas().filaEntreItensMs = 10;
        paciente_ = BancoTeste::inserir(
            QStringLiteral("INSERT INTO meus_pacientes (nome, cpf) VALUES ('Ana', '111.444.777-35')"));
        configurar(QStringLiteral("2"), QStringLiteral("1"));
        Caixa::limpar();
        depois_ = 0;
    }
    void cleanup()
    {
        // The data is cleared only once the queue is empty, since a note still being sent needs
        // its row. After 30 s the wait counts as a failure.
        QVERIFY(QTest::qWaitFor([] { return fila()->quantidade() == 0; }, 30000));
        AmbienteTeste::limparDados();
    }

    void recusas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("vista");
        const QString soEmitida = QStringLiteral("Substituir nota | Só dá para substituir uma nota emitida.");
        QTest::newRow("missing") << "faltando" << soEmitida;
        QTest::newRow("pending") << "pendente" << soEmitida;
        QTest::newRow("replaced") << "substituida" << soEmitida;
        // An issued note without its access key is refused like one not issued: the new note has
        // to name the key it replaces, in <chSubstda>.
        QTest::newRow("issued without key") << "sem chave" << soEmitida;
        QTest::newRow("other environment")
            << "producao"
            << "Substituir nota | Esta nota é do ambiente \"Produção (a nota vale de verdade)\", e a configuração está "
               "em \"Teste — produção restrita (a nota NÃO vale)\". A nota nova sairia no outro ambiente: troque o "
               "ambiente na configuração.";
        QTest::newRow("unanswered sibling")
            << "irma pendente"
            << "Substituir nota | Este paciente tem uma nota deste mês sem resposta da Sefin. Tente emiti-la de novo "
               "antes (o sistema confere se ela saiu); depois, substitua.";
        // Month 13 ends the call in silence: an empty vista means no box at all, and still no
        // callback and nothing queued.
        QTest::newRow("unreadable month") << "mes estragado" << "";
    }
    void recusas()
    {
        QFETCH(QString, caso);
        QFETCH(QString, vista);
        int id = 999;
        if (caso == QLatin1String("pendente") || caso == QLatin1String("substituida"))
            id = nota(caso);
        else if (caso == QLatin1String("sem chave"))
            id = nota(QStringLiteral("emitida"), { { "chave_acesso", "" } });
        else if (caso == QLatin1String("producao"))
            id = nota(QStringLiteral("emitida"), { { "ambiente", "1" } });
        else if (caso == QLatin1String("irma pendente")) {
            id = nota(QStringLiteral("emitida"));
            nota(QStringLiteral("pendente"), { { "chave_acesso", "" } });
        } else if (caso == QLatin1String("mes estragado"))
            id = nota(QStringLiteral("emitida"), { { "competencia", "2026-13" } });
        substituir(id);
        QCOMPARE(caixasVistas(), vista.isEmpty() ? QStringList() : QStringList { vista });
        QCOMPARE(depois_, 0);
        QCOMPARE(fila()->quantidade(), 0);
    }

    // The counter and OK by reason, explanation and description.
    void contador()
    {
        // competencia_nota differs from the default competencia, 2026-10, to show which one the
        // form goes by: the label must say novembro.
        const int id = nota(QStringLiteral("emitida"), { { "competencia_nota", "2026-11" } });
        QStringList vistos;
        QString competencia;
        aoAbrirModal([&](QWidget* w) {
            Formulario f(w);
            competencia = f.competencia;
            // A "1" if the explanation has the focus, then the code of the reason chosen at
            // opening: "199" is focus plus reason 99.
            vistos << QString::number(w->focusWidget() == f.explicacao) + f.motivo->currentData().toString();
            vistos << f.estado();
            f.motivo->setCurrentIndex(f.motivo->findData(QStringLiteral("01")));
            vistos << f.estado();
            // Reason 01 is still chosen. It accepts an empty explanation, but one that is begun
            // needs 15 letters: trimmed, "curta" has 5, so 10 are missing.
            f.explicacao->setText(QStringLiteral("  curta "));
            vistos << f.estado();
            f.motivo->setCurrentIndex(0);
            // Outer spaces are dropped and inner ones count: "faltou o NBS  x" is 6 + 1 + 1 + 1 +
            // 3 + 2 + 1 = 15, just enough.
            f.explicacao->setText(QStringLiteral(" faltou o NBS  x "));
            vistos << f.estado();
            f.descricao->setPlainText(QStringLiteral("   "));
            vistos << f.estado();
            f.voltar->click();
        });
        substituir(id);
        const QString falta = QStringLiteral("<span style=\"color:#B9770E\">Explicação: %1 letras — faltam %2.</span>");
        QCOMPARE(vistos,
            (QStringList { "199", "0|" + falta.arg(0).arg(15),
                "1|<span style=\"color:gray\">Explicação opcional neste motivo.</span>", "0|" + falta.arg(5).arg(10),
                "1|<span style=\"color:#1E8449\">Explicação: 15 letras ✓</span>",
                "0|<span style=\"color:#1E8449\">Explicação: 15 letras ✓</span>" }));
        QCOMPARE(competencia, QStringLiteral("novembro/2026 (a mesma da nota antiga)"));
        QVERIFY(caixasVistas().isEmpty());
        QCOMPARE(depois_, 0);
    }

    // The value is locked in the Simples Nacional; the question names the
    // old value only when the new one differs by more than 0.004.
    void valorEPergunta_data()
    {
        QTest::addColumn<QString>("simples");
        QTest::addColumn<double>("novo");
        QTest::addColumn<bool>("travado");
        QTest::addColumn<QString>("linhaValor");
        QTest::newRow("not opting, changed") << "1" << 280.5 << false << "Valor: R$ 280,50 (era R$ 300,00)";
        QTest::newRow("not opting, same within 0.004") << "1" << 300.004 << false << "Valor: R$ 300,00";
        QTest::newRow("MEI, locked") << "2" << 280.5 << true << "Valor: R$ 300,00";
        QTest::newRow("ME/EPP, locked") << "3" << 280.5 << true << "Valor: R$ 300,00";
    }
    void valorEPergunta()
    {
        QFETCH(QString, simples);
        QFETCH(double, novo);
        QFETCH(bool, travado);
        QFETCH(QString, linhaValor);
        configurar(QStringLiteral("2"), simples);
        const int id = nota(QStringLiteral("emitida"));
        bool habilitado = true;
        QString dica;
        aoAbrirModal([&](QWidget* w) {
            Formulario f(w);
            // setValue() works on a disabled spin box too, so the locked rows must skip it;
            // otherwise the test would enter 280.50, which a user could not type.
            habilitado = f.valor->isEnabled();
            dica = f.valor->toolTip();
            if (habilitado)
                f.valor->setValue(novo);
            // Reason 05 lets the explanation stay empty. With reason 99, preset at opening, OK
            // would be disabled and click() would do nothing, leaving the form open.
            f.motivo->setCurrentIndex(f.motivo->findData(QStringLiteral("05")));
            f.ok->click();
        });
        Caixa::responder(QMessageBox::No);
        substituir(id);
        QCOMPARE(!habilitado, travado);
        QCOMPARE(dica,
            travado ? QStringLiteral("MEI e ME/EPP: a Sefin não deixa mudar o valor na substituição.")
                    : QStringLiteral("O valor da nota nova."));
        QCOMPARE(caixasVistas(),
            QStringList { QStringLiteral("Substituir nota | Substituir a nota nº 4?\n\nMotivo: Rejeição da nota pelo "
                                         "tomador\nCompetência: outubro/2026\n")
                + linhaValor
                + QStringLiteral("\nAmbiente: Teste — produção restrita (a nota NÃO vale)\n\nA nota nº 4 deixa de valer "
                                 "(fica substituída). Isso não pode ser desfeito.") });
        QCOMPARE(fila()->quantidade(), 0);
        QCOMPARE(depois_, 0);
    }

    // Accepted: the substitute goes through the queue to the national service
    // signed by the professional, names the replaced key and the reason, and
    // the old note turns "substituida"; a second try meanwhile is refused.
    void substituicaoDePontaAPonta_data()
    {
        QTest::addColumn<QString>("sessoes");
        QTest::addColumn<QString>("esperadas");
        QTest::newRow("the old note's appointments") << "2026-10-07|08h00" << "2026-10-07|08h00";
        // Without a list the new note takes the patient's billed appointments of the month, here
        // both: 150 + 150 = 300, the old note's value. The row above shows that a list of one is
        // kept as it is.
        QTest::newRow("every billed appointment when the note has none")
            << "" << "2026-10-07|08h00,2026-10-14|08h00";
    }
    void substituicaoDePontaAPonta()
    {
        QFETCH(QString, sessoes);
        QFETCH(QString, esperadas);
        sessao(QStringLiteral("2026-10-07"), 150);
        sessao(QStringLiteral("2026-10-14"), 150);
        const int antiga = nota(QStringLiteral("emitida"), { { "sessoes", sessoes } });
        // The answer carries key 2 while the old note has key 1, so the <chSubstda> check below
        // cannot be met by the new note's own key.
        servidor_.quando("POST", kEnvio,
            Resposta::json(201, QJsonObject { { QStringLiteral("chaveAcesso"), SefinTeste::chaveAcesso(2) } }));
        aoAbrirModal([](QWidget* w) {
            Formulario f(w);
            f.explicacao->setText(QStringLiteral("  faltou o código NBS na nota  "));
            f.descricao->setPlainText(QStringLiteral("  Psicoterapia — outubro  "));
            f.ok->click();
        });
        Caixa::responder(QMessageBox::Yes);
        SenhaTeste senhas({ SefinTeste::senhaCertificado() });
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);
        substituir(antiga);
        // The callback has run by the time the note is queued, before the sending ends: one item
        // is still there, which is also what makes the second call a refusal.
        QCOMPARE(depois_, 1);
        QCOMPARE(fila()->quantidade(), 1);
        substituir(antiga);
        QCOMPARE(caixasVistas().mid(1),
            (QStringList { "Substituir nota | A nota nova está na fila de envio (o andamento aparece na barra de "
                           "baixo).\nQuando a Sefin aceitar, a nota nº 4 aparece como 🔁 Substituída.",
                "Substituir nota | Há uma nota deste paciente e mês sendo enviada. Espere terminar." }));
        // wait() sees only a signal emitted while it runs, so the sending must not have ended
        // before this point.
        QVERIFY(fim.wait(30000));

        // Had no row been added, MAX(id) would give the old note itself, which the next check
        // rules out.
        const int nova = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM nfse_notas")).toInt();
        QVERIFY(nova != antiga);
        QCOMPARE(coluna(nova, QStringLiteral("situacao")), QStringLiteral("emitida"));
        QCOMPARE(coluna(nova, QStringLiteral("substitui_id")), QString::number(antiga));
        QCOMPARE(coluna(nova, QStringLiteral("subst_motivo")), QStringLiteral("99"));
        QCOMPARE(coluna(nova, QStringLiteral("subst_xmotivo")), QStringLiteral("faltou o código NBS na nota"));
        QCOMPARE(coluna(nova, QStringLiteral("sessoes")), esperadas);
        // The typed text had outer spaces and a long dash: the spaces are trimmed and the dash is
        // stored as a plain hyphen.
        QCOMPARE(coluna(nova, QStringLiteral("descricao")), QStringLiteral("Psicoterapia - outubro"));
        QCOMPARE(coluna(antiga, QStringLiteral("situacao")), QStringLiteral("substituida"));

        const QByteArray xml
            = SefinTeste::documentoEnviado(servidor_.pedidosPara(kEnvio).first(), QStringLiteral("dpsXmlGZipB64"));
        QString relato;
        QVERIFY2(SefinTeste::assinaturaConfere(xml, QStringLiteral("infDPS"), &relato), qPrintable(relato));
        QVERIFY(xml.contains("<chSubstda>" + SefinTeste::chaveAcesso(1).toUtf8() + "</chSubstda>"));
        QVERIFY(xml.contains("<cMotivo>99</cMotivo>"));
        QVERIFY(xml.contains("<xMotivo>faltou o código NBS na nota</xMotivo>"));
    }
};

ORVELA_TESTE_MAIN(TesteSubstituirNota)
#include "tst_substituirnota.moc"
