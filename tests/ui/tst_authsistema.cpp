// The program login as it is stored and checked: the trimming rules, the
// Argon2id hash, refusals that leave the previous pair in place, and the
// inactivity period read from the register.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "db/DbLocal.h"
#include "ui/AuthSistema.h"

using BancoTeste::executar;

// Exercises AuthSistema against a real local database, opened before each test row and cleared
// after it. Pairs go in through `definirLoginSenha` and are checked through `verificar`, while
// direct SQL either looks at the stored hash or prepares states the interface refuses to create.
// The data-driven tests share one pattern: a `_data` method lists the inputs with the expected
// outcome, and the method of the same name runs once per row. Error texts are compared word for
// word in nearly every refusal, so changing a message in the program means changing it here.
class TesteAuthSistema : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(DbLocal::abrir()); }
    void cleanup() { AmbienteTeste::limparDados(); }

    void criarEConferir_data()
    {
        // The first two columns are what gets saved, the next two what is typed at the login, and
        // `entra` tells whether that must be accepted.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("loginDigitado");
        QTest::addColumn<QString>("senhaDigitada");
        QTest::addColumn<bool>("entra");

        const QString s = QStringLiteral("Cafe-2024");
        // Logins are trimmed when saved and when typed: "  ana.souza  " is stored as "ana.souza",
        // and the next row's "\tana.souza " is reduced to the same text. Letter case still counts,
        // so "Ana.souza" is refused.
        QTest::newRow("login com espaços, digitado sem eles")
            << "  ana.souza  " << s << "ana.souza" << s << true;
        QTest::newRow("login digitado com espaços") << "ana.souza" << s << "\tana.souza " << s << true;
        QTest::newRow("login em outra caixa") << "ana.souza" << s << "Ana.souza" << s << false;
        QTest::newRow("senha errada") << "ana" << s << "ana"
                                      << "Cafe-2025" << false;
        // Passwords, unlike logins, are never trimmed: " abc " opens only with both spaces, and
        // "abc" fails in the row after this one.
        QTest::newRow("senha com espaços guardada com eles") << "ana"
                                                             << " abc "
                                                             << "ana"
                                                             << " abc " << true;
        QTest::newRow("senha com espaços digitada sem eles") << "ana"
                                                             << " abc "
                                                             << "ana"
                                                             << "abc" << false;
        QTest::newRow("senha acentuada")
            << "ana" << QStringLiteral("coração ção") << "ana" << QStringLiteral("coração ção") << true;
    }

    void criarEConferir()
    {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(QString, loginDigitado);
        QFETCH(QString, senhaDigitada);
        QFETCH(bool, entra);

        QString erro;
        QVERIFY2(AuthSistema::definirLoginSenha(login, senha, &erro), qPrintable(erro));
        QVERIFY(AuthSistema::temLogin());
        QCOMPARE(AuthSistema::loginAtual(), login.trimmed());

        // Reads the column directly, because the interface gives no access to the hash.
        const QString hash
            = BancoTeste::valor(QStringLiteral("SELECT senha_hash FROM cfg_seguranca WHERE id = 1"))
                  .toString();
        // The prefix fixes the algorithm and its cost: Argon2id version 19, 65536 KiB of memory,
        // two passes, one lane. Changing a cost in the program makes this fail.
        QVERIFY2(hash.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(hash));
        QVERIFY(!hash.contains(senha.trimmed()));

        erro.clear();
        QCOMPARE(AuthSistema::verificar(loginDigitado, senhaDigitada, &erro), entra);
        // A wrong login and a wrong password give the same message, so the answer does not tell
        // which half was wrong. Success leaves the error empty.
        QCOMPARE(erro, entra ? QString() : QStringLiteral("Login ou senha incorretos."));
    }

    void trocaInvalidaPreservaOPar_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("erroEsperado");
        // " \t " is not empty as typed, but nothing is left after trimming, so it counts as blank.
        QTest::newRow("login em branco") << " \t "
                                         << "nova"
                                         << "O login não pode ficar em branco.";
        QTest::newRow("senha vazia") << "beto"
                                     << ""
                                     << "A senha não pode ficar em branco.";
    }

    void trocaInvalidaPreservaOPar()
    {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(QString, erroEsperado);

        // A valid pair has to exist first; the last check then proves that the refused change left
        // both its login and its password working.
        QVERIFY(AuthSistema::definirLoginSenha(QStringLiteral("ana"), QStringLiteral("antiga")));
        QString erro;
        QVERIFY(!AuthSistema::definirLoginSenha(login, senha, &erro));
        QCOMPARE(erro, erroEsperado);
        QVERIFY(AuthSistema::verificar(QStringLiteral("ana"), QStringLiteral("antiga")));
    }

    void trocaValidaSubstituiOPar()
    {
        QVERIFY(AuthSistema::definirLoginSenha(QStringLiteral("ana"), QStringLiteral("antiga")));
        // Saved with spaces around it and checked below as "beto". The middle check pairs the new
        // login with the old password, which shows that both halves were replaced together.
        QVERIFY(AuthSistema::definirLoginSenha(QStringLiteral(" beto "), QStringLiteral("nova")));
        QVERIFY(!AuthSistema::verificar(QStringLiteral("ana"), QStringLiteral("antiga")));
        QVERIFY(!AuthSistema::verificar(QStringLiteral("beto"), QStringLiteral("antiga")));
        QVERIFY(AuthSistema::verificar(QStringLiteral("beto"), QStringLiteral("nova")));
    }

    void semLoginCompleto_data()
    {
        QTest::addColumn<QString>("preparo");
        QTest::newRow("sem linha") << "DELETE FROM cfg_seguranca";
        QTest::newRow("login sem hash") << "INSERT OR REPLACE INTO cfg_seguranca (id, login, senha_hash) "
                                           "VALUES (1, 'ana', '')";
        // The hash text only needs to be non-empty here: with a blank login the pair counts as not
        // configured, whatever the hash column holds.
        QTest::newRow("hash sem login") << "INSERT OR REPLACE INTO cfg_seguranca (id, login, senha_hash) "
                                           "VALUES (1, '', '$argon2id$v=19$m=65536,t=2,p=1$x$y')";
    }

    void semLoginCompleto()
    {
        QFETCH(QString, preparo);
        QVERIFY(executar(preparo));
        QVERIFY(!AuthSistema::temLogin());
        QString erro;
        QVERIFY(!AuthSistema::verificar(QStringLiteral("ana"), QStringLiteral("x"), &erro));
        // An incomplete pair is reported as not configured rather than as a wrong password.
        QCOMPARE(erro, QStringLiteral("O login ainda não foi configurado."));
    }

    void bancoSemTabelaDeSeguranca()
    {
        // A missing table has its own message, distinct from the one for a missing or incomplete
        // row.
        QVERIFY(executar(QStringLiteral("DROP TABLE cfg_seguranca")));
        QString erro;
        QVERIFY(!AuthSistema::verificar(QStringLiteral("ana"), QStringLiteral("x"), &erro));
        QCOMPARE(erro, QStringLiteral("Configuração de acesso não encontrada."));
        erro.clear();
        QVERIFY(!AuthSistema::definirLoginSenha(QStringLiteral("ana"), QStringLiteral("x"), &erro));
        // Saving must fail with some explanation; its wording is left open here, unlike in the
        // other refusals.
        QVERIFY(!erro.isEmpty());
        QVERIFY(!AuthSistema::temLogin());
        QCOMPARE(AuthSistema::loginAtual(), QString());
    }

    void minutosInatividade_data()
    {
        QTest::addColumn<QString>("preparo");
        QTest::addColumn<int>("minutos");
        // No row and a NULL both give the default of 10. A stored number is kept within 1 to 120
        // instead: 0 becomes 1, 500 becomes 120 and 30 stays as it is.
        QTest::newRow("sem cadastro") << "DELETE FROM meu_cadastro" << 10;
        QTest::newRow("nulo")
            << "INSERT INTO meu_cadastro (id, periodo_inatividade_bloqueio) VALUES (1, NULL)" << 10;
        QTest::newRow("zero") << "INSERT INTO meu_cadastro (id, periodo_inatividade_bloqueio) VALUES (1, 0)"
                              << 1;
        QTest::newRow("quinhentos")
            << "INSERT INTO meu_cadastro (id, periodo_inatividade_bloqueio) VALUES (1, 500)" << 120;
        QTest::newRow("trinta")
            << "INSERT INTO meu_cadastro (id, periodo_inatividade_bloqueio) VALUES (1, 30)" << 30;
    }

    void minutosInatividade()
    {
        QFETCH(QString, preparo);
        QFETCH(int, minutos);
        // Clears the table first, so that the row inserted with id 1 cannot collide with one
        // already there.
        QVERIFY(executar(QStringLiteral("DELETE FROM meu_cadastro")));
        QVERIFY(executar(preparo));
        QCOMPARE(AuthSistema::minutosInatividade(), minutos);
    }
};

ORVELA_TESTE_MAIN(TesteAuthSistema)
#include "tst_authsistema.moc"
