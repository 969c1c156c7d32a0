#pragma once

#include "finance/ReciboSaudeDados.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Receita Saúde": the payments of a period (and, if chosen, of one patient)
// that qualify for the tax office's health receipt, with whoever paid, both
// CPFs, the description and the export state of each; the professional marks
// which go into the file, keeps the occupation code, writes the file and
// opens the tax office's portal. Opens on the current month.
class ReciboSaudeDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReciboSaudeDialog(QWidget* parent = nullptr);

    // The fixed address of the tax office's e-CAC portal.
    static const char* const kEnderecoECac;

    // Sets the dates to preset `indice` of the period combo ("Hoje", "Esta
    // semana" from Monday to Sunday, "Este mês", "Mês passado") and reloads;
    // "Escolher as datas" changes nothing.
    void aplicarPeriodo(int indice);
    // Reads the payments of the dates shown (in either order) and fills the
    // table; a row with a warning cannot be marked.
    void atualizarTabela();
    // The summary line, and "Gerar o arquivo..." on while a row is marked.
    void atualizarResumo();
    // Marks every markable payment never exported, and unmarks the others.
    void marcarNaoExportados();
    // Opens the portal in the default browser, without waiting.
    void abrirECac();
    // Checks the marked payments, asks for a file name and writes the file;
    // then records the payments as exported. Every refusal and failure is a
    // "Receita Saúde" box and says what was not done.
    void gerarArquivo();

    // "123.456.789-01" for a text of exactly 11 digits; any other text as is.
    static QString formatarCpf(const QString& cpf);

private:
    void montarInterface();
    // The payments of the rows marked for the file, top to bottom.
    QList<ReciboSaudeDados::PagamentoRecibo> marcados() const;

    QList<ReciboSaudeDados::PagamentoRecibo> m_lista;
    // Raised while the dialog itself changes the dates or the marks, so that
    // the handlers of those changes do nothing.
    bool m_atualizando = false;

    QLineEdit* m_ocupacao = nullptr;
    QComboBox* m_periodo = nullptr;
    QDateEdit* m_de = nullptr;
    QDateEdit* m_ate = nullptr;
    QComboBox* m_paciente = nullptr;
    QCheckBox* m_mostrarExportados = nullptr;
    QTableWidget* m_tabela = nullptr;
    QLabel* m_resumo = nullptr;
    QPushButton* m_gerar = nullptr;
};
