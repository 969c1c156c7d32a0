#pragma once

#include "shell/AniversariantesDados.h"

#include <QFrame>

class QLabel;
class RotuloNome;

// The home panel's green box of birthdays: active patients whose birthday is
// today, was on a day since the previous opening (at most a week back) or
// comes in the next seven days. It hides itself when there is nobody to list
// and shows nothing to the user when a read fails. While it has no parent it
// never shows itself, so building it can put no window of its own on the
// screen: it shows with the page it is placed in.
class AniversariantesPainel : public QFrame {
    Q_OBJECT
public:
    explicit AniversariantesPainel(QWidget* parent = nullptr);

    // Rebuilds the lists for today (the program's clock). The entries are
    // made in a box of their own before it is put in place, so a long list
    // is laid out once and not again at every entry.
    void atualizar();

private:
    // The entries: today's group first (larger), then the past and the
    // coming ones, each line "prefix name — day (age anos)" with the name
    // elided to what fits.
    RotuloNome* montarEntradas(const AniversariantesDados::Grupos& g);

    QLabel* m_cabecalho = nullptr;
    RotuloNome* m_entradas = nullptr;
};
