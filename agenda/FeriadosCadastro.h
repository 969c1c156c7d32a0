#pragma once

#include <QDate>
#include <QList>
#include <QString>

// What the holidays screen reads and writes: the holidays of `feriados`
// (national ones switched on and off, the professional's own added and
// removed) and the periods of `dias_sem_atendimento`. Each write is one
// statement; on false nothing was written and `erro` says why.
namespace FeriadosCadastro {

struct Feriado {
    int id = 0;
    QString codigo; // key of a national holiday; empty for the professional's own
    QString nome;
    int dia = 0; // 0 with `mes` 0 for a movable holiday
    int mes = 0;
    bool nacional = false;
    bool ativo = true; // no attendance on that day
};

struct Periodo {
    int id = 0;
    QDate inicio;
    QDate fim;
    QString motivo;
};

// Every holiday, ordered by its date in `ano`. Empty when the read fails.
QList<Feriado> feriados(int ano);
// Adds one of the professional's own holidays, every year on `dia`/`mes`.
// Refused for an empty name or a day that no year has.
bool adicionarFeriado(const QString& nome, int dia, int mes, QString* erro);
// Removes one of the professional's own holidays; national ones cannot be
// removed, only switched off.
bool excluirFeriado(int id, QString* erro);
// Switches a holiday on (no attendance that day) or off.
bool ativarFeriado(int id, bool ativo, QString* erro);

// Every period without attendance, the latest first. Empty when the read fails.
QList<Periodo> periodos();
// Adds a period; refused when a date is invalid or the end is before the start.
bool adicionarPeriodo(const QDate& inicio, const QDate& fim, const QString& motivo, QString* erro);
bool excluirPeriodo(int id, QString* erro);

} // namespace FeriadosCadastro
