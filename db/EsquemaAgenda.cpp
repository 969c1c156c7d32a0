/*
 * Builds the CREATE and index statements for the agenda, clinical record, documents, payments,
 * holidays and days off, without touching a database. montar in db/Esquema.cpp merges this list
 * with the other two by table name and arranges the result by kOrdem, so the order of the entries
 * here decides nothing. criarTabelas then runs an entry's table statement first and its indexes
 * after it, all in one transaction. Rows refer to each other through plain id columns such as
 * id_paciente and id_pagamento; in this group anamnese alone declares a foreign key, which SQLite
 * enforces only on connections with foreign_keys switched on.
 */
#include "db/Esquema.h"

namespace DbLocal {

// A table added here also needs its name in kOrdem; without it the table stays out of the schema,
// and the size check in montar stops a debug build. An edited entry reaches only files that lack
// the table, because criarTabelas skips an existing table together with its indexes; files already
// in use get the change only through a migration. Index names are shared by the whole database,
// and IF NOT EXISTS silently does nothing when a name is taken, so a new index needs a name that
// no other table uses.
QVector<TabelaEsquema> tabelasAgenda()
{
    // Unique keys carry rules here: agenda_realizada and prontuario hold one row per date and
    // time, and agenda_excecoes one per date and start, whatever the patient; anamnese holds one
    // per patient. The partial index ar_em_aberto in db/Esquema.cpp depends on agenda_realizada's
    // columns: with cobrar and fechamento_dia at 1, a row charged 150 and paid 100 is in it, and
    // leaves it once 150 is paid. Renaming those columns breaks that index. The cifrado default is
    // 1 in anamnese but 0 in prontuario and documentos. Missing dates in documentos default to
    // NULL, which a comparison with '' does not match.
    return {
        { QStringLiteral("anamnese"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS anamnese ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "id_paciente INTEGER NOT NULL UNIQUE, "
                           "tipo TEXT NOT NULL DEFAULT 'adulto', "
                           "data_preenchimento TEXT, "
                           "data_atualizacao TEXT, "
                           "conteudo BLOB, "
                           "cifrado INTEGER DEFAULT 1, "
                           "FOREIGN KEY (id_paciente) REFERENCES meus_pacientes(id))"),
            {} },

        { QStringLiteral("agenda_semanal"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS agenda_semanal ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "dia_da_semana INT(1) DEFAULT 0, "
                           "id_atendimento INT(6) DEFAULT 0, "
                           "descricao_atendimento VARCHAR DEFAULT '', "
                           "tempo_atendimento CHAR(5) DEFAULT '', "
                           "inicio_atendimento CHAR(5) DEFAULT '', "
                           "fim_atendimento CHAR(5) DEFAULT '', "
                           "valor_atendimento DECIMAL(12,2), "
                           "data_referencia VARCHAR DEFAULT '', "
                           "id_paciente INT(6) DEFAULT 0, "
                           "nome_paciente VARCHAR DEFAULT '')"),
            { QStringLiteral("CREATE INDEX IF NOT EXISTS as_dia_horario "
                             "ON agenda_semanal(dia_da_semana, inicio_atendimento, fim_atendimento)") } },

        { QStringLiteral("agenda_realizada"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS agenda_realizada ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "data DATE DEFAULT '', "
                           "horario CHAR(5) DEFAULT '', "
                           "id_atendimento INT(6) DEFAULT 0, "
                           "descricao_atendimento VARCHAR DEFAULT '', "
                           "tempo_atendimento CHAR(5) DEFAULT '', "
                           "valor_atendimento DECIMAL(12,2) DEFAULT 0, "
                           "id_paciente INT(6) DEFAULT 0, "
                           "nome_paciente VARCHAR DEFAULT '', "
                           "compareceu int(1) DEFAULT 1, "
                           "cobrar int(1) DEFAULT 1, "
                           "valor_cobrado DECIMAL(12,2) DEFAULT 0, "
                           "valor_pago DECIMAL(12,2) DEFAULT 0, "
                           "fechamento_dia int(1) DEFAULT 0, "
                           "lembrete_enviado_em DATETIME DEFAULT '')"),
            { QStringLiteral(
                  "CREATE UNIQUE INDEX IF NOT EXISTS ar_data_horario ON agenda_realizada(data, horario)"),
                QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS ar_id_paciente ON agenda_realizada(id_paciente)") } },

        { QStringLiteral("agenda_excecoes"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS agenda_excecoes ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "data DATE DEFAULT '', "
                           "inicio_atendimento CHAR(5) DEFAULT '', "
                           "fim_atendimento CHAR(5) DEFAULT '', "
                           "id_paciente_original INT DEFAULT 0, "
                           "nome_paciente_original VARCHAR DEFAULT '', "
                           "id_atendimento_original INT DEFAULT 0, "
                           "descricao_atendimento_original VARCHAR DEFAULT '', "
                           "id_paciente_substituto INT DEFAULT 0, "
                           "nome_paciente_substituto VARCHAR DEFAULT '', "
                           "id_atendimento_substituto INT DEFAULT 0, "
                           "descricao_atendimento_substituto VARCHAR DEFAULT '', "
                           "valor_substituto DECIMAL(12,2) DEFAULT 0, "
                           "remarcar INT DEFAULT 0, "
                           "remarcada_para VARCHAR DEFAULT '')"),
            { QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ae_data_horario "
                             "ON agenda_excecoes(data, inicio_atendimento)") } },

        { QStringLiteral("prontuario"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS prontuario ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "id_paciente INT DEFAULT 0, "
                           "nome_paciente VARCHAR DEFAULT '', "
                           "data DATE DEFAULT '', "
                           "horario CHAR(5) DEFAULT '', "
                           "conteudo BLOB, "
                           "cifrado INTEGER NOT NULL DEFAULT 0, "
                           "criado_em DATETIME DEFAULT (DATETIME('now')))"),
            { QStringLiteral(
                  "CREATE UNIQUE INDEX IF NOT EXISTS pr_data_horario ON prontuario(data, horario)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS pr_id_paciente_data_hora "
                               "ON prontuario(id_paciente, data, horario)") } },

        { QStringLiteral("mp_pagamentos"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS mp_pagamentos ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "id_paciente INT(6) DEFAULT 0, "
                           "data DATE DEFAULT '', "
                           "valor_pago DECIMAL(12,2) DEFAULT 0, "
                           "estornado INT(1) DEFAULT 0, "
                           "origem VARCHAR DEFAULT '', "
                           "id_conta_recebimento INT DEFAULT 0)"),
            { QStringLiteral("CREATE INDEX IF NOT EXISTS idx_mp_pagamentos_data ON mp_pagamentos(data)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mpp_id_paciente_data ON "
                               "mp_pagamentos(id_paciente, data)") } },

        { QStringLiteral("mp_pagamento_consulta"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS mp_pagamento_consulta ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "id_pagamento INTEGER NOT NULL, "
                           "id_agenda_realizada INTEGER NOT NULL, "
                           "valor_aplicado DECIMAL(12,2) DEFAULT 0)"),
            { QStringLiteral(
                  "CREATE INDEX IF NOT EXISTS mppc_id_pagamento ON mp_pagamento_consulta(id_pagamento)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mppc_id_agenda_realizada "
                               "ON mp_pagamento_consulta(id_agenda_realizada)") } },

        { QStringLiteral("feriados"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS feriados ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "codigo VARCHAR(30) UNIQUE, "
                           "nome VARCHAR(80) NOT NULL, "
                           "dia INTEGER DEFAULT 0, "
                           "mes INTEGER DEFAULT 0, "
                           "nacional INTEGER DEFAULT 0, "
                           "ativo INTEGER DEFAULT 1)"),
            {} },

        { QStringLiteral("dias_sem_atendimento"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS dias_sem_atendimento ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "data_inicio CHAR(10) NOT NULL, "
                           "data_fim CHAR(10) NOT NULL, "
                           "motivo VARCHAR(120) DEFAULT '')"),
            { QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sem_atendimento_datas "
                             "ON dias_sem_atendimento(data_inicio, data_fim)") } },

        { QStringLiteral("documentos"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS documentos ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "id_paciente INTEGER NOT NULL, "
                           "contexto VARCHAR(12) NOT NULL, "
                           "data DATE DEFAULT NULL, "
                           "horario VARCHAR(5) DEFAULT NULL, "
                           "nome_arquivo VARCHAR(255) NOT NULL, "
                           "tipo VARCHAR(10) NOT NULL, "
                           "tamanho INTEGER NOT NULL, "
                           "conteudo BLOB NOT NULL, "
                           "cifrado INTEGER DEFAULT 0, "
                           "criado_em DATETIME DEFAULT '')"),
            { QStringLiteral("CREATE INDEX IF NOT EXISTS doc_paciente_contexto "
                             "ON documentos(id_paciente, contexto, data, horario)") } },

        { QStringLiteral("documento_modelos"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS documento_modelos ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "nome VARCHAR NOT NULL, "
                           "contexto VARCHAR(12) NOT NULL DEFAULT 'paciente', "
                           "html TEXT NOT NULL DEFAULT '', "
                           "criado_em DATETIME DEFAULT '', "
                           "atualizado_em DATETIME DEFAULT '')"),
            {} },
    };
}

} // namespace DbLocal
