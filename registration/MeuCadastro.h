#pragma once

#include "registration/MeuCadastroDados.h"
#include "ui/PerguntaDescartar.h"

#include <QStringList>
#include <QWidget>

class ContasRecebimentoDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class NfseConfigDialog;
class QNetworkAccessManager;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The page "Meu Cadastro": the professional's own registration (identity,
// council registration, CPF, logo, contacts, address) and the settings of
// the features that use it (patient notices, the screen lock, the names on
// paired phones). It shows the stored data read-only until "Alterar"; with no
// registration yet it opens ready for typing. "Salvar" checks the form,
// stores the row and hands each setting to its owner, then sends the
// registration to the maker's server when this computer has an account.
class MeuCadastro : public QWidget, public PerguntaDescartar::Pagina {
    Q_OBJECT
public:
    explicit MeuCadastro(QWidget* parent = nullptr);

    // Asks before typing is lost: in the page's own tabs, or in the invoice
    // settings unlocked and changed. The receiving accounts keep nothing
    // unsaved (their forms are dialogs that ask for themselves).
    bool podeSair() override;

signals:
    // The page asks its host to close it.
    void solicitarFechar();

public slots:
    void salvar();
    void habilitarParaEdicao();
    void buscarCep();
    void fecharJanela();
    void avisosAutomaticosAlternado(bool ligado);
    void testarEnvioEmail();
    // Opens the notice test dialog with the mobile and e-mail typed here.
    void testarEnvioWhatsApp();
    void abrirMinhaEmpresa();
    void abrirBackupNuvem();
    void abrirRecuperacao();
    void abrirReconexao();
    void abrirAgendaCelular();

private:
    void montarInterface();
    QWidget* montarDados();
    QWidget* montarEndereco();
    QWidget* montarAvisos();
    QWidget* montarSistema();
    QWidget* montarRodape();

    void carregar();
    bool validar();
    void recarregarProfissao();
    void focarCampo(QWidget* campo);
    void definirModoEdicao(bool editar);
    void atualizarConselho();
    void atualizarCamposPagamento();
    void atualizarCamposMensagens();
    void atualizarLogotipo();
    void atualizarRegraCancelamento();
    void escolherLogotipo();
    void tirarLogotipo();
    void abaMudou(int indice);
    // The page's own fields; the embedded invoice form and accounts list keep
    // their own data.
    QStringList retratoProprio() const;
    MeuCadastroDados::Formulario formulario() const;
    // Stores the settings that live with other owners; the names of those
    // that were not stored.
    QStringList gravarConfiguracoes();
    void mostrarResultado(bool enviado, bool temporario, const QString& mensagem, const QStringList& falhas);

    QNetworkAccessManager* m_rede = nullptr;
    int m_idLinha = 0;
    QString m_token;
    int m_abaContas = -1;
    int m_abaNota = -1;
    NfseConfigDialog* m_nfse = nullptr;
    ContasRecebimentoDialog* m_contas = nullptr;
    QWidget* m_linhaBotoes = nullptr;
    QStringList m_retrato; // the form as loaded or saved, to tell whether leaving loses typing

    QTabWidget* m_abas = nullptr;
    QLineEdit* m_nome = nullptr;
    QComboBox* m_profissao = nullptr;
    QLabel* m_rotuloConselho = nullptr;
    QLineEdit* m_conselho = nullptr;
    QLabel* m_rotuloRegistro = nullptr;
    QLineEdit* m_registro = nullptr;
    QLineEdit* m_cpf = nullptr;
    QLabel* m_logotipo = nullptr;
    QPushButton* m_escolherLogotipo = nullptr;
    QPushButton* m_tirarLogotipo = nullptr;
    QLineEdit* m_telefone = nullptr;
    QLineEdit* m_celular = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_inicioUso = nullptr;

    QLineEdit* m_cep = nullptr;
    QLineEdit* m_endereco = nullptr;
    QLineEdit* m_numero = nullptr;
    QLineEdit* m_complemento = nullptr;
    QLineEdit* m_bairro = nullptr;
    QLineEdit* m_cidade = nullptr;
    QLineEdit* m_uf = nullptr;

    QCheckBox* m_avisosAutomaticos = nullptr;
    QWidget* m_grupoEnvio = nullptr;
    QComboBox* m_vencimento = nullptr;
    QLineEdit* m_diaVencimento = nullptr;
    QLabel* m_sufixoDia = nullptr;
    QCheckBox* m_avisoMes = nullptr;
    QCheckBox* m_avisoAtraso = nullptr;
    QSpinBox* m_atrasoDias = nullptr;
    QSpinBox* m_repetirAtraso = nullptr;
    QLabel* m_valorMesIndisponivel = nullptr;
    QPushButton* m_testarEmail = nullptr;
    QCheckBox* m_pedirConfirmacao = nullptr;
    QSpinBox* m_confirmacaoHoras = nullptr;
    QComboBox* m_regra = nullptr;
    QSpinBox* m_cancelamentoHoras = nullptr;
    QCheckBox* m_lembrete = nullptr;
    QSpinBox* m_lembreteHoras = nullptr;
    QComboBox* m_modeloLembrete = nullptr;
    QCheckBox* m_avisoProfissional = nullptr;
    QComboBox* m_canal = nullptr;

    QLineEdit* m_idSistema = nullptr;
    QPushButton* m_copiar = nullptr;
    QSpinBox* m_bloqueio = nullptr;
    QComboBox* m_formatoNome = nullptr;

    QPushButton* m_salvar = nullptr;
    QPushButton* m_alterar = nullptr;
};
