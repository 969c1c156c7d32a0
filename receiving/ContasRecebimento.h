#pragma once

#include <QList>
#include <QString>

class QComboBox;

// The practice's receiving accounts (cash box and bank accounts), as the
// screens that name or choose them read them.
namespace ContasRecebimento {

// One row of `contas_recebimento`. An empty record (id 0) means no account.
struct Conta {
    int id = 0;
    QString nome;
    QString tipo;
    QString banco;
    QString pix_tipo_chave;
    QString pix_chave;
    QString recebedor;
    QString cidade;
    QString conta_id;
    bool padrao = false;
    bool ativo = true;
};

// The account with this id, inactive ones too; empty for an id of 0 or less,
// a missing row or a failed query.
Conta contaPorId(int id);
// The active default account, or an empty record.
Conta contaPadrao();
// The account the patient pays into: the one chosen in the register when it
// exists and is active, otherwise the active default, otherwise an empty record.
Conta contaDoPaciente(int idPaciente);
// Active accounts only, or all of them (active first); default first, then by name.
QList<Conta> listar(bool soAtivas);

// "Pessoal", "Empresarial", "Consultório (Caixa)"; any other type unchanged.
QString rotuloDoTipo(const QString& tipo);
// The name, with " (desativada)" for an inactive account; empty for an empty record.
QString nomeComSituacao(const Conta& conta);

// Fills an account chooser: first the practice's default (item data 0), then
// every active account (data its id), plus the selected account when it is
// inactive, and selects `idSelecionada` (the first item when it is not listed).
void preencherCombo(QComboBox* combo, int idSelecionada);

} // namespace ContasRecebimento
