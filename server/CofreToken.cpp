/*
 * Keeps one token in memory in front of the two places it can live, the system secret store and a
 * database copy reached through callbacks. iniciar must run first, since it fills the shared state
 * the other functions read. The first token() then loads the value, a database copy taking
 * precedence over the store, and later calls answer from memory. definirToken changes memory first
 * and the stored copies after it.
 */
#include "server/CofreToken.h"

#include "app/Segredos.h"
#include "server/CofreTokenJobs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>


namespace CofreToken {
namespace {

struct Estado {
    QString servico;
    QString resumoPasta;
    QString chave;
    LerBanco lerBanco;
    GravarBanco gravarBanco;
    QString token;
    bool carregado = false;
    bool modoBanco = false; // the store failed: the token lives in the database
    int prazoJobMs = 60000;
};

Estado& estado()
{
    static Estado e;
    return e;
}

QString caminhoDaPasta(const QString& pasta)
{
    const QFileInfo info(pasta);
    const QString canonico = info.canonicalFilePath();
    return canonico.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonico;
}

void carregar()
{
    Estado& e = estado();
    // Set before any store job runs: a job spins a local event loop, and a token() call arriving
    // from it must get the cached value instead of starting a second load.
    e.carregado = true;
    const QString doBanco = e.lerBanco().trimmed();
    if (!doBanco.isEmpty()) {
        Segredos::soltar(e.token);
        e.token = doBanco;
        e.modoBanco = !gravarNoCofre(e.servico, e.chave, doBanco);
        // The clear copy goes as soon as the store holds the token.
        if (!e.modoBanco && e.gravarBanco)
            e.gravarBanco(QString());
        return;
    }
    QString lido;
    const Leitura r = lerDoCofre(e.servico, e.chave, &lido);
    Segredos::soltar(e.token);
    e.token = lido.trimmed();
    // A missing entry is not a failure; only Falhou switches to the database mode.
    e.modoBanco = r == Leitura::Falhou;
}

} // namespace

QString nomeServico(const QString& nome)
{
    return QStringLiteral("Dolvek - ") + nome;
}

void iniciar(const QString& nome, const QString& pastaDados, LerBanco lerBanco, GravarBanco gravarBanco)
{
    Estado& e = estado();
    e.servico = nomeServico(nome);
    const QByteArray resumo
        = QCryptographicHash::hash(caminhoDaPasta(pastaDados).toUtf8(), QCryptographicHash::Sha256).toHex();
    e.resumoPasta = QString::fromLatin1(resumo.left(16));
    // entradaDaPasta reads resumoPasta from the state, so the digest has to be stored first or the
    // key would come out empty.
    e.chave = entradaDaPasta(QStringLiteral("token_api"));
    e.lerBanco = std::move(lerBanco);
    e.gravarBanco = std::move(gravarBanco);
    esquecerCache();
}

QString servico()
{
    return estado().servico;
}

QString resumoDaPasta()
{
    return estado().resumoPasta;
}

QString entradaDaPasta(const QString& nome)
{
    const Estado& e = estado();
    return e.resumoPasta.isEmpty() ? QString() : nome + QLatin1Char('@') + e.resumoPasta;
}

QString token()
{
    Estado& e = estado();
    if (!e.carregado && e.lerBanco)
        carregar();
    return e.token;
}

void esquecerCache()
{
    Estado& e = estado();
    Segredos::soltar(e.token);
    e.carregado = false;
    e.modoBanco = false;
}

void definirToken(const QString& novo)
{
    Estado& e = estado();
    const QString t = novo.trimmed();
    e.carregado = true;
    Segredos::soltar(e.token);
    e.token = t;
    if (!t.isEmpty()) {
        e.modoBanco = !gravarNoCofre(e.servico, e.chave, t);
        // Written on both outcomes: after a success an old database copy must go, or the next
        // carregar would find it first and put it back over the new token.
        if (e.gravarBanco)
            e.gravarBanco(e.modoBanco ? t : QString());
        return;
    }
    apagarDoCofre(e.servico, e.chave);
    if (e.gravarBanco)
        e.gravarBanco(QString());
}

QString descricaoArmazenamento()
{
    // token() comes first because its load is what settles modoBanco.
    if (token().isEmpty())
        return QStringLiteral("nenhum token guardado neste computador");
    if (estado().modoBanco)
        return QStringLiteral("banco de dados (o cofre do sistema não está disponível)");
    return QStringLiteral("cofre de senhas do sistema");
}

void definirPrazoJobMs(int ms)
{
    estado().prazoJobMs = ms;
}

int prazoJobMs()
{
    return estado().prazoJobMs;
}

} // namespace CofreToken
