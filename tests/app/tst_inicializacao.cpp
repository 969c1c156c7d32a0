// The start-up order as the user meets it: the program itself is started, its
// message boxes are answered automatically and read from its error output,
// and its exit code is checked.
#include "support/AmbienteTeste.h"
#include "support/BancoAntigo.h"
#include "support/BancoTeste.h"

#include "app/InstanciaUnica.h"
#include "db/DbLocal.h"
#include "records/Documentos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pair typed by default. With no login stored, the first start creates it from these, so later
// starts in the same test must type them again to get in.
const QString kLogin = QStringLiteral("clinica");
const QString kSenha = QStringLiteral("s3nha forte");
// "nobody": root may write any file, so cases about rights run as this user.
constexpr uid_t kSemPrivilegio = 65534;

// The program in this test's isolated world, with its boxes answered and its
// login typed as `login` / `senha` (an empty login cancels it).
void preparar(QProcess& p, const QString& login = kLogin, const QString& senha = kSenha)
{
    // Starting from this process's own environment lets the program find the same data folder as
    // the test, so DbLocal::caminhoBanco() names one file for both. Call this before start(),
    // which is when QProcess takes its environment and program; a case may still replace either in
    // between.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ORVELA_CAIXAS_AUTOMATICAS"), QStringLiteral("1"));
    ambiente.insert(QStringLiteral("ORVELA_LOGIN_AUTOMATICO"), login);
    ambiente.insert(QStringLiteral("ORVELA_SENHA_AUTOMATICA"), senha);
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(ambiente);
    p.setProgram(QStringLiteral(ORVELA_EXECUTAVEL));
}

// How a run ended: codigo is the exit code, -1 when the program did not finish in time or did not
// start, and -2 when it crashed. No case expects a negative code, so both fail the comparison.
struct Fim {
    int codigo = -1;
    QString saida;
};

// Waits for a started program to end by itself.
Fim esperarOFim(QProcess& p)
{
    Fim f;
    // A program that sits waiting, for instance on its open main window, is killed after 30
    // seconds and its output dropped, so saida stays empty.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return f;
    }
    f.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    f.saida = QString::fromUtf8(p.readAllStandardError());
    return f;
}

// For starts expected to end by themselves, such as a refusal or a cancelled login. One that
// reaches the main window would use up the whole wait and give -1.
Fim rodarAteOFim(const QString& login = kLogin, const QString& senha = kSenha)
{
    QProcess p;
    preparar(p, login, senha);
    p.start();
    return esperarOFim(p);
}

// True once the running copy answers on its socket: its main window is up.
bool janelaNoAr(QProcess& p)
{
    // The socket name is the same for every copy on this data folder, so the answer does not tell
    // which one gave it. With two copies running, end the first before asking about the second.
    if (!p.waitForStarted(10000))
        return false;
    QElapsedTimer t;
    t.start();
    // Stops early when the program ends, so a start that fails does not cost the full 20 seconds.
    while (t.elapsed() < 20000 && p.state() == QProcess::Running) {
        QLocalSocket s;
        s.connectToServer(InstanciaUnica::nomeServidor());
        if (s.waitForConnected(200))
            return true;
        // Besides pausing, this runs the event loop, through which p.state() learns that the
        // program has ended.
        QTest::qWait(100);
    }
    return false;
}

// Asks the program to end and kills it if it has not done so in 10 seconds. Cases call this before
// their checks, because a failed QVERIFY returns at once and would skip it; the output can still
// be read afterwards.
void encerrar(QProcess& p)
{
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
}

// Gives `caminho` to the unprivileged user the program runs as below.
bool darAoUsuario(const QString& caminho, int modo)
{
    // Changing the owner needs root. True only when both the owner and the mode were set.
    return ::chown(QFile::encodeName(caminho).constData(), kSemPrivilegio, kSemPrivilegio) == 0
        && ::chmod(QFile::encodeName(caminho).constData(), mode_t(modo)) == 0;
}

