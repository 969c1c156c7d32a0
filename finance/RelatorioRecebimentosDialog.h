#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTextStream;

// "Relatório de recebimentos": every payment recorded on this computer for a
// period, with the account it entered and the patient who paid, the totals
// per account label and a CSV export of both tables. Reads only. Opens on the
// current month, every account, already queried.
class RelatorioRecebimentosDialog : public QDialog {
    Q_OBJECT

public:
    explicit RelatorioRecebimentosDialog(QWidget* parent = nullptr);

    // Checks the period, reads the payments and fills both tables, the
    // summary and the status line. A failed read says so in the status line
    // and turns the export off until a query succeeds.
    void consultar();
    // Asks for a file name and writes the tables of the last successful
    // query, headed by that query's period and account. A file that cannot be
    // written whole is reported and any earlier file of that name is kept.
    void exportarCsv();

private:
    QWidget* montarAbaRecebimentos();
    // The titles and then the rows in their shown order, one CSV line each.
    static void escreverTabelaCsv(QTextStream& saida, QTableWidget* tabela);

    QComboBox* m_conta = nullptr;
    QDateEdit* m_de = nullptr;
    QDateEdit* m_ate = nullptr;
    QTableWidget* m_totais = nullptr;
    QTableWidget* m_pagamentos = nullptr;
    QLabel* m_resumo = nullptr;
    QLabel* m_situacao = nullptr;
    QPushButton* m_exportar = nullptr;

    // What the tables show: the period and account of the last query that
    // succeeded.
    QDate m_consultaDe;
    QDate m_consultaAte;
    QString m_consultaConta;
};
