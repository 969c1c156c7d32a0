#pragma once

#include <QJsonObject>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTableWidget;

// "Repasse por profissional": the server's statement of the Pix received
// with automatic settlement in one receiving account over a period, totalled
// per professional, with the payments themselves and a CSV export. Shows only
// figures the server gave for the account asked; reads no amounts locally
// and carries no patient data. Building it refreshes the accounts from the
// server and then runs the first query.
class RepasseView : public QWidget {
    Q_OBJECT

public:
    explicit RepasseView(QWidget* parent = nullptr);

private:
    // Lists the accounts with automatic settlement (inactive ones marked),
    // keeping the current choice when it is still listed.
    void carregarContas();
    // Checks the period and asks the server; the answer fills the view only
    // when it is about the account and environment still chosen.
    void consultar();
    void limpar();
    void mostrarResultado(const QJsonObject& resposta);
    // Writes what the tables show to a file the user picks, whole or not at
    // all; a failed write is reported, never announced as saved.
    void exportarCsv();

    QNetworkAccessManager* m_nam = nullptr;
    QJsonObject ultimaResposta;
    QComboBox* m_conta = nullptr;
    QComboBox* m_ambiente = nullptr;
    QDateEdit* m_de = nullptr;
    QDateEdit* m_ate = nullptr;
    QPushButton* m_consultar = nullptr;
    QPushButton* m_exportar = nullptr;
    QLabel* m_resumo = nullptr;
    QTableWidget* m_totais = nullptr;
    QLabel* m_total = nullptr;
    QTableWidget* m_pagamentos = nullptr;
    QLabel* m_situacao = nullptr;
};
