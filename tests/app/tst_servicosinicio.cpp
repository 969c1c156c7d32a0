// The start-up services as the login dialog finds them: the token vault reads
// the database copy, the record cipher watches activity and is locked by the
// access module's hook, the restore notice came first, and the access module
// is configured before the login; the login's outcome is the result.
#include "support/AmbienteTeste.h"
#include "support/Modal.h"

#include "app/ServicosInicio.h"
#include "db/DbLocal.h"
#include "nfse/NfseCancelamentosAceitos.h"
#include "nfse/NfseTabelas.h"
#include "records/CryptoProntuario.h"
#include "server/CofreToken.h"
#include "ui/Caixa.h"
#include "ui/DolvekAcesso.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>

// Runs ServicosInicio::executar up to the login and looks at the program's state while that dialog
// is open. A test first hands aoAbrirModal a callback, then calls executar; the callback copies
// what it sees into locals and closes the dialog, and the checks run once executar has returned.
// They stay out of the callback because a failing QCOMPARE returns only from the function it
// stands in. Before each test or data row init opens the database and inserts the token row, and
// cleanup clears the data afterwards.
class TesteServicosInicio : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(DbLocal::abrir());
        QVERIFY(QSqlQuery().exec(
            QStringLiteral("INSERT INTO meu_cadastro (id, token_api) VALUES (1, 'tok-do-banco')")));
        CofreToken::definirPrazoJobMs(5000);
        // Boxes recorded by an earlier test would spoil the checks below, which expect exactly one
        // box after a restore and none without.
        Caixa::limpar();
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    void ordemAteOLogin_data()
    {
        // The flag is both what the callback does and what executar has to return: false rejects
        // the dialog, true fills it in and confirms.
        QTest::addColumn<bool>("entra");
        QTest::newRow("login cancelado") << false;
        QTest::newRow("acesso criado") << true;
    }

    void ordemAteOLogin()
    {
        QFETCH(bool, entra);
        QString titulo;
        QList<Caixa::Registro> caixasAntes;
        bool moduloPronto = false;
        QString token;
        aoAbrirModal([&](QWidget* d) {
            titulo = d->windowTitle();
            // Copied while the login is open, so a box that came only after it would be missing
            // here.
            caixasAntes = Caixa::mostradas();
            // Asks only whether the hook is set; it is not called.
            moduloPronto = bool(DolvekAcesso::configuracao().gravarSenha);
            token = CofreToken::token();
            if (!entra) {
                static_cast<QDialog*>(d)->reject();
                return;
            }
            // Senha and confirmacao get the same text, so they agree; Return in the last field
            // then submits the form.
            for (const char* nome : { "login", "senha", "confirmacao" })
                d->findChild<QLineEdit*>(QString::fromLatin1(nome))->setText(QStringLiteral("ana"));
            QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("confirmacao")), Qt::Key_Return);
        });
        QCOMPARE(ServicosInicio::executar(true, QStringLiteral("Backup restaurado com sucesso.")), entra);

        QCOMPARE(titulo, QStringLiteral("Criar acesso ao sistema"));
        QCOMPARE(caixasAntes.size(), 1);
        QCOMPARE(caixasAntes.first().titulo, QStringLiteral("Restauração do backup"));
        QCOMPARE(caixasAntes.first().texto,
            QStringLiteral(
                "Backup restaurado com sucesso.\n\nPara entrar, use o login e a senha do sistema do "
                "consultório (os mesmos que eram usados quando o backup foi feito)."));
        QVERIFY(moduloPronto);
        QCOMPARE(token, QStringLiteral("tok-do-banco"));
    }

    // A cancellation the national service accepted while the database did
    // not take it is on record, with its moment, before the login opens.
    void cancelamentoGuardadoAntesDoLogin()
    {
        // The note is inserted before executar runs, so its tables have to be created here first.
        Nfse::garantirTabelas();
        const QString chave(50, QLatin1Char('7'));
        QSqlQuery q;
        q.prepare(
            QStringLiteral("INSERT INTO nfse_notas (ambiente, id_paciente, competencia, valor, situacao, "
                           "n_dps, chave_acesso) VALUES ('2', 1, '2026-10', 300, 'emitida', '4', ?)"));
        q.addBindValue(chave);
        QVERIFY(q.exec());
        const int id = q.lastInsertId().toInt();
        QVERIFY(
            Nfse::guardarCancelamentoAceito({ id, chave, QStringLiteral("Outros: paciente mudou de cidade"),
                QStringLiteral("H4sIAAAAAAAAA7OxL0nN1clLzE21AwD2nfMfCgAAAA=="),
                QStringLiteral("2026-10-31 10:00:00") }));
        QString situacao;
        aoAbrirModal([&](QWidget* d) {
            QSqlQuery c;
            // In SQL, joining with NULL gives NULL, so a missing moment leaves situacao empty and
            // one comparison covers both columns.
            c.prepare(QStringLiteral("SELECT situacao || ' ' || cancelada_em FROM nfse_notas WHERE id = ?"));
            c.addBindValue(id);
            if (c.exec() && c.next())
                situacao = c.value(0).toString();
            static_cast<QDialog*>(d)->reject();
        });
        QVERIFY(!ServicosInicio::executar(false, QString()));
        QCOMPARE(situacao, QStringLiteral("cancelada 2026-10-31 10:00:00"));
    }

    void cifraDoProntuarioObservaETravaAntesDoBloqueio()
    {
        aoAbrirModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        QVERIFY(!ServicosInicio::executar(false, QString()));
        QVERIFY(Caixa::mostradas().isEmpty()); // no restore, no notice

        CryptoProntuario& cifra = CryptoProntuario::instancia();
        QVERIFY(cifra.criarSenha(QStringLiteral("prontuario")));
        // Six rounds of 200 ms take at least 1200 ms, past the 800 ms limit, so the record would
        // be locked by the check after the loop if the key presses did not restart the countdown.
        cifra.definirIntervaloTravamento(800);
        QWidget janela;
        janela.show();
        // Activity anywhere in the application postpones the record's auto-lock.
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(200);
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(&janela, &tecla);
        }
        QVERIFY(cifra.estaDesbloqueado());

        // The hook is called directly, and the next line expects the lock at once, with no event
        // loop run in between.
        DolvekAcesso::configuracao().antesDeBloquear();
        QVERIFY(!cifra.estaDesbloqueado());
    }
};

ORVELA_TESTE_MAIN(TesteServicosInicio)
#include "tst_servicosinicio.moc"
