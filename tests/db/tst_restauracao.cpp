// The swap of a restored database at start-up: what happens to the live
// database (kept, deleted, left alone) and to the restored file.
#include "support/AmbienteTeste.h"
#include "support/BancoAntigo.h"
#include "support/BancoTeste.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "db/Restauracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>

namespace {

// States of the live database before the swap, as troca() builds them. Nenhum leaves no file,
// SemTabelas has a version number but no table, Vazio has the full schema with no row added, and
// Danificado is not a database.
enum class Atual { Nenhum, SemTabelas, Vazio, ComCadastro, ComPaciente, Danificado };
// VersaoNova is a sound file whose user_version is one above kVersaoEsquema, so it can be refused
// for its number alone.
enum class Pendente { Valido, Danificado, VersaoNova };

// A database of this program at the current version, with `linhas` added.
bool criarBanco(const QString& caminho, const QStringList& linhas = {}, int versao = DbLocal::kVersaoEsquema)
{
    QString erro;
    // The schema is built at the current version and `versao` is written afterwards, so
    // kVersaoEsquema + 1 changes the stored number but not the tables. When the creation fails,
    // the second step is skipped and `erro` keeps the first reason.
    const bool ok = BancoAntigo::criar(caminho, DbLocal::kVersaoEsquema, linhas, &erro)
        && BancoAntigo::executar(caminho, { QStringLiteral("PRAGMA user_version = %1").arg(versao) }, &erro);
    if (!ok)
        qWarning() << erro;
    return ok;
}

// A file that cannot be opened reads as empty, the same as an empty one. The comparisons below
// therefore lean on files that the test itself has filled.
QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists files and folders alike, sorted by name as QDir does by default. A folder that does not
// exist gives an empty list, so a test can ask for "nothing kept" without db-backup being there.
QStringList entradas(const QString& pasta, const QString& filtro)
{
    return QDir(pasta).entryList({ filtro }, QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

// Lets the enums travel as test data columns. The macro specializes a Qt template and has to stand
// at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Atual)
Q_DECLARE_METATYPE(Pendente)

class TesteRestauracao : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, a failed one included. Every row works on the same
    // caminhoBanco() and counts the entries of db-backup, so leftovers of one row would spoil the
    // next.
    void cleanup() { AmbienteTeste::limparDados(); }

    void semRestauracaoPendente()
    {
        const QString banco = DbLocal::caminhoBanco();
        QVERIFY(criarBanco(banco));
        QString mensagem;
        // A false result has two readings, told apart by the message: empty text means that
        // nothing was waiting, while a refused file gives false with a reason, as in troca().
        QVERIFY(!DbLocal::aplicarRestauracaoPendente(&mensagem));
        QVERIFY(mensagem.isEmpty());
        QVERIFY(QFile::exists(banco));
    }

    void troca_data()
    {
        // `trocou` is the expected return value, `guardado` tells whether the old database must
        // end up in a folder of db-backup, and `inicioMensagem` is how the message has to begin.
        QTest::addColumn<Atual>("atual");
        QTest::addColumn<bool>("comWal");
        QTest::addColumn<Pendente>("pendente");
        QTest::addColumn<bool>("trocou");
        QTest::addColumn<bool>("guardado");
        QTest::addColumn<QString>("inicioMensagem");

        const QString curta = QStringLiteral("Backup restaurado com sucesso.");
        // This text begins with the whole of `curta`, so a row expecting `curta` would accept it
        // too by its beginning. The count of kept folders in troca() is what tells the two
        // outcomes apart.
        const QString longa = QStringLiteral(
            "Backup restaurado com sucesso.\n\nO banco que estava em uso foi guardado em:\n");
        const QString recusada = QStringLiteral("O backup restaurado não pôde ser usado: ");

        QTest::newRow("primeira vez neste computador")
            << Atual::Nenhum << false << Pendente::Valido << true << false << curta;
        QTest::newRow("atual sem tabelas é apagado")
            << Atual::SemTabelas << false << Pendente::Valido << true << false << curta;
        // The -wal and -shm files have to go with the empty database: left in place, they would
        // lie beside the restored one, to which they do not belong.
        QTest::newRow("atual vazio é apagado com seus arquivos")
            << Atual::Vazio << true << Pendente::Valido << true << false << curta;
        QTest::newRow("atual com cadastro é guardado")
            << Atual::ComCadastro << false << Pendente::Valido << true << true << longa;
        // Without a meu_cadastro row but with a patient the database still holds data, so being
        // empty cannot be judged by the registration alone.
        QTest::newRow("atual só com paciente é guardado")
            << Atual::ComPaciente << true << Pendente::Valido << true << true << longa;
        // What a damaged file holds cannot be read, so it cannot be shown to be empty and counts
        // as worth keeping.
        QTest::newRow("atual danificado é guardado, nunca apagado")
            << Atual::Danificado << false << Pendente::Valido << true << true << longa;
        QTest::newRow("restaurado danificado não entra")
            << Atual::ComCadastro << false << Pendente::Danificado << false << false << recusada;
        // An empty live database is no reason to accept a bad file: the refusal leaves it as it
        // is, though nothing would be lost by replacing it.
        QTest::newRow("restaurado danificado sobre banco vazio")
            << Atual::Vazio << false << Pendente::Danificado << false << false << recusada;
        QTest::newRow("restaurado de versão mais nova não entra")
            << Atual::Vazio << false << Pendente::VersaoNova << false << false << recusada;
    }

    void troca()
    {
        QFETCH(Atual, atual);
        QFETCH(bool, comWal);
        QFETCH(Pendente, pendente);
        QFETCH(bool, trocou);
        QFETCH(bool, guardado);
        QFETCH(QString, inicioMensagem);

        const QString banco = DbLocal::caminhoBanco();
        const QString backup = AmbienteTeste::pastaDados() + QStringLiteral("/db-backup");
        switch (atual) {
        case Atual::Nenhum:
            break;
        case Atual::SemTabelas:
            // Setting user_version writes the file header without creating a table, which makes a
            // database file that exists and has nothing in it.
            QVERIFY(BancoAntigo::executar(banco, { QStringLiteral("PRAGMA user_version = 19") }));
            break;
        case Atual::Vazio:
            QVERIFY(criarBanco(banco));
            break;
        case Atual::ComCadastro:
            QVERIFY(criarBanco(
                banco, { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('consultório atual')") }));
            break;
        case Atual::ComPaciente:
            QVERIFY(
                criarBanco(banco, { QStringLiteral("INSERT INTO meus_pacientes (nome) VALUES ('Ana')") }));
            break;
        case Atual::Danificado:
            QVERIFY(BancoTeste::escreverLixo(banco));
            break;
        }
        // The bytes are no SQLite log. SQLite ignores a log without a valid header, so these files
        // add nothing to the database and the kept copy can still be compared with `antes` byte
        // for byte.
        if (comWal) {
            QVERIFY(BancoTeste::escreverLixo(banco + QStringLiteral("-wal"), "wal"));
            QVERIFY(BancoTeste::escreverLixo(banco + QStringLiteral("-shm"), "shm"));
        }
        // Taken before the call, because afterwards the same bytes are looked for in one of two
        // places: still in `banco` after a refusal, or in the kept folder after a swap.
        const QByteArray antes = conteudo(banco);

        const QString arquivoPendente = banco + QStringLiteral(".restaurar");
        switch (pendente) {
        case Pendente::Valido:
            QVERIFY(criarBanco(arquivoPendente,
                { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('consultório restaurado')") }));
            break;
        case Pendente::Danificado:
            // The file has a full 8192 bytes, so it is turned down for its content and not for
            // being empty.
            QVERIFY(BancoTeste::escreverLixo(arquivoPendente, QByteArray(8192, 'x')));
            break;
        case Pendente::VersaoNova:
            QVERIFY(criarBanco(arquivoPendente, {}, DbLocal::kVersaoEsquema + 1));
            break;
        }
        const QByteArray bytesPendente = conteudo(arquivoPendente);

        QString mensagem;
        QCOMPARE(DbLocal::aplicarRestauracaoPendente(&mensagem), trocou);
        QVERIFY2(mensagem.startsWith(inicioMensagem), qPrintable(mensagem));
        // The side connections are gone: nothing holds the files open.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());

        if (trocou) {
            // A pending file left here would be applied again at the next start, over whatever had
            // been written since.
            QVERIFY(!QFile::exists(arquivoPendente));
            QCOMPARE(BancoTeste::ler(banco, QStringLiteral("SELECT nome FROM meu_cadastro")).toString(),
                QStringLiteral("consultório restaurado"));
            QVERIFY(!QFile::exists(banco + QStringLiteral("-wal")));
            QVERIFY(!QFile::exists(banco + QStringLiteral("-shm")));
        } else {
            // The live database is exactly as it was; the restored file is
            // set aside, byte for byte, instead of being retried forever.
            QCOMPARE(conteudo(banco), antes);
            QVERIFY(!QFile::exists(arquivoPendente));
            const QStringList recusados = entradas(backup, QStringLiteral("restauracao-recusada-*.db"));
            // QCOMPARE leaves the function when it fails, so first() below is not reached with an
            // empty list. The same holds for the other size checks in front of first().
            QCOMPARE(recusados.size(), 1);
            QCOMPARE(conteudo(backup + QLatin1Char('/') + recusados.first()), bytesPendente);
            QVERIFY(mensagem.contains(recusados.first()));
        }

        const QStringList guardados = entradas(backup, QStringLiteral("antes-da-restauracao-*"));
        QCOMPARE(guardados.size(), guardado ? 1 : 0);
        if (guardado) {
            const QString pasta = backup + QLatin1Char('/') + guardados.first();
            // The whole message is compared here, not just its beginning: the folder's path must
            // follow the fixed text with nothing after it, since it is how the user finds the old
            // database.
            QCOMPARE(mensagem, inicioMensagem + pasta);
            // The kept file must be called orvelakiv.db. The name is spelled out in these tests
            // and not taken from caminhoBanco(), so a change of the live file's name has to be
            // made here too.
            QCOMPARE(conteudo(pasta + QStringLiteral("/orvelakiv.db")), antes);
            // A log is folded into the kept file first; one the database does
            // not own is discarded by it then. Nothing stays in the live folder.
            QVERIFY(!QFile::exists(pasta + QStringLiteral("/orvelakiv.db-wal")));
        }
    }

    // The live database's latest changes still in its log go into the kept
    // file itself, and the restored file's log files do not stay behind.
    void diarioPendente()
    {
        const QString banco = DbLocal::caminhoBanco();
        const QString arquivoPendente = banco + QStringLiteral(".restaurar");
        // This file lies directly under raiz(), not in the data folder, so a copy from an earlier
        // run is removed by hand before it is built again.
        const QString origem = AmbienteTeste::raiz() + QStringLiteral("/aberto.db");
        QFile::remove(origem);
        QVERIFY(criarBanco(origem));
        // WAL mode is stored in the database file itself, so any later opening of the pending file
        // can create -wal and -shm files beside it. Those are the ones looked for at the end of
        // the test.
        QVERIFY(criarBanco(arquivoPendente,
            { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('consultório restaurado')"),
                QStringLiteral("PRAGMA journal_mode = WAL") }));
        // The patient is only in the live database's pending log.
        QVERIFY(BancoAntigo::copiarComDiarioPendente(
            origem, banco, { QStringLiteral("INSERT INTO meus_pacientes (nome) VALUES ('Ana')") }));

        QString mensagem;
        QVERIFY2(DbLocal::aplicarRestauracaoPendente(&mensagem), qPrintable(mensagem));
        const QString backup = AmbienteTeste::pastaDados() + QStringLiteral("/db-backup");
        const QStringList guardados = entradas(backup, QStringLiteral("antes-da-restauracao-*"));
        QCOMPARE(guardados.size(), 1);
        const QString guardado
            = backup + QLatin1Char('/') + guardados.first() + QStringLiteral("/orvelakiv.db");
        // Without its log files the kept database has to stand alone. If Ana were still only in
        // the log, this removal would lose her and the query below would come back empty.
        QFile::remove(guardado + QStringLiteral("-wal"));
        QFile::remove(guardado + QStringLiteral("-shm"));
        QCOMPARE(BancoTeste::ler(guardado, QStringLiteral("SELECT nome FROM meus_pacientes")).toString(),
            QStringLiteral("Ana"));
        // The star at the end also matches orvelakiv.db.restaurar-wal and -shm, not just the
        // pending file.
        QCOMPARE(entradas(QFileInfo(banco).absolutePath(), QStringLiteral("orvelakiv.db.restaurar*")),
            QStringList());
    }

    // A swap stopped after the database moved but before its log did: the
    // log alone is kept, never taken for an empty database and deleted.
    void logSemBanco()
    {
        const QString banco = DbLocal::caminhoBanco();
        // Only the log exists here; `banco` itself is not created. A check that looked for the
        // main file alone would take this for a computer without a database.
        QVERIFY(BancoTeste::escreverLixo(banco + QStringLiteral("-wal"), "as últimas mudanças"));
        QVERIFY(criarBanco(banco + QStringLiteral(".restaurar")));
        QString mensagem;
        QVERIFY2(DbLocal::aplicarRestauracaoPendente(&mensagem), qPrintable(mensagem));
        const QString backup = AmbienteTeste::pastaDados() + QStringLiteral("/db-backup");
        const QStringList guardados = entradas(backup, QStringLiteral("antes-da-restauracao-*"));
        QCOMPARE(guardados.size(), 1);
        QVERIFY(mensagem.endsWith(guardados.first()));
        // Unlike in troca(), the log is expected to stay a file of its own in the kept folder, as
        // there is no database to fold it into.
        QCOMPARE(
            conteudo(backup + QLatin1Char('/') + guardados.first() + QStringLiteral("/orvelakiv.db-wal")),
            QByteArray("as últimas mudanças"));
    }

    // A name of the pending restore that is no plain file of its own is
    // never opened (a pipe would hold the start for good) nor put in the
    // database's place (a link would make some file outside the folder the
    // practice): the start logs it, leaves it, and opens the live database.
    void pendenteQueNaoEArquivo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to a restored database outside db/") << "link";
    }
    void pendenteQueNaoEArquivo()
    {
        QFETCH(QString, tipo);
        const QString banco = DbLocal::caminhoBanco();
        const QString pendente = banco + QStringLiteral(".restaurar");
        QVERIFY(criarBanco(banco, { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('atual')") }));
        // A valid database, so nothing but its being reached through a link can keep it out. The
        // names 'atual' and 'de fora' show later which of the two is in place.
        const QString fora = AmbienteTeste::raiz() + QStringLiteral("/restaurado-fora.db");
        QFile::remove(fora);
        QVERIFY(criarBanco(fora, { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('de fora')") }));
        const QByteArray antes = conteudo(fora);
        // Opening a pipe for reading waits until someone opens it for writing, and nobody does
        // here. The link, by contrast, opens at once and would pass for a good backup.
        if (tipo == QLatin1String("pipe"))
            QVERIFY(::mkfifo(QFile::encodeName(pendente).constData(), 0600) == 0);
        else
            QVERIFY(QFile::link(fora, pendente));

        // In a process of its own, so that a start held by the pipe ends.
        QProcess p;
        p.start(QStringLiteral(AJUDANTE_BANCO), { QStringLiteral("restaurar") });
        // The result is kept before kill(), because a killed process also counts as finished at
        // the second wait. That wait makes sure the helper is gone before its output is read.
        const bool terminou = p.waitForFinished(30000);
        if (!terminou)
            p.kill();
        p.waitForFinished();
        const QString log = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(terminou && p.exitCode() == 0, qPrintable(log));
        QCOMPARE(log.count(QStringLiteral("[Restauracao] restauração pendente ignorada:")), 1);
        QCOMPARE(BancoTeste::ler(banco, QStringLiteral("SELECT nome FROM meu_cadastro")).toString(),
            QStringLiteral("atual"));
        // exists() follows a link and answers for its target, so the link is asked for by itself
        // first; the pipe is found by exists().
        QVERIFY(QFileInfo(pendente).isSymLink() || QFileInfo::exists(pendente));
        QCOMPARE(conteudo(fora), antes);
        // The odd entry is neither set aside as refused nor a reason to keep a copy of the live
        // database, so db-backup has to stay empty.
        QCOMPARE(entradas(AmbienteTeste::pastaDados() + QStringLiteral("/db-backup"), QStringLiteral("*")),
            QStringList());
        QFile::remove(fora);
    }

    // Two restores within one second each keep the database they replace,
    // in folders of their own.
    void duasNoMesmoSegundo()
    {
        // With the clock held at one instant, the time cannot tell the two kept folders apart.
        Relogio::parar(QDateTime(QDate(2026, 12, 27), QTime(10, 0)));
        const QString banco = DbLocal::caminhoBanco();
        QVERIFY(criarBanco(banco, { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('primeiro')") }));
        // First round: 'primeiro' is kept and 'segundo' goes live. Second round: 'segundo' is kept
        // and 'terceiro' goes live. So 'terceiro' must not be among the kept ones.
        for (const QString& nome : { QStringLiteral("segundo"), QStringLiteral("terceiro") }) {
            QVERIFY(criarBanco(banco + QStringLiteral(".restaurar"),
                { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('%1')").arg(nome) }));
            QString mensagem;
            QVERIFY2(DbLocal::aplicarRestauracaoPendente(&mensagem), qPrintable(mensagem));
            QCOMPARE(BancoTeste::ler(banco, QStringLiteral("SELECT nome FROM meu_cadastro")).toString(), nome);
        }
        Relogio::liberar();
        const QString backup = AmbienteTeste::pastaDados() + QStringLiteral("/db-backup");
        QStringList guardados;
        for (const QString& pasta : entradas(backup, QStringLiteral("antes-da-restauracao-*")))
            guardados << BancoTeste::ler(backup + QLatin1Char('/') + pasta + QStringLiteral("/orvelakiv.db"),
                QStringLiteral("SELECT nome FROM meu_cadastro"))
                             .toString();
        // The order counts as well: entradas() sorts by name, so the second folder's name has to
        // sort after the first one's.
        QCOMPARE(guardados, (QStringList { QStringLiteral("primeiro"), QStringLiteral("segundo") }));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its generated code has to be included
// below, after the class.
ORVELA_TESTE_MAIN(TesteRestauracao)
#include "tst_restauracao.moc"
