/*
 * Opens the cancellation and replacement forms for the issued note of the current row. Both
 * methods get the note's id from notaEmitidaDaLinha, stop on 0, and give the form a callback that
 * reloads the list.
 */
#include "nfse_ui/NotasFiscaisDialog.h"

#include "nfse_ui/CancelarNota.h"
#include "nfse_ui/SubstituirNota.h"
#include "ui/Caixa.h"

#include <QPointer>
#include <QTableWidget>

#include <functional>

namespace {

// The chosen row's issued note, or 0 after saying why there is none (0
// without a box when no row is current).
int notaEmitidaDaLinha(QWidget* pai, const Nfse::ResumoMes* r, bool temLinha, const QString& titulo)
{
    if (!temLinha)
        return 0;
    // Checked again although the buttons are disabled for such rows, so a direct call can't pass
    // on a cancelled note.
    if (!r || r->situacaoNota != QLatin1String("emitida") || r->idNota <= 0) {
        Caixa::informacao(pai, titulo, QStringLiteral("Escolha a linha de uma nota emitida."));
        return 0;
    }
    return r->idNota;
}

} // namespace

void NotasFiscaisDialog::cancelarNota()
{
    const int linha = tabela->currentRow();
    const int id = notaEmitidaDaLinha(this, elemento(linha), linha >= 0, QStringLiteral("Cancelar nota"));
    if (id <= 0)
        return;
    // If the dialog is destroyed before the callback runs, the QPointer becomes null and the
    // reload is skipped.
    QPointer<NotasFiscaisDialog> guarda(this);
    cancelarNotaComDialogo(this, id, [guarda] {
        if (guarda)
            guarda->carregar();
    });
}

void NotasFiscaisDialog::substituirNota()
{
    const int linha = tabela->currentRow();
    const int id = notaEmitidaDaLinha(this, elemento(linha), linha >= 0, QStringLiteral("Substituir nota"));
    if (id <= 0)
        return;
    QPointer<NotasFiscaisDialog> guarda(this);
    substituirNotaComDialogo(this, id, [guarda] {
        if (guarda)
            guarda->carregar();
    });
}
