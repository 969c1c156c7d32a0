#include "support/AmbienteTeste.h"
#include "support/TerminaisTeste.h"

#include "server/Atualizador.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using DolvekVersao::Configuracao;

namespace {

// A folder that stands for the program folder.
struct PastaPrograma {
    // Removed from disk with the struct, so a data row starts from an empty folder and leaves
    // nothing for the next.
    QTemporaryDir dir;

    // `pasta` has to be set here: with an empty configuration the program folder is the test
    // executable's own, as pastaPadrao() checks. `nome` turns up again in the text semTerminal()
    // expects.
    Configuracao configuracao() const
    {
        Configuracao c;
        c.programa = QStringLiteral("orvela-kiv");
        c.nome = QStringLiteral("Orvela");
        c.versao = QStringLiteral("0.3.0");
        c.pasta = dir.path();
        return c;
    }
    QString caminho(const QString& relativo) const { return dir.path() + QLatin1Char('/') + relativo; }

    // A null `conteudo` leaves the path absent; "/" makes it a folder holding a file.
    void escrever(const QString& relativo, const QString& conteudo) const
    {
        // Null and empty differ: QString() creates nothing, while "" goes on to create a file of
        // zero bytes.
        if (conteudo.isNull())
            return;
        const QString alvo = caminho(relativo);
        if (conteudo == QLatin1String("/")) {
            QDir().mkpath(alvo);
            // Calls itself once with plain content, which takes the file branch below. The file
            // inside keeps the folder from being empty, so it can't simply be replaced by a file.
            escrever(relativo + QStringLiteral("/dentro"), QStringLiteral("x"));
            return;
        }
        QDir().mkpath(QFileInfo(alvo).absolutePath());
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo.toUtf8());
        // Closing first puts the content on disk before the permissions change.
        f.close();
        // Leaves out the execute bits on purpose of the swap test: when troca() finds them on the
        // installed file, they can't have come from here.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
    }
    // The same notation back: null when absent, "/" for a folder.
    QString ler(const QString& relativo) const
    {
        // The folder check comes first because a folder can't be opened as a file and would
        // otherwise read as absent.
        const QFileInfo info(caminho(relativo));
        if (info.isDir())
            return QStringLiteral("/");
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }
};

// Paths relative to the program folder. The current and the previous updater share one folder; the
// waiting one has a folder of its own, whose disappearance tells that it was dealt with.
const QString kAtual = QStringLiteral("instalador/instalador");
const QString kAnterior = QStringLiteral("instalador/instalador-anterior");
const QString kNovo = QStringLiteral("instalador-novo/instalador");

} // namespace

