#pragma once

#include "agenda/AgendaSemanalDados.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// One patient's weekly appointments: the list of them, and a form to book a
// new one, alter the selected one or delete it. Each change first asks the
// badge whether this computer may write, and is written whole or not at all.
class AgendaSemanalDialog : public QDialog {
    Q_OBJECT
public:
    // `paciente` is the patient's record keyed by the `meus_pacientes` column
    // names; the dialog keeps its own copy.
    AgendaSemanalDialog(const QVariantMap& paciente, QWidget* parent);

    // Puts `dia` (1 = Sunday ... 7 = Saturday) and `inicio` ("HHhMM") in the
    // form, as the starting point of a new booking.
    void escolherHorario(int dia, const QString& inicio);

    // "Fechar", Escape and the close button ask before a form changed since
    // it was last filled or saved is thrown away.
    void done(int resultado) override;

private slots:
    void agendar();
    void alterar();
    void excluir();
    void mostrarSelecionado();
    void servicoEscolhido();

private:
    void carregar(int selecionar = -1);
    // The appointment the form describes, with `id`; false (and a box) when the
    // form is incomplete.
    bool lerFormulario(int id, Agenda::HorarioSemanal* h);
    void gravar(Agenda::HorarioSemanal h);
    const AgendaSemanalDados::Servico* servicoAtual() const;
    // The appointment of the selected row, nullptr when none is selected.
    const Agenda::HorarioSemanal* selecionado() const;

    QVariantMap m_paciente;
    QList<AgendaSemanalDados::Servico> m_servicos;
    QList<Agenda::HorarioSemanal> m_horarios;
    QTableWidget* m_tabela = nullptr;
    QComboBox* m_dia = nullptr;
    QComboBox* m_inicio = nullptr;
    QComboBox* m_atendimento = nullptr;
    QLineEdit* m_valor = nullptr;
    QComboBox* m_quinzena = nullptr;
    QStringList m_retrato; // the form as last filled or saved
};
