#pragma once

#include <QDialog>

// The patient's stored files (issued PDFs and files added by hand).
class DocumentosDialog : public QDialog {
    Q_OBJECT
public:
    DocumentosDialog(int idPaciente, const QString& nomePaciente, QWidget* parent = nullptr);
};