class TesteAtualizador : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so the counts of
    // boxes below concern a single row.
    void init() { Caixa::limpar(); }

    // The first terminal of the fixed list that is installed and starts runs
    // the updater from its own folder, with that terminal's option.
    void terminal_data()
    {
        QTest::addColumn<QStringList>("instalados");
        QTest::addColumn<QStringList>("quebrados");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QStringList>("opcoes");

        // xterm is installed first yet x-terminal-emulator is expected: the order of the list
        // decides, not the order of installation.
        QTest::newRow("first of the list")
            << QStringList { QStringLiteral("xterm"), QStringLiteral("x-terminal-emulator") } << QStringList()
            << QStringLiteral("x-terminal-emulator") << QStringList { QStringLiteral("-e") };
        QTest::newRow("gnome") << QStringList { QStringLiteral("gnome-terminal"), QStringLiteral("xterm") }
                               << QStringList() << QStringLiteral("gnome-terminal")
                               << QStringList { QStringLiteral("--") };
        QTest::newRow("xfce") << QStringList { QStringLiteral("xfce4-terminal") } << QStringList()
                              << QStringLiteral("xfce4-terminal") << QStringList { QStringLiteral("-x") };
        // With no option expected, the arguments come down to the updater's path alone.
        QTest::newRow("kitty takes only the path")
            << QStringList { QStringLiteral("kitty"), QStringLiteral("alacritty"), QStringLiteral("xterm") }
            << QStringList() << QStringLiteral("kitty") << QStringList();
        QTest::newRow("only xterm") << QStringList { QStringLiteral("xterm") } << QStringList()
                                    << QStringLiteral("xterm") << QStringList { QStringLiteral("-e") };
        // Both broken terminals must be passed over without a box, and must not appear among the
        // terminals called.
        QTest::newRow("found but broken is skipped")
            << QStringList { QStringLiteral("lxterminal") }
            << QStringList { QStringLiteral("x-terminal-emulator"), QStringLiteral("konsole") }
            << QStringLiteral("lxterminal") << QStringList { QStringLiteral("-e") };
    }
    void terminal()
    {
        QFETCH(QStringList, instalados);
        QFETCH(QStringList, quebrados);
        QFETCH(QString, esperado);
        QFETCH(QStringList, opcoes);

        PastaPrograma programa;
        programa.escrever(kAtual, QStringLiteral("#!/bin/sh\n"));
        TerminaisTeste terminais;
        for (const QString& t : instalados)
            terminais.instalar(t);
        for (const QString& t : quebrados)
            terminais.instalarQuebrado(t);

        QVERIFY(DolvekVersao::abrirAtualizador(nullptr, programa.configuracao()));
        QString pasta;
        QStringList argumentos;
        QVERIFY(terminais.esperarChamada(esperado, &pasta, &argumentos));
        // The working folder is compared in canonical form, with symbolic links resolved, because
        // the temporary folder may itself be reached through a link. The path argument below is
        // only cleaned as text, so it keeps any link.
        QCOMPARE(pasta, QFileInfo(programa.caminho(QStringLiteral("instalador"))).canonicalFilePath());
        // For gnome-terminal this is "--" followed by the path; the option has to come before the
        // command it introduces.
        QCOMPARE(argumentos, opcoes + QStringList { QDir::cleanPath(programa.caminho(kAtual)) });
        QTest::qWait(200); // time for a wrongly started second terminal to show up
        QCOMPARE(terminais.chamados(), QStringList { esperado });
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // The updater exists but the one terminal present fails to start, so the call returns false
    // and the box gives the path to run by hand.
    void semTerminal()
    {
        PastaPrograma programa;
        programa.escrever(kAtual, QStringLiteral("#!/bin/sh\n"));
        TerminaisTeste terminais;
        terminais.instalarQuebrado(QStringLiteral("xterm"));

        QVERIFY(!DolvekVersao::abrirAtualizador(nullptr, programa.configuracao()));
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].icone, QMessageBox::Warning);
        QCOMPARE(caixas[0].titulo, QStringLiteral("Atualizar"));
        QCOMPARE(caixas[0].texto,
            QStringLiteral("Não consegui abrir o atualizador sozinho.\n\nFeche o Orvela e "
                           "rode, num terminal:\n")
                + QDir::cleanPath(programa.caminho(kAtual)));
        QCOMPARE(caixas[0].botoes.size(), 1);
    }

    void semAtualizador()
    {
        PastaPrograma programa;
        TerminaisTeste terminais;
        // A working terminal is present, so the missing updater is the sole reason for the
        // failure, and the empty list of calls at the end shows that no terminal was started for
        // nothing.
        terminais.instalar(QStringLiteral("xterm"));

        QVERIFY(DolvekVersao::caminhoAtualizador(programa.configuracao()).isEmpty());
        QVERIFY(!DolvekVersao::abrirAtualizador(nullptr, programa.configuracao()));
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].titulo, QStringLiteral("Atualizar"));
        QCOMPARE(caixas[0].texto,
            QStringLiteral("Não encontrei o atualizador em:\n") + QDir::cleanPath(programa.dir.path())
                + QStringLiteral("/instalador/\n\nBaixe a versão nova em "
                                 "download.orvelakiv.com.br/baixar/orvela-kiv."));
        QVERIFY(terminais.chamados().isEmpty());
    }

    // The folder, when none is configured, is the running executable's.
    void pastaPadrao()
    {
        QCOMPARE(DolvekVersao::pastaDoPrograma(Configuracao()),
            QDir::cleanPath(QCoreApplication::applicationDirPath()));
    }

    // The first three columns are the files before the swap, the next two the files after it, in
    // the notation of escrever(). `novoFica` tells whether the waiting folder is still there.
    void troca_data()
    {
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QString>("novo");
        QTest::addColumn<QString>("atualDepois");
        QTest::addColumn<QString>("anteriorDepois");
        QTest::addColumn<bool>("novoFica");
        QTest::addColumn<QString>("log"); // a warning expected, or empty

        const QString nada;
        QTest::newRow("nothing waiting") << "v1" << nada << nada << "v1" << nada << false << QString();
        // A waiting file of zero bytes must not replace a working updater; it is left where it is.
        QTest::newRow("empty one waiting") << "v1" << nada << ""
                                           << "v1" << nada << true << QString();
        // Equal content counts as already installed: the waiting folder goes, and the previous
        // copy stays "v1". Swapping anyway would put "v2" in both places and lose the older one.
        QTest::newRow("same one waiting") << "v2"
                                          << "v1"
                                          << "v2"
                                          << "v2"
                                          << "v1" << false << QString();
        QTest::newRow("first installation") << nada << nada << "v2"
                                            << "v2" << nada << false << QString();
        // The contents are two bytes long each, so a comparison by size alone would take "v2" for
        // "v1" and skip the swap. The old "v0" gives way to "v1".
        QTest::newRow("swap of equal size") << "v1"
                                            << "v0"
                                            << "v2"
                                            << "v2"
                                            << "v1" << false << QString();
        // A folder with a file in it occupies the previous copy's path. Since "v1" can't be kept,
        // it stays installed and "v2" goes on waiting.
        QTest::newRow("previous cannot be kept")
            << "v1"
            << "/"
            << "v2"
            << "v1"
            << "/" << true << QStringLiteral("não consegui guardar o atual; tento na próxima abertura");
    }
    void troca()
    {
        QFETCH(QString, atual);
        QFETCH(QString, anterior);
        QFETCH(QString, novo);
        QFETCH(QString, atualDepois);
        QFETCH(QString, anteriorDepois);
        QFETCH(bool, novoFica);
        QFETCH(QString, log);

        PastaPrograma programa;
        programa.escrever(kAtual, atual);
        programa.escrever(kAnterior, anterior);
        programa.escrever(kNovo, novo);
        // Must be registered before the call. Qt Test fails the row if the warning doesn't come,
        // and escaping makes the text match literally.
        if (!log.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(log)));

        DolvekVersao::trocarInstalador(programa.configuracao());

        QCOMPARE(programa.ler(kAtual), atualDepois);
        QCOMPARE(programa.ler(kAnterior), anteriorDepois);
        QCOMPARE(QFileInfo::exists(programa.caminho(QStringLiteral("instalador-novo"))), novoFica);
        // True for "first installation" and "swap of equal size". In the other rows the current
        // file keeps the plain permissions escrever() gave it, so execute bits can't be asked of
        // it.
        if (atualDepois != atual) {
            const QFileDevice::Permissions p = QFile::permissions(programa.caminho(kAtual));
            QVERIFY(p.testFlag(QFileDevice::ExeOwner) && p.testFlag(QFileDevice::ExeGroup)
                && p.testFlag(QFileDevice::ExeOther) && p.testFlag(QFileDevice::WriteOwner));
            QCOMPARE(DolvekVersao::caminhoAtualizador(programa.configuracao()),
                QDir::cleanPath(programa.caminho(kAtual)));
        }
    }
};

ORVELA_TESTE_MAIN(TesteAtualizador)
#include "tst_versao_atualizador.moc"
