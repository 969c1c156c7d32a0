// The payment dialog: its form, balance line, history, detail and reversal,
// the write gate of the badge, and what a failed write leaves behind.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Digitar.h"
#include "support/ServidorApiTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "finance/PagamentoDialog.h"
#include "finance/Pagamentos.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

#include <tuple>

namespace {

// Must equal the id that init() gives the patient row, since the helpers below write it into each
// appointment and payment they insert.
const int kAna = 1;

// The lookups go by objectName, so renaming a widget in the dialog makes these return null and the
// callers crash rather than fail with a message.
QLineEdit* campo(QWidget& d, const char* nome)
{
    return d.findChild<QLineEdit*>(QLatin1String(nome));
}
QTableWidget* historico(QWidget& d)
{
    return d.findChild<QTableWidget*>(QStringLiteral("historico"));
}
QString saldo(QWidget& d)
{
    return d.findChild<QLabel*>(QStringLiteral("saldo"))->text();
}
QPushButton* botao(QWidget& d, const char* nome)
{
    return d.findChild<QPushButton*>(QLatin1String(nome));
}

// Inserts a charged appointment with nothing paid yet and returns its row id. With fechado false
// the day is still open (fechamento_dia 0), and such an appointment neither counts as debt nor
// takes credit; linhaDeSaldo relies on that.
int atendimento(const QString& data, const QString& horario, double cobrado, bool fechado = true,
    const QString& descricao = QStringLiteral("Sessão"))
{
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                       "descricao_atendimento, cobrar, valor_cobrado, valor_pago, fechamento_dia) "
                       "VALUES (?, ?, ?, 'Ana', ?, 1, ?, 0, ?)"),
        { data, horario, kAna, descricao, cobrado, fechado ? 1 : 0 });
}

// Writes the payment row straight into the table, past the dialog, so it is not applied to an
// appointment. Tests that need applications insert them into mp_pagamento_consulta themselves or
// call Pagamentos::aplicarCreditos. An id_conta_recebimento of 0 stands for no account.
int pagamento(const QString& data, double valor, const QString& origem = QString(), int conta = 0)
{
    // A null origem is turned into an empty string so the column does not end up NULL. In
    // retrato() one NULL operand would make the whole || expression NULL, and group_concat would
    // then leave that payment out of the snapshot.
    return BancoTeste::inserir(QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, "
                                              "origem, id_conta_recebimento) VALUES (?, ?, ?, ?, ?)"),
        { kAna, data, valor, origem.isNull() ? QStringLiteral("") : origem, conta });
}

// Returns the id of the new account, which the tests compare with the combo's item data and with
// id_conta_recebimento in the payments.
int conta(const QString& nome, bool padrao = false, bool ativo = true)
{
    return BancoTeste::inserir(
        QStringLiteral(
            "INSERT INTO contas_recebimento (nome, tipo, padrao, ativo) VALUES (?, 'pessoal', ?, ?)"),
        { nome, padrao ? 1 : 0, ativo ? 1 : 0 });
}

// Everything a write of the dialog could change, as one text.
QString retrato()
{
    // One part per table, joined by a bar: payments as id:date:amount:reversed:origin:account,
    // applications as payment>appointment=amount, appointments as id:paid. Comparing the text
    // before and after an action shows whether anything in those columns moved.
    QStringList partes;
    for (const char* sql : { "SELECT group_concat(id || ':' || data || ':' || valor_pago || ':' || estornado "
                             "|| ':' || origem || ':' "
                             "|| id_conta_recebimento, ' ') FROM mp_pagamentos",
             "SELECT group_concat(id_pagamento || '>' || id_agenda_realizada || '=' || valor_aplicado, ' ') "
             "FROM "
             "mp_pagamento_consulta",
             "SELECT group_concat(id || ':' || valor_pago, ' ') FROM agenda_realizada" }) {
        QSqlQuery q(QString::fromLatin1(sql));
        // An aggregate over an empty table still gives one row, holding NULL, so an empty table
        // reads as an empty part. The question mark appears when the statement itself yields no
        // row, for example after a misspelt column.
        partes << (q.next() ? q.value(0).toString() : QStringLiteral("?"));
    }
    return partes.join(QLatin1Char('|'));
}

// The date is set in one go, while the amount is typed key by key so that it goes through the
// field's mask. The digits count centavos: "15000" becomes "150,00". The field is cleared first
// because it may still hold the "0,00" left by a recorded payment.
void preencher(QWidget& d, const QString& data, const QString& digitos)
{
    campo(d, "data")->setText(data);
    campo(d, "valor")->clear();
    digitar(campo(d, "valor"), digitos);
}

} // namespace

