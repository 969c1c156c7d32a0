#pragma once

#include "ui/PerguntaDescartar.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;

// The working-hours page: for each weekday a morning and an afternoon period,
// each open or closed, with its start and end. From here the professional
// also reaches the holidays and the days without attendance.
class CfgAgenda : public QWidget, public PerguntaDescartar::Pagina {
    Q_OBJECT
public:
    explicit CfgAgenda(QWidget* parent = nullptr);

    // Asks before hours changed and not saved are lost.
    bool podeSair() override;

signals:
    void solicitarFechar();

private slots:
    void salvar();
    void abrirFeriados();
    void fechar();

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
    QStringList m_retrato; // the week as loaded or saved
};
