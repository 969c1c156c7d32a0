/*
 * Checks what DbLocal::abrir does to database files it finds on disk: old ones, current ones,
 * newer ones and damaged ones. A typical test builds a file with BancoAntigo at the path given by
 * banco(), opens it through DbLocal, then reads the result back over the default connection, from
 * the log lines kept in registrosDb and from the copies folder. Tests of refused files hash the
 * file before the opening and again after fechar(), so that a single changed byte shows. The clock
 * is frozen at kMomento around the tests because the names of the safety copies carry the time.
 * Since the connection, the log list and the clock are shared by the whole process, a test that
 * opens twice has to close, and where needed clear the log, in between.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoAntigo.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "db/Esquema.h"
#include "db/Migracoes.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sys/stat.h>

namespace {

// Lines logged with the [DbLocal] prefix since init() last cleared the list, in the order they
// came; tests compare it whole, so an extra line fails them too.
QStringList registrosDb;
// Filled by initTestCase() in the same statement that installs capturar, which calls it without a
// null check.
QtMessageHandler anterior = nullptr;

void capturar(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    if (texto.startsWith(QLatin1String("[DbLocal]")))
        registrosDb << texto;
    // Passing the message on, kept or not, leaves the test output as it would be without the
    // capture.
    anterior(tipo, contexto, texto);
}

QString banco()
{
    return AmbienteTeste::pastaDados() + QStringLiteral("/db/orvelakiv.db");
}
QString pastaCopias()
{
    return AmbienteTeste::pastaDados() + QStringLiteral("/db-backup");
}

// The frozen time of the tests; a copy made at it is named with 2024-05-02-143005.
const QDateTime kMomento(QDate(2024, 5, 2), QTime(14, 30, 5));

// Rebuilds the name a safety copy must have. For version 12 at the default time it is
// antes-da-atualizacao-v12-2024-05-02-143005.db.
QString nomeCopia(int versao, const QDateTime& momento = kMomento)
{
    return QStringLiteral("antes-da-atualizacao-v%1-%2.db")
        .arg(versao)
        .arg(momento.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
}

// Runs on the default connection, so DbLocal::abrir must have opened it first. Each row becomes
// one string with its columns joined by '|', which lets a test compare a whole result as a list.
QStringList consultar(const QString& sql)
{
    QStringList linhas;
    QSqlQuery q;
    // A failed query gives one "erro" entry, so it cannot pass for a query that found no rows.
    if (!q.exec(sql))
        return { QStringLiteral("erro") };
    while (q.next()) {
        QStringList campos;
        // NULL is spelled out to keep it apart from an empty string, which leaves nothing between
        // the bars.
        for (int i = 0; i < q.record().count(); ++i)
            campos << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        linhas << campos.join(QLatin1Char('|'));
    }
    return linhas;
}

// Drops the default connection, so that the file is no longer held open when a test hashes it,
// deletes it or opens it again.
void fechar()
{
    // The false argument keeps database() from opening the connection just to close it. The handle
    // is a temporary that dies with this statement, so none is alive when removeDatabase runs.
    QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false).close();
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
}

// Hash of the file's bytes, used to prove it unchanged. A file that cannot be opened gives an
// empty array, which never equals the 32 bytes of a real hash.
QByteArray resumo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Permission bits alone, without the file type, so the result compares directly with octal values
// such as 0600; -1 when stat fails, which no mode can equal.
int modo(const QString& caminho)
{
    struct stat st { };
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Reads the version stored inside a file over a connection of its own, leaving the default one
// alone. The result stays -1 when the file cannot be opened.
int versaoDe(const QString& caminho)
{
    int v = -1;
    {
        // The inner block ends the life of db before removeDatabase, since Qt warns about a
        // connection that is removed while a handle still refers to it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copia"));
        db.setDatabaseName(caminho);
        if (db.open())
            v = DbLocal::versaoEsquema(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copia"));
    return v;
}

// Describes the schema an opened file of the current version must have. It builds a reference file
// from scratch and adds the read indexes to it, so the expectation follows the schema code instead
// of a list kept here.
QStringList esperadoDeNovo()
{
    const QString ref = AmbienteTeste::raiz() + QStringLiteral("/referencia.db");
    // A reference left by an earlier call in the same run would otherwise be there when criar
    // builds the new one.
    QFile::remove(ref);
    BancoAntigo::criar(ref, DbLocal::kVersaoEsquema);
    // Every opening adds the indexes that only make reads cheaper.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("referencia"));
        db.setDatabaseName(ref);
        if (db.open())
            DbLocal::criarIndicesDeLeitura(db, nullptr);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("referencia"));
    return BancoAntigo::descreverEsquema(ref);
}

} // namespace

// Files of every older version are upgraded step by step to the current one,
// with a safety copy first; files that must not be touched are refused.
class TesteMigracoes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed once for the whole class; init() is what empties the captured lines between tests.
    void initTestCase() { anterior = qInstallMessageHandler(capturar); }
    // Qt Test runs this before every test row, so each one starts with an empty log and the clock
    // at kMomento, even if the row before moved it.
    void init()
    {
        registrosDb.clear();
        Relogio::parar(kMomento);
    }
    // Runs after a failed check as well, so a moved clock or leftover files do not reach the next
    // row.
    void cleanup()
    {
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void atualizaDeCadaVersao_data()
    {
        QTest::addColumn<int>("versao");
        // One row for each version from 0 up to the one before the current; a new schema version
        // adds its row without a change here.
        for (int v = 0; v < DbLocal::kVersaoEsquema; ++v)
            QTest::addRow("v%d", v) << v;
    }
    void atualizaDeCadaVersao()
    {
        QFETCH(int, versao);
        QString erro;
        QVERIFY2(BancoAntigo::criar(banco(), versao,
                     { "INSERT INTO meus_pacientes (nome) VALUES ('Ana Lúcia')",
                         "INSERT INTO meu_cadastro (nome) VALUES ('Dra. Beatriz')" },
                     &erro),
            qPrintable(erro));
        // Taken before the opening, because the upgrade changes the file and the copy is later
        // compared with this state.
        const QStringList esquemaAntes = BancoAntigo::descreverEsquema(banco());
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QCOMPARE(DbLocal::versaoAtual(), DbLocal::kVersaoEsquema);

        // Every step above the file's version ran, in order, each logged.
        const int inicio = qMax(versao, 1);
        // A file at 0 counts as version 1, so the rows v0 and v1 expect the same steps, starting
        // at 2. A file at 18 expects just the line of step 19.
        QStringList esperados;
        for (const DbLocal::Migracao& m : DbLocal::migracoes())
            if (m.versao > inicio)
                esperados << QStringLiteral("[DbLocal] banco atualizado para a versão %1 - %2")
                                 .arg(m.versao)
                                 .arg(QString::fromUtf8(m.descricao));
        // Comparing the whole list checks the order of the steps and also that none ran twice and
        // nothing else was logged.
        QCOMPARE(registrosDb, esperados);

        // The upgraded file has exactly the schema of a new one, and its data.
        QCOMPARE(BancoAntigo::descreverEsquema(banco()), esperadoDeNovo());
        QCOMPARE(consultar("SELECT nome FROM meus_pacientes"), QStringList { "Ana Lúcia" });
        // The inserted row gave no profession, so "psicologia" has to come from the schema or from
        // an upgrade step.
        QCOMPARE(
            consultar("SELECT nome, profissao FROM meu_cadastro"), QStringList { "Dra. Beatriz|psicologia" });

        // The copy holds the file as it was found (no table added, the version
        // of a file without one still 0), owner-only.
        QCOMPARE(QDir(pastaCopias()).entryList(QDir::Files), QStringList { nomeCopia(inicio) });
        const QString copia = pastaCopias() + QLatin1Char('/') + nomeCopia(inicio);
        // For a file found at 0 the name says v1 while the version inside must still be 0, hence
        // inicio in the name and versao here.
        QCOMPARE(versaoDe(copia), versao);
        QCOMPARE(BancoAntigo::descreverEsquema(copia), esquemaAntes);
        QCOMPARE(modo(pastaCopias()), 0700);
        QCOMPARE(modo(copia), 0600);
        QCOMPARE(modo(banco()), 0600);
    }

    // A file of this version written before the read indexes existed gets
    // them at its opening, with no copy and no upgrade step.
    void arquivoAtualNaoFazCopiaNemRegistro()
    {
        QVERIFY(BancoAntigo::criar(banco(), DbLocal::kVersaoEsquema));
        QVERIFY(DbLocal::abrir());
        // The log must be empty, so adding missing read indexes is expected to be silent when it
        // works.
        QVERIFY(registrosDb.isEmpty());
        QVERIFY(!QFileInfo::exists(pastaCopias()));
        QCOMPARE(BancoAntigo::descreverEsquema(banco()), esperadoDeNovo());
    }

    // A file whose table cannot take a read index opens all the same: the
    // reads give the same answers without it.
    void indiceDeLeituraQueFalhaNaoImpede()
    {
        // The replacement table has no column but its id, so an index on any other column of it
        // cannot be created.
        QVERIFY(BancoAntigo::criar(banco(), DbLocal::kVersaoEsquema,
            { "DROP TABLE agenda_realizada", "CREATE TABLE agenda_realizada (id INTEGER PRIMARY KEY)" }));
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        // The failure is logged once and not returned: abrir succeeds, and the table can still be
        // queried below.
        QCOMPARE(registrosDb.size(), 1);
        QVERIFY(registrosDb.first().startsWith(QStringLiteral("[DbLocal] Erro ao criar índice:")));
        QCOMPARE(consultar("SELECT COUNT(*) FROM agenda_realizada"), QStringList { "0" });
    }

    // The professional's own holidays survive the new holiday table; the
    // national ones are seeded again by the agenda.
    void feriadosProprios_data()
    {
        QTest::addColumn<QStringList>("antigos");
        QTest::addColumn<QStringList>("depois");
        // Three date forms are converted, and the year is dropped: '2023-01-20' gives day 20,
        // month 1; '15/08/2022' gives 15 and 8; '07-09' is month first, so it gives 9 and 7. The
        // national row goes away, and rows that left nacional out end up with 0. The converted
        // rows have no codigo, hence the leading NULL.
        QTest::newRow("próprios convertidos")
            << QStringList { "INSERT INTO feriados (data, nome, nacional) VALUES ('2023-12-25', 'Natal', 1)",
                   "INSERT INTO feriados (data, nome, nacional) VALUES ('2023-01-20', 'São Sebastião', 0)",
                   "INSERT INTO feriados (data, nome) VALUES ('15/08/2022', 'Padroeira')",
                   "INSERT INTO feriados (data, nome) VALUES ('07-09', 'Aniversário da cidade')" }
            << QStringList { "NULL|São Sebastião|20|1|0|1", "NULL|Padroeira|15|8|0|1",
                   "NULL|Aniversário da cidade|9|7|0|1" };
        // Rows and tables the new one cannot take as they are never stop the upgrade.
        QTest::newRow("sem nome") << QStringList {
            "INSERT INTO feriados (data, nome) VALUES ('2023-04-23', NULL)",
            "INSERT INTO feriados (data, nome) VALUES ('2023-06-13', '  ')"
        } << QStringList { "NULL|Feriado|23|4|0|1", "NULL|Feriado|13|6|0|1" };
        // With neither a name nor a description column there is nothing to convert from: the old
        // row is given up and the opening still succeeds.
        QTest::newRow("tabela sem nome nem descrição") << QStringList { "DROP TABLE feriados",
            "CREATE TABLE feriados (id INTEGER PRIMARY KEY, data VARCHAR)",
            "INSERT INTO feriados (data) VALUES ('2023-04-23')" }
                                                       << QStringList {};
        QTest::newRow("só nacionais") << QStringList { "INSERT INTO feriados (data, nome, nacional) VALUES "
                                                       "('2023-11-15', 'República', 1)" }
                                      << QStringList {};
        // A table that already has the new columns must be left as it is, its national row and
        // codigo included.
        QTest::newRow("tabela já nova") << QStringList { "DROP TABLE feriados",
            "CREATE TABLE feriados (id INTEGER PRIMARY KEY AUTOINCREMENT, codigo VARCHAR(30) "
            "UNIQUE, nome VARCHAR(80) NOT NULL, dia INTEGER DEFAULT 0, mes INTEGER DEFAULT 0, "
            "nacional INTEGER DEFAULT 0, ativo INTEGER DEFAULT 1)",
            "INSERT INTO feriados (codigo, nome, dia, mes, nacional) VALUES ('natal', 'Natal', "
            "25, 12, 1)" } << QStringList { "natal|Natal|25|12|1|1" };
    }
    void feriadosProprios()
    {
        QFETCH(QStringList, antigos);
        QFETCH(QStringList, depois);
        QString erro;
        // Version 3 still has the old holiday table, so the rows go in under the old layout and
        // are converted during the opening.
        QVERIFY2(BancoAntigo::criar(banco(), 3, antigos, &erro), qPrintable(erro));
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QCOMPARE(
            consultar("SELECT codigo, nome, dia, mes, nacional, ativo FROM feriados ORDER BY id"), depois);
        // No schema object named data_mm_dd may remain after the conversion.
        QCOMPARE(
            consultar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'data_mm_dd'"), QStringList { "0" });
    }

    void avisosDoPacienteSeparados()
    {
        QString erro;
        // At version 8 a patient has one switch for e-mail and one for WhatsApp, which the upgrade
        // splits into reminder and billing.
        QVERIFY2(BancoAntigo::criar(banco(), 8,
                     { "INSERT INTO meus_pacientes (nome, avisar_email, avisar_whats) VALUES ('A', 1, "
                       "NULL)",
                         "INSERT INTO meus_pacientes (nome, avisar_email, avisar_whats) VALUES ('B', 0, "
                         "1)" },
                     &erro),
            qPrintable(erro));
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        // Both halves take the old value: A's e-mail 1 gives 1|1, while the NULL for WhatsApp
        // becomes 0|0. The last two columns were never set here and must come out as 1 and pf. The
        // outer parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(
            consultar("SELECT nome, avisar_lembrete_email, avisar_cobranca_email, avisar_lembrete_whats, "
                      "avisar_cobranca_whats, emitir_nf, nf_tipo FROM meus_pacientes ORDER BY nome"),
            (QStringList { "A|1|1|0|0|1|pf", "B|0|0|1|1|1|pf" }));
    }

    void primeirasContas_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QStringList>("contas");
        // Expected columns are name, type, key type, key, receiver, city, default, active and api.
        // A cnpj key makes an "empresa" account, the spaces around key and name are trimmed, and
        // the PIX account is the default, so the cash box gets 0.
        QTest::newRow("chave cnpj") << QStringList { "INSERT INTO meu_cadastro (id, nome, cidade, "
                                                     "pix_tipo_chave, pix_chave) VALUES (1, "
                                                     "' Dra. Bia ', 'Recife', 'cnpj', ' 12345678000190 ')" }
                                    << QStringList {
                                           "Minha chave PIX|empresa|cnpj|12345678000190|Dra. Bia|Recife|1|1|",
                                           "Caixa do consultório|caixa|||||0|1|"
                                       };
        // A cpf key gives a "pessoal" account; the registration has no name or city, so those
        // fields stay empty instead of NULL.
        QTest::newRow("chave cpf")
            << QStringList { "INSERT INTO meu_cadastro (id, pix_tipo_chave, pix_chave) "
                             "VALUES (1, 'cpf', '11122233344')" }
            << QStringList { "Minha chave PIX|pessoal|cpf|11122233344|||1|1|",
                   "Caixa do consultório|caixa|||||0|1|" };
        // Without a key no PIX account is made, and the cash box becomes the default.
        QTest::newRow("sem chave") << QStringList { "INSERT INTO meu_cadastro (id, nome) VALUES (1, 'X')" }
                                   << QStringList { "Caixa do consultório|caixa|||||1|1|" };
        QTest::newRow("sem cadastro")
            << QStringList {} << QStringList { "Caixa do consultório|caixa|||||1|1|" };
        // When accounts exist, nothing is added, not even for the key 'k' in the registration, and
        // the default flag stays 0. The api value 'x' is expected to be blank once all the steps
        // have run.
        QTest::newRow("contas existentes") << QStringList {
            "CREATE TABLE contas_recebimento (id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR "
            "DEFAULT '', tipo VARCHAR DEFAULT 'pessoal', banco VARCHAR DEFAULT '', pix_tipo_chave "
            "VARCHAR DEFAULT '', pix_chave VARCHAR DEFAULT '', recebedor VARCHAR DEFAULT '', cidade "
            "VARCHAR DEFAULT '', api VARCHAR DEFAULT '', padrao INT(1) DEFAULT 0, ativo INT(1) "
            "DEFAULT 1)",
            "INSERT INTO contas_recebimento (nome, api) VALUES ('Banco', 'x')",
            "INSERT INTO meu_cadastro (id, pix_chave) VALUES (1, 'k')"
        } << QStringList { "Banco|pessoal|||||0|1|" };
    }
    void primeirasContas()
    {
        QFETCH(QStringList, antes);
        QFETCH(QStringList, contas);
        QString erro;
        QVERIFY2(BancoAntigo::criar(banco(), 9, antes, &erro), qPrintable(erro));
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QCOMPARE(
            consultar("SELECT nome, tipo, pix_tipo_chave, pix_chave, recebedor, cidade, padrao, ativo, api "
                      "FROM contas_recebimento ORDER BY id"),
            contas);
    }

    // A file created by the program starts with the accounts an upgraded file
    // gets: without a registration, the cash box alone, as the default.
    void bancoNovoTemAsContasDeUmAtualizado()
    {
        const QString sql = QStringLiteral(
            "SELECT nome, tipo, pix_tipo_chave, pix_chave, recebedor, cidade, padrao, ativo, api "
            "FROM contas_recebimento ORDER BY id");
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        const QStringList novo = consultar(sql);
        QCOMPARE(DbLocal::versaoAtual(), DbLocal::kVersaoEsquema);
        // The second opening must go through a new connection to show that the first accounts are
        // not seeded again.
        fechar();
        // Opening it again adds nothing.
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QCOMPARE(consultar(sql), novo);
        // Closed before the data folder is cleared, so the upgraded file built next shares nothing
        // with this one.
        fechar();
        AmbienteTeste::limparDados();

        QVERIFY2(BancoAntigo::criar(banco(), 9, {}, &erro), qPrintable(erro));
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QCOMPARE(novo, consultar(sql));
        QCOMPARE(novo, QStringList { "Caixa do consultório|caixa|||||1|1|" });
    }

    void logotipoDaNota_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("logo");
        const QString cad = QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'X')");
        // The logo is expected as an empty string; a NULL would come back from consultar as "NULL"
        // and fail.
        QTest::newRow("sem nfse_config") << QStringList { cad } << "";
        QTest::newRow("nfse_config sem logotipo") << QStringList { cad,
            "CREATE TABLE nfse_config (id INTEGER PRIMARY KEY)", "INSERT INTO nfse_config (id) VALUES (1)" }
                                                  << "";
        // The image stored with the invoice settings must reach the registration unchanged.
        QTest::newRow("logo da nota")
            << QStringList { cad, "CREATE TABLE nfse_config (id INTEGER PRIMARY KEY, logotipo TEXT)",
                   "INSERT INTO nfse_config VALUES (1, 'data:image/png;base64,AAA')" }
            << "data:image/png;base64,AAA";
    }
    void logotipoDaNota()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, logo);
        QString erro;
        // Version 14 comes before the registration has its logo filled, and the three rows cover a
        // missing nfse_config, one without the column and one with it.
        QVERIFY2(BancoAntigo::criar(banco(), 14, antes, &erro), qPrintable(erro));
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QCOMPARE(consultar("SELECT logotipo FROM meu_cadastro"), QStringList { logo });
    }

    void versaoMaisNovaIntocada()
    {
        // One version above the current 19. With cfg_pagamento dropped, an opening that recreated
        // missing tables before looking at the version would change the hash.
        QVERIFY(BancoAntigo::criar(banco(), 20, { "DROP TABLE cfg_pagamento" }));
        const QByteArray antes = resumo(banco());
        QString erro;
        QVERIFY(!DbLocal::abrir(&erro));
        QCOMPARE(erro,
            QStringLiteral("Este banco de dados é de uma versão mais nova do Orvela (banco v20, sistema "
                           "v19).\n\nAtualize o Orvela para abrir este banco."));
        fechar();
        QCOMPARE(resumo(banco()), antes);
        QVERIFY(!QFileInfo::exists(pastaCopias()));
    }

    void arquivoInvalidoIntocado_data()
    {
        QTest::addColumn<QString>("estrago");
        QTest::newRow("texto") << "texto";
        QTest::newRow("cabeçalho zerado") << "cabecalho";
        QTest::newRow("cortado ao meio") << "cortado";
    }
    void arquivoInvalidoIntocado()
    {
        QFETCH(QString, estrago);
        // QFile creates files but not folders, and the text case does not go through BancoAntigo.
        QDir().mkpath(AmbienteTeste::pastaDados() + QStringLiteral("/db"));
        if (estrago == QLatin1String("texto")) {
            QFile f(banco());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("nome;telefone\nAna;1234\n");
        } else {
            QVERIFY(BancoAntigo::criar(banco(), 12, { "INSERT INTO meus_pacientes (nome) VALUES ('Ana')" }));
            QFile f(banco());
            // ReadWrite does not truncate: the zeros replace the first 100 bytes, which is the
            // whole SQLite header, and the pages after it stay. The other case keeps the header
            // and loses the second half of the file.
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (estrago == QLatin1String("cabecalho"))
                f.write(QByteArray(100, '\0'));
            else
                f.resize(f.size() / 2);
        }
        // By now each QFile above has gone out of scope, so its buffered bytes are on disk and the
        // hash covers the damaged file.
        const QByteArray antes = resumo(banco());
        QString erro;
        QVERIFY(!DbLocal::abrir(&erro));
        QVERIFY2(erro.contains(QStringLiteral("danificado")), qPrintable(erro));
        QVERIFY(erro.contains(banco()));
        fechar();
        QCOMPARE(resumo(banco()), antes);
        QVERIFY(!QFileInfo::exists(pastaCopias()));
    }

    // A step that fails keeps the steps before it, and the message says so.
    void etapaQueFalha()
    {
        // The table that step 10 would create is made beforehand, because a trigger needs a table
        // to sit on.
        const QString contas = QStringLiteral("CREATE TABLE contas_recebimento (id INTEGER PRIMARY KEY "
                                              "AUTOINCREMENT, nome VARCHAR DEFAULT '', tipo "
                                              "VARCHAR DEFAULT 'pessoal', banco VARCHAR DEFAULT '', "
                                              "pix_tipo_chave VARCHAR DEFAULT '', pix_chave "
                                              "VARCHAR DEFAULT '', recebedor VARCHAR DEFAULT '', cidade "
                                              "VARCHAR DEFAULT '', api VARCHAR DEFAULT '', "
                                              "padrao INT(1) DEFAULT 0, ativo INT(1) DEFAULT 1)");
        // From version 8, step 9 passes and step 10 fails as soon as it inserts an account, since
        // the trigger aborts every insert with a text the message must repeat.
        QVERIFY(BancoAntigo::criar(banco(), 8,
            { contas,
                "CREATE TRIGGER trava BEFORE INSERT ON contas_recebimento BEGIN "
                "SELECT RAISE(ABORT, 'disco cheio de teste'); END" }));
        QString erro;
        QVERIFY(!DbLocal::abrir(&erro));
        const QString copia = pastaCopias() + QLatin1Char('/') + nomeCopia(8);
        QVERIFY2(erro.startsWith(
                     QStringLiteral("Falha ao atualizar o banco para a versão 10 (contas de recebimento "
                                    "(empresa, pessoais, caixa) e a conta de cada paciente): disco "
                                    "cheio de teste")),
            qPrintable(erro));
        QVERIFY2(
            erro.endsWith(QStringLiteral("\n\nO banco está agora na versão 9. Uma cópia do banco de antes da "
                                         "atualização foi guardada em:\n")
                + copia),
            qPrintable(erro));
        QVERIFY(QFileInfo::exists(copia));
        // The connection is still usable after the failed opening; this check and the query below
        // read through it.
        QCOMPARE(DbLocal::versaoAtual(), 9);
        // The failed step left nothing behind.
        QCOMPARE(consultar("SELECT COUNT(*) FROM contas_recebimento"), QStringList { "0" });
        fechar();

        // Once the cause is gone, the next start copies again and goes on.
        QVERIFY(BancoAntigo::executar(banco(), { "DROP TRIGGER trava" }));
        // One minute later the second copy is named with 143105, so it can be told from the first
        // by time as well as by its v9.
        const QDateTime depois = kMomento.addSecs(60);
        Relogio::parar(depois);
        // The first opening already logged step 9, which must not count below.
        registrosDb.clear();
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QCOMPARE(DbLocal::versaoAtual(), 19);
        QVERIFY(QFileInfo::exists(pastaCopias() + QLatin1Char('/') + nomeCopia(9, depois)));
        // Going from 9 to 19 runs steps 10 to 19, ten lines; the steps done before the failure are
        // not repeated.
        QCOMPARE(registrosDb.size(), 10);
    }

    // An apostrophe in the path ends an SQL string literal early unless it is doubled, so the
    // safety copy has to work from a folder named with one.
    void pastaComAspa()
    {
        const QByteArray dadosAntes = qgetenv("XDG_DATA_HOME");
        const QString pasta = AmbienteTeste::raiz() + QStringLiteral("/dados d'Ana");
        qputenv("XDG_DATA_HOME", QFile::encodeName(pasta));
        const QString caminho = pasta + QStringLiteral("/OrvelaKiv/db/orvelakiv.db");
        QString erro;
        const bool criado = BancoAntigo::criar(caminho, 12, {}, &erro);
        // abrir is skipped when the file could not be built, which keeps the message of criar in
        // erro.
        const bool aberto = criado && DbLocal::abrir(&erro);
        // Restored before the checks: a failing QVERIFY2 returns at once and would leave the
        // following tests on this folder.
        qputenv("XDG_DATA_HOME", dadosAntes);
        QVERIFY2(aberto, qPrintable(erro));
        QVERIFY(QFileInfo::exists(pasta + QStringLiteral("/OrvelaKiv/db-backup/") + nomeCopia(12)));
        fechar();
        QDir(pasta).removeRecursively();
    }

    // A refused upgrade leaves the file byte for byte: no journal mode, no
    // new table, no version 1 for a file found at 0.
    void pastaDeCopiasInutilizavel_data()
    {
        QTest::addColumn<int>("versao");
        QTest::newRow("v12") << 12;
        QTest::newRow("v0") << 0;
    }
    void pastaDeCopiasInutilizavel()
    {
        QFETCH(int, versao);
        QVERIFY(BancoAntigo::criar(banco(), versao));
        const QByteArray antes = resumo(banco());
        // Something that is not a folder sits where the copies go.
        QFile bloqueio(pastaCopias());
        QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        bloqueio.close();
        QString erro;
        QVERIFY(!DbLocal::abrir(&erro));
        QCOMPARE(erro,
            QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: a "
                           "pasta \n%1\nnão existe ou não é gravável para este usuário (se ela foi "
                           "criada por um programa aberto com sudo, o dono é o root).")
                .arg(QDir::toNativeSeparators(pastaCopias())));
        fechar();
        QCOMPARE(resumo(banco()), antes);
        QVERIFY(!QFileInfo::exists(banco() + QStringLiteral("-wal")));
        // Not one upgrade step may have been logged, because the copy comes before them.
        QVERIFY(registrosDb.isEmpty());
    }

    // A newer file whose latest changes still sit in its write-ahead log is
    // refused on the version the log gives, and neither file changes.
    void versaoMaisNovaComDiarioPendente()
    {
        const QString origem = AmbienteTeste::raiz() + QStringLiteral("/com-diario.db");
        QFile::remove(origem);
        QFile::remove(origem + QStringLiteral("-wal"));
        QVERIFY(BancoAntigo::criar(origem, DbLocal::kVersaoEsquema));
        // The main file still says version 19 and the change to 20 sits in the log, so reading the
        // main file alone would let it through.
        QVERIFY(BancoAntigo::copiarComDiarioPendente(origem, banco(), { "PRAGMA user_version = 20" }));
        const QByteArray antes = resumo(banco());
        const QByteArray diarioAntes = resumo(banco() + QStringLiteral("-wal"));
        // resumo gives an empty array for a missing file, and two empty arrays would compare
        // equal; this makes the later comparison of the log mean something.
        QVERIFY(!diarioAntes.isEmpty());
        QString erro;
        QVERIFY(!DbLocal::abrir(&erro));
        QVERIFY2(erro.contains(QStringLiteral("banco v20, sistema v19")), qPrintable(erro));
        fechar();
        QCOMPARE(resumo(banco()), antes);
        QCOMPARE(resumo(banco() + QStringLiteral("-wal")), diarioAntes);
    }

    // A damaged file at the current version is refused before anything writes
    // to it, with the newest daily copy named.
    void danificadoNaVersaoAtual_data()
    {
        QTest::addColumn<bool>("comCopiaDiaria");
        QTest::newRow("com cópia diária") << true;
        QTest::newRow("sem cópia diária") << false;
    }
    void danificadoNaVersaoAtual()
    {
        QFETCH(bool, comCopiaDiaria);
        QVERIFY(BancoAntigo::criarDanificado(banco()));
        const QString antiga = pastaCopias() + QStringLiteral("/db-01-09h00.db");
        const QString nova = pastaCopias() + QStringLiteral("/db-02-09h00.db");
        if (comCopiaDiaria) {
            QVERIFY(QDir().mkpath(pastaCopias()));
            // Five bytes of text are no database, yet the newer one must be named: the message
            // depends on the files being there, not on their content.
            for (const QString& c : { antiga, nova }) {
                QFile f(c);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("copia");
            }
            // Reopened once the writing is done, because writing sets the modification time again;
            // setFileTime also needs an open file. The older copy is then a day behind the other.
            QFile f(antiga);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(
                f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        const QByteArray antes = resumo(banco());
        QString erro;
        QVERIFY(!DbLocal::abrir(&erro));
        QVERIFY2(erro.startsWith(QStringLiteral("O banco de dados %1 está danificado (").arg(banco())),
            qPrintable(erro));
        // Without a daily copy the folder does not even exist, and the message must still say
        // where one was looked for.
        QVERIFY2(
            erro.contains(comCopiaDiaria ? QStringLiteral("A cópia diária mais recente é:\n") + nova
                                         : QStringLiteral("Não há cópia diária na pasta ") + pastaCopias()),
            qPrintable(erro));
        fechar();
        QCOMPARE(resumo(banco()), antes);
        QVERIFY(!QFileInfo::exists(banco() + QStringLiteral("-wal")));
    }

    // The safety copy never collides with one of the same second, and what an
    // interrupted copy left is gone at the next start.
    void copiaDeSegurancaSemColisao()
    {
        QVERIFY(BancoAntigo::criar(banco(), 12));
        QVERIFY(QDir().mkpath(pastaCopias()));
        // Takes the exact name the next copy would get, since the clock stands still.
        const QString ocupado = pastaCopias() + QLatin1Char('/') + nomeCopia(12);
        const QString resto = pastaCopias() + QStringLiteral("/antes-da-atualizacao-em-andamento.tmp");
        for (const QString& c : { ocupado, resto, resto + QStringLiteral("-journal") }) {
            QFile f(c);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("outra");
        }
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        fechar();
        // The suffix -2 goes before the extension when the plain name is taken.
        const QString segunda = pastaCopias() + QStringLiteral("/antes-da-atualizacao-v12-")
            + kMomento.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral("-2.db");
        QCOMPARE(versaoDe(segunda), 12);
        // Still the five bytes of "outra", so the earlier file was not overwritten.
        QCOMPARE(QFile(ocupado).size(), qint64(5));
        // The two are the occupied name and the new copy; the temporary file and its journal must
        // be gone.
        QCOMPARE(QDir(pastaCopias()).entryList(QDir::Files).size(), 2);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included at the end for its
// Q_OBJECT code to be built.
ORVELA_TESTE_MAIN(TesteMigracoes)
#include "tst_migracoes.moc"
