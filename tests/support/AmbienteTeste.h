#pragma once

#include <QString>
#include <QtTest>

// Every test process runs in a world of its own: a fresh temporary HOME with
// its XDG folders, a fresh temporary folder, and a data folder inside it (the
// program's self-contained-image rule puts the data folder under the user's
// data location, which here is the temporary one). Nothing a test does can
// reach the real user's data, settings or secret store items.
namespace AmbienteTeste {

// Builds the isolated environment, with the process set up as the program
// sets itself up at start. Must run before the application object is
// created; ORVELA_TESTE_MAIN does it.
void preparar();

// The temporary root of this test process (HOME lives below it).
QString raiz();

// The data folder the program will use (DbLocal::pastaDados answers the same).
QString pastaDados();

// Closes the default database connection and removes the data folder, so the
// next test function starts from nothing.
void limparDados();

} // namespace AmbienteTeste

// Like QTEST_MAIN, with the isolated environment and a widgets application
// (offscreen unless QT_QPA_PLATFORM says otherwise). Message boxes go through
// Caixa in test mode, so none ever waits for a click.
#define ORVELA_TESTE_MAIN(Classe) ORVELA_TESTE_MAIN_NA_TELA(Classe, 0, 0)

// The same on an offscreen screen of `largura` x `altura` pixels at 96 dpi
// (0 x 0: the platform's own screen).
#define ORVELA_TESTE_MAIN_NA_TELA(Classe, largura, altura)                                                   \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        AmbienteTeste::preparar();                                                                           \
        AmbienteTeste::usarTela(largura, altura);                                                            \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        AmbienteTeste::aposCriarAplicacao();                                                                 \
        Classe tc;                                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

namespace AmbienteTeste {
// Before the application object: the offscreen screen becomes `largura` x
// `altura` pixels at 96 dpi. With 0 x 0 nothing changes.
void usarTela(int largura, int altura);
// Application-level set-up that needs the application object (test mode of
// the message boxes, and the like). Called by ORVELA_TESTE_MAIN.
void aposCriarAplicacao();
}
