/*
 * Builds the table and index statements for receiving accounts, notices, connected phones,
 * appointment confirmations and online charges with their payments. The result is plain data:
 * db/Esquema.cpp joins it to the other groups once, keeps it for the life of the program, and
 * criarTabelas executes it. Much of the protection against duplicates sits in the keys declared
 * here, so code that writes to these tables gets a constraint error, or has to use a conflict
 * clause, when it repeats a key. No foreign keys are declared, so deleting a patient, a log entry
 * or a charge leaves the rows that name it in place.
 */
#include "db/Esquema.h"

namespace DbLocal {

// The unique keys over a notice's fields work because data_consulta and horario_consulta default
// to '' and not NULL. SQLite treats NULLs as different from each other in a unique key: two
// avisos_reenvio rows with the same tipo, canal and patient 7 and no appointment collide with ''
// but would both be accepted with NULL. Writers must therefore store '' for an absent appointment.
// Declared lengths such as VARCHAR(10) are not enforced by SQLite, so a longer text is stored
// whole and compared whole; it is not cut to fit the key.
QVector<TabelaEsquema> tabelasAvisos()
{
    // avisos_enviando refuses a second row for the same notice while the first exists, even under
    // another chave. The two reminder tables have separate keys, so one appointment can have a row
    // in each. confirmacoes_consulta is unique by confirmacao_id only, so an appointment can have
    // several answers. Charges and their payments count whole cents (150.00 is 15000), unlike the
    // DECIMAL amounts of the agenda tables. idempotencia has no default and must be given and be
    // new on each insert, while cobranca_id may stay '' in many rows, which is why its index is
    // not unique. The CHECK limits agenda_celular_cfg to one row.
    return {
        { QStringLiteral("contas_recebimento"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS contas_recebimento ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "nome VARCHAR DEFAULT '', "
                           "tipo VARCHAR DEFAULT 'pessoal', "
                           "banco VARCHAR DEFAULT '', "
                           "pix_tipo_chave VARCHAR DEFAULT '', "
                           "pix_chave VARCHAR DEFAULT '', "
                           "recebedor VARCHAR DEFAULT '', "
                           "cidade VARCHAR DEFAULT '', "
                           "api VARCHAR DEFAULT '', "
                           "conta_id VARCHAR DEFAULT '', "
                           "padrao INT(1) DEFAULT 0, "
                           "ativo INT(1) DEFAULT 1)"),
            {} },

        { QStringLiteral("avisos_cobranca"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_cobranca ("
                           "id_paciente INTEGER PRIMARY KEY, "
                           "data_ultimo_aviso DATETIME DEFAULT '')"),
            {} },

        { QStringLiteral("avisos_reenvio"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_reenvio ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "tipo VARCHAR(10) NOT NULL, "
                           "canal VARCHAR(10) NOT NULL, "
                           "id_paciente INTEGER NOT NULL, "
                           "data_consulta CHAR(10) DEFAULT '', "
                           "horario_consulta VARCHAR(5) DEFAULT '', "
                           "reenviar_a_partir DATETIME NOT NULL, "
                           "criado_em DATETIME DEFAULT '', "
                           "UNIQUE (tipo, canal, id_paciente, data_consulta, horario_consulta))"),
            {} },

        { QStringLiteral("avisos_situacao"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_situacao ("
                           "aviso_id VARCHAR(20) PRIMARY KEY, "
                           "situacao VARCHAR(12) NOT NULL, "
                           "mensagem TEXT DEFAULT '', "
                           "atualizado_em DATETIME DEFAULT '')"),
            {} },

        { QStringLiteral("avisos_enviando"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_enviando ("
                           "chave VARCHAR(36) PRIMARY KEY, "
                           "tipo VARCHAR(12) NOT NULL, "
                           "canal VARCHAR(10) NOT NULL, "
                           "id_paciente INTEGER NOT NULL, "
                           "data_consulta DATE DEFAULT '', "
                           "horario_consulta VARCHAR(5) DEFAULT '', "
                           "criado_em DATETIME NOT NULL)"),
            { QStringLiteral(
                "CREATE UNIQUE INDEX IF NOT EXISTS ae_envio "
                "ON avisos_enviando(tipo, canal, id_paciente, data_consulta, horario_consulta)") } },

        { QStringLiteral("avisos_lembrete"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_lembrete ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "data DATE NOT NULL, "
                           "horario VARCHAR(5) NOT NULL, "
                           "id_paciente INTEGER NOT NULL, "
                           "enviado_em DATETIME DEFAULT '', "
                           "com_confirmacao INTEGER DEFAULT 0)"),
            { QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS al_data_horario_paciente "
                             "ON avisos_lembrete(data, horario, id_paciente)") } },

        { QStringLiteral("avisos_lembrete_segundo"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_lembrete_segundo ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "data DATE NOT NULL, "
                           "horario VARCHAR(5) NOT NULL, "
                           "id_paciente INTEGER NOT NULL, "
                           "enviado_em DATETIME DEFAULT '')"),
            { QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS als_data_horario_paciente "
                             "ON avisos_lembrete_segundo(data, horario, id_paciente)") } },

        { QStringLiteral("celulares_agenda"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS celulares_agenda ("
                           "celular_id VARCHAR(20) PRIMARY KEY, "
                           "nome VARCHAR(60) NOT NULL, "
                           "chave TEXT NOT NULL, "
                           "conectado_em DATETIME DEFAULT '')"),
            {} },

        { QStringLiteral("agenda_celular_cfg"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS agenda_celular_cfg ("
                           "id INTEGER PRIMARY KEY CHECK (id = 1), "
                           "formato_nome VARCHAR(10) DEFAULT 'inicial')"),
            {} },

        { QStringLiteral("confirmacoes_consulta"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS confirmacoes_consulta ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "confirmacao_id VARCHAR(20) NOT NULL, "
                           "id_paciente INTEGER NOT NULL, "
                           "data DATE NOT NULL, "
                           "horario VARCHAR(5) NOT NULL, "
                           "resposta VARCHAR(20) NOT NULL, "
                           "respondido_em DATETIME DEFAULT '')"),
            { QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS cc_confirmacao_id "
                             "ON confirmacoes_consulta(confirmacao_id)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS cc_data_horario_paciente "
                               "ON confirmacoes_consulta(data, horario, id_paciente)") } },

        { QStringLiteral("avisos_log"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_log ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "id_paciente INTEGER NOT NULL, "
                           "nome_paciente VARCHAR DEFAULT '', "
                           "tipo VARCHAR DEFAULT '', "
                           "canal VARCHAR DEFAULT '', "
                           "data_hora DATETIME DEFAULT '', "
                           "sucesso INTEGER DEFAULT 0, "
                           "detalhe TEXT DEFAULT '', "
                           "aviso_id VARCHAR(20) DEFAULT '')"),
            { QStringLiteral("CREATE INDEX IF NOT EXISTS idx_avisos_log_paciente ON avisos_log(id_paciente)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS idx_avisos_log_data ON avisos_log(data_hora)") } },

        { QStringLiteral("avisos_log_ref"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_log_ref ("
                           "id_log INTEGER PRIMARY KEY, "
                           "tipo_reenvio VARCHAR(16) DEFAULT '', "
                           "data_consulta DATE DEFAULT '', "
                           "horario VARCHAR(5) DEFAULT '', "
                           "competencia CHAR(7) DEFAULT '')"),
            {} },

        { QStringLiteral("recebimento_cobrancas"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS recebimento_cobrancas ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "id_paciente INTEGER NOT NULL, "
                           "valor_centavos INTEGER NOT NULL, "
                           "competencia VARCHAR(7) DEFAULT '', "
                           "conta VARCHAR(10) DEFAULT '', "
                           "ambiente VARCHAR(10) DEFAULT '', "
                           "idempotencia VARCHAR(64) NOT NULL UNIQUE, "
                           "cobranca_id VARCHAR(20) DEFAULT '', "
                           "status VARCHAR(40) DEFAULT '', "
                           "link VARCHAR(255) DEFAULT '', "
                           "link_expira_em VARCHAR(30) DEFAULT '', "
                           "criado_em DATETIME DEFAULT '', "
                           "atualizado_em DATETIME DEFAULT '')"),
            { QStringLiteral(
                  "CREATE INDEX IF NOT EXISTS idx_receb_cob_paciente ON recebimento_cobrancas(id_paciente)"),
                QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS idx_receb_cob_numero ON recebimento_cobrancas(cobranca_id)"),
                QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS idx_receb_cob_status ON recebimento_cobrancas(status)") } },

        { QStringLiteral("recebimento_pagamentos"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS recebimento_pagamentos ("
                           "pagamento_id VARCHAR(20) PRIMARY KEY, "
                           "cobranca_id VARCHAR(20) DEFAULT '', "
                           "id_paciente INTEGER DEFAULT 0, "
                           "valor_centavos INTEGER DEFAULT 0, "
                           "devolvido_centavos INTEGER DEFAULT 0, "
                           "ambiente VARCHAR(10) DEFAULT '', "
                           "pago_em VARCHAR(30) DEFAULT '', "
                           "id_mp_pagamento INTEGER DEFAULT 0, "
                           "situacao VARCHAR(30) DEFAULT '', "
                           "registrado_local_em DATETIME DEFAULT '')"),
            { QStringLiteral("CREATE INDEX IF NOT EXISTS idx_receb_pag_situacao "
                             "ON recebimento_pagamentos(situacao, pago_em)") } },

        { QStringLiteral("avisos_valor_mes"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_valor_mes ("
                           "id_paciente INTEGER NOT NULL, "
                           "competencia CHAR(7) NOT NULL, "
                           "enviado_em DATETIME DEFAULT '', "
                           "PRIMARY KEY (id_paciente, competencia))"),
            {} },
    };
}

} // namespace DbLocal
