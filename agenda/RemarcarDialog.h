#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QPushButton;

// Choosing where a cancelled appointment is rebooked: a date from today on
// and one of that date's free or cancelled starts.
class RemarcarDialog : public QDialog {
    Q_OBJECT
public:
    // `descricao` names the appointment in the dialog's heading (shown as text).
    RemarcarDialog(const QString& descricao, QWidget* parent = nullptr);

    QDate data() const;
    QString inicio() const;

    // Asks before a changed choice is thrown away.
    void reject() override;

private:
    void listarHorarios();

    QDateEdit* m_data = nullptr;
    QComboBox* m_inicio = nullptr;
    QPushButton* m_ok = nullptr;
    QStringList m_retrato; // the form as proposed on opening
};
