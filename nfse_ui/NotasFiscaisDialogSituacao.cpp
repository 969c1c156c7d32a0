// A row's whole situation, selectable and copyable, in a window of its own.
#include "nfse_ui/NotasFiscaisDialog.h"

#include "shell/DialogoNaTela.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Opens for one row of tabela. A negative linha or a row without a situation cell opens nothing.
void NotasFiscaisDialog::mostrarSituacao(int linha)
{
    const QTableWidgetItem* item = linha >= 0 ? tabela->item(linha, kColSituacao) : nullptr;
    if (!item)
        return;
    // elemento may give null here, so both later uses of r test it first and the window still
    // opens with the cell's text.
    const Nfse::ResumoMes* r = elemento(linha);
    const QString dica = item->data(kPapelDica).toString();
    // The fuller text kept under kPapelDica wins over the cell's text. The key is appended only
    // when that text does not already contain it, so it never shows twice.
    QString texto = dica.isEmpty() ? item->text() : dica;
    if (r && !r->chaveNota.isEmpty() && !texto.contains(r->chaveNota))
        texto += QStringLiteral("\nChave: ") + r->chaveNota;

    QDialog janela(this);
    janela.setWindowTitle(QStringLiteral("Situação — ") + (r ? r->nome : QString()));
    DialogoNaTela::dimensionar(&janela, QSize(640, 260));
    auto* v = new QVBoxLayout(&janela);
    auto* editor = new QPlainTextEdit(texto);
    editor->setReadOnly(true);
    v->addWidget(editor);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    auto* copiarTudo = new QPushButton(QStringLiteral("Copiar tudo"));
    // The lambda holds its own copy of texto, so the button copies the whole text whatever is
    // selected in the editor.
    connect(copiarTudo, &QPushButton::clicked, &janela, [texto] { QApplication::clipboard()->setText(texto); });
    botoes->addWidget(copiarTudo);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, &janela, &QDialog::accept);
    botoes->addWidget(fechar);
    v->addLayout(botoes);
    janela.exec();
}
