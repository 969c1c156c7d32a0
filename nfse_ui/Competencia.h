#pragma once

#include <QDate>
#include <QString>

class QComboBox;
class QLabel;
class QWidget;

// The competência month of the invoice screens: the choice box with its hint
// line, the stop while no rule is configured, and the month as a text.

// Fills `competencia` with the months from the appointments month (ano, mes)
// to the current one, selects the one the configured rule suggests and says
// in `dica` where the suggestion comes from (or that no rule is set). Emits
// nothing from the box; it is empty and disabled for a month still to come.
void preencherCompetencia(QComboBox* competencia, QLabel* dica, int ano, int mes);

// True when a competência rule is configured; otherwise an information box
// over `pai` asks to choose it `onde` (the place where it is chosen) and the
// answer is false.
bool exigirRegraCompetencia(QWidget* pai, const QString& onde);

// "março/2025" of a "yyyy-MM" text; a text that is not a month comes back
// unchanged.
QString mesPorExtenso(const QString& anoMes);
QString mesPorExtenso(const QDate& data);
