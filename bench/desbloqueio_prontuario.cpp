// Unlocking the clinical record next to the one Argon2id run it cannot do
// without: the password check and the key derivation go side by side, so the
// unlock should cost about one bare crypto_pwhash at the same limits.
#include "Medida.h"

#include "db/DbLocal.h"
#include "records/CryptoProntuario.h"
#include "support/AmbienteTeste.h"

#include <QCoreApplication>

#include <sodium.h>

#include <cstdio>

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
    const auto argon = [&] {
        if (crypto_pwhash(chave, sizeof chave, bytes.constData(), quint64(bytes.size()), sal,
                crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE,
                crypto_pwhash_ALG_ARGON2ID13)
            != 0)
            std::fprintf(stderr, "crypto_pwhash falhou\n");
    };
    const Medida::Tempos uma = Medida::medir(vezes, argon);
    const Medida::Tempos desbloqueio = Medida::medir(
        vezes, [&] { cifra.desbloquear(senha); }, [&] { cifra.travar(); });
    Medida::imprimir("desbloqueio do prontuário", desbloqueio, uma, 1.2);

    // Changing re-enciphers nothing here: two pairs of runs, against two runs.
    const Medida::Tempos duas = Medida::medir(vezes, [&] {
        argon();
        argon();
    });
    const Medida::Tempos troca = Medida::medir(vezes, [&] { cifra.trocarSenha(senha, senha); });
    Medida::imprimir("troca da senha (sem registros)", troca, duas, 1.2);
    sodium_memzero(chave, sizeof chave);
    AmbienteTeste::limparDados();
    return 0;
}
