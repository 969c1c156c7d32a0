#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The two nested forms of the activation: the backup password, typed twice,
// and the recovery sheet, shown once, which ends only once its key was saved
// as a PDF or copied.
namespace BackupNuvem {

// True with the password (untrimmed) in `senha` when the user confirms.
bool pedirSenhaBackup(QWidget* parent, QString* senha);

// The hint under the two fields and whether "Continuar" may be pressed.
QString dicaDaSenha(const QString& primeira, const QString& segunda, bool* pode);

// Shows the sheet of `chaveRecuperacao` (32 raw bytes) until "Concluir".
void mostrarFolhaRecuperacao(QWidget* parent, const QByteArray& chaveRecuperacao);

// The sheet's HTML; the three values are escaped here.
QString htmlDaFolha(const QString& nome, const QString& geradaEm, const QString& idSistema, const QString& chave);

// Prints the sheet to `caminho` as an A4 PDF, whole and owner-only: the PDF
// is made beside it and takes its place only when complete.
bool gravarFolhaPdf(const QString& caminho, const QString& html, QString* erro = nullptr);

} // namespace BackupNuvem
