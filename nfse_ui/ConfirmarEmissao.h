#pragma once

#include <QDate>
#include <QString>

class QWidget;

// What an emission is about, filled by the screen that asks; the dialog
// reports in `soUmaParaConferir` whether only the first note is to go.
struct OpcoesEmissao {
    QDate mesSessoes; // first day of the appointments month
    QDate competencia; // first day of the competência chosen
    int quantidade = 0; // notes the emission will queue
    bool soUmaParaConferir = false;
};

// The emission options over `pai`: the question, the competência against the
// configured rule, the retry deadline and, before the first production note
// ever, a warning to tick before any emit button lights up. True when the
// user confirmed: *prazoMinutos gets the chosen deadline, which is also
// stored as the next default. False leaves *prazoMinutos and the default as
// they were.
bool confirmarEmissao(
    QWidget* pai, const QString& titulo, const QString& pergunta, int* prazoMinutos, OpcoesEmissao* opcoes);
