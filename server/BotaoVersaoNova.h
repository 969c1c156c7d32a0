#pragma once

#include "server/Atualizador.h"

#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>

class QNetworkAccessManager;

namespace DolvekVersao {

// The status-bar button that tells the professional a newer version exists.
// Hidden until the first announcement; a click explains the update, lets the
// host close the program, starts the updater and ends the event loop. Its text
// takes the colour of the status bar's text and follows theme changes.
// Building it also puts a waiting updater in place (trocarInstalador).
class BotaoVersaoNova : public QPushButton {
    Q_OBJECT
public:
    // `antesDeAtualizar` (may be empty) closes the host window and answers
    // whether it closed; the update stops when it did not.
    BotaoVersaoNova(QNetworkAccessManager* rede, const Configuracao& cfg,
        std::function<bool()> antesDeAtualizar, QWidget* pai = nullptr);

public Q_SLOTS:
    void mostrarVersao(const QString& versao, const QString& notas);
    void atualizar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    void observar(QWidget* pai);
    void aplicarEstilo();

    Configuracao m_cfg;
    std::function<bool()> m_antesDeAtualizar;
    QString m_versaoDisponivel;
    QString m_notasDisponiveis;
    QString m_corAplicada;
    QPointer<QWidget> m_observado;
    bool m_aplicandoEstilo = false;
};

} // namespace DolvekVersao
