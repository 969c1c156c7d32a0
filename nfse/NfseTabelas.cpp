#include "nfse/NfseTabelas.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace Nfse {
namespace {

// The connection the tables were last completed on. The program keeps one
// connection for its whole life, so this is a once-per-process guard; the
// pointer clears itself if that connection is ever closed, so a database
// opened later gets its tables too.
QPointer<QSqlDriver> completoEm;

const char* const kCriarConfig = "CREATE TABLE IF NOT EXISTS nfse_config ("
                                 "id INTEGER PRIMARY KEY, "
                                 "ambiente VARCHAR(1) DEFAULT '2', "
                                 "certificado_arquivo TEXT DEFAULT '', "
                                 "cod_municipio VARCHAR(7) DEFAULT '', "
                                 "inscricao_municipal VARCHAR(20) DEFAULT '', "
                                 "op_simp_nac VARCHAR(1) DEFAULT '1', "
                                 "reg_ap_trib_sn VARCHAR(1) DEFAULT '1', "
                                 "p_tot_trib_sn VARCHAR(10) DEFAULT '', "
                                 "reg_esp_trib VARCHAR(1) DEFAULT '0', "
                                 "c_trib_nac VARCHAR(6) DEFAULT '041601', "
                                 "c_nbs VARCHAR(9) DEFAULT '', "
                                 "p_aliq VARCHAR(10) DEFAULT '', "
                                 "serie VARCHAR(5) DEFAULT '1', "
                                 "proximo_teste INTEGER DEFAULT 1, "
                                 "proximo_producao INTEGER DEFAULT 1, "
                                 "descricao_modelo TEXT DEFAULT '', "
                                 "competencia_regra VARCHAR(10) DEFAULT '')";

const char* const kCriarNotas = "CREATE TABLE IF NOT EXISTS nfse_notas ("
                                "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "ambiente VARCHAR(1) NOT NULL, "
                                "id_paciente INTEGER NOT NULL, "
                                "competencia VARCHAR(7) NOT NULL, "
                                "valor DECIMAL(12,2) DEFAULT 0, "
                                "descricao TEXT DEFAULT '', "
                                "serie VARCHAR(5) DEFAULT '', "
                                "n_dps VARCHAR(15) DEFAULT '', "
                                "id_dps VARCHAR(45) DEFAULT '', "
                                "situacao VARCHAR(12) DEFAULT '', "
                                "chave_acesso VARCHAR(50) DEFAULT '', "
                                "mensagens TEXT DEFAULT '', "
                                "dps_xml TEXT DEFAULT '', "
                                "nfse_xml_gz_b64 TEXT DEFAULT '', "
                                "criado_em DATETIME DEFAULT '', "
                                "emitida_em DATETIME DEFAULT '', "
                                "competencia_nota VARCHAR(7) DEFAULT '')";

// Columns that later versions added, always attempted in this order; on a
// file that has a column already its statement fails, as expected.
const char* const kMigracoes[] = {
    "ALTER TABLE nfse_config ADD COLUMN c_ind_op VARCHAR(6) DEFAULT '-'",
    "ALTER TABLE nfse_config ADD COLUMN cst VARCHAR(3) DEFAULT '200'",
    "ALTER TABLE nfse_config ADD COLUMN c_class_trib VARCHAR(6) DEFAULT '200029'",
    "ALTER TABLE nfse_config ADD COLUMN informar_ibs_cbs INTEGER DEFAULT 0",
    "ALTER TABLE nfse_config ADD COLUMN p_ibs VARCHAR(10) DEFAULT ''",
    "ALTER TABLE nfse_config ADD COLUMN p_cbs VARCHAR(10) DEFAULT ''",
    "ALTER TABLE nfse_config ADD COLUMN reforma_2027_respondida INTEGER DEFAULT 0",
    "ALTER TABLE nfse_notas ADD COLUMN sessoes TEXT DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN email_situacao VARCHAR(10) DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN email_mensagem TEXT DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN email_enviado_em DATETIME DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN email_aviso_id VARCHAR(20) DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN cancelada_em DATETIME DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN numero_nfse VARCHAR(15) DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN cancelamento_motivo TEXT DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN cancelamento_xml_gz_b64 TEXT DEFAULT ''",
    "ALTER TABLE nfse_config ADD COLUMN competencia_regra VARCHAR(10) DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN competencia_nota VARCHAR(7) DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN substitui_id INTEGER DEFAULT 0",
    "ALTER TABLE nfse_notas ADD COLUMN subst_motivo VARCHAR(2) DEFAULT ''",
    "ALTER TABLE nfse_notas ADD COLUMN subst_xmotivo TEXT DEFAULT ''",
};

// Runs one statement; false only for a failure other than a column that is
// already there.
bool rodar(const char* sql)
{
    QSqlQuery q;
    if (q.exec(QString::fromLatin1(sql)))
        return true;
    return q.lastError().databaseText().startsWith(QLatin1String("duplicate column name"));
}

bool linhaUmExiste()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM nfse_config WHERE id = 1")) && q.next()
        && q.value(0).toInt() == 1;
}

} // namespace

void garantirTabelas()
{
    QSqlDriver* conexao = QSqlDatabase::database().driver();
    if (!conexao || completoEm == conexao)
        return;
    // Every statement runs even after a failure, so that what can be set up
    // now is; only a run without surprises counts as done.
    bool semFalha = rodar(kCriarConfig);
    semFalha = rodar(kCriarNotas) && semFalha;
    for (const char* migracao : kMigracoes)
        semFalha = rodar(migracao) && semFalha;
    semFalha
        = rodar("CREATE INDEX IF NOT EXISTS idx_nfse_notas_comp ON nfse_notas (competencia, id_paciente)")
        && semFalha;
    rodar("INSERT OR IGNORE INTO nfse_config (id) VALUES (1)");
    if (semFalha && linhaUmExiste())
        completoEm = conexao;
}

} // namespace Nfse
