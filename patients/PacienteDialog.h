#pragma once

#include "patients/IndiceApelidos.h"

#include <QDialog>
#include <QMap>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QJsonObject;
class QLineEdit;
class QNetworkAccessManager;
class QTabWidget;

// "Cadastro Completo do Paciente": views, creates or changes one patient of the
// register. The form checks what was typed; "Salvar" hands the record to the
// writer given by the page and closes only once the row is stored, so a
// refused or failed write leaves every typed value in place.
class PacienteDialog : public QDialog {
    Q_OBJECT

public:
    // Stores the form's record; false with a message for the user keeps the
    // dialog open.
    using Gravacao = std::function<bool(const QVariantMap& valores, QString* erro)>;

    // `registro` is the patient's row keyed by column name (empty for a new
    // patient; it holds "id" exactly when the patient exists).
    PacienteDialog(const QVariantMap& registro, bool somenteLeitura, QWidget* parent = nullptr);
    ~PacienteDialog() override;

    // What "Salvar" calls once every check has passed. Without one, the checks
    // alone accept the dialog.
    void definirGravacao(Gravacao gravar);

    // The record of the form: the 47 columns it edits, no "id".
    QVariantMap valores() const;

    // Who else has a nickname that collides with `apelido`: that patient's
    // name, with the state in parentheses when not active; empty when nobody.
    QString donoDoApelido(const QString& apelido) const;

    // Escape, the close button and "Voltar" ask before changed fields are
    // thrown away.
    void reject() override;

private slots:
    void validarAntesSalvar();
    void buscarCep();

private:
    QLineEdit* adicionarCampo(
        QFormLayout* form, const QString& rotulo, const QString& coluna, const QString& tipo = QString());
    QComboBox* adicionarLista(
        QFormLayout* form, const QString& rotulo, const QString& coluna, const QStringList& itens);
    void adicionarEstado(QFormLayout* form);
    QCheckBox* criarCaixa(const QString& coluna);
    QWidget* montarDadosPessoais();
    QWidget* montarContato();
    QWidget* montarFamilia();
    QWidget* montarClinico();
    QWidget* montarTelefone(const QString& coluna, QLineEdit* numero);
    void paisEscolhido(const QString& coluna, int indice);
    void atualizarNotaFiscal();
    void preencherEndereco(const QJsonObject& endereco);
    void conferirApelido();
    bool checarCampos();
    bool cpfDuplicado(const QString& cpf) const;

    void registrar(const QString& coluna, QWidget* campo);
    QString texto(const QString& coluna) const;
    QLineEdit* linha(const QString& coluna) const;
    bool marcada(const QString& coluna) const;
    void focar(const QString& coluna, int aba = -1);

    QTabWidget* abas = nullptr;
    QMap<QString, QWidget*> campos;
    QMap<QString, QComboBox*> paisesTelefone;
    QVariantMap registro;
    QString apelidoAvisado;
    // The other patients' nicknames, read at the first check of this form
    // (a cache, hence filled by the const check).
    mutable IndiceApelidos apelidos;
    bool somenteLeitura = false;
    QNetworkAccessManager* rede = nullptr;
    QFormLayout* formContato = nullptr;
    Gravacao gravar;
    QStringList retratoInicial;
};
