#include "app/Inicializacao.h"

#include <QApplication>
#include <QMainWindow>

namespace Inicializacao {

int executar(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("Orvela"));
    janela.show();
    return app.exec();
}

} // namespace Inicializacao
