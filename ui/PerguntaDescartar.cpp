#include "ui/PerguntaDescartar.h"

#include "ui/Caixa.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

bool PerguntaDescartar::podeFechar(QWidget* pai, const QString& titulo, bool alterado)
{
    return !alterado || Caixa::perguntar(pai, titulo, QStringLiteral("Descartar as alterações?"), false);
}

bool PerguntaDescartar::podeSair(QWidget* pagina)
{
    auto* comTrabalho = dynamic_cast<Pagina*>(pagina);
    return !comTrabalho || comTrabalho->podeSair();
}

QStringList PerguntaDescartar::retrato(const QWidget* raiz)
{
    QStringList valores;
    if (!raiz)
        return valores;
    for (const QWidget* w : raiz->findChildren<QWidget*>()) {
        // A spin box's and a combo's own line edit is read through its owner.
        if (auto* linha = qobject_cast<const QLineEdit*>(w)) {
            if (!qobject_cast<QAbstractSpinBox*>(w->parentWidget())
                && !qobject_cast<QComboBox*>(w->parentWidget()))
                valores.append(linha->text());
        } else if (auto* texto = qobject_cast<const QPlainTextEdit*>(w)) {
            if (!texto->isReadOnly())
                valores.append(texto->toPlainText());
        } else if (auto* rico = qobject_cast<const QTextEdit*>(w)) {
            if (!rico->isReadOnly())
                valores.append(rico->toHtml());
        } else if (auto* lista = qobject_cast<const QComboBox*>(w)) {
            valores.append(QString::number(lista->currentIndex()) + QLatin1Char(' ') + lista->currentText());
        } else if (auto* caixa = qobject_cast<const QAbstractButton*>(w)) {
            if (caixa->isCheckable())
                valores.append(caixa->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (auto* numero = qobject_cast<const QAbstractSpinBox*>(w)) {
            valores.append(numero->text());
        }
    }
    return valores;
}
