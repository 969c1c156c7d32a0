#pragma once

#include "shell/AniversariantesDados.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;

// The home panel's green box of birthdays: active patients whose birthday is
// today, was on a day since the previous opening (at most a week back) or
// comes in the next seven days. It hides itself when there is nobody to list
// and shows nothing to the user when a read fails.
class AniversariantesPainel : public QFrame {
    Q_OBJECT
public:
    explicit AniversariantesPainel(QWidget* parent = nullptr);

    // Rebuilds the lists for today (the program's clock).
    void atualizar();

private:
    // Appends "prefix <b>name</b> — day (age anos)", the outside texts shown
    // as typed; `destaque` gives today's larger font.
    void adicionarLinha(const QString& prefixo, const AniversariantesDados::Aniversariante& a, bool destaque);

    QLabel* m_cabecalho = nullptr;
    QVBoxLayout* m_linhas = nullptr;
};
