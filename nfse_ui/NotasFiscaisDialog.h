#pragma once

#include "nfse/NfseCertificado.h"
#include "nfse/NfseResumo.h"

#include <QDialog>
#include <QList>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

// One month of charged appointments and its invoices: a row per issued,
// cancelled or replaced note and a row per patient with something left to
// issue. The professional ticks patients and queues their notes, opens a
// note, copies its key, reads a row's whole situation and edits the invoice
// configuration. The list reads `nfse_notas` and the issue queue and follows
// the queue while open; it writes nothing itself.
class NotasFiscaisDialog : public QDialog {
public:
    // (ano, mes) is the appointments month when it is one; (0, 0) or any
    // other pair opens on today's rule (the previous month up to the 10th).
    NotasFiscaisDialog(QWidget* parent, int ano, int mes);
    ~NotasFiscaisDialog() override;

    // Rebuilds the rows for the month shown; every tickable row unticked.
    void carregar();
    void atualizarAmbiente();
    // "Emitir selecionadas (n)" with the chosen rows, disabled without any.
    void atualizarBotaoEmitir();
    // Follows the queue: queued rows take its status; a patient who left it
    // makes the list reload once, on the next turn of the event loop.
    void acompanharFila();
    // The selected row's note id and key (into `chave` when given); 0 for a
    // row without note key.
    int notaEscolhida(QString* chave = nullptr) const;
    void verNota();
    void copiarChave();
    void configurar();
    // Checks, asks and queues the chosen patients; every refusal says why
    // and queues nothing.
    void emitirSelecionadas();
    // The whole situation text of a table row in a window of its own.
    void mostrarSituacao(int linha);
    // The cancellation and substitution forms for the chosen row's issued
    // note; the list reloads once a form carried something out.
    void cancelarNota();
    void substituirNota();
    void reject() override;

private:
    static constexpr int kPapelIndice = Qt::UserRole + 20; // first cell: index into `linhas`
    static constexpr int kPapelDica = Qt::UserRole + 21; // Situação cell: its tooltip as plain text
    static constexpr int kColSituacao = 5;

    void montar();
    void montarBotoes(QVBoxLayout* v);
    void preencherLinha(int linha, int indice, bool comNotaEmitida, int ano, int mes);
    void atualizarBotoesNota();
    // The element of a table row; null when its stored index leads nowhere.
    const Nfse::ResumoMes* elemento(int linha) const;
    bool escolhida(int linha) const;
    int anoMostrado() const;
    int mesMostrado() const;
    std::shared_ptr<NfseCore::Certificado> certificadoParaEmitir();

    QList<Nfse::ResumoMes> linhas;
    QComboBox* mes = nullptr;
    QSpinBox* ano = nullptr;
    QComboBox* competencia = nullptr;
    QLabel* dicaCompetencia = nullptr;
    QLabel* rotuloAmbiente = nullptr;
    QTableWidget* tabela = nullptr;
    QLabel* rodape = nullptr;
    QPushButton* marcarTodos = nullptr;
    QPushButton* emitir = nullptr;
    QPushButton* ver = nullptr;
    QPushButton* copiar = nullptr;
    QPushButton* substituir = nullptr;
    QPushButton* cancelar = nullptr;
    QPushButton* configurarBotao = nullptr;
};
