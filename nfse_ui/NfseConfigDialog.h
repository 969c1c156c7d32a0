#pragma once

#include "nfse/NfseConfig.h"

#include <QDialog>
#include <QList>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

// The invoice configuration (row 1 of `nfse_config`): environment, A1
// certificate, municipality, tax regime, service codes, IBS/CBS, numbering,
// competência rule and description template. Embedded in the registration
// page (`embutido` true) or a modal dialog that is accepted after a save.
// It opens locked; "Alterar" unlocks after the badge question, "Salvar"
// stores only values that passed every check, and each environment keeps
// its own next number.
class NfseConfigDialog : public QDialog {
public:
    NfseConfigDialog(QWidget* parent, bool embutido);

    // Takes the stored configuration when it differs from the one last
    // loaded or saved: edits are then dropped and the form locks. The
    // registration page calls it whenever the tab is shown.
    void recarregar();
    // Escape and the window's close button: asks about unsaved edits.
    void reject() override;
    // Fills the IBGE code from the registration's CEP; `avisar` is the
    // button (boxes and its 10 s wait), false the silent fill of an empty field.
    void municipioPeloCep(bool avisar);
    // "Testar": opens the certificate of the path field (asking its
    // password) and asks the national service of the chosen environment.
    void testarCertificado();
    // "Escolher...": picks a certificate file into the path field.
    void escolherCertificado();

    // Unlocked with edits not saved yet.
    bool temMudancas() const;

    // How long the button's CEP lookup may go unanswered before the form
    // says so (10 s); tests shorten it.
    static int esperaCepMs();
    static void definirEsperaCepMs(int ms);

private:
    void montar();
    void montarLinhas(QFormLayout* f);
    void montarGrupos(QVBoxLayout* v);
    void conectar();
    void mostrarConfig();
    void preencherCampos();
    void liberarCampos(bool liberar);
    void atualizarDependentes();
    void atualizarBotoes();
    QString retratoCampos() const;
    void salvar();
    void cancelar();
    void alterar();
    void trocarAmbiente();
    bool conferir();
    void copiarCampos();

    Nfse::Config config;
    Nfse::Config configGravada;
    QString ambienteMostrado;
    QString retratoSalvo;
    bool liberado = false;
    bool embutido = false;
    QNetworkAccessManager* rede = nullptr;
    QList<QWidget*> camposTravaveis;

    QComboBox* ambiente = nullptr;
    QLineEdit* certificado = nullptr;
    QPushButton* escolher = nullptr;
    QPushButton* testar = nullptr;
    QLabel* rotuloCertificado = nullptr;
    QLineEdit* ibge = nullptr;
    QPushButton* buscarCep = nullptr;
    QLineEdit* inscricao = nullptr;
    QComboBox* simples = nullptr;
    QComboBox* regimeApuracao = nullptr;
    QLineEdit* percentual = nullptr;
    QComboBox* regimeEspecial = nullptr;
    QLineEdit* codigoServico = nullptr;
    QLineEdit* nbs = nullptr;
    QLineEdit* aliquota = nullptr;
    QCheckBox* informarIbsCbs = nullptr;
    QComboBox* atendimento = nullptr;
    QLineEdit* cst = nullptr;
    QLineEdit* classTrib = nullptr;
    QLineEdit* ibs = nullptr;
    QLineEdit* cbs = nullptr;
    QLineEdit* serie = nullptr;
    QSpinBox* proximo = nullptr;
    QButtonGroup* grupoCompetencia = nullptr;
    QRadioButton* competenciaSessoes = nullptr;
    QRadioButton* competenciaEmissao = nullptr;
    QPlainTextEdit* descricao = nullptr;
    QPushButton* textoPadrao = nullptr;
    QPushButton* botaoAlterar = nullptr;
    QPushButton* botaoSalvar = nullptr;
    QPushButton* botaoCancelar = nullptr;
};
