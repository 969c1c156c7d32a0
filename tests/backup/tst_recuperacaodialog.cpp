// The recovery dialog against the loopback backup service: the ID's input
// rule, the refusals before any request, the chain from the proof to the
// restart (by password and by a loosely typed recovery key) with its texts,
// what the recovery leaves in place for the next start, and the reconnect
// mode, which changes nothing but the token.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/EstadoBackupTeste.h"
#include "support/ServidorBackupTeste.h"

#include "backup/ArquivoBackup.h"
#include "backup/ChaveRecuperacao.h"
#include "backup/ChavesBackup.h"
#include "backup/EstadoBackup.h"
#include "backup/RecuperacaoDialog.h"
#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "server/CofreToken.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

#include <ctime>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

// Makes the shared keyring, and is the right answer wherever a test types it.
const QString kSenha = QStringLiteral("senha do consultório");

// Finds a button by its exact text, or gives null if none has it. The texts used here must
// therefore follow the dialog's: "Recuperar" in one mode, "Reconectar" in the other.
QPushButton* botao(QWidget* w, const QString& texto)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

// The dialog's status line, found by object name because its text changes at each step.
QLabel* situacao(QWidget* w)
{
    return w->findChild<QLabel*>(QStringLiteral("situacao"));
}

} // namespace

class TesteRecuperacaoDialog : public QObject {
    Q_OBJECT

