#pragma once

#include <QDate>
#include <QString>

// A day's agenda written into the database from small texts, so a test case
// reads like the day it describes:
//  working hours  "08h00-10h00|14h00-15h00" (morning|afternoon, empty = closed)
//  weekly rows    "08h00-08h50 Ana" (service 1 "Sessão") or, fortnightly,
//                 "08h00-08h50 Ana 2025-03-03"
//  exceptions     "08h00-08h50 Ana>" cancels Ana; "08h30-09h00 >Bia" fits Bia into a
//                 free slot; "08h00-08h50 Ana>Bia" fits Bia into Ana's cancelled slot
//                 (a substitute's service is "Avaliação")
//  recorded rows  "08h00 Ana" on a closed day, "08h00 Ana aberto" on a day still open
// Patients are "Ana", "Bia", "Caio" and "Davi", with ids 1 to 4. Each helper
// fails the running test when its statement fails.
namespace AgendaTeste {

// The patient id of a name of the list above; 0 for an empty name.
int idDe(const QString& nome);

// Working hours of weekday `nrDia` (1 Sunday to 7 Saturday).
void gravarExpediente(int nrDia, const QString& expediente);
void gravarSemanal(int nrDia, const QString& linha);
void gravarExcecao(const QDate& data, const QString& linha);
void gravarRealizada(const QDate& data, const QString& linha);

} // namespace AgendaTeste
