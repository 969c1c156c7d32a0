#pragma once

#include <QSignalBlocker>

class QTableWidget;

// Fills a table widget with its model quiet, then tells the views of every
// cell at once: one change signal per cell has each view react (repaint the
// cell, measure its column) tens of thousands of times for a long list. Made
// after the rows are counted (their insertion is heard as usual) and before
// the cells are set.
class PreenchimentoQuieto {
public:
    explicit PreenchimentoQuieto(QTableWidget* tabela);
    ~PreenchimentoQuieto();
    PreenchimentoQuieto(const PreenchimentoQuieto&) = delete;
    PreenchimentoQuieto& operator=(const PreenchimentoQuieto&) = delete;

private:
    QTableWidget* m_tabela;
    QSignalBlocker m_quieto;
};
