#pragma once

#include "records/AnamneseQuestoes.h"
#include "records/Profissoes.h"

#include <QDialog>
#include <QHash>

class QLabel;

// A patient's intake form of one type. The answers are kept as one JSON
// object sealed under the record key, one form per patient; opening another
// type than the stored one asks before its answers are replaced. It closes,
// dropping what it shows, when the record locks.
class AnamneseDialog : public QDialog {
    Q_OBJECT
public:
    AnamneseDialog(int idPaciente, const QString& nomePaciente, const Profissoes::TipoAnamnese& tipo,
        QWidget* parent = nullptr);

    // Seals and stores the answers; false (after saying why) when nothing was
    // written.
    bool salvar();

    // "Fechar", Escape and the close button ask before changed answers are
    // thrown away.
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    // Asks for the password, reads the stored form and settles a change of
    // type; the dialog closes when any of it fails or is refused.
    void preparar();
    QJsonObject respostas() const;
    void mostrar(const QJsonObject& respostas);
    void limpar();

    int m_idPaciente;
    Profissoes::TipoAnamnese m_tipo;
    QList<AnamneseQuestoes::Questao> m_questoes;
    QHash<QString, QWidget*> m_campos;
    QLabel* m_situacao = nullptr;
    bool m_preparado = false;
    bool m_pronto = false;
    QStringList m_retrato; // the answers as shown once ready
};
