// Every form as a user meets it: what is typed right after it opens lands in
// its first field, and a changed form asks before its edits are thrown away,
// whether by Escape, the close button or its own way out; an unchanged one
// closes at once.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Digitar.h"
#include "support/Telas.h"

#include "agenda/AgendaSemanalDialog.h"
#include "agenda/FeriadosDialog.h"
#include "db/DbLocal.h"
#include "patients/AtendimentoDialog.h"
#include "patients/PacienteDialog.h"
#include "records/AnamneseDialog.h"
#include "records/AnamneseQuestoes.h"
#include "records/CryptoProntuario.h"
#include "records/DocumentosOrvela.h"
#include "records/EmitirDocumentoDialog.h"
#include "records/ModelosDocumentoDialog.h"
#include "records/ProntuarioEntradaDialog.h"
#include "records/SenhaProntuarioDialog.h"
#include "records/TrocaSenhaProntuarioDialog.h"
#include "ui/AuthSistema.h"
#include "ui/Caixa.h"
#include "ui/LoginDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

using Fabrica = std::function<QDialog*()>;
// The text of the field that should have received the typing.
using Leitura = std::function<QString(QDialog*)>;

// Builds a reader for the first child of type Campo, or for the one with the given object name. A
// missing field yields a text that matches no expected value, so the row fails on its comparison
// instead of on a null pointer.
template <typename Campo> Leitura textoDe(const char* nome = nullptr)
{
    // Just the pointer is captured, and the reader runs long after the table is filled, so nome
    // has to outlive it. String literals, as passed below, do.
    return [nome](QDialog* d) {
        Campo* c = nome ? d->findChild<Campo*>(QLatin1String(nome)) : d->findChild<Campo*>();
        if (!c)
            return QStringLiteral("(campo não encontrado)");
        // The branches not chosen are discarded for each Campo, which lets one template call
        // text(), currentText() and toPlainText() although no single field class offers all three.
        if constexpr (std::is_same_v<Campo, QLineEdit>)
            return c->text();
        else if constexpr (std::is_same_v<Campo, QComboBox>)
            return c->currentText();
        else
            return c->toPlainText();
    };
}

// Opens the dialog made by `fabrica` as a user would and waits for it to be
// ready to type into (the intake form reads itself once shown).
std::unique_ptr<QDialog> abrir(const Fabrica& fabrica)
{
    // The dialog has no parent and belongs to this pointer. It must not delete itself on closing,
    // since the tests still ask whether it is visible afterwards and the pointer destroys it
    // later.
    std::unique_ptr<QDialog> d(fabrica());
    d->show();
    QApplication::setActiveWindow(d.get());
    // A form that never gets ready fails on what the test then checks.
    if (QTest::qWaitForWindowActive(d.get()) && !QTest::qWaitFor([&d] { return d->isEnabled(); }, 5000))
        qWarning("o formulário não ficou pronto");
    // The dialog is returned even when it never became active or enabled, so callers check the
    // focus before typing.
    return d;
}

} // namespace

