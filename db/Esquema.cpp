#include "db/Esquema.h"

#include "db/Transacao.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The order in which missing tables are created. It is part of the file
// format: databases made by every version list their tables this way.
const char* const kOrdem[] = {
    "meu_cadastro",
    "meus_atendimentos",
    "contas_recebimento",
    "cfg_agenda",
    "meus_pacientes",
    "anamnese",
    "mp_atendimentos",
    "agenda_semanal",
    "agenda_realizada",
    "cfg_app",
    "agenda_excecoes",
    "prontuario",
    "mp_pagamentos",
    "mp_pagamento_consulta",
    "cfg_seguranca",
    "avisos_cobranca",
    "avisos_reenvio",
    "avisos_situacao",
    "avisos_enviando",
    "avisos_lembrete",
    "avisos_lembrete_segundo",
    "celulares_agenda",
    "agenda_celular_cfg",
    "feriados",
    "dias_sem_atendimento",
    "documentos",
    "confirmacoes_consulta",
    "avisos_log",
    "avisos_log_ref",
    "documento_modelos",
    "cfg_aviso_profissional",
    "recebimento_cobrancas",
    "recebimento_pagamentos",
    "cfg_confirmacao",
    "cfg_lembretes",
    "cfg_pagamento",
    "avisos_valor_mes",
};

QVector<DbLocal::TabelaEsquema> montar()
{
    QHash<QString, DbLocal::TabelaEsquema> porNome;
    for (const auto& grupo :
        { DbLocal::tabelasCadastro(), DbLocal::tabelasAgenda(), DbLocal::tabelasAvisos() })
        for (const auto& t : grupo)
            porNome.insert(t.tabela, t);
    QVector<DbLocal::TabelaEsquema> lista;
    for (const char* nome : kOrdem)
        lista.append(porNome.value(QString::fromLatin1(nome)));
    Q_ASSERT(lista.size() == porNome.size());
    return lista;
}

// The closed, charged appointments that are not settled: a settled one adds
// nothing to its patient's total, so the amounts receivable of the home
// panel and the overdue charges of the reminder scan read only these (a
// practice's history is mostly settled). The index holds every column those
// reads need, and keeps a patient's rows in the order of their row numbers,
// as the patient index does, so the totals add up in the same order.
const char* const kIndicesDeLeitura[] = {
    "CREATE INDEX IF NOT EXISTS ar_em_aberto ON agenda_realizada(id_paciente, id, data, valor_cobrado, "
    "valor_pago) WHERE cobrar = 1 AND fechamento_dia = 1 AND valor_cobrado <> valor_pago",
};

void definirErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

} // namespace

namespace DbLocal {

const QVector<TabelaEsquema>& esquema()
{
    static const QVector<TabelaEsquema> lista = montar();
    return lista;
}

TabelaEsquema tabelaEsquema(const QString& tabela)
{
    for (const TabelaEsquema& t : esquema())
        if (t.tabela == tabela)
            return t;
    return {};
}

bool criarTabelas(QSqlDatabase& db, QString* erro)
{
    // A failed begin is not checked here: the commit below then fails and
    // reports it.
    Transacao transacao(db);
    QSqlQuery q(db);
    for (const TabelaEsquema& t : esquema()) {
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name = ?"));
        q.addBindValue(t.tabela);
        if (q.exec() && q.next())
            continue;
        if (!q.exec(t.criar)) {
            definirErro(
                erro, QStringLiteral("Erro ao criar tabela %1: %2").arg(t.tabela, q.lastError().text()));
            return false;
        }
        for (const QString& indice : t.indices) {
            if (!q.exec(indice)) {
                definirErro(erro,
                    QStringLiteral("Erro ao criar índice em %1: %2").arg(t.tabela, q.lastError().text()));
                return false;
            }
        }
    }
    q.finish();
    QString erroConfirmar;
    if (!transacao.confirmar(&erroConfirmar)) {
        definirErro(erro, QStringLiteral("Erro ao confirmar criação das tabelas: %1").arg(erroConfirmar));
        return false;
    }
    return true;
}

bool criarIndicesDeLeitura(QSqlDatabase& db, QString* erro)
{
    QSqlQuery q(db);
    for (const char* indice : kIndicesDeLeitura)
        if (!q.exec(QString::fromLatin1(indice))) {
            definirErro(erro, QStringLiteral("Erro ao criar índice: %1").arg(q.lastError().text()));
            return false;
        }
    return true;
}

} // namespace DbLocal
