// The settings panel's buttons and the About box with its licence folder.
#include "support/AmbienteTeste.h"
#include "support/DesktopTeste.h"
#include "support/Modal.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "shell/PainelConfiguracoes.h"
#include "shell/SobreDialog.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

namespace {

// The dialog is expected to look for its licence folder beside the running executable, which under
// test is the test program itself. verLicencas() creates this folder and cleanup() removes it, so
// both have to use this one path.
QString pastaLicencasDoTeste()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/licencas");
}

// Builds a new dialog on each call and returns a copy of the heading's text, since the label dies
// with the dialog. anoDoSobre() relies on this: each call shows the clock as it stands at that
// moment.
QString cabecalhoSobre()
{
    SobreDialog sobre;
    return sobre.findChild<QLabel*>(QStringLiteral("cabecalhoSobre"))->text();
}

} // namespace

// Each test builds its own panel or dialog on the stack, but the clock, the recorded message
// boxes, the licence folder and the stored data outlive it. QtTest runs init() and cleanup()
// around each data row too, so rows start from the same state.
class TestePaineisSobre : public QObject {
    Q_OBJECT

private slots:
    // verLicencas() counts recorded boxes exactly, so one left over from an earlier test would
    // spoil its result.
    void init() { Caixa::limpar(); }
    void cleanup()
    {
        // Done here and not at the end of anoDoSobre(), because a failed check returns from the
        // test at once while cleanup() still runs.
        Relogio::liberar();
        // Removing a folder that does not exist counts as success, so tests that never create it
        // need no special case.
        QDir(pastaLicencasDoTeste()).removeRecursively();
        AmbienteTeste::limparDados();
    }

