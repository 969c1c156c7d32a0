#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Telas.h"

#include "agenda/AgendaSemanalDialog.h"
#include "agenda/AgendaSemanalView.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>

// One patient's weekly agenda: what booking, altering and deleting write, the
// marks they keep on the patient and the service, and the bookings refused.
//
// The clock stands on Wednesday 05/03/2025. Working hours, Monday to Friday:
// 08h00-12h00 and 14h00-18h00. Ana (1) and Bruno (2) are patients; the
// services are "Sessão" (1, 01h00, 150, weekly), "Avaliação" (2, 01h30, 200,
// weekly) and "Terapia quinzenal" (3, 01h00, 120, fortnightly).
class TesteTelasSemanal : public QObject {
    Q_OBJECT

    static QVariantMap ana() { return { { "id", 1 }, { "nome", QStringLiteral("Ana Sá") } }; }

    // Fills the dialog's form; `quinzena` is only used by fortnightly services.
    static void preencher(AgendaSemanalDialog& d, int dia, const QString& inicio, int servico,
        const QString& quinzena = QString(), const QString& preco = QString())
    {
        const auto combo = [&d](const char* nome) { return d.findChild<QComboBox*>(QLatin1String(nome)); };
        combo("dia")->setCurrentIndex(combo("dia")->findData(dia));
        combo("inicio")->setCurrentText(inicio);
        combo("atendimento")->setCurrentIndex(combo("atendimento")->findData(servico));
        if (!quinzena.isEmpty())
            combo("quinzena")->setCurrentText(quinzena);
        if (!preco.isEmpty())
            d.findChild<QLineEdit*>(QStringLiteral("valor"))->setText(preco);
    }
    static void clicar(QWidget& w, const char* nome)
    {
        w.findChild<QPushButton*>(QLatin1String(nome))->click();
    }
    static QTableWidget* tabela(QWidget& w) { return w.findChild<QTableWidget*>(QStringLiteral("tabela")); }
    // The one box shown since the last look, "" when none was.
    static QString caixaMostrada()
    {
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        return caixas.isEmpty() ? QString() : caixas.last().texto;
    }

private Q_SLOTS:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Relogio::fixar(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        Caixa::limpar();
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome) VALUES (1, 'Ana Sá'), (2, 'Bruno')")));
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meus_atendimentos (id, descricao, tempo, valor, periodico, em_uso) VALUES "
            "(1, 'Sessão', '01h00', 150, 'Semanal', 0), (2, 'Avaliação', '01h30', 200, 'Semanal', 0), "
            "(3, 'Terapia quinzenal', '01h00', 120, 'Quatorzenal', 0)")));
        for (int dia = 2; dia <= 6; ++dia)
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha, "
                               "ativo_tarde, inicio_tarde, fim_tarde) VALUES (%1, 1, '08h00', '12h00', 1, "
                               "'14h00', '18h00')")
                    .arg(dia)));
    }
    void cleanup()
    {
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void tituloETamanho()
    {
        AgendaSemanalDialog comNome(ana(), nullptr);
        QCOMPARE(comNome.windowTitle(), QStringLiteral("Agenda Semanal - Ana Sá"));
        QCOMPARE(comNome.size(), QSize(950, 420));
        AgendaSemanalDialog semNome({ { "id", 1 } }, nullptr);
        QCOMPARE(semNome.windowTitle(), QStringLiteral("Agenda Semanal - Paciente"));
    }

    // Book, alter and delete one appointment, with the marks on the patient
    // and the services following each step.
    void agendarAlterarExcluir()
    {
        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, 2, QStringLiteral("09h00"), 1, QString(), QStringLiteral("135,00"));
        clicar(d, "agendar");
        QCOMPARE(caixaMostrada(), QString());
        QSqlQuery q(
            QStringLiteral("SELECT dia_da_semana, id_atendimento, descricao_atendimento, tempo_atendimento, "
                           "inicio_atendimento, fim_atendimento, valor_atendimento, data_referencia, "
                           "id_paciente, nome_paciente FROM agenda_semanal"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), QStringLiteral("Sessão"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("01h00"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("09h00"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("10h00"));
        QCOMPARE(q.value(6).toDouble(), 135.0);
        QVERIFY(!q.isNull(7));
        QCOMPARE(q.value(7).toString(), QString());
        QCOMPARE(q.value(8).toInt(), 1);
        QCOMPARE(q.value(9).toString(), QStringLiteral("Ana Sá"));
        QVERIFY(!q.next());
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT pode_excluir FROM meus_pacientes WHERE id = 1")).toInt(),
            2);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 1")).toInt(),
            1);
        QCOMPARE(tabela(d)->rowCount(), 1);
        QCOMPARE(tabela(d)->item(0, 0)->text(), QStringLiteral("Segunda"));

        // Altering to another service and day: the first service is free again.
        tabela(d)->selectRow(0);
        QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("inicio"))->currentText(), QStringLiteral("09h00"));
        preencher(d, 4, QStringLiteral("15h00"), 2);
        clicar(d, "alterar");
        QCOMPARE(caixaMostrada(), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal")).toInt(), 1);
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral(
                         "SELECT dia_da_semana || ' ' || inicio_atendimento || '-' || fim_atendimento "
                         "|| ' ' || descricao_atendimento || ' ' || valor_atendimento FROM agenda_semanal"))
                     .toString(),
            QStringLiteral("4 15h00-16h30 Avaliação 200"));
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 1")).toInt(),
            0);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 2")).toInt(),
            1);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT pode_excluir FROM meus_pacientes WHERE id = 1")).toInt(),
            2);

        // Deleting asks first; "No" keeps the appointment.
        tabela(d)->selectRow(0);
        Caixa::responder(QMessageBox::No);
        clicar(d, "excluir");
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal")).toInt(), 1);
        Caixa::mostradas();
        Caixa::responder(QMessageBox::Yes);
        clicar(d, "excluir");
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal")).toInt(), 0);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT pode_excluir FROM meus_pacientes WHERE id = 1")).toInt(),
            1);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 2")).toInt(),
            0);
        QCOMPARE(tabela(d)->rowCount(), 0);
    }

    // A service used by another patient stays in use when one patient lets it go.
    void marcaDoServicoCompartilhado()
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, inicio_atendimento, "
                           "fim_atendimento, id_paciente) VALUES (3, 1, '08h00', '09h00', 2)")));
        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, 2, QStringLiteral("08h00"), 1);
        clicar(d, "agendar");
        tabela(d)->selectRow(0);
        Caixa::responder(QMessageBox::Yes);
        clicar(d, "excluir");
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal WHERE id_paciente = 1"))
                .toInt(),
            0);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 1")).toInt(),
            1);
    }

    // The week chosen for a fortnightly service fixes its reference date; a
    // weekly service stores none.
    void referenciaQuatorzenal_data()
    {
        QTest::addColumn<int>("servico");
        QTest::addColumn<QString>("quinzena");
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<QString>("frequencia");
        QTest::newRow("this week") << 3 << "esta semana"
                                   << "2025-03-10"
                                   << "Quatorzenal (próxima: 10/03/2025)";
        QTest::newRow("next week") << 3 << "próxima semana"
                                   << "2025-03-17"
                                   << "Quatorzenal (próxima: 17/03/2025)";
        QTest::newRow("weekly service") << 1 << "próxima semana"
                                        << ""
                                        << "Semanal";
    }
    void referenciaQuatorzenal()
    {
        QFETCH(int, servico);
        QFETCH(QString, quinzena);
        QFETCH(QString, referencia);
        QFETCH(QString, frequencia);
        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, 2, QStringLiteral("10h00"), servico, quinzena);
        QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("quinzena"))->isEnabled(), servico == 3);
        clicar(d, "agendar");
        QCOMPARE(caixaMostrada(), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT data_referencia FROM agenda_semanal")).toString(),
            referencia);
        QCOMPARE(tabela(d)->item(0, 5)->text(), frequencia);
        // Selecting the row shows the week it was booked for.
        tabela(d)->selectRow(0);
        if (servico == 3)
            QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("quinzena"))->currentText(), quinzena);
    }

    // Bruno's appointment stands on the given weekday and start, for an hour,
    // weekly ("-") or fortnightly from a reference date. Ana's booking is
    // tried against it; `recusa` is the start of the refusal, empty when the
    // booking is accepted.
    void sobreposicao_data()
    {
        QTest::addColumn<int>("diaOutro");
        QTest::addColumn<QString>("inicioOutro");
        QTest::addColumn<QString>("referenciaOutro");
        QTest::addColumn<int>("dia");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<int>("servico");
        QTest::addColumn<QString>("quinzena");
        QTest::addColumn<QString>("recusa");

        const QString sobrepoe
            = QStringLiteral("Este horário se sobrepõe ao agendamento de Bruno (Segunda, 09h00 às 10h00)");
        QTest::newRow("same start") << 2 << "09h00"
                                    << "-" << 2 << "09h00" << 1 << "" << sobrepoe;
        QTest::newRow("starts inside") << 2 << "09h00"
                                       << "-" << 2 << "09h45" << 1 << "" << sobrepoe;
        QTest::newRow("ends inside") << 2 << "09h00"
                                     << "-" << 2 << "08h00" << 2 << "" << sobrepoe;
        QTest::newRow("right after") << 2 << "09h00"
                                     << "-" << 2 << "10h00" << 1 << ""
                                     << "";
        QTest::newRow("right before") << 2 << "09h00"
                                      << "-" << 2 << "08h00" << 1 << ""
                                      << "";
        QTest::newRow("other weekday") << 2 << "09h00"
                                       << "-" << 3 << "09h00" << 1 << ""
                                       << "";
        QTest::newRow("alternate fortnights") << 2 << "09h00"
                                              << "2025-03-10" << 2 << "09h00" << 3 << "próxima semana"
                                              << "";
        QTest::newRow("alternate fortnights, reference long before")
            << 2 << "09h00"
            << "2025-01-06" << 2 << "09h00" << 3 << "esta semana"
            << "";
        QTest::newRow("same fortnight") << 2 << "09h00"
                                        << "2025-03-10" << 2 << "09h00" << 3 << "esta semana" << sobrepoe;
        QTest::newRow("same fortnight, reference in the future")
            << 2 << "09h00"
            << "2025-04-07" << 2 << "09h30" << 3 << "esta semana" << sobrepoe;
        QTest::newRow("fortnightly over weekly") << 2 << "09h00"
                                                 << "-" << 2 << "09h00" << 3 << "esta semana" << sobrepoe;
        QTest::newRow("weekly over fortnightly") << 2 << "09h00"
                                                 << "2025-03-10" << 2 << "09h00" << 1 << "" << sobrepoe;
        QTest::newRow("past the morning") << 2 << "09h00"
                                          << "-" << 2 << "11h30" << 1 << ""
                                          << "O horário de 11h30 a 12h30 fica fora do expediente de Segunda "
                                             "(08h00 às 12h00 e 14h00 às 18h00)";
        QTest::newRow("before opening") << 2 << "09h00"
                                        << "-" << 2 << "07h30" << 1 << ""
                                        << "O horário de 07h30 a 08h30 fica fora do expediente";
        QTest::newRow("afternoon end included") << 2 << "09h00"
                                                << "-" << 2 << "17h00" << 1 << ""
                                                << "";
        QTest::newRow("weekday without working hours")
            << 2 << "09h00"
            << "-" << 1 << "09h00" << 1 << ""
            << "O horário de 09h00 a 10h00 fica fora do expediente de Domingo (sem expediente)";
        QTest::newRow("no start chosen") << 2 << "09h00"
                                         << "-" << 2 << "--h--" << 1 << ""
                                         << "Escolha o horário de início.";
    }
    void sobreposicao()
    {
        QFETCH(int, diaOutro);
        QFETCH(QString, inicioOutro);
        QFETCH(QString, referenciaOutro);
        QFETCH(int, dia);
        QFETCH(QString, inicio);
        QFETCH(int, servico);
        QFETCH(QString, quinzena);
        QFETCH(QString, recusa);
        QSqlQuery outro;
        outro.prepare(
            QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, inicio_atendimento, "
                           "fim_atendimento, tempo_atendimento, data_referencia, id_paciente, nome_paciente) "
                           "VALUES (?, 1, ?, ?, '01h00', ?, 2, 'Bruno')"));
        outro.addBindValue(diaOutro);
        outro.addBindValue(inicioOutro);
        outro.addBindValue(
            QStringLiteral("%1h00").arg(inicioOutro.left(2).toInt() + 1, 2, 10, QLatin1Char('0')));
        outro.addBindValue(referenciaOutro == QLatin1String("-") ? QString() : referenciaOutro);
        QVERIFY2(outro.exec(), qPrintable(outro.lastError().text()));

        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, dia, inicio, servico, quinzena);
        clicar(d, "agendar");
        const QString mostrada = caixaMostrada();
        const int deAna
            = BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal WHERE id_paciente = 1"))
                  .toInt();
        if (recusa.isEmpty()) {
            QCOMPARE(mostrada, QString());
            QCOMPARE(deAna, 1);
        } else {
            QVERIFY2(mostrada.startsWith(recusa), qPrintable(mostrada));
            QCOMPARE(deAna, 0);
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT pode_excluir FROM meus_pacientes WHERE id = 1"))
                         .toInt(),
                1);
        }
    }

    // Altering an appointment does not collide with itself.
    void alterarNaoColideConsigo()
    {
        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, 2, QStringLiteral("09h00"), 1);
        clicar(d, "agendar");
        tabela(d)->selectRow(0);
        preencher(d, 2, QStringLiteral("09h30"), 1);
        clicar(d, "alterar");
        QCOMPARE(caixaMostrada(), QString());
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT inicio_atendimento FROM agenda_semanal")).toString(),
            QStringLiteral("09h30"));
    }

    // A service or patient removed while the dialog is open: nothing is written.
    void cadastroRemovido_data()
    {
        QTest::addColumn<QString>("remocao");
        QTest::addColumn<QString>("recusa");
        QTest::newRow("service")
            << "DELETE FROM meus_atendimentos WHERE id = 1"
            << "O atendimento escolhido não está mais no cadastro. Escolha outro; nada foi gravado.";
        QTest::newRow("patient") << "DELETE FROM meus_pacientes WHERE id = 1"
                                 << "Este paciente não está mais no cadastro. Nada foi gravado.";
    }
    void cadastroRemovido()
    {
        QFETCH(QString, remocao);
        QFETCH(QString, recusa);
        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, 2, QStringLiteral("09h00"), 1);
        QVERIFY(BancoTeste::executar(remocao));
        clicar(d, "agendar");
        QCOMPARE(caixaMostrada(), recusa);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal")).toInt(), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COALESCE(SUM(em_uso), 0) FROM meus_atendimentos"))
                     .toInt(),
            0);
    }

    // An appointment whose service was removed cannot be altered until
    // another service is chosen.
    void alterarComServicoRemovido()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
            "inicio_atendimento, fim_atendimento, id_paciente, nome_paciente) "
            "VALUES (2, 9, 'Antigo', '09h00', '10h00', 1, 'Ana Sá')")));
        AgendaSemanalDialog d(ana(), nullptr);
        tabela(d)->selectRow(0);
        clicar(d, "alterar");
        QCOMPARE(caixaMostrada(), QStringLiteral("Escolha o atendimento."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_atendimento FROM agenda_semanal")).toInt(), 9);
    }

    // The page lists every patient's appointments by weekday and start.
    void paginaSemanal()
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, "
                           "descricao_atendimento, inicio_atendimento, "
                           "fim_atendimento, valor_atendimento, id_paciente, nome_paciente) VALUES "
                           "(3, 1, 'Sessão', '14h00', '15h00', 150, 2, 'Bruno'), (2, 1, 'Sessão', "
                           "'16h00', '17h00', 1234.5, 1, 'Ana Sá'), "
                           "(2, 2, 'Avaliação', '08h00', '09h30', NULL, 2, 'Bruno')")));
        AgendaSemanalView pagina;
        QSignalSpy fechar(&pagina, &AgendaSemanalView::solicitarFechar);
        QTableWidget* t = tabela(pagina);
        QCOMPARE(t->rowCount(), 3);
        QStringList linhas;
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList celulas;
            for (int c = 0; c < 6; ++c)
                celulas << t->item(r, c)->text();
            linhas << celulas.join(QLatin1Char('|'));
        }
        QCOMPARE(linhas,
            QStringList({ "Segunda|08h00|09h30|Bruno|Avaliação|0,00",
                "Segunda|16h00|17h00|Ana Sá|Sessão|1.234,50", "Terça|14h00|15h00|Bruno|Sessão|150,00" }));
        Telas::botao(&pagina, QStringLiteral("Fechar"))->click();
        QCOMPARE(fechar.count(), 1);
    }
};

ORVELA_TESTE_MAIN(TesteTelasSemanal)
#include "tst_screens_semanal.moc"
