/*
 * Makes and reads form widgets with a common look. They are created without a parent, so whoever
 * receives one must place it in a layout or otherwise own it.
 */
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace Fmt {

void ajustarLarguraCampo(QLineEdit* campo, int n)
{
    if (!campo)
        return;
    campo->setMaxLength(n);
    // W is the widest capital, so n of them fit whatever is typed.
    const int largura = QFontMetrics(campo->font()).horizontalAdvance(QString(n, QLatin1Char('W')));
    campo->setFixedWidth(largura + 15);
}

QLineEdit* criarCampo(int n, const QString& mascara)
{
    auto* campo = new QLineEdit;
    ajustarLarguraCampo(campo, n);
    // The mask comes after the length: QLineEdit ignores setMaxLength once it has an input mask,
    // and takes its limit from the mask.
    if (!mascara.isEmpty())
        definirMascara(campo, mascara);
    return campo;
}

QLabel* criarRotulo(const QString& texto, bool negrito, int largura)
{
    auto* rotulo = new QLabel(texto);
    QFont fonte = QApplication::font();
    if (negrito)
        fonte.setWeight(QFont::Bold);
    rotulo->setFont(fonte);
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Zero or less leaves the width to the layout.
    if (largura > 0)
        rotulo->setFixedWidth(largura);
    return rotulo;
}

QDateEdit* criarCampoData(const QDate& data)
{
    auto* campo = new QDateEdit(data);
    campo->setCalendarPopup(true);
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return campo;
}

QString textoDoCampo(const QLineEdit* campo)
{
    if (!campo)
        return QString();
    // With a mask, text() includes its fixed separators even when nothing was typed, so trimming
    // alone would not give an empty text.
    const QString texto = campo->text().trimmed();
    return campo->inputMask().isEmpty() ? texto : semMascaraVazia(texto);
}

} // namespace Fmt