    ServidorBackupTeste* servidor = nullptr;
    BackupNuvem::ChaveiroNovo novo;
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Pins local time to three hours behind UTC, which the date expected in
        // recuperaERestaura() relies on. tzset() makes the C library take up the changed variable.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        // Boxes are recorded and answered by the test from here on; a real one would hold click()
        // until somebody closed it.
        Caixa::ativarModoTeste();
        CofreToken::definirPrazoJobMs(5000);
        QString erro;
        QVERIFY2(BackupNuvem::criarChaveiro(kSenha, &novo, &erro), qPrintable(erro));
        // Where a restart would start the program again.
        const QString script = dir.filePath(QStringLiteral("orvela.AppImage"));
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // Appends its arguments to inicios, so the mere existence of that file shows that a
        // restart took place.
        s.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(dir.filePath(QStringLiteral("inicios"))).toUtf8());
        // Closed before it can be run: the text may still sit in the buffer, and Linux does not
        // execute a file that is open for writing.
        s.close();
        QVERIFY(s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The restart starts the program named here, so it runs the script and not this test
        // again.
        qputenv("APPIMAGE", script.toUtf8());
    }

    void init()
    {
        QVERIFY(EstadoBackupTeste::prepararBanco(QString()));
        servidor = new ServidorBackupTeste(this);
        QVERIFY(servidor->ligar());
        // Both halves come from the same keyring. The recovery data lets the proof through, and
        // the keyring leads to the data key that the backup in recuperaERestaura() is encrypted
        // with.
        servidor->chaveiros.insert(1, novo.chaveiro);
        servidor->recuperacao = novo.recuperacao;
        // Called for its effect: it drops the boxes an earlier test left, so the exact comparisons
        // start from an empty list.
        Caixa::mostradas();
    }

    void cleanup() { delete servidor; }

    void campos()
    {
        RecuperacaoDialog d(false);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Já possuo um ID"));
        auto* id = d.findChild<QLineEdit*>(QStringLiteral("idSistema"));
        // Focus arrives only once the window is active, which takes a few turns of the event loop.
        QTRY_COMPARE(QApplication::focusWidget(), id);
        // Typed key by key so that the field's input rule runs. The hyphen, the space and the dot
        // are dropped, and the text is full at 12 characters, so the three 9s at the end are lost.
        // The case is kept as typed.
        QTest::keyClicks(id, QStringLiteral("ab-cd 12.345678999"));
        QCOMPARE(id->text(), QStringLiteral("abcd12345678"));
        auto* segredo = d.findChild<QLineEdit*>(QStringLiteral("segredo"));
        QCOMPARE(segredo->echoMode(), QLineEdit::Password);
        // The second radio button selects the recovery key, which is shown as it is typed where
        // the password is hidden.
        d.findChildren<QRadioButton*>().at(1)->setChecked(true);
        QCOMPARE(segredo->echoMode(), QLineEdit::Normal);
        QVERIFY(!segredo->placeholderText().isEmpty());
    }

    void recusasAntesDoServidor_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("segredo");
        QTest::addColumn<QString>("aviso");
        // One character short of the 12 that an ID needs, with a good password, so only the length
        // can be at fault.
        QTest::newRow("11 letras") << "ABCD1234567" << kSenha << "O ID Sistema tem 12 letras ou números.";
        QTest::newRow("sem segredo") << "ABCD12345678" << QString()
                                     << "Informe a senha de backup ou a chave de recuperação.";
    }

    void recusasAntesDoServidor()
    {
        QFETCH(QString, id);
        QFETCH(QString, segredo);
        QFETCH(QString, aviso);
        RecuperacaoDialog d(false);
        d.findChild<QLineEdit*>(QStringLiteral("idSistema"))->setText(id);
        d.findChild<QLineEdit*>(QStringLiteral("segredo"))->setText(segredo);
        // The check runs inside click(), so the box is already recorded on the next line and no
        // wait is needed.
        botao(&d, QStringLiteral("Recuperar"))->click();
        QCOMPARE(caixasVistas(), QStringList { QStringLiteral("Já possuo um ID | ") + aviso });
        QVERIFY(servidor->pedidos().isEmpty());
    }

    void erroFicaEmVermelhoEPermiteTentarDeNovo()
    {
        RecuperacaoDialog d(false);
        d.findChild<QLineEdit*>(QStringLiteral("idSistema"))->setText(QStringLiteral("abcd12345678"));
        // Nothing is wrong with the form of this password, so the attempt goes all the way to the
        // server before it fails.
        d.findChild<QLineEdit*>(QStringLiteral("segredo"))->setText(QStringLiteral("outra senha qualquer"));
        QPushButton* recuperar = botao(&d, QStringLiteral("Recuperar"));
        recuperar->click();
        // No event has run since the click, so no answer can have arrived: the text and the
        // disabled button must come from the click itself. The button also keeps a second attempt
        // from starting beside the first.
        QCOMPARE(situacao(&d)->text(), QStringLiteral("Conferindo com o servidor..."));
        QVERIFY(!recuperar->isEnabled());
        // The button coming back is the sign that the attempt is over.
        QTRY_VERIFY_WITH_TIMEOUT(recuperar->isEnabled(), 20000);
        QVERIFY(situacao(&d)->styleSheet().contains(QStringLiteral("#C0392B")));
        QVERIFY(!situacao(&d)->text().isEmpty());
    }

    // The server has no versions here. The recovery itself works, so the text is a plain notice
    // without the red of an error, and the button stays disabled because there is nothing to try
    // again.
    void semBackupsNaCorNormal()
    {
        // A name with markup in it: the status line has to show the tags as text and not render
        // them.
        servidor->nomeConsultorio = QStringLiteral("<b>Clínica</b>");
        RecuperacaoDialog d(false);
        d.findChild<QLineEdit*>(QStringLiteral("idSistema"))->setText(QStringLiteral("ABCD12345678"));
        d.findChild<QLineEdit*>(QStringLiteral("segredo"))->setText(kSenha);
        botao(&d, QStringLiteral("Recuperar"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(situacao(&d)->text().startsWith(QStringLiteral("Este consultório")), 20000);
        QCOMPARE(situacao(&d)->textFormat(), Qt::PlainText);
        QVERIFY(situacao(&d)->styleSheet().isEmpty());
        QVERIFY(!botao(&d, QStringLiteral("Recuperar"))->isEnabled());
        QVERIFY(!botao(&d, QStringLiteral("Restaurar o backup escolhido"))->isVisible());
    }

    void reconecta()
    {
        // The vault reads and writes the registration row, as the program
        // sets it up: the row is where a new token is handed over.
        QVERIFY(EstadoBackupTeste::guardarTokenNoBanco(QStringLiteral("tok-teste")));
        // The name is a marker that must come through the reconnect unchanged.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET id_sistema = 'ABCD12345678', nome = 'Ana Souza'")));
        RecuperacaoDialog d(true);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Reconectar este computador"));
        auto* id = d.findChild<QLineEdit*>(QStringLiteral("idSistema"));
        QCOMPARE(id->text(), QStringLiteral("ABCD12345678"));
        // A reconnect is for the ID in the row, so it is filled in and cannot be edited, and the
        // focus goes to the secret.
        QVERIFY(id->isReadOnly());
        auto* segredo = d.findChild<QLineEdit*>(QStringLiteral("segredo"));
        QTRY_COMPARE(QApplication::focusWidget(), segredo);
        segredo->setText(kSenha);
        botao(&d, QStringLiteral("Reconectar"))->click();
        // result() stays at Rejected until the dialog accepts itself. If that never happens, the
        // status line gives the reason in the failure message.
        QTRY_VERIFY2_WITH_TIMEOUT(d.result() == QDialog::Accepted, qPrintable(situacao(&d)->text()), 20000);
        QCOMPARE(caixasVistas(),
            QStringList { QStringLiteral("Reconectar este computador | Pronto! Este computador voltou a ter acesso "
                                         "ao consultório.\n\nO outro computador perdeu o acesso.") });
        QCOMPARE(tokenApi(), servidor->tokenRecuperado);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro")).toString(),
            QStringLiteral("Ana Souza"));
        // Nothing else was asked of the server: no versions, no download.
        QVERIFY(servidor->pedidosPara(ServidorBackupTeste::kVersoes).isEmpty());
    }

    // Last: the restart ends every event loop of this process.
    void recuperaERestaura_data()
    {
        QTest::addColumn<bool>("porSenha");
        QTest::newRow("senha") << true;
        QTest::newRow("chave digitada solta") << false;
    }

    void recuperaERestaura()
    {
        QFETCH(bool, porSenha);
        // The backup of another computer's practice.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET nome = 'Ana Souza', token_api = 'tok-velho'")));
        const QString origem = QDir::temp().filePath(QStringLiteral("outro.db"));
        // VACUUM INTO refuses a target that already has content, and the second row of the table
        // would find the first one's file here.
        QFile::remove(origem);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("VACUUM INTO '%1'").arg(origem)));
        QVERIFY(BackupNuvem::cifrarArquivo(origem, origem + QStringLiteral(".bin"), novo.chaveDados));
        QFile f(origem + QStringLiteral(".bin"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        servidor->versoes.append({ 1, 1, f.readAll() });
        // 02:30 UTC on the 26th is 23h30 on the 25th in the time zone set above, so a date shown
        // without conversion would be off by a day.
        servidor->versoes.last().criadoEm = QDateTime::fromString(QStringLiteral("2026-12-26T02:30:00.000Z"), Qt::ISODateWithMs);
        // The live database starts over with no name in its row; the last check depends on that.
        QVERIFY(EstadoBackupTeste::prepararBanco(QString()));
        // The script's file is the signal for the restart, so one left by the row before would end
        // the wait too early.
        QFile::remove(dir.filePath(QStringLiteral("inicios")));

        RecuperacaoDialog d(false);
        d.show();
        d.findChild<QLineEdit*>(QStringLiteral("idSistema"))->setText(QStringLiteral("abcd12345678"));
        QString segredo = kSenha;
        if (!porSenha) {
            d.findChildren<QRadioButton*>().at(1)->setChecked(true);
            segredo = BackupNuvem::codificarChaveRecuperacao(novo.chaveRecuperacao).toLower().replace(
                QLatin1Char('-'), QLatin1Char(' '));
        }
        d.findChild<QLineEdit*>(QStringLiteral("segredo"))->setText(segredo);
        botao(&d, QStringLiteral("Recuperar"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(botao(&d, QStringLiteral("Restaurar o backup escolhido"))->isVisible(), 20000);
        auto* escolha = d.findChild<QComboBox*>();
        QCOMPARE(escolha->count(), 1);
        // Sizes below 2048 bytes show as 1 KB, larger ones in whole KB rounded down: 5000 >> 10
        // gives 4.
        QCOMPARE(escolha->itemText(0), QStringLiteral("25/12/2026 às 23h30  ·  %1 KB  ·  a mais recente")
                                           .arg(servidor->versoes.first().corpo.size() < 2048
                                                   ? 1
                                                   : servidor->versoes.first().corpo.size() >> 10));
        QVERIFY(!botao(&d, QStringLiteral("Recuperar"))->isEnabled());

        // "No" changes nothing.
        Caixa::responder(QMessageBox::No);
        botao(&d, QStringLiteral("Restaurar o backup escolhido"))->click();
        QCOMPARE(caixasVistas().size(), 1);
        // The keyring is not even asked for until the user has agreed.
        QCOMPARE(servidor->pedidosPara(ServidorBackupTeste::kChaveiro).size(), 0);

        // The answer has to be in place before the click, because the question is asked inside it.
        Caixa::responder(QMessageBox::Yes);
        botao(&d, QStringLiteral("Restaurar o backup escolhido"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath(QStringLiteral("inicios"))), 30000);
        const QStringList vistas = caixasVistas();
        QVERIFY(!vistas.isEmpty());
        QVERIFY(vistas.last().startsWith(QStringLiteral("Já possuo um ID | Backup pronto para restaurar.")));
        QVERIFY(BackupNuvem::reiniciando());
        const QString alvo = DbLocal::caminhoBanco() + QStringLiteral(".restaurar");
        QCOMPARE(BancoTeste::ler(alvo, QStringLiteral("SELECT nome FROM meu_cadastro")).toString(), QStringLiteral("Ana Souza"));
        // The backup itself carried tok-velho. The prepared copy must hold the recovered token, or
        // the program would start with one the server no longer takes.
        QCOMPARE(BancoTeste::ler(alvo, QStringLiteral("SELECT token_api FROM meu_cadastro")).toString(),
            servidor->tokenRecuperado);
        // The encrypted download is only a step on the way and has to be gone by the time the
        // program restarts.
        QVERIFY(!QFileInfo::exists(QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QStringLiteral("/.backup-baixado.bin")));
        // The live database was never written.
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro")).toString().isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteRecuperacaoDialog)
#include "tst_recuperacaodialog.moc"
