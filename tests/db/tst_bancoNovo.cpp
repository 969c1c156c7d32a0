/*
 * Checks a newly created SQLite database against a written-out description: its paths, version,
 * tables, columns, indexes, file modes, constraints and defaults. The schema, constraint and
 * default tests let DbLocal::abrir() create the file and then query it through Qt's default
 * connection, so abrir() has to come before consultar() or a plain QSqlQuery. The data-driven
 * tests run once per row with cleanup() after each run, which lets several rows insert the same
 * patient name. The last test has BancoAntigo prepare a file first and then checks what opening it
 * adds.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoAntigo.h"

#include "ColunasEsperadas.h"
#include "db/DbLocal.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>

namespace {

// Returns -1 when stat fails. No permission value equals -1, so a missing file fails the
// comparison just as a wrong mode does.
int modo(const QString& caminho)
{
    struct stat st { };
    // The QByteArray from encodeName is a temporary that lives until the end of the full
    // expression, so the pointer from constData() stays valid for the call.
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0)
        return -1;
    // st_mode also carries the file type. A directory stored as 040700 comes out as 0700, which
    // can be compared with a plain octal literal.
    return int(st.st_mode & 0777);
}

// Gives only the first column of each row, as text. A statement that fails yields the single entry
// "erro", so it cannot be mistaken for a query that found no rows.
QStringList consultar(const QString& sql)
{
    QStringList linhas;
    QSqlQuery q;
    if (!q.exec(sql))
        return { QStringLiteral("erro") };
    while (q.next())
        linhas << q.value(0).toString();
    return linhas;
}

// Spelled out here rather than taken from DbLocal, so that caminhos() can compare two independent
// results. The last test also relies on it to put its prepared file where abrir() will look.
QString banco()
{
    return AmbienteTeste::pastaDados() + QStringLiteral("/db/orvelakiv.db");
}

} // namespace

// A data folder without a database gets one in the newest form at once.
class TesteBancoNovo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot after each test function and after each data row, also when the test
    // has failed.
    void cleanup() { AmbienteTeste::limparDados(); }

    void caminhos()
    {
        QCOMPARE(DbLocal::pastaDados(), AmbienteTeste::pastaDados());
        QCOMPARE(DbLocal::caminhoBanco(), banco());
        // No database has been opened at this point, so the folder must already exist before
        // abrir() is called.
        QVERIFY(QFileInfo(AmbienteTeste::pastaDados() + QStringLiteral("/db")).isDir());
        // The image named by APPIMAGE does not exist here: a restart starts us.
        QCOMPARE(DbLocal::caminhoExecutavel(), QCoreApplication::applicationFilePath());
        // Creating an empty file under the name in APPIMAGE is enough to change the answer: the
        // path now has to be the image instead of the running program.
        QFile imagem(qEnvironmentVariable("APPIMAGE"));
        QVERIFY(imagem.open(QIODevice::WriteOnly));
        imagem.close();
        QCOMPARE(DbLocal::caminhoExecutavel(), imagem.fileName());
        // The variable still names this path afterwards, so the file has to go for the image to be
        // absent again.
        imagem.remove();
    }

    void criaEsquemaCompleto()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QCOMPARE(DbLocal::versaoAtual(), 19);
        // WAL mode is also what makes the "-wal" file, whose mode is checked at the end of this
        // test, exist.
        QCOMPARE(consultar(QStringLiteral("PRAGMA journal_mode")), QStringList { QStringLiteral("wal") });

        // Tables in the order of creation, each with its columns exactly.
        const QStringList ordem = consultar(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' "
            "ORDER BY rowid"));
        // SQLite adds sqlite_sequence by itself for AUTOINCREMENT, hence its exclusion above. The
        // comparison is ordered, so a new table belongs at its place in the creation sequence, not
        // simply anywhere in the list.
        QCOMPARE(ordem,
            (QStringList { "meu_cadastro", "meus_atendimentos", "contas_recebimento", "cfg_agenda",
                "meus_pacientes", "anamnese", "mp_atendimentos", "agenda_semanal", "agenda_realizada",
                "cfg_app", "agenda_excecoes", "prontuario", "mp_pagamentos", "mp_pagamento_consulta",
                "cfg_seguranca", "avisos_cobranca", "avisos_reenvio", "avisos_situacao", "avisos_enviando",
                "avisos_lembrete", "avisos_lembrete_segundo", "celulares_agenda", "agenda_celular_cfg",
                "feriados", "dias_sem_atendimento", "documentos", "confirmacoes_consulta", "avisos_log",
                "avisos_log_ref", "documento_modelos", "cfg_aviso_profissional", "recebimento_cobrancas",
                "recebimento_pagamentos", "cfg_confirmacao", "cfg_lembretes", "cfg_pagamento",
                "avisos_valor_mes" }));
        const auto esperadas = colunasEsperadas();
        for (const QString& t : ordem) {
            QStringList colunas;
            QSqlQuery q;
            QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(t)));
            // Fields 1 to 5 are name, type, not-null flag, default and primary key position. A
            // required TEXT column x without default or key would read "x|TEXT|1||0", the NULL
            // default becoming an empty part.
            while (q.next())
                colunas << QStringLiteral("%1|%2|%3|%4|%5")
                               .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                   q.value(4).toString(), q.value(5).toString());
            QCOMPARE(colunas, esperadas.value(t));
        }

        QStringList indices
            = BancoAntigo::descreverEsquema(DbLocal::caminhoBanco()).filter(QStringLiteral("origem=c"));
        // Origin c marks indexes made by CREATE INDEX; those SQLite builds for UNIQUE or PRIMARY
        // KEY constraints are filtered out. Entries are sorted by table and then index name, and
        // the order counts. Where an entry spans two lines, the adjacent literals join into one
        // string, so a comma between them would split it into two entries.
        const QStringList indicesEsperados = {
            "agenda_excecoes índice ae_data_horario único=1 origem=c parcial=0 (data,inicio_atendimento)",
            "agenda_realizada índice ar_data_horario único=1 origem=c parcial=0 (data,horario)",
            "agenda_realizada índice ar_em_aberto único=0 origem=c parcial=1 "
            "(id_paciente,id,data,valor_cobrado,valor_pago)",
            "agenda_realizada índice ar_id_paciente único=0 origem=c parcial=0 (id_paciente)",
            "agenda_semanal índice as_dia_horario único=0 origem=c parcial=0 "
            "(dia_da_semana,inicio_atendimento,fim_atendimento)",
            "avisos_enviando índice ae_envio único=1 origem=c parcial=0 "
            "(tipo,canal,id_paciente,data_consulta,horario_consulta)",
            "avisos_lembrete índice al_data_horario_paciente único=1 origem=c parcial=0 "
            "(data,horario,id_paciente)",
            "avisos_lembrete_segundo índice als_data_horario_paciente único=1 origem=c parcial=0 "
            "(data,horario,id_paciente)",
            "avisos_log índice idx_avisos_log_data único=0 origem=c parcial=0 (data_hora)",
            "avisos_log índice idx_avisos_log_paciente único=0 origem=c parcial=0 (id_paciente)",
            "cfg_agenda índice nr_dia_semana único=1 origem=c parcial=0 (nr_dia_semana)",
            "confirmacoes_consulta índice cc_confirmacao_id único=1 origem=c parcial=0 (confirmacao_id)",
            "confirmacoes_consulta índice cc_data_horario_paciente único=0 origem=c parcial=0 "
            "(data,horario,id_paciente)",
            "dias_sem_atendimento índice idx_sem_atendimento_datas único=0 origem=c parcial=0 "
            "(data_inicio,data_fim)",
            "documentos índice doc_paciente_contexto único=0 origem=c parcial=0 "
            "(id_paciente,contexto,data,horario)",
            "meu_cadastro índice mc_cpf único=0 origem=c parcial=0 (cpf)",
            "meu_cadastro índice mc_id_sistema único=0 origem=c parcial=0 (id_sistema)",
            "meu_cadastro índice mc_nome único=0 origem=c parcial=0 (nome)",
            "meu_cadastro índice mc_telefone único=0 origem=c parcial=0 (telefone)",
            "meus_atendimentos índice ma_descricao único=0 origem=c parcial=0 (descricao)",
            "meus_pacientes índice mp_apelido único=1 origem=c parcial=1 (apelido)",
            "meus_pacientes índice mp_celular único=0 origem=c parcial=0 (celular)",
            "meus_pacientes índice mp_convenio único=0 origem=c parcial=0 (convenio)",
            "meus_pacientes índice mp_cpf único=0 origem=c parcial=0 (cpf)",
            "meus_pacientes índice mp_nome único=1 origem=c parcial=0 (nome)",
            "meus_pacientes índice mp_nome_mae único=0 origem=c parcial=0 (nome_mae)",
            "meus_pacientes índice mp_nome_pai único=0 origem=c parcial=0 (nome_pai)",
            "meus_pacientes índice mp_telefone único=0 origem=c parcial=0 (telefone)",
            "mp_atendimentos índice mpa_id_paciente único=0 origem=c parcial=0 (id_paciente)",
            "mp_atendimentos índice mpa_paciente_atendimento único=1 origem=c parcial=0 "
            "(id_paciente,id_atendimento)",
            "mp_pagamento_consulta índice mppc_id_agenda_realizada único=0 origem=c parcial=0 "
            "(id_agenda_realizada)",
            "mp_pagamento_consulta índice mppc_id_pagamento único=0 origem=c parcial=0 (id_pagamento)",
            "mp_pagamentos índice idx_mp_pagamentos_data único=0 origem=c parcial=0 (data)",
            "mp_pagamentos índice mpp_id_paciente_data único=0 origem=c parcial=0 (id_paciente,data)",
            "prontuario índice pr_data_horario único=1 origem=c parcial=0 (data,horario)",
            "prontuario índice pr_id_paciente_data_hora único=0 origem=c parcial=0 "
            "(id_paciente,data,horario)",
            "recebimento_cobrancas índice idx_receb_cob_numero único=0 origem=c parcial=0 (cobranca_id)",
            "recebimento_cobrancas índice idx_receb_cob_paciente único=0 origem=c parcial=0 (id_paciente)",
            "recebimento_cobrancas índice idx_receb_cob_status único=0 origem=c parcial=0 (status)",
            "recebimento_pagamentos índice idx_receb_pag_situacao único=0 origem=c parcial=0 "
            "(situacao,pago_em)",
        };
        QCOMPARE(indices, indicesEsperados);

        // A new file needs no safety copy, and only its owner can read it.
        QVERIFY(!QFileInfo::exists(AmbienteTeste::pastaDados() + QStringLiteral("/db-backup")));
        QCOMPARE(modo(AmbienteTeste::pastaDados() + QStringLiteral("/db")), 0700);
        QCOMPARE(modo(banco()), 0600);
        // SQLite normally deletes this file when the last connection closes, so the check needs
        // the database to be still open.
        QCOMPARE(modo(banco() + QStringLiteral("-wal")), 0600);
    }

    // What the constraints and defaults of the new file accept and refuse.
    void restricoes_data()
    {
        // The statements in "antes" must all succeed before "sql" is tried. Where both are the
        // same text, a refusal can therefore only come from the repetition, not from a misspelt
        // column or a missing value.
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("aceito");
        const QString pac = QStringLiteral("INSERT INTO meus_pacientes (nome, apelido) VALUES ('%1', '%2')");
        QTest::newRow("mesmo nome") << QStringList { pac.arg("Ana", "") } << pac.arg("Ana", "") << false;
        // The index on apelido is unique but partial, so two patients may both have an empty one.
        // This also shows that the refusal in the row before comes from the name.
        QTest::newRow("apelidos vazios") << QStringList { pac.arg("Ana", "") } << pac.arg("Bia", "") << true;
        // The names differ here, so only the nickname can clash.
        QTest::newRow("mesmo apelido")
            << QStringList { pac.arg("Ana", "Nina") } << pac.arg("Bia", "Nina") << false;
        // The code placeholder has no quotes, so the same template can take the keyword NULL or a
        // quoted text. SQLite treats NULLs as distinct under a unique constraint, which lets
        // several rows without a code coexist.
        const QString fer = QStringLiteral("INSERT INTO feriados (codigo, nome) VALUES (%1, 'x')");
        QTest::newRow("feriados próprios") << QStringList { fer.arg("NULL") } << fer.arg("NULL") << true;
        QTest::newRow("mesmo código") << QStringList { fer.arg("'natal'") } << fer.arg("'natal'") << false;
        QTest::newRow("celular cfg id 2")
            << QStringList {} << QStringLiteral("INSERT INTO agenda_celular_cfg (id) VALUES (2)") << false;
        // Counterpart of the row before: the same statement with id 1 passes, so it is the value 2
        // that gets refused and not some other column left out.
        QTest::newRow("celular cfg id 1")
            << QStringList {} << QStringLiteral("INSERT INTO agenda_celular_cfg (id) VALUES (1)") << true;
        const QString sem = QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, inicio_atendimento, "
                                           "fim_atendimento) VALUES (2, '08h00', '09h00')");
        // as_dia_horario is listed above with único=0; making it unique would break this row.
        QTest::newRow("quatorzenais no mesmo horário") << QStringList { sem } << sem << true;
        const QString real
            = QStringLiteral("INSERT INTO agenda_realizada (data, horario) VALUES ('2024-05-02', "
                             "'08h00')");
        QTest::newRow("realizada repetida") << QStringList { real } << real << false;
        const QString mes
            = QStringLiteral("INSERT INTO avisos_valor_mes (id_paciente, competencia) VALUES (1, "
                             "'2024-05')");
        // No created index is listed for this table, so the refusal comes from a constraint in the
        // table definition itself.
        QTest::newRow("valor do mês repetido") << QStringList { mes } << mes << false;
        const QString reenvio = QStringLiteral("INSERT INTO avisos_reenvio (tipo, canal, id_paciente, "
                                               "reenviar_a_partir) VALUES ('lembrete', 'email', 1, 'x')");
        QTest::newRow("reenvio repetido") << QStringList { reenvio } << reenvio << false;
        const QString cob = QStringLiteral("INSERT INTO recebimento_cobrancas (id_paciente, valor_centavos, "
                                           "idempotencia) VALUES (1, 100, 'k')");
        QTest::newRow("idempotência repetida") << QStringList { cob } << cob << false;
    }
    void restricoes()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, sql);
        QFETCH(bool, aceito);
        QVERIFY(DbLocal::abrir());
        QSqlQuery q;
        for (const QString& s : antes)
            QVERIFY2(q.exec(s), qPrintable(s));
        // A refused statement is an expected result here, so the outcome of exec() is compared
        // with the flag instead of being required to be true.
        QCOMPARE(q.exec(sql), aceito);
    }

    void padroes_data()
    {
        QTest::addColumn<QString>("inserir");
        QTest::addColumn<QString>("ler");
        QTest::addColumn<QString>("esperado");
        // The expected day is taken in UTC because the local date can differ: 22:30 at UTC-3 is
        // already 01:30 of the next day in UTC.
        QTest::newRow("data do cadastro em UTC")
            << "INSERT INTO meus_pacientes (nome) VALUES ('Ana')"
            << "SELECT data_cadastro FROM meus_pacientes"
            << QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
        // Joining NULL with || gives NULL for the whole expression, so COALESCE makes each missing
        // value visible: "nulo", "nulo" and cifrado 0 give "nulonulo0".
        QTest::newRow("documento sem data")
            << "INSERT INTO documentos (id_paciente, contexto, nome_arquivo, tipo, tamanho, conteudo) "
               "VALUES (1, 'paciente', 'a.pdf', 'pdf', 1, x'00')"
            << "SELECT COALESCE(data, 'nulo') || COALESCE(horario, 'nulo') || cifrado FROM documentos"
            << "nulonulo0";
        // Reads as tipo "pessoal", padrao 0 and ativo 1. The WHERE keeps any other account in the
        // table out of the result.
        QTest::newRow("conta só com nome")
            << "INSERT INTO contas_recebimento (nome) VALUES ('X')"
            << "SELECT tipo || padrao || ativo FROM contas_recebimento WHERE nome = 'X'"
            << "pessoal01";
    }
    void padroes()
    {
        QFETCH(QString, inserir);
        QFETCH(QString, ler);
        QFETCH(QString, esperado);
        QVERIFY(DbLocal::abrir());
        QSqlQuery q;
        QVERIFY(q.exec(inserir));
        // Comparing with a one-entry list also demands exactly one row, and a failed query shows
        // up as "erro".
        QCOMPARE(consultar(ler), QStringList { esperado });
    }

    // An up-to-date file only gets the tables it lacks; tables that exist are
    // never touched outside the upgrade steps.
    void arquivoAtualGanhaSoTabelasQueFaltam()
    {
        QString erro;
        // The file is prepared at version 19, the same number criaEsquemaCompleto() expects from a
        // new one, so no upgrade step applies. Both numbers have to move together when the schema
        // version changes.
        QVERIFY2(
            BancoAntigo::criar(banco(), 19, { "DROP TABLE cfg_pagamento", "DROP INDEX ma_descricao" }, &erro),
            qPrintable(erro));
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        // The restored table counts 1 and the index, which stays dropped, counts 0. A total of 2
        // would mean that opening had also altered meus_atendimentos, a table that was already
        // there.
        QCOMPARE(
            consultar("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('cfg_pagamento', 'ma_descricao')"),
            QStringList { "1" });
        QVERIFY(!QFileInfo::exists(AmbienteTeste::pastaDados() + QStringLiteral("/db-backup")));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below, after
// the class definition, or its meta-object code would be missing at link time.
ORVELA_TESTE_MAIN(TesteBancoNovo)
#include "tst_bancoNovo.moc"
