#pragma once

#include <QString>

// The interface settings of this computer, kept in the single row (id 1) of
// `cfg_app`: the colour theme and the main window's size and position. All
// calls use the default connection and report nothing: a failed read leaves
// the defaults, a failed write is simply not kept.
struct CfgApp {
    QString tema = QStringLiteral("claro"); // as stored; unknown keys mean Tema::padrao()
    int janelaLargura = 1024;
    int janelaAltura = 768;
    int janelaPosX = -1; // -1: never saved
    int janelaPosY = -1;

    // Creates the row with the column defaults when it is missing.
    static void garantirLinha();
    // The stored settings, or the defaults when the row cannot be read.
    static CfgApp carregar();
    static void salvarTema(const QString& chave);
    static void salvarJanela(int x, int y, int largura, int altura);
};
