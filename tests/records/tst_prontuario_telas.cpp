// The record screens: entries, their attachments, intake forms and the
// patient's documents, all enciphered where they must be, closed on lock, and
// never written on a consult-only computer or from bad input.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/DesktopTeste.h"
#include "support/LimiteDeArquivo.h"
#include "support/Modal.h"
#include "support/Telas.h"

#include "db/DbLocal.h"
#include "records/AnamneseDialog.h"
#include "records/CampoAnotacao.h"
#include "records/CryptoProntuario.h"
#include "records/DocumentosDialog.h"
#include "records/ListaDocumentos.h"
#include "records/ProntuarioEntradaDialog.h"
#include "records/ProntuarioHistoricoDialog.h"
#include "records/SenhaProntuarioDialog.h"
#include "records/TrocaSenhaProntuarioDialog.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

namespace {

using Telas::botao;

// The password the whole class shares. cleanup() unlocks with it, so a test that changes the
// password has to put it back.
const QString kSenha = QStringLiteral("cofre do consultório");
// Stored in year-month-day form; the history shows the same day as 10/03/2025.
const QString kData = QStringLiteral("2025-03-10");
const QString kHora = QStringLiteral("14h00");

// Creates a file under the test root and returns its path. Opening for writing truncates, so a
// repeated name replaces the earlier content, and the file is closed when the function returns.
QString arquivo(const QString& nome, const QByteArray& conteudo)
{
    const QString caminho = AmbienteTeste::raiz() + QLatin1Char('/') + nome;
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    return caminho;
}

// Matches on a fragment, so callers quote only the part of a message that tells one refusal from
// another.
bool algumaCaixaCom(const QString& trecho)
{
    for (const Caixa::Registro& r : Caixa::mostradas())
        if (r.texto.contains(trecho))
            return true;
    return false;
}

// The red message a password dialog shows, "" when none is shown.
QString mensagemVermelha(QWidget* d)
{
    // isVisibleTo asks whether the label would show if the dialog did, so a label hidden on
    // purpose is skipped whatever the state of the dialog. A style sheet that mentions a color is
    // what marks the message.
    for (auto* l : d->findChildren<QLabel*>())
        if (l->isVisibleTo(d) && l->styleSheet().contains(QLatin1String("color")))
            return l->text();
    return QString();
}

// Answers the next record-password prompt with `senha`; when the prompt stays
// open (a wrong password) its message is kept and it is cancelled.
struct RespostaSenha {
    // Stays empty when the password was accepted.
    QString mensagem;
    // Proves that a prompt really appeared; without it, a button that opened nothing could pass
    // for an accepted password.
    bool respondida = false;
    // Call this before the click that opens the prompt: that click does not return until the
    // dialog closes, and the timer fires inside the dialog's own event loop. The lambda keeps a
    // pointer to this object, which must therefore outlive the answer.
    void responder(const QString& senha)
    {
        // The timer has no parent and deletes itself after answering.
        auto* t = new QTimer;
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, t, [this, t, senha] {
            // The prompt is created by the code under test, so it can only be found among the
            // application's top-level windows. Until one is visible, each tick ends without effect
            // and the next tries again.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<SenhaProntuarioDialog*>(w);
                if (!d || !d->isVisible())
                    continue;
                // Stopped before the click below, so that a tick arriving in a nested event loop
                // cannot answer a second time.
                t->stop();
                t->deleteLater();
                d->findChild<QLineEdit*>(QStringLiteral("senha"))->setText(senha);
                botao(d, QStringLiteral("Destravar"))->click();
                // Still visible means the password was refused. The message is read first, then
                // the dialog is rejected so that the click which opened it can return to the test.
                if (d->isVisible()) {
                    mensagem = mensagemVermelha(d);
                    d->reject();
                }
                respondida = true;
                return;
            }
        });
        t->start();
    }
};

} // namespace

class TesteProntuarioTelas : public QObject {
    Q_OBJECT

    int ana = 0;
    // The ids match the rows inserted in initTestCase(). The SQL in the tests writes them as the
    // literals 1 and 2, so both places have to change together.
    int bia = 0;

