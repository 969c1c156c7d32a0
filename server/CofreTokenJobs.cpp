/*
 * Turns asynchronous keychain jobs into blocking calls: each operation builds a job with novoJob,
 * runs it through executarJob and translates its error into a plain result. Ownership follows the
 * outcome: after true the unique_ptr deletes the job, after false it must be released. The wait
 * runs an event loop, so other events of the thread can be handled before a call returns.
 */
#include "server/CofreTokenJobs.h"

#include "server/CofreToken.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace CofreToken {
namespace {

template <typename J> std::unique_ptr<J> novoJob(const QString& servico, const QString& chave)
{
    auto job = std::make_unique<J>(servico);
    job->setKey(chave);
    job->setInsecureFallback(false);
    // The caller still reads the error and text after the job finishes, and the unique_ptr deletes
    // it.
    job->setAutoDelete(false);
    return job;
}

void anotarFalha(const char* operacao, const QKeychain::Job& job)
{
    qInfo().noquote() << "[CofreToken]" << operacao << "no cofre do sistema falhou:" << job.error()
                      << job.errorString();
}

} // namespace

bool executarJob(QKeychain::Job* job)
{
    job->setAutoDelete(false);
    QEventLoop laco;
    bool feito = false;
    QObject::connect(job, &QKeychain::Job::finished, &laco, [&feito, &laco] {
        feito = true;
        laco.quit();
    });
    QTimer::singleShot(prazoJobMs(), &laco, &QEventLoop::quit);
    job->start();
    // A job that finishes inside start() has already called quit(), which does nothing on a loop
    // not yet running; exec() would then wait out the whole time-out.
    if (!feito)
        laco.exec();
    if (feito)
        return true;
    qInfo().noquote() << "[CofreToken] o cofre do sistema não respondeu em" << prazoJobMs() << "ms";
    // The lambda connected above goes away with laco, its context object, so a late finish cannot
    // write to feito after this function returns.
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    return false;
}

bool gravarNoCofre(const QString& servico, const QString& chave, const QString& texto)
{
    auto job = novoJob<QKeychain::WritePasswordJob>(servico, chave);
    job->setTextData(texto);
    if (!executarJob(job.get())) {
        job.release(); // deletes itself when it ends
        return false;
    }
    if (job->error() != QKeychain::NoError) {
        anotarFalha("gravar", *job);
        return false;
    }
    return true;
}

Leitura lerDoCofre(const QString& servico, const QString& chave, QString* saida)
{
    auto job = novoJob<QKeychain::ReadPasswordJob>(servico, chave);
    if (!executarJob(job.get())) {
        job.release();
        return Leitura::Falhou;
    }
    // Tested before the other errors so that a first use is neither logged nor taken for a failed
    // store.
    if (job->error() == QKeychain::EntryNotFound)
        return Leitura::NaoEncontrado;
    if (job->error() != QKeychain::NoError) {
        anotarFalha("ler", *job);
        return Leitura::Falhou;
    }
    const QString texto = job->textData();
    if (texto.isEmpty())
        return Leitura::NaoEncontrado;
    *saida = texto;
    return Leitura::Encontrado;
}

void apagarDoCofre(const QString& servico, const QString& chave)
{
    auto job = novoJob<QKeychain::DeletePasswordJob>(servico, chave);
    if (!executarJob(job.get())) {
        job.release();
        return;
    }
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        anotarFalha("apagar", *job);
}

} // namespace CofreToken
