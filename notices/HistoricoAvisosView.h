#pragma once

#include "notices/HistoricoAvisosDados.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QNetworkAccessManager;
class QPushButton;
class QTableWidget;

// The page "Histórico de Avisos Automáticos": every send attempt of the
// reminder engine and every invoice e-mail, with the delivery state the
// server last reported, for all patients or one, newest first; or, with
// "Só os não entregues ou que falharam", the notices of the last 30 days that
// failed or did not arrive, whose marked rows are resent through the engine.
// While it exists it asks the server for the states of recent open notices,
// shortly after it opens and then every minute, one request at a time.
class HistoricoAvisosView : public QWidget {
    Q_OBJECT
public:
    using LinhaFalha = HistoricoAvisosDados::LinhaFalha;

    explicit HistoricoAvisosView(QWidget* parent = nullptr);

    // Reloads the failures list and the table, keeping the sort and the marks.
    void carregar();
    // The failures list as of now, of all patients when `idPaciente` is below 1.
    static QList<LinhaFalha> listarFalhas(int idPaciente);
    // One delivery-state request; skipped while one is in flight or when no
    // notice is open.
    void atualizarSituacoes();

signals:
    void solicitarFechar();

public slots:
    void selecaoMudou();

private:
    void montarInterface();
    void carregarPacientes();
    // Each fills the table from row 0 and says whether its rows stand newest
    // first, as the date column sorts them.
    bool adicionarHistorico(int idPaciente);
    bool adicionarFalhas(const QSet<QString>& marcadas);
    void atualizarBotoes();
    void selecionarTodos(bool marcar);
    void reenviarSelecionados();
    void enviarAvisosAgora();

    QComboBox* cmbPaciente = nullptr;
    QCheckBox* chkSoFalhas = nullptr;
    QCheckBox* chkSelecionarTodos = nullptr;
    QPushButton* btnReenviar = nullptr;
    QList<LinhaFalha> falhas;
    QStringList colunas;
    QTableWidget* tabela = nullptr;
    QPushButton* btnVoltar = nullptr;
    QNetworkAccessManager* rede = nullptr;
    bool consultando = false;
};
