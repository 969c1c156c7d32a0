// The issue of whole months of notes as a separate process, for tests that
// kill it at random moments:
//   ajudante_emissao <A1 file> <password> <yyyy-MM>...
// opens the database and the professional's certificate, then issues, month
// after month, the notes of every patient of the month list, as issuing the
// whole month list does. It writes "pronto" once it is about to start, and
// "terminou <month> <emitted> <with problems>" after each month; it exits 0
// when every month is done, 1 when it cannot start.
#include "db/DbLocal.h"
#include "nfse/NfseArquivoCertificado.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseEmissor.h"
#include "nfse/NfseResumo.h"
#include "nfse/NfseSefin.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

#include <memory>

namespace {

QTextStream& saida()
{
    static QTextStream s(stdout);
    return s;
}

struct Emissao {
    std::shared_ptr<NfseCore::Certificado> certificado;
    QStringList meses;

    void proximoMes()
    {
        if (meses.isEmpty()) {
            QCoreApplication::exit(0);
            return;
        }
        const QString texto = meses.takeFirst();
        const QDate mes = QDate::fromString(texto + QStringLiteral("-01"), Qt::ISODate);
        QList<int> pacientes;
        for (const Nfse::ResumoMes& r :
            Nfse::resumoDoMes(mes.year(), mes.month(), Nfse::carregarConfig().ambiente))
            pacientes << r.idPaciente;
        auto* emissor = new Nfse::Emissor(certificado, mes.year(), mes.month());
        QObject::connect(emissor, &Nfse::Emissor::terminou, emissor,
            [this, emissor, texto](int emitidas, int comProblema) {
                saida() << "terminou " << texto << ' ' << emitidas << ' ' << comProblema << Qt::endl;
                emissor->deleteLater();
                proximoMes();
            });
        emissor->emitir(pacientes, {});
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream erros(stderr);
    if (a.size() < 4) {
        erros << "uso: ajudante_emissao <arquivo A1> <senha> <aaaa-mm>..." << Qt::endl;
        return 2;
    }
    QString erro;
    if (!DbLocal::abrir(&erro)) {
        erros << erro << Qt::endl;
        return 1;
    }
    Emissao emissao { Nfse::abrirCertificado(a.at(1), a.at(2), erro), a.mid(3) };
    if (!emissao.certificado) {
        erros << erro << Qt::endl;
        return 1;
    }
    // The program's pace, shortened: a killed run meets every step sooner.
    Nfse::esperas().tentativaMs = 20;
    Nfse::esperas().entrePacientesMs = 0;
    saida() << "pronto" << Qt::endl;
    emissao.proximoMes();
    return app.exec();
}
