/*
 * Builds agenda slots in memory, hands them to Agenda::valorDaSessao and compares the price it
 * returns. initTestCase fills one database that all the cases share, valor_data gives each case
 * its slot fields and expected price, and valor runs once per row. The data is cleared only after
 * the last row, so a case that wrote to the tables would change the prices seen by those after it.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "agenda/Agenda.h"
#include "db/DbLocal.h"

#include <QApplication>

// The price of a session falls back from the row's own price to the price
// agreed with the patient and then to the catalogue.
class TesteValorDaSessao : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The order of patient 7's rows matters: 170 must stay after 150 to be the latest price,
        // and the unpriced row after both, to show that it is passed over.
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        // Services: 1 costs 200, 2 costs 80, 3 has no price.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meus_atendimentos (id, descricao, tempo, valor) VALUES "
            "(1, 'Sessão', '00h50', 200), (2, 'Avaliação', '01h00', 80), (3, 'Retorno', '00h30', NULL)")));
        // Patient 7 agreed 150 for service 1, later 170, and has a newer row with no price at all;
        // patient 8 has service 1 booked only without a price.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, inicio_atendimento, "
                           "valor_atendimento, id_paciente, nome_paciente) VALUES "
                           "(2, 1, '08h00', 150, 7, 'Ana'), (3, 1, '09h00', 170, 7, 'Ana'), "
                           "(4, 1, '10h00', NULL, 7, 'Ana'), (5, 2, '10h00', 95, 7, 'Ana'), "
                           "(2, 1, '11h00', 0, 8, 'Bia')")));
    }
    void cleanupTestCase() { AmbienteTeste::limparDados(); }

    void valor_data()
    {
        // An id of -1 stands for no weekly row or no exception, and a price of 0 for none given.
        QTest::addColumn<int>("idSemanal");
        QTest::addColumn<double>("valorSemanal");
        QTest::addColumn<int>("idAtendimento");
        QTest::addColumn<int>("idExcecao");
        QTest::addColumn<QString>("substituto");
        QTest::addColumn<int>("idPacienteSubstituto");
        QTest::addColumn<int>("idAtendimentoSubstituto");
        QTest::addColumn<double>("valorSubstituto");
        QTest::addColumn<double>("esperado");

        QTest::newRow("fit-in with its own price")
            << -1 << 0.0 << 0 << 4 << "Ana" << 7 << 1 << 130.0 << 130.0;
        QTest::newRow("fit-in takes the latest agreed price")
            << -1 << 0.0 << 0 << 4 << "Ana" << 7 << 1 << 0.0 << 170.0;
        // The same patient pays 95 here, neither the 170 agreed for service 1 nor the catalogue's
        // 80.
        QTest::newRow("fit-in agreed price is per service")
            << -1 << 0.0 << 0 << 4 << "Ana" << 7 << 2 << 0.0 << 95.0;
        // Patient 8's only row for service 1 has price 0, which does not count as an agreement.
        QTest::newRow("fit-in without an agreed price takes the catalogue")
            << -1 << 0.0 << 0 << 4 << "Bia" << 8 << 1 << 0.0 << 200.0;
        QTest::newRow("fit-in of an unknown service")
            << -1 << 0.0 << 0 << 4 << "Caio" << 9 << 42 << 0.0 << 0.0;
        // The 150 belongs to the appointment being replaced; patient 9 has no weekly row, so
        // service 2 costs the catalogue's 80.
        QTest::newRow("fit-in over a booked slot ignores the slot's price")
            << 3 << 150.0 << 1 << 4 << "Caio" << 9 << 2 << 0.0 << 80.0;
        QTest::newRow("weekly appointment with its price")
            << 1 << 150.0 << 1 << -1 << "" << 0 << 0 << 0.0 << 150.0;
        QTest::newRow("weekly appointment without a price")
            << 5 << 0.0 << 1 << -1 << "" << 0 << 0 << 0.0 << 200.0;
        QTest::newRow("catalogue without a price") << 5 << 0.0 << 3 << -1 << "" << 0 << 0 << 0.0 << 0.0;
        // The exception has an id but no substitute name, which makes it a cancellation: its 300
        // is ignored.
        QTest::newRow("cancelled slot keeps the weekly price")
            << 1 << 150.0 << 1 << 4 << "" << 0 << 0 << 300.0 << 150.0;
        QTest::newRow("free slot") << -1 << 0.0 << 0 << -1 << "" << 0 << 0 << 0.0 << 0.0;
    }
    void valor()
    {
        QFETCH(int, idSemanal);
        QFETCH(double, valorSemanal);
        QFETCH(int, idAtendimento);
        QFETCH(int, idExcecao);
        QFETCH(QString, substituto);
        QFETCH(int, idPacienteSubstituto);
        QFETCH(int, idAtendimentoSubstituto);
        QFETCH(double, valorSubstituto);
        QFETCH(double, esperado);

        Agenda::HorarioDia h;
        h.semanal.id = idSemanal;
        h.semanal.valor = valorSemanal;
        h.semanal.idAtendimento = idAtendimento;
        h.excecao.id = idExcecao;
        h.excecao.nomePacienteSubstituto = substituto;
        h.excecao.idPacienteSubstituto = idPacienteSubstituto;
        h.excecao.idAtendimentoSubstituto = idAtendimentoSubstituto;
        h.excecao.valorSubstituto = valorSubstituto;
        // QCOMPARE allows doubles a relative tolerance, which leaves no practical slack when 0 is
        // expected.
        QCOMPARE(Agenda::valorDaSessao(h), esperado);
    }
};

ORVELA_TESTE_MAIN(TesteValorDaSessao)
#include "tst_valor_da_sessao.moc"
