#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class QCollator;
class QDateEdit;
class QLabel;
class QLineEdit;

// Conversions between the forms the database keeps (dates "yyyy-MM-dd",
// times "07h00", amounts "1234.50") and the forms the screens show and
// accept, plus the checks and typing helpers of the forms. Every function is
// stateless, runs on the GUI thread and never throws: a failed conversion
// gives an empty text, 0, or a false flag, as each one says.
namespace Fmt {

// ---- Dates and age ----------------------------------------------------------

// Age of someone born on a "yyyy-MM-dd" date, as of today: "24a, 2m e 1d".
// Empty for an empty or invalid text, or a date after today.
QString idade(const QString& dataIso);
// The same as of `hoje`, for lists that work out many ages against one day.
QString idade(const QString& dataIso, const QDate& hoje);
// `data` as "yyyy-MM-dd", what QDate::toString(Qt::ISODate) gives (empty for
// an invalid date or a year outside 0 to 9999), without a format string: the
// readers of a period write one for each of its days.
QString dataIso(const QDate& data);
// "dd/MM/yyyy" to "yyyy-MM-dd"; empty when the text is not a valid date.
QString dataParaIso(const QString& dataBr);
// "yyyy-MM-dd" to "dd/MM/yyyy"; empty when the text is not a valid date.
QString dataParaBr(const QString& dataIso);
// "MM/dd" to "dd/MM"; read in a common year, so 02/29 gives empty.
QString mesDiaParaBr(const QString& mesDia);

// ---- Times of day and durations ("07h00", hours not capped) -----------------

// 90 gives "01h30", 1500 gives "25h00"; a negative count keeps the sign in
// both parts (-90 gives "-1h-30").
QString minutosParaHoras(int minutos);
// "00h15".."10h00" for 15..600 minutes, otherwise the text
// "Minutos inválidos (deve ser entre 15 e 600)".
QString duracaoValida(int minutos);
// "8h5" gives 485, "07:30" 450; minutes are not range-checked ("1h75" gives
// 135). Anything not made of exactly two whole numbers gives 0.
int horasParaMinutos(const QString& texto);
int duracaoParaMinutos(const QString& texto);
// Sum of two hour texts; empty when either is empty (an unreadable one counts
// as 0 minutes).
QString somarHoras(const QString& a, const QString& b);
// a minus b; empty when either is empty or the difference is negative.
QString subtrairHoras(const QString& a, const QString& b);
// "HH:mm" plus minutes, wrapping past midnight; an invalid hora comes back
// unchanged.
QString somarMinutos(const QString& hora, int minutos);
// Two-digit hours and minutes of a count of minutes; "00" when negative.
QString parteHoras(int minutos);
QString parteMinutos(int minutos);
// Any stored time value (930, "0930", "07h30", "9:30") as an hours-colon-
// minutes text; "00:00" when it cannot be read.
QString normalizarHora(const QVariant& valor);

// ---- Weekdays (1 = Sunday ... 7 = Saturday, 0 = no day) ---------------------

// "", "Domingo", "Segunda", ..., "Sábado": the position is the weekday index.
const QStringList& diasSemana();
// Empty below 0 or above 7.
QString nomeDiaSemana(int indice);
// Exact, case-sensitive; an unknown name gives 1.
int indiceDiaSemana(const QString& nome);

// ---- Choice lists for combo boxes -------------------------------------------

// "--h--" then every quarter of an hour from "00h00" to "23h45".
QStringList opcoesHorario();
// Every quarter of an hour from "00h15" to "04h45", then "05h00".
QStringList opcoesDuracao();

// ---- Amounts ("1.234,50" on screen, "1234.50" for queries) ------------------

// Screen text to query text with two decimals; empty (and *ok false) when the
// text is not a Brazilian-formatted number ("R$ 5,00" is not).
QString valorParaNumero(const QString& texto, bool* ok = nullptr);
// Query text to screen text with grouping and two decimals; empty (and *ok
// false) when it is not a number.
QString numeroParaValor(const QString& numero, bool* ok = nullptr);
// Whole cents to screen text: 123456 gives "1.234,56", -5 gives "-0,05".
QString centavosParaValor(qint64 centavos);

// ---- Validation -------------------------------------------------------------

// CPF check digits; separators are ignored. Eleven equal digits are refused.
bool cpfValido(const QString& texto);
// CNPJ check digits, also the alphanumeric form; case and separators are
// ignored. Fourteen equal characters are refused.
bool cnpjValido(const QString& texto);
// Upper-cased, with everything outside 0-9 and A-Z removed.
QString normalizarCnpj(const QString& texto);
// Council registration "06/123456" (region 01 to 24, 4 to 7 digits); an empty
// text is valid, since the field is optional.
bool crpValido(const QString& texto);
// One of the 27 state codes, read from the first two letters ("SP - São
// Paulo" is valid).
bool ufValida(const QString& texto);
// An empty text is valid; otherwise the whole text, as typed, must be an
// address.
bool emailValido(const QString& texto);
// A valid "dd/MM/yyyy" date.
bool dataValida(const QString& texto);
// "DD/MM" against the leap year 2024; fills *mensagem (when given) with the
// text to show for the verdict.
bool diaMesValido(const QString& diaMes, QString* mensagem = nullptr);

// ---- Input masks --------------------------------------------------------------

// Gives `campo` the input mask `mascara` (as QLineEdit::setInputMask takes
// it, blank character included). A click past the last character typed, or
// anywhere in an empty field, puts the cursor on the first blank, where the
// next one is typed; a click on a typed character leaves the cursor there.
// Every masked field of the screens gets its mask here. A null field is left
// alone.
void definirMascara(QLineEdit* campo, const QString& mascara);

// ---- Typing masks: connect to the field's textChanged -----------------------
// Each rewrites the field's text from its digits without emitting textChanged
// and leaves the cursor at the end.

// Cents: "0,00", "0,12", "1.234,56"; at most maxDigitos digits.
void mascaraValor(QLineEdit* campo, int maxDigitos);
// Grouped by thousands, leading zeros kept: "1.234.567", "0.012".
void mascaraMilhar(QLineEdit* campo, int maxDigitos);
// The digits alone, without leading zeros.
void mascaraNumero(QLineEdit* campo, int maxDigitos);
void mascaraTelefone(QLineEdit* campo);
void mascaraCrp(QLineEdit* campo);
void mascaraCpf(QLineEdit* campo);
void mascaraCep(QLineEdit* campo);
void mascaraDiaMes(QLineEdit* campo);
void mascaraData(QLineEdit* campo);

// ---- Live checks: red border while the text is complete and invalid ---------

void marcarDataInvalida(QLineEdit* campo);
void marcarCpfInvalido(QLineEdit* campo);
void marcarCnpjInvalido(QLineEdit* campo);
void marcarCrpInvalido(QLineEdit* campo);

// ---- Focus-out warnings: a box, and the focus back, on invalid content ------
// Install once per field; the filter lives as long as the field.

void conectarAvisoCpfInvalido(QLineEdit* campo);
void conectarAvisoCnpjInvalido(QLineEdit* campo);
void conectarAvisoCrpInvalido(QLineEdit* campo);
void conectarAvisoDataInvalida(QLineEdit* campo);

// ---- Field and label factories ----------------------------------------------

// Maximum length n and a width that fits n capital W's; a null field is left
// alone.
void ajustarLarguraCampo(QLineEdit* campo, int n);
// A new field without parent (the caller owns it), sized for n characters,
// with the input mask (by definirMascara) when one is given.
QLineEdit* criarCampo(int n, const QString& mascara = QString());
// A new right-aligned label without parent; bold when negrito; a largura
// above 0 fixes its width.
QLabel* criarRotulo(const QString& texto, bool negrito = false, int largura = 0);
// A new date field without parent showing `data` as "dd/MM/yyyy", with a
// calendar pop-up.
QDateEdit* criarCampoData(const QDate& data);
// What a field holds, as it is stored: its text trimmed, and empty when the
// field has an input mask and nothing but the mask's separators is left
// ("..-" of a CPF left blank). Empty for a null field.
QString textoDoCampo(const QLineEdit* campo);

// ---- Texts from outside -----------------------------------------------------

// `texto` whole when it has at most `limite` UTF-16 units, else the whole
// characters that fit in its first `limite` units followed by "…" (which
// is not counted in `limite`): a letter keeps its combining accents, an
// emoji sequence or a flag goes whole or not at all. A `limite` of 0 or
// less gives "…" for a text that is not empty. What a screen or a document
// shows of a text that may come in any length: only the first `limite` + 2
// units are ever read.
QString cortarTexto(QStringView texto, int limite);

// ---- Ordering ---------------------------------------------------------------

// The one process-wide collator for texts shown in lists: Brazilian
// Portuguese, case-insensitive, digits ordered by value ("9" before "10").
const QCollator& colador();

} // namespace Fmt
