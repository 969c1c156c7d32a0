// The backup file and the fingerprint on a practice database of about 100 MB
// (or the size in MB given as the argument), next to the bare lower bound on
// the same bytes: zlib level 9 and raw secret-stream pieces of 65536 bytes
// written to a file (and the reverse), and a bare sqlite3 scan of every row.
// Beside the times, the growth of the peak memory while the program writes
// and reads the file (target under 64 MiB whatever the database's size). The
// record texts are enciphered in a real database, so they are stored here as
// bytes that do not compress.
#include "BancoBackup.h"
#include "backup/ArquivoBackup.h"
#include "backup/ImpressaoBanco.h"
#include "db/DbLocal.h"
#include "support/AmbienteTeste.h"
#include "support/MedidaTeste.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sodium.h>

#include <cstdio>
#include <functional>

using namespace BancoBackup;

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0)
        return 1;
    QString erro;
    const qint64 alvo = argc > 1 ? QByteArray(argv[1]).toLongLong() * 1024 * 1024 : kTamanhoAlvo;
    if (!DbLocal::abrir(&erro) || !semear(alvo)) {
        std::printf("banco não preparado: %s %s\n", qPrintable(erro),
            qPrintable(QSqlDatabase::database().lastError().text()));
        return 1;
    }
    const QString pasta = QFileInfo(DbLocal::caminhoBanco()).absolutePath();
    const QString copia = pasta + QStringLiteral("/.backup-copia.db");
    QSqlQuery vacuo;
    vacuo.prepare(QStringLiteral("VACUUM INTO ?"));
    vacuo.addBindValue(copia);
    if (!vacuo.exec()) {
        std::printf("cópia não feita: %s\n", qPrintable(vacuo.lastError().text()));
        return 1;
    }
    const qint64 tamanho = QFileInfo(copia).size();
    std::printf("banco: %.1f MB; memória após preparar: %ld MB\n", double(tamanho) / 1048576.0, picoMb());

    QByteArray chave(32, Qt::Uninitialized);
    randombytes_buf(chave.data(), 32);
    const QString cifrado = pasta + QStringLiteral("/.backup-envio.bin");
    const QString nu = pasta + QStringLiteral("/nu.bin");
    const QString restaurado = pasta + QStringLiteral("/restaurado.db");

    const auto crescimento = [](const std::function<void()>& trabalho) {
        return double(MedidaTeste::crescimentoDoPico(trabalho)) / 1048576.0;
    };
    bool ok = true;
    double tCifrar = 0;
    const double picoCifrar = crescimento([&] {
        tCifrar = segundos([&] { ok = BackupNuvem::cifrarArquivo(copia, cifrado, chave, &erro) && ok; });
    });
    const double tCifrarNu = segundos([&] { ok = cifrarNu(copia, nu, chave) && ok; });
    double tDecifrar = 0;
    const double picoDecifrar = crescimento([&] {
        tDecifrar
            = segundos([&] { ok = BackupNuvem::decifrarArquivo(cifrado, restaurado, chave, &erro) && ok; });
    });
    const double tDecifrarNu
        = segundos([&] { ok = decifrarNu(nu, restaurado + QStringLiteral(".nu"), chave, tamanho) && ok; });
    if (!ok || BackupNuvem::sha256DoArquivo(restaurado) != BackupNuvem::sha256DoArquivo(copia)) {
        std::printf("falhou: %s\n", qPrintable(erro));
        return 1;
    }
    std::printf("arquivo do backup: %.1f MB\n", double(QFileInfo(cifrado).size()) / 1048576.0);
    std::printf("cifrarArquivo   %6.2f s   limite nu %6.2f s   razão %.2f\n", tCifrar, tCifrarNu,
        tCifrar / tCifrarNu);
    std::printf("decifrarArquivo %6.2f s   limite nu %6.2f s   razão %.2f\n", tDecifrar, tDecifrarNu,
        tDecifrar / tDecifrarNu);
    std::printf("crescimento do pico de memória: cifrarArquivo +%.1f MiB, decifrarArquivo +%.1f MiB "
                "(meta < 64; banco de %.0f MB)\n",
        picoCifrar, picoDecifrar, double(tamanho) / 1048576.0);

    QString impressao;
    qint64 lidos = 0;
    const double tImpressao = segundos([&] { impressao = BackupNuvem::impressaoDoBanco(copia); });
    const double tVarredura = segundos([&] { lidos = varreduraNua(copia); });
    std::printf("impressaoDoBanco %6.2f s   varredura nua %6.2f s (%.0f MB de valores)   razão %.2f\n",
        tImpressao, tVarredura, double(lidos) / 1048576.0, tImpressao / tVarredura);
    std::printf("pico de memória final: %ld MB\n", picoMb());
    return impressao.size() == 64 && picoCifrar < 64 && picoDecifrar < 64 ? 0 : 1;
}
