#pragma once

#include <QDialog>

// The About box: the program's version, the year, the maker and the schema
// version of the open database, the open-source components with their
// licences, and the folder of licence texts next to the program.
class SobreDialog : public QDialog {
    Q_OBJECT
public:
    explicit SobreDialog(QWidget* parent = nullptr);

    // Opens the folder "licencas" next to the program with the desktop's file
    // manager; when it is missing, says which path was looked for.
    void abrirLicencas();
};
