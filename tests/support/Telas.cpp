/*
 * Finds buttons by text or checked state, and reaches a modal dialog from a timer, since opening
 * it blocks the caller.
 */
#include "Telas.h"

#include <QApplication>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

namespace Telas {

QString textoSimples(const QString& html)
{
    QTextDocument documento;
    documento.setHtml(html);
    return documento.toPlainText();
}

QPushButton* botao(QWidget* tela, const QString& texto)
{
    for (QPushButton* b : tela->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

QPushButton* entradaMarcada(QWidget* janela)
{
    for (QPushButton* b :
        janela->findChild<QWidget*>(QStringLiteral("painelMenu"))->findChildren<QPushButton*>())
        if (b->isCheckable() && b->isChecked())
            return b;
    return nullptr;
}

void fecharModal(std::function<void(QWidget*)> ver)
{
    // Must be scheduled before the click that opens the dialog. `ver` is copied because it runs
    // after this function has returned, and it sees the dialog still open.
    QTimer::singleShot(0, [ver] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ver(w);
            w->close();
        }
    });
}

} // namespace Telas
