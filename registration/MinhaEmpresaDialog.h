#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "Minha Empresa": the clinic's company as the maker's server keeps it. The
// professional registers one (becoming its owner), sees and, as owner, edits
// its data, manages members and the invitations sent, leaves the company, and
// answers invitations received. Nothing is stored locally; every change is a
// request followed by a reload, and the dialog always shows the server's last
// answer. Replies that come after the dialog closed are dropped.
class MinhaEmpresaDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the window; the first load leaves once the window is showing.
    explicit MinhaEmpresaDialog(QWidget* parent = nullptr);

public Q_SLOTS:
    // GET the company and show it (or, without one, the invitations received).
    void carregar();
    // "Alterar" / "Cadastrar minha empresa" enter edit mode; "Salvar" /
    // "Salvar cadastro" validate and send PUT or POST.
    void alterarOuSalvar();
    // Leaves edit mode and puts back the last loaded values.
    void cancelarEdicao();
    // Copies the address of the professional's own registration.
    void copiarEnderecoDoCadastro();
    // Fills the address from the typed CEP, in edit mode only.
    void buscarCep();

    void selecaoMembroMudou();
    void removerSelecionado();
    void convidarProfissional();
    void sairDaEmpresa();
    void aceitarConviteSelecionado();
    void recusarConviteSelecionado();

public:
    // Shows a reply of GET or POST "/v1/empresa".
    void mostrarEmpresa(const QJsonObject& resposta);
    void preencherFormulario(const QJsonObject& empresa);
    void limparFormulario();
    void habilitarEdicao(bool ligar);
    // The checks before a save; the first failure is shown and focused.
    bool validar();
    // The company body of POST and PUT, read from the form.
    QJsonObject montarCorpo() const;

    // PATCH one permission of a member; a refusal is shown and reloads.
    void alterarPermissao(const QString& idSistema, const QString& permissao, bool valor);
    // Answers the selected invitation.
    void responderConvite(bool aceitar);
    void carregarConvites();
    void preencherMembros(const QJsonArray& membros);
    void preencherConvites(const QJsonArray& convites);
    // The professional's own ID Sistema from the registration; empty without one.
    QString meuIdSistema() const;

protected:
    void done(int resultado) override;

private:
    using Resposta = std::function<void(int status, const QJsonObject& corpo, const QString& mensagem)>;
    // One company request of this dialog; `resposta` runs only while the
    // dialog is still open and is the same one that sent it.
    void pedir(const QByteArray& metodo, const QString& caminho, const QJsonObject* corpo, Resposta resposta);

    QWidget* criarAbaDados();
    QWidget* criarAbaProfissionais();
    QWidget* criarAbaConvites();
    void aplicarFormaDeDigitacaoCnpj(const QString& texto);
    void mostrarPermissoes(const QJsonObject& resposta);
    void definirBotaoPrincipal(const QString& texto, bool visivel);
    QLineEdit* campo(const QString& chave) const;

    QNetworkAccessManager* m_rede = nullptr;
    int m_vez = 0; // bumped on close: replies of an earlier opening are dropped

    bool m_temEmpresa = false;
    bool m_souDono = false;
    bool m_editando = false;
    QJsonObject m_empresa;
    QJsonArray m_membros;
    QJsonArray m_convites;
    QJsonObject m_corpoAoEditar; // the form when edit mode began, to tell changes

    QLabel* m_cabecalho = nullptr;
    QTabWidget* m_abas = nullptr;
    int m_abaProfissionais = -1;
    int m_abaConvites = -1;

    // Tab "Dados da empresa": every text field by its key ("endereco/cep" for
    // the address's keys), in form order.
    QList<QPair<QString, QLineEdit*>> m_campos;
    QLineEdit* m_cnpj = nullptr;
    QLineEdit* m_cep = nullptr;
    QComboBox* m_regime = nullptr;
    QPushButton* m_usarEndereco = nullptr;
    QPushButton* m_principal = nullptr;
    QPushButton* m_cancelar = nullptr;

    // Tab "Profissionais".
    QLabel* m_permissoes = nullptr;
    QTableWidget* m_tabelaMembros = nullptr;
    QPushButton* m_convidar = nullptr;
    QPushButton* m_remover = nullptr;
    QPushButton* m_sair = nullptr;

    // Tab "Convites recebidos".
    QTableWidget* m_tabelaConvites = nullptr;
};
