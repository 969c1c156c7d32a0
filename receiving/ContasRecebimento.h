#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class QComboBox;
class QNetworkAccessManager;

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

// The static Pix code of a charge paid into this account, identified by the
// patient and this month; empty for the cash box, an account without key or
// an amount of 0 or less. An empty receiver or city comes from the registration.
QString codigoPix(const Conta& conta, int idPaciente, qint64 valorCentavos);

// Refreshes the local accounts and the server account cache from the server,
// for the screen's environment: each server account is linked to its row by
// `conta_id`, else to a free row with the same Pix key (a masked key matches
// by its beginning and end), else gets a new, uniquely named row. A failed
// reply changes nothing. `callback` (may be empty) gets true, or false and
// the text for the user.
void atualizarDoServidor(
    QNetworkAccessManager* nam, std::function<void(bool ok, const QString& mensagem)> callback);
// The server's accounts as the last successful refresh listed them, by id.
const QMap<QString, QJsonObject>& contasDoServidor();
// "✔ ativa", "⏳ em análise pela equipe do Orvela", "❌ com erro: ..."...
QString textoDaSituacao(const QJsonObject& contaNoServidor);
// "Sicoob", "Banco simulado", the code capitalised, or "Banco" for none.
QString nomeDoBanco(const QString& codigo);

// How many patients (of any state) pay into account `id`; 0 on failure.
int pacientesNaConta(int id);
// `base`, or `base` + " 2", " 3"... : a name no row but `idExcluido` bears.
QString nomeUnico(const QString& base, int idExcluido);
// The professional's registered name and city, trimmed; left alone when unreadable.
void nomeECidadeDoCadastro(QString& nome, QString& cidade);

// ---- Changes made on the accounts screens (ContasRecebimentoEdicao.cpp) ----
// Each returns false, with the database's text in *erro when given, when a
// statement failed.

// Whether another row (any state) than `idExcluido` is named `nome`.
bool nomeEmUso(const QString& nome, int idExcluido);
// Inserts `conta` (id below 1; it becomes the default when no active default
// exists, and its new id is written back) or updates its editable columns.
// A cash box is stored with empty bank and Pix columns.
bool gravar(Conta& conta, QString* erro = nullptr);
// Links the row to the server account `contaId` (empty: unlinks it).
bool gravarContaId(int id, const QString& contaId, QString* erro = nullptr);
// Makes `id` the only default account, in one transaction, so a failure can
// never leave the practice without one.
bool tornarPadrao(int id, QString* erro = nullptr);
// Deactivating also drops the default mark; reactivating does not restore it.
bool definirAtiva(int id, bool ativa, QString* erro = nullptr);
bool excluir(int id, QString* erro = nullptr);

} // namespace ContasRecebimento
