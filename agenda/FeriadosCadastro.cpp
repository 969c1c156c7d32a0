/*
 * Holds the SQL behind the holidays screen: lists for display, and single-statement writes that
 * report failure as false plus a text to show. Input is checked before a statement is prepared,
 * and each write then goes through one helper that logs database errors and can also treat "no row
 * changed" as a refusal. The lists are read afresh on each call, with no state kept between calls.
 */
#include "agenda/FeriadosCadastro.h"

#include "agenda/Feriados.h"
#include "db/EspacoEmDisco.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace FeriadosCadastro {
namespace {

// `erro` may be null when the caller does not want the reason. Returning false lets a refusal be
// written as one return statement.
bool falhar(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
    return false;
}

// Runs `q`; false with the reason when it fails or, when `nadaMudou` is given,
// when it changed no row.
bool executar(QSqlQuery& q, QString* erro, const QString& nadaMudou = QString())
{
    if (!q.exec()) {
        qWarning().noquote() << "[Feriados] gravação falhou:" << q.lastError().text();
        return falhar(
            erro, QStringLiteral("Não foi possível gravar: ") + EspacoEmDisco::textoDoErro(q.lastError()));
    }
    // An UPDATE or DELETE that matches no row still succeeds for the database, so the count of
    // rows is the only sign that the id was gone or excluded by the WHERE.
    if (!nadaMudou.isEmpty() && q.numRowsAffected() < 1)
        return falhar(erro, nadaMudou);
    return true;
}

} // namespace

QList<Feriado> feriados(int ano)
{
    QList<Feriado> lista;
    // Given the text, the constructor runs the query at once. COALESCE turns the missing key of an
    // own holiday into an empty string.
    QSqlQuery q(QStringLiteral(
        "SELECT id, COALESCE(codigo, ''), nome, dia, mes, nacional, ativo FROM feriados ORDER BY id"));
    while (q.next())
        lista.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
            q.value(4).toInt(), q.value(5).toInt() == 1, q.value(6).toInt() == 1 });
    if (q.lastError().isValid())
        qWarning().noquote() << "[Feriados] leitura dos feriados falhou:" << q.lastError().text();
    // A holiday whose date the program cannot place (an unknown movable key) goes last.
    const auto data = [ano](const Feriado& f) {
        const QDate d = Feriados::dataNoAno(f.codigo, f.dia, f.mes, ano);
        // 1 January of the next year sorts after every date of `ano`: for 2025 the stand-by date
        // is 2026-01-01.
        return d.isValid() ? d : QDate(ano + 1, 1, 1);
    };
    // Stable, so holidays on the same date keep the id order of the query.
    std::stable_sort(
        lista.begin(), lista.end(), [&](const Feriado& a, const Feriado& b) { return data(a) < data(b); });
    return lista;
}

bool adicionarFeriado(const QString& nome, int dia, int mes, QString* erro)
{
    const QString limpo = nome.trimmed();
    if (limpo.isEmpty())
        return falhar(erro, QStringLiteral("Informe o nome do feriado."));
    // Checked in a leap year, so 29/02 is accepted and falls only in leap years.
    if (!QDate(2024, mes, dia).isValid())
        return falhar(erro, QStringLiteral("Data inválida. Verifique o dia ou mês"));
    QSqlQuery q;
    // Own holidays get no key and `nacional` 0, the mark excluirFeriado relies on to let them be
    // removed.
    q.prepare(QStringLiteral(
        "INSERT INTO feriados (codigo, nome, dia, mes, nacional, ativo) VALUES (NULL, ?, ?, ?, 0, 1)"));
    q.addBindValue(limpo.left(80));
    q.addBindValue(dia);
    q.addBindValue(mes);
    return executar(q, erro);
}

bool excluirFeriado(int id, QString* erro)
{
    QSqlQuery q;
    // The condition on `nacional` sits in the statement itself, so a national holiday matches no
    // row and the caller gets the text below, whatever the screen allowed.
    q.prepare(QStringLiteral("DELETE FROM feriados WHERE id = ? AND nacional = 0"));
    q.addBindValue(id);
    return executar(q, erro,
        QStringLiteral(
            "Os feriados nacionais não podem ser excluídos. Desmarque \"Ativo\" para atender nesse dia."));
}

bool ativarFeriado(int id, bool ativo, QString* erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE feriados SET ativo = ? WHERE id = ?"));
    q.addBindValue(ativo ? 1 : 0);
    q.addBindValue(id);
    return executar(q, erro, QStringLiteral("Este feriado não existe mais."));
}

QList<Periodo> periodos()
{
    QList<Periodo> lista;
    // Dates stored as "yyyy-MM-dd" sort as text in date order, so DESC puts the latest start
    // first; the id settles equal starts.
    QSqlQuery q(QStringLiteral("SELECT id, data_inicio, data_fim, COALESCE(motivo, '') FROM "
                               "dias_sem_atendimento ORDER BY data_inicio DESC, id"));
    while (q.next())
        lista.append({ q.value(0).toInt(), QDate::fromString(q.value(1).toString(), Qt::ISODate),
            QDate::fromString(q.value(2).toString(), Qt::ISODate), q.value(3).toString() });
    if (q.lastError().isValid())
        qWarning().noquote() << "[Feriados] leitura dos dias sem atendimento falhou:" << q.lastError().text();
    return lista;
}

bool adicionarPeriodo(const QDate& inicio, const QDate& fim, const QString& motivo, QString* erro)
{
    if (!inicio.isValid() || !fim.isValid())
        return falhar(erro, QStringLiteral("Informe as datas de início e de fim (dd/mm/aaaa)."));
    // The same date twice is accepted and makes a period of one day.
    if (fim < inicio)
        return falhar(erro, QStringLiteral("A data final não pode ser anterior à data inicial."));
    QSqlQuery q;
    q.prepare(
        QStringLiteral("INSERT INTO dias_sem_atendimento (data_inicio, data_fim, motivo) VALUES (?, ?, ?)"));
    // Written as "yyyy-MM-dd", the form that the text comparisons in Feriados and the ordering in
    // periodos() depend on.
    q.addBindValue(inicio.toString(Qt::ISODate));
    q.addBindValue(fim.toString(Qt::ISODate));
    q.addBindValue(motivo.trimmed().left(120));
    return executar(q, erro);
}

bool excluirPeriodo(int id, QString* erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM dias_sem_atendimento WHERE id = ?"));
    q.addBindValue(id);
    // Zero rows means the period was already removed, which is reported rather than passed off as
    // done.
    return executar(q, erro, QStringLiteral("Este período não existe mais."));
}

} // namespace FeriadosCadastro