    // Returns the content column as stored, with no deciphering, so tests can search it for plain
    // text or compare it byte for byte. Table names cannot be bound as SQL parameters, hence the
    // text substitution. Tests keep a single row in the table they read, which makes the result
    // unambiguous.
    QByteArray selado(const QString& tabela, const QString& filtro = QString())
    {
        return BancoTeste::valor(QStringLiteral("SELECT conteudo FROM %1 %2").arg(tabela, filtro))
            .toByteArray();
    }

private Q_SLOTS:
    // Runs once: the database, the password and the two patients serve every test. Creating the
    // password also leaves the record unlocked, which init() checks before the first test.
    void initTestCase()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QVERIFY2(CryptoProntuario::instancia().criarSenha(kSenha, &erro), qPrintable(erro));
        QVERIFY(QSqlQuery().exec(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome) VALUES (1, 'Ana'), (2, 'Bia')")));
        ana = 1;
        bia = 2;
    }
    // A record still locked at this point stops the test here, instead of failing later in a
    // dialog with a less telling message.
    void init()
    {
        Caixa::limpar();
        QVERIFY(CryptoProntuario::instancia().estaDesbloqueado());
    }
    // Qt Test runs this after a failed test too, so a test that returned early while locked or in
    // consult-only mode does not spoil the next one.
    void cleanup()
    {
        // Ends the consult-only session that some rows of nadaGravadoComEntradaRuim start.
        Sessao::detalhe::zerar();
        // The patients are not in this list, because they are inserted only once for the whole
        // class.
        for (const char* t : { "prontuario", "anamnese", "documentos", "agenda_realizada" })
            QSqlQuery().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        if (!CryptoProntuario::instancia().estaDesbloqueado()) {
            QString erro;
            QVERIFY2(CryptoProntuario::instancia().desbloquear(kSenha, &erro), qPrintable(erro));
        }
    }

    // An entry and its attachment are stored sealed and read back through the
    // history, and a copy saved out is the original file.
    void entradaEAnexoCifrados()
    {
        const QString texto = QStringLiteral("Relatou ansiedade; combinou exercícios de respiração.");
        const QByteArray anexo("laudo do neurologista: conteúdo sigiloso");
        {
            // The inner block destroys the editor before anything is checked, so what follows can
            // come only from the database.
            ProntuarioEntradaDialog editor(ana, QStringLiteral("Ana"), kData, kHora);
            editor.findChild<QPlainTextEdit*>()->setPlainText(texto);
            // The answer is queued before the click because the file is asked for while the click
            // is still running.
            Caixa::responder(arquivo(QStringLiteral("laudo.txt"), anexo));
            botao(&editor, QStringLiteral("Anexar arquivo..."))->click();
            QVERIFY(editor.salvar());
        }
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT cifrado FROM prontuario")).toInt(), 1);
        // The first check shows the text is not stored in the clear; deciphering it next shows the
        // stored bytes are the note and not just something unreadable.
        QVERIFY(!selado(QStringLiteral("prontuario")).contains(texto.toUtf8()));
        QString lido;
        QVERIFY(CryptoProntuario::instancia().decifrarTexto(selado(QStringLiteral("prontuario")), &lido));
        QCOMPARE(lido, texto);

        // A QSqlQuery built from a string runs at once, so next() is all that is needed to reach
        // the row.
        QSqlQuery d(QStringLiteral(
            "SELECT contexto, data, horario, cifrado, tamanho, tipo, conteudo FROM documentos"));
        QVERIFY(d.next());
        QCOMPARE(d.value(0).toString(), QStringLiteral("prontuario"));
        QCOMPARE(d.value(1).toString(), kData);
        QCOMPARE(d.value(2).toString(), kHora);
        QCOMPARE(d.value(3).toInt(), 1);
        // The size recorded is that of the original file, not of the sealed content.
        QCOMPARE(d.value(4).toInt(), anexo.size());
        QCOMPARE(d.value(5).toString(), QStringLiteral("txt"));
        QVERIFY(!d.value(6).toByteArray().contains(anexo));

        ProntuarioHistoricoDialog historico(ana, QStringLiteral("Ana"));
        QCOMPARE(historico.windowTitle(), QStringLiteral("Histórico de Prontuário - Ana"));
        auto* entradas = historico.findChild<QTableWidget*>();
        QCOMPARE(entradas->rowCount(), 1);
        QCOMPARE(entradas->item(0, 0)->text(), QStringLiteral("10/03/2025"));
        QCOMPARE(entradas->item(0, 3)->text(), QStringLiteral("1"));
        // No row was selected by the test, so the history must show the note of its entry on its
        // own.
        QVERIFY(historico.findChild<QPlainTextEdit*>()->toPlainText() == texto);

        // The dialog has a table of entries and a table of attachments. Going through
        // ListaDocumentos makes sure the second one is picked.
        auto* anexos = historico.findChild<ListaDocumentos*>()->findChild<QTableWidget*>();
        anexos->selectRow(0);
        // Over a file others could read, which the copy replaces as its owner's only.
        const QString copia = arquivo(QStringLiteral("copia.txt"), "antigo");
        QVERIFY(QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        Caixa::responder(copia);
        botao(&historico, QStringLiteral("Salvar cópia..."))->click();
        QFile f(copia);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), anexo);
        // The mask keeps only the read bits of group and others; an empty result means neither is
        // left, although the file had ReadOther before the save.
        QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        f.close();

