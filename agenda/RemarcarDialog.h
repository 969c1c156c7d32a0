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
    // The heading names the appointment as `quando`, the patient's `nome` and
    // `servico`, shown as text; the name is elided to the dialog's width.
    RemarcarDialog(
        const QString& quando, const QString& nome, const QString& servico, QWidget* parent = nullptr);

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
