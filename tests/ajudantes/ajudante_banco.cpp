// The program's database work as a separate process, for tests that kill it
// at random moments:
//   ajudante_banco abrir      opens (and upgrades) the database; exit 0 or 1
//   ajudante_banco copiar     opens it, then takes daily copies until killed
//   ajudante_banco restaurar  puts a pending restore in place, then opens
// It writes "pronto" once it is about to start the work.
#include "db/DbBackup.h"
#include "db/DbLocal.h"
#include "db/Restauracao.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString modo = app.arguments().value(1);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    saida << "pronto" << Qt::endl;
    QString erro;
    if (modo == QLatin1String("restaurar"))
        DbLocal::aplicarRestauracaoPendente(&erro);
    if (!DbLocal::abrir(&erro)) {
        erros << erro << Qt::endl;
        return 1;
    }
    if (modo == QLatin1String("copiar")) {
        for (;;)
            if (!DbBackup::executar(&erro)) {
                erros << erro << Qt::endl;
                return 1;
            }
    }
    return 0;
}
