#pragma once

#include <QWidget>

#include <utility>

class AniversariantesPainel;
class FeriadosProximosPainel;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RemarcacoesPainel;

// The home page of the main window: a greeting, the notices that need
// attention today and three cards (today's consultations, the amounts
// receivable, shortcuts). It only reads, recomputing everything on each
// refresh, shows no message box, and asks for other pages through its
// signals.
class PainelInicial : public QWidget {
    Q_OBJECT
public:
    explicit PainelInicial(QWidget* parent = nullptr);

    // Refreshes the whole panel for the program's clock; also run by the main
    // window at the day rollover.
    void atualizar();

signals:
    void pedirAgendaDia();
    void pedirAgendaSemanal();
    void pedirPacientes();
    void pedirFinanceiro();

private:
    // A card: a frame "cartao" whose layout starts with the bold title.
    std::pair<QFrame*, QVBoxLayout*> criarCartao(const QString& titulo);
    // The notice frames, hidden while they have nothing to say.
    void criarQuadrosOcultos(QVBoxLayout* layout);
    // Everything but the three notice boxes, which refresh themselves.
    void montarProprios();
    // The failure frame: failed notices and the WhatsApp line.
    void montarFalhas();
    void montarFecharDias();
    void montarCabecalho();
    void montarConsultasDeHoje();
    void montarAReceber();

    QLabel* m_cabecalho = nullptr;
    QFrame* m_falhas = nullptr;
    QLabel* m_textoFalhas = nullptr;
    QPushButton* m_verFalhas = nullptr;
    QFrame* m_fecharDias = nullptr;
    QLabel* m_textoFecharDias = nullptr;
    FeriadosProximosPainel* m_feriadosProximos = nullptr;
    RemarcacoesPainel* m_remarcacoes = nullptr;
    AniversariantesPainel* m_aniversarios = nullptr;
    QLabel* m_resumoConsultas = nullptr;
    QVBoxLayout* m_linhasConsultas = nullptr;
    QLabel* m_valorAReceber = nullptr;
};
