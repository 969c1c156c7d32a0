#pragma once

#include <QString>

namespace Nfse {

// The printable invoice document's data of one issued note, read back from
// the authorised document the national system returned. Texts are ready for
// display (dates and CPF/CNPJ formatted); money and rates are numbers.
struct DadosDanfse {
    int idNota = 0;
    int idPaciente = 0;
    QString competencia; // "yyyy-MM" as stored
    bool teste = false; // restricted production: no fiscal value
    bool cancelada = false; // cancelled or replaced
    bool substituida = false;
    QString canceladaEm; // dd/MM/yyyy
    QString chaveAcesso;
    QString numeroNfse;
    QString nDps;
    QString serie;
    QString dataProcessamento; // dd/MM/yyyy HH:mm:ss
    QString dataCompetencia; // dd/MM/yyyy
    QString localEmissao;
    QString emitenteNome;
    QString emitenteDocumento;
    QString emitenteInscricao;
    QString emitenteEndereco;
    QString emitenteFone; // digits as stored
    QString emitenteEmail;
    QString regime;
    QString tomadorNome;
    QString tomadorDocumento;
    QString tomadorEmail;
    QString codigoTributacao;
    QString descricaoTributacao;
    QString codigoNbs;
    QString localPrestacao;
    QString descricao; // may hold line breaks
    double valorServico = 0;
    double valorLiquido = 0;
    double aliquota = -1; // percent; -1: not in the document
    double valorIss = -1; // -1: not in the document
    double valorRetencoes = 0;
    QString issRetido;
    QString tributosSimples; // as stored
};

// Fills `dados` from the note `idNota`. Every text is cut for display (the
// description at 2000 characters, any other field at 255, then "…"), so a
// stored note of any size prints like an ordinary one; a stored document
// that does not read to its end is refused, never shown with fields missing.
// On failure `dados` is left as it was and `erro` (when given) gets a
// message for the user.
bool carregarDanfse(int idNota, DadosDanfse* dados, QString* erro = nullptr);

// The note's NFS-e number, kept in `numero_nfse` once the stored document has
// been read for it; empty when it has none or cannot be read.
QString numeroNfse(int idNota);

// "dd/MM/yyyy" of a text that begins with "yyyy-MM-dd"; the text unchanged
// otherwise.
QString formatarData(const QString& texto);
// A CPF or CNPJ (numeric or alphanumeric) with its points, slash and hyphen;
// the text unchanged when it is neither.
QString formatarDocumento(const QString& texto);

} // namespace Nfse
