#pragma once

#include <QWidget>

class QTableWidget;

// The weekly agenda page: every weekly appointment of the practice by weekday
// and start. A patient's appointments are changed in that patient's weekly
// agenda, opened from the selected row.
class AgendaSemanalView : public QWidget {
    Q_OBJECT
public:
    explicit AgendaSemanalView(QWidget* parent = nullptr);

public slots:
    void carregar();

signals:
    void solicitarFechar();

private slots:
    void abrirPaciente();

private:
    QTableWidget* m_tabela = nullptr;
};
