#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The health receipts for the tax office's import: which payments qualify and
// what is known of each, the occupation code, the 16-field record of one
// receipt, the file's name and bytes, and the bookkeeping of what went into a
// file. Works on the default database connection; the two tables of the
// feature are created on first use.
namespace ReciboSaudeDados {

// One qualifying payment.
struct PagamentoRecibo {
    int id = 0; // mp_pagamentos.id
    int idPaciente = 0;
    QDate data; // invalid when the stored text is not a "yyyy-MM-dd" date
    double valor = 0; // reais
    QString nome; // the patient's name, whitespace-simplified
    QString cpfPagador; // digits of whoever paid; empty for a company payer
    QString nomePagador;
    QString cpfPaciente; // digits of the patient's CPF, any count
    QString descricao;
    QString exportadoEm; // "yyyy-MM-dd HH:mm:ss" of the latest export; empty when never
    bool pagoPorEmpresa = false; // the patient's invoice holder is a company
};

// Creates `recibo_saude_cfg` and `recibo_saude_exportados` when missing.
// Failures show in the statements that follow.
void garantirTabelas();

// The occupation code in force: the stored one, else the profession's
// default (also when the read fails). Reads only.
QString ocupacao();
// Stores the trimmed code; an empty one brings the profession's default back.
// False with the database's text in `erro`.
bool salvarOcupacao(const QString& texto, QString* erro = nullptr);

// The payments from `de` to `ate` (de not after ate) of patient `idPaciente`
// (0 or below: every patient), by date and then name. Reversed payments,
// bank test payments, zero amounts and payments of deleted patients never
// qualify. Empty when the read fails.
QList<PagamentoRecibo> carregarPagamentos(const QDate& de, const QDate& ate, int idPaciente);

// The record line of one payment (16 fields joined by ";"), or an empty text
// with the reason in `motivo` when the payment cannot go into a file.
QString linhaDoRecibo(const PagamentoRecibo& pagamento, const QString& cpfProfissional,
    const QString& registroConselho, QString* motivo = nullptr);

// The decimal digits of a text in order, each written as its ASCII digit
// (digits of other scripts included); everything else is dropped.
QString soDigitos(const QString& texto);
// The text without accents, field separators or line breaks, and without any
// other character outside ASCII, whitespace-simplified and cut to `limite`.
QString limparTexto(const QString& texto, int limite);

// The professional's CPF as stored and council registration (simplified)
// from the registration; both empty when there is none.
void dadosDoProfissional(QString* cpf, QString* registro);

// "receita-saude_<earlier>_a_<later>[_paciente-<id>].csv".
QString nomeDoArquivo(const QDate& de, const QDate& ate, int idPaciente);
// The file's bytes: every record followed by CR LF, in Latin-1, no header.
QByteArray conteudoDoArquivo(const QStringList& linhas);

// Records that the payments `ids` went into file `arquivo` (a name without
// folder) at `quando` ("yyyy-MM-dd HH:mm:ss"), all in one transaction. On
// false nothing is recorded and `erro` holds the database's text.
bool registrarExportados(
    const QList<int>& ids, const QString& arquivo, const QString& quando, QString* erro = nullptr);

} // namespace ReciboSaudeDados
