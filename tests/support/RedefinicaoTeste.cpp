/*
 * Prepares the access module and drives its button so that a password reset can be opened and
 * dismissed without a server.
 */
#include "support/RedefinicaoTeste.h"

#include "support/Modal.h"
#include "support/Telas.h"

#include <QDialog>
#include <QPushButton>
#include <QtTest>

DolvekAcesso::Configuracao redefinicaoSemResposta(DolvekAcesso::Configuracao base, bool comAcesso)
{
    base.tokenServidor = [comAcesso] { return comAcesso ? QStringLiteral("tok") : QString(); };
    base.gravarSenha = [](const QString&, const QString&, QString*) { return true; };
    // Pronto is not called, so the request stays pending until the window is closed.
    base.chamarServidor = [](QNetworkAccessManager*, const QString&, const QJsonObject&,
                              const DolvekAcesso::Configuracao::Pronto&) {};
    return base;
}

bool esqueciSemRedefinir(QWidget* janela, bool abreJanela)
{
    QPushButton* esqueci = Telas::botao(janela, QStringLiteral("Esqueci minha senha"));
    if (!esqueci)
        return false;
    esqueci->setFocus();
    bool abriu = false;
    // Armed before the key press, which may not return until the dialog closes. `janela` is
    // excepted because it may itself be the active modal widget. Without `abreJanela` nothing
    // watches, and the result is false.
    if (abreJanela)
        aoAbrirModal(
            [&abriu](QWidget* redefinir) {
                abriu = true;
                static_cast<QDialog*>(redefinir)->reject();
            },
            10000, janela);
    QTest::keyClick(esqueci, Qt::Key_Space);
    return abriu;
}
