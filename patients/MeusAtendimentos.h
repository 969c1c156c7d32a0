#pragma once

#include <QString>
#include <QWidget>

class AtendimentoDialog;
class QPushButton;
class QTableWidget;

// The page "Meus Atendimentos": the catalogue of services the professional
// offers (description, duration, price, form, periodicity), which the agenda
// offers when appointments are booked. It writes `meus_atendimentos` except
// `em_uso`, which the agenda keeps. Every change first asks for the badge
// (Sessao::confirmarAlteracao).
class MeusAtendimentos : public QWidget {
    Q_OBJECT
public:
    explicit MeusAtendimentos(QWidget* parent = nullptr);

    // (Re)loads the table, keeping the sort the user chose; a failed query
    // leaves it empty. Clears the selection.
    void carregar();

    // True when another service (not `idIgnorar`) has the same five values;
    // a failed query answers false and lets the database decide on writing.
    bool existeTipoIgual(const QString& descricao, const QString& tempo, const QString& valor,
        const QString& forma, const QString& periodico, int idIgnorar);

    // True when agenda rows use the service; `detalhes` gets one line per kind
    // of row with its count.
    bool verificarVinculos(int idAtendimento, QString* detalhes);

signals:
    void solicitarFechar();

private slots:
    void onRowSelected();
    void adicionarAtendimento();
    void alterarAtendimento();
    void excluirAtendimento();
    void fecharJanela();

private:
    void montarInterface();
    // The save step of the dialog, run while it is still open: checks the
    // values, refuses a duplicate, then inserts (`id` below 0) or updates.
    // False, after telling the user why, keeps the dialog open.
    bool gravar(AtendimentoDialog* dialogo, int id);
    // The row selected in the table; -1 when none.
    int linhaSelecionada() const;

    QTableWidget* tabelaAtendimentos = nullptr;
    QPushButton* botaoAdicionar = nullptr;
    QPushButton* botaoAlterar = nullptr;
    QPushButton* botaoExcluir = nullptr;
    QPushButton* botaoVoltar = nullptr;
    int idSelecionado = -1;
};