        // A disk that fills up halfway: the user is told, and the copy saved
        // before stays whole.
        Caixa::mostradas();
        Caixa::responder(copia);
        {
            // The attachment is 41 bytes in UTF-8, the accented letter taking two, so the limit is
            // 20 and the write cannot finish. The block confines the limit to this one click,
            // leaving later writes unaffected.
            LimiteDeArquivo limite(anexo.size() / 2);
            botao(&historico, QStringLiteral("Salvar cópia..."))->click();
        }
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas.first().texto.startsWith(QStringLiteral("A cópia não foi salva")));
        // Opening again goes by path, so this reads whatever file now stands there, including one
        // put in place of the old.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), anexo);
    }

    // Locking closes what shows record content; the history asks for the
    // password and fills itself again once it is right.
    void travarFechaConteudo()
    {
        {
            // Saves one entry first, so the history has a row to lose on locking and to get back
            // on unlocking.
            ProntuarioEntradaDialog editor(ana, QStringLiteral("Ana"), kData, kHora);
            editor.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("anotação"));
            QVERIFY(editor.salvar());
        }
        ProntuarioHistoricoDialog historico(ana, QStringLiteral("Ana"));
        historico.show();
        ProntuarioEntradaDialog editor(ana, QStringLiteral("Ana"), kData, kHora);
        editor.show();
        // No registration is inserted in this class, so the current profession is the default,
        // psychology, and its first form is the adult one.
        AnamneseDialog anamnese(ana, QStringLiteral("Ana"), Profissoes::atual().anamneses.first());
        anamnese.show();
        // The form becomes enabled only once the event loop has run, so the test waits for it
        // before locking.
        QTRY_VERIFY(anamnese.isEnabled());

        CryptoProntuario::instancia().travar();
        QVERIFY(!editor.isVisible());
        // Hiding the window is not enough: the editor object lives on, so its text has to be wiped
        // as well.
        QVERIFY(editor.findChild<QPlainTextEdit*>()->toPlainText().isEmpty());
        QVERIFY(!anamnese.isVisible());
        // Page 0 is the one asking for the password and page 1 the record itself. The table and
        // the note must be emptied too, not merely covered by the other page.
        QCOMPARE(historico.findChild<QStackedWidget*>()->currentIndex(), 0);
        QCOMPARE(historico.findChild<QTableWidget*>()->rowCount(), 0);
        QVERIFY(historico.findChild<QPlainTextEdit*>()->toPlainText().isEmpty());

        // A wrong password comes first, to show that it leaves the record locked and the button
        // usable for the second attempt.
        RespostaSenha errada;
        errada.responder(QStringLiteral("outra"));
        botao(&historico, QStringLiteral("Digitar a senha do prontuário"))->click();
        QVERIFY(errada.respondida);
        QCOMPARE(errada.mensagem, QStringLiteral("Senha do prontuário incorreta."));
        QVERIFY(!CryptoProntuario::instancia().estaDesbloqueado());

        RespostaSenha certa;
        certa.responder(kSenha);
        botao(&historico, QStringLiteral("Digitar a senha do prontuário"))->click();
        QVERIFY(certa.respondida);
        QCOMPARE(historico.findChild<QStackedWidget*>()->currentIndex(), 1);
        QCOMPARE(historico.findChild<QTableWidget*>()->rowCount(), 1);
    }

    // A note up to the cap, even a single line with no place to break,
    // lays out at once; one character more is refused, pasted or saved.
    void anotacaoNoLimite()
    {
        ProntuarioEntradaDialog editor(ana, QStringLiteral("Ana"), kData, kHora);
        auto* texto = editor.findChild<QPlainTextEdit*>();
        editor.show();
        // Pasting fills the field to exactly kLimite characters in one step.
        QApplication::clipboard()->setText(QString(CampoAnotacao::kLimite, QLatin1Char('a')));
        texto->paste();
        // repaint() draws immediately instead of waiting for the event loop, so the cost of laying
        // out the line is paid here, inside the test.
        texto->repaint();
        QTest::keyClick(texto, Qt::Key_Backspace);
        texto->repaint();
        // Laid out word by word this line takes the better part of a minute:
        // a run with no place to break is wrapped anywhere.
        QCOMPARE(texto->wordWrapMode(), QTextOption::WrapAnywhere);
        QVERIFY(Caixa::mostradas().isEmpty());

        // The field holds kLimite - 1 characters after the backspace, so these two would make
        // kLimite + 1. The paste is refused as a whole: not even the one character that would fit
        // goes in.
        QApplication::clipboard()->setText(QStringLiteral("bc"));
        texto->paste();
        QCOMPARE(texto->toPlainText().size(), CampoAnotacao::kLimite - 1);
        QVERIFY(algumaCaixaCom(QStringLiteral("no máximo 1 MB de texto")));

        // Typing is not stopped at the cap, so the field reaches kLimite + 1 and it is salvar()
        // that refuses. One backspace brings it to exactly kLimite, which is accepted: the cap is
        // inclusive.
        QTest::keyClicks(texto, QStringLiteral("bc"));
        QVERIFY(!editor.salvar());
        QVERIFY(algumaCaixaCom(QStringLiteral("no máximo 1 MB de texto")));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM prontuario")).toInt(), 0);
        QTest::keyClick(texto, Qt::Key_Backspace);
        QVERIFY(editor.salvar());
    }

    // An attachment opened with the desktop's program is a deciphered copy:
    // it goes when the record locks.
    void copiaDecifradaSaiAoTravar()
    {
        ProntuarioEntradaDialog editor(ana, QStringLiteral("Ana"), kData, kHora);
        Caixa::responder(arquivo(QStringLiteral("laudo.txt"), "sigiloso"));
        botao(&editor, QStringLiteral("Anexar arquivo..."))->click();
        DesktopTeste desktop;
        // Qt now hands file addresses to the abrir method of this object instead of starting a
        // program, so the test learns which copy was to be opened.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "abrir");
        auto* anexos = editor.findChild<ListaDocumentos*>()->findChild<QTableWidget*>();
        anexos->selectRow(0);
        botao(&editor, QStringLiteral("Abrir"))->click();
        // Removed right after the click, before any check can return early, because the handler
        // points to a local object that dies with the test.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(desktop.pedidos.size(), 1);
        const QString copia = desktop.pedidos.first().toLocalFile();
        QFile aberto(copia);
        // Reading the copy first proves that it existed in the clear, without which its absence
        // after locking would mean nothing.
        QVERIFY(aberto.open(QIODevice::ReadOnly));
        QCOMPARE(aberto.readAll(), QByteArray("sigiloso"));

        CryptoProntuario::instancia().travar();
        QVERIFY(!QFileInfo::exists(copia));
        // The copy sits in a folder of its own, and that has to go with it.
        QVERIFY(!QFileInfo::exists(QFileInfo(copia).absolutePath()));
    }

    // Where the record password is asked for, it can be changed: a new one
    // shorter than 8 characters or mistyped is refused in the dialog, and
    // once changed only the new one opens the record.
    void alterarSenhaDoProntuario_data()
    {
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("nova");
        QTest::addColumn<QString>("repetida");
        QTest::addColumn<QString>("recusa"); // "" when it changes
        // Seven characters, one below the minimum, and repeated correctly so that only the length
        // can be the reason.
        QTest::newRow("curta") << kSenha << "1234567"
                               << "1234567"
                               << "A senha do prontuário precisa ter pelo menos 8 caracteres.";
        // Both have 16 characters and differ in two letters, so a check on length alone would let
        // them through.
        QTest::newRow("repetida diferente") << kSenha << "senha nova longa"
                                            << "senha nova louca"
                                            << "As duas senhas novas não são iguais.";
        QTest::newRow("atual errada") << "errada"
                                      << "senha nova longa"
                                      << "senha nova longa"
                                      << "Senha do prontuário incorreta.";
        QTest::newRow("troca") << kSenha << "senha nova longa"
                               << "senha nova longa"
                               << "";
    }

    void alterarSenhaDoProntuario()
    {
        QFETCH(QString, atual);
        QFETCH(QString, nova);
        QFETCH(QString, repetida);
        QFETCH(QString, recusa);
        // Locked on purpose: the change has to work from the prompt, where the record is not open
        // yet.
        CryptoProntuario::instancia().travar();
        SenhaProntuarioDialog pedido;
        QString mensagem;
        bool aberta = false;
        // Registered before the click, which blocks until the dialog closes; that is also why
        // capturing the locals by reference works. A failed QVERIFY in here leaves only the
        // lambda, so aberta is checked again outside.
        aoAbrirModal([&](QWidget* w) {
            auto* troca = qobject_cast<TrocaSenhaProntuarioDialog*>(w);
            QVERIFY(troca);
            aberta = true;
            troca->findChild<QLineEdit*>(QStringLiteral("atual"))->setText(atual);
            troca->findChild<QLineEdit*>(QStringLiteral("nova"))->setText(nova);
            troca->findChild<QLineEdit*>(QStringLiteral("repetir"))->setText(repetida);
            botao(troca, QStringLiteral("Alterar senha"))->click();
            // A refusal keeps the dialog open with its message and an emptied new password field.
            // It is then rejected so the outer click can return.
            if (troca->isVisible()) {
                mensagem = mensagemVermelha(troca);
                QVERIFY(troca->findChild<QLineEdit*>(QStringLiteral("nova"))->text().isEmpty());
                troca->reject();
            }
        });
        botao(&pedido, QStringLiteral("Alterar senha do prontuário"))->click();
        QVERIFY(aberta);
        QCOMPARE(mensagem, recusa);
        QString erro;
        // After a real change the old password must fail. The change is then undone, since
        // cleanup() and the tests that follow unlock with kSenha.
        if (recusa.isEmpty()) {
            QVERIFY(algumaCaixaCom(QStringLiteral("A senha do prontuário foi alterada.")));
            QVERIFY(!CryptoProntuario::instancia().conferirSenha(kSenha));
            QVERIFY2(CryptoProntuario::instancia().trocarSenha(nova, kSenha, &erro), qPrintable(erro));
        }
        // In the refused rows this shows that the old password still holds; in the last row, that
        // it was put back.
        QVERIFY(CryptoProntuario::instancia().conferirSenha(kSenha));
    }

    // Both patients get the same date and time. The editor opened for Ana on a slot taken by Bia
    // must neither show that note nor replace it.
    void entradaDeOutroPacienteIntocada()
    {
        {
            ProntuarioEntradaDialog deBia(bia, QStringLiteral("Bia"), kData, kHora);
            deBia.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("de Bia"));
            QVERIFY(deBia.salvar());
        }
        // Kept as raw bytes, so that any rewriting of the content would be noticed, not just a
        // change of owner.
        const QByteArray antes = selado(QStringLiteral("prontuario"));
        ProntuarioEntradaDialog deAna(ana, QStringLiteral("Ana"), kData, kHora);
        QVERIFY(!deAna.findChild<QPlainTextEdit*>()->toPlainText().contains(QStringLiteral("de Bia")));
        QVERIFY(!deAna.salvar());
        QCOMPARE(selado(QStringLiteral("prontuario")), antes);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_paciente FROM prontuario")).toInt(), bia);
    }

    void novaAnotacaoDeAtendimento()
    {
        // Of the three appointments, Ana's on the 3rd gets a note below and the one on the 17th is
        // Bia's. Only the 10th is left to be offered.
        QVERIFY(QSqlQuery().exec(QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_paciente, descricao_atendimento) VALUES "
            "('2025-03-03', '09h00', 1, 'Sessão'), ('2025-03-10', '09h00', 1, 'Sessão'), "
            "('2025-03-17', '09h00', 2, 'Sessão')")));
        // A single byte marked as enciphered: it counts as the note of that appointment but cannot
        // be deciphered.
        QVERIFY(
            QSqlQuery().exec(QStringLiteral("INSERT INTO prontuario (id_paciente, data, horario, conteudo, "
                                            "cifrado) VALUES (1, '2025-03-03', '09h00', x'00', 1)")));
        ProntuarioHistoricoDialog historico(ana, QStringLiteral("Ana"));
        auto* atendimentos = historico.findChild<QComboBox*>();
        QCOMPARE(atendimentos->count(), 1);
        QCOMPARE(atendimentos->itemText(0), QStringLiteral("10/03/2025 09h00 - Sessão"));
        // A sealed note that does not open is flagged, not shown as text.
        QCOMPARE(historico.findChild<QTableWidget*>()->item(0, 2)->text(),
            QStringLiteral("(não foi possível decifrar esta anotação)"));
    }

    // With no appointment left to write about, the disabled button says
    // which of the two reasons holds.
    void novaAnotacaoIndisponivel_data()
    {
        QTest::addColumn<bool>("atendido");
        QTest::addColumn<QString>("dica");
        QTest::newRow("nothing marked or closed yet")
            << false
            << QStringLiteral("Este paciente ainda não tem consulta marcada ou fechada na Agenda do Dia.");
        QTest::newRow("every appointment has its note")
            << true << QStringLiteral("Todos os atendimentos registrados deste paciente já têm anotação.");
    }
    void novaAnotacaoIndisponivel()
    {
        QFETCH(bool, atendido);
        QFETCH(QString, dica);
        // Another patient's appointment does not count for this one.
        QVERIFY(QSqlQuery().exec(QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_paciente) VALUES ('2025-03-17', '09h00', 2)")));
        // With the flag set, Ana has one appointment and it already has its note. Without it she
        // has none, and each situation has its own tooltip.
        if (atendido) {
            QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO agenda_realizada (data, horario, "
                                                    "id_paciente) VALUES ('2025-03-03', '09h00', 1)")));
            QVERIFY(QSqlQuery().exec(
                QStringLiteral("INSERT INTO prontuario (id_paciente, data, horario, conteudo, "
                               "cifrado) VALUES (1, '2025-03-03', '09h00', x'00', 1)")));
        }
        ProntuarioHistoricoDialog historico(ana, QStringLiteral("Ana"));
        QPushButton* nova = botao(&historico, QStringLiteral("Nova anotação"));
        QVERIFY(!nova->isEnabled());
        QCOMPARE(nova->toolTip(), dica);
    }

    void anamneseCifradaETrocaDeTipo()
    {
        // The default profession has two forms, and the change of type further down needs both.
        const QList<Profissoes::TipoAnamnese> tipos = Profissoes::atual().anamneses;
        QCOMPARE(tipos.size(), 2);
        {
            AnamneseDialog d(ana, QStringLiteral("Ana"), tipos.at(0));
            QCOMPARE(d.windowTitle(), QStringLiteral("Anamnese (Anamnese Adulto) - Ana"));
            d.show();
            QTRY_VERIFY(d.isEnabled());
            d.findChild<QPlainTextEdit*>(QStringLiteral("queixa_principal"))
                ->setPlainText(QStringLiteral("Insônia há três meses"));
            auto* sono = d.findChild<QComboBox*>(QStringLiteral("sono"));
            // If the option were missing, findText would give -1 and clear the selection, and the
            // comparison with the stored answer would then fail.
            sono->setCurrentIndex(sono->findText(QStringLiteral("Ruim")));
            QVERIFY(d.salvar());
        }
        // Joining the two columns checks them in one go: type adulto and flag 1 give adulto1.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT tipo || cifrado FROM anamnese")).toString(),
            QStringLiteral("adulto1"));
        // Only the letters before the accent are searched for, so the check does not depend on how
        // the accented one is encoded.
        QVERIFY(!selado(QStringLiteral("anamnese")).contains("Ins"));
        QByteArray json;
        // The sealed content is a JSON object whose keys are the object names of the form's
        // fields, so renaming a field would detach the answers already stored.
        QVERIFY(CryptoProntuario::instancia().decifrar(selado(QStringLiteral("anamnese")), &json));
        const QJsonObject r = QJsonDocument::fromJson(json).object();
        QCOMPARE(
            r.value(QStringLiteral("queixa_principal")).toString(), QStringLiteral("Insônia há três meses"));
        QCOMPARE(r.value(QStringLiteral("sono")).toString(), QStringLiteral("Ruim"));
        {
            // A second dialog proves that the answers are read back into the fields, not only
            // written.
            AnamneseDialog d(ana, QStringLiteral("Ana"), tipos.at(0));
            d.show();
            QTRY_VERIFY(d.isEnabled());
            QCOMPARE(d.findChild<QPlainTextEdit*>(QStringLiteral("queixa_principal"))->toPlainText(),
                QStringLiteral("Insônia há três meses"));
        }

        // Another type asks first; refused, the stored form stays as it was.
        const QByteArray antes = selado(QStringLiteral("anamnese"));
        {
            // Queued before the dialog is shown, because the question comes up while it loads. On
            // a refusal the dialog closes itself.
            Caixa::responder(QMessageBox::No);
            AnamneseDialog d(ana, QStringLiteral("Ana"), tipos.at(1));
            d.show();
            QTRY_VERIFY(!d.isVisible());
            QVERIFY(algumaCaixaCom(QStringLiteral("já tem a “Anamnese Adulto”")));
        }
        QCOMPARE(selado(QStringLiteral("anamnese")), antes);
        {
            Caixa::responder(QMessageBox::Yes);
            AnamneseDialog d(ana, QStringLiteral("Ana"), tipos.at(1));
            d.show();
            QTRY_VERIFY(d.isEnabled());
            // Both types have a field with this name, yet the adult answer must not carry over
            // into the new form.
            QVERIFY(
                d.findChild<QPlainTextEdit*>(QStringLiteral("queixa_principal"))->toPlainText().isEmpty());
            QVERIFY(d.salvar());
        }
        // The result 1infantil means one row of the new type: the change replaces the patient's
        // form and does not add a second.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) || tipo FROM anamnese")).toString(),
            QStringLiteral("1infantil"));
    }

    // Two bytes that cannot be deciphered stand for a damaged form. The dialog closes and a direct
    // call to salvar() is refused too, as saving an empty form would destroy what is stored.
    void anamneseIlegivelNaoSeSobrescreve()
    {
        QVERIFY(QSqlQuery().exec(QStringLiteral(
            "INSERT INTO anamnese (id_paciente, tipo, conteudo, cifrado) VALUES (1, 'adulto', x'0102', 1)")));
        AnamneseDialog d(ana, QStringLiteral("Ana"), Profissoes::atual().anamneses.first());
        d.show();
        QTRY_VERIFY(!d.isVisible());
        QVERIFY(!d.salvar());
        QCOMPARE(selado(QStringLiteral("anamnese")), QByteArray::fromHex("0102"));
    }

    void documentosDoPaciente()
    {
        DocumentosDialog d(ana, QStringLiteral("Aninha"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Documentos - Aninha"));
        const QByteArray receita("receita: dipirona");
        // The capitals matter: the stored type is lowercased to pdf, while the file name keeps its
        // spelling.
        Caixa::responder(arquivo(QStringLiteral("Receita.PDF"), receita));
        botao(&d, QStringLiteral("Adicionar..."))->click();
        QSqlQuery q(QStringLiteral(
            "SELECT contexto, data IS NULL, cifrado, tipo, tamanho, conteudo, nome_arquivo FROM documentos"));
        QVERIFY(q.next());
        // Unlike an attachment to an entry, a patient's document has no date, is stored as it is
        // and carries flag 0.
        QCOMPARE(q.value(0).toString(), QStringLiteral("paciente"));
        QVERIFY(q.value(1).toBool());
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toString(), QStringLiteral("pdf"));
        QCOMPARE(q.value(4).toInt(), receita.size());
        QCOMPARE(q.value(5).toByteArray(), receita);
        QCOMPARE(q.value(6).toString(), QStringLiteral("Receita.PDF"));

        auto* tabela = d.findChild<QTableWidget*>();
        QCOMPARE(tabela->rowCount(), 1);
        tabela->selectRow(0);
        // Answers the confirmation that the delete button asks for. Afterwards both the table in
        // the database and the one on screen must be empty.
        Caixa::responder(QMessageBox::Yes);
        botao(&d, QStringLiteral("Excluir"))->click();
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM documentos")).toInt(), 0);
        QCOMPARE(tabela->rowCount(), 0);
    }

    // A file name is the user's text: the question about it shows the name
    // as typed, never as markup.
    void nomeDeArquivoComMarcacaoMostradoComoTexto()
    {
        DocumentosDialog d(ana, QStringLiteral("Aninha"));
        // A file with this name can be created only where the file system accepts angle brackets,
        // which Windows does not.
        const QString nome = QStringLiteral("<u>laudo<img src=x>.txt");
        Caixa::responder(arquivo(nome, "laudo"));
        botao(&d, QStringLiteral("Adicionar..."))->click();
        d.findChild<QTableWidget*>()->selectRow(0);
        Caixa::mostradas();
        // Declining leaves the document in place, as the count at the end confirms; only the
        // question itself is of interest here.
        Caixa::responder(QMessageBox::No);
        botao(&d, QStringLiteral("Excluir"))->click();
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas.first().texto.contains(nome));
        QCOMPARE(caixas.first().formato, Qt::PlainText);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM documentos")).toInt(), 1);
    }

    void nadaGravadoComEntradaRuim_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("arquivo enorme") << "enorme"
                                        << "o limite é de 20 MB";
        QTest::newRow("arquivo que não abre") << "ausente"
                                              << "Não foi possível ler o arquivo “sumiu.pdf”";
        QTest::newRow("arquivo vazio") << "vazio"
                                       << "está vazio";
        QTest::newRow("documento em somente consulta") << "consulta-documento"
                                                       << "só para consulta";
        QTest::newRow("anexo em somente consulta") << "consulta-anexo"
                                                   << "só para consulta";
        QTest::newRow("anotação em somente consulta") << "consulta-anotacao"
                                                      << "só para consulta";
        QTest::newRow("anamnese em somente consulta") << "consulta-anamnese"
                                                      << "só para consulta";
    }

    void nadaGravadoComEntradaRuim()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        // A small readable file is the default, so in the consult-only cases nothing but the
        // session can be the cause of the refusal.
        QString caminho = arquivo(QStringLiteral("ok.txt"), "ok");
        if (caso == QLatin1String("enorme")) {
            caminho = arquivo(QStringLiteral("enorme.bin"), QByteArray());
            QFile f(caminho);
            // resize() extends the file without writing its content. The 22,020,096 bytes are
            // above 20 MB whether a megabyte is counted in thousands or in units of 1024.
            QVERIFY(f.resize(21 * 1024 * 1024));
        } else if (caso == QLatin1String("ausente")) {
            // The path is only composed, never created, so reading it has to fail.
            caminho = AmbienteTeste::raiz() + QStringLiteral("/sumiu.pdf");
        } else if (caso == QLatin1String("vazio")) {
            caminho = arquivo(QStringLiteral("vazio.txt"), QByteArray());
        } else {
            // The remaining cases all start with "consulta" and differ only in the screen used
            // below.
            Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        }

        if (caso == QLatin1String("consulta-anotacao")) {
            ProntuarioEntradaDialog editor(ana, QStringLiteral("Ana"), kData, kHora);
            editor.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("anotação"));
            QVERIFY(!editor.salvar());
        } else if (caso == QLatin1String("consulta-anamnese")) {
            AnamneseDialog d(ana, QStringLiteral("Ana"), Profissoes::atual().anamneses.first());
            d.show();
            // The form still opens for reading on a consult-only computer; it is saving that is
            // refused.
            QTRY_VERIFY(d.isEnabled());
            QVERIFY(!d.salvar());
        } else if (caso == QLatin1String("consulta-anexo")) {
            ProntuarioEntradaDialog editor(ana, QStringLiteral("Ana"), kData, kHora);
            Caixa::responder(caminho);
            botao(&editor, QStringLiteral("Anexar arquivo..."))->click();
        } else {
            // Takes the three bad files as well as consulta-documento, since all of them go
            // through the same button.
            DocumentosDialog d(ana, QStringLiteral("Ana"));
            Caixa::responder(caminho);
            botao(&d, QStringLiteral("Adicionar..."))->click();
        }
        QVERIFY2(algumaCaixaCom(mensagem), qPrintable(mensagem));
        // All three tables are counted in every case, so a refusal that left a row behind in
        // another table would show too.
        for (const char* t : { "prontuario", "anamnese", "documentos" })
            QCOMPARE(
                BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt(),
                0);
    }
};

ORVELA_TESTE_MAIN(TesteProntuarioTelas)
#include "tst_prontuario_telas.moc"
