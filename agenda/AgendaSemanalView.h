#pragma once

#include "agenda/AgendaSemanalDados.h"

#include <QDate>
#include <QWidget>

class CabecalhoSemana;
class QLabel;
class QTableWidget;

// The weekly agenda page: one week as a grid, a column per working day with
// its date, rows by quarter hour, each appointment a block with its patient
// and service, as the daily agenda has the day (cancellations, fit-ins,
// fortnightly appointments in their on-weeks, days without attendance with
// their reason). A double click on an appointment opens that patient's weekly
// agenda; on a free time it asks for the patient and opens it with that
// weekday and time.
class AgendaSemanalView : public QWidget {
    Q_OBJECT
public:
    explicit AgendaSemanalView(QWidget* parent = nullptr);

    // The week shown: the one that holds `dia`.
    void mostrarSemana(const QDate& dia);
    QDate segunda() const { return m_semana.segunda; }

public slots:
    void carregar();

signals:
    void solicitarFechar();

private slots:
    void abrirCelula(int linha, int coluna);

private:
    void abrirAgendaDoPaciente(int idPaciente, int dia, const QString& inicio);

    QDate m_dia;
    AgendaSemanalDados::Semana m_semana;
    QLabel* m_titulo = nullptr;
    QTableWidget* m_grade = nullptr;
    CabecalhoSemana* m_cabecalho = nullptr;
};
