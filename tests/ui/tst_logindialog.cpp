// The login dialog's three modes: which one a start opens, and what each
// accepts, refuses and stores.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Modal.h"
#include "support/RedefinicaoTeste.h"

#include "db/DbLocal.h"
#include "ui/AuthSistema.h"
#include "ui/Caixa.h"
#include "ui/LoginDialog.h"

#include <QLineEdit>

// The slots meet the dialog through two pieces of shared state: the access that AuthSistema
// stores, prepared before the dialog is built, and the list of boxes that Caixa records, read once
// the dialog has acted. Nothing is passed from one row to the next.
class TesteLoginDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row, not just once per slot, so a row that needs an
    // existing login has to store it itself.
    void init()
    {
        QVERIFY(DbLocal::abrir());
        // The tests count boxes exactly, so one left over from an earlier row would make the next
        // count wrong.
        Caixa::limpar();
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    void modoDaEntrada_data()
    {
        QTest::addColumn<QString>("preparo");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("primeira vez") << ""
                                      << "Criar acesso ao sistema";
        // A login with an empty hash is half an access. It must count as none, so the dialog
        // offers to create one instead of asking for a password that nothing could match.
        QTest::newRow("login sem hash") << "INSERT OR REPLACE INTO cfg_seguranca (id, login, senha_hash) "
                                           "VALUES (1, 'ana', '')"
                                        << "Criar acesso ao sistema";
        QTest::newRow("login completo") << "criar"
                                        << "Entrar no Sistema Orvela";
    }

    void modoDaEntrada()
    {
        QFETCH(QString, preparo);
        QFETCH(QString, titulo);
        // The word "criar" is a marker for going through AuthSistema, which produces a real hash.
        // Any other text that is not empty is run as SQL, and an empty one leaves the store
        // untouched.
        if (preparo == QLatin1String("criar"))
            QVERIFY(AuthSistema::definirLoginSenha(QStringLiteral("ana"), QStringLiteral("x")));
        else if (!preparo.isEmpty())
            QVERIFY(BancoTeste::executar(preparo));

        QString visto;
        // The handler has to be in place before entrar(), which does not return until the modal
        // dialog closes. It notes the title and then rejects the dialog, which lets the call below
        // come back with false.
        aoAbrirModal([&](QWidget* d) {
            visto = d->windowTitle();
            static_cast<QDialog*>(d)->reject();
        });
        QVERIFY(!LoginDialog::entrar(nullptr)); // cancelled
        QCOMPARE(visto, titulo);
    }

    void aceitar_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<QString>("caixa"); // "title | text", empty when accepted

        using M = LoginDialog::Modo;
        // The spaces around the login are deliberate. aceitar() later passes "  beto " unchanged
        // to verificar(), so the dialog and AuthSistema have to agree on how outer spaces are
        // treated.
        QTest::newRow("criar") << int(M::Criar) << "  beto "
                               << ""
                               << "nova"
                               << "nova"
                               << "";
        QTest::newRow("criar sem login") << int(M::Criar) << "   "
                                         << ""
                                         << "nova"
                                         << "nova"
                                         << "Campo obrigatório | Informe o login.";
        QTest::newRow("criar sem senha") << int(M::Criar) << "beto"
                                         << ""
                                         << ""
                                         << ""
                                         << "Campo obrigatório | Informe a senha.";
        // Only the case of the first letter differs, so the two passwords must be compared
        // case-sensitively.
        QTest::newRow("confirmação em outra caixa")
            << int(M::Criar) << "beto"
            << ""
            << "nova"
            << "Nova"
            << "Senhas diferentes | A senha e a confirmação não coincidem.";
        QTest::newRow("entrar") << int(M::Entrar) << " ana "
                                << ""
                                << "antiga"
                                << ""
                                << "";
        QTest::newRow("entrar com senha errada") << int(M::Entrar) << "ana"
                                                 << ""
                                                 << "errada"
                                                 << ""
                                                 << "Não foi possível entrar | Login ou senha incorretos.";
        QTest::newRow("alterar") << int(M::Alterar) << "beto"
                                 << "antiga"
                                 << "nova"
                                 << "nova"
                                 << "";
        QTest::newRow("alterar com a senha atual errada")
            << int(M::Alterar) << "beto"
            << "errada"
            << "nova"
            << "nova"
            << "Senha atual incorreta | Login ou senha incorretos.";
        // Two things are wrong here: the new password is blank and the current one does not match.
        // Exactly one box may appear, and it must be the blank field's, which fixes the order of
        // the checks.
        QTest::newRow("alterar sem nova senha, antes da atual") << int(M::Alterar) << "beto"
                                                                << "errada"
                                                                << ""
                                                                << ""
                                                                << "Campo obrigatório | Informe a senha.";
    }

    void aceitar()
    {
        QFETCH(int, modo);
        QFETCH(QString, login);
        QFETCH(QString, atual);
        QFETCH(QString, senha);
        QFETCH(QString, confirmacao);
        QFETCH(QString, caixa);
        // Entering and changing need an access to work against; creating needs there to be none.
        // It is stored before the dialog is constructed because the change mode fills in the login
        // from it.
        if (modo != LoginDialog::Criar)
            QVERIFY(AuthSistema::definirLoginSenha(QStringLiteral("ana"), QStringLiteral("antiga")));

        LoginDialog d(modo, nullptr);
        const auto preencher = [&d](const char* nome, const QString& texto) {
            // A mode need not have all four fields, so a name that is not found is skipped and one
            // list of calls serves every row.
            if (auto* c = d.findChild<QLineEdit*>(QString::fromLatin1(nome)))
                c->setText(texto);
        };
        if (modo == LoginDialog::Alterar)
            QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("login"))->text(), QStringLiteral("ana"));
        preencher("login", login);
        preencher("senhaAtual", atual);
        preencher("senha", senha);
        preencher("confirmacao", confirmacao);
        // Called directly on a dialog that was never shown, so no event loop runs and the outcome
        // can be read on the next line.
        d.aceitar();

        const auto caixas = Caixa::mostradas();
        if (caixa.isEmpty()) {
            QVERIFY(caixas.isEmpty());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            // For a change this means "beto" with "nova", so both the login and the password must
            // have been replaced, not just one of them.
            QVERIFY(AuthSistema::verificar(login, senha));
            return;
        }
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo + QStringLiteral(" | ") + caixas.first().texto, caixa);
        // Rejected is also the result a QDialog starts with, so this holds when aceitar() shows
        // its box and leaves the dialog open for another try.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // Nothing stored: the access is as it was.
        if (modo == LoginDialog::Criar)
            QVERIFY(!AuthSistema::temLogin());
        else
            QVERIFY(AuthSistema::verificar(QStringLiteral("ana"), QStringLiteral("antiga")));
    }

    // Back from "Esqueci minha senha" without a reset (this computer offline,
    // so only its box; or its window closed), the keyboard is in the password
    // field again, not on the button, and the login waits.
    void esqueciSemRedefinirVoltaASenha_data()
    {
        QTest::addColumn<bool>("comAcesso");
        QTest::newRow("sem acesso ao servidor") << false;
        QTest::newRow("janela fechada") << true;
    }
    void esqueciSemRedefinirVoltaASenha()
    {
        QFETCH(bool, comAcesso);
        QVERIFY(AuthSistema::definirLoginSenha(QStringLiteral("ana"), QStringLiteral("antiga")));
        // The configuration is global to the process, so the current one is kept to be put back
        // after the dialog has been exercised.
        const DolvekAcesso::Configuracao antes = DolvekAcesso::configuracao();
        DolvekAcesso::Configuracao c = redefinicaoSemResposta(antes, comAcesso);
        c.prepararRedefinicao = nullptr;
        DolvekAcesso::configurar(c);

        LoginDialog d(LoginDialog::Entrar, nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        const bool abriu = esqueciSemRedefinir(&d, comAcesso);
        // Put back ahead of the comparisons: a failing QCOMPARE returns from the slot at once and
        // would leave the altered configuration to later tests.
        DolvekAcesso::configurar(antes);

        QCOMPARE(abriu, comAcesso);
        const auto caixas = Caixa::mostradas();
        // Without access the only sign is one box; with access a window opens and closes, and no
        // box may follow it.
        QCOMPARE(caixas.size(), comAcesso ? 0 : 1);
        if (!comAcesso)
            QCOMPARE(caixas.first().titulo, QStringLiteral("Esqueci minha senha"));
        QVERIFY(d.isVisible());
        QCOMPARE(d.focusWidget(), d.findChild<QLineEdit*>(QStringLiteral("senha")));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here for its
// meta-object to be built.
ORVELA_TESTE_MAIN(TesteLoginDialog)
#include "tst_logindialog.moc"
