// The restore of a stored cloud backup version as a separate process, for
// tests that kill it at chosen or random moments:
//   ajudante_restauracao <version id> <data key, hex> <token> <key ring number>
// downloads the version from the configured server, prepares it beside the
// live database and hands over to a new start, as the recovery window does.
// It writes "baixando", "preparando" and "reiniciando" as each step begins;
// on a failure it exits with 1 and the reason on its error output.
#include "app/Segredos.h"
#include "backup/RestauracaoBackup.h"
#include "db/DbLocal.h"
#include "server/CofreToken.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    if (a.size() < 5) {
        erros << "uso: ajudante_restauracao <versão> <chave> <token> <chaveiro>" << Qt::endl;
        return 2;
    }
    const QString versao = a.at(1);
    QByteArray chave = QByteArray::fromHex(a.at(2).toLatin1());
    const QString token = a.at(3);
    const int chaveiro = a.at(4).toInt();
    // The local key that seals the data key sits beside the vault's entries.
    CofreToken::iniciar(QStringLiteral("Orvela Kiv"), DbLocal::pastaDados(), nullptr, nullptr);

    QNetworkAccessManager rede;
    const QString baixado
        = QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QStringLiteral("/.backup-baixado.bin");
    saida << "baixando" << Qt::endl;
    BackupNuvem::baixarVersao(&rede, token, versao, baixado, {}, [&](bool ok, const QString& erro) {
        if (!ok) {
            erros << erro << Qt::endl;
            QCoreApplication::exit(1);
            return;
        }
        saida << "preparando" << Qt::endl;
        QString motivo;
        const bool pronto = BackupNuvem::restaurar(baixado, chave, token, chaveiro, &motivo);
        Segredos::apagar(chave);
        QFile::remove(baixado);
        if (!pronto) {
            erros << motivo << Qt::endl;
            QCoreApplication::exit(1);
            return;
        }
        saida << "reiniciando" << Qt::endl;
        BackupNuvem::reiniciar();
    });
    return app.exec();
}
