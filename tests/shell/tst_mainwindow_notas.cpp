// The window's part in the invoice e-mails: the notes left queued at the last
// close are resumed after the start, and each final outcome shows in the
// status bar.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/NotaDanfseTeste.h"
#include "support/ServidorApiTeste.h"

#include "nfse/NfseFilaEmail.h"
#include "server/SessaoEstado.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QStatusBar>

class TesteMainWindowNotas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notaNaFilaRetomadaEAvisoNaBarra()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Sessao::detalhe::zerar();
        ServidorApiTeste::usarToken(QString()); // the relay refuses at once: a final outcome
        const int id = NotaDanfseTeste::nota(
            NotaDanfseTeste::paciente(QStringLiteral("Maria"), QStringLiteral("maria@exemplo.com.br")),
            NotaDanfseTeste::guardado(NotaDanfseTeste::xml()));
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_notas SET email_situacao = 'fila' WHERE id = ?"), { id }));
        MainWindow::intervalos().emailsNotasMs = 300;
        MainWindow janela;
        MainWindow::intervalos() = MainWindow::Intervalos();
        QVERIFY(!Nfse::FilaEmail::instancia()->contem(id));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return janela.statusBar()->currentMessage().startsWith(
                    QStringLiteral("📧 Nota fiscal nº 123 não enviada por e-mail: "));
            },
            10000));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT email_situacao FROM nfse_notas WHERE id = ?"), { id })
                     .toString(),
            QStringLiteral("falhou"));
    }
};

ORVELA_TESTE_MAIN(TesteMainWindowNotas)
#include "tst_mainwindow_notas.moc"
