// Unlocking the clinical record next to the Argon2id runs it cannot do
// without: the password check against the stored verifier and the key
// derivation, side by side on two threads as the record's format lets them
// go, done here with the bare library at the same limits. Changing the
// password runs two such pairs, one after the other: the check and the old
// key, then the new verifier and the new key.
#include "Medida.h"

#include "db/DbLocal.h"
#include "records/CryptoProntuario.h"
#include "support/AmbienteTeste.h"

#include <QCoreApplication>

#include <sodium.h>

#include <cstdio>
#include <functional>
#include <thread>

int main(int argc, char** argv)
{
    // The cipher notes each change of password in the log; the figures are
    // what this program prints.
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
        if (tipo != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(texto));
    });
    AmbienteTeste::preparar();
    QCoreApplication app(argc, argv);
    QString erro;
    if (!DbLocal::abrir(&erro)
        || !CryptoProntuario::instancia().criarSenha(QStringLiteral("senha do banco"), &erro)) {
        std::fprintf(stderr, "preparo: %s\n", qPrintable(erro));
        return 1;
    }
    CryptoProntuario& cifra = CryptoProntuario::instancia();
    const int vezes = 7;
    const QString senha = QStringLiteral("senha do banco");

    unsigned char chave[32];
    unsigned char sal[crypto_pwhash_SALTBYTES] = {};
    const QByteArray bytes = senha.toUtf8();
    const unsigned long long ops = crypto_pwhash_OPSLIMIT_MODERATE;
    const size_t memoria = crypto_pwhash_MEMLIMIT_MODERATE;
    char verificador[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            verificador, bytes.constData(), quint64(bytes.size()), ops, memoria, crypto_pwhash_ALG_ARGON2ID13)
        != 0) {
        std::fprintf(stderr, "crypto_pwhash_str_alg falhou\n");
        return 1;
    }
    const auto derivar = [&] {
        if (crypto_pwhash(chave, sizeof chave, bytes.constData(), quint64(bytes.size()), sal, ops, memoria,
                crypto_pwhash_ALG_ARGON2ID13)
            != 0)
            std::fprintf(stderr, "crypto_pwhash falhou\n");
    };
    const auto conferir = [&] {
        if (crypto_pwhash_str_verify(verificador, bytes.constData(), quint64(bytes.size())) != 0)
            std::fprintf(stderr, "crypto_pwhash_str_verify falhou\n");
    };
    const auto novoVerificador = [&] {
        char novo[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str_alg(
                novo, bytes.constData(), quint64(bytes.size()), ops, memoria, crypto_pwhash_ALG_ARGON2ID13)
            != 0)
            std::fprintf(stderr, "crypto_pwhash_str_alg falhou\n");
    };
    // `a` on a second thread and `b` on this one, joined.
    const auto ladoALado = [](const std::function<void()>& a, const std::function<void()>& b) {
        std::thread segunda(a);
        b();
        segunda.join();
    };

    // Taking turns, so that a stretch in which the machine runs slower weighs
    // on both alike.
    const Medida::Par desbloqueio = Medida::medirAlternando(
        vezes, [&] { cifra.desbloquear(senha); }, [&] { ladoALado(conferir, derivar); },
        [&] { cifra.travar(); });
    Medida::imprimir("desbloqueio do prontuário", desbloqueio.produto, desbloqueio.limite, 1.2);

    // Changing re-enciphers nothing here: the two pairs alone.
    const Medida::Par troca = Medida::medirAlternando(
        vezes, [&] { cifra.trocarSenha(senha, senha); },
        [&] {
            ladoALado(conferir, derivar);
            ladoALado(novoVerificador, derivar);
        });
    Medida::imprimir("troca da senha (sem registros)", troca.produto, troca.limite, 1.2);
    sodium_memzero(chave, sizeof chave);
    AmbienteTeste::limparDados();
    return 0;
}
