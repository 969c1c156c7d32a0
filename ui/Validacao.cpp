#include "ui/Fmt.h"

#include "ui/FmtDigitos.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace Fmt {
namespace {

bool todosIguais(const QString& t)
{
    return !t.isEmpty() && t.count(t.front()) == t.size();
}

// Check digit of the CPF: weighted sum, times 10, mod 11, 10 counting as 0.
int digitoCpf(const QString& digitos, int quantos)
{
    int soma = 0;
    for (int i = 0; i < quantos; ++i)
        soma += digitos[i].digitValue() * (quantos + 1 - i);
    const int d = (soma * 10) % 11;
    return d == 10 ? 0 : d;
}

// Check digit of the CNPJ over the first `quantos` characters, each worth its
// code minus 48 (letters A-Z are 17 to 42).
int digitoCnpj(const QString& t, const int* pesos, int quantos)
{
    int soma = 0;
    for (int i = 0; i < quantos; ++i)
        soma += (t[i].unicode() - 48) * pesos[i];
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

} // namespace

bool cpfValido(const QString& texto)
{
    const QString d = digitos(texto);
    if (d.size() != 11 || todosIguais(d))
        return false;
    return digitoCpf(d, 9) == d[9].digitValue() && digitoCpf(d, 10) == d[10].digitValue();
}

QString normalizarCnpj(const QString& texto)
{
    static const QRegularExpression foraDoPadrao(QStringLiteral("[^0-9A-Z]"));
    QString t = texto.toUpper();
    t.remove(foraDoPadrao);
    return t;
}

bool cnpjValido(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
    static const int pesos1[] = { 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 };
    static const int pesos2[] = { 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 };
    const QString t = normalizarCnpj(texto);
    if (!forma.match(t).hasMatch() || todosIguais(t))
        return false;
    return digitoCnpj(t, pesos1, 12) == t[12].digitValue() && digitoCnpj(t, pesos2, 13) == t[13].digitValue();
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
    return ufs.contains(t.left(2));
}

bool emailValido(const QString& texto)
{
    static const QRegularExpression forma(
        QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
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
    if (diaMes.size() == 5 && diaMes[2] == QLatin1Char('/')) {
        // 2024 is a leap year, so 29/02 is a day a person can have.
        valido = dataValida(diaMes + QStringLiteral("/2024"));
        texto = valido ? QStringLiteral("Data válida: %1").arg(diaMes)
                       : QStringLiteral("Data inválida. Verifique o dia ou mês");
    } else {
        texto = QStringLiteral("Formato inválido. Use DD/MM (ex.: 31/12)");
    }
    if (mensagem)
        *mensagem = texto;
    return valido;
}

} // namespace Fmt
