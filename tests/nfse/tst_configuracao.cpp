/*
 * Runs the NFS-e settings code against a newly opened SQLite database for each test function and
 * data row, and checks both what the code returns and what the tables really hold. Table setup
 * comes first, through garantirTabelas; a case may then alter row 1 with plain SQL, load it
 * through carregarConfig and compare the resulting record field by field. Raw reads of the row and
 * of SQLite's change counter show whether a call wrote anything. The last groups of tests build a
 * Nfse::Config or a JSON object in memory and need no stored row. The clock and one environment
 * variable are shared by the whole process, so cleanup resets them after each case.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RastroSql.h"
#include "support/RegistroLog.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseJson.h"
#include "nfse/NfseTabelas.h"

#include <QApplication>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The current default description, which modeloDescricaoPadrao must return and which loading must
// put in place of blank or older default templates. Changing its text also means changing the
// length checked in textos.
const QString kPadrao
    = QStringLiteral("{atendimentos} referente a {mes_ano}: {quantidade}, nos dias {dias}.\n"
                     "Psicóloga responsável: {profissional} - CPF: {cpf_profissional} - CRP-{crp}");

// "name|declared type|not null|default|primary key" per column, in order.
QStringList colunas(const QString& tabela)
{
    QStringList r;
    QSqlQuery q(QStringLiteral("PRAGMA table_info(%1)").arg(tabela));
    while (q.next())
        r << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString());
    return r;
}

// Keeps only the part before the first bar, so "serie|VARCHAR(5)|0|'1'|0" becomes "serie".
// Upgraded tables are compared by these names alone.
QStringList nomes(const QStringList& descricoes)
{
    QStringList r;
    for (const QString& d : descricoes)
        r << d.section(QLatin1Char('|'), 0, 0);
    return r;
}

// The order counts: tabelasNovas and primeiraChamadaBloqueada compare this list with the new table
// position by position. A column added to the table must be added here at the same place, and in
// campos as well if the record carries it.
const QStringList kColunasConfig = {
    QStringLiteral("id|INTEGER|0||1"),
    QStringLiteral("ambiente|VARCHAR(1)|0|'2'|0"),
    QStringLiteral("certificado_arquivo|TEXT|0|''|0"),
    QStringLiteral("cod_municipio|VARCHAR(7)|0|''|0"),
    QStringLiteral("inscricao_municipal|VARCHAR(20)|0|''|0"),
    QStringLiteral("op_simp_nac|VARCHAR(1)|0|'1'|0"),
    QStringLiteral("reg_ap_trib_sn|VARCHAR(1)|0|'1'|0"),
    QStringLiteral("p_tot_trib_sn|VARCHAR(10)|0|''|0"),
    QStringLiteral("reg_esp_trib|VARCHAR(1)|0|'0'|0"),
    QStringLiteral("c_trib_nac|VARCHAR(6)|0|'041601'|0"),
    QStringLiteral("c_nbs|VARCHAR(9)|0|''|0"),
    QStringLiteral("p_aliq|VARCHAR(10)|0|''|0"),
    QStringLiteral("serie|VARCHAR(5)|0|'1'|0"),
    QStringLiteral("proximo_teste|INTEGER|0|1|0"),
    QStringLiteral("proximo_producao|INTEGER|0|1|0"),
    QStringLiteral("descricao_modelo|TEXT|0|''|0"),
    QStringLiteral("competencia_regra|VARCHAR(10)|0|''|0"),
    QStringLiteral("c_ind_op|VARCHAR(6)|0|'-'|0"),
    QStringLiteral("cst|VARCHAR(3)|0|'200'|0"),
    QStringLiteral("c_class_trib|VARCHAR(6)|0|'200029'|0"),
    QStringLiteral("informar_ibs_cbs|INTEGER|0|0|0"),
    QStringLiteral("p_ibs|VARCHAR(10)|0|''|0"),
    QStringLiteral("p_cbs|VARCHAR(10)|0|''|0"),
    QStringLiteral("reforma_2027_respondida|INTEGER|0|0|0"),
};

// Also compared in order for new tables. Only ambiente, id_paciente and competencia are declared
// NOT NULL without a default, so the inserts in the upgrade cases have to supply them.
const QStringList kColunasNotas = {
    QStringLiteral("id|INTEGER|0||1"),
    QStringLiteral("ambiente|VARCHAR(1)|1||0"),
    QStringLiteral("id_paciente|INTEGER|1||0"),
    QStringLiteral("competencia|VARCHAR(7)|1||0"),
    QStringLiteral("valor|DECIMAL(12,2)|0|0|0"),
    QStringLiteral("descricao|TEXT|0|''|0"),
    QStringLiteral("serie|VARCHAR(5)|0|''|0"),
    QStringLiteral("n_dps|VARCHAR(15)|0|''|0"),
    QStringLiteral("id_dps|VARCHAR(45)|0|''|0"),
    QStringLiteral("situacao|VARCHAR(12)|0|''|0"),
    QStringLiteral("chave_acesso|VARCHAR(50)|0|''|0"),
    QStringLiteral("mensagens|TEXT|0|''|0"),
    QStringLiteral("dps_xml|TEXT|0|''|0"),
    QStringLiteral("nfse_xml_gz_b64|TEXT|0|''|0"),
    QStringLiteral("criado_em|DATETIME|0|''|0"),
    QStringLiteral("emitida_em|DATETIME|0|''|0"),
    QStringLiteral("competencia_nota|VARCHAR(7)|0|''|0"),
    QStringLiteral("sessoes|TEXT|0|''|0"),
    QStringLiteral("email_situacao|VARCHAR(10)|0|''|0"),
    QStringLiteral("email_mensagem|TEXT|0|''|0"),
    QStringLiteral("email_enviado_em|DATETIME|0|''|0"),
    QStringLiteral("email_aviso_id|VARCHAR(20)|0|''|0"),
    QStringLiteral("cancelada_em|DATETIME|0|''|0"),
    QStringLiteral("numero_nfse|VARCHAR(15)|0|''|0"),
    QStringLiteral("cancelamento_motivo|TEXT|0|''|0"),
    QStringLiteral("cancelamento_xml_gz_b64|TEXT|0|''|0"),
    QStringLiteral("substitui_id|INTEGER|0|0|0"),
    QStringLiteral("subst_motivo|VARCHAR(2)|0|''|0"),
    QStringLiteral("subst_xmotivo|TEXT|0|''|0"),
};

// The record as name -> value, to compare the fields a case names.
QVariantMap campos(const Nfse::Config& c)
{
    // The keys are the column names of nfse_config without id. A field left out here would go
    // unnoticed in salvarEReler, because both sides of its comparison pass through this function.
    return {
        { "ambiente", c.ambiente },
        { "certificado_arquivo", c.certificado_arquivo },
        { "cod_municipio", c.cod_municipio },
        { "inscricao_municipal", c.inscricao_municipal },
        { "op_simp_nac", c.op_simp_nac },
        { "reg_ap_trib_sn", c.reg_ap_trib_sn },
        { "p_tot_trib_sn", c.p_tot_trib_sn },
        { "reg_esp_trib", c.reg_esp_trib },
        { "c_trib_nac", c.c_trib_nac },
        { "c_nbs", c.c_nbs },
        { "p_aliq", c.p_aliq },
        { "serie", c.serie },
        { "proximo_teste", c.proximo_teste },
        { "proximo_producao", c.proximo_producao },
        { "descricao_modelo", c.descricao_modelo },
        { "informar_ibs_cbs", c.informar_ibs_cbs },
        { "c_ind_op", c.c_ind_op },
        { "cst", c.cst },
        { "c_class_trib", c.c_class_trib },
        { "p_ibs", c.p_ibs },
        { "p_cbs", c.p_cbs },
        { "reforma_2027_respondida", c.reforma_2027_respondida },
        { "competencia_regra", c.competencia_regra },
    };
}

// Reads row 1 as stored, without the loader's clean-ups, so marks such as "-" and out-of-range
// values stay visible. Without a row 1 the map is empty, which still compares equal before and
// after a load.
QVariantMap linhaGravada()
{
    QSqlQuery q(QStringLiteral("SELECT * FROM nfse_config WHERE id = 1"));
    QVariantMap r;
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            r.insert(q.record().fieldName(i), q.value(i));
    }
    return r;
}

// Inserts row 1 or, when it exists, changes only its profession and leaves the other columns
// alone. It returns false if the statement fails, so callers wrap it in QVERIFY.
bool definirProfissao(const QString& chave)
{
    return BancoTeste::executar(
        QStringLiteral("INSERT INTO meu_cadastro (id, profissao) VALUES (1, ?) "
                       "ON CONFLICT(id) DO UPDATE SET profissao = excluded.profissao"),
        { chave });
}

// SQLite counts here the rows inserted, updated or deleted on this connection since it was opened.
// An UPDATE that writes the same values back still raises the count, so two equal readings prove
// more than two equal rows do.
qint64 mudancas()
{
    return BancoTeste::valor(QStringLiteral("SELECT total_changes()")).toLongLong();
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each data row, so
// a row may drop columns or delete the settings without affecting the next one.
class TesteConfiguracao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // If the new database cannot be opened, the failed check keeps the test function from running
    // against an unusable connection.
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    void cleanup()
    {
        // Runs even when a check ended the test early. Without it the date fixed by competencia or
        // avisoReforma would still apply in later cases.
        Relogio::liberar();
        // The variable outlives the test function: a "1" left by one avisoReforma row would make
        // the warning due in later rows that expect it unset.
        qunsetenv("ORVELA_REFORMA_AGORA");
    }

    // A new database gets both tables with the declared columns, the index
    // and row 1, whose operation indicator carries the "not informed" mark.
    void tabelasNovas()
    {
        Nfse::garantirTabelas();
        QCOMPARE(colunas(QStringLiteral("nfse_config")), kColunasConfig);
        QCOMPARE(colunas(QStringLiteral("nfse_notas")), kColunasNotas);
        // The expected text fixes the order of the index columns too: competencia leads and
        // id_paciente follows.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(name) FROM pragma_index_info("
                                                  "'idx_nfse_notas_comp')"))
                     .toString(),
            QStringLiteral("competencia,id_paciente"));
        // One value checks two things: "1:-" means exactly one row and "-" in its c_ind_op. SQLite
        // allows the plain column beside COUNT(*), and with a single row its value is that row's.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) || ':' || c_ind_op FROM nfse_config")),
            QVariant(QStringLiteral("1:-")));

        // Calling again changes nothing.
        const qint64 antes = mudancas();
        // The counter was read after the first setup, so a second insert of row 1 or a rewrite of
        // it by either call would show as a difference.
        Nfse::garantirTabelas();
        Nfse::carregarConfig();
        QCOMPARE(mudancas(), antes);
    }

    // Tables of older versions gain what they lack and keep their rows and
    // the columns that later versions no longer use.
    void tabelasAntigas_data()
    {
        // Each row is a list of statements run in order: create and fill nfse_config, then create
        // and fill nfse_notas. The settings table must come first, because the test looks for
        // "logotipo" in the first statement.
        QTest::addColumn<QStringList>("sql");
        // The first versions of both tables; later versions added columns.
        const QString config = QStringLiteral(
            "CREATE TABLE nfse_config (id INTEGER PRIMARY KEY, ambiente VARCHAR(1) DEFAULT '2', "
            "certificado_arquivo TEXT DEFAULT '', cod_municipio VARCHAR(7) DEFAULT '', "
            "inscricao_municipal VARCHAR(20) DEFAULT '', op_simp_nac VARCHAR(1) DEFAULT '1', "
            "reg_ap_trib_sn VARCHAR(1) DEFAULT '1', p_tot_trib_sn VARCHAR(10) DEFAULT '', "
            "reg_esp_trib VARCHAR(1) DEFAULT '0', c_trib_nac VARCHAR(6) DEFAULT '041601', "
            "c_nbs VARCHAR(9) DEFAULT '', p_aliq VARCHAR(10) DEFAULT '', serie VARCHAR(5) DEFAULT '1', "
            "proximo_teste INTEGER DEFAULT 1, proximo_producao INTEGER DEFAULT 1, "
            "descricao_modelo TEXT DEFAULT ''");
        // Like the settings text above, this stops before the closing parenthesis, so that a row
        // can append its own columns and then close the statement.
        const QString notas = QStringLiteral(
            "CREATE TABLE nfse_notas (id INTEGER PRIMARY KEY AUTOINCREMENT, ambiente VARCHAR(1) NOT NULL, "
            "id_paciente INTEGER NOT NULL, competencia VARCHAR(7) NOT NULL, valor DECIMAL(12,2) DEFAULT 0, "
            "descricao TEXT DEFAULT '', serie VARCHAR(5) DEFAULT '', n_dps VARCHAR(15) DEFAULT '', "
            "id_dps VARCHAR(45) DEFAULT '', situacao VARCHAR(12) DEFAULT '', "
            "chave_acesso VARCHAR(50) DEFAULT '', mensagens TEXT DEFAULT '', dps_xml TEXT DEFAULT '', "
            "nfse_xml_gz_b64 TEXT DEFAULT '', criado_em DATETIME DEFAULT '', emitida_em DATETIME DEFAULT ''");

        // Here the table has no c_ind_op at all, so the value checked later comes from the default
        // of the added column. The two bytes x'0102' serve to prove that the unused logo column
        // keeps its content.
        QTest::newRow("first version, with the old logo column") << QStringList { config
                + QStringLiteral(", logotipo BLOB)"),
            QStringLiteral("INSERT INTO nfse_config (id, ambiente, cod_municipio, proximo_producao, "
                           "logotipo) VALUES (1, '1', '3550308', 17, x'0102')"),
            notas + QStringLiteral(")"),
            QStringLiteral("INSERT INTO nfse_notas (ambiente, id_paciente, competencia, valor, situacao) "
                           "VALUES ('1', 7, '2026-09', 150, 'emitida')") };
        // The settings table still lacks competencia_regra and reforma_2027_respondida, while the
        // notes table already has sessoes and email_situacao filled. Setup has to add only what is
        // missing and leave those two values as they are.
        QTest::newRow("tax-reform columns present, later ones missing") << QStringList { config
                + QStringLiteral(", c_ind_op VARCHAR(6) DEFAULT '-', cst VARCHAR(3) DEFAULT '200', "
                                 "c_class_trib VARCHAR(6) DEFAULT '200029', informar_ibs_cbs INTEGER "
                                 "DEFAULT 0, p_ibs VARCHAR(10) DEFAULT '', p_cbs VARCHAR(10) DEFAULT '')"),
            QStringLiteral("INSERT INTO nfse_config (id, ambiente, cod_municipio, proximo_producao, "
                           "c_ind_op) VALUES (1, '1', '3550308', 17, '-')"),
            notas + QStringLiteral(", sessoes TEXT DEFAULT '', email_situacao VARCHAR(10) DEFAULT '')"),
            QStringLiteral("INSERT INTO nfse_notas (ambiente, id_paciente, competencia, valor, situacao, "
                           "sessoes, email_situacao) VALUES ('1', 7, '2026-09', 150, 'emitida', "
                           "'2026-09-01|08:00', 'enviado')") };
    }
    void tabelasAntigas()
    {
        QFETCH(QStringList, sql);
        for (const QString& s : sql)
            QVERIFY(BancoTeste::executar(s));

        Nfse::garantirTabelas();
        QStringList config = nomes(colunas(QStringLiteral("nfse_config")));
        // removeAll does two jobs: its count tells whether the old column survived, and taking the
        // name out lets the rest be compared with the current list.
        const bool tinhaLogo = config.removeAll(QStringLiteral("logotipo")) == 1;
        QCOMPARE(tinhaLogo, sql.first().contains(QLatin1String("logotipo")));
        QStringList esperadas = nomes(kColunasConfig);
        // Columns added to an existing table go to its end, so the order differs from that of a
        // new table. In the second case c_ind_op comes before competencia_regra, while a new table
        // has them the other way round; hence both lists are sorted first.
        std::sort(config.begin(), config.end());
        std::sort(esperadas.begin(), esperadas.end());
        QCOMPARE(config, esperadas);
        QStringList notas = nomes(colunas(QStringLiteral("nfse_notas")));
        esperadas = nomes(kColunasNotas);
        std::sort(notas.begin(), notas.end());
        std::sort(esperadas.begin(), esperadas.end());
        QCOMPARE(notas, esperadas);

        const Nfse::Config c = Nfse::carregarConfig();
        QCOMPARE(c.ambiente, QStringLiteral("1"));
        QCOMPARE(c.cod_municipio, QStringLiteral("3550308"));
        QCOMPARE(c.proximo_producao, 17);
        // The stored value is the mark "-", which loading turns into an empty string; the mark
        // itself must not reach the record.
        QCOMPARE(c.c_ind_op, QString());
        QCOMPARE(c.cst, QStringLiteral("200"));
        // The old table already had a row 1, so setup must not add another.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM nfse_config")).toInt(), 1);
        // Joining with || gives NULL as soon as one part is NULL, so this also proves that the
        // added columns hold their defaults in the old row. Empty texts and a 0 give "[] [] 0"
        // after the kept "7 2026-09 emitida 150".
        QCOMPARE(
            BancoTeste::valor(
                QStringLiteral("SELECT id_paciente || ' ' || competencia || ' ' || situacao || ' ' || valor "
                               "|| ' [' || competencia_nota || '] [' || subst_motivo || '] ' || "
                               "substitui_id FROM nfse_notas"))
                .toString(),
            QStringLiteral("7 2026-09 emitida 150 [] [] 0"));
        // What else must have survived depends on the case: the logo bytes in the first, the
        // sessions and e-mail state in the second.
        if (tinhaLogo)
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT hex(logotipo) FROM nfse_config")).toString(),
                QStringLiteral("0102"));
        else
            QCOMPARE(
                BancoTeste::valor(QStringLiteral("SELECT sessoes || ' ' || email_situacao FROM nfse_notas"))
                    .toString(),
                QStringLiteral("2026-09-01|08:00 enviado"));
    }

    // A file that another program held locked at the first call is set up at
    // a later call of the same run, instead of being taken as done.
    void primeiraChamadaBloqueada()
    {
        // With no waiting time, statements that meet the lock fail at once instead of holding the
        // test up until a timeout ends.
        QVERIFY(BancoTeste::executar(QStringLiteral("PRAGMA busy_timeout = 0")));
        {
            // The inner block makes the connection object and its query go out of scope before
            // removeDatabase, which Qt requires: a connection removed while still in use leaves
            // its queries unusable and prints a warning.
            QSqlDatabase outra
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("trava"));
            outra.setDatabaseName(DbLocal::caminhoBanco());
            QVERIFY(outra.open());
            QSqlQuery trava(outra);
            // Takes the lock before any table exists, so the setup attempted through the main
            // connection cannot create them.
            QVERIFY(trava.exec(QStringLiteral("BEGIN EXCLUSIVE")));

            // Loading must still give a usable record when the database refuses: environment "2"
            // and the default template, with nothing created on disk.
            const Nfse::Config bloqueada = Nfse::carregarConfig();
            QCOMPARE(bloqueada.ambiente, QStringLiteral("2"));
            QCOMPARE(bloqueada.descricao_modelo, kPadrao);
            QVERIFY(colunas(QStringLiteral("nfse_config")).isEmpty());

            // Ends the exclusive transaction, so that the next call to garantirTabelas can write.
            QVERIFY(trava.exec(QStringLiteral("COMMIT")));
            outra.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("trava"));

        // This must attempt the whole setup again; a "done" flag set by the blocked call would
        // leave both lists empty here.
        Nfse::garantirTabelas();
        QCOMPARE(colunas(QStringLiteral("nfse_config")), kColunasConfig);
        QCOMPARE(colunas(QStringLiteral("nfse_notas")), kColunasNotas);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM nfse_config WHERE id = 1")).toInt(), 1);
    }

    void carregar_data()
    {
        // profissao is stored before the tables are set up, sql runs after that and may be empty,
        // and esperado names only the fields the case is about.
        QTest::addColumn<QString>("profissao");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("esperado");

        // The column default of c_nbs is an empty string, yet 123019800 is expected: loading fills
        // it in for psychology while the service code is 041601.
        QTest::newRow("untouched, psychology")
            << "psicologia"
            << ""
            << QVariantMap { { "ambiente", "2" }, { "c_trib_nac", "041601" }, { "c_nbs", "123019800" },
                   { "cst", "200" }, { "c_class_trib", "200029" }, { "serie", "1" }, { "proximo_teste", 1 },
                   { "proximo_producao", 1 }, { "c_ind_op", "" }, { "informar_ibs_cbs", false },
                   { "reforma_2027_respondida", false }, { "competencia_regra", "" },
                   { "descricao_modelo", kPadrao }, { "op_simp_nac", "1" }, { "reg_esp_trib", "0" } };
        // Both codes end up empty here, although the column default of the service code is 041601.
        QTest::newRow("untouched, physiotherapy")
            << "fisioterapia"
            << "" << QVariantMap { { "c_trib_nac", "" }, { "c_nbs", "" } };
        // Together with the next case this shows the rule for other professions: 101010101 is
        // kept, while 123019800, the code filled in for psychology, is cleared.
        QTest::newRow("another profession keeps an NBS code of its own")
            << "nutricao"
            << "UPDATE nfse_config SET c_nbs = '101010101'"
            << QVariantMap { { "c_trib_nac", "041601" }, { "c_nbs", "101010101" } };
        QTest::newRow("another profession, psychology's NBS typed in")
            << "outra"
            << "UPDATE nfse_config SET c_nbs = '123019800'"
            << QVariantMap { { "c_trib_nac", "" }, { "c_nbs", "" } };
        // A service code other than 041601 stays as typed, and no NBS code is filled in beside it.
        QTest::newRow("another profession with a code of its own")
            << "fonoaudiologia"
            << "UPDATE nfse_config SET c_trib_nac = '050101'"
            << QVariantMap { { "c_trib_nac", "050101" }, { "c_nbs", "" } };
        QTest::newRow("unknown profession counts as psychology")
            << "astrologia"
            << "" << QVariantMap { { "c_trib_nac", "041601" }, { "c_nbs", "123019800" } };
        // The NBS code is filled before the service code is: a service code
        // refilled from the profession leaves the NBS code empty.
        QTest::newRow("empty service code refilled, NBS stays empty")
            << "psicologia"
            << "UPDATE nfse_config SET c_trib_nac = ''"
            << QVariantMap { { "c_trib_nac", "041601" }, { "c_nbs", "" } };
        // "-" records that the code was left empty on purpose. A plain empty string would be
        // filled with 123019800, as in the first case.
        QTest::newRow("NBS saved empty stays empty")
            << "psicologia"
            << "UPDATE nfse_config SET c_nbs = '-'"
            << QVariantMap { { "c_trib_nac", "041601" }, { "c_nbs", "" } };
        QTest::newRow("environment 1 stays")
            << "psicologia"
            << "UPDATE nfse_config SET ambiente = '1'" << QVariantMap { { "ambiente", "1" } };
        // Only the exact text '1' selects production; anything else, the empty string included,
        // falls back to '2'.
        for (const char* valor : { "0", "3", "", "x" })
            QTest::addRow("environment '%s' is the test one", valor)
                << "psicologia" << QStringLiteral("UPDATE nfse_config SET ambiente = '%1'").arg(valor)
                << QVariantMap { { "ambiente", "2" } };
        QTest::newRow("environment NULL is the test one")
            << "psicologia"
            << "UPDATE nfse_config SET ambiente = NULL" << QVariantMap { { "ambiente", "2" } };
        // Numbering starts at 1, so both 0 and -5 are raised to it.
        QTest::newRow("counters below 1")
            << "psicologia"
            << "UPDATE nfse_config SET proximo_producao = 0, proximo_teste = -5"
            << QVariantMap { { "proximo_producao", 1 }, { "proximo_teste", 1 } };
        // Cut to 32 bits, 9000000000 would read as 410065408, still a plausible counter, so the
        // value has to stay 64 bits wide from the query to the record.
        QTest::newRow("counters beyond 32 bits")
            << "psicologia"
            << "UPDATE nfse_config SET proximo_producao = 9000000000, proximo_teste = 42"
            << QVariantMap { { "proximo_producao", Q_INT64_C(9000000000) }, { "proximo_teste", 42 } };
        // SQLite keeps 'abc' as text even in an INTEGER column, so the loader can meet it and has
        // to fall back to 1.
        QTest::newRow("counter not a number")
            << "psicologia"
            << "UPDATE nfse_config SET proximo_teste = 'abc'" << QVariantMap { { "proximo_teste", 1 } };
        // Rule names are matched exactly; a near match counts as no rule chosen instead of being
        // corrected.
        QTest::newRow("rule differing in case") << "psicologia"
                                                << "UPDATE nfse_config SET competencia_regra = 'Sessoes'"
                                                << QVariantMap { { "competencia_regra", "" } };
        QTest::newRow("rule emissao") << "psicologia"
                                      << "UPDATE nfse_config SET competencia_regra = 'emissao'"
                                      << QVariantMap { { "competencia_regra", "emissao" } };
        QTest::newRow("rule NULL") << "psicologia"
                                   << "UPDATE nfse_config SET competencia_regra = NULL"
                                   << QVariantMap { { "competencia_regra", "" } };
        // Neither another number nor a text turns a flag on: 2 and 'sim' both read as false.
        QTest::newRow("flags only at 1")
            << "psicologia"
            << "UPDATE nfse_config SET informar_ibs_cbs = 2, reforma_2027_respondida = 'sim'"
            << QVariantMap { { "informar_ibs_cbs", false }, { "reforma_2027_respondida", false } };
        QTest::newRow("flags at 1")
            << "psicologia"
            << "UPDATE nfse_config SET informar_ibs_cbs = 1, reforma_2027_respondida = 1"
            << QVariantMap { { "informar_ibs_cbs", true }, { "reforma_2027_respondida", true } };
        // NULL and the empty string are treated alike for these fields, and both give the default.
        QTest::newRow("empty codes and series get their defaults")
            << "psicologia"
            << "UPDATE nfse_config SET cst = '', c_class_trib = NULL, serie = ''"
            << QVariantMap { { "cst", "200" }, { "c_class_trib", "200029" }, { "serie", "1" } };
        // Rates have no default to fall back on, so NULL becomes an empty string. "2.00" keeps its
        // zeros because rates are held as text.
        QTest::newRow("NULL rates read empty")
            << "psicologia"
            << "UPDATE nfse_config SET p_ibs = NULL, p_cbs = NULL, p_aliq = '2.00'"
            << QVariantMap { { "p_ibs", "" }, { "p_cbs", "" }, { "p_aliq", "2.00" } };
        QTest::newRow("operation indicator chosen")
            << "psicologia"
            << "UPDATE nfse_config SET c_ind_op = '030101'" << QVariantMap { { "c_ind_op", "030101" } };
        // This older default has no second line. It is recognised once the blanks around it are
        // ignored, and the current template replaces it.
        QTest::newRow("older default template with spaces around")
            << "psicologia"
            << "UPDATE nfse_config SET descricao_modelo = '  {atendimentos} referente a {mes_ano}: "
               "{quantidade}, nos dias {dias}.\n'"
            << QVariantMap { { "descricao_modelo", kPadrao } };
        QTest::newRow("first default template")
            << "psicologia"
            << QStringLiteral(
                   "UPDATE nfse_config SET descricao_modelo = 'Atendimento psicológico referente a "
                   "{mes_ano}: {quantidade}, nos dias {dias}.'")
            << QVariantMap { { "descricao_modelo", kPadrao } };
        // Differs from the older default by one word, "relativo", so it counts as the user's own
        // text and keeps even its outer blanks: trimming serves the comparison only.
        QTest::newRow("template of one's own, untrimmed")
            << "psicologia"
            << "UPDATE nfse_config SET descricao_modelo = ' {atendimentos} relativo a {mes_ano}: "
               "{quantidade}, nos dias {dias}. '"
            << QVariantMap { { "descricao_modelo",
                   " {atendimentos} relativo a {mes_ano}: {quantidade}, nos dias {dias}. " } };
        QTest::newRow("template of blanks") << "psicologia"
                                            << "UPDATE nfse_config SET descricao_modelo = ' \n\t '"
                                            << QVariantMap { { "descricao_modelo", kPadrao } };
        // The unchanged counter and the still empty row checked in carregar also prove that
        // loading does not put the row back.
        QTest::newRow("no row: defaults, cleaned up")
            << "fisioterapia"
            << "DELETE FROM nfse_config"
            << QVariantMap { { "ambiente", "2" }, { "c_trib_nac", "" }, { "c_nbs", "" }, { "c_ind_op", "" },
                   { "descricao_modelo", kPadrao } };
        // With cst gone the row cannot be read as expected. The defaults then pass through the
        // same profession step as a stored row, which is why c_nbs comes out as 123019800 and not
        // empty.
        QTest::newRow("table unreadable: defaults, cleaned up")
            << "psicologia"
            << "ALTER TABLE nfse_config DROP COLUMN cst"
            << QVariantMap { { "ambiente", "2" }, { "c_trib_nac", "041601" }, { "c_nbs", "123019800" },
                   { "cst", "200" }, { "descricao_modelo", kPadrao } };
    }
    void carregar()
    {
        QFETCH(QString, profissao);
        QFETCH(QString, sql);
        QFETCH(QVariantMap, esperado);
        QVERIFY(definirProfissao(profissao));
        Nfse::garantirTabelas();
        if (!sql.isEmpty())
            QVERIFY(BancoTeste::executar(sql));
        // Both snapshots are taken after the case's own SQL, so a later difference can only come
        // from loading.
        const QVariantMap gravada = linhaGravada();
        const qint64 antes = mudancas();

        const QVariantMap lido = campos(Nfse::carregarConfig());
        // Walks the expected map, so fields the case does not name are not checked. QVariant
        // compares integers by value, so an int 1 equals a 64-bit 1.
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QVERIFY2(lido.value(it.key()) == it.value(),
                qPrintable(QStringLiteral("%1: %2").arg(it.key(), lido.value(it.key()).toString())));

        // Loading never writes its clean-ups back.
        QCOMPARE(mudancas(), antes);
        // The counter covers one connection only; comparing the row also covers a write made
        // through another.
        QCOMPARE(linhaGravada(), gravada);
    }

    // Saving writes every field, with the mark for codes left empty, and
    // loading gives the same record back.
    void salvarEReler()
    {
        // Starts from a loaded record, so c_trib_nac, which is not set below, keeps its loaded
        // 041601. Fields of the same kind get different values, such as 12 and 9000000000 for the
        // counters, so that swapping two of them in saving or loading would show.
        Nfse::Config c = Nfse::carregarConfig();
        c.ambiente = QStringLiteral("1");
        c.certificado_arquivo = QStringLiteral("/home/ana/certificado ação.pfx");
        c.cod_municipio = QStringLiteral("3550308");
        c.inscricao_municipal = QStringLiteral("12345");
        c.op_simp_nac = QStringLiteral("3");
        c.reg_ap_trib_sn = QStringLiteral("2");
        c.p_tot_trib_sn = QStringLiteral("8.87");
        c.reg_esp_trib = QStringLiteral("5");
        // Must be stored as "-": with service code 041601, a plain empty value would come back
        // from loading as 123019800 and the comparison below would fail.
        c.c_nbs.clear();
        c.p_aliq = QStringLiteral("2.00");
        c.serie = QStringLiteral("900");
        c.proximo_teste = 12;
        c.proximo_producao = Q_INT64_C(9000000000);
        // The quote and the SQL after it must be stored and read back as ordinary text, which
        // needs the template to be passed as a value and not pasted into the statement.
        c.descricao_modelo = QStringLiteral("Sessões de {mes_ano}'); DROP TABLE nfse_notas; --");
        c.informar_ibs_cbs = true;
        c.c_ind_op.clear();
        c.cst = QStringLiteral("201");
        c.c_class_trib = QStringLiteral("200030");
        c.p_ibs = QStringLiteral("0.04");
        c.p_cbs = QStringLiteral("3.48");
        c.reforma_2027_respondida = true;
        c.competencia_regra = QStringLiteral("emissao");
        QVERIFY(c.salvar());

        const QVariantMap linha = linhaGravada();
        // The marks are checked in the raw row because the round trip alone would not show them:
        // loading turns them back into empty strings.
        QCOMPARE(linha.value("c_nbs").toString(), QStringLiteral("-"));
        QCOMPARE(linha.value("c_ind_op").toString(), QStringLiteral("-"));
        QCOMPARE(linha.value("informar_ibs_cbs"), QVariant(1));
        QCOMPARE(linha.value("reforma_2027_respondida"), QVariant(1));
        QCOMPARE(linha.value("proximo_producao").toLongLong(), Q_INT64_C(9000000000));
        QCOMPARE(linha.value("c_trib_nac").toString(), QStringLiteral("041601"));
        QCOMPARE(campos(Nfse::carregarConfig()), campos(c));

        // Back to booleans off and codes informed.
        c.informar_ibs_cbs = false;
        c.reforma_2027_respondida = false;
        c.c_nbs = QStringLiteral("123019800");
        c.c_ind_op = QStringLiteral("100301");
        QVERIFY(c.salvar());
        // The second save goes the other way, so it proves that a stored 1 is overwritten by 0 and
        // a stored "-" by a real code.
        QCOMPARE(linhaGravada().value("informar_ibs_cbs"), QVariant(0));
        QCOMPARE(linhaGravada().value("c_ind_op").toString(), QStringLiteral("100301"));
        QCOMPARE(campos(Nfse::carregarConfig()), campos(c));
    }

    void salvarFalha()
    {
        Nfse::garantirTabelas();
        // Makes any update of the settings row fail. The text given to RAISE becomes the
        // database's error message, which lets the log check look for the exact wording.
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON nfse_config "
                                                    "BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END")));
        const QVariantMap antes = linhaGravada();
        Nfse::Config c = Nfse::carregarConfig();
        c.cod_municipio = QStringLiteral("3550308");
        // Created just before the call, since it has to hold the message that salvar writes.
        RegistroLog log;
        QVERIFY(!c.salvar());
        QVERIFY(log.contem(QStringLiteral("[Nfse] salvar configuração: gravação recusada")));
        // A refused save leaves the stored row as it was, while the record in memory keeps the
        // edited value.
        QCOMPARE(linhaGravada(), antes);
        QCOMPARE(c.cod_municipio, QStringLiteral("3550308"));
    }

    void competencia_data()
    {
        // The result is the first day of a month. With the issue rule it is the later of the
        // current and the requested month: in November, 10 gives 2026-11-01 but 12 gives
        // 2026-12-01. With the sessions rule or none, the requested month stands.
        QTest::addColumn<QString>("regra");
        QTest::addColumn<int>("mes");
        QTest::addColumn<QDate>("esperada");
        QTest::newRow("issue rule, earlier month") << "emissao" << 10 << QDate(2026, 11, 1);
        QTest::newRow("sessions rule, earlier month") << "sessoes" << 10 << QDate(2026, 10, 1);
        QTest::newRow("no rule, earlier month") << "" << 10 << QDate(2026, 10, 1);
        QTest::newRow("issue rule, current month") << "emissao" << 11 << QDate(2026, 11, 1);
        QTest::newRow("issue rule, later month") << "emissao" << 12 << QDate(2026, 12, 1);
        QTest::newRow("sessions rule, later month") << "sessoes" << 12 << QDate(2026, 12, 1);
    }
    void competencia()
    {
        QFETCH(QString, regra);
        QFETCH(int, mes);
        QFETCH(QDate, esperada);
        // An hour before the month ends. At three hours behind UTC this is already 1 December
        // there, so a month taken from UTC would break the issue rule cases that expect November.
        Relogio::fixar(QDateTime(QDate(2026, 11, 30), QTime(23, 0)));
        Nfse::Config c;
        c.competencia_regra = regra;
        QCOMPARE(c.competenciaPara(2026, mes), esperada);
    }

    void simples_data()
    {
        // Only the exact codes "2" and "3" count as opting; the text is not trimmed, so "2 " does
        // not.
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("optante");
        QTest::newRow("not opting") << "1" << false;
        QTest::newRow("MEI") << "2" << true;
        QTest::newRow("ME/EPP") << "3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("with a blank") << "2 " << false;
    }
    void simples()
    {
        QFETCH(QString, op);
        QFETCH(bool, optante);
        Nfse::Config c;
        c.op_simp_nac = op;
        QCOMPARE(c.optanteSimples(), optante);
    }

    void avisoReforma_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QByteArray>("variavel");
        QTest::addColumn<QVariantMap>("campos");
        QTest::addColumn<bool>("devido");

        const QVariantMap certificado { { "certificado_arquivo", "/c/a1.pfx" } };
        // The settings for which no warning is due from 2027: group on, usual codes and both rates
        // written with a point. The later cases each change one of these fields.
        QVariantMap padroes = certificado;
        padroes.insert({ { "informar_ibs_cbs", true }, { "c_nbs", "123019800" }, { "cst", "200" },
            { "c_class_trib", "200029" }, { "p_ibs", "0.04" }, { "p_cbs", "3.48" } });
        // Works on a copy, so the change made for one case does not carry over to the next.
        const auto com = [&padroes](const char* campo, const QVariant& valor) {
            QVariantMap m = padroes;
            m.insert(QString::fromLatin1(campo), valor);
            return m;
        };
        // The last day before and the first day on which the warning becomes due by date alone.
        const QDate antes(2026, 12, 31);
        const QDate depois(2027, 1, 1);

        // A null QByteArray stands for "variable not set", unlike QByteArray("0"), which sets it
        // to 0.
        QTest::newRow("before 2027") << antes << QByteArray() << certificado << false;
        QTest::newRow("before 2027, variable 0") << antes << QByteArray("0") << certificado << false;
        QTest::newRow("before 2027, variable not a number")
            << antes << QByteArray("sim") << certificado << false;
        // The value 1 brings the warning forward, before the date is reached; 0 and texts that are
        // not numbers do not.
        QTest::newRow("before 2027, variable 1") << antes << QByteArray("1") << certificado << true;
        QTest::newRow("from 2027") << depois << QByteArray() << certificado << true;
        // A certificate is present and the date is reached, so only the recorded answer can keep
        // the warning away.
        QTest::newRow("answered") << depois << QByteArray()
                                  << QVariantMap { { "certificado_arquivo", "/a.pfx" },
                                         { "reforma_2027_respondida", true } }
                                  << false;
        QTest::newRow("no certificate") << depois << QByteArray() << QVariantMap {} << false;
        QTest::newRow("certificate path of blanks")
            << depois << QByteArray() << QVariantMap { { "certificado_arquivo", "   " } } << false;
        QTest::newRow("group on with the usual values") << depois << QByteArray() << padroes << false;
        // Rates are compared as text: "3,48" does not match "3.48", although a reader may take
        // them for the same number.
        QTest::newRow("CBS rate with a comma") << depois << QByteArray() << com("p_cbs", "3,48") << true;
        QTest::newRow("IBS rate differs") << depois << QByteArray() << com("p_ibs", "0.05") << true;
        QTest::newRow("NBS empty") << depois << QByteArray() << com("c_nbs", "") << true;
        QTest::newRow("CST differs") << depois << QByteArray() << com("cst", "201") << true;
        QTest::newRow("class differs") << depois << QByteArray() << com("c_class_trib", "200028") << true;
        // Matching values do not help while informar_ibs_cbs is off; the warning is still due.
        QTest::newRow("usual values, group off")
            << depois << QByteArray() << com("informar_ibs_cbs", false) << true;
    }
    void avisoReforma()
    {
        QFETCH(QDate, hoje);
        QFETCH(QByteArray, variavel);
        // This local map hides the helper function of the same name for the rest of the method.
        QFETCH(QVariantMap, campos);
        QFETCH(bool, devido);
        Relogio::fixar(QDateTime(hoje, QTime(12, 0)));
        // isNull and not isEmpty, so that only the cases without a variable leave the environment
        // untouched.
        if (!variavel.isNull())
            qputenv("ORVELA_REFORMA_AGORA", variavel);
        Nfse::Config c;
        c.certificado_arquivo = campos.value("certificado_arquivo").toString();
        c.reforma_2027_respondida = campos.value("reforma_2027_respondida").toBool();
        c.informar_ibs_cbs = campos.value("informar_ibs_cbs").toBool();
        c.c_nbs = campos.value("c_nbs").toString();
        // Copied only when the case names it; otherwise the default of the new record stays. The
        // fields read without this test become empty or false when the key is missing.
        if (campos.contains("cst"))
            c.cst = campos.value("cst").toString();
        if (campos.contains("c_class_trib"))
            c.c_class_trib = campos.value("c_class_trib").toString();
        c.p_ibs = campos.value("p_ibs").toString();
        c.p_cbs = campos.value("p_cbs").toString();
        QCOMPARE(c.precisaAvisoReforma(), devido);
    }

    void textos()
    {
        QCOMPARE(
            Nfse::nomeAmbiente(QStringLiteral("1")), QStringLiteral("Produção (a nota vale de verdade)"));
        // Any value but the exact "1" is named as the test environment, in line with how loading
        // treats ambiente.
        for (const QString& outro : { QStringLiteral("2"), QString(), QStringLiteral("1 ") })
            QCOMPARE(
                Nfse::nomeAmbiente(outro), QStringLiteral("Teste — produção restrita (a nota NÃO vale)"));
        QCOMPARE(Nfse::nomeRegraCompetencia(QStringLiteral("sessoes")), QStringLiteral("mês das sessões"));
        QCOMPARE(Nfse::nomeRegraCompetencia(QStringLiteral("emissao")), QStringLiteral("mês da emissão"));
        // A rule that is not matched exactly has an empty name, the same as no rule.
        QCOMPARE(Nfse::nomeRegraCompetencia(QStringLiteral("Emissao")), QString());
        QCOMPARE(Nfse::modeloDescricaoPadrao(), kPadrao);
        // Counted in UTF-16 units, where an accented letter is one: 68 in the first line, 1 for
        // the line break and 75 in the second.
        QCOMPARE(Nfse::modeloDescricaoPadrao().size(), 144);
    }

    void campoJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QJsonValue>("valor");
        QTest::newRow("exact key") << QByteArray(R"({"chaveAcesso":"123"})") << "chaveAcesso"
                                   << QJsonValue("123");
        QTest::newRow("other capitals")
            << QByteArray(R"({"ChaveAcesso":"123"})") << "CHAVEACESSO" << QJsonValue("123");
        // QJsonObject keeps its keys sorted, and the capital C sorts before the small one.
        // "Codigo" is therefore met first and gives 1, although "codigo" stands first in the text.
        QTest::newRow("first in key order wins")
            << QByteArray(R"({"codigo":2,"Codigo":1})") << "CODIGO" << QJsonValue(1);
        QTest::newRow("object value")
            << QByteArray(R"({"Erro":{"x":1}})") << "erro" << QJsonValue(QJsonObject { { "x", 1 } });
        // A stored null and a missing key both come back as Null, so the result alone does not
        // tell them apart.
        QTest::newRow("stored null") << QByteArray(R"({"a":null})") << "A" << QJsonValue(QJsonValue::Null);
        QTest::newRow("missing") << QByteArray(R"({"a":1})") << "b" << QJsonValue(QJsonValue::Null);
        QTest::newRow("empty object") << QByteArray("{}") << "a" << QJsonValue(QJsonValue::Null);
    }
    void campoJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, nome);
        QFETCH(QJsonValue, valor);
        const QJsonValue v = Nfse::campoJson(QJsonDocument::fromJson(json).object(), nome);
        QCOMPARE(v, valor);
        // QJsonObject itself answers Undefined for a missing key; campoJson has to turn that into
        // Null.
        QVERIFY(!v.isUndefined());
    }
};

ORVELA_TESTE_MAIN(TesteConfiguracao)
#include "tst_configuracao.moc"
