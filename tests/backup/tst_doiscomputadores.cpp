// Two computers of one practice, each a process with a data folder of its
// own, against one backup service: A activates and backs up; B, on its first
// run, takes the practice over (by password, and by a loosely typed recovery
// key), restarts with A's patients and its new token in the secret store, and
// backs up with its own seal of the data key; A then meets the lost-connection
// text, reconnects, and backs up again.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ServidorBackupTeste.h"

#include "app/Preferencias.h"
#include "backup/ArquivoBackup.h"
#include "backup/ChaveLocal.h"
#include "server/CofreToken.h"

#include <QDir>
#include <QProcess>

namespace {

const QString kSenha = QStringLiteral("senha do consultório");

QString raiz(const QString& computador)
{
    return AmbienteTeste::raiz() + QLatin1Char('/') + computador;
}

QString pastaDados(const QString& computador)
{
    return raiz(computador) + QStringLiteral("/dados/OrvelaKiv");
}

QString banco(const QString& computador)
{
    return pastaDados(computador) + QStringLiteral("/db/orvelakiv.db");
}

QString marca(const QString& computador, const QString& nome)
{
    return raiz(computador) + QLatin1Char('/') + nome;
}

// The computer's own data folder, and what its restart starts in place of
// the program: a new start that sends a backup.
QProcessEnvironment ambiente(const QString& computador)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_DATA_HOME"), raiz(computador) + QStringLiteral("/dados"));
    e.insert(QStringLiteral("APPIMAGE"), marca(computador, QStringLiteral("orvela.AppImage")));
    return e;
}

