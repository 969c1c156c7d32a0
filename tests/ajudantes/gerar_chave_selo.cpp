// Build-time tool: makes a fresh sealing key pair for the tests and writes the
// source that pins its public key's digest (in upper case, so that every test
// also proves the pin is compared without regard to case) and hands the pair
// to the tests.
#include <sodium.h>

#include <cstdio>

namespace {

void hex(std::FILE* f, const unsigned char* p, size_t n, bool maiusculas)
{
    for (size_t i = 0; i < n; ++i)
        std::fprintf(f, maiusculas ? "%02X" : "%02x", p[i]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || sodium_init() < 0)
        return 1;
    unsigned char pk[crypto_box_PUBLICKEYBYTES];
    unsigned char sk[crypto_box_SECRETKEYBYTES];
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_box_keypair(pk, sk);
    crypto_hash_sha256(digest, pk, sizeof pk);

    std::FILE* f = std::fopen(argv[1], "w");
    if (!f)
        return 1;
    std::fprintf(f, "// Generated when the tests are built. Do not edit.\n");
    std::fprintf(
        f, "#include \"receiving/RecebimentosApiDetalhe.h\"\n#include \"support/ChaveSeloTeste.h\"\n\n");
    std::fprintf(f, "const char* RecebimentosApi::detalhe::digestFixadoDaChave()\n{\n    return \"");
    hex(f, digest, sizeof digest, true);
    std::fprintf(f, "\";\n}\n\nQByteArray ChaveSeloTeste::publica()\n{\n    return QByteArray::fromHex(\"");
    hex(f, pk, sizeof pk, false);
    std::fprintf(f, "\");\n}\n\nQByteArray ChaveSeloTeste::secreta()\n{\n    return QByteArray::fromHex(\"");
    hex(f, sk, sizeof sk, false);
    std::fprintf(f, "\");\n}\n");
    return std::fclose(f) == 0 ? 0 : 1;
}
