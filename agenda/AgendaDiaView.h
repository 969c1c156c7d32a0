#pragma once

#include "agenda/AgendaDiaDados.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

// The daily agenda page: one date's appointments, free and cancelled slots
// with what was marked for each, and the day's actions (marks, fit-ins,
// cancellations, the appointment's record entry, closing and reopening the
// day). Opens on today; every change first passes the badge's question.
class AgendaDiaView : public QWidget {
    Q_OBJECT
public:
    explicit AgendaDiaView(QWidget* parent = nullptr);

    QDate data() const { return m_dia.data; }

public slots:
    // Shows `data` (an invalid date is ignored).
    void irPara(const QDate& data);
    // Reads the shown date again.
    void carregar();

signals:
    void solicitarFechar();

private:
    const AgendaDiaDados::Linha* selecionada() const;
    void atualizarBotoes();
    // The confirmation column: each appointment's state, the sync's times as hint.
    void mostrarConfirmacoes();
    // Runs one change after the badge's question; its refusal is shown and the
    // day is read again either way.
    void alterar(const std::function<bool(const AgendaDiaDados::Linha&, QString*)>& mudanca);
    void marcar(AgendaDiaDados::Marcacao marcacao);
    void encaixar();
    void abrirProntuario();
    // Sends the selected appointment's confirmation request now, by the
    // channel the user picks among those the patient can be reached on.
    void pedirConfirmacao();
    void fecharDia();
    void reabrirDia();

    AgendaDiaDados::Dia m_dia;
    QDateEdit* m_dataEdit = nullptr;
    QLabel* m_aviso = nullptr;
    QTableWidget* m_tabela = nullptr;
    QPushButton* m_compareceu = nullptr;
    QPushButton* m_faltou = nullptr;
    QPushButton* m_faltaCobrada = nullptr;
    QPushButton* m_semCobrar = nullptr;
    QPushButton* m_encaixar = nullptr;
    QPushButton* m_cancelar = nullptr;
    QPushButton* m_restaurar = nullptr;
    QPushButton* m_removerEncaixe = nullptr;
    QPushButton* m_prontuario = nullptr;
    QPushButton* m_pedirConfirmacao = nullptr;
    QPushButton* m_fecharDia = nullptr;
    QPushButton* m_reabrirDia = nullptr;
    bool m_pedindoConfirmacao = false; // a request is out: its action waits for the answer
};
