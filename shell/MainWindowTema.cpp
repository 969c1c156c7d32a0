// Colour themes: applying one to the whole application and cycling to the next.
#include "shell/MainWindow.h"

#include "db/CfgApp.h"
#include "shell/PaletaTema.h"
#include "ui/Tema.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QStatusBar>

void MainWindow::aplicarTema(const QString& chave)
{
    // The font the program started with, so a theme without fonts of its own
    // goes back to it.
    static const QFont fonteBase = QApplication::font();

    const QPalette paleta = PaletaTema::paleta(chave);
    QApplication::setPalette(paleta);
    statusBar()->setPalette(PaletaTema::paletaBarra(paleta, chave));

    QFont fonte = fonteBase;
    const QStringList familias = Tema::fontes(chave);
    if (!familias.isEmpty())
        fonte.setFamilies(familias);
    QApplication::setFont(fonte);

    if (areaConteudo)
        areaConteudo->setStyleSheet(PaletaTema::folhaConteudo(chave));
    const QString folhaMenu = PaletaTema::folhaBotaoMenu(chave);
    for (QPushButton* botao : std::as_const(botoesMenu))
        botao->setStyleSheet(folhaMenu);
    qApp->setStyleSheet(PaletaTema::folhaAplicacao(chave));
    tema = chave;
}

void MainWindow::alternarTema()
{
    const QStringList chaves = Tema::chaves();
    const int proximo = int((chaves.indexOf(tema) + 1) % chaves.size());
    const QString chave = chaves.at(proximo);
    aplicarTema(chave);
    CfgApp::salvarTema(chave);
    statusBar()->showMessage(
        QStringLiteral("Tema: %1 (%2 de %3)").arg(Tema::nome(chave)).arg(proximo + 1).arg(chaves.size()),
        6000);
}
