#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QTableWidget;
class QWidget;

// A month of the invoice list written into the database as the program
// writes it: patients of the register, appointments as the closing of a day
// records them, and notes as the issuer stores them.
namespace NotasMesTeste {

// A patient; `extras` sets further columns of meus_pacientes.
int paciente(const QString& nome, const QString& cpf, const QVariantMap& extras = {});

// A charged appointment on `data` ("yyyy-MM-dd") at `horario`, worth 150;
// `falta` marks a charged absence. Without `horario` each patient has a time
// of their own: 08h00 for patient 1, 08h01 for patient 2, and so on.
void sessao(int idPaciente, const QString& data, const QString& horario = QString(), bool falta = false);

// A note of the patient; `extras` sets further columns of nfse_notas
// (numero_nfse, sessoes, chave_acesso...).
int nota(int idPaciente, const QString& competencia, const QString& situacao, const QVariantMap& extras = {});

// The invoice configuration with a municipality, a rule and `ambiente`.
void configurar(const QString& ambiente = QStringLiteral("2"), const QString& regra = QStringLiteral("sessoes"));

// The month list's table inside `janela`.
QTableWidget* tabela(QWidget* janela);
// The row of the table whose first cell reads `nome`; -1 when none. The
// `ordem`-th such row (0 first) when a patient has several.
int linhaDe(QTableWidget* t, const QString& nome, int ordem = 0);

} // namespace NotasMesTeste
