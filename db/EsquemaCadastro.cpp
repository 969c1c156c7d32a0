/*
 * Lists the tables that hold the professional's registration, the services offered, the weekly
 * schedule, the patients and the settings, as SQL text paired with each table's name. Nothing here
 * touches a database: the caller gets the list and has to run the statements. Each entry goes from
 * table name to CREATE TABLE text to the statements for its indexes, and that last list may be
 * empty. Every statement says IF NOT EXISTS, so running the list again on a complete database
 * changes nothing.
 */
#include "db/Esquema.h"

namespace DbLocal {

// Builds a new list on each call, so a caller may alter its copy freely. SQLite's IF NOT EXISTS
// looks only at the name, never at the columns: a column or default edited here reaches newly
// created tables, while a file that already has the table keeps its old form until a migration
// step alters it. An entry's table has to be created before its indexes, since CREATE INDEX fails
// on a missing table. It also fails on a missing column, so indexing a column that older files
// lack needs the column added there first.
QVector<TabelaEsquema> tabelasCadastro()
{
    // Neighbouring string pieces are joined with nothing between them, so each column's piece has
    // to keep its trailing comma and space, and the last one closes the parenthesis. Index names
    // share one namespace across the whole database, also with table names. A name used twice
    // would not be reported: IF NOT EXISTS would skip the second index silently, which is why the
    // names carry a table prefix such as mc_, ma_, mp_ or mpa_, with nr_dia_semana as the
    // exception.
    return {
        { QStringLiteral("meu_cadastro"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS meu_cadastro ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "nome VARCHAR DEFAULT '', "
                           "crp VARCHAR DEFAULT '', "
                           "profissao VARCHAR DEFAULT 'psicologia', "
                           "conselho VARCHAR DEFAULT '', "
                           "cpf CHAR(14) DEFAULT '', "
                           "endereco VARCHAR DEFAULT '', "
                           "nr CHAR(6) DEFAULT '', "
                           "complemento VARCHAR DEFAULT '', "
                           "bairro VARCHAR DEFAULT '', "
                           "cep CHAR(10) DEFAULT '', "
                           "cidade VARCHAR DEFAULT '', "
                           "uf CHAR(2) DEFAULT '', "
                           "telefone CHAR(15) DEFAULT '', "
                           "celular CHAR(15) DEFAULT '', "
                           "email VARCHAR DEFAULT '', "
                           "inicio_uso DATE DEFAULT '', "
                           "id_sistema CHAR(12) DEFAULT '', "
                           "token_api VARCHAR DEFAULT '', "
                           "avisos_automaticos_ativo INTEGER DEFAULT 0, "
                           "smtp_host VARCHAR DEFAULT '', "
                           "smtp_porta INTEGER DEFAULT 587, "
                           "smtp_usuario VARCHAR DEFAULT '', "
                           "smtp_senha_app VARCHAR DEFAULT '', "
                           "smtp_remetente_nome VARCHAR DEFAULT '', "
                           "smtp_certificado_autoassinado INTEGER DEFAULT 0, "
                           "whatsapp_token VARCHAR DEFAULT '', "
                           "whatsapp_phone_number_id VARCHAR DEFAULT '', "
                           "whatsapp_template_lembrete VARCHAR DEFAULT '', "
                           "whatsapp_template_cobranca VARCHAR DEFAULT '', "
                           "dia_vencimento INTEGER DEFAULT 10, "
                           "pedir_confirmacao INTEGER DEFAULT 1, "
                           "periodo_inatividade_bloqueio INTEGER DEFAULT 10, "
                           "backup_nuvem_ativo INTEGER DEFAULT 0, "
                           "backup_chave_dados TEXT DEFAULT '', "
                           "backup_chaveiro_versao INTEGER DEFAULT 0, "
                           "backup_ultimo_hash VARCHAR DEFAULT '', "
                           "backup_ultimo_envio VARCHAR DEFAULT '', "
                           "confirmacoes_desde VARCHAR DEFAULT '', "
                           "cadastro_servidor_pendente INTEGER DEFAULT 0, "
                           "pix_tipo_chave VARCHAR DEFAULT 'cpf', "
                           "pix_chave VARCHAR DEFAULT '', "
                           "recebimento_conta VARCHAR DEFAULT '', "
                           "recebimento_ambiente VARCHAR DEFAULT '', "
                           "recebimento_ambiente_tela VARCHAR DEFAULT '', "
                           "recebimento_pagamentos_desde VARCHAR DEFAULT '', "
                           "logotipo TEXT DEFAULT '')"),
            { QStringLiteral("CREATE INDEX IF NOT EXISTS mc_nome ON meu_cadastro(nome)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mc_cpf ON meu_cadastro(cpf)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mc_telefone ON meu_cadastro(telefone)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mc_id_sistema ON meu_cadastro(id_sistema)") } },

        { QStringLiteral("meus_atendimentos"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS meus_atendimentos ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "descricao VARCHAR DEFAULT '', "
                           "tempo CHAR(5) DEFAULT '', "
                           "valor DECIMAL(12,2), "
                           "forma VARCHAR DEFAULT '', "
                           "periodico VARCHAR DEFAULT '', "
                           "em_uso INTEGER DEFAULT 0, "
                           "ativo INT(1) DEFAULT 1)"),
            { QStringLiteral("CREATE INDEX IF NOT EXISTS ma_descricao ON meus_atendimentos(descricao)") } },

        { QStringLiteral("cfg_agenda"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_agenda ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "nr_dia_semana INT(1) DEFAULT 0, "
                           "dia_semana CHAR(16) DEFAULT '', "
                           "ativo_manha INT(1) DEFAULT 0, "
                           "inicio_manha CHAR(5) DEFAULT '', "
                           "fim_manha CHAR(5) DEFAULT '', "
                           "ativo_tarde INT(1) DEFAULT 0, "
                           "inicio_tarde CHAR(5) DEFAULT '', "
                           "fim_tarde CHAR(5) DEFAULT '', "
                           "tempo_para_cancelar INT(4) DEFAULT 0, "
                           "permitir_sab_domingo INT(1) DEFAULT 0)"),
            { QStringLiteral(
                "CREATE UNIQUE INDEX IF NOT EXISTS nr_dia_semana ON cfg_agenda(nr_dia_semana)") } },

        { QStringLiteral("meus_pacientes"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS meus_pacientes ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "estado VARCHAR DEFAULT '', "
                           "pode_excluir INTEGER DEFAULT 1, "
                           "data_cadastro DATE DEFAULT (DATE('now')), "
                           "inicio_atendimento DATE DEFAULT '', "
                           "login VARCHAR DEFAULT '', "
                           "senha VARCHAR DEFAULT '', "
                           "apelido VARCHAR DEFAULT '', "
                           "nome VARCHAR DEFAULT '', "
                           "sexo CHAR(16) DEFAULT '', "
                           "data_nascimento DATE DEFAULT '', "
                           "cpf CHAR(14) DEFAULT '', "
                           "rg VARCHAR DEFAULT '', "
                           "email VARCHAR DEFAULT '', "
                           "telefone CHAR(15) DEFAULT '', "
                           "celular CHAR(15) DEFAULT '', "
                           "cep CHAR(10) DEFAULT '', "
                           "endereco VARCHAR DEFAULT '', "
                           "numero CHAR(6) DEFAULT '', "
                           "bairro VARCHAR DEFAULT '', "
                           "cidade VARCHAR DEFAULT '', "
                           "uf CHAR(2) DEFAULT '', "
                           "complemento VARCHAR DEFAULT '', "
                           "profissao VARCHAR DEFAULT '', "
                           "escolaridade VARCHAR DEFAULT '', "
                           "estado_civil VARCHAR, "
                           "naturalidade VARCHAR DEFAULT '', "
                           "indicacao VARCHAR DEFAULT '', "
                           "convenio VARCHAR DEFAULT '', "
                           "medicamentos VARCHAR DEFAULT '', "
                           "contato_emergencia VARCHAR DEFAULT '', "
                           "telefone_emergencia VARCHAR DEFAULT '', "
                           "nome_pai VARCHAR DEFAULT '', "
                           "profissao_pai VARCHAR DEFAULT '', "
                           "data_nascimento_pai DATE DEFAULT '', "
                           "telefone_pai VARCHAR DEFAULT '', "
                           "nome_mae VARCHAR DEFAULT '', "
                           "profissao_mae VARCHAR DEFAULT '', "
                           "data_nascimento_mae DATE DEFAULT '', "
                           "telefone_mae VARCHAR DEFAULT '', "
                           "data_inicio_atendimento DATE DEFAULT '', "
                           "avisar_lembrete_email INT(1) DEFAULT 0, "
                           "avisar_lembrete_whats INT(1) DEFAULT 0, "
                           "avisar_cobranca_email INT(1) DEFAULT 0, "
                           "avisar_cobranca_whats INT(1) DEFAULT 0, "
                           "id_conta_recebimento INT DEFAULT 0, "
                           "emitir_nf INT(1) DEFAULT 1, "
                           "nf_nome VARCHAR DEFAULT '', "
                           "nf_cpf CHAR(14) DEFAULT '', "
                           "nf_tipo VARCHAR DEFAULT 'pf', "
                           "nf_cnpj VARCHAR DEFAULT '', "
                           "nf_email INT(1) DEFAULT 0, "
                           "observacoes TEXT DEFAULT '')"),
            { QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS mp_nome ON meus_pacientes(nome)"),
                QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS mp_apelido ON meus_pacientes(apelido) "
                               "WHERE apelido != ''"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mp_telefone ON meus_pacientes(telefone)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mp_celular ON meus_pacientes(celular)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mp_cpf ON meus_pacientes(cpf)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mp_convenio ON meus_pacientes(convenio)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mp_nome_pai ON meus_pacientes(nome_pai)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS mp_nome_mae ON meus_pacientes(nome_mae)") } },

        { QStringLiteral("mp_atendimentos"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS mp_atendimentos ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "id_paciente INT(6) DEFAULT 0, "
                           "id_atendimento INT(6) DEFAULT 0, "
                           "descricao_atendimento VARCHAR DEFAULT '', "
                           "tempo_atendimento CHAR(5) DEFAULT '', "
                           "valor_atendimento DECIMAL(12,2), "
                           "ativo INT(1) DEFAULT 1)"),
            { QStringLiteral("CREATE INDEX IF NOT EXISTS mpa_id_paciente ON mp_atendimentos(id_paciente)"),
                QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS mpa_paciente_atendimento "
                               "ON mp_atendimentos(id_paciente, id_atendimento)") } },

        { QStringLiteral("cfg_app"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_app ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "tema VARCHAR DEFAULT 'claro', "
                           "janela_largura INT DEFAULT 1024, "
                           "janela_altura INT DEFAULT 768, "
                           "janela_pos_x INT DEFAULT -1, "
                           "janela_pos_y INT DEFAULT -1)"),
            {} },

        { QStringLiteral("cfg_seguranca"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_seguranca ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "prontuario_salt BLOB, "
                           "prontuario_verificador VARCHAR DEFAULT '', "
                           "prontuario_opslimit INT DEFAULT 0, "
                           "prontuario_memlimit INT DEFAULT 0, "
                           "prontuario_timeout_min INT DEFAULT 15, "
                           "login VARCHAR DEFAULT '', "
                           "senha_hash VARCHAR DEFAULT '')"),
            {} },

        { QStringLiteral("cfg_aviso_profissional"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_aviso_profissional ("
                           "id INTEGER PRIMARY KEY, "
                           "ativo INTEGER DEFAULT 0, "
                           "canal VARCHAR(10) DEFAULT 'email')"),
            {} },

        { QStringLiteral("cfg_confirmacao"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_confirmacao ("
                           "id INTEGER PRIMARY KEY, "
                           "cancelamento_horas INTEGER DEFAULT 0)"),
            {} },

        { QStringLiteral("cfg_lembretes"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_lembretes ("
                           "id INTEGER PRIMARY KEY, "
                           "confirmacao_horas INTEGER DEFAULT 48, "
                           "lembrete_ativo INTEGER DEFAULT 1, "
                           "lembrete_horas INTEGER DEFAULT 24)"),
            {} },

        { QStringLiteral("cfg_pagamento"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_pagamento ("
                           "id INTEGER PRIMARY KEY, "
                           "vencimento_ultimo_dia INTEGER DEFAULT 0, "
                           "aviso_mes_ativo INTEGER DEFAULT 0, "
                           "aviso_atraso_ativo INTEGER DEFAULT 1, "
                           "atraso_dias_depois INTEGER DEFAULT 1, "
                           "atraso_repetir_dias INTEGER DEFAULT 7, "
                           "valor_mes_indisponivel_em TEXT DEFAULT '')"),
            {} },
    };
}

} // namespace DbLocal
