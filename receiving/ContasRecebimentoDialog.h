#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTableWidget;

// The receiving accounts page: every account with its state on the server,
// the actions add, change, make default, deactivate or reactivate and
// delete (each asking Sessao::confirmarAlteracao first), the environment of
// automatic settlement when a bank offers a test one, and the export of a
// certificate's public part. The registration page embeds it in a tab.
class ContasRecebimentoDialog : public QDialog {
public:
    ContasRecebimentoDialog(QWidget* parent, bool embutido);

    // Fills the table again and then refreshes it from the server.
    void recarregar();
    void buscarNoServidor();

    // Embedded, Escape must not hide the tab's page.
    void reject() override;

private:
    void preencherTabela();
    int idSelecionado() const;
    void atualizarBotoes();
    void adicionar();
    void alterar();
    void tornarPadrao();
    void desativarOuReativar();
    void excluir();

    bool m_embutido = false;
    QNetworkAccessManager* m_nam = nullptr;
    QLabel* m_rotuloAmbiente = nullptr;
    QComboBox* m_ambiente = nullptr;
    QLabel* m_status = nullptr;
    QTableWidget* m_tabela = nullptr;
    QPushButton* m_alterar = nullptr;
    QPushButton* m_padrao = nullptr;
    QPushButton* m_desativar = nullptr;
    QPushButton* m_excluir = nullptr;
};
