#include "ui/Fmt.h"

#include <QRegularExpression>
#include <QTime>

namespace Fmt {
namespace {

QString doisDigitos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString minutosParaHoras(int minutos)
{
    // Two-digit hours, by far the usual case, written without QString::arg:
    // the agenda writes thousands of these per screen.
    if (minutos >= 0 && minutos < 100 * 60) {
        const int h = minutos / 60;
        const int m = minutos % 60;
        const QChar texto[] = { QChar(u'0' + h / 10), QChar(u'0' + h % 10), QChar(u'h'), QChar(u'0' + m / 10),
            QChar(u'0' + m % 10) };
        return QString(texto, 5);
    }
    return QStringLiteral("%1h%2")
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString duracaoValida(int minutos)
{
    if (minutos < 15 || minutos > 600)
        return QStringLiteral("Minutos inválidos (deve ser entre 15 e 600)");
    return minutosParaHoras(minutos);
}

int horasParaMinutos(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1Char('h'), QLatin1Char(':'));
    const QStringList partes = t.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (partes.size() != 2)
        return 0;
    bool okH = false;
    bool okM = false;
    const int h = partes[0].toInt(&okH, 10);
    const int m = partes[1].toInt(&okM, 10);
    if (!okH || !okM)
        return 0;
    return h * 60 + m;
}

int duracaoParaMinutos(const QString& texto)
{
    return horasParaMinutos(texto);
}

QString somarHoras(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return QString();
    return minutosParaHoras(horasParaMinutos(a) + horasParaMinutos(b));
}

QString subtrairHoras(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return QString();
    const int diferenca = horasParaMinutos(a) - horasParaMinutos(b);
    return diferenca < 0 ? QString() : minutosParaHoras(diferenca);
}

QString somarMinutos(const QString& hora, int minutos)
{
    const QString formato = QStringLiteral("HH:mm");
    const QTime t = QTime::fromString(hora, formato);
    if (!t.isValid())
        return hora;
    return t.addSecs(minutos * 60).toString(formato);
}

QString parteHoras(int minutos)
{
    return minutos < 0 ? QStringLiteral("00") : doisDigitos(minutos / 60);
}

QString parteMinutos(int minutos)
{
    return minutos < 0 ? QStringLiteral("00") : doisDigitos(minutos % 60);
}

QString normalizarHora(const QVariant& valor)
{
    const QString nenhuma = QStringLiteral("00:00");
    if (!valor.isValid() || valor.isNull())
        return nenhuma;

    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        // Stored as a whole HHMM number: 930 is 09:30.
        const int hhmm = valor.toInt();
        return QStringLiteral("%1:%2").arg(doisDigitos(hhmm / 100), doisDigitos(hhmm % 100));
    }
    default:
        break;
    }

    static const QRegularExpression foraDoPadrao(QStringLiteral("[^0-9:]"));
    QString t = valor.toString().trimmed();
    t.replace(QLatin1Char('h'), QLatin1Char(':'));
    t.remove(foraDoPadrao);
    if (t.size() == 4 && !t.contains(QLatin1Char(':')))
        return t.left(2) + QLatin1Char(':') + t.right(2);
    if (t.contains(QLatin1Char(':')))
        return t;
    return nenhuma;
}

const QStringList& diasSemana()
{
    static const QStringList dias { QString(), QStringLiteral("Domingo"), QStringLiteral("Segunda"),
        QStringLiteral("Terça"), QStringLiteral("Quarta"), QStringLiteral("Quinta"), QStringLiteral("Sexta"),
        QStringLiteral("Sábado") };
    return dias;
}

QString nomeDiaSemana(int indice)
{
    return diasSemana().value(indice);
}

int indiceDiaSemana(const QString& nome)
{
    const int i = diasSemana().indexOf(nome);
    return i < 0 ? 1 : i;
}

QStringList opcoesHorario()
{
    QStringList r { QStringLiteral("--h--") };
    for (int m = 0; m < 24 * 60; m += 15)
        r << minutosParaHoras(m);
    return r;
}

QStringList opcoesDuracao()
{
    QStringList r;
    for (int m = 15; m < 5 * 60; m += 15)
        r << minutosParaHoras(m);
    r << QStringLiteral("05h00");
    return r;
}

} // namespace Fmt
