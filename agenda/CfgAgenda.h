#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

// The working-hours page: for each weekday a morning and an afternoon period,
// each open or closed, with its start and end. From here the professional
// also reaches the holidays and the days without attendance.
class CfgAgenda : public QWidget {
    Q_OBJECT
public:
    explicit CfgAgenda(QWidget* parent = nullptr);

signals:
    void solicitarFechar();

private slots:
    void salvar();
    void abrirFeriados();

private:
    struct CamposPeriodo {
        QCheckBox* ativo = nullptr;
        QComboBox* inicio = nullptr;
        QComboBox* fim = nullptr;
    };
    struct CamposDia {
        CamposPeriodo manha;
        CamposPeriodo tarde;
    };

    void carregar();

    CamposDia m_dias[7]; // Sunday to Saturday
};
