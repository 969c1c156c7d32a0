#pragma once

#include "nfse/NfseConfig.h"
#include "nfse/NfseResumo.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The invoices of one patient: what a chosen month's charged appointments
// add up to, in whose name the note would go and how its note stands; it
// queues the month's note (or one more note of the appointments no issued
// note covers yet) or a note of ticked appointments, and lists every note of
// the patient in the configured environment to view, e-mail, cancel or
// replace. It only queues: the queues do the work and the dialog follows
// their change signals, so it may be closed at any time.
class NotaPacienteDialog : public QDialog {
public:
    NotaPacienteDialog(int idPaciente, QWidget* parent = nullptr);

    // Month part and list, from the database, the configuration and the queues.
    void carregar();
    void carregarNotas();
    void atualizarBotoesNota();
    // The chosen row's note id; 0 without a selection.
    int idNotaEscolhida() const;
    bool mesNaFila() const;
    bool podeEmitirMes() const;
    bool podeEscolherSessoes() const;
    void emitirMes();
    // The form of ticked appointments and its enqueue.
    void notaSessoesEscolhidas();
    void enviarNotaEscolhida();
    void verNotaDoMes();
    void verNotaEscolhida();
    void abrirNotaDaLinha(int linha);
    void acompanharFila();
    void cancelarNotaEscolhida();
    void substituirNotaEscolhida();
    void reject() override;

private:
    void montar();
    int anoEscolhido() const;
    int mesEscolhido() const;
    bool mesJaComecou() const;
    // The chosen row's first cell data under `papel`; invalid without one.
    QVariant dadoEscolhido(int papel) const;
    QString textoSituacao() const;
    // Checks that guard both issuing paths; the configuration and the
    // competência into the arguments.
    bool prontoParaEmitir(Nfse::Config* config, QDate* comp) const;

    bool acompanhandoFila = false;
    int idPaciente = 0;
    QString nome;
    Nfse::ResumoMes resumo;
    bool temResumo = false;
    QString situacaoMes;
    QString chaveMes;
    bool haSessoesSemNota = false;
    QStringList chavesSemNota;
    double valorSemNota = 0;
    bool todasComNota = false;

    QComboBox* mes = nullptr;
    QSpinBox* ano = nullptr;
    QComboBox* competencia = nullptr;
    QLabel* dicaCompetencia = nullptr;
    QLabel* ambiente = nullptr;
    QLabel* sessoes = nullptr;
    QLabel* tomador = nullptr;
    QDoubleSpinBox* valor = nullptr;
    QPlainTextEdit* descricao = nullptr;
    QLabel* situacao = nullptr;
    QPushButton* btnEmitirMes = nullptr;
    QPushButton* btnSessoesEscolhidas = nullptr;
    QPushButton* btnVerNotaMes = nullptr;
    QTableWidget* tabela = nullptr;
    QPushButton* btnVerNota = nullptr;
    QPushButton* btnEmail = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnSubstituir = nullptr;
};
