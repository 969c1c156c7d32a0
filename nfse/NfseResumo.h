#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// What one patient was charged for in one calendar month, read from the
// agenda's records and the patient register, with the notes already stored
// for that month. Nothing here writes.
namespace Nfse {

// One patient's row of a month.
struct ResumoMes {
    int idPaciente = 0;
    QString nome; // the patient's name, white space simplified
    QString documento; // the holder's CPF digits, or the normalised CNPJ of a company
    bool pessoaJuridica = false;
    QString tomador; // the holder's name
    QStringList dias; // "dd" per charged appointment, "F" appended for a charged absence
    QStringList descricoes; // one per charged appointment, same order
    int quantidade = 0;
    double valor = 0; // reais, rounded to cents
    int idNota = 0; // latest note of the month and environment; 0 when none
    QString situacaoNota;
    QString chaveNota;
    QString mensagensNota;
    QString nDpsNota;
    double valorNota = 0;
    int emitidas = 0;
    double valorEmitido = 0;
    int canceladas = 0;
    bool comNota = false; // left for the month screen to decide; never set here
};

// One charged appointment of a patient.
struct SessaoCobrada {
    QDate data; // invalid when the stored text is not "yyyy-MM-dd"
    QString horario; // as stored
    bool falta = false; // a charged absence
    double valor = 0;
    QString descricao;
};

// One row per patient who takes invoices and whose charged appointments of
// the month add up to more than zero, with the counts of the notes of
// environment `ambiente` ("1" or "2"); sorted by name in Brazilian Portuguese,
// case ignored. Empty, with a warning in the log, when the agenda cannot be
// read.
QList<ResumoMes> resumoDoMes(int ano, int mes, const QString& ambiente);

// The patient's charged appointments of the month in date and time order,
// whether or not the patient takes invoices and whatever their value; empty
// when the query fails.
QList<SessaoCobrada> sessoesCobradas(int idPaciente, int ano, int mes);

// "yyyy-MM", the form of `nfse_notas.competencia`.
QString textoCompetencia(int ano, int mes);

// "yyyy-MM-dd|horario": how notes and dialogs name an appointment.
QString chaveSessao(const QDate& data, const QString& horario);

// The holder can go into a note: a company with a name and a valid CNPJ
// (numeric or alphanumeric), or a person with a valid CPF.
bool tomadorValido(const ResumoMes& linha);

// Why the holder of a row that tomadorValido refused cannot go into a note.
QString problemaTomador(const ResumoMes& linha);

// The first day of every month from (ano, mes) up to the current one; empty
// when (ano, mes) is later or not a month.
QList<QDate> mesesAteAtual(int ano, int mes);

// The date at the start of `dataHora` ("yyyy-MM-dd...") lies in the current
// month; false when it does not read as a date.
bool doMesAtual(const QString& dataHora);

} // namespace Nfse
