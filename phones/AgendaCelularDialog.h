#pragma once

#include <QDialog>

class QJsonObject;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QRadioButton;
class QTableWidget;

// Where the professional manages the phone agenda: how patient names appear
// on the phones, which phones are connected (with their PIN and whether they
// may change the agenda), connecting and disconnecting one, sending the
// agenda at once and the list of changes the phones asked for. The phone
// list comes from the server on every opening; the local store of phones is
// brought into line with it.
class AgendaCelularDialog : public QDialog {
    Q_OBJECT
public:
    explicit AgendaCelularDialog(QWidget* parent = nullptr);

    // GET "/v1/celulares" and fill the table from the reply.
    void carregar();
    // The row's phone may (or may no longer) change the agenda.
    void alterarPermissao(int linha, bool permitir);
    // Disconnects the phone of the current row, after a question.
    void desconectar();
    // Runs the pairing dialog and reports a new phone.
    void conectarCelular();
    // Saves the chosen name format and sends the agenda.
    void salvarFormato();

    // For tests: the delay of the reloads after a pairing and after a send (2500 ms).
    static void definirAtrasoRecargaMs(int ms);

private:
    void preencher(int status, const QJsonObject& corpo, const QString& erroRede);
    void atualizarDesconectar();
    void recarregarDepois();

    QNetworkAccessManager* m_rede = nullptr;
    QRadioButton* m_completo = nullptr;
    QRadioButton* m_inicial = nullptr;
    QRadioButton* m_iniciais = nullptr;
    QLabel* m_avisoCompleto = nullptr;
    QLabel* m_falha = nullptr; // why the list failed, above the table; hidden after a list came
    QTableWidget* m_tabela = nullptr;
    QPushButton* m_desconectar = nullptr;
    bool m_preenchendo = false;
};
