// A second copy of the program, as far as the single-instance guard sees it:
// tries to take the data folder of its environment and says what happened.
//   ajudante_instancia          exit 0 taken, 1 another copy, 2 no lock file
//   ajudante_instancia segurar  when taken, listens for later starts and
//                               keeps it until killed
//   ajudante_instancia gravar   when taken, writes a setting and ends
#include "app/InstanciaUnica.h"
#include "app/Preferencias.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString erro;
    const InstanciaUnica::Resultado r = InstanciaUnica::garantir(false, &erro);
    QTextStream saida(stdout);
    switch (r) {
    case InstanciaUnica::Resultado::Obtida:
        // A holder says so only once it listens, so that a test acting on the
        // socket right after cannot race its creation.
        if (app.arguments().contains(QStringLiteral("segurar"))) {
            InstanciaUnica::escutar(nullptr);
            saida << "obtida" << Qt::endl;
            return app.exec();
        }
        saida << "obtida" << Qt::endl;
        if (app.arguments().contains(QStringLiteral("gravar"))) {
            Preferencias::loja().setValue(
                QStringLiteral("servidor/url_api"), QStringLiteral("https://api.exemplo"));
            Preferencias::loja().sync();
        }
        return 0;
    case InstanciaUnica::Resultado::OutraCopia:
        saida << "outra" << Qt::endl;
        return 1;
    case InstanciaUnica::Resultado::SemTrava:
        saida << "sem trava: " << erro << Qt::endl;
        return 2;
    }
    return 3;
}
