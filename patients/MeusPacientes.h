#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TextosDeValor;
struct LinhaPaciente;

// "Meus Pacientes": the register of patients with each one's age, debt and
// credit, and the launch point of the per-patient features. The main window
// shows it in its content area and removes it on `solicitarFechar`.
class MeusPacientes : public QWidget {
    Q_OBJECT

public:
    explicit MeusPacientes(QWidget* parent = nullptr);

    // (Re)loads the whole table in the current order; clears the selection.
    void carregar();

    // The selected patient's row keyed by column name; empty when none is
    // selected or the row cannot be read.
    QVariantMap lerRegistroSelecionado() const;

    // Patient `id`'s row keyed by column name; empty when the patient is not
    // registered or the row cannot be read.
    static QVariantMap lerRegistro(int id);

    // True when the patient has records that deleting would orphan; one line
    // per kind of record goes to `detalhes`.
    static bool verificarVinculos(int idPaciente, QString* detalhes);

    // Writes the form's record: a new patient for an id below 0, otherwise
    // that patient's row together with the name the agenda keeps on what is
    // still to come (`Agenda::renomearPaciente`), in one transaction. Empty or
    // invalid dates are stored as NULL. On false nothing is written and
    // `erro` holds the message for the user (a repeated name or nickname is
    // said in words, any other refusal in the database's text).
    static bool salvarPaciente(const QVariantMap& registro, int id, QString* erro);

    // The patient's open debt in cents: what is still missing on each charged
    // appointment of a closed day. 0 when it cannot be read.
    static qint64 debitoEmAbertoCentavos(int idPaciente);

    // When the patient already has weekly appointments, lists them and asks
    // whether to book one more; true to go on (also when there are none or
    // they cannot be read).
    bool confirmarAgendamentosExistentes(int idPaciente);

signals:
    void solicitarFechar();

private slots:
    void onRowSelected();
    void abrirPacienteDuploClique(QTableWidgetItem* item);
    void adicionarPaciente();
    void exibirPaciente();
    void alterarPaciente();
    void excluirPaciente();
    void abrirWhatsApp();
    void abrirAtendimentos();
    // The payment dialog of the selected patient; the list reloads when it closes.
    void abrirPagamentos();
    // The Pix charge of the selected patient's open debt; the list reloads when it closes.
    void gerarPix();
    // The invoice dialog of the selected patient; the list stays as it was.
    void abrirNotaFiscal();
    void fecharJanela();
    void ordenarPor(int coluna);

private:
    void montarInterface();
    void escreverLinha(
        int linha, const LinhaPaciente& p, bool segundoGrupo, const QDate& hoje, TextosDeValor& valores);
    void desativarSelecao();
    int idDaLinha(int linha) const;

    QTableWidget* tabelaPacientes = nullptr;
    QCheckBox* mostrarTodos = nullptr;
    QPushButton* botaoAdicionar = nullptr;
    QPushButton* botaoExibir = nullptr;
    QPushButton* botaoAlterar = nullptr;
    QPushButton* botaoExcluir = nullptr;
    QPushButton* botaoAtendimentos = nullptr;
    QPushButton* botaoProntuario = nullptr;
    QList<QPushButton*> botoesAnamnese;
    QPushButton* botaoPagamentos = nullptr;
    QPushButton* botaoWhatsApp = nullptr;
    QPushButton* botaoDocumentos = nullptr;
    QPushButton* botaoEmitirDocumento = nullptr;
    QPushButton* botaoNotaFiscal = nullptr;
    QPushButton* botaoGerarPix = nullptr;
    QPushButton* botaoVoltar = nullptr;
    int idSelecionado = -1;
    int colunaOrdem = 3;
    Qt::SortOrder ordemColuna = Qt::AscendingOrder;
};
