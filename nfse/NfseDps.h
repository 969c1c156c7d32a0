#pragma once

#include <cstddef>
#include <string>

// The invoice core works on standard byte strings holding UTF-8 and needs no
// Qt: callers convert their texts at the boundary. Nothing here keeps state
// between calls.
namespace NfseCore {

// The data of one service-provision declaration, every value already
// formatted by the caller (numbers with a full stop, dates as text); the
// writer only trims and escapes. Copied by value.
struct Dps {
    std::string tpAmb = "2";
    std::string dhEmi;
    std::string verAplic;
    std::string serie = "1";
    std::string nDPS;
    std::string dCompet;
    std::string cLocEmi;
    std::string tipoDocPrestador = "CNPJ";
    std::string docPrestador;
    std::string IM;
    std::string fone;
    std::string email;
    std::string opSimpNac = "1";
    std::string regApTribSN;
    std::string regEspTrib = "0";
    std::string tipoDocTomador = "CPF";
    std::string docTomador;
    std::string nomeTomador;
    std::string cTribNac = "041601";
    std::string cNBS;
    std::string xDescServ;
    std::string vServ;
    std::string tribISSQN = "1";
    std::string tpRetISSQN = "1";
    std::string pAliq;
    std::string pTotTribSN;
    bool pisCofins = true;
    bool ibsCbs = false;
    std::string cIndOp;
    std::string CST = "200";
    std::string cClassTrib = "200029";
    std::string chSubstda;
    std::string cMotivo;
    std::string xMotivo;
};

// "DPS", municipality (7), provider type digit, provider document (14),
// series (5) and number (15), each field's digits zero-filled to its width:
// 45 characters for valid input, longer when a field is over-long (never cut).
std::string idDps(const Dps& dps);

// The children of the element infDPS, in their fixed order, as one line of
// canonical markup without the infDPS tags themselves.
std::string infDps(const Dps& dps);

// One leaf element: control bytes that XML does not allow are dropped, the
// value is trimmed and "&", "<", ">" and carriage return are escaped. An
// empty value gives a start tag and an end tag, never a self-closing tag.
std::string elemento(const char* nome, const std::string& valor);

// The text without leading and trailing C white space (space, \t, \n, \v,
// \f, \r); bytes of 128 and above are never white space.
std::string aparar(const std::string& texto);

// The ASCII digits of the text, in order.
std::string soDigitos(const std::string& texto);

// The text preceded by as many "0" as make it `largura` long; a text that is
// already that long or longer comes back unchanged.
std::string zerosAEsquerda(const std::string& texto, std::size_t largura);

// CPF check digits on the digits of the text; eleven equal digits and any
// other count are invalid.
bool cpfValido(const std::string& texto);
// CNPJ check digits, numeric or alphanumeric, case and separators ignored.
bool cnpjValido(const std::string& texto);

} // namespace NfseCore

namespace Nfse {

// NFS-e issuing is part of every build; the screens ask before offering it.
bool disponivel();

} // namespace Nfse