bool prepararComputador(const QString& computador)
{
    QDir(raiz(computador)).removeRecursively();
    if (!QDir().mkpath(raiz(computador) + QStringLiteral("/dados")))
        return false;
    QFile s(marca(computador, QStringLiteral("orvela.AppImage")));
    if (!s.open(QIODevice::WriteOnly))
        return false;
    s.write(QStringLiteral("#!/bin/sh\n'%1' enviar > '%2'\necho $? > '%3.tmp'\nmv '%3.tmp' '%3'\n")
                .arg(QStringLiteral(AJUDANTE_CONSULTORIO), marca(computador, QStringLiteral("reinicio")),
                    marca(computador, QStringLiteral("fim")))
                .toUtf8());
    s.close();
    return s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TesteDoisComputadores : public QObject {
    Q_OBJECT

    ServidorBackupTeste* servidor = nullptr;

    // Runs `passos` on `computador`, serving the stand-in meanwhile; its lines.
    QStringList rodar(const QString& computador, const QStringList& passos)
    {
        QProcess p;
        p.setProcessEnvironment(ambiente(computador));
        p.start(QStringLiteral(AJUDANTE_CONSULTORIO), passos);
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 90000)) {
            p.kill();
            p.waitForFinished();
        }
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void init()
    {
        servidor = new ServidorBackupTeste(this);
        QVERIFY(servidor->ligar());
        Preferencias::loja().sync();
        QVERIFY(prepararComputador(QStringLiteral("A")));
        QVERIFY(prepararComputador(QStringLiteral("B")));
    }

    void cleanup() { delete servidor; }

    void recuperaEmOutroComputador_data()
    {
        QTest::addColumn<bool>("porSenha");
        QTest::newRow("senha") << true;
        QTest::newRow("chave digitada solta") << false;
    }

    void recuperaEmOutroComputador()
    {
        QFETCH(bool, porSenha);
        const QString tokenA = servidor->token;
        QStringList a = rodar(QStringLiteral("A"),
            { QStringLiteral("cadastrar"), tokenA, QStringLiteral("ativar"), kSenha,
                QStringLiteral("enviar") });
        QCOMPARE(a.size(), 3);
        QCOMPARE(a.at(0), QStringLiteral("cadastrar ok"));
        QVERIFY2(a.at(1).startsWith(QStringLiteral("ativar ok ")), qPrintable(a.at(1)));
        QVERIFY2(a.at(2).startsWith(QStringLiteral("enviar 0")), qPrintable(a.at(2)));
        QCOMPARE(servidor->versoes.size(), 1);

        // B's first run: a new, empty database.
        const QString segredo = porSenha
            ? kSenha
            : a.at(1).mid(10).toLower().replace(QLatin1Char('-'), QLatin1Char(' ')) + QStringLiteral("  ");
        const QStringList b = rodar(QStringLiteral("B"),
            { QStringLiteral("recuperar"), porSenha ? QStringLiteral("senha") : QStringLiteral("chave"),
                QStringLiteral("abcd12345678"), segredo });
        QCOMPARE(b, QStringList { QStringLiteral("recuperar ok") });
        QVERIFY(QTest::qWaitFor(
            [] { return QFileInfo::exists(marca(QStringLiteral("B"), QStringLiteral("fim"))); }, 60000));
        QCOMPARE(
            lerArquivo(marca(QStringLiteral("B"), QStringLiteral("fim"))).trimmed(), QStringLiteral("0"));
        const QString reinicio = lerArquivo(marca(QStringLiteral("B"), QStringLiteral("reinicio")));
        QVERIFY2(reinicio.startsWith(QStringLiteral("enviar 0")), qPrintable(reinicio));

        // B restarted with A's practice; the empty first-run database is not kept.
        QCOMPARE(BancoTeste::ler(banco(QStringLiteral("B")), QStringLiteral("SELECT nome FROM meu_cadastro"))
                     .toString(),
            QStringLiteral("Ana Souza"));
        QCOMPARE(
            BancoTeste::ler(banco(QStringLiteral("B")), QStringLiteral("SELECT COUNT(*) FROM meus_pacientes"))
                .toInt(),
            300);
        QVERIFY(!QFileInfo::exists(pastaDados(QStringLiteral("B")) + QStringLiteral("/db-backup")));
        // Its token is the new one, in the secret store when there is one.
        const QString naLinha = BancoTeste::ler(
            banco(QStringLiteral("B")), QStringLiteral("SELECT token_api FROM meu_cadastro"))
                                    .toString();
        CofreToken::iniciar(
            QStringLiteral("Orvela Kiv"), pastaDados(QStringLiteral("B")), [] { return QString(); }, nullptr);
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QCOMPARE(naLinha, servidor->tokenRecuperado);
        } else {
            QVERIFY(naLinha.isEmpty());
            QCOMPARE(CofreToken::token(), servidor->tokenRecuperado);
        }
        // The stand-in stored B's backup, sent with B's token and made with
        // the data key B sealed for itself.
        QCOMPARE(servidor->versoes.size(), 2);
        QCOMPARE(servidor->pedidosPara(ServidorBackupTeste::kVersoes).last().cabecalho("Authorization"),
            "Bearer " + servidor->tokenRecuperado.toUtf8());
        const QByteArray chave = BackupNuvem::abrirChaveDados(BancoTeste::ler(
            banco(QStringLiteral("B")), QStringLiteral("SELECT backup_chave_dados FROM meu_cadastro"))
                                                                  .toString());
        QCOMPARE(chave.size(), 32);
        const QString cifrado = marca(QStringLiteral("B"), QStringLiteral("enviado.bin"));
        const QString aberto = marca(QStringLiteral("B"), QStringLiteral("enviado.db"));
        QFile f(cifrado);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(servidor->versoes.last().corpo) > 0);
        f.close();
        QString erro;
        QVERIFY2(BackupNuvem::decifrarArquivo(cifrado, aberto, chave, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::ler(aberto, QStringLiteral("SELECT COUNT(*) FROM meus_pacientes")).toInt(), 300);

        // A lost its access, and gets it back.
        servidor->tokenRecuperado = QStringLiteral("tok-de-volta");
        a = rodar(QStringLiteral("A"),
            { QStringLiteral("enviar"), QStringLiteral("reconectar"), kSenha, QStringLiteral("enviar") });
        QCOMPARE(a.size(), 3);
        QCOMPARE(a.at(0),
            QStringLiteral(
                "enviar 2 Este computador não está mais conectado a este consultório (o ID pode ter sido "
                "recuperado em outro computador). Verifique em \"Meu Cadastro\"."));
        QCOMPARE(a.at(1), QStringLiteral("reconectar ok"));
        QVERIFY2(a.at(2).startsWith(QStringLiteral("enviar 0")), qPrintable(a.at(2)));
        QCOMPARE(servidor->versoes.size(), 3);
        QCOMPARE(servidor->pedidosPara(ServidorBackupTeste::kVersoes).last().cabecalho("Authorization"),
            "Bearer " + servidor->tokenRecuperado.toUtf8());
    }
};

ORVELA_TESTE_MAIN(TesteDoisComputadores)
#include "tst_doiscomputadores.moc"
