#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QComboBox;
class QLineEdit;

// Choosing who is fitted into a slot of the daily agenda: an active patient,
// a service of the catalogue and the price, proposed from what was agreed
// with that patient (or the catalogue) and open to change.
class EncaixeDialog : public QDialog {
    Q_OBJECT
public:
    // `horario` is the slot's start, shown in the title.
    EncaixeDialog(const QString& horario, QWidget* parent = nullptr);

    int idPaciente() const;
    int idAtendimento() const;
    double valor() const;

    // Asks before a changed choice is thrown away.
    void reject() override;

private:
    void propor();
    void confirmar();

    QComboBox* m_paciente = nullptr;
    QComboBox* m_atendimento = nullptr;
    QLineEdit* m_valor = nullptr;
    QStringList m_retrato; // the form as proposed on opening
};