// The rows share one database and one list of message boxes. The database is filled once and kept;
// the list is emptied before each row.
class TesteFormularios : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the other tests, and a failure here stops them all. The database has to be
    // open before the inserts. The patient with id 1 is the one the factories below pass to their
    // dialogs.
    void initTestCase()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QVERIFY2(CryptoProntuario::instancia().criarSenha(QStringLiteral("cofre do consultório"), &erro),
            qPrintable(erro));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (id, nome) VALUES (1, 'Ana')")));
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meus_atendimentos (id, descricao, tempo, valor, periodico, em_uso) VALUES "
            "(1, 'Sessão', '01h00', 150, 'Semanal', 0)")));
        DocumentosOrvela::configurar();
    }
    // Emptying the list before each row is what lets descartarAlteracoes expect no box at first
    // and exactly one later, whatever earlier rows showed.
    void init() { Caixa::limpar(); }

    // Rows hold factories and not dialogs, so a form is built when its row runs, after
    // initTestCase has prepared the data, and no two rows share a widget.
    void digitarAoAbrir_data()
    {
        QTest::addColumn<Fabrica>("fabrica");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<Leitura>("leitura");
        QTest::addColumn<QString>("esperado");

        // The lambda is wrapped in Fabrica explicitly because a row takes the type of the value
        // streamed into it, and a bare lambda has a type of its own that would not match the
        // column.
        QTest::newRow("criar acesso") << Fabrica([] { return new LoginDialog(LoginDialog::Criar); }) << "zé"
                                      << textoDe<QLineEdit>("login") << "zé";
        QTest::newRow("entrar") << Fabrica([] { return new LoginDialog(LoginDialog::Entrar); }) << "zé"
                                << textoDe<QLineEdit>("login") << "zé";
        QTest::newRow("alterar login e senha")
            << Fabrica([] { return new LoginDialog(LoginDialog::Alterar); }) << "atual"
            << textoDe<QLineEdit>("senhaAtual") << "atual";
        QTest::newRow("senha do prontuário") << Fabrica([] { return new SenhaProntuarioDialog; }) << "senha"
                                             << textoDe<QLineEdit>("senha") << "senha";
        QTest::newRow("alterar senha do prontuário") << Fabrica([] { return new TrocaSenhaProntuarioDialog; })
                                                     << "senha" << textoDe<QLineEdit>("atual") << "senha";
        QTest::newRow("cadastro do paciente") << Fabrica([] { return new PacienteDialog({}, false); })
                                              << "Zezé" << textoDe<QLineEdit>("apelido") << "Zezé";
        QTest::newRow("serviço") << Fabrica([] {
            return new AtendimentoDialog(QString(), QStringLiteral("01h00"), QString(), QString(), QString());
        }) << "Sessão" << textoDe<QLineEdit>()
                                 << "Sessão";
        // The first field is a combo box, where typing a letter selects an entry that starts with
        // it. The expected text is therefore a whole entry and not the letter typed.
        QTest::newRow("agenda do paciente") << Fabrica([] {
            return new AgendaSemanalDialog({ { "id", 1 }, { "nome", QStringLiteral("Ana") } }, nullptr);
        }) << "q" << textoDe<QComboBox>("dia")
                                            << "Quarta";
        QTest::newRow("anotação do atendimento") << Fabrica([] {
            return new ProntuarioEntradaDialog(
                1, QStringLiteral("Ana"), QStringLiteral("2025-03-10"), QStringLiteral("14h00"));
        }) << "Relatou" << textoDe<QPlainTextEdit>()
                                                 << "Relatou";
        QTest::newRow("anamnese") << Fabrica([] {
            return new AnamneseDialog(1, QStringLiteral("Ana"), Profissoes::atual().anamneses.first());
        }) << "insônia" << Leitura([](QDialog* d) {
            const QString primeira
                = AnamneseQuestoes::doTipo(Profissoes::atual().anamneses.first().chave).first().chave;
            // The field carries the key of the first question as its object name and may be a
            // multi-line or a one-line editor, so it is found as a plain QWidget and then cast. If
            // neither cast fits, an empty text fails the row.
            auto* campo = d->findChild<QWidget*>(primeira);
            if (auto* t = qobject_cast<QPlainTextEdit*>(campo))
                return t->toPlainText();
            if (auto* l = qobject_cast<QLineEdit*>(campo))
                return l->text();
            return QString();
        }) << "insônia";
        // The name field may already hold text with the cursor at its end, so just the last five
        // characters, the length of the typed text, are compared.
        QTest::newRow("modelos de documentos")
            << Fabrica([] { return new ModelosDocumentoDialog; }) << " novo"
            << Leitura([](QDialog* d) { return d->findChild<QLineEdit*>()->text().right(5); }) << " novo";
        // Typing lands at the start of the document, so the first four characters are compared and
        // the text after them does not matter. The callback stands in for saving and reports
        // success.
        QTest::newRow("emitir documento") << Fabrica([] {
            return new EmitirDocumentoDialog(
                QStringLiteral("paciente"), 1, QStringLiteral("Ana"),
                [](const QString&, const QByteArray&, QString*) { return true; }, QString());
        }) << "Olá " << Leitura([](QDialog* d) { return d->findChild<QTextEdit*>()->toPlainText().left(4); })
                                          << "Olá ";
        QTest::newRow("feriados") << Fabrica([] { return new FeriadosDialog(nullptr); }) << "Aniversário"
                                  << textoDe<QLineEdit>("nomeFeriado") << "Aniversário";
    }

    // Typing goes to whichever widget has the focus, while the reader looks at the field that
    // should have it. The two agree only if the form opened with the focus in the right place.
    void digitarAoAbrir()
    {
        QFETCH(Fabrica, fabrica);
        QFETCH(QString, digitado);
        QFETCH(Leitura, leitura);
        QFETCH(QString, esperado);
        std::unique_ptr<QDialog> d = abrir(fabrica);
        QWidget* foco = QApplication::focusWidget();
        QVERIFY2(foco && d->isAncestorOf(foco), "nenhum campo do diálogo tem o foco");
        digitar(foco, digitado);
        QCOMPARE(leitura(d.get()), esperado);
        // The form now holds unsaved text. done() is called directly, not through reject() or
        // close(), the ways out that descartarAlteracoes tries.
        d->done(QDialog::Rejected);
    }

    void descartarAlteracoes_data()
    {
        QTest::addColumn<Fabrica>("fabrica");
        QTest::addColumn<QString>("saida"); // "Esc", "janela" (its close button) or a button's text

        // Named factories let several rows leave the same form in different ways. Each row also
        // calls its factory twice, for an untouched form and for a changed one, so a factory has
        // to build a new dialog per call.
        const Fabrica paciente([] { return new PacienteDialog({}, false); });
        const Fabrica servico([] {
            return new AtendimentoDialog(QString(), QStringLiteral("01h00"), QString(), QString(), QString());
        });
        const Fabrica agenda([] {
            return new AgendaSemanalDialog({ { "id", 1 }, { "nome", QStringLiteral("Ana") } }, nullptr);
        });
        const Fabrica anotacao([] {
            return new ProntuarioEntradaDialog(
                1, QStringLiteral("Ana"), QStringLiteral("2025-03-10"), QStringLiteral("14h00"));
        });
        const Fabrica anamnese([] {
            return new AnamneseDialog(1, QStringLiteral("Ana"), Profissoes::atual().anamneses.first());
        });
        const Fabrica modelos([] { return new ModelosDocumentoDialog; });
        const Fabrica documento([] {
            return new EmitirDocumentoDialog(
                QStringLiteral("paciente"), 1, QStringLiteral("Ana"),
                [](const QString&, const QByteArray&, QString*) { return true; }, QString());
        });

        QTest::newRow("paciente, Esc") << paciente << "Esc";
        QTest::newRow("paciente, Voltar") << paciente << "Voltar";
        QTest::newRow("paciente, janela") << paciente << "janela";
        QTest::newRow("serviço, Esc") << servico << "Esc";
        QTest::newRow("serviço, Voltar") << servico << "Voltar";
        QTest::newRow("agenda do paciente, Esc") << agenda << "Esc";
        QTest::newRow("agenda do paciente, Fechar") << agenda << "Fechar";
        QTest::newRow("anotação, Esc") << anotacao << "Esc";
        QTest::newRow("anotação, Cancelar") << anotacao << "Cancelar";
        QTest::newRow("anamnese, Esc") << anamnese << "Esc";
        QTest::newRow("anamnese, janela") << anamnese << "janela";
        QTest::newRow("modelos, Esc") << modelos << "Esc";
        QTest::newRow("modelos, Fechar") << modelos << "Fechar";
        QTest::newRow("emitir documento, Esc") << documento << "Esc";
        QTest::newRow("emitir documento, Fechar") << documento << "Fechar";
    }

    void descartarAlteracoes()
    {
        QFETCH(Fabrica, fabrica);
        QFETCH(QString, saida);
        // Escape goes to the focused field and not to the dialog, as from a real keyboard, so a
        // field that swallowed the key would fail the row. Any other text names the button to
        // click.
        const auto sair = [&saida](QDialog* d) {
            if (saida == QLatin1String("Esc"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (saida == QLatin1String("janela"))
                d->close();
            else
                Telas::botao(d, saida)->click();
        };

        // Nothing changed: it closes at once, without a question.
        {
            // The inner scope destroys the untouched dialog before the second one opens, so the
            // focus taken below belongs to the new form.
            std::unique_ptr<QDialog> d = abrir(fabrica);
            sair(d.get());
            QVERIFY(!d->isVisible());
            QVERIFY(Caixa::mostradas().isEmpty());
        }
        // Something typed: "Não" keeps the form with what was typed, "Sim" closes it.
        std::unique_ptr<QDialog> d = abrir(fabrica);
        QWidget* campo = QApplication::focusWidget();
        QVERIFY(campo);
        // One letter is a change in text fields and in the weekday combo box alike, where it
        // selects Quarta.
        digitar(campo, QStringLiteral("q"));
        // The answer has to be set before leaving, because the question is asked and answered
        // inside sair().
        Caixa::responder(QMessageBox::No);
        sair(d.get());
        QVERIFY(d->isVisible());
        // Read after the first attempt alone: the list keeps growing, and the second attempt would
        // add its own question. A count of one also proves that a single way out does not ask
        // twice.
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().texto, QStringLiteral("Descartar as alterações?"));
        QCOMPARE(caixas.first().icone, QMessageBox::Question);
        // The same form is left again, so this also shows that answering Não did not mark the
        // edits as discarded or leave the form unable to close.
        Caixa::responder(QMessageBox::Yes);
        sair(d.get());
        QVERIFY(!d->isVisible());
    }
};

ORVELA_TESTE_MAIN(TesteFormularios)
#include "tst_formularios.moc"
