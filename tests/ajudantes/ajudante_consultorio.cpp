// One computer of a practice as a separate process with its own data folder
// (from its environment): it starts as the program does (a waiting restore
// put in place, the database opened, the server token kept by the vault with
// the registration row as its database copy), then runs the steps of its
// command line in order, each writing one line with its outcome:
//   cadastrar <token>      the practice "Ana Souza" with patients and a token
//   ativar <senha>         switches the cloud backup on (and shows the
//                          recovery key)
//   enviar                 sends a backup now
//   reconectar <senha>     gives this computer back its access
//   recuperar senha|chave <id> <segredo>
//                          takes the practice over, restores its latest
//                          version and hands over to a new start (last step)
//   pedidos                applies the phones' change requests waiting on
//                          the server (one run), with its totals
#include "backup/ChaveRecuperacao.h"
#include "app/Segredos.h"
#include "backup/EnvioBackup.h"
#include "backup/RecuperacaoBackup.h"
#include "backup/RestauracaoBackup.h"
#include "backup/ServidorBackup.h"
#include "db/DbLocal.h"
#include "db/Restauracao.h"
#include "phones/CelularPedidos.h"
#include "server/CofreToken.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSqlQuery>
#include <QTextStream>

#include <deque>

namespace {

QTextStream& saida()
{
    static QTextStream s(stdout);
    return s;
}

bool executar(const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    return q.exec();
}

struct Computador {
    QNetworkAccessManager rede;
    std::deque<QString> passos;

    QString tomar()
    {
        if (passos.empty())
            return QString();
        QString p = passos.front();
        passos.pop_front();
        return p;
    }

    void seguir()
    {
        if (passos.empty()) {
            QCoreApplication::exit(0);
            return;
        }
        const QString passo = tomar();
        if (passo == QLatin1String("cadastrar")) {
            const QString token = tomar();
            const bool ok
                = executar(
                      QStringLiteral("INSERT OR REPLACE INTO meu_cadastro (id, id_sistema, nome, token_api) "
                                     "VALUES (1, 'ABCD12345678', 'Ana Souza', ?)"),
                      { token })
                && executar(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                    "INSERT INTO meus_pacientes (nome) SELECT printf('paciente %d', i) FROM n"));
            CofreToken::esquecerCache();
            saida() << "cadastrar " << (ok && CofreToken::token() == token ? "ok" : "falhou") << Qt::endl;
            seguir();
        } else if (passo == QLatin1String("ativar")) {
            BackupNuvem::ativar(
                &rede, tomar(), [this](bool ok, const QString& erro, const QByteArray& chave) {
                    // The recovery key as the sheet shows it, for a later recovery.
                    saida() << "ativar "
                            << (ok ? QStringLiteral("ok ") + BackupNuvem::codificarChaveRecuperacao(chave)
                                   : erro)
                            << Qt::endl;
                    seguir();
                });
        } else if (passo == QLatin1String("enviar")) {
            BackupNuvem::enviar(&rede, true, [this](BackupNuvem::ResultadoEnvio r, const QString& mensagem) {
                saida() << "enviar " << int(r) << " " << mensagem << Qt::endl;
                seguir();
            });
        } else if (passo == QLatin1String("reconectar")) {
            BackupNuvem::reconectar(&rede, true, tomar(), [this](bool ok, const QString& erro) {
                saida() << "reconectar " << (ok ? QStringLiteral("ok") : erro) << Qt::endl;
                seguir();
            });
        } else if (passo == QLatin1String("pedidos")) {
            CelularPedidos::processar(&rede, [this](int aplicados, int recusados) {
                saida() << "pedidos " << aplicados << " " << recusados << Qt::endl;
                seguir();
            });
        } else if (passo == QLatin1String("recuperar")) {
            const bool porSenha = tomar() == QLatin1String("senha");
            const QString id = tomar();
            recuperar(porSenha, id, tomar());
        } else {
            saida() << "passo desconhecido " << passo << Qt::endl;
            QCoreApplication::exit(2);
        }
    }

    void falhar(const QString& erro)
    {
        saida() << "recuperar " << erro << Qt::endl;
        QCoreApplication::exit(1);
    }

    // The recovery window's chain, from the proof to the restart.
    void recuperar(bool porSenha, const QString& id, const QString& segredo)
    {
        BackupNuvem::recuperar(&rede, id, porSenha, segredo,
            [=](bool ok, const QString& erro, const QString& token, const QString&) {
                if (!ok)
                    return falhar(erro);
                BackupNuvem::listarVersoes(&rede, token, [=](const QJsonArray& versoes, const QString& erro) {
                    if (versoes.isEmpty())
                        return falhar(erro);
                    const QJsonObject versao = versoes.first().toObject();
                    const int chaveiro = versao.value(QLatin1String("chaveiro_versao")).toInt();
                    const QString idVersao = versao.value(QLatin1String("id")).toString();
                    BackupNuvem::chaveDaVersao(
                        &rede, token, id, chaveiro, porSenha, segredo,
                        [=](const QByteArray& chaveDados, const QString& erro) {
                            if (chaveDados.isEmpty())
                                return falhar(erro);
                            const QString baixado = QFileInfo(DbLocal::caminhoBanco()).absolutePath()
                                + QStringLiteral("/.backup-baixado.bin");
                            BackupNuvem::baixarVersao(
                                &rede, token, idVersao, baixado, {}, [=](bool ok, const QString& erro) {
                                    QByteArray chave = chaveDados;
                                    QString motivo = erro;
                                    ok = ok
                                        && BackupNuvem::restaurar(baixado, chave, token, chaveiro, &motivo);
                                    Segredos::apagar(chave);
                                    QFile::remove(baixado);
                                    if (!ok)
                                        return falhar(motivo);
                                    saida() << "recuperar ok" << Qt::endl;
                                    BackupNuvem::reiniciar();
                                });
                        },
                        true);
                });
            });
    }
};

QString lerToken()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")) && q.next()
        ? q.value(0).toString()
        : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString erro;
    DbLocal::aplicarRestauracaoPendente(&erro);
    if (!DbLocal::abrir(&erro)) {
        saida() << "abrir " << erro << Qt::endl;
        return 1;
    }
    CofreToken::iniciar(QStringLiteral("Orvela Kiv"), DbLocal::pastaDados(), &lerToken, [](const QString& t) {
        executar(QStringLiteral("UPDATE meu_cadastro SET token_api = ? WHERE id = 1"), { t });
    });
    Computador c;
    const QStringList a = app.arguments().mid(1);
    for (const QString& s : a)
        if (s != QLatin1String("--reiniciando"))
            c.passos.push_back(s);
    c.seguir();
    return app.exec();
}