// QtTest runs init() and cleanup() around each test function and around each row of its _data
// function, so every case starts from a new database, an empty list of boxes and a fixed clock.
// Session, clock and boxes are reached through global calls, which is why they have to be reset
// here and not by the dialog's destruction.
class TestePagamentoDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Sessao::detalhe::zerar();
        QVERIFY(BancoTeste::abrirNovo());
        // The combo tests compare the complete item list, so the table must hold no accounts but
        // those a test adds through conta().
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM contas_recebimento")));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (id, nome) VALUES (1, 'Ana')")));
        Caixa::limpar();
        // The form proposes today's date. With the clock held at this day the tests can expect
        // "30/03/2024" both on opening and after a payment has been recorded.
        Relogio::fixar(QDateTime(QDate(2024, 3, 30), QTime(10, 0)));
    }
    // Runs after a failed test as well, so a held clock or a read-only session does not carry over
    // into the next one.
    void cleanup()
    {
        Relogio::liberar();
        Sessao::detalhe::zerar();
    }
    void cleanupTestCase() { AmbienteTeste::limparDados(); }

    void abertura()
    {
        // The name holds markup on purpose: the title and the name line must both show the tags as
        // typed instead of rendering them.
        PagamentoDialog d(kAna, QStringLiteral("Ana <b>Lima</b>"), nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Pagamentos - Ana <b>Lima</b>"));
        QCOMPARE(d.size(), QSize(760, 480));
        // A name line draws the name as plain text, whatever it holds.
        RotuloNome* nome = nullptr;
        // Matches on the complete text, so the label is found only if the tags are still in it
        // unchanged.
        for (RotuloNome* l : d.findChildren<RotuloNome*>())
            if (l->texto() == QLatin1String("Paciente: Ana <b>Lima</b>"))
                nome = l;
        QVERIFY(nome);
        QCOMPARE(campo(d, "data")->text(), QStringLiteral("30/03/2024"));
        QCOMPARE(campo(d, "valor")->text(), QString());
        QCOMPARE(campo(d, "valor")->placeholderText(), QStringLiteral("0,00"));
        QCOMPARE(historico(d)->rowCount(), 0);
        QVERIFY(!botao(d, "estornar")->isEnabled());
        d.show();
        // QApplication::focusWidget() reports a widget only while one of the program's windows is
        // active, so the focus check has to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(QApplication::focusWidget(), campo(d, "data"));
    }

    // The expected lists fix the order of the combo: the default account first, the other active
    // ones by name, and "(sem informação)" last, whatever the order of insertion.
    void contaPreEscolhida_data()
    {
        QTest::addColumn<QString>("contas"); // "name[*default][-inactive]" separated by ","
        QTest::addColumn<int>("daPaciente"); // 1-based position in `contas`, 0 none
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<QString>("escolhida");
        QTest::newRow("no account") << "" << 0 << QStringList { "(sem informação)" } << "(sem informação)";
        // Position 2 counts in the order of creation, so it means Banco B, although Banco B comes
        // third in the combo. It also shows that the patient's own account wins over the default.
        QTest::newRow("patient's own account")
            << "Caixa*,Banco B,Banco A" << 2
            << QStringList { "Caixa", "Banco A", "Banco B", "(sem informação)" } << "Banco B";
        // Banco B is inactive, so it is missing from the list even though the patient still points
        // to it, and the choice falls back to the default.
        QTest::newRow("patient's account deactivated: the default")
            << "Caixa*,Banco B-" << 2 << QStringList { "Caixa", "(sem informação)" } << "Caixa";
        // Without a patient's account and without a default, the dialog does not pick the first
        // account on the list; it stays on the uninformed item.
        QTest::newRow("none chosen, no default: not informed")
            << "Banco B,Banco A" << 0 << QStringList { "Banco A", "Banco B", "(sem informação)" }
            << "(sem informação)";
    }
    void contaPreEscolhida()
    {
        QFETCH(QString, contas);
        QFETCH(int, daPaciente);
        QFETCH(QStringList, itens);
        QFETCH(QString, escolhida);
        QList<int> ids;
        // The marks are stripped from the end inwards: first the "-" of an inactive account, then
        // the "*" of the default. "Banco B-" gives the name "Banco B" with ativo 0. Since remove()
        // drops every occurrence, the names used in the rows cannot contain either sign.
        for (QString c : contas.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const bool inativa = c.endsWith(QLatin1Char('-'));
            c.remove(QLatin1Char('-'));
            const bool padrao = c.endsWith(QLatin1Char('*'));
            c.remove(QLatin1Char('*'));
            ids << conta(c, padrao, !inativa);
        }
        // No WHERE is needed, as init() inserted a single patient. The position is 1-based, so 2
        // picks ids.at(1), and 0 stores 0 for no account.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET id_conta_recebimento = ?"),
            { daPaciente > 0 ? ids.at(daPaciente - 1) : 0 }));
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("conta"));
        QStringList textos;
        for (int i = 0; i < combo->count(); ++i)
            textos << combo->itemText(i);
        QCOMPARE(textos, itens);
        QCOMPARE(combo->currentText(), escolhida);
        // The uninformed item carries 0, the same value the payments table uses for no account, so
        // it can be stored without a special case.
        QCOMPARE(combo->itemData(combo->count() - 1).toInt(), 0);
    }

    // Each step is a small text: "a" adds an appointment and "p" a payment, followed by date and
    // amount. A fourth word on an "a" step marks its day as still open.
    void linhaDeSaldo_data()
    {
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nothing") << QStringList {} << "Débito atual: R$ 0,00";
        // The 99 of the open day is left out of the debt, which stays at 1.234,50.
        QTest::newRow("debt of closed days only")
            << QStringList { "a 2024-03-01 1234.5", "a 2024-03-02 99 aberto" } << "Débito atual: R$ 1.234,50";
        // Of the 100 paid, 60 covers the appointment and 40 remains as credit.
        QTest::newRow("credit") << QStringList { "a 2024-03-01 60", "p 2024-03-02 100" }
                                << "Débito atual: R$ 0,00     Crédito: R$ 40,00";
        // An open day takes no credit, so the 60 is neither debt nor covered and the full 100 is
        // still shown as credit.
        QTest::newRow("credit waiting for an open day") << QStringList { "a 2024-03-01 60 aberto",
            "p 2024-03-02 100" } << "Débito atual: R$ 0,00     Crédito: R$ 100,00";
    }
    void linhaDeSaldo()
    {
        QFETCH(QStringList, passos);
        QFETCH(QString, texto);
        for (const QString& passo : passos) {
            const QStringList p = passo.split(QLatin1Char(' '));
            // The presence of the fourth word is what counts, not its text: p.size() is 3 for a
            // closed day and 4 for an open one.
            if (p.at(0) == QLatin1String("a"))
                QVERIFY(atendimento(p.at(1), QStringLiteral("08h00"), p.at(2).toDouble(), p.size() < 4) > 0);
            else
                QVERIFY(pagamento(p.at(1), p.at(2).toDouble()) > 0);
        }
        // The steps inserted bare rows, so no payment has been applied yet. This distributes them
        // over the closed appointments before the dialog reads its balance.
        QVERIFY(Pagamentos::aplicarCreditos(kAna));
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        QCOMPARE(saldo(d), texto);
    }

    // The payment is spread from the oldest appointment on: of 150, the first takes 100 and the
    // second the remaining 50, even though the second is dated after the payment. That leaves 200
    // - 150 = 50 as debt.
    void registrar()
    {
        const int a1 = atendimento(QStringLiteral("2024-03-01"), QStringLiteral("08h00"), 100);
        const int a2 = atendimento(QStringLiteral("2024-03-08"), QStringLiteral("08h00"), 100);
        // Banco is deliberately not the default. The dialog opens on Caixa, and switching to Banco
        // proves that the account stored is the one chosen and not the one proposed.
        const int banco = conta(QStringLiteral("Banco"));
        conta(QStringLiteral("Caixa"), true);
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("conta"));
        QCOMPARE(combo->currentText(), QStringLiteral("Caixa"));
        combo->setCurrentIndex(combo->findData(banco));
        preencher(d, QStringLiteral("05/03/2024"), QStringLiteral("15000"));
        QCOMPARE(campo(d, "valor")->text(), QStringLiteral("150,00"));
        botao(d, "registrar")->click();

        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).icone, QMessageBox::Information);
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Sucesso"));
        QCOMPARE(caixas.at(0).texto, QStringLiteral("Pagamento registrado com sucesso."));
        // The empty place between the two colons is the origin, which stays blank for a payment
        // recorded by hand.
        QCOMPARE(retrato(),
            QStringLiteral("1:2024-03-05:150:0::%1|1>%2=100 1>%3=50|%2:100 %3:50")
                .arg(banco)
                .arg(a1)
                .arg(a2));
        // After success the amount reads "0,00" and the date returns to today, while the chosen
        // account is kept for the next payment.
        QCOMPARE(campo(d, "valor")->text(), QStringLiteral("0,00"));
        QCOMPARE(campo(d, "data")->text(), QStringLiteral("30/03/2024"));
        QCOMPARE(combo->currentData().toInt(), banco);
        QCOMPARE(saldo(d), QStringLiteral("Débito atual: R$ 50,00"));
        QCOMPARE(historico(d)->rowCount(), 1);
        QCOMPARE(historico(d)->item(0, 2)->text(), QStringLiteral("Banco"));
    }

    // Paid by hand: the patient's open Pix charges are withdrawn at the bank,
    // and the box says so; another patient's and a paid one are left alone.
    void registrarCancelaOsPixEmAberto()
    {
        ServidorApiTeste servidor;
        QVERIFY(servidor.ligar());
        servidor.concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-pag"));
        // Ana's c1 and c2 are open and must be withdrawn. c3 is already paid and c4 belongs to
        // patient 2, so a request for either would show up in the comparisons below.
        for (const auto& [paciente, id, status] : { std::tuple { kAna, "c1", "ATIVA" }, std::tuple { kAna, "c2", "ATIVA" },
                 std::tuple { kAna, "c3", "CONCLUIDA" }, std::tuple { 2, "c4", "ATIVA" } })
            QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO recebimento_cobrancas (id_paciente, valor_centavos, "
                                                        "idempotencia, cobranca_id, status) VALUES (?, 100, ?, ?, ?)"),
                { paciente, QStringLiteral("k-") + QLatin1String(id), QLatin1String(id), QLatin1String(status) }));
        // The wildcard answers for whichever charge is asked about, so a wrong id is not hidden
        // behind a failed request; it appears in the list of paths instead.
        servidor.quando("DELETE", QStringLiteral("/v1/recebimentos/cobrancas/*"),
            ServidorHttpTeste::Resposta::json(200, { { "status", "REMOVIDA_PELO_USUARIO_RECEBEDOR" } }));
        atendimento(QStringLiteral("2024-03-01"), QStringLiteral("08h00"), 100);
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        preencher(d, QStringLiteral("05/03/2024"), QStringLiteral("10000"));
        botao(d, "registrar")->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).texto,
            QStringLiteral("Pagamento registrado com sucesso.\n\nA cobrança por PIX em aberto deste paciente está sendo "
                           "cancelada no banco (o link \"Pagar com PIX\" deixa de funcionar)."));
        // The paths are sorted because the order in which the withdrawals reach the server is not
        // part of what is tested.
        const auto cancelados = [&servidor] {
            QStringList r;
            for (const ServidorHttpTeste::Pedido& p : servidor.pedidos())
                if (p.metodo == "DELETE")
                    r << p.caminho;
            r.sort();
            return r;
        };
        // The box only says that the charges are being cancelled; the requests may still be on
        // their way when click() returns, so both checks poll until they hold or time out.
        QTRY_COMPARE(cancelados(), (QStringList { QStringLiteral("/v1/recebimentos/cobrancas/c1"),
                                 QStringLiteral("/v1/recebimentos/cobrancas/c2") }));
        // The local rows take over the status from the server's answer. The inner query sorts by
        // id so that the four values line up with c1 to c4.
        QTRY_COMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(status, ' ') FROM (SELECT status FROM "
                                                      "recebimento_cobrancas ORDER BY id)"))
                         .toString(),
            QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR REMOVIDA_PELO_USUARIO_RECEBEDOR CONCLUIDA ATIVA"));
        // The token is set through a static call and does not go away with servidor, so it is
        // taken back for the tests that follow.
        ServidorApiTeste::usarToken(QString());
    }

    // Each row has one wrong field. foco names that field, which is where the focus must land
    // after the warning.
    void entradaRecusada_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("valor"); // typed key by key
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("foco");
        const QString dataInvalida = QStringLiteral("Data inválida");
        const QString valorInvalido = QStringLiteral("Valor inválido");
        QTest::newRow("partial date") << "12/03/20"
                                      << "5000" << dataInvalida << "data";
        QTest::newRow("empty date") << ""
                                    << "5000" << dataInvalida << "data";
        // Complete in shape but not a day of the calendar, so checking the length or the pattern
        // of the text would not be enough.
        QTest::newRow("impossible date") << "31/02/2025"
                                         << "5000" << dataInvalida << "data";
        QTest::newRow("month 13") << "01/13/2024"
                                  << "5000" << dataInvalida << "data";
        QTest::newRow("empty amount") << "01/03/2024"
                                      << "" << valorInvalido << "valor";
        // Zero is refused just like an empty field: the amount has to be greater than zero.
        QTest::newRow("zero") << "01/03/2024"
                              << "000" << valorInvalido << "valor";
        QTest::newRow("letters") << "01/03/2024"
                                 << "abc" << valorInvalido << "valor";
        QTest::newRow("emoji") << "01/03/2024"
                               << "💵" << valorInvalido << "valor";
        QTest::newRow("inf") << "01/03/2024"
                             << "inf" << valorInvalido << "valor";
    }
    void entradaRecusada()
    {
        QFETCH(QString, data);
        QFETCH(QString, valor);
        QFETCH(QString, titulo);
        QFETCH(QString, foco);
        // Gives a wrongly accepted payment something to settle, so that it would show in the
        // applications and paid amounts of the snapshot too.
        atendimento(QStringLiteral("2024-03-01"), QStringLiteral("08h00"), 100);
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // The focus starts away from the field that is wrong, so that its return is seen.
        QLineEdit* errado = campo(d, qPrintable(foco));
        // With a wrong date the focus starts on the amount, and the other way round. Otherwise the
        // focus check would also pass for a dialog that never moved it.
        QLineEdit* outro = campo(d, foco == QLatin1String("data") ? "valor" : "data");
        outro->setFocus();
        campo(d, "data")->setText(data);
        digitar(campo(d, "valor"), valor);
        const QString antes = retrato();
        // Drops whatever was shown while the form was being filled, so that the count of 1 below
        // speaks of the click alone.
        Caixa::limpar();
        botao(d, "registrar")->click();

        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).icone, QMessageBox::Warning);
        QCOMPARE(caixas.at(0).titulo, titulo);
        QCOMPARE(caixas.at(0).texto,
            titulo == QStringLiteral("Data inválida")
                ? QStringLiteral("Informe uma data válida para o pagamento.")
                : QStringLiteral("Informe um valor de pagamento maior que zero."));
        QCOMPARE(QApplication::focusWidget(), errado);
        // A refused entry writes nothing and leaves the dialog open for correction.
        QCOMPARE(retrato(), antes);
        QVERIFY(d.isVisible());
    }

    // The mask keeps the digits, reads the last two as centavos and puts the separators back
    // itself.
    void mascaraDoValor_data()
    {
        QTest::addColumn<QString>("colado");
        QTest::addColumn<QString>("mostrado");
        // The "e" is dropped and the digits 1, 1, 0 remain, giving 1,10. The text is not read as a
        // number with an exponent.
        QTest::newRow("exponent") << "1e10"
                                  << "1,10";
        // The cut comes before the formatting: the digits 12345678901 are kept, and the last two
        // of those become the centavos.
        QTest::newRow("over-long keeps its first 11 digits") << "123456789012345"
                                                             << "123.456.789,01";
        // With no digit left the field shows zero and does not turn empty.
        QTest::newRow("letters and emoji") << "R$ 💵 abc"
                                           << "0,00";
        // An amount already in its final form survives: the digits 123450 are formatted to the
        // same text again.
        QTest::newRow("typed form") << "1.234,50"
                                    << "1.234,50";
    }
    void mascaraDoValor()
    {
        QFETCH(QString, colado);
        QFETCH(QString, mostrado);
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        // insert() puts the text in as one piece, as pasting does, so the mask has to cope with
        // foreign characters in the middle and not just with a single key.
        campo(d, "valor")->insert(colado);
        QCOMPARE(campo(d, "valor")->text(), mostrado);
    }

    // A payment typed but not recorded is not lost by Escape, Voltar or the
    // window's close button without a question; one just recorded is.
    void descartarPagamentoDigitado_data()
    {
        QTest::addColumn<QString>("saida");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Voltar") << "voltar";
        QTest::newRow("janela") << "janela";
    }
    void descartarPagamentoDigitado()
    {
        QFETCH(QString, saida);
        atendimento(QStringLiteral("2024-03-01"), QStringLiteral("08h00"), 100);
        // The three ways out are driven as a user would take them. Each must go through the same
        // question, since Escape and the window button bypass the Voltar button.
        const auto sair = [&saida](PagamentoDialog& d) {
            if (saida == QLatin1String("Esc"))
                QTest::keyClick(&d, Qt::Key_Escape);
            else if (saida == QLatin1String("janela"))
                d.close();
            else
                botao(d, "voltar")->click();
        };
        {
            // An untouched form closes without a question, which also shows that the proposed date
            // does not count as something typed. The block destroys this dialog before the second
            // one is built.
            PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
            d.show();
            sair(d);
            QVERIFY(!d.isVisible());
            QVERIFY(Caixa::mostradas().isEmpty());
        }
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        d.show();
        preencher(d, QStringLiteral("05/03/2024"), QStringLiteral("5000"));
        // The answer is queued before leaving, because the question is asked and answered inside
        // sair().
        Caixa::responder(QMessageBox::No);
        sair(d);
        QVERIFY(d.isVisible());
        // Answering No must keep both the window and the typed amount.
        QCOMPARE(campo(d, "valor")->text(), QStringLiteral("50,00"));
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().texto, QStringLiteral("Descartar as alterações?"));

        botao(d, "registrar")->click();
        // The count is 1 and not 2 because mostradas() hands over the boxes shown since it was
        // last read; the question was already taken above.
        QCOMPARE(Caixa::mostradas().size(), 1); // the success box
        // Recording emptied the form, so nothing is pending and the same way out now closes at
        // once.
        sair(d);
        QVERIFY(!d.isVisible());
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // Covers the history table in one picture: order, origin tags, account names, item data,
    // tooltips and the look of a reversed row.
    void historicoMostrado()
    {
        const int banco = conta(QStringLiteral("Banco <i>X</i>"));
        // Inactive accounts are missing from the combo, but a past payment must still show the
        // name of the account it went to.
        const int velha = conta(QStringLiteral("Conta antiga"), false, false);
        const int a1 = atendimento(QStringLiteral("2024-03-01"), QStringLiteral("08h00"), 60, true,
            QStringLiteral("<b>Sessão</b> & cia"));
        atendimento(QStringLiteral("2024-03-01"), QStringLiteral("14h00"), 60);
        const int p1 = pagamento(QStringLiteral("2024-03-01"), 100, QString(), banco);
        const int p2 = pagamento(QStringLiteral("2024-03-05"), 30, QStringLiteral("pix"), velha);
        // No account has the id 999, so the cell falls back to the dash, as it does for a payment
        // without account.
        const int p3 = pagamento(QStringLiteral("2024-03-05"), 20, QStringLiteral("pix_teste"), 999);
        // The tag depends on the exact lowercase origin: "PIX" in capitals gets none in the
        // expected rows.
        const int p4 = pagamento(QStringLiteral("2024-03-06"), 10, QStringLiteral("PIX"));
        // Payment p1 is used up, 60 + 40 = 100, so its tooltip carries no credit line. a1 + 1 is
        // the appointment inserted right after a1 in the new database.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO mp_pagamento_consulta (id_pagamento, "
                           "id_agenda_realizada, valor_aplicado) VALUES (?, ?, 60), (?, ?, 40)"),
            { p1, a1, p1, a1 + 1 }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE mp_pagamentos SET estornado = 1 WHERE id = ?"), { p3 }));

        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        QTableWidget* t = historico(d);
        QStringList linhas;
        for (int r = 0; r < t->rowCount(); ++r)
            linhas << t->item(r, 0)->text() + QLatin1Char('|') + t->item(r, 1)->text() + QLatin1Char('|')
                    + t->item(r, 2)->text();
        // Newest date first, and on the same date the later id first: p3 comes before p2 on 05/03.
        // The account name keeps its tags, being plain cell text.
        QCOMPARE(linhas,
            (QStringList { "06/03/2024|10,00|—", "05/03/2024  (PIX — TESTE)  (estornado)|20,00|—",
                "05/03/2024  (PIX)|30,00|Conta antiga", "01/03/2024|100,00|Banco <i>X</i>" }));
        // The first cell of a row carries the data behind it: the payment id in UserRole, the
        // amount in UserRole + 1 and the reversed flag in UserRole + 2.
        QCOMPARE(t->item(3, 0)->data(Qt::UserRole).toInt(), p1);
        QCOMPARE(t->item(3, 0)->data(Qt::UserRole + 1).toDouble(), 100.0);
        QCOMPARE(t->item(1, 0)->data(Qt::UserRole + 2).toBool(), true);
        QCOMPARE(t->item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));

        // The tooltip is rich text, unlike the cells, so the description has to be escaped here or
        // its tags would be rendered.
        const QString dicaPaga = QStringLiteral(
            "<b>Pagamento de 100,00 em 01/03/2024</b><table cellspacing='0' cellpadding='2'>"
            "<tr><td>01/03/2024</td><td>08h00</td><td>&lt;b&gt;Sessão&lt;/b&gt; &amp; cia</td>"
            "<td align='right'>&nbsp;&nbsp;60,00</td></tr>"
            "<tr><td>01/03/2024</td><td>14h00</td><td>Sessão</td><td "
            "align='right'>&nbsp;&nbsp;40,00</td></tr>"
            "</table>");
        for (int c = 0; c < 3; ++c)
            QCOMPARE(t->item(3, c)->toolTip(), dicaPaga);
        // Payment p2 was not applied to anything, so its full 30,00 appears as remaining credit in
        // place of appointment lines.
        QCOMPARE(t->item(2, 0)->toolTip(),
            QStringLiteral("<b>Pagamento de 30,00 em 05/03/2024</b><table cellspacing='0' cellpadding='2'>"
                           "<tr><td colspan='3'><i>Crédito restante</i></td><td align='right'>&nbsp;&nbsp;"
                           "<i>30,00</i></td></tr></table>"));
        // A reversed payment gets a short note instead of the table, as it no longer pays for
        // anything.
        QCOMPARE(t->item(1, 2)->toolTip(),
            QStringLiteral("<b>Pagamento de 20,00 em 05/03/2024</b><br><i>Estornado</i>"));

        const QColor apagado = t->palette().color(QPalette::Disabled, QPalette::Text);
        for (int c = 0; c < 3; ++c) {
            QVERIFY(t->item(1, c)->font().strikeOut());
            QCOMPARE(t->item(1, c)->foreground().color(), apagado);
            QVERIFY(!t->item(0, c)->font().strikeOut());
        }
        Q_UNUSED(p2);
        Q_UNUSED(p4);
    }

    // An amount of 0.004 is less than half a centavo: it rounds to 0,00 and must not produce a
    // line of remaining credit, so the fallback text appears. The function is static and needs no
    // dialog.
    void dicaSemAplicacao()
    {
        QCOMPARE(PagamentoDialog::dicaDoPagamento(QStringLiteral("2024-03-01"), {}, 0.004),
            QStringLiteral("<b>Pagamento de 0,00 em 01/03/2024</b><table cellspacing='0' cellpadding='2'>"
                           "<tr><td><i>Sem detalhamento</i></td></tr></table>"));
    }

    // The history runs from newest to oldest, so row 0 is the live payment of 02/03 and row 1 the
    // reversed one of 01/03.
    void botaoEstornarSegueSelecao()
    {
        pagamento(QStringLiteral("2024-03-02"), 10);
        const int estornado = pagamento(QStringLiteral("2024-03-01"), 20);
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE mp_pagamentos SET estornado = 1 WHERE id = ?"), { estornado }));
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        QTableWidget* t = historico(d);
        QPushButton* estornar = botao(d, "estornar");
        t->selectRow(0);
        QVERIFY(estornar->isEnabled());
        t->selectRow(1);
        QVERIFY(!estornar->isEnabled());
        t->selectRow(0);
        // Losing the selection has to disable the button too, not just moving to a reversed row.
        t->clearSelection();
        QVERIFY(!estornar->isEnabled());

        // A row already shown as reversed does nothing, even when asked.
        t->setCurrentCell(1, 0);
        Caixa::responder(QMessageBox::Yes);
        const QString antes = retrato();
        // click() has no effect on a disabled button, so the slot is invoked by name to reach its
        // own check. The queued Yes makes sure that a question, had one been asked, would have led
        // to a write and changed the snapshot.
        QMetaObject::invokeMethod(&d, "estornarPagamento");
        QVERIFY(Caixa::mostradas().isEmpty());
        QCOMPARE(retrato(), antes);
    }

    void detalhamento()
    {
        // The later hour is inserted first, so the expected lines prove that the detail sorts by
        // time and not by id.
        const int a1 = atendimento(QStringLiteral("2024-03-01"), QStringLiteral("14h00"), 60);
        atendimento(QStringLiteral("2024-03-01"), QStringLiteral("08h00"), 30, true,
            QStringLiteral("<b>Avaliação</b>"));
        const int p = pagamento(QStringLiteral("2024-03-02"), 100, QStringLiteral("pix"));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO mp_pagamento_consulta (id_pagamento, "
                           "id_agenda_realizada, valor_aplicado) VALUES (?, ?, 60), (?, ?, 30)"),
            { p, a1, p, a1 + 1 }));
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        QString titulo;
        QString cabecalho;
        QString credito;
        QStringList linhas;
        // Has to be set up before the double click: the detail is a modal window that holds up the
        // caller until it is closed. The texts are copied out while it is open and compared
        // afterwards, when its widgets may be gone.
        Telas::fecharModal([&](QWidget* w) {
            titulo = w->windowTitle();
            for (QLabel* l : w->findChildren<QLabel*>()) {
                // The header has no name to search for and is recognised by its bold font, so a
                // second bold label in that window would upset this test.
                if (l->font().bold())
                    cabecalho = l->text();
                else if (l->objectName() == QLatin1String("creditoRestante"))
                    credito = l->text();
            }
            auto* t = w->findChild<QTableWidget*>(QStringLiteral("aplicacoes"));
            // If the table is missing, linhas stays empty and the later comparison fails in an
            // orderly way instead of crashing inside the modal loop.
            for (int r = 0; t && r < t->rowCount(); ++r)
                linhas << QStringList { t->item(r, 0)->text(), t->item(r, 1)->text(), t->item(r, 2)->text(),
                    t->item(r, 3)->text() }
                              .join(QLatin1Char('|'));
            QVERIFY(Telas::botao(w, QStringLiteral("Fechar")));
        });
        // The signal is emitted directly, without mouse coordinates. Using column 2 here and
        // column 0 further down shows that the detail does not depend on the cell hit.
        emit historico(d)->cellDoubleClicked(0, 2);
        QCOMPARE(titulo, QStringLiteral("Detalhamento do pagamento"));
        QCOMPARE(cabecalho, QStringLiteral("Pagamento de R$ 100,00 em 02/03/2024  (PIX)"));
        QCOMPARE(linhas,
            (QStringList { "01/03/2024|08h00|<b>Avaliação</b>|30,00", "01/03/2024|14h00|Sessão|60,00" }));
        // 100 paid less 60 and 30 applied leaves 10.
        QCOMPARE(credito, QStringLiteral("Crédito restante deste pagamento: R$ 10,00"));

        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE mp_pagamentos SET estornado = 1")));
        // A second dialog reads the history anew, so its row is marked as reversed. Here a message
        // box takes the place of the detail window.
        PagamentoDialog e(kAna, QStringLiteral("Ana"), nullptr);
        emit historico(e)->cellDoubleClicked(0, 0);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Detalhamento do pagamento"));
        QCOMPARE(caixas.at(0).texto,
            QStringLiteral("Este pagamento foi estornado, por isso não tem detalhamento."));
    }

    void estorno_data()
    {
        QTest::addColumn<bool>("sim");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    // The first payment of 60 settles the appointment and the second of 100 stays entirely as
    // credit. Reversing the first therefore reopens the appointment, and the credit of the second
    // closes it again.
    void estorno()
    {
        QFETCH(bool, sim);
        atendimento(QStringLiteral("2024-03-01"), QStringLiteral("08h00"), 60);
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        preencher(d, QStringLiteral("01/03/2024"), QStringLiteral("6000"));
        botao(d, "registrar")->click();
        preencher(d, QStringLiteral("05/03/2024"), QStringLiteral("10000"));
        botao(d, "registrar")->click();
        QCOMPARE(saldo(d), QStringLiteral("Débito atual: R$ 0,00     Crédito: R$ 100,00"));
        Caixa::limpar();
        historico(d)->selectRow(1); // the older one, which paid the appointment
        Caixa::responder(sim ? QMessageBox::Yes : QMessageBox::No);
        const QString antes = retrato();
        botao(d, "estornar")->click();

        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        // A confirmed reversal shows the question and the success box; a declined one shows the
        // question alone and must leave the tables as they were.
        QCOMPARE(caixas.size(), sim ? 2 : 1);
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Estornar pagamento"));
        QCOMPARE(caixas.at(0).texto,
            QStringLiteral(
                "Estornar o pagamento de R$ 60,00 em 01/03/2024?\n\nAs consultas que ele quitou voltam a "
                "ficar em aberto (ou são cobertas por crédito de outros pagamentos, se houver).\n\nO "
                "pagamento continua no histórico, marcado como estornado."));
        if (!sim) {
            QCOMPARE(retrato(), antes);
            return;
        }
        QCOMPARE(caixas.at(1).titulo, QStringLiteral("Estorno"));
        QCOMPARE(caixas.at(1).texto, QStringLiteral("Pagamento estornado com sucesso."));
        // Same debt, smaller credit: the other payment covers the appointment.
        QCOMPARE(saldo(d), QStringLiteral("Débito atual: R$ 0,00     Crédito: R$ 40,00"));
        // The row stays in the history with its mark; a reversal does not delete the payment.
        QCOMPARE(historico(d)->item(1, 0)->text(), QStringLiteral("01/03/2024  (estornado)"));
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT estornado FROM mp_pagamentos WHERE id = 1")).toInt(), 1);
        // The application of payment 1 is gone and the one left belongs to payment 2, which now
        // covers the appointment.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT group_concat(id_pagamento) FROM mp_pagamento_consulta"))
                .toString(),
            QStringLiteral("2"));
    }

    // A statement made to fail by a temporary trigger (or, for a commit, a
    // deferred foreign key the trigger breaks): the whole write is rolled
    // back, the box of the failure is shown and the form keeps what was typed.
    void falhaDesfazTudo_data()
    {
        // gatilho is the head of a CREATE TRIGGER statement, from its timing to an optional WHEN.
        // inicio and fim are the fixed text around the database's own message, which is checked
        // separately.
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<bool>("estornando");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        const QString registrar = QStringLiteral("Erro ao registrar");
        const QString estornar = QStringLiteral("Erro ao estornar");
        const QString distribuir
            = QStringLiteral("Não foi possível distribuir o pagamento nos atendimentos:\n");
        const QString naoGravado = QStringLiteral("\n\nO pagamento não foi gravado.");
        const QString naoEstornado = QStringLiteral("Não foi possível estornar o pagamento:\n");
        const QString nenhuma = QStringLiteral("\n\nNenhuma alteração foi gravada.");
        QTest::newRow("insert of the payment") << "BEFORE INSERT ON mp_pagamentos" << false << registrar
                                               << "Não foi possível salvar o pagamento:\n"
                                               << "";
        // The condition lets the first application through and stops the second, so there is a
        // half-done distribution to undo. It takes effect because the 120 typed below covers two
        // appointments of 60.
        QTest::newRow("second application insert")
            << "BEFORE INSERT ON mp_pagamento_consulta WHEN (SELECT COUNT(*) FROM mp_pagamento_consulta) >= 1"
            << false << registrar << distribuir << naoGravado;
        QTest::newRow("paid amount update")
            << "BEFORE UPDATE ON agenda_realizada" << false << registrar << distribuir << naoGravado;
        // Rows that begin with AFTER are the ones meant to fail at the commit; the test tells them
        // apart by that word.
        QTest::newRow("commit of the payment") << "AFTER INSERT ON mp_pagamentos" << false << registrar
                                               << "Não foi possível confirmar o pagamento:\n"
                                               << "";
        QTest::newRow("paid amount given back")
            << "BEFORE UPDATE ON agenda_realizada" << true << estornar << naoEstornado << nenhuma;
        QTest::newRow("reversal mark")
            << "BEFORE UPDATE OF estornado ON mp_pagamentos" << true << estornar << naoEstornado << nenhuma;
        QTest::newRow("commit of the reversal") << "AFTER UPDATE OF estornado ON mp_pagamentos" << true
                                                << estornar << "Não foi possível confirmar o estorno:\n"
                                                << "";
    }
    void falhaDesfazTudo()
    {
        QFETCH(QString, gatilho);
        QFETCH(bool, estornando);
        QFETCH(QString, titulo);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        atendimento(QStringLiteral("2024-03-01"), QStringLiteral("08h00"), 60);
        atendimento(QStringLiteral("2024-03-02"), QStringLiteral("08h00"), 60);
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        // The payment of 100 covers 60 and 40; the one of 50 adds the missing 20 and leaves 30 as
        // credit. Row 1 is the older payment, so reversing it has to touch both appointments.
        if (estornando) {
            preencher(d, QStringLiteral("01/03/2024"), QStringLiteral("10000"));
            botao(d, "registrar")->click();
            preencher(d, QStringLiteral("03/03/2024"), QStringLiteral("5000"));
            botao(d, "registrar")->click();
            historico(d)->selectRow(1);
        }
        // Only the commit sees a deferred key; every other statement raises.
        const bool noCommit = gatilho.startsWith(QLatin1String("AFTER"));
        QString causa = QStringLiteral("falha de teste");
        // RAISE(ABORT) undoes just the statement that failed and leaves the transaction open. The
        // earlier statements disappear only if the caller rolls back.
        QString corpo = QStringLiteral("SELECT RAISE(ABORT, 'falha de teste');");
        if (noCommit) {
            QVERIFY(BancoTeste::executar(QStringLiteral("PRAGMA foreign_keys = ON")));
            QVERIFY(
                BancoTeste::executar(QStringLiteral("CREATE TEMP TABLE pai_teste (id INTEGER PRIMARY KEY)")));
            // Because the key is deferred, the insert itself is accepted and the violation
            // surfaces at COMMIT. A commit refused this way leaves the transaction open, so it has
            // to be rolled back explicitly.
            QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TEMP TABLE filho_teste (p INTEGER REFERENCES "
                                                        "pai_teste(id) DEFERRABLE INITIALLY DEFERRED)")));
            causa = QStringLiteral("FOREIGN KEY");
            // The parent table stays empty, so 42 never finds its parent.
            corpo = QStringLiteral("INSERT INTO filho_teste VALUES (42);");
        }
        // A TEMP trigger may watch a table of the main database and still write to a temporary
        // one, which an ordinary trigger cannot do.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TEMP TRIGGER falha_teste %1 BEGIN %2 END").arg(gatilho, corpo)));
        // Taken after the preparation, so that the payments recorded for a reversal belong to the
        // state that must survive.
        const QString antes = retrato();
        const QString linhaSaldo = saldo(d);
        // Filled in for the reversal rows as well: a failed reversal must not wipe a payment that
        // is waiting in the form.
        preencher(d, QStringLiteral("04/03/2024"), QStringLiteral("12000"));
        Caixa::limpar();
        if (estornando)
            Caixa::responder(QMessageBox::Yes);
        botao(d, estornando ? "estornar" : "registrar")->click();
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER falha_teste")));
        if (noCommit) {
            QVERIFY(BancoTeste::executar(QStringLiteral("PRAGMA foreign_keys = OFF")));
            // The row written by the trigger belonged to the same transaction, so it must have
            // vanished with it.
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM filho_teste")).toInt(), 0);
        }

        QList<Caixa::Registro> caixas = Caixa::mostradas();
        // A reversal asks before it writes, so its first box is the question. What remains should
        // be the error box alone.
        if (estornando)
            caixas.removeFirst(); // the question
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).icone, QMessageBox::Critical);
        QCOMPARE(caixas.at(0).titulo, titulo);
        const QString texto = caixas.at(0).texto;
        // The cause is searched for after the opening text, so a match within the fixed words does
        // not count.
        QVERIFY2(texto.startsWith(inicio) && texto.mid(inicio.size()).contains(causa) && texto.endsWith(fim),
            qPrintable(texto));
        QCOMPARE(retrato(), antes);
        QCOMPARE(saldo(d), linhaSaldo);
        QCOMPARE(campo(d, "valor")->text(), QStringLiteral("120,00"));
        QCOMPARE(campo(d, "data")->text(), QStringLiteral("04/03/2024"));
        // No transaction is left open behind the box.
        QVERIFY(QSqlQuery().exec(QStringLiteral("BEGIN")));
        QVERIFY(QSqlQuery().exec(QStringLiteral("ROLLBACK")));
    }

    // The dialog read the payment while it was still live, so the button is enabled and the
    // question is asked. The refusal has to come from the write, which looks at the stored state
    // and not at the row on screen.
    void estornoRecusadoPeloRazao()
    {
        const int p = pagamento(QStringLiteral("2024-03-01"), 10);
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        historico(d)->selectRow(0);
        // Reversed meanwhile, as from another window of the program.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE mp_pagamentos SET estornado = 1 WHERE id = ?"), { p }));
        Caixa::responder(QMessageBox::Yes);
        botao(d, "estornar")->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas.at(1).titulo, QStringLiteral("Erro ao estornar"));
        QCOMPARE(caixas.at(1).texto,
            QStringLiteral(
                "Não foi possível estornar o pagamento:\nEste pagamento já foi estornado.\n\nNenhuma "
                "alteração foi gravada."));
    }

    void historicoLongo()
    {
        // Thousands of payments, each with what it paid.
        QVERIFY(QSqlQuery().exec(QStringLiteral("BEGIN")));
        QSqlQuery a;
        a.prepare(
            QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, valor_cobrado, "
                           "valor_pago, fechamento_dia) VALUES (?, '08h00', 1, 1, 10, 10, 1)"));
        QSqlQuery p;
        p.prepare(QStringLiteral(
            "INSERT INTO mp_pagamentos (id, id_paciente, data, valor_pago) VALUES (?, 1, ?, 10)"));
        QSqlQuery c;
        c.prepare(QStringLiteral("INSERT INTO mp_pagamento_consulta (id_pagamento, id_agenda_realizada, "
                                 "valor_aplicado) VALUES (?, ?, 10)"));
        const int n = 4000;
        const QDate inicio(2010, 1, 1);
        // Payment i lies i days after the start, so ids and dates rise together. Each payment pays
        // its own appointment in full, with no credit left.
        for (int i = 1; i <= n; ++i) {
            const QString data = inicio.addDays(i).toString(Qt::ISODate);
            a.addBindValue(data);
            QVERIFY(a.exec());
            p.addBindValue(i);
            p.addBindValue(data);
            QVERIFY(p.exec());
            c.addBindValue(i);
            c.addBindValue(a.lastInsertId());
            QVERIFY(c.exec());
        }
        QVERIFY(QSqlQuery().exec(QStringLiteral("COMMIT")));

        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(historico(d)->rowCount(), n);
        // The newest comes first: 4000 days after 01/01/2010 is 14/12/2020.
        QCOMPARE(historico(d)->item(0, 0)->text(), inicio.addDays(n).toString(QStringLiteral("dd/MM/yyyy")));
        // The last row must have its detail too, so the tooltips cannot be limited to the rows in
        // view.
        QVERIFY(historico(d)->item(n - 1, 0)->toolTip().contains(QStringLiteral("&nbsp;&nbsp;10,00")));
    }

    // ---- the badge ---------------------------------------------------------------

    void somenteConsulta_data()
    {
        QTest::addColumn<bool>("estornando");
        QTest::addColumn<QString>("escolha");
        QTest::newRow("record, closed") << false << "Fechar";
        QTest::newRow("record, badge taken here") << false << "Abrir aqui";
        QTest::newRow("reverse, closed") << true << "Fechar";
        QTest::newRow("reverse, badge taken here") << true << "Abrir aqui";
    }
    // The session turns read-only while the dialog is already open and filled in, so the gate has
    // to act at the click and not just when the dialog opens.
    void somenteConsulta()
    {
        QFETCH(bool, estornando);
        QFETCH(QString, escolha);
        ServidorApiTeste servidor;
        QVERIFY(servidor.ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-pagamentos"));
        servidor.concederCracha();
        atendimento(QStringLiteral("2024-03-01"), QStringLiteral("08h00"), 60);
        pagamento(QStringLiteral("2024-03-01"), 60);
        PagamentoDialog d(kAna, QStringLiteral("Ana"), nullptr);
        historico(d)->selectRow(0);
        // Typed for both operations, though only recording uses it: 1000 means 10,00.
        preencher(d, QStringLiteral("04/03/2024"), QStringLiteral("1000"));
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        QVERIFY(Sessao::somenteConsulta());
        const QString antes = retrato();
        // Two answers are queued in order: the first for the read-only box, and the Yes for the
        // question that a reversal asks once the badge has been taken.
        Caixa::responder(escolha);
        Caixa::responder(QMessageBox::Yes);
        botao(d, estornando ? "estornar" : "registrar")->click();

        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QVERIFY(!caixas.isEmpty());
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Somente consulta"));
        const bool tomou = escolha == QLatin1String("Abrir aqui");
        // Taking the badge lets the interrupted operation go on without a second click, so the
        // tables change. Closing the box leaves them as they were.
        QCOMPARE(retrato() != antes, tomou);
        // The badge is requested from the server once, and not at all when the box is just closed.
        QCOMPARE(servidor.pedidosPara(ServidorApiTeste::kAbrir).size(), tomou ? 1 : 0);
        QCOMPARE(Sessao::somenteConsulta(), !tomou);
        ServidorApiTeste::usarToken(QString());
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this .cpp and not in
// a header.
ORVELA_TESTE_MAIN(TestePagamentoDialog)
#include "tst_pagamentodialog.moc"
