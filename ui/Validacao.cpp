/*
 * Checks typed text field by field, and each check stands alone. CPF and CNPJ are first stripped
 * of punctuation and then passed to the check-digit functions, while the others compare against a
 * pattern, a fixed set or the calendar. Empty text passes as a CRP or an e-mail, but not as a
 * state or a date.
 */
#include "ui/Fmt.h"

#include "ui/DigitosVerificadores.h"
#include "ui/FmtDigitos.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace Fmt {

bool cpfValido(const QString& texto)
{
    return DigitosVerificadores::cpfConfere(digitos(texto).toStdString());
}

QString normalizarCnpj(const QString& texto)
{
    static const QRegularExpression foraDoPadrao(QStringLiteral("[^0-9A-Z]"));
    // Upper-casing comes first, since the pattern would otherwise remove lower-case letters:
    // "12.abc.345/01de-35" becomes "12ABC34501DE35".
    QString t = texto.toUpper();
    t.remove(foraDoPadrao);
    return t;
}

bool cnpjValido(const QString& texto)
{
    // What normalising leaves is plain ASCII 0-9 and A-Z.
    return DigitosVerificadores::cnpjConfere(normalizarCnpj(texto).toStdString());
}

bool crpValido(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d{2})/(\\d{4,7})$"));
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return true;
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch())
        return false;
    // The pattern fixes only the shape; the range is checked here, so "06/12345" passes and
    // "25/12345" fails.
    const int regiao = m.captured(1).toInt();
    return regiao >= 1 && regiao <= 24;
}

bool ufValida(const QString& texto)
{
    static const QRegularExpression foraDoPadrao(QStringLiteral("[^A-Z]"));
    static const QSet<QString> ufs { QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"),
        QStringLiteral("AM"), QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"),
        QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"),
        QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"),
        QStringLiteral("RN"), QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"),
        QStringLiteral("SC"), QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO") };
    QString t = texto.toUpper();
    t.remove(foraDoPadrao);
    // Only the first two remaining letters count, and text with fewer than two matches nothing.
    return ufs.contains(t.left(2));
}

bool emailValido(const QString& texto)
{
    static const QRegularExpression forma(
        QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    // The text is not trimmed, so a leading space makes it fail.
    return texto.isEmpty() || forma.match(texto).hasMatch();
}

bool dataValida(const QString& texto)
{
    return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")).isValid();
}

bool diaMesValido(const QString& diaMes, QString* mensagem)
{
    QString texto;
    bool valido = false;
    // The size test must come first, because it guards the index. "1/12" gets the format message,
    // while "31/04" has the right shape and fails as a date.
    if (diaMes.size() == 5 && diaMes[2] == QLatin1Char('/')) {
        // 2024 is a leap year, so 29/02 is a day a person can have.
        valido = dataValida(diaMes + QStringLiteral("/2024"));
        texto = valido ? QStringLiteral("Data válida: %1").arg(diaMes)
                       : QStringLiteral("Data inválida. Verifique o dia ou mês");
    } else {
        texto = QStringLiteral("Formato inválido. Use DD/MM (ex.: 31/12)");
    }
    // `mensagem` may be null when the caller wants only the result; otherwise it is set on success
    // too.
    if (mensagem)
        *mensagem = texto;
    return valido;
}

} // namespace Fmt