// Keeps only the permission bits, so 0100444 from stat compares as 0444; -1, which no mode equals,
// when the file cannot be read.
int modoDe(const QString& caminho)
{
    struct stat st { };
    return ::stat(QFile::encodeName(caminho).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The line the program writes for an answered box. Callers look for it with contains(), so texto
// may be just the beginning of the message when the rest varies.
QString caixa(const QString& titulo, const QString& texto)
{
    return QStringLiteral("[Caixa] ") + titulo + QStringLiteral(" | ") + texto;
}

} // namespace

// The cases prepare files on disk, start the real program and judge it by its exit code, its error
// output and the files it leaves. It is another process, so nothing set in this one's memory
// reaches it; only files, arguments and the environment do.
class TesteInicializacao : public QObject {
    Q_OBJECT

private slots:
    // Runs after every case and every data row, failed ones included, so that a stored login or a
    // planted file does not reach the next start.
    void cleanup() { AmbienteTeste::limparDados(); }

    void loginCriadoNaPrimeiraVezEPedidoDepois()
    {
        QProcess primeira;
        preparar(primeira);
        primeira.start();
        const bool noAr = janelaNoAr(primeira);
        encerrar(primeira);
        QVERIFY2(noAr, primeira.readAllStandardError().constData());

        const QString banco = DbLocal::caminhoBanco();
        const QString hash
            = BancoTeste::ler(banco, QStringLiteral("SELECT senha_hash FROM cfg_seguranca WHERE id = 1"))
                  .toString();
        // The prefix pins the algorithm and its cost: Argon2id with 65536 KiB of memory, 2 passes
        // and 1 lane. The salt and digest after it are left out of the comparison. A change of
        // cost in the program has to be made here too.
        QVERIFY2(hash.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(hash));
        QCOMPARE(
            BancoTeste::ler(banco, QStringLiteral("SELECT login FROM cfg_seguranca WHERE id = 1")).toString(),
            kLogin);

        // A later start asks for the stored pair: a wrong one ends the program.
        const Fim errada = rodarAteOFim(kLogin, QStringLiteral("senha-errada-77"));
        // A refused login is an ordinary end with code 0; code 1 is what the cases below expect
        // when the program cannot start.
        QCOMPARE(errada.codigo, 0);
        QVERIFY2(errada.saida.contains(caixa(QStringLiteral("Não foi possível entrar"),
                     QStringLiteral("Login ou senha incorretos."))),
            qPrintable(errada.saida));
        // The typed password must not show up in the output, not even a wrong one.
        QVERIFY(!errada.saida.contains(QStringLiteral("senha-errada-77")));

        const Fim cancelado = rodarAteOFim(QString(), QString());
        QCOMPARE(cancelado.codigo, 0);
        QVERIFY2(!cancelado.saida.contains(QStringLiteral("[Caixa]")), qPrintable(cancelado.saida));
    }

    void segundaCopiaAvisaESaiComZero()
    {
        QProcess primeira;
        preparar(primeira);
        primeira.start();
        const bool noAr = janelaNoAr(primeira);
        // Ended here only if it never came up, since the check below then leaves the test.
        // Otherwise it must keep running, or the second copy would find the folder free.
        if (!noAr)
            encerrar(primeira);
        QVERIFY2(noAr, primeira.readAllStandardError().constData());

        // What the second copy must not touch.
        const QString aberto = Documentos::pastaTemporaria() + QStringLiteral("/aberto.pdf");
        QVERIFY(QDir().mkpath(Documentos::pastaTemporaria()));
        QVERIFY(BancoTeste::escreverLixo(aberto, "pdf"));
        // Taken once the first copy is up, so that its own start-up writes are not put down to the
        // second.
        const QDateTime alterado = QFileInfo(DbLocal::caminhoBanco()).lastModified();
        // The copy a send of the first one would be making now.
        const QString copiaDoEnvio
            = QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QStringLiteral("/.backup-copia.db");
        QVERIFY(BancoTeste::escreverLixo(copiaDoEnvio, "cópia em andamento"));

        const Fim segunda = rodarAteOFim();
        encerrar(primeira);
        QCOMPARE(segunda.codigo, 0);
        QVERIFY2(
            segunda.saida.contains(caixa(QStringLiteral("Orvela"),
                QStringLiteral("O Orvela já está aberto neste computador.\n\nUse a janela que já está aberta "
                               "(se não estiver à vista, procure-a na barra de tarefas)."))),
            qPrintable(segunda.saida));
        QVERIFY(QFile::exists(aberto));
        // A start removes such a leftover copy, as the next case shows, but a second copy must
        // give up before that step: the file may belong to a send still running.
        QVERIFY(QFile::exists(copiaDoEnvio));
        QCOMPARE(QFileInfo(DbLocal::caminhoBanco()).lastModified(), alterado);
    }

    // A send to the cloud backup cut short leaves the whole practice in a
    // plain copy: the next start removes it, with its journal and log files.
    void copiaDeixadaPorUmEnvioSai()
    {
        const QString copia
            = QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QStringLiteral("/.backup-copia.db");
        const QStringList deixados { copia, copia + QStringLiteral("-journal"),
            copia + QStringLiteral("-wal"), copia + QStringLiteral("-shm") };
        for (const QString& arquivo : deixados)
            QVERIFY(BancoTeste::escreverLixo(arquivo, "dados do consultório"));
        // The empty login makes the program end by itself. The files must be gone even though
        // nobody got in.
        const Fim f = rodarAteOFim(QString(), QString());
        QCOMPARE(f.codigo, 0);
        for (const QString& arquivo : deixados)
            QVERIFY2(!QFileInfo::exists(arquivo), qPrintable(arquivo));
    }

    void reinicioEsperaACopiaAnteriorTerminar()
    {
        QProcess anterior;
        preparar(anterior);
        anterior.start();
        QVERIFY(janelaNoAr(anterior));

        QProcess nova;
        preparar(nova);
        // With this argument a start waits for the folder to be released instead of showing the
        // "already open" box and ending.
        nova.setArguments({ QStringLiteral("--reiniciando") });
        nova.start();
        QVERIFY(nova.waitForStarted(10000));
        // It says so once a normal start would have given up.
        QByteArray saida;
        // Each read empties the process's buffer, so the pieces are gathered in saida; the message
        // may arrive split over several reads.
        const auto disse = [&] {
            saida += nova.readAllStandardError();
            return saida.contains("[InstanciaUnica] a cópia anterior ainda está aberta");
        };
        // The wait also ends if the new copy stops, and the second condition then makes it a
        // failure: having spoken is not enough, it must still be running.
        const bool esperou
            = QTest::qWaitFor([&] { return disse() || nova.state() != QProcess::Running; }, 20000)
            && nova.state() == QProcess::Running;
        // The previous copy has to go first, both to release the folder and because its socket
        // would otherwise answer for the new one.
        encerrar(anterior);
        const bool noAr = janelaNoAr(nova);
        encerrar(nova);
        QVERIFY2(esperou, saida.constData());
        QVERIFY(noAr);
        QVERIFY(!(saida + nova.readAllStandardError()).contains("[Caixa]"));
    }

    void pastaSemTravaSaiComUm()
    {
        // The database folder's name is taken by a file: no lock file can be made.
        QVERIFY(QDir().mkpath(AmbienteTeste::pastaDados()));
        // Taken by a plain file, the name db cannot become a folder, whatever rights the test runs
        // with; root would get past a mere change of mode.
        QVERIFY(BancoTeste::escreverLixo(AmbienteTeste::pastaDados() + QStringLiteral("/db"), "arquivo"));
        const Fim f = rodarAteOFim();
        QCOMPARE(f.codigo, 1);
        QVERIFY2(f.saida.contains(caixa(QStringLiteral("Orvela"),
                     QStringLiteral("Não foi possível criar o arquivo de trava na pasta do "
                                    "banco de dados:\n"))),
            qPrintable(f.saida));
    }

    void bancoDeVersaoMaisNovaSaiComUm()
    {
        QString erro;
        // The schema is the current one and only user_version is raised afterwards, so the number
        // alone must cause the refusal. The 20 here and the v19 in the message follow
        // kVersaoEsquema: when the schema version goes up, both have to move with it.
        QVERIFY2(BancoAntigo::criar(DbLocal::caminhoBanco(), DbLocal::kVersaoEsquema, {}, &erro),
            qPrintable(erro));
        QVERIFY(
            BancoAntigo::executar(DbLocal::caminhoBanco(), { QStringLiteral("PRAGMA user_version = 20") }));

        const Fim f = rodarAteOFim();
        QCOMPARE(f.codigo, 1);
        QVERIFY2(f.saida.contains(caixa(QStringLiteral("Erro ao abrir banco de dados"),
                     QStringLiteral("Não foi possível abrir/criar o banco de dados:\nEste banco "
                                    "de dados é de uma versão mais nova do Orvela (banco v20, "
                                    "sistema v19)."))),
            qPrintable(f.saida));
        // The refusal leaves the version as it was, so the newer program can still open the file.
        QCOMPARE(BancoTeste::ler(DbLocal::caminhoBanco(), QStringLiteral("PRAGMA user_version")).toInt(), 20);
    }

    void restauracaoPendente_data()
    {
        QTest::addColumn<bool>("danificado");
        QTest::addColumn<QString>("caixaEsperada");
        // The name in meu_cadastro tells which database is in use after the start: "atual" for the
        // one already there, "restaurado" for the pending one.
        QTest::addColumn<QString>("cadastroDepois");
        QTest::newRow("falha: aviso e segue com o banco atual")
            << true
            << caixa(QStringLiteral("Restauração do backup"),
                   QStringLiteral("O backup restaurado não pôde ser usado"))
            << "atual";
        QTest::newRow("sucesso: aviso com a frase do login")
            << false
            << caixa(QStringLiteral("Restauração do backup"),
                   QStringLiteral(
                       "Backup restaurado com sucesso.\n\nO banco que estava em uso foi guardado em:\n"))
            << "restaurado";
    }

    void restauracaoPendente()
    {
        QFETCH(bool, danificado);
        QFETCH(QString, caixaEsperada);
        QFETCH(QString, cadastroDepois);

        const QString banco = DbLocal::caminhoBanco();
        // The pending restore is found by its name alone: the live database's path with .restaurar
        // added.
        const QString pendente = banco + QStringLiteral(".restaurar");
        QVERIFY(BancoAntigo::criar(banco, DbLocal::kVersaoEsquema,
            { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('atual')") }));
        // 4096 bytes of "x" have no SQLite header, so this file cannot be read as a database.
        if (danificado)
            QVERIFY(BancoTeste::escreverLixo(pendente, QByteArray(4096, 'x')));
        else
            QVERIFY(BancoAntigo::criar(pendente, DbLocal::kVersaoEsquema,
                { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('restaurado')") }));

        QProcess p;
        preparar(p);
        p.start();
        const bool noAr = janelaNoAr(p);
        encerrar(p);
        const QString saida = QString::fromUtf8(p.readAllStandardError());
        // The window must come up in both rows: a restore that fails costs a warning, not the
        // start.
        QVERIFY2(noAr, qPrintable(saida));
        QVERIFY2(saida.contains(caixaEsperada), qPrintable(saida));
        QCOMPARE(
            saida.contains(QStringLiteral("Para entrar, use o login e a senha do sistema do consultório")),
            !danificado);
        // Exactly one box, so the login sentence checked above is part of the success message and
        // not a second box.
        QCOMPARE(saida.count(QStringLiteral("[Caixa]")), 1);
        QCOMPARE(BancoTeste::ler(banco, QStringLiteral("SELECT nome FROM meu_cadastro")).toString(),
            cadastroDepois);
    }

    // A database this user cannot write is refused at start, named with the
    // reason, and left with its mode and bytes.
    void bancoSemGravacao_data()
    {
        QTest::addColumn<bool>("doUsuario");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("motivo");
        // In the first row the user owns the file but its mode forbids writing; in the second the
        // mode lets the owner write, but the owner is root. Each must get its own reason.
        QTest::newRow("somente leitura") << true << 0444 << "o arquivo está marcado como somente leitura";
        QTest::newRow("de outro usuário") << false << 0644 << "o arquivo pertence a outro usuário (root)";
    }
    void bancoSemGravacao()
    {
        QFETCH(bool, doUsuario);
        QFETCH(int, modo);
        QFETCH(QString, motivo);
        // Giving files away and switching user both need root, so without it the case is skipped,
        // not failed.
        if (::geteuid() != 0)
            QSKIP("precisa de root para rodar o programa como outro usuário");
        QTemporaryDir raiz(QStringLiteral("/tmp/orvela-sem-privilegio-XXXXXX"));
        QVERIFY(raiz.isValid());
        // QTemporaryDir makes the folder for its owner alone; without this the other user could
        // not pass through it to reach home.
        QVERIFY(::chmod(QFile::encodeName(raiz.path()).constData(), 0755) == 0);
        const QString home = raiz.path() + QStringLiteral("/home");
        const QString pastaBanco = home + QStringLiteral("/.local/share/OrvelaKiv/db");
        QVERIFY(QDir().mkpath(pastaBanco));
        QVERIFY(QDir().mkpath(raiz.path() + QStringLiteral("/tmp")));
        // Climbs from db through OrvelaKiv, share and .local to home and stops at the first path
        // outside home. The folders were made by root; with them handed over, the database file is
        // the only thing the user cannot write.
        for (QString p = pastaBanco; p.startsWith(home); p = QFileInfo(p).absolutePath())
            QVERIFY(darAoUsuario(p, 0700));
        QVERIFY(darAoUsuario(raiz.path() + QStringLiteral("/tmp"), 0700));
        const QString banco = pastaBanco + QStringLiteral("/orvelakiv.db");
        QVERIFY(BancoAntigo::criar(banco, DbLocal::kVersaoEsquema,
            { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('atual')") }));
        // Set after criar() has written the file.
        if (doUsuario)
            QVERIFY(darAoUsuario(banco, modo));
        else
            QVERIFY(::chmod(QFile::encodeName(banco).constData(), mode_t(modo)) == 0);
        const QByteArray antes
            = BancoTeste::ler(banco, QStringLiteral("SELECT nome FROM meu_cadastro")).toByteArray();

        QProcess p;
        preparar(p);
        QProcessEnvironment ambiente = p.processEnvironment();
        // These replace the test's own folders. XDG_DATA_HOME followed by OrvelaKiv/db must give
        // pastaBanco, or the program would create a new database elsewhere and start normally.
        ambiente.insert(QStringLiteral("HOME"), home);
        ambiente.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        ambiente.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        // Qt accepts a runtime folder only if it belongs to the user and is closed to others,
        // hence the owner and the 0700 given above.
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), raiz.path() + QStringLiteral("/tmp"));
        ambiente.insert(QStringLiteral("TMPDIR"), raiz.path() + QStringLiteral("/tmp"));
        p.setProcessEnvironment(ambiente);
        // setpriv changes user and group, drops root's extra groups and then becomes the program,
        // so the exit code and error output read below are the program's own.
        p.setProgram(QStringLiteral("setpriv"));
        p.setArguments({ QStringLiteral("--reuid=%1").arg(kSemPrivilegio),
            QStringLiteral("--regid=%1").arg(kSemPrivilegio), QStringLiteral("--clear-groups"),
            QStringLiteral(ORVELA_EXECUTAVEL) });
        p.start();
        const Fim f = esperarOFim(p);
        QVERIFY2(f.codigo == 1, qPrintable(f.saida));
        QVERIFY2(f.saida.contains(caixa(QStringLiteral("Erro ao abrir banco de dados"),
                     QStringLiteral("Não foi possível abrir/criar o banco de dados:\nO banco de dados %1 não "
                                    "pode ser gravado por este usuário: %2.")
                         .arg(banco, motivo))),
            qPrintable(f.saida));
        // The owner of a 0444 file could make it writable again; the program must not do that by
        // itself.
        QCOMPARE(modoDe(banco), modo);
        QCOMPARE(
            BancoTeste::ler(banco, QStringLiteral("SELECT nome FROM meu_cadastro")).toByteArray(), antes);
        // No write-ahead log may be left beside the database.
        QVERIFY(!QFileInfo::exists(banco + QStringLiteral("-wal")));
    }

    // A start on a full disk says so, names the folder and what to do, and
    // leaves the practice as it was; it never calls it damaged. With no room
    // even for the lock file, or only for that.
    void discoCheio_data()
    {
        QTest::addColumn<int>("limite");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("inicio");
        const QString pasta = QFileInfo(DbLocal::caminhoBanco()).absolutePath();
        // With a limit of 0 no file can receive a single byte, so the start already fails at the
        // lock file.
        QTest::newRow("sem lugar para a trava")
            << 0 << "Orvela"
            << QStringLiteral(
                   "Não foi possível criar o arquivo de trava na pasta do banco de dados: o disco da "
                   "pasta %1 está cheio.\n\nLibere espaço nesse disco")
                   .arg(pasta);
        // 8192 bytes are enough for the lock file but not for opening the database. The expected
        // text stops at the bracket, so what follows it is not pinned.
        QTest::newRow("sem lugar para abrir o banco")
            << 8192 << "Erro ao abrir banco de dados"
            << QStringLiteral(
                   "Não foi possível abrir/criar o banco de dados:\nO banco de dados %1 não pôde ser "
                   "aberto: o disco da pasta %2 está cheio (")
                   .arg(DbLocal::caminhoBanco(), pasta);
    }
    void discoCheio()
    {
        QFETCH(int, limite);
        QFETCH(QString, titulo);
        QFETCH(QString, inicio);
        const QString banco = DbLocal::caminhoBanco();
        // WAL mode is stored in the database file itself, so the program finds it in that mode and
        // needs further files beside it to open it.
        QVERIFY(BancoAntigo::criar(banco, DbLocal::kVersaoEsquema,
            { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('atual')"),
                QStringLiteral("PRAGMA journal_mode = WAL") }));
        const auto bytes = [&banco] {
            QFile f(banco);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray antes = bytes();

        QProcess p;
        preparar(p);
        // Replaces only the program set by preparar(); the environment stays. The helper sets the
        // limit and then runs the same Inicializacao::executar in its own process, so the test can
        // still write freely.
        p.setProgram(QStringLiteral(AJUDANTE_DISCO_CHEIO));
        p.setArguments({ QString::number(limite) });
        p.start();
        const Fim f = esperarOFim(p);
        QCOMPARE(f.codigo, 1);
        QVERIFY2(f.saida.contains(caixa(titulo, inicio)), qPrintable(f.saida));
        QVERIFY2(f.saida.contains(QStringLiteral("e tente de novo.")), qPrintable(f.saida));
        QVERIFY2(!f.saida.contains(QStringLiteral("danificado")), qPrintable(f.saida));
        // Compared byte for byte, so even a change that keeps the data intact, such as a rewritten
        // header, fails.
        QCOMPARE(bytes(), antes);
    }
};

ORVELA_TESTE_MAIN(TesteInicializacao)
#include "tst_inicializacao.moc"
