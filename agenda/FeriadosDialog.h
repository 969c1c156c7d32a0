#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

// Holidays and days without attendance: the national holidays switched on
// and off, the professional's own holidays added and removed, and periods off
// (vacations, absences) added and removed. Each change first asks the badge
// whether this computer may write.
class FeriadosDialog : public QDialog {
    Q_OBJECT
public:
    explicit FeriadosDialog(QWidget* parent);

private slots:
    void adicionarFeriado();
    void excluirFeriado();
    void feriadoMarcado(QTableWidgetItem* item);
    void adicionarPeriodo();
    void excluirPeriodo();

private:
    QWidget* criarAbaFeriados();
    QWidget* criarAbaPeriodos();
    // The holidays with their dates in the year chosen (`m_ano`).
    void carregarFeriados();
    void mudarAno(int passo);
    void carregarPeriodos();

    int m_ano = 0;
    QLabel* m_rotuloAno = nullptr;
    QTableWidget* m_feriados = nullptr;
    QLineEdit* m_nomeFeriado = nullptr;
    QLineEdit* m_diaFeriado = nullptr;
    QTableWidget* m_periodos = nullptr;
    QLineEdit* m_inicio = nullptr;
    QLineEdit* m_fim = nullptr;
    QLineEdit* m_motivo = nullptr;
};
