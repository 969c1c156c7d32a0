/*
 * Writes the content of a service declaration as XML text, builds the Id that names it and checks
 * CPF and CNPJ numbers. infDps strings the groups together in order; each leaf passes through
 * elemento, which cleans and escapes the value, while grupo only wraps markup that is already
 * finished. Everything is computed from the arguments, so the same record gives the same text and
 * the same Id.
 */
#include "nfse/NfseDps.h"

#include "ui/DigitosVerificadores.h"

namespace NfseCore {
namespace {

bool espaco(unsigned char c)
{
    // The range from \t to \r covers the codes 9 to 13. Taking an unsigned byte keeps the bytes of
    // accented UTF-8 letters above it.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// XML 1.0 allows no control character other than tab, line feed and
// carriage return; one pasted into a name or a description would make the
// whole document ill-formed, so it is dropped.
bool controleProibido(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

std::string semControles(const std::string& valor)
{
    std::string r;
    r.reserve(valor.size());
    for (const char c : valor)
        if (!controleProibido(static_cast<unsigned char>(c)))
            r += c;
    return r;
}

// An element that is left out when its value, cleaned and trimmed, is empty.
std::string opcional(const char* nome, const std::string& valor)
{
    // The cleaned value only decides whether the element appears; elemento gets the raw one and
    // cleans it itself.
    return aparar(semControles(valor)).empty() ? std::string() : elemento(nome, valor);
}

// The content is not escaped here, so plain text must go through elemento first.
std::string grupo(const char* nome, const std::string& conteudo)
{
    return std::string("<") + nome + ">" + conteudo + "</" + nome + ">";
}

std::string prestador(const Dps& d)
{
    std::string regTrib = elemento("opSimpNac", d.opSimpNac);
    // regApTribSN is written only for the option "3", and then even when it is empty.
    if (d.opSimpNac == "3")
        regTrib += elemento("regApTribSN", d.regApTribSN);
    regTrib += elemento("regEspTrib", d.regEspTrib.empty() ? std::string("0") : d.regEspTrib);

    return grupo("prest",
        elemento(d.tipoDocPrestador == "CPF" ? "CPF" : "CNPJ", d.docPrestador) + opcional("IM", d.IM)
            + opcional("fone", d.fone) + opcional("email", d.email) + grupo("regTrib", regTrib));
}

std::string valores(const Dps& d)
{
    std::string trib = grupo("tribMun",
        elemento("tribISSQN", d.tribISSQN) + elemento("tpRetISSQN", d.tpRetISSQN)
            + opcional("pAliq", d.pAliq));
    if (d.pisCofins)
        trib += "<tribFed><piscofins>" + elemento("CST", "00") + elemento("tpRetPisCofins", "0")
            + "</piscofins></tribFed>";
    // Exactly one of two forms goes out: the percentage for option "3", with "0.00" standing in
    // for a blank one, or else the fixed indicator.
    if (d.opSimpNac == "3")
        trib += grupo("totTrib",
            elemento("pTotTribSN", aparar(d.pTotTribSN).empty() ? std::string("0.00") : d.pTotTribSN));
    else
        trib += grupo("totTrib", elemento("indTotTrib", "0"));

    return grupo("valores", grupo("vServPrest", elemento("vServ", d.vServ)) + grupo("trib", trib));
}

std::string ibsCbs(const Dps& d)
{
    return grupo("IBSCBS",
        elemento("finNFSe", "0") + opcional("cIndOp", d.cIndOp) + elemento("indDest", "0") + "<valores><trib>"
            + elemento("CST", d.CST) + elemento("cClassTrib", d.cClassTrib) + "</trib></valores>");
}

} // namespace

std::string aparar(const std::string& texto)
{
    std::size_t inicio = 0;
    std::size_t fim = texto.size();
    while (inicio < fim && espaco(static_cast<unsigned char>(texto[inicio])))
        ++inicio;
    while (fim > inicio && espaco(static_cast<unsigned char>(texto[fim - 1])))
        --fim;
    return texto.substr(inicio, fim - inicio);
}

std::string soDigitos(const std::string& texto)
{
    std::string r;
    for (const char c : texto)
        if (c >= '0' && c <= '9')
            r += c;
    return r;
}

std::string zerosAEsquerda(const std::string& texto, std::size_t largura)
{
    // The size test also keeps the unsigned subtraction from wrapping round when the text is
    // longer than the width.
    return texto.size() >= largura ? texto : std::string(largura - texto.size(), '0') + texto;
}

std::string elemento(const char* nome, const std::string& valor)
{
    std::string r = std::string("<") + nome + ">";
    // Control bytes go before the trim, so a space that stood behind one at the edge of the value
    // is trimmed too.
    for (const char c : aparar(semControles(valor))) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        // An XML parser turns a bare carriage return into a line feed, which would alter the text
        // after it was signed; the character reference survives parsing.
        case '\r':
            r += "&#xD;";
            break;
        default:
            r += c;
        }
    }
    return r + "</" + nome + ">";
}

std::string idDps(const Dps& d)
{
    // Series "1" becomes "00001" and number "42" becomes "000000000000042". A CPF gets three
    // leading zeros to fill 14 places, and the type digit before it tells it from a CNPJ.
    return "DPS" + zerosAEsquerda(soDigitos(d.cLocEmi), 7) + (d.tipoDocPrestador == "CPF" ? "1" : "2")
        + zerosAEsquerda(soDigitos(d.docPrestador), 14) + zerosAEsquerda(soDigitos(d.serie), 5)
        + zerosAEsquerda(soDigitos(d.nDPS), 15);
}

std::string infDps(const Dps& d)
{
    std::string r = elemento("tpAmb", d.tpAmb) + elemento("dhEmi", d.dhEmi) + elemento("verAplic", d.verAplic)
        + elemento("serie", d.serie) + elemento("nDPS", d.nDPS) + elemento("dCompet", d.dCompet)
        + elemento("tpEmit", "1") + elemento("cLocEmi", d.cLocEmi);
    // The key of the replaced note decides alone: without it cMotivo and xMotivo are ignored and
    // the note is an ordinary one.
    if (!d.chSubstda.empty())
        r += grupo("subst",
            elemento("chSubstda", d.chSubstda) + elemento("cMotivo", d.cMotivo)
                + opcional("xMotivo", d.xMotivo));
    r += prestador(d);
    if (!d.docTomador.empty())
        r += grupo("toma",
            elemento(d.tipoDocTomador == "CNPJ" ? "CNPJ" : "CPF", d.docTomador)
                + elemento("xNome", d.nomeTomador));
    r += grupo("serv",
        grupo("locPrest", elemento("cLocPrestacao", d.cLocEmi))
            + grupo("cServ",
                elemento("cTribNac", d.cTribNac) + elemento("xDescServ", d.xDescServ)
                    + opcional("cNBS", d.cNBS)));
    r += valores(d);
    if (d.ibsCbs)
        r += ibsCbs(d);
    return r;
}

bool cpfValido(const std::string& texto)
{
    return DigitosVerificadores::cpfConfere(soDigitos(texto));
}

bool cnpjValido(const std::string& texto)
{
    // Letters can be part of a CNPJ, so it is normalised instead of being reduced to its digits as
    // a CPF is.
    return DigitosVerificadores::cnpjConfere(DigitosVerificadores::normalizarCnpj(texto));
}

} // namespace NfseCore

namespace Nfse {

bool disponivel()
{
    return true;
}

} // namespace Nfse
