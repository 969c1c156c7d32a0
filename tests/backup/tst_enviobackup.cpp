// The upload against the loopback backup service: the badge first, every
// refusal, the consistent copy and its fingerprint, the request and its
// body (opened here with libsodium and zlib alone), what a 201 and every
// other reply store, the work on its worker (stopped with its manager, two
// sends in turn, a full disk), and the working files, which never outlive
// the send.
#include "support/AbridorBackupTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ConexoesNovas.h"
#include "support/CopiaPresa.h"
#include "support/EstadoBackupTeste.h"
#include "support/LimiteDeArquivo.h"
#include "support/RegistroLog.h"
#include "support/ServidorBackupTeste.h"

#include "backup/ArquivoBackup.h"
#include "backup/CopiaDeTrabalho.h"
#include "backup/EnvioBackup.h"
#include "backup/EstadoBackup.h"
#include "backup/ImpressaoBanco.h"
#include "db/CfgApp.h"
#include "db/DbLocal.h"
#include "db/EspacoEmDisco.h"
#include "db/LeituraDireta.h"
#include "server/ApiHttp.h"
#include "server/CofreToken.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>

#include <sqlite3.h>
#include <unistd.h>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
using BackupNuvem::ResultadoEnvio;
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)
Q_DECLARE_METATYPE(BackupNuvem::ResultadoEnvio)

namespace {

const QByteArray kChave
    = QByteArray::fromHex("0badc0de00112233445566778899aabbccddeeff0102030405060708090a0b0c");

struct Desfecho {
    int vezes = 0;
    ResultadoEnvio resultado = ResultadoEnvio::Falhou;
    QString mensagem;
};

QString pastaDoBanco()
{
    return QFileInfo(DbLocal::caminhoBanco()).absolutePath();
}

QString copia()
{
    return pastaDoBanco() + QStringLiteral("/.backup-copia.db");
}

QString cifrado()
{
    return pastaDoBanco() + QStringLiteral("/.backup-envio.bin");
}

bool semArquivosDeTrabalho()
{
    return !QFileInfo::exists(copia()) && !QFileInfo::exists(cifrado());
}

// Called by SQLite after each statement of the send's own connections (the
// copy's, the fingerprint's, on their worker): while the copy exists, it
// must be the owner's alone.
QMutex g_vigia;
QString g_copiaVigiada;
QStringList* g_permissoes = nullptr;
int aoTerminarComando(unsigned, void*, void*, void*)
{
    QMutexLocker trava(&g_vigia);
    if (g_permissoes && QFileInfo::exists(g_copiaVigiada))
        *g_permissoes << QString::number(int(QFile::permissions(g_copiaVigiada)), 16);
    return 0;
}

int comparaInvertido(void*, int a, const void* pa, int b, const void* pb)
{
    return -qstrncmp(static_cast<const char*>(pa), static_cast<const char*>(pb), qMin(a, b));
}

} // namespace

class TesteEnvioBackup : public QObject {
    Q_OBJECT

    ServidorBackupTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");

    std::shared_ptr<Desfecho> enviar(bool forcar, bool esperar = true)
    {
        auto d = std::make_shared<Desfecho>();
        BackupNuvem::enviar(nam, forcar, [d](ResultadoEnvio r, const QString& m) {
            ++d->vezes;
            d->resultado = r;
            d->mensagem = m;
        });
        if (esperar)
            [&] { QVERIFY(QTest::qWaitFor([d] { return d->vezes > 0; }, 10000)); }();
        return d;
    }

    QVariantList guardado() const
    {
        return { BackupNuvem::lerCampoCadastro("backup_ultimo_hash"), BackupNuvem::ultimoEnvio() };
    }

    // The body of the last upload, opened and written out as a database.
    QString abrirUltimo()
    {
        const QByteArray banco
            = AbridorBackupTeste::conteudoDoArquivo(servidor->versoes.last().corpo, kChave);
        const QString caminho = AmbienteTeste::raiz() + QStringLiteral("/aberto.db");
        QFile::remove(caminho);
        QFile f(caminho);
        if (banco.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(banco) != banco.size())
            return QString();
        return caminho;
    }

private Q_SLOTS:
    void initTestCase() { CofreToken::definirPrazoJobMs(10000); }

