/*
 * Checks and normalises typed Pix keys and builds the static payment code, a chain of fields that
 * each hold an identifier, a two-digit length and a value. montarCopiaECola cleans the name, city
 * and identifier, joins the fields in order and closes with a checksum over all the text before
 * it. copiaEColaDoCadastro feeds it from the registration row and the current month. Nothing is
 * kept between calls, and a refusal comes back as an empty string.
 */
#include "receiving/Pix.h"

#include "app/Relogio.h"
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace Pix {
namespace {

// The Pix GUI that the BR Code standard fixes for field 26.
const QString kGuiPix = QStringLiteral("br.gov.bcb.pix");

// CRC-16 with polynomial 0x1021, starting at 0xFFFF, high bit first and no final XOR; the ASCII
// text "123456789" gives 0x29B1. A reader recomputes it, so changing any of these makes every code
// unreadable.
quint16 crc16(const QByteArray& bytes)
{
    quint16 crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= quint16(quint8(c)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// Integer arithmetic only, so no rounding: 123456 gives "1234.56" and 5 gives "0.05". The caller
// passes amounts above zero, so the remainder has no sign.
QString valorEmReais(qint64 centavos)
{
    return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

QString limparIdentificador(const QString& txid)
{
    static const QRegularExpression fora(QStringLiteral("[^0-9A-Za-z]"));
    QString t = txid;
    // Removed before the cut, so dropped characters do not use up the 25 places.
    t.remove(fora);
    t.truncate(25);
    return t.isEmpty() ? QStringLiteral("***") : t;
}

} // namespace

QString nomeDoTipo(int tipo)
{
    switch (tipo) {
    case Cpf:
        return QStringLiteral("CPF");
    case Cnpj:
        return QStringLiteral("CNPJ");
    case Celular:
        return QStringLiteral("Celular");
    case Email:
        return QStringLiteral("E-mail");
    case Aleatoria:
        return QStringLiteral("Chave aleatória");
    default:
        return QString();
    }
}

QString codigoDoTipo(int tipo)
{
    switch (tipo) {
    case Cnpj:
        return QStringLiteral("cnpj");
    case Celular:
        return QStringLiteral("celular");
    case Email:
        return QStringLiteral("email");
    case Aleatoria:
        return QStringLiteral("aleatoria");
    default:
        return QStringLiteral("cpf");
    }
}

// Compares against codigoDoTipo so that the codes are spelled in one place; a new type must also
// join this list, or its code reads back as Cpf.
TipoChave tipoDoCodigo(const QString& codigo)
{
    for (const TipoChave t : { Cnpj, Celular, Email, Aleatoria })
        if (codigo == codigoDoTipo(t))
            return t;
    return Cpf;
}

QString somenteDigitos(QString texto)
{
    return Fmt::digitos(texto);
}

QString validarChave(int tipo, const QString& chave, QString* mensagem)
{
    const QString t = chave.trimmed();
    QString resultado;
    QString recusa;
    switch (tipo) {
    case Cpf: {
        const QString d = somenteDigitos(t);
        if (d.size() == 11 && Fmt::cpfValido(d))
            resultado = d;
        else
            recusa = QStringLiteral("CPF inválido. Confira os 11 números.");
        break;
    }
    case Cnpj: {
        const QString c = Fmt::normalizarCnpj(t);
        if (c.size() == 14 && Fmt::cnpjValido(c))
            resultado = c;
        else
            recusa = QStringLiteral("CNPJ inválido. Confira os 14 caracteres.");
        break;
    }
    case Celular: {
        QString d = somenteDigitos(t);
        // The length decides whether 55 is the country code: "+55 (49) 99999-0000" has 13 digits
        // and loses it, while an 11-digit number with area code 55 stays whole.
        if (d.size() == 13 && d.startsWith(QLatin1String("55")))
            d.remove(0, 2);
        if (d.size() == 11 && d[2] == QLatin1Char('9'))
            resultado = QStringLiteral("+55") + d;
        else
            recusa = QStringLiteral("Celular inválido. Use DDD + número com o 9 (ex.: (49) 99999-0000).");
        break;
    }
    case Email: {
        const QString e = t.toLower();
        // 77 is also the longest key that fits field 26: 18 characters for the GUI subfield, 4 for
        // the key's identifier and length, and 77 make 99.
        if (e.size() <= 77 && Fmt::emailValido(e))
            resultado = e;
        else
            recusa = QStringLiteral("E-mail inválido.");
        break;
    }
    case Aleatoria: {
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        const QString a = t.toLower();
        if (uuid.match(a).hasMatch())
            resultado = a;
        else
            recusa = QStringLiteral("Chave aleatória inválida. Ela tem 36 caracteres, no formato "
                                    "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx (copie do app do banco).");
        break;
    }
    default:
        recusa = QStringLiteral("Tipo de chave desconhecido.");
    }
    // An empty field never reaches here, so an empty result always has a reason.
    if (resultado.isEmpty() && mensagem)
        *mensagem = recusa;
    return resultado;
}

QString txid(int idPaciente, int ano, int mes)
{
    return QStringLiteral("P%1M%2%3")
        .arg(idPaciente, 6, 10, QLatin1Char('0'))
        .arg(ano, 4, 10, QLatin1Char('0'))
        .arg(mes, 2, 10, QLatin1Char('0'));
}

QString limparTexto(const QString& texto, int maximo)
{
    // Form D splits "ã" into "a" and a combining tilde, which the filter below then drops: "São"
    // becomes "Sao".
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString t;
    t.reserve(decomposto.size());
    for (const QChar c : decomposto) {
        const char16_t u = c.unicode();
        if (u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
            t.append(c);
    }
    t = t.simplified();
    if (t.size() > maximo)
        t.truncate(maximo);
    // The cut can end on a space: "Rio de Janeiro RJ" cut to 15 leaves one after "Janeiro".
    return t.trimmed();
}

QString campo(const QString& id, const QString& valor)
{
    if (valor.size() > 99)
        return QString();
    // campo("01", "abc") gives "0103abc". The value is joined with +, outside arg, so a "%1"
    // inside it stays as it is.
    return id + QStringLiteral("%1").arg(valor.size(), 2, 10, QLatin1Char('0')) + valor;
}

QString montarCopiaECola(const QString& chave, const QString& nome, const QString& cidade,
    qint64 valorCentavos, const QString& txid)
{
    // A stored key is not checked again before it gets here; one too long for
    // a two-digit length would give a code that no bank reads.
    const QString campo26 = campo(
        QStringLiteral("26"), campo(QStringLiteral("00"), kGuiPix) + campo(QStringLiteral("01"), chave));
    // Both tests are needed: a key over 99 makes its inner field empty, yet field 26 would still
    // hold the GUI and look valid. Keys of 78 to 99 characters overflow field 26 itself.
    if (chave.size() > 99 || campo26.isEmpty())
        return QString();

    QString nomeLimpo = limparTexto(nome, 25);
    if (nomeLimpo.isEmpty())
        nomeLimpo = QStringLiteral("RECEBEDOR");
    QString cidadeLimpa = limparTexto(cidade, 15);
    if (cidadeLimpa.isEmpty())
        cidadeLimpa = QStringLiteral("BRASIL");

    QString codigo = campo(QStringLiteral("00"), QStringLiteral("01")) + campo26
        + campo(QStringLiteral("52"), QStringLiteral("0000"))
        + campo(QStringLiteral("53"), QStringLiteral("986"));
    // 15000 centavos adds "5406150.00"; without field 54 the payer types the amount.
    if (valorCentavos > 0)
        codigo += campo(QStringLiteral("54"), valorEmReais(valorCentavos));
    codigo += campo(QStringLiteral("58"), QStringLiteral("BR")) + campo(QStringLiteral("59"), nomeLimpo)
        + campo(QStringLiteral("60"), cidadeLimpa)
        + campo(QStringLiteral("62"), campo(QStringLiteral("05"), limparIdentificador(txid)));
    // The checksum covers its own identifier and length, so "6304" must be appended before crc16
    // runs. Only the four hex digits are upper-cased; the key keeps its case.
    codigo += QStringLiteral("6304");
    return codigo + QStringLiteral("%1").arg(crc16(codigo.toUtf8()), 4, 16, QLatin1Char('0')).toUpper();
}

QString copiaEColaDoCadastro(int idPaciente, qint64 valorCentavos)
{
    if (valorCentavos <= 0)
        return QString();
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT nome, cidade, pix_chave FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        || !q.next())
        return QString();
    const QString chave = q.value(2).toString().trimmed();
    if (chave.isEmpty())
        return QString();
    // Read once, so year and month belong to the same day even at midnight.
    const QDate hoje = Relogio::hoje();
    return montarCopiaECola(chave, q.value(0).toString(), q.value(1).toString(), valorCentavos,
        txid(qMax(idPaciente, 0), hoje.year(), hoje.month()));
}

} // namespace Pix
