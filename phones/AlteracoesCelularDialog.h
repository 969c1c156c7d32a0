#pragma once

#include <QDialog>

class QTableWidget;

// What the paired phones asked to change in the agenda and what became of
// each request, read from the request log; changes nothing.
class AlteracoesCelularDialog : public QDialog {
public:
    explicit AlteracoesCelularDialog(QWidget* parent = nullptr);

    // Fills the table with the 500 most recently received requests.
    void carregar();

private:
    QTableWidget* m_tabela = nullptr;
};