    void init()
    {
        Sessao::detalhe::zerar();
        ApiHttp::definirTempoLimiteMs(30000);
        BackupNuvem::definirPrazoParadoMs(0);
        QVERIFY(EstadoBackupTeste::prepararBanco());
        QVERIFY(EstadoBackupTeste::ativarAqui(kChave, 3));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (nome) VALUES ('Maria d''Ávila')")));
        CfgApp::salvarJanela(0, 0, 640, 480);
        servidor = new ServidorBackupTeste(this);
        QVERIFY(servidor->ligar());
        nam = new QNetworkAccessManager(this);
    }

    void cleanup()
    {
        EspacoEmDisco::definirMedida({});
        qputenv("XDG_DATA_HOME", xdg);
        delete nam;
        nam = nullptr;
        delete servidor;
        QVERIFY(semArquivosDeTrabalho());
        AmbienteTeste::limparDados();
    }

    void envia_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::newRow("pasta comum") << QString();
        QTest::newRow("pasta com aspa") << QStringLiteral("/dados d'Ana");
    }

    void envia()
    {
        QFETCH(QString, pasta);
        if (!pasta.isEmpty()) {
            qputenv("XDG_DATA_HOME", (AmbienteTeste::raiz() + pasta).toUtf8());
            QVERIFY(EstadoBackupTeste::prepararBanco());
            QVERIFY(EstadoBackupTeste::ativarAqui(kChave, 3));
            QVERIFY(DbLocal::caminhoBanco().contains(QLatin1Char('\'')));
        }
        QStringList permissoes;
        g_copiaVigiada = copia();
        g_permissoes = &permissoes;
        const QDateTime antes = QDateTime::currentDateTimeUtc();
        std::shared_ptr<Desfecho> d;
        {
            ConexoesNovas vigia(
                [](sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &aoTerminarComando, nullptr); });
            d = enviar(false);
        }
        g_permissoes = nullptr; // the worker has ended before the outcome came

        QCOMPARE(d->vezes, 1);
        QCOMPARE(d->resultado, ResultadoEnvio::Enviado);
        QCOMPARE(servidor->versoes.size(), 1);
        const QByteArray corpo = servidor->versoes.last().corpo;
        QCOMPARE(d->mensagem,
            QStringLiteral("Backup enviado (%1 KB).").arg(corpo.size() < 2048 ? 1 : corpo.size() / 1024));
        const auto p = servidor->pedidosPara(ServidorBackupTeste::kVersoes).last();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(p.cabecalho("X-Backup-Chaveiro-Versao"), QByteArray("3"));
        QCOMPARE(p.cabecalho("X-Instalacao"), Sessao::idInstalacao().toLatin1());
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer tok-teste"));

        // The body is the live database, sealed under the data key.
        const QString aberto = abrirUltimo();
        QVERIFY(!aberto.isEmpty());
        const QString impressao = BackupNuvem::impressaoDoBanco(DbLocal::caminhoBanco());
        QCOMPARE(BackupNuvem::impressaoDoBanco(aberto), impressao);
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_ultimo_hash"), impressao);
        const QDateTime envio = QDateTime::fromString(BackupNuvem::ultimoEnvio(), Qt::ISODateWithMs);
        QVERIFY(BackupNuvem::ultimoEnvio().endsWith(QLatin1Char('Z')));
        QCOMPARE(BackupNuvem::ultimoEnvio().size(), 24);
        QVERIFY(envio >= antes.addMSecs(-1) && envio <= QDateTime::currentDateTimeUtc());

        QVERIFY(!permissoes.isEmpty());
        for (const QString& p : std::as_const(permissoes))
            QCOMPARE(p,
                QString::number(
                    int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 16));
        QVERIFY(semArquivosDeTrabalho());
    }

    // Unchanged content goes once; forced it goes again; the window's place
    // is no change, the theme is.
    void semMudanca()
    {
        QCOMPARE(enviar(false)->resultado, ResultadoEnvio::Enviado);
        const QVariantList depois = guardado();

        auto d = enviar(false);
        QCOMPARE(d->resultado, ResultadoEnvio::SemMudanca);
        QCOMPARE(d->mensagem, QStringLiteral("Nada mudou desde o último backup."));
        QCOMPARE(servidor->versoes.size(), 1);

        QTest::qWait(5);
        QCOMPARE(enviar(true)->resultado, ResultadoEnvio::Enviado);
        QCOMPARE(servidor->versoes.size(), 2);
        QCOMPARE(guardado().first(), depois.first());
        QVERIFY(guardado().last() != depois.last());

        CfgApp::salvarJanela(10, 20, 800, 600);
        QCOMPARE(enviar(false)->resultado, ResultadoEnvio::SemMudanca);
        CfgApp::salvarTema(QStringLiteral("escuro"));
        QCOMPARE(enviar(false)->resultado, ResultadoEnvio::Enviado);
        QCOMPARE(servidor->versoes.size(), 3);

        // After a restore the stored fingerprint is empty: it goes again.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = '' WHERE id = 1")));
        QCOMPARE(enviar(false)->resultado, ResultadoEnvio::Enviado);
    }

    // A table the fingerprint cannot read (its order needs a collation only
    // the connections to the program's database know): the copy's own
    // digest stands in.
    void impressaoReserva()
    {
        sqlite3* db = DbLocal::conexaoSqlite();
        QVERIFY(db);
        QCOMPARE(
            sqlite3_create_collation(db, "invertida", SQLITE_UTF8, nullptr, &comparaInvertido), SQLITE_OK);
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TABLE ordem (a TEXT PRIMARY KEY COLLATE invertida) WITHOUT ROWID")));
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO ordem VALUES ('x'), ('y')")));
        QVERIFY(BackupNuvem::impressaoDoBanco(DbLocal::caminhoBanco()).isEmpty());
        ConexoesNovas colacao([](sqlite3* nova) {
            if (QByteArray(sqlite3_db_filename(nova, "main")).endsWith("/orvelakiv.db"))
                sqlite3_create_collation(nova, "invertida", SQLITE_UTF8, nullptr, &comparaInvertido);
        });

        // The same snapshot the send takes, made just before it.
        const QString igual = AmbienteTeste::raiz() + QStringLiteral("/igual.db");
        QVERIFY(BancoTeste::executar(QStringLiteral("VACUUM INTO ?"), { igual }));
        QCOMPARE(enviar(false)->resultado, ResultadoEnvio::Enviado);
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_ultimo_hash"), BackupNuvem::sha256DoArquivo(igual));
        QCOMPARE(AbridorBackupTeste::conteudoDoArquivo(servidor->versoes.last().corpo, kChave).size(),
            QFileInfo(igual).size());
    }

    void cabecalhoDoChaveiro_data()
    {
        QTest::addColumn<QVariant>("versao");
        QTest::addColumn<QByteArray>("cabecalho");
        QTest::newRow("0") << QVariant(0) << QByteArray();
        QTest::newRow("vazio") << QVariant(QString()) << QByteArray();
        QTest::newRow("texto") << QVariant(QStringLiteral("três")) << QByteArray();
        QTest::newRow("negativo") << QVariant(-4) << QByteArray();
        QTest::newRow("12") << QVariant(12) << QByteArray("12");
    }

    void cabecalhoDoChaveiro()
    {
        QFETCH(QVariant, versao);
        QFETCH(QByteArray, cabecalho);
        QVERIFY(EstadoBackupTeste::ativarAqui(kChave, versao));
        QCOMPARE(enviar(false)->resultado, ResultadoEnvio::Enviado);
        const auto p = servidor->pedidosPara(ServidorBackupTeste::kVersoes).last();
        QCOMPARE(p.cabecalho("X-Backup-Chaveiro-Versao"), cabecalho);
        QCOMPARE(p.cabecalhos.contains("x-backup-chaveiro-versao"), !cabecalho.isEmpty());
    }

    // Refused before anything is copied or sent.
    void recusas_data()
    {
        QTest::addColumn<QString>("preparo");
        QTest::addColumn<QString>("mensagem");
        const QString naoAtivado = QStringLiteral("O backup na nuvem não está ativado neste computador.");
        QTest::newRow("só consulta")
            << "consulta"
            << "Este computador está só para consulta: o backup é enviado pelo computador que "
               "está com o consultório.";
        QTest::newRow("sem token") << "token" << naoAtivado;
        QTest::newRow("sem chave") << "UPDATE meu_cadastro SET backup_chave_dados = '' WHERE id = 1"
                                   << naoAtivado;
        QTest::newRow("chave curta") << "UPDATE meu_cadastro SET backup_chave_dados = 'AAAA' WHERE id = 1"
                                     << naoAtivado;
        QTest::newRow("sem cadastro") << "DELETE FROM meu_cadastro" << naoAtivado;
    }

    void recusas()
    {
        QFETCH(QString, preparo);
        QFETCH(QString, mensagem);
        if (preparo == QLatin1String("consulta"))
            Sessao::detalhe::estado().somenteConsulta = true;
        else if (preparo == QLatin1String("token"))
            CofreToken::definirToken(QString());
        else
            QVERIFY(BancoTeste::executar(preparo));
        // Refusals come before this returns.
        const auto d = enviar(false, false);
        QCOMPARE(d->vezes, 1);
        QCOMPARE(d->resultado, ResultadoEnvio::Falhou);
        QCOMPARE(d->mensagem, mensagem);
        QVERIFY(servidor->pedidosPara(ServidorBackupTeste::kVersoes).isEmpty());
        QVERIFY(semArquivosDeTrabalho());
        Sessao::detalhe::estado().somenteConsulta = false;
    }

    // Anything but 201 is a failure that stores nothing.
    void respostas_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("200") << Resposta::json(200, { { "id", 1 } }) << "Erro no servidor (código 200).";
        QTest::newRow("401")
            << ServidorApiTeste::erro(401, "token_invalido")
            << "Este computador não está mais conectado a este consultório (o ID pode ter sido "
               "recuperado em outro computador). Verifique em \"Meu Cadastro\".";
        QTest::newRow("409 chaveiro")
            << ServidorApiTeste::erro(409, "chaveiro_desatualizado")
            << "A configuração do backup foi alterada em outro computador. Tente de novo.";
        QTest::newRow("413") << ServidorApiTeste::erro(413, "arquivo_grande_demais")
                             << "O backup ficou maior que o limite permitido. Fale com o suporte do Orvela.";
        QTest::newRow("429 diário")
            << ServidorApiTeste::erro(429, "limite_diario_envios")
            << "O limite de backups por dia foi atingido. O próximo envio fica para amanhã.";
        QTest::newRow("502 em HTML") << Resposta::texto(502, "<html>Bad gateway</html>")
                                     << "Erro no servidor (código 502).";
        QTest::newRow("sem resposta")
            << Resposta::nenhuma()
            << "Sem conexão com o servidor do Orvela da Dolvek (O servidor não respondeu em 0.3 s.).";
    }

    void respostas()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, mensagem);
        // Only the silent server waits the silence limit out; the others'
        // answers end their sends however long a loaded machine takes.
        if (resposta.calada())
            BackupNuvem::definirPrazoParadoMs(300);
        const QVariantList antes = guardado();
        servidor->roteirizar("POST", ServidorBackupTeste::kVersoes, { resposta });
        const auto d = enviar(false);
        QCOMPARE(d->resultado, ResultadoEnvio::Falhou);
        QCOMPARE(d->mensagem, mensagem);
        QCOMPARE(guardado(), antes);
        QVERIFY(semArquivosDeTrabalho());
    }

    // The server's own checks of what arrived.
    void integridadeConferida()
    {
        QCOMPARE(enviar(false)->resultado, ResultadoEnvio::Enviado);
        const auto p = servidor->pedidosPara(ServidorBackupTeste::kVersoes).last();
        QCOMPARE(p.cabecalho("X-Backup-Sha256"),
            QCryptographicHash::hash(p.corpo, QCryptographicHash::Sha256).toHex());
        QCOMPARE(p.cabecalho("Content-Length"), QByteArray::number(p.corpo.size()));
    }

    // A line on which bytes keep moving is never cut by the silence limit,
    // though the whole answer takes several times that limit.
    void linhaLenta()
    {
        BackupNuvem::definirPrazoParadoMs(1000);
        Resposta lenta = Resposta::json(
            201, { { "id", 1 }, { "texto", QStringLiteral("resposta que chega aos poucos ").repeated(4) } });
        lenta.gotejarMs = 25;
        servidor->roteirizar("POST", ServidorBackupTeste::kVersoes, { lenta });
        QCOMPARE(enviar(false)->resultado, ResultadoEnvio::Enviado);
        QVERIFY(!BackupNuvem::ultimoEnvio().isEmpty());
    }

    // The badge is made fresh first, even when its server keeps silent.
    void crachaPrimeiro_data()
    {
        QTest::addColumn<bool>("silencioso");
        QTest::newRow("concedido") << false;
        QTest::newRow("silencioso") << true;
    }

    void crachaPrimeiro()
    {
        QFETCH(bool, silencioso);
        // Only the silent badge server waits a deadline out; the upload has
        // a silence limit of its own that no loaded machine's answer misses.
        ApiHttp::definirTempoLimiteMs(silencioso ? 300 : PrazosTeste::kLongoMs);
        BackupNuvem::definirPrazoParadoMs(PrazosTeste::kLongoMs);
        Sessao::detalhe::prazos().esperaNovaTentativa = 50;
        if (silencioso)
            servidor->quandoAbrir(Resposta::nenhuma());
        Sessao::detalhe::estado().nam = nam;
        const auto d = enviar(false);
        QCOMPARE(d->resultado, ResultadoEnvio::Enviado);
        auto pedidos = servidor->pedidos();
        QCOMPARE(pedidos.takeLast().caminho, ServidorBackupTeste::kVersoes);
        // A silent badge server is asked again a few times; the upload comes after every attempt.
        QCOMPARE(pedidos.size(), silencioso ? 4 : 1);
        for (const auto& p : std::as_const(pedidos))
            QCOMPARE(p.caminho, ServidorApiTeste::kAbrir);
    }

    // The manager gone before the badge answered, and while the request is out.
    void gerenteDestruido()
    {
        servidor->quandoAbrir(Resposta::json(200, { { "ok", true } }, 200));
        Sessao::detalhe::estado().nam = new QNetworkAccessManager(this);
        auto d = enviar(false, false);
        delete nam;
        nam = new QNetworkAccessManager(this);
        QVERIFY(QTest::qWaitFor([d] { return d->vezes > 0; }, 5000));
        QCOMPARE(d->resultado, ResultadoEnvio::Falhou);
        QCOMPARE(d->mensagem, QStringLiteral("Envio cancelado."));
        QVERIFY(servidor->pedidosPara(ServidorBackupTeste::kVersoes).isEmpty());

        Sessao::detalhe::zerar();
        servidor->roteirizar(
            "POST", ServidorBackupTeste::kVersoes, { Resposta::json(201, { { "id", 1 } }, 300) });
        const QVariantList antes = guardado();
        d = enviar(false, false);
        QVERIFY(servidor->esperarPedidos(servidor->pedidos().size() + 1));
        delete nam;
        nam = new QNetworkAccessManager(this);
        QTest::qWait(500);
        QCOMPARE(d->vezes, 0);
        QCOMPARE(guardado(), antes);
    }

    // The manager gone while its copy is being made: the work stops, the
    // send ends as cancelled, nothing is sent and no working file is left.
    void gerenteDestruidoDuranteACopia()
    {
        CopiaPresa copia(DbLocal::caminhoBanco());
        const QVariantList antes = guardado();
        const auto d = enviar(false, false);
        QVERIFY(QTest::qWaitFor([&copia] { return copia.presa(); }, 10000));
        QCOMPARE(d->vezes, 0);
        delete nam;
        nam = new QNetworkAccessManager(this);
        copia.soltar();
        QVERIFY(QTest::qWaitFor([d] { return d->vezes > 0; }, 10000));
        QCOMPARE(d->vezes, 1);
        QCOMPARE(d->resultado, ResultadoEnvio::Falhou);
        QCOMPARE(d->mensagem, QStringLiteral("Envio cancelado."));
        QVERIFY(servidor->pedidosPara(ServidorBackupTeste::kVersoes).isEmpty());
        QCOMPARE(guardado(), antes);
    }

    // A send asked for while another one's copy is under way waits for it:
    // both go, each with a file of its own.
    void doisEnviosSeguidos()
    {
        const auto primeiro = enviar(true, false);
        const auto segundo = enviar(true, false);
        QVERIFY(QTest::qWaitFor([&] { return primeiro->vezes > 0 && segundo->vezes > 0; }, 20000));
        QCOMPARE(primeiro->resultado, ResultadoEnvio::Enviado);
        QCOMPARE(segundo->resultado, ResultadoEnvio::Enviado);
        QCOMPARE(servidor->versoes.size(), 2);
        for (const auto& v : std::as_const(servidor->versoes))
            QVERIFY(!AbridorBackupTeste::conteudoDoArquivo(v.corpo, kChave).isEmpty());
    }

    // A disk that is full when the copy is made: the failure is told,
    // nothing is sent or stored, and no working file is left. It is told as
    // the disk of the database's folder being full when that disk has no
    // room; a file refused its growth while the disk has room is not.
    void discoCheio_data()
    {
        QTest::addColumn<bool>("cheio");
        QTest::newRow("disco sem espaço") << true;
        QTest::newRow("arquivo sem poder crescer, disco com espaço") << false;
    }
    void discoCheio()
    {
        QFETCH(bool, cheio);
        const QVariantList antes = guardado();
        if (cheio)
            EspacoEmDisco::definirMedida([](const QString&) { return qint64(0); });
        std::shared_ptr<Desfecho> d;
        {
            LimiteDeArquivo limite(16 * 1024);
            d = enviar(false);
        }
        QCOMPARE(d->resultado, ResultadoEnvio::Falhou);
        QVERIFY2(d->mensagem.startsWith(QStringLiteral("Não foi possível copiar o banco: ")),
            qPrintable(d->mensagem));
        QCOMPARE(d->mensagem.contains(QStringLiteral("o disco da pasta %1 está cheio (").arg(pastaDoBanco())),
            cheio);
        QVERIFY(servidor->pedidosPara(ServidorBackupTeste::kVersoes).isEmpty());
        QCOMPARE(guardado(), antes);
    }

    // Local trouble ends as a failure with its reason.
    void problemaLocal_data()
    {
        QTest::addColumn<QString>("ocupado");
        QTest::newRow("pasta no lugar da cópia") << QStringLiteral(".backup-copia.db");
        QTest::newRow("pasta no lugar do cifrado") << QStringLiteral(".backup-envio.bin");
    }

    void problemaLocal()
    {
        QFETCH(QString, ocupado);
        const QString caminho = pastaDoBanco() + QLatin1Char('/') + ocupado;
        QVERIFY(QDir().mkpath(caminho + QStringLiteral("/dentro")));
        const auto d = enviar(false);
        QCOMPARE(d->resultado, ResultadoEnvio::Falhou);
        QVERIFY2(d->mensagem.startsWith(QStringLiteral("Não foi possível copiar o banco: ")),
            qPrintable(d->mensagem));
        QVERIFY(servidor->pedidosPara(ServidorBackupTeste::kVersoes).isEmpty());
        QVERIFY(QDir(caminho).removeRecursively());

        // A leftover plain file is simply replaced.
        QFile sobra(caminho);
        QVERIFY(sobra.open(QIODevice::WriteOnly) && sobra.write("sobra") == 5);
        sobra.close();
        QCOMPARE(enviar(false)->resultado, ResultadoEnvio::Enviado);
    }

    // A copy a send cut short left behind goes at the start, with its
    // journal, and the log says so; one that stays (a folder stands at its
    // name) is logged as not removed, never as removed.
    void copiaDeixada_data()
    {
        QTest::addColumn<bool>("pasta");
        QTest::newRow("arquivo") << false;
        QTest::newRow("pasta no lugar") << true;
    }
    void copiaDeixada()
    {
        QFETCH(bool, pasta);
        const QString copia = BackupNuvem::caminhoCopiaDeTrabalho();
        if (pasta)
            QVERIFY(QDir().mkpath(copia + QStringLiteral("/dentro")));
        else
            QVERIFY(BancoTeste::escreverLixo(copia));
        QVERIFY(BancoTeste::escreverLixo(copia + QStringLiteral("-journal")));
        RegistroLog log;
        BackupNuvem::removerCopiaDeixada();
        QVERIFY(!QFileInfo::exists(copia + QStringLiteral("-journal")));
        QCOMPARE(QFileInfo::exists(copia), pasta);
        QCOMPARE(log.contem(QStringLiteral("cópia de trabalho de um envio interrompido apagada:")), !pasta);
        QCOMPARE(
            log.contem(QStringLiteral("cópia de trabalho de um envio interrompido não pôde ser apagada:")),
            pasta);
        if (pasta)
            QVERIFY(QDir(copia).removeRecursively());
    }

    void pastaSomenteLeitura()
    {
        if (geteuid() == 0)
            QSKIP("the superuser writes into any folder");
        QVERIFY(QFile::setPermissions(pastaDoBanco(), QFile::ReadOwner | QFile::ExeOwner));
        const auto d = enviar(false);
        QVERIFY(
            QFile::setPermissions(pastaDoBanco(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(d->resultado, ResultadoEnvio::Falhou);
        QVERIFY2(d->mensagem.startsWith(QStringLiteral("Não foi possível copiar o banco: ")),
            qPrintable(d->mensagem));
    }
};

ORVELA_TESTE_MAIN(TesteEnvioBackup)
#include "tst_enviobackup.moc"
