#include "backup/EnvioBackup.h"

#include "backup/EstadoBackup.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"

#include <QDebug>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace BackupNuvem {
namespace {

int g_avisoMs = 700;
int g_limiteMs = 90000;

} // namespace

void definirPrazosAoFechar(int avisoMs, int limiteMs)
{
    g_avisoMs = avisoMs;
    g_limiteMs = limiteMs;
}

void enviarAoFechar(QWidget* parent)
{
    if (!ativo() || Sessao::somenteConsulta())
        return;

    struct Estado {
        bool terminou = false;
        // Something goes out: the fingerprint differed and the backup file
        // is being written and posted.
        bool enviando = false;
        bool prazoDoAviso = false;
        QString falha;
        QPointer<QEventLoop> laco;
        QPointer<QDialog> aviso;
    };
    auto estado = std::make_shared<Estado>();
    auto* laco = new QEventLoop;
    estado->laco = laco;
    QNetworkAccessManager rede;

    QDialog aviso(parent);
    estado->aviso = &aviso;
    DialogoNaTela::manterNaTela(&aviso);
    aviso.setWindowTitle(QStringLiteral("Backup na nuvem"));
    auto* layout = new QVBoxLayout(&aviso);
    auto* texto = new QLabel(QStringLiteral("Enviando o backup para a nuvem...\nIsso leva poucos segundos."));
    texto->setTextFormat(Qt::PlainText);
    layout->addWidget(texto);
    auto* pular = new QPushButton(QStringLiteral("Pular desta vez"));
    layout->addWidget(pular);
    QObject::connect(pular, &QPushButton::clicked, laco, &QEventLoop::quit);

    QElapsedTimer desdeOInicio;
    desdeOInicio.start();

    // The notice says it is sending: it waits for both its delay and the
    // start of the sending, so a close that only copies and compares an
    // unchanged practice never shows it.
    const auto avisarSeFor = [estado] {
        if (estado->enviando && estado->prazoDoAviso && !estado->terminou && estado->aviso)
            estado->aviso->show();
    };
    enviar(
        &rede, false,
        [estado](ResultadoEnvio resultado, const QString& mensagem) {
            estado->terminou = true;
            if (resultado == ResultadoEnvio::Falhou)
                estado->falha = mensagem;
            if (estado->laco)
                estado->laco->quit();
        },
        [estado, avisarSeFor] {
            estado->enviando = true;
            avisarSeFor();
        });

    if (!estado->terminou) {
        // Counted from the call's start; the notice only ever shows while the
        // wait runs (the check of the badge may already have spun local
        // loops of its own, for the secret store). The copy and the sealing
        // run on their worker meanwhile, so the notice answers at once.
        QTimer::singleShot(
            qMax<qint64>(0, g_avisoMs - desdeOInicio.elapsed()), &aviso, [estado, avisarSeFor] {
                estado->prazoDoAviso = true;
                avisarSeFor();
            });
        QTimer::singleShot(qMax<qint64>(0, g_limiteMs - desdeOInicio.elapsed()), laco, &QEventLoop::quit);
        laco->exec();
    }
    delete laco;
    aviso.hide();
    // Skipped or out of time: the work still under way is told to stop, so
    // that nothing of it runs on while the program closes. The close goes
    // on at once; the worker removes its files after, and the program waits
    // for it before it ends.
    if (!estado->terminou)
        pararPreparo();

    if (estado->terminou && !estado->falha.isEmpty())
        qWarning() << "[BackupNuvem] envio ao fechar falhou:" << estado->falha;
}

} // namespace BackupNuvem
