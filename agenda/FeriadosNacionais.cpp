/*
 * Keeps the national holidays in code and seeds the `feriados` table from them, then turns a
 * stored holiday into a date for a given year. A movable feast is stored with day and month 0, so
 * its code is the link back to the table: changing one here would orphan the rows already saved
 * under it.
 */
#include "agenda/Feriados.h"

#include "db/Transacao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Feriados {
namespace {

struct Nacional {
    const char* codigo;
    const char* nome; // UTF-8
    int dia; // 0 for a movable feast
    int mes;
    int diasDaPascoa; // for a movable feast: its distance from Easter Sunday
};

const Nacional kNacionais[] = {
    { "confraternizacao", "Confraternização Universal", 1, 1, 0 },
    { "carnaval_segunda", "Carnaval (segunda-feira)", 0, 0, -48 },
    { "carnaval_terca", "Carnaval (terça-feira)", 0, 0, -47 },
    { "sexta_santa", "Sexta-feira Santa", 0, 0, -2 },
    { "pascoa", "Páscoa", 0, 0, 0 },
    { "tiradentes", "Tiradentes", 21, 4, 0 },
    { "trabalho", "Dia do Trabalho", 1, 5, 0 },
    { "corpus_christi", "Corpus Christi", 0, 0, 60 },
    { "independencia", "Independência do Brasil", 7, 9, 0 },
    { "aparecida", "Nossa Senhora Aparecida", 12, 10, 0 },
    { "finados", "Finados", 2, 11, 0 },
    { "republica", "Proclamação da República", 15, 11, 0 },
    { "consciencia_negra", "Dia Nacional de Zumbi e da Consciência Negra", 20, 11, 0 },
    { "natal", "Natal", 25, 12, 0 },
};

} // namespace

QDate dataNoAno(const QString& codigo, int dia, int mes, int ano)
{
    // A fixed day that the year lacks, such as 29/2 in 2023, gives an invalid date.
    if (dia > 0 || mes > 0)
        return QDate(ano, mes, dia);
    for (const Nacional& n : kNacionais) {
        // For 2024 `pascoa` gives 31 March, so "carnaval_terca" (-47) falls on 13 February and
        // "corpus_christi" (60) on 30 May. An unknown code ends in a null date.
        if (n.dia == 0 && codigo == QLatin1String(n.codigo))
            return pascoa(ano).addDays(n.diasDaPascoa);
    }
    return {};
}

void cadastrarNacionais()
{
    Transacao transacao;
    if (!transacao.ativa()) {
        qWarning().noquote() << "[Feriados] cadastro dos feriados nacionais falhou:" << transacao.erro();
        return;
    }
    QSqlQuery q;
    // OR IGNORE leaves a row that clashes with a unique key as stored, so its `ativo` is not set
    // back to 1.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO feriados (codigo, nome, dia, mes, nacional, ativo) "
                             "VALUES (?, ?, ?, ?, 1, 1)"));
    for (const Nacional& n : kNacionais) {
        q.addBindValue(QString::fromLatin1(n.codigo));
        q.addBindValue(QString::fromUtf8(n.nome));
        q.addBindValue(n.dia);
        q.addBindValue(n.mes);
        if (!q.exec()) {
            qWarning().noquote() << "[Feriados] cadastro dos feriados nacionais falhou:"
                                 << q.lastError().text();
            // Leaves before `confirmar`, so a partial list is not committed here.
            return;
        }
    }
    QString erro;
    if (!transacao.confirmar(&erro))
        qWarning().noquote() << "[Feriados] cadastro dos feriados nacionais falhou:" << erro;
}

} // namespace Feriados
