#include "db/Esquema.h"
#include "db/Migracoes.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// A holiday of the professional's own, read from the former table.
struct FeriadoProprio {
    QString nome;
    int dia;
    int mes;
    int ativo;
};

// The former table kept a date per holiday; only its day and month matter for a
// holiday that repeats every year. Dates come as "yyyy-MM-dd" (or "MM-dd") or
// as typed, "dd/MM/yyyy" (or "dd/MM").
bool diaEMes(const QString& texto, int* dia, int* mes)
{
    const QString t = texto.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(QStringLiteral("2000-") + t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t + QStringLiteral("/2000"), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return false;
    *dia = d.day();
    *mes = d.month();
    return true;
}

// Reads the former table's holidays that are not national. The national ones
// are seeded again by the agenda; the professional's own would otherwise be
// lost for good.
void lerFeriadosProprios(QSqlDatabase& db, const QSet<QString>& cols, QVector<FeriadoProprio>* lista)
{
    if (!cols.contains(QStringLiteral("data")))
        return;
    // A table of an unexpected shape is left out rather than failing the
    // step: its rows are still in the safety copy.
    if (!cols.contains(QStringLiteral("nome")) && !cols.contains(QStringLiteral("descricao"))) {
        qWarning().noquote() << "[DbLocal] tabela antiga de feriados sem nome nem descrição; feriados "
                                "próprios não convertidos";
        return;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM feriados"))) {
        qWarning().noquote() << "[DbLocal] tabela antiga de feriados ilegível; feriados próprios não "
                                "convertidos:"
                             << q.lastError().text();
        return;
    }
    const QString colNome
        = cols.contains(QStringLiteral("nome")) ? QStringLiteral("nome") : QStringLiteral("descricao");
    while (q.next()) {
        const QSqlRecord r = q.record();
        if (cols.contains(QStringLiteral("nacional")) && r.value(QStringLiteral("nacional")).toInt() != 0)
            continue;
        FeriadoProprio f;
        f.nome = r.value(colNome).toString().trimmed();
        if (f.nome.isEmpty()) {
            // The new table needs a name; the day is what the agenda uses.
            f.nome = QStringLiteral("Feriado");
            qWarning().noquote() << "[DbLocal] feriado sem nome convertido como \"Feriado\":"
                                 << r.value(QStringLiteral("data")).toString();
        }
        f.ativo = cols.contains(QStringLiteral("ativo")) && !r.isNull(QStringLiteral("ativo"))
            ? r.value(QStringLiteral("ativo")).toInt()
            : 1;
        if (!diaEMes(r.value(QStringLiteral("data")).toString(), &f.dia, &f.mes)) {
            qWarning().noquote() << "[DbLocal] feriado sem data legível não foi convertido:" << f.nome
                                 << r.value(QStringLiteral("data")).toString();
            continue;
        }
        lista->append(f);
    }
}

} // namespace

namespace DbLocal {

bool migrarV3(QSqlDatabase& db, QString* erro)
{
    return adicionarColunaSeFaltar(db, QStringLiteral("agenda_excecoes"), QStringLiteral("valor_substituto"),
        QStringLiteral("DECIMAL(12,2) DEFAULT 0"), erro);
}

bool migrarV4(QSqlDatabase& db, QString* erro)
{
    const QSet<QString> cols = colunas(db, QStringLiteral("feriados"));
    if (cols.contains(QStringLiteral("codigo")))
        return true;
    QVector<FeriadoProprio> proprios;
    lerFeriadosProprios(db, cols, &proprios);

    QSqlQuery q(db);
    const executarComErro executar { q, erro };
    if (!executar(QStringLiteral("DROP INDEX IF EXISTS data_mm_dd"))
        || !executar(QStringLiteral("DROP TABLE IF EXISTS feriados"))
        || !executar(tabelaEsquema(QStringLiteral("feriados")).criar))
        return false;
    for (const FeriadoProprio& f : proprios) {
        q.prepare(QStringLiteral("INSERT INTO feriados (codigo, nome, dia, mes, nacional, ativo) "
                                 "VALUES (NULL, ?, ?, ?, 0, ?)"));
        q.addBindValue(f.nome);
        q.addBindValue(f.dia);
        q.addBindValue(f.mes);
        q.addBindValue(f.ativo);
        if (!q.exec()) {
            if (erro)
                *erro = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool migrarV6(QSqlDatabase& db, QString* erro)
{
    QSqlQuery q(db);
    const executarComErro executar { q, erro };
    return executar(QStringLiteral("DROP INDEX IF EXISTS ma_descricao"))
        && executar(
            QStringLiteral("CREATE INDEX IF NOT EXISTS ma_descricao ON meus_atendimentos(descricao)"));
}

bool migrarV8(QSqlDatabase& db, QString* erro)
{
    QSqlQuery q(db);
    const executarComErro executar { q, erro };
    return executar(QStringLiteral("DROP INDEX IF EXISTS as_dia_horario"))
        && executar(QStringLiteral("CREATE INDEX IF NOT EXISTS as_dia_horario "
                                   "ON agenda_semanal(dia_da_semana, inicio_atendimento, fim_atendimento)"));
}

bool migrarV18(QSqlDatabase& db, QString* erro)
{
    return adicionarColunaSeFaltar(db, QStringLiteral("agenda_excecoes"), QStringLiteral("remarcar"),
               QStringLiteral("INT DEFAULT 0"), erro)
        && adicionarColunaSeFaltar(db, QStringLiteral("agenda_excecoes"), QStringLiteral("remarcada_para"),
            QStringLiteral("VARCHAR DEFAULT ''"), erro);
}

} // namespace DbLocal
