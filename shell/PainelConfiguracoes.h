#pragma once

#include <QWidget>

// The settings page: a menu of large buttons, each of which only emits its
// signal; the main window decides what each one opens. Reads and writes
// nothing.
class PainelConfiguracoes : public QWidget {
    Q_OBJECT
public:
    explicit PainelConfiguracoes(QWidget* parent = nullptr);

signals:
    void pedirMeuCadastro();
    void pedirAtendimentos();
    void pedirCfgAgenda();
    void pedirLoginSenha();
    void pedirTema();
    void pedirModelos();
    void pedirSobre();
    void voltar();
};
