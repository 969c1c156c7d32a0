#pragma once

#include "receiving/ContasRecebimento.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;

// Adds or changes one receiving account: name, type, bank, Pix key and the
// name and city its Pix code carries, and the "Baixa automática:" panel
// that links it to a server account through CadastroContaDialog, takes the
// e-mailed code again, changes the certificate or switches automatic
// settlement off. Every server change first asks Sessao::confirmarAlteracao.
class ContaRecebimentoDialog : public QDialog {
public:
    ContaRecebimentoDialog(const ContasRecebimento::Conta& conta, QNetworkAccessManager* nam, QWidget* parent);

    // Checks and stores the form; with `fechar` the dialog is accepted on
    // success. False, after saying why in a box, when nothing was stored.
    bool salvar(bool fechar);
    void configurarBaixa(bool somenteCodigo);
    void desligarBaixa();

    // Asks before a change not yet saved is thrown away.
    void reject() override;

private:
    void atualizarPainelBaixa();
    void travarCamposDoBanco();
    void tipoMudou();
    void ajustarAltura(QLabel* rotulo);

    ContasRecebimento::Conta m_conta;
    QNetworkAccessManager* m_nam = nullptr;
    QStringList m_retrato; // the fields as last saved or loaded

    QFormLayout* m_formulario = nullptr;
    QLineEdit* m_nome = nullptr;
    QComboBox* m_tipo = nullptr;
    QLineEdit* m_banco = nullptr;
    QComboBox* m_tipoChave = nullptr;
    QLineEdit* m_chave = nullptr;
    QLineEdit* m_recebedor = nullptr;
    QLineEdit* m_cidade = nullptr;
    QLabel* m_situacao = nullptr;
    QPushButton* m_configurar = nullptr;
    QPushButton* m_digitarCodigo = nullptr;
    QPushButton* m_desligar = nullptr;
    QLabel* m_dica = nullptr;
    QList<QWidget*> m_linhasPix; // the fields of the six rows only Pix accounts show
};
