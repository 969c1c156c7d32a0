/*
 * Shows one patient's stored files in a window by placing a ListaDocumentos, fixed to the
 * "paciente" context, above a close button.
 */
#include "records/DocumentosDialog.h"

#include "records/ListaDocumentos.h"
#include "shell/DialogoNaTela.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DocumentosDialog::DocumentosDialog(int idPaciente, const QString& nomePaciente, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Documentos - ") + nomePaciente);
    DialogoNaTela::dimensionar(this, QSize(760, 460));
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    // The list holds the layout's only stretch factor, so extra height goes to it and the button
    // row keeps its own.
    layout->addWidget(
        new ListaDocumentos(idPaciente, QStringLiteral("paciente"), QString(), QString(), this), 1);
    layout->addLayout(rodape);
}
