#pragma once

#include <QByteArray>
#include <QString>

class QPushButton;
class QWidget;

// What the reports share to save a CSV file: the export button and the
// save step, which asks for the file and writes it whole, owner-only.
namespace PlanilhaCsv {

// "Exportar planilha (CSV)", with its tooltip, disabled until there is
// something to save; no parent.
QPushButton* criarBotao(const QString& nomeObjeto);

// Proposes `nome` in the user's documents folder and writes `conteudo` as the
// whole of the chosen file. The path written; empty when the user cancelled
// or when the write failed, which the "Exportar" box then reports (an earlier
// file of that name is kept).
QString salvar(QWidget* pai, const QString& nome, const QByteArray& conteudo);

} // namespace PlanilhaCsv
