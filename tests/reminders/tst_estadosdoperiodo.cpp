#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "reminders/Confirmacoes.h"

#include <QApplication>

// The period-wide reading answers, appointment by appointment, what the
// single reading answers, on rows that exercise every part of the rule.
class TesteEstadosDoPeriodo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    void cleanup() { AmbienteTeste::limparDados(); }

    void igualAUmaAUma()
    {
        const QString resposta = QStringLiteral("INSERT INTO confirmacoes_consulta (confirmacao_id, id_paciente, "
                                                "data, horario, resposta, respondido_em) VALUES (?,?,?,?,?,?)");
        const QString pedido = QStringLiteral(
            "INSERT INTO avisos_lembrete (data, horario, id_paciente, com_confirmacao) VALUES (?,?,?,?)");
        // 1: a later "nao_vai" over "confirmou"; 2: a tie on time, the larger
        // numeric id wins (10 over 9); 3: an unknown answer over a request;
        // 4: a request without confirmation; 5: only a request; 6: answers
        // outside the period; 7: nothing; 8: the later answer stored first;
        // 9: an answer without a time loses to one with an empty time.
        const QList<QVariantList> respostas {
            { "1", 1, "2025-03-10", "08h00", "confirmou", "2025-03-09T10:00:00Z" },
            { "2", 1, "2025-03-10", "08h00", "nao_vai", "2025-03-09T11:00:00Z" },
            { "10", 2, "2025-03-11", "09h00", "confirmou", "2025-03-09T10:00:00Z" },
            { "9", 2, "2025-03-11", "09h00", "nao_vai", "2025-03-09T10:00:00Z" },
            { "11", 3, "2025-03-12", "10h00", "talvez", "2025-03-09T10:00:00Z" },
            { "12", 6, "2025-03-30", "10h00", "confirmou", "2025-03-09T10:00:00Z" },
            { "13", 8, "2025-03-17", "08h00", "nao_vai", "2025-03-09T12:00:00Z" },
            { "14", 8, "2025-03-17", "08h00", "confirmou", "2025-03-09T09:00:00Z" },
            { "19", 9, "2025-03-18", "08h00", "nao_vai", "" },
            { "20", 9, "2025-03-18", "08h00", "confirmou", QVariant() },
        };
        for (const QVariantList& v : respostas)
            QVERIFY(BancoTeste::executar(resposta, v));
        const QList<QVariantList> pedidos {
            { "2025-03-12", "10h00", 3, 1 },
            { "2025-03-13", "11h00", 4, 0 },
            { "2025-03-14", "12h00", 5, 1 },
            { "2025-03-14", "12h00", 1, 1 },
        };
        for (const QVariantList& v : pedidos)
            QVERIFY(BancoTeste::executar(pedido, v));

        const QDate de(2025, 3, 10), ate(2025, 3, 23);
        const Confirmacoes::EstadosDoPeriodo periodo(de, ate);
        QSet<int> vistos;
        for (QDate d = de; d <= ate; d = d.addDays(1)) {
            for (int paciente = 1; paciente <= 9; ++paciente) {
                for (const QString& h : { QStringLiteral("08h00"), QStringLiteral("09h00"), QStringLiteral("10h00"),
                         QStringLiteral("11h00"), QStringLiteral("12h00") }) {
                    const int unica = Confirmacoes::estadoDaConsulta(paciente, d, h);
                    QCOMPARE(periodo.estado(paciente, d.toString(Qt::ISODate), h), unica);
                    vistos.insert(unica);
                }
            }
        }
        QCOMPARE(vistos.size(), 4); // every state came up
        QCOMPARE(periodo.estado(2, QStringLiteral("2025-03-11"), QStringLiteral("09h00")), int(Confirmacoes::Confirmou));
        QCOMPARE(periodo.estado(1, QStringLiteral("2025-03-10"), QStringLiteral("08h00")), int(Confirmacoes::NaoVai));
        QCOMPARE(periodo.estado(8, QStringLiteral("2025-03-17"), QStringLiteral("08h00")), int(Confirmacoes::NaoVai));
        QCOMPARE(periodo.estado(9, QStringLiteral("2025-03-18"), QStringLiteral("08h00")), int(Confirmacoes::NaoVai));
    }
};

ORVELA_TESTE_MAIN(TesteEstadosDoPeriodo)
#include "tst_estadosdoperiodo.moc"
