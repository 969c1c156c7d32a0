// The support chat's texts without widgets: error texts with their limits,
// waiting times at their boundaries, topic rows as sent by the server, and
// the report that goes with a new topic.
#include "support/AmbienteTeste.h"

#include "community/SuporteDados.h"

#include <QJsonObject>

// Each _data slot fills a table whose rows Qt Test hands one at a time to the slot of the same
// name, which calls one SuporteDados function and compares the whole text. No window is opened and
// no request is sent. Times are reckoned from a fixed noon in UTC passed in by the test, so no
// result depends on the clock or time zone of the machine.
class TesteSuporteDados : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textoDeErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("corpo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sem resposta")
            << 0 << QJsonObject() << "Sem conexão com o servidor do Orvela da Dolvek (falhou).";
        // Without a limit in the body the text falls back to 5.
        QTest::newRow("assuntos sem limite")
            << 429 << QJsonObject { { "erro", "muitos_assuntos" } }
            << "Você já abriu 5 assuntos hoje. Escreva num assunto que já existe, ou tente amanhã.";
        // The limit counts only as a JSON number: "9" is a string, so the text still says 5.
        QTest::newRow("assuntos limite texto")
            << 429 << QJsonObject { { "erro", "muitos_assuntos" }, { "limite", "9" } }
            << "Você já abriu 5 assuntos hoje. Escreva num assunto que já existe, ou tente amanhã.";
        QTest::newRow("abertos com limite")
            << 429 << QJsonObject { { "erro", "muitos_abertos" }, { "limite", 3 } }
            << "Você já tem 3 assuntos em aberto. Aguarde a resposta da equipe neles, ou escreva num deles.";
        // This code has a fallback of its own, 10 instead of 5.
        QTest::newRow("abertos sem limite")
            << 429 << QJsonObject { { "erro", "muitos_abertos" } }
            << "Você já tem 10 assuntos em aberto. Aguarde a resposta da equipe neles, ou escreva num deles.";
        QTest::newRow("ritmo") << 429 << QJsonObject { { "erro", "muitas_requisicoes" } }
                               << "Muitas mensagens em pouco tempo. Aguarde um pouco e tente de novo.";
        QTest::newRow("prazo") << 409 << QJsonObject { { "erro", "prazo_de_correcao_encerrado" } }
                               << "O prazo para corrigir esta mensagem terminou (15 minutos, e só antes da "
                                  "resposta do outro lado).";
        QTest::newRow("equipe") << 403 << QJsonObject { { "erro", "nao_e_equipe" } }
                                << "Só a equipe do Orvela pode fazer isso.";
        QTest::newRow("sem acesso") << 401 << QJsonObject { { "erro", "token_ausente" } }
                                    << "Este computador ainda não tem acesso ao servidor do Orvela da "
                                       "Dolvek: falta a conta dele no servidor. "
                                       "Salve o Meu Cadastro com a internet ligada e tente de novo.";
        // Same status as the row before, but the code has no text of its own, so the general one
        // names the status.
        QTest::newRow("outro 401") << 401 << QJsonObject { { "erro", "token_invalido" } }
                                   << "Erro no servidor (código 401).";
        QTest::newRow("500 outro codigo")
            << 500 << QJsonObject { { "erro", "qualquer" } } << "Erro no servidor (código 500).";
        // A code that is the number 7 matches no known text and must end in the general one.
        QTest::newRow("codigo nao texto")
            << 502 << QJsonObject { { "erro", 7 } } << "Erro no servidor (código 502).";
    }
    void textoDeErro()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, corpo);
        QFETCH(QString, esperado);
        // The detail "falhou" goes in for all rows yet is expected only in the one with status 0,
        // so this also shows that it stays out of the other texts.
        QCOMPARE(SuporteDados::textoDeErro(status, corpo, QStringLiteral("falhou")), esperado);
    }

    void textoEspera_data()
    {
        QTest::addColumn<int>("segundos");
        QTest::addColumn<QString>("esperado");
        // Less than a minute is shown as 1 min, never as 0.
        QTest::newRow("30 s") << 30 << "há 1 min";
        // Units are cut, not rounded: 3599 / 60 is 59.98 and gives 59.
        QTest::newRow("3599 s") << 3599 << "há 59 min";
        QTest::newRow("3600 s") << 3600 << "há 1 h";
        // Hours run on to the end of the second day (172799 / 3600 = 47.99, so 47); days start at
        // 2.
        QTest::newRow("172799 s") << 172799 << "há 47 h";
        QTest::newRow("172800 s") << 172800 << "há 2 dias";
        // A negative wait puts the time stamp 500 s after "agora", as a server clock running ahead
        // would; it counts as the shortest wait.
        QTest::newRow("no futuro") << -500 << "há 1 min";
    }
    void textoEspera()
    {
        QFETCH(int, segundos);
        QFETCH(QString, esperado);
        const QDateTime agora(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
        QCOMPARE(
            SuporteDados::textoEspera(agora.addSecs(-segundos).toString(Qt::ISODateWithMs), agora), esperado);
        // A date that cannot be read gives an empty text, which the rows of linhas() rely on.
        QCOMPARE(SuporteDados::textoEspera(QStringLiteral("ontem"), agora), QString());
    }

    void linhas_data()
    {
        QTest::addColumn<QJsonObject>("assunto");
        QTest::addColumn<bool>("equipe");
        QTest::addColumn<QString>("esperado");
        const QJsonObject consultorio { { "nome", "<b>Clínica</b>" }, { "id_sistema", "OR-1" } };
        // One unread message takes the singular, the markup in the title stays as sent, and the
        // unreadable date leaves nothing after the dot.
        QTest::newRow("uma nova") << QJsonObject { { "titulo", "<i>PIX</i>" }, { "situacao", "respondido" },
            { "nao_lidas", 1 }, { "ultima_atividade_em", "data ruim" } }
                                  << false << "<i>PIX</i>  (1 nova)\nRespondido · ";
        QTest::newRow("tres novas") << QJsonObject { { "titulo", "A" }, { "situacao", "resolvido" },
            { "nao_lidas", 3 } } << false
                                    << "A  (3 novas)\nResolvido · ";
        // Values of the wrong type count as absent: "2" adds no unread count and the situation 5
        // has no name.
        QTest::newRow("contagem nao numero") << QJsonObject { { "titulo", "A" }, { "situacao", 5 },
            { "nao_lidas", "2" } } << false << "A\n · ";
        // From 11:00 to the noon used in linhas() is 3600 s, hence 1 h.
        QTest::newRow("equipe esperando")
            << QJsonObject { { "titulo", "B" }, { "situacao", "aguardando_equipe" },
                   { "aguardando_desde", "2026-03-05T11:00:00.000Z" }, { "consultorio", consultorio } }
            << true << "B\n<b>Clínica</b> (OR-1)\nAguardando a equipe há 1 h";
        QTest::newRow("equipe espera malformada")
            << QJsonObject { { "titulo", "B" }, { "situacao", "aguardando_equipe" },
                   { "aguardando_desde", "amanhã" }, { "consultorio", consultorio } }
            << true << "B\n<b>Clínica</b> (OR-1)\nAguardando a equipe";
        // Without a practice its line stays, with name and id empty. The waiting time is left out
        // because the topic is not waiting for the staff.
        QTest::newRow("equipe respondido") << QJsonObject { { "titulo", "C" }, { "situacao", "respondido" },
            { "aguardando_desde", "2026-03-05T11:00:00Z" } }
                                           << true << "C\n ()\nRespondido (aguardando o cliente)";
    }
    void linhas()
    {
        QFETCH(QJsonObject, assunto);
        QFETCH(bool, equipe);
        QFETCH(QString, esperado);
        const QDateTime agora(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
        QCOMPARE(SuporteDados::textoLinha(assunto, equipe, agora), esperado);
    }

    void ambienteCortado()
    {
        // One text is 10 characters over each limit: 50 is cut to 40, 130 to 120.
        const QJsonObject a = SuporteDados::ambiente(QString(50, 'v'), 7, QString(130, 's'));
        QCOMPARE(a.value("versao_programa").toString(), QString(40, 'v'));
        // The database version goes in as an int but must leave as a JSON string.
        QCOMPARE(a.value("versao_banco").toVariant().typeId(), QMetaType::QString);
        QCOMPARE(a.value("versao_banco").toString(), QStringLiteral("7"));
        QCOMPARE(a.value("sistema_operacional").toString(), QString(120, 's'));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
ORVELA_TESTE_MAIN(TesteSuporteDados)
#include "tst_suportedados.moc"