    // Each button emits its own signal once and nothing else; the menu fills
    // two columns row by row.
    void botoesDasConfiguracoes_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("sinal"); // index in the panel's signal list
        QTest::addColumn<int>("linha"); // -1: not in the grid
        QTest::addColumn<int>("coluna");
        QTest::newRow("registration")
            << "Meu Cadastro\nSeus dados, avisos aos pacientes, PIX e backup" << 0 << 0 << 0;
        QTest::newRow("services")
            << "Tipos de atendimento\nSessões e serviços que você oferece, com duração e valor" << 1 << 0
            << 1;
        QTest::newRow("working hours")
            << "Expediente da agenda\nDias e horários de atendimento" << 2 << 1 << 0;
        // Signal 5 sits in row 1, column 1: the signal numbers follow the list of spies in the
        // test below, not the order of the grid.
        QTest::newRow("templates") << "Modelos de documentos\nDeclaração, atestado, recibo, laudo..." << 5
                                   << 1 << 1;
        QTest::newRow("login") << "Login e senha\nTrocar o login e a senha de entrada no sistema" << 3 << 2
                               << 0;
        QTest::newRow("theme") << "Tema\nAlternar entre as cores do sistema" << 4 << 2 << 1;
        // The seventh button stands alone in the last row: counting from 0 it is number 6, which
        // gives row 6 / 2 = 3 and column 0.
        QTest::newRow("about") << "Sobre\nVersão do sistema e licenças" << 6 << 3 << 0;
        QTest::newRow("back home") << "Voltar ao início" << 7 << -1 << -1;
    }
    void botoesDasConfiguracoes()
    {
        QFETCH(QString, texto);
        QFETCH(int, sinal);
        QFETCH(int, linha);
        QFETCH(int, coluna);
        PainelConfiguracoes painel;
        // The order of this list gives the "sinal" column its meaning. A signal inserted in the
        // middle shifts the numbers of the data rows after it.
        QList<QSignalSpy*> espioes = { new QSignalSpy(&painel, &PainelConfiguracoes::pedirMeuCadastro),
            new QSignalSpy(&painel, &PainelConfiguracoes::pedirAtendimentos),
            new QSignalSpy(&painel, &PainelConfiguracoes::pedirCfgAgenda),
            new QSignalSpy(&painel, &PainelConfiguracoes::pedirLoginSenha),
            new QSignalSpy(&painel, &PainelConfiguracoes::pedirTema),
            new QSignalSpy(&painel, &PainelConfiguracoes::pedirModelos),
            new QSignalSpy(&painel, &PainelConfiguracoes::pedirSobre),
            new QSignalSpy(&painel, &PainelConfiguracoes::voltar) };
        QPushButton* botao = Telas::botao(&painel, texto);
        QVERIFY(botao);

        auto* grade = painel.findChild<QGridLayout*>();
        const int indice = grade->indexOf(botao);
        // indexOf() gives -1 for a widget outside the grid, so the "back home" row, with linha -1,
        // passes only if its button is not in the grid.
        QCOMPARE(indice >= 0, linha >= 0);
        if (indice >= 0) {
            int r = -1, c = -1, rs = 0, cs = 0;
            grade->getItemPosition(indice, &r, &c, &rs, &cs);
            // QPoint takes x first, hence column before row on both sides: "login" compares (0, 2)
            // with (0, 2).
            QCOMPARE(QPoint(c, r), QPoint(coluna, linha));
        }

        botao->click();
        // Going through the whole list also catches a button wired to a second signal, not just
        // one that misses its own.
        for (int i = 0; i < espioes.size(); ++i)
            QCOMPARE(espioes.at(i)->count(), i == sinal ? 1 : 0);
        qDeleteAll(espioes);
    }

    void cabecalhoDoSobre_data()
    {
        QTest::addColumn<bool>("comBanco");
        QTest::addColumn<QString>("versaoBanco");
        // The expected number comes from the constant, so a new schema version needs no change
        // here.
        QTest::newRow("database open") << true << QString::number(DbLocal::kVersaoEsquema);
        // Without a database the dialog still opens and shows version 0. This row follows one that
        // opened a database, so it depends on cleanup() in between.
        QTest::newRow("no database") << false << "0";
    }
    void cabecalhoDoSobre()
    {
        QFETCH(bool, comBanco);
        QFETCH(QString, versaoBanco);
        if (comBanco) {
            QString erro;
            QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        }
        SobreDialog sobre;
        QCOMPARE(sobre.windowTitle(), QStringLiteral("Sobre o Orvela"));
        QCOMPARE(sobre.minimumSize(), QSize(560, 520));
        const QString cabecalho = sobre.findChild<QLabel*>(QStringLiteral("cabecalhoSobre"))->text();
        QVERIFY2(cabecalho.contains(QStringLiteral("Versão 0.3.0")), qPrintable(cabecalho));
        QVERIFY2(cabecalho.contains(QStringLiteral("Dolvek")), qPrintable(cabecalho));
        QVERIFY2(cabecalho.contains(QStringLiteral("Versão do banco de dados: ") + versaoBanco),
            qPrintable(cabecalho));

        const QString componentes = sobre.findChild<QTextBrowser*>()->toPlainText();
        // qVersion() is the version of the Qt library loaded at run time, so the check follows
        // whichever Qt the test runs with.
        for (const QString& parte : { QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
                 QStringLiteral("SQLite"), QStringLiteral("libsodium"),
                 QStringLiteral("QR Code generator library"), QStringLiteral("obrigações da LGPL"),
                 QStringLiteral("MinGW-w64"), QStringLiteral("licencas") })
            QVERIFY2(componentes.contains(parte), qPrintable(parte));

        QCOMPARE(Telas::botao(&sobre, QStringLiteral("Sobre o Qt"))->toolTip(),
            QStringLiteral("Informações oficiais do Qt e da licença dele"));
        QCOMPARE(Telas::botao(&sobre, QStringLiteral("Ver licenças"))->toolTip(),
            QStringLiteral("Abre a pasta com os textos completos das licenças"));
    }

    // Each opening reads the date anew, also across a new year.
    void anoDoSobre()
    {
        // Fifteen seconds separate the two fixed moments, yet the year differs. A year kept from
        // the first dialog would fail the second check.
        Relogio::fixar(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 50)));
        QVERIFY(cabecalhoSobre().contains(QStringLiteral("© 2031 Dolvek")));
        Relogio::fixar(QDateTime(QDate(2032, 1, 1), QTime(0, 0, 5)));
        QVERIFY(cabecalhoSobre().contains(QStringLiteral("© 2032 Dolvek")));
    }

    void verLicencas()
    {
        DesktopTeste desktop;
        // Sends file URLs to the test object, so the click is recorded in desktop.pedidos and no
        // file manager opens.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "abrir");
        SobreDialog sobre;
        QVERIFY(QDir().mkpath(pastaLicencasDoTeste()));
        Telas::botao(&sobre, QStringLiteral("Ver licenças"))->click();
        QCOMPARE(desktop.pedidos, QList<QUrl> { QUrl::fromLocalFile(pastaLicencasDoTeste()) });
        QVERIFY(Caixa::mostradas().isEmpty());

        // The same dialog stays open while the folder goes away, so the second click passes only
        // if the folder is looked up at each click.
        QVERIFY(QDir(pastaLicencasDoTeste()).removeRecursively());
        Telas::botao(&sobre, QStringLiteral("Ver licenças"))->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Still the one request from the first click: with the folder missing, the dialog shows a
        // box and asks the desktop for nothing.
        QCOMPARE(desktop.pedidos.size(), qsizetype(1));
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), qsizetype(1));
        QCOMPARE(caixas.first().icone, QMessageBox::Information);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Licenças"));
        QCOMPARE(caixas.first().texto,
            QStringLiteral("A pasta \"licencas\" não foi encontrada junto do programa:\n")
                + pastaLicencasDoTeste());
    }

    void sobreOQtEFechar()
    {
        SobreDialog sobre;
        sobre.show();
        QString titulo;
        // Has to be arranged before the click, because the Qt box is modal and click() does not
        // return until that box is closed.
        aoAbrirModal(
            [&titulo](QWidget* w) {
                titulo = w->windowTitle();
                w->close();
            },
            5000, &sobre);
        Telas::botao(&sobre, QStringLiteral("Sobre o Qt"))->click();
        QCOMPARE(titulo, QStringLiteral("Sobre o Qt"));
        QVERIFY(sobre.isVisible());
        Telas::botao(&sobre, QStringLiteral("Fechar"))->click();
        // The close button ends the dialog as accepted, not as rejected.
        QCOMPARE(sobre.result(), int(QDialog::Accepted));
    }

    // The build puts the full licence texts beside the program.
    void licencasJuntoDoPrograma_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QStringList>("trechos");
        QTest::newRow("LGPL") << "LGPL-3.0.txt"
                              << QStringList { "GNU LESSER GENERAL PUBLIC LICENSE",
                                     "Version 3, 29 June 2007" };
        // The second phrase stands after the licence's last clause, so a text cut short fails even
        // when its title is right.
        QTest::newRow("GPL") << "GPL-3.0.txt"
                             << QStringList { "GNU GENERAL PUBLIC LICENSE", "END OF TERMS AND CONDITIONS" };
        QTest::newRow("libsodium") << "libsodium-ISC.txt" << QStringList { "ISC License", "Frank Denis" };
        QTest::newRow("QR library") << "QR-Code-generator-MIT.txt"
                                    << QStringList { "MIT License", "Project Nayuki" };
        QTest::newRow("SQLite") << "SQLite-dominio-publico.txt" << QStringList { "public domain" };
    }
    void licencasJuntoDoPrograma()
    {
        QFETCH(QString, arquivo);
        QFETCH(QStringList, trechos);
        // The folder is found from the program's own executable, whose path is set at build time,
        // and not through pastaLicencasDoTeste(), whose folder the tests create and delete.
        QFile f(QFileInfo(QStringLiteral(ORVELA_EXECUTAVEL)).absolutePath() + QStringLiteral("/licencas/")
            + arquivo);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QString texto = QString::fromUtf8(f.readAll());
        for (const QString& t : trechos)
            QVERIFY2(texto.contains(t), qPrintable(t));
    }
};

ORVELA_TESTE_MAIN(TestePaineisSobre)
#include "tst_paineis_sobre.moc"
