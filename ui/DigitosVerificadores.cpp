/*
 * Computes CPF and CNPJ check digits and compares them with those in the text. Both checks test
 * length and characters before any arithmetic, because the digit helpers index the string without
 * bounds checks. They expect text without separators.
 */
#include "ui/DigitosVerificadores.h"

#include <algorithm>

namespace DigitosVerificadores {
namespace {

bool digito(char c)
{
    return c >= '0' && c <= '9';
}

bool todosIguais(const std::string& t)
{
    return std::all_of(t.begin(), t.end(), [&t](char c) { return c == t.front(); });
}

// Check digit of the CPF: weighted sum, times 10, mod 11, 10 counting as 0.
int digitoCpf(const std::string& digitos, int quantos)
{
    int soma = 0;
    // Weights fall from quantos + 1 to 2. For 111444777 the sum is 162, and 1620 mod 11 gives 3;
    // with that 3 appended, the sum is 204 and the second digit 5.
    for (int i = 0; i < quantos; ++i)
        soma += (digitos[i] - '0') * (quantos + 1 - i);
    const int d = (soma * 10) % 11;
    return d == 10 ? 0 : d;
}

// Check digit of the CNPJ over the first `quantos` characters.
int digitoCnpj(const std::string& t, const int* pesos, int quantos)
{
    int soma = 0;
    for (int i = 0; i < quantos; ++i)
        soma += (t[i] - 48) * pesos[i];
    const int r = soma % 11;
    // For 112223330001 the sum is 102, remainder 3, so the digit is 8. Remainders 0 and 1 would
    // give 11 and 10, which are not single digits, hence 0.
    return r < 2 ? 0 : 11 - r;
}

} // namespace

bool cpfConfere(const std::string& d)
{
    if (d.size() != 11 || !std::all_of(d.begin(), d.end(), digito) || todosIguais(d))
        return false;
    return digitoCpf(d, 9) == d[9] - '0' && digitoCpf(d, 10) == d[10] - '0';
}

bool cnpjConfere(const std::string& t)
{
    static const int pesos1[] = { 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 };
    // The second pass also weighs the first check digit, so it has thirteen weights.
    static const int pesos2[] = { 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 };
    if (t.size() != 14 || todosIguais(t) || !digito(t[12]) || !digito(t[13]))
        return false;
    if (!std::all_of(t.begin(), t.begin() + 12, [](char c) { return digito(c) || (c >= 'A' && c <= 'Z'); }))
        return false;
    return digitoCnpj(t, pesos1, 12) == t[12] - '0' && digitoCnpj(t, pesos2, 13) == t[13] - '0';
}

std::string normalizarCnpj(const std::string& texto)
{
    std::string r;
    r.reserve(texto.size());
    for (const char c : texto) {
        if (digito(c) || (c >= 'A' && c <= 'Z'))
            r += c;
        else if (c >= 'a' && c <= 'z')
            r += char(c - 'a' + 'A');
    }
    return r;
}

} // namespace DigitosVerificadores
