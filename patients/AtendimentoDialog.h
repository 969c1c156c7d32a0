#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;

// The small form in which one service is added or altered: description,
// duration, price, form and periodicity. "Salvar" hands the values to the
// page's save step while the dialog is still open, so a refused or failed
// save leaves everything typed in place.
class AtendimentoDialog : public QDialog {
    Q_OBJECT
public:
    // Titled "Alterar Atendimento" when `descricao` is not empty, otherwise
    // "Adicionar Atendimento". `valor` is the price as shown ("1.234,50").
    AtendimentoDialog(const QString& descricao, const QString& tempo, const QString& valor,
        const QString& forma, const QString& periodico, QWidget* parent = nullptr);

    QString descricao() const; // trimmed
    QString tempo() const;
    // The price as a query text ("1234.50"); empty when unreadable or empty.
    QString valor() const;
    QString forma() const;
    QString periodico() const;

    // What "Salvar" runs before closing: true closes the dialog accepted;
    // false keeps it open (the step has already told the user why). Without
    // one, "Salvar" simply accepts.
    void definirGravacao(std::function<bool()> gravar);

    // Escape, the close button and "Voltar" ask before changed fields are
    // thrown away.
    void reject() override;

private:
    void montarFormulario(const QString& descricao, const QString& tempo, const QString& valor,
        const QString& forma, const QString& periodico);
    void salvar();

    QLineEdit* campoDescricao = nullptr;
    QComboBox* comboTempo = nullptr;
    QLineEdit* campoValor = nullptr;
    QComboBox* comboForma = nullptr;
    QComboBox* comboPeriodico = nullptr;
    std::function<bool()> gravacao;
    QStringList retratoInicial;
};
