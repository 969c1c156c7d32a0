/*
 * Checks a Dps record field by field and gathers the problems as text. validarDps runs its whole
 * list of checks without stopping at the first failure and passes the failed ones to
 * acrescentarErro, so the order of the statements is the order of the messages. The helpers for
 * digits, decimals, choices and documents look at the text itself and convert nothing to a number.
 * The record is only read, never corrected.
 */
#include "nfse/NfseValidacao.h"

#include <algorithm>
#include <initializer_list>

namespace NfseCore {
namespace {

// True for an empty text as well, because all_of accepts an empty range; callers that need a digit
// test the emptiness or the exact size themselves. Comparing with '0' and '9' keeps the answer
// independent of the locale.
bool soNumeros(const std::string& t)
{
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool exatamenteDigitos(const std::string& t, std::size_t n)
{
    return t.size() == n && soNumeros(t);
}

// A decimal text already accepted by decimalValido is above zero exactly
// when one of its digits is not 0; reading it this way needs no conversion
// that an over-long integer part could overflow.
bool decimalPositivo(const std::string& t)
{
    // "0.00" is a valid decimal but has no digit from 1 to 9, so it is refused; "0.05" passes
    // because of its 5.
    return decimalValido(t) && std::any_of(t.begin(), t.end(), [](char c) { return c >= '1' && c <= '9'; });
}

bool umDe(const std::string& t, std::initializer_list<const char*> opcoes)
{
    return std::any_of(opcoes.begin(), opcoes.end(), [&t](const char* o) { return t == o; });
}

// Any type other than the exact text CPF, an empty one included, is checked as a CNPJ.
bool documentoValido(const std::string& tipo, const std::string& doc)
{
    return tipo == "CPF" ? cpfValido(doc) : cnpjValido(doc);
}

} // namespace

void acrescentarErro(std::string& lista, const std::string& mensagem)
{
    if (!lista.empty())
        lista += '\n';
    lista += mensagem;
}

bool decimalValido(const std::string& texto)
{
    // Without a full stop the position is npos and substr takes the whole text as the integer
    // part. "12.5" splits into 12 and 5; ".5" fails on the empty integer part, "5." on the empty
    // fraction, and "1.2.3" on the second full stop left inside the fraction "2.3".
    const std::size_t ponto = texto.find('.');
    const std::string inteira = texto.substr(0, ponto);
    if (inteira.empty() || !soNumeros(inteira))
        return false;
    if (ponto == std::string::npos)
        return true;
    const std::string fracao = texto.substr(ponto + 1);
    return !fracao.empty() && fracao.size() <= 2 && soNumeros(fracao);
}

std::string validarDps(const Dps& d)
{
    std::string e;
    // The arguments are evaluated before the call, so a message is built even when its check
    // passes; it must therefore be an expression that works for any record.
    const auto falha = [&e](bool condicao, const std::string& mensagem) {
        if (condicao)
            acrescentarErro(e, mensagem);
    };
    const bool me = d.opSimpNac == "3";
    const bool temTomador = !d.docTomador.empty();
    const bool substitui = !d.chSubstda.empty();
    const std::size_t motivo = aparar(d.xMotivo).size();

    falha(!umDe(d.tpAmb, { "1", "2" }), "Ambiente inválido.");
    falha(soDigitos(d.cLocEmi).size() != 7,
        "Informe o código IBGE do município (7 dígitos) na configuração da nota.");
    falha(!documentoValido(d.tipoDocPrestador, d.docPrestador),
        "O " + d.tipoDocPrestador + " do profissional (do certificado) é inválido.");
    falha(!umDe(d.opSimpNac, { "1", "2", "3" }), "Informe a situação no Simples Nacional.");
    falha(me && d.regApTribSN.empty(), "ME/EPP do Simples Nacional: informe o regime de apuração.");
    falha(me && !decimalPositivo(d.pTotTribSN),
        "ME/EPP do Simples Nacional: informe o % aproximado dos tributos na configuração da nota (ex.: "
        "8,87).");
    falha(d.serie.empty() || !soNumeros(d.serie) || d.serie.size() > 5, "Série inválida.");
    // A leading zero is refused, so "0" and "007" both fail while "7" passes.
    falha(d.nDPS.empty() || !soNumeros(d.nDPS) || d.nDPS.size() > 15 || d.nDPS[0] == '0',
        "Número da DPS inválido.");
    falha(soDigitos(d.cTribNac).size() != 6,
        "O código de tributação nacional deve ter 6 dígitos (psicologia: 041601).");
    falha(soDigitos(d.cNBS).size() != 9,
        "Informe o código NBS (9 dígitos; psicologia: 123019800) na configuração da nota.");
    falha(aparar(d.xDescServ).empty(), "A descrição do serviço está vazia.");
    falha(d.xDescServ.size() > 2000, "A descrição do serviço passou de 2000 caracteres.");
    falha(!decimalPositivo(d.vServ), "O valor do serviço deve ser maior que zero.");
    // The rate is optional and only its form is checked: an empty text or "0.00" passes here,
    // unlike the service value above.
    falha(!d.pAliq.empty() && !decimalValido(d.pAliq), "Alíquota do ISS inválida (ex.: 2.00).");
    // The customer's number and name are checked only when a customer document was given; a record
    // without one passes both checks.
    falha(temTomador && !documentoValido(d.tipoDocTomador, d.docTomador),
        d.tipoDocTomador == "CNPJ" ? "O CNPJ da empresa (tomador) é inválido."
                                   : "O CPF do paciente é inválido.");
    falha(temTomador && aparar(d.nomeTomador).empty(), "O nome do paciente está vazio.");
    falha(substitui && d.chSubstda.size() != 50,
        "Substituição: a chave da nota substituída deve ter 50 caracteres.");
    falha(substitui && !umDe(d.cMotivo, { "01", "02", "03", "04", "05", "99" }),
        "Substituição: escolha o motivo.");
    // The minimum length applies to reason 99 alone, the maximum to every reason. With 99 a
    // trimmed description of 15 to 255 bytes passes; with 01 an empty one passes too.
    const bool motivoCurto = substitui && d.cMotivo == "99" && motivo < 15;
    falha(motivoCurto, "Substituição: descreva o motivo (pelo menos 15 letras).");
    falha(substitui && !motivoCurto && motivo > 255,
        "Substituição: a descrição do motivo passou de 255 caracteres.");
    falha(d.ibsCbs && soDigitos(d.cNBS).size() != 9,
        "IBS/CBS: informe o código NBS (9 dígitos; psicologia: 123019800) na configuração.");
    // The operation indicator may be left empty, while the two codes checked below are required as
    // soon as IBS/CBS is on.
    falha(d.ibsCbs && !d.cIndOp.empty() && !exatamenteDigitos(d.cIndOp, 6),
        "IBS/CBS: o indicador da operação tem 6 dígitos (presencial: 030101).");
    falha(d.ibsCbs && !exatamenteDigitos(d.CST, 3), "IBS/CBS: o CST tem 3 dígitos (saúde: 200).");
    falha(d.ibsCbs && !exatamenteDigitos(d.cClassTrib, 6),
        "IBS/CBS: o cClassTrib tem 6 dígitos (saúde: 200029).");
    falha(d.verAplic.empty() || d.verAplic.size() > 20, "Versão do aplicativo inválida.");
    // A timestamp with its offset, such as 2025-01-31T10:00:00-03:00, has 25 characters, and a
    // date such as 2025-01-31 has 10.
    falha(d.dhEmi.size() != 25 || d.dCompet.size() != 10, "Data de emissão ou de competência inválida.");
    return e;
}

} // namespace NfseCore
