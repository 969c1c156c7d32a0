/*
 * Builds a modal dialog with a question and a list of names, runs it and returns the chosen
 * position. The dialog lives on the stack and owns its widgets, so the answer is read before the
 * function returns.
 */
#include "ui/EscolhaNome.h"

#include "shell/DialogoNaTela.h"
#include "ui/CaixaNomes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

int EscolhaNome::escolher(
    QWidget* pai, const QString& titulo, const QString& pergunta, QList<ModeloEscolhas::Escolha> escolhas)
{
    if (escolhas.isEmpty())
        return -1;
    QDialog dialogo(pai);
    dialogo.setWindowTitle(titulo);
    DialogoNaTela::manterNaTela(&dialogo);
    auto* rotulo = new QLabel(pergunta, &dialogo);
    // Without this the label would guess the format and could render a question containing tags as
    // rich text.
    rotulo->setTextFormat(Qt::PlainText);
    auto* nomes = new CaixaNomes(&dialogo);
    // The list is moved away here, so `escolhas` must not be read after this line.
    nomes->preencher(std::move(escolhas));
    rotulo->setBuddy(nomes);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addWidget(rotulo);
    layout->addWidget(nomes);
    layout->addWidget(botoes);
    nomes->setFocus();
    if (dialogo.exec() != QDialog::Accepted)
        return -1;
    return nomes->currentIndex();
}
