#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Whose birthday it is, for the home panel's birthday box: the active
// patients' birthdays inside a window of days, and the two days the box keeps
// in the settings store so that the birthdays of days on which the program was
// not opened are not missed. GUI thread, default connection.
namespace AniversariantesDados {

// One birthday inside a window.
struct Aniversariante {
    int idPaciente = 0;
    QString nome; // simplified: trimmed, inner runs of blanks reduced to one
    QDate data; // the birthday inside the window asked for
    int idade = 0; // completed on `data`, always 1 or more
};

// The three groups the box lists for `hoje`, each in date order and, on one
// day, by the names' collation.
struct Grupos {
    QList<Aniversariante> hoje;
    // From the day after `anterior` (at most 7 days back) to yesterday; empty
    // when `anterior` is invalid or not before yesterday.
    QList<Aniversariante> passados;
    QList<Aniversariante> emBreve; // the next 7 days
};

// A stored birth date: its first 10 characters (after trimming) as
// "yyyy-MM-dd", else as "dd/MM/yyyy"; invalid when neither reads.
QDate lerDataNascimento(const QString& texto);

// The birthday of someone born on `nascimento` in `ano`: 29 February becomes
// 28 February in a common year. Invalid for an invalid birth date.
QDate aniversarioNoAno(const QDate& nascimento, int ano);

// The birthdays from `de` to `ate` (both included) of the active patients
// (status empty or "Ativo") with a readable birth date, sorted. A window
// across the turn of the year tries both years. Empty for an invalid or
// reversed window (the database is then not read) and when the read fails.
QList<Aniversariante> aniversariantes(const QDate& de, const QDate& ate);

// The previous day on which the box was shown, from the settings store;
// invalid when there is none or the stored text is not a date. On the first
// call of a new day the stored "last day seen" becomes the previous opening
// and `hoje` the last day seen; later calls that day only read.
QDate aberturaAnterior(const QDate& hoje);

// The three groups for `hoje`, given the previous opening `anterior`.
Grupos grupos(const QDate& hoje, const QDate& anterior);

} // namespace AniversariantesDados
