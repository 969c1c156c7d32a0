/*
 * Drives GerarPixDialog as a user would, typing and clicking in its widgets, and checks what it
 * shows, copies, stores and asks of the server. An account without conta_id gives a static Pix
 * code made on the spot and remade with each keystroke; the bank account set up by contaDoBanco()
 * gives a charge created by the server, which can then be cancelled or, in the sandbox, paid and
 * refunded. The dialog reads the database and may ask questions or send its first request while
 * being constructed. Accounts, server replies and answers to message boxes must therefore be in
 * place before the object is created.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/BrCodeTeste.h"
#include "support/Digitar.h"
#include "support/FerramentasTeste.h"
#include "support/Modal.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorRecebimentosTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "receiving/GerarPixDialog.h"
#include "receiving/ImagemQrCode.h"
#include "receiving/Pix.h"
#include "receiving/RecebimentosLocal.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

// Path for creating a charge. A single charge is this path followed by its id, as in /55.
const QString kCobrancas = QStringLiteral("/v1/recebimentos/cobrancas");
// An e-mail address, to agree with the type 'email' that conta() writes in every row.
const QString kChave = QStringLiteral("ana@exemplo.com");

// Reads a widget by object name, whether it is a label, a text box or a line edit. The name must
// exist in the dialog, since the result of the last lookup is used unchecked.
QString texto(QWidget* d, const char* nome)
{
    if (auto* l = d->findChild<QLabel*>(QLatin1String(nome)))
        return l->text();
    if (auto* e = d->findChild<QPlainTextEdit*>(QLatin1String(nome)))
        return e->toPlainText();
    return d->findChild<QLineEdit*>(QLatin1String(nome))->text();
}

// Buttons are found by their caption, including hidden ones, so a change of caption breaks the
// tests that name it.
QPushButton* botao(QWidget* d, const QString& t)
{
    return Telas::botao(d, t);
}

// Adds a receiving account and returns its row id. The receiver and the city are fixed, and
// reappear in the code as "Clinica Ana" and "Recife". An empty contaId leaves the account with
// static Pix only.
int conta(const QString& nome, const QString& tipo, const QString& chave, const QString& contaId, int padrao = 0)
{
    return BancoTeste::inserir(QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, pix_tipo_chave, pix_chave, "
                                              "recebedor, cidade, conta_id, padrao) VALUES (?, ?, 'email', ?, "
                                              "'Clínica Ana', 'Recife', ?, ?)"),
        { nome, tipo, chave, contaId, padrao });
}

QString png64(const QImage& imagem)
{
    QByteArray bytes;
    // The buffer writes into bytes, so the PNG can be encoded in memory, but only once it is open
    // for writing.
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The server's reply for a charge of R$ 150,00 with id 55. The link expires at 02:00 UTC on 1
// June, which is 23:00 on 31 May in São Paulo, and so tests the conversion to local time.
QJsonObject cobranca(const QString& codigo, const QJsonObject& mais = {})
{
    QJsonObject o { { "cobranca_id", 55 }, { "status", "ATIVA" }, { "valor_centavos", 15000 },
        { "link", "https://pagar.exemplo/55" }, { "link_expira_em", "2026-06-01T02:00:00.000Z" },
        { "pix_copia_cola", codigo } };
    // Keys from mais are added to the base reply, and replace those of the same name.
    for (auto it = mais.begin(); it != mais.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The dialog has to hand on the bank's code untouched, so the tests compare this text as it is and
// do not take it apart as they do with the codes the dialog makes itself.
const QString kCodigoBanco = QStringLiteral("00020101021226830014br.gov.bcb.pix2561pix.exemplo/qr/v2/cobv/55");

} // namespace

// Each test sets up its account, builds a dialog and works on it. The patient, the database and
// the server are new for every test and every row; the folder for QR images is shared by all.
class TesteGerarPixDialog : public QObject {
    Q_OBJECT

    ServidorRecebimentosTeste* servidor = nullptr;
    // Row id of the one patient, set again by init() for each new database.
    int paciente = 0;
    // Working folder for the QR reader, removed together with the test object.
    QTemporaryDir pasta;

    // A patient paying into a bank account with automatic settlement.
    void contaDoBanco(const QString& ambiente = QStringLiteral("producao"))
    {
        // A default account that has an id at the server, "17", which the charge request must
        // carry as conta_id.
        conta(QStringLiteral("Sicoob PJ"), QStringLiteral("empresa"), kChave, QStringLiteral("17"), 1);
        // The environment decides what the dialog offers: with "sandbox" it shows the buttons that
        // simulate a payment, with "producao" they stay hidden.
        RecebimentosLocal::salvarPreferencia({ QStringLiteral("empresa"), ambiente });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The link's expiry is shown as a local date, so the zone cannot depend on the machine.
        // tzset() makes the C library take up the new TZ, and both come before any test converts a
        // time.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
    }

    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // The professional's own record has no Pix key, so a code can come only from an account.
        // Its city, Olinda, differs from the account's Recife, which shows which of the two went
        // into the code.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meu_cadastro (id, nome, cidade, pix_tipo_chave, pix_chave) VALUES (1, 'Dra. Ana', 'Olinda', 'cpf', '')")));
        // Starts from no accounts at all, so those a test inserts are the only candidates.
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM contas_recebimento")));
        // The only patient in the table, which is why contaDoCaixa() can update it without a
        // WHERE.
        paciente = BancoTeste::inserir(QStringLiteral("INSERT INTO meus_pacientes (nome) VALUES ('Bia')"));
        Caixa::ativarModoTeste();
        // Reading the list of boxes also empties it, so this call drops whatever an earlier test
        // left there.
        Caixa::mostradas();
        Sessao::detalhe::zerar();
        servidor = new ServidorRecebimentosTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-rec"));
        // The Pix identifier is built from the patient, the year and the month. With the clock
        // held at May 2026 the expected value is the same on any day.
        Relogio::fixar(QDateTime(QDate(2026, 5, 10), QTime(12, 0)));
    }

    void cleanup()
    {
        delete servidor;
        Sessao::detalhe::zerar();
        Relogio::liberar();
        // The time limit belongs to the whole process and servidorMudoMantemOBotaoDesligado()
        // shortens it, so it is put back after every test, failed ones included.
        ApiHttp::definirTempoLimiteMs(30000);
    }

    // ---- The amount -----------------------------------------------------------

    void valor_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<qint64>("centavos"); // -1: refused
        // The expected value is in centavos: the sign and the thousands dot are dropped and the
        // comma splits off the cents, so R$ 1.234,56 is 123456.
        QTest::newRow("formatted") << "R$ 1.234,56" << qint64(123456);
        QTest::newRow("plain") << "1234,56" << qint64(123456);
        QTest::newRow("whole") << "1234" << qint64(123400);
        // A dot is never a decimal mark here: "1234.56" loses it and reads as 123456 reais, that
        // is 12345600 centavos.
        QTest::newRow("a dot groups thousands") << "1234.56" << qint64(12345600);
        // A single decimal is padded on the right: ",5" is 50 centavos, not 5.
        QTest::newRow("one decimal is tens") << "150,5" << qint64(15050);
        QTest::newRow("glued currency") << "R$150" << qint64(15000);
        // Seven digits before the comma is the limit; the row with eight is refused.
        QTest::newRow("largest") << "9.999.999,99" << qint64(999999999);
        // Zero is well formed but refused, since there is nothing to charge.
        QTest::newRow("zero") << "0,00" << qint64(-1);
        QTest::newRow("negative") << "-5" << qint64(-1);
        // A third decimal is refused rather than rounded or cut.
        QTest::newRow("three decimals") << "12,345" << qint64(-1);
        QTest::newRow("eight digits") << "12345678" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("words") << "cem reais" << qint64(-1);
    }
    void valor()
    {
        QFETCH(QString, digitado);
        QFETCH(qint64, centavos);
        // There is no account in this test; reading the amount does not depend on one.
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 100);
        d.findChild<QLineEdit*>(QStringLiteral("valor"))->setText(digitado);
        qint64 lido = -1;
        // lido counts only when lerValor() accepts the text. A refusal is turned into -1, the mark
        // the table uses.
        QCOMPARE(d.lerValor(&lido) ? lido : -1, centavos);
    }

    // ---- Static Pix ---------------------------------------------------------------

    void pixSimplesSegueCadaTecla()
    {
        // The empty contaId makes this a static Pix account, so no request to the server is
        // involved.
        conta(QStringLiteral("Nubank"), QStringLiteral("pessoal"), kChave, QString(), 1);
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 15000);
        d.show();
        // The keystrokes below go to a real window, which has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(texto(&d, "topo").contains(QStringLiteral("<b>PIX simples</b>")));
        // In static mode the code follows the typing, so the button that creates a charge has no
        // use and is hidden.
        QVERIFY(botao(&d, QStringLiteral("Gerar com este valor"))->isHidden());
        auto* campo = d.findChild<QLineEdit*>(QStringLiteral("valor"));
        QCOMPARE(campo->text(), QStringLiteral("150,00"));
        // An empty field takes the old code away at once, and the copy buttons with it, so a code
        // for the former amount cannot be copied.
        campo->clear();
        QCOMPARE(texto(&d, "qr"), QStringLiteral("Digite um valor válido\n(ex.: 150,00)"));
        QVERIFY(!botao(&d, QStringLiteral("Copiar código"))->isEnabled());
        QVERIFY(!botao(&d, QStringLiteral("Copiar QR Code"))->isEnabled());
        // Each keystroke: the amount so far in the code, or no code while it is unreadable.
        const QList<QPair<QString, QString>> teclas { { "8", "8.00" }, { "9", "89.00" }, { ",", "" }, { "5", "89.50" } };
        // One dialog goes through "8", "89", "89," and "89,5". The third cannot be read as an
        // amount and must clear the code, and the fourth must bring it back as 89.50.
        for (const auto& [tecla, campo54] : teclas) {
            digitar(campo, tecla);
            if (campo54.isEmpty()) {
                QVERIFY(texto(&d, "codigo").isEmpty());
                QCOMPARE(texto(&d, "qr"), QStringLiteral("Digite um valor válido\n(ex.: 150,00)"));
                continue;
            }
            BrCodeTeste::Codigo codigo;
            QString porque;
            // The code is decoded and not compared as text, and porque holds the decoder's reason
            // for the failure message.
            QVERIFY2(BrCodeTeste::decodificar(texto(&d, "codigo"), &codigo, &porque), qPrintable(porque));
            QCOMPARE(BrCodeTeste::valorDe(codigo.campos, QStringLiteral("54")), campo54);
        }
        QCOMPARE(texto(&d, "identificador"), QStringLiteral("Identificador: ") + Pix::txid(paciente, 2026, 5));

        botao(&d, QStringLiteral("Copiar código"))->click();
        // Kept in a variable because copying the QR image later replaces the text on the
        // clipboard.
        const QString copiado = QApplication::clipboard()->text();
        BrCodeTeste::Codigo codigo;
        QString porque;
        QVERIFY2(BrCodeTeste::decodificar(copiado, &codigo, &porque), qPrintable(porque));
        // The amount is in field 54 of the Pix code, with a dot and two decimals, unlike the comma
        // typed in the dialog.
        QCOMPARE(BrCodeTeste::valorDe(codigo.campos, QStringLiteral("54")), QStringLiteral("89.50"));
        QCOMPARE(BrCodeTeste::valorDe(codigo.conta, QStringLiteral("01")), kChave);
        // The receiver's name loses its accent: "Clínica Ana" goes into the code as "Clinica Ana".
        QCOMPARE(BrCodeTeste::valorDe(codigo.campos, QStringLiteral("59")), QStringLiteral("Clinica Ana"));
        QCOMPARE(BrCodeTeste::valorDe(codigo.campos, QStringLiteral("60")), QStringLiteral("Recife"));
        QCOMPARE(BrCodeTeste::valorDe(codigo.adicionais, QStringLiteral("05")), Pix::txid(paciente, 2026, 5));

        botao(&d, QStringLiteral("Copiar QR Code"))->click();
        // The image is read back by a QR reader, which shows that text and picture carry the same
        // payment.
        QCOMPARE(FerramentasTeste::lerQrCode(QApplication::clipboard()->image(), pasta.path()), copiado);
    }

    void chaveSemCodigo_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<bool>("campoAtivo");
        // Lengths in a Pix code have two digits, 99 at most, so a key of 120 characters does not
        // fit. The field stays active because the amount is not what is wrong.
        QTest::newRow("key too long for a code") << QString(120, QLatin1Char('a')) << "QR Code indisponível.\nUse o copia e cola abaixo." << true;
        // Without a key there is nothing to generate for any amount, so the field is switched off
        // and the top text gives the reason.
        QTest::newRow("no key") << QString() << QString() << false;
    }
    void chaveSemCodigo()
    {
        QFETCH(QString, chave);
        QFETCH(QString, qr);
        QFETCH(bool, campoAtivo);
        conta(QStringLiteral("Nubank"), QStringLiteral("pessoal"), chave, QString(), 1);
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 15000);
        QCOMPARE(texto(&d, "qr"), qr);
        QVERIFY(texto(&d, "codigo").isEmpty());
        QVERIFY(!botao(&d, QStringLiteral("Copiar código"))->isEnabled());
        QVERIFY(!botao(&d, QStringLiteral("Copiar QR Code"))->isEnabled());
        QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("valor"))->isEnabled(), campoAtivo);
        if (!campoAtivo)
            QVERIFY(texto(&d, "topo").contains(QStringLiteral("Nenhuma conta com chave PIX.")));
    }

    void contaDoCaixa()
    {
        // The patient pays into a cash account, which has no key. The dialog then takes the
        // default account for the Pix and must say so.
        const int caixa = conta(QStringLiteral("Caixa <da> clínica"), QStringLiteral("caixa"), QString(), QString());
        conta(QStringLiteral("Conta & cia"), QStringLiteral("pessoal"), kChave, QString(), 1);
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET id_conta_recebimento = ?"), { caixa }));
        GerarPixDialog d(paciente, QStringLiteral("Bia <b>"), 15000);
        // The top text is rich text, so names typed by users have to be escaped: "<da>" must show
        // as written and not act as a tag.
        QVERIFY(texto(&d, "topo").startsWith(QStringLiteral(
            "Este paciente paga em <b>Caixa &lt;da&gt; clínica</b>. O PIX abaixo é da conta <b>Conta &amp; cia</b>.<br><br>")));
        // A window title is plain text, so here the patient's name appears unescaped.
        QCOMPARE(d.windowTitle(), QStringLiteral("PIX para Bia <b>"));
        BrCodeTeste::Codigo codigo;
        QString porque;
        QVERIFY(BrCodeTeste::decodificar(texto(&d, "codigo"), &codigo, &porque));
        QCOMPARE(BrCodeTeste::valorDe(codigo.conta, QStringLiteral("01")), kChave);
    }

    // ---- Bank charges -----------------------------------------------------------------

    void cobrancaNoBanco_data()
    {
        QTest::addColumn<QString>("png"); // "qr": the server's own QR; anything else goes in as it is
        QTest::addColumn<bool>("reaproveitada");
        QTest::newRow("server's QR") << "qr" << false;
        QTest::newRow("no QR: drawn from the code") << "" << true;
        QTest::newRow("unreadable QR: drawn from the code") << "bm90IGEgcG5n" << false;
    }
    void cobrancaNoBanco()
    {
        QFETCH(QString, png);
        QFETCH(bool, reaproveitada);
        contaDoBanco();
        QJsonObject mais { { "reaproveitada", reaproveitada } };
        // For an empty png the key is left out of the reply altogether, which is not the same as
        // sending an empty string.
        if (!png.isEmpty())
            mais.insert(QStringLiteral("qr_code_png_base64"), png == QLatin1String("qr") ? png64(imagemQrCode(kCodigoBanco, 4)) : png);
        servidor->quando("POST", kCobrancas, Resposta::json(201, cobranca(kCodigoBanco, mais)));
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 15000);
        QVERIFY(texto(&d, "topo").contains(QStringLiteral("<b>Cobrança no banco</b> (Sicoob PJ)")));
        // The constructor has already sent the request. The button stays off until the reply, so a
        // second click cannot ask for another charge; the next line waits for it to come back.
        QVERIFY(!botao(&d, QStringLiteral("Gerar com este valor"))->isEnabled());
        QTRY_VERIFY(botao(&d, QStringLiteral("Gerar com este valor"))->isEnabled());
        QCOMPARE(servidor->pedidosPara(kCobrancas).value(0).json().value(QStringLiteral("conta_id")).toString(),
            QStringLiteral("17"));
        QCOMPARE(texto(&d, "codigo"), kCodigoBanco);
        // The expiry of 02:00 UTC on 1 June is shown as 31 May, the local date in the zone set by
        // initTestCase().
        QCOMPARE(texto(&d, "identificador"), QStringLiteral("Cobrança nº 55 · link válido até 31/05/2026"));
        // The server may return a charge it already had. The user is told, so as not to believe
        // that there are now two.
        QCOMPARE(texto(&d, "status"),
            reaproveitada ? QStringLiteral("Esta é a mesma cobrança gerada antes para este paciente e valor (não foi criada outra).")
                          : QStringLiteral("✅ Cobrança criada no banco."));
        for (const QString& b : { QStringLiteral("Copiar código"), QStringLiteral("Copiar QR Code"),
                 QStringLiteral("Copiar link"), QStringLiteral("Cancelar cobrança") })
            QVERIFY2(botao(&d, b)->isEnabled(), qPrintable(b));
        // Simulation belongs to the sandbox, and this account is in production.
        QVERIFY(botao(&d, QStringLiteral("Simular pagamento (teste)"))->isHidden());
        botao(&d, QStringLiteral("Copiar QR Code"))->click();
        // Holds for all three rows: whether the picture came from the server or was drawn here, it
        // must carry the bank's code.
        QCOMPARE(FerramentasTeste::lerQrCode(QApplication::clipboard()->image(), pasta.path()), kCodigoBanco);
        botao(&d, QStringLiteral("Copiar link"))->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://pagar.exemplo/55"));
    }

    void cobrancasEmAberto_data()
    {
        QTest::addColumn<QList<qint64>>("abertas");
        QTest::addColumn<bool>("sim");
        QTest::addColumn<QString>("pergunta"); // empty: none asked
        // An open charge of the same amount is no conflict, so the request goes out without a
        // question.
        QTest::newRow("same amount: no question") << QList<qint64> { 15000 } << false << QString();
        // Only the charge of another amount is named: c0 with R$ 90,00 is in the question, c1 with
        // the same R$ 150,00 is not.
        QTest::newRow("one other, declined") << QList<qint64> { 9000, 15000 } << false
                                             << "Já existe uma cobrança de R$ 90,00 (cobrança nº c0) em aberto para este paciente.\n\n"
                                                "Cancelar no banco e gerar a nova, de R$ 150,00?\n\n(Assim o paciente não recebe duas "
                                                "cobranças e não paga as duas.)";
        // With more than one the question becomes a list, here in the order in which the charges
        // were created.
        QTest::newRow("two others, accepted") << QList<qint64> { 9000, 123456 } << true
                                              << "Já existem cobranças em aberto para este paciente:\n• R$ 90,00 (cobrança nº c0)\n"
                                                 "• R$ 1.234,56 (cobrança nº c1)\n\nCancelar no banco e gerar a nova, de R$ 150,00?\n\n"
                                                 "(Assim o paciente não recebe duas cobranças e não paga as duas.)";
    }
    void cobrancasEmAberto()
    {
        QFETCH(QList<qint64>, abertas);
        QFETCH(bool, sim);
        QFETCH(QString, pergunta);
        contaDoBanco();
        // The index makes each row distinct: the first is k0 and c0, created on 1 May, the second
        // k1 and c1, a day later.
        for (int i = 0; i < abertas.size(); ++i)
            QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO recebimento_cobrancas (id_paciente, valor_centavos, "
                                                        "idempotencia, cobranca_id, status, criado_em) VALUES (?, ?, ?, ?, 'ATIVA', ?)"),
                { paciente, abertas.at(i), QStringLiteral("k%1").arg(i), QStringLiteral("c%1").arg(i),
                    QStringLiteral("2026-05-0%1 10:00:00").arg(i + 1) }));
        servidor->quando("POST", kCobrancas, Resposta::json(201, cobranca(kCodigoBanco)));
        // The question comes up inside the constructor, so its answer has to be waiting
        // beforehand.
        if (!pergunta.isEmpty())
            Caixa::responder(sim ? QMessageBox::Yes : QMessageBox::No);
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 15000);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), pergunta.isEmpty() ? 0 : 1);
        if (!pergunta.isEmpty()) {
            QCOMPARE(caixas.at(0).titulo, QStringLiteral("Cobrança em aberto"));
            QCOMPARE(caixas.at(0).texto, pergunta);
        }
        // The dialog has dealt with every answer: none of its requests is open.
        const int novas = pergunta.isEmpty() || sim ? 1 : 0;
        // The count alone is not enough: after a "no" the expected number is 0 and would be met at
        // once. Waiting until no request is open as well means that a late one would be seen.
        QVERIFY(QTest::qWaitFor(
            [&] { return servidor->pedidosPara(kCobrancas).size() >= novas && !pedidoAberto(&d); },
            PrazosTeste::kLongoMs));
        QCOMPARE(servidor->pedidosPara(kCobrancas).size(), novas);
        // Whatever was answered, the dialog ends ready for another try.
        QCOMPARE(botao(&d, QStringLiteral("Gerar com este valor"))->isEnabled(), true);
    }

    void falhasDoBanco_data()
    {
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("nota"); // empty: the dialog stays in bank mode
        // The server's own "Qualquer." does not appear in the note: for this code the dialog uses
        // its own text.
        QTest::newRow("account not active")
            << "conta_nao_ativa" << "Qualquer."
            << "A baixa automática desta conta ainda não está ativa. Por enquanto, PIX simples da mesma conta.";
        QTest::newRow("no company, with its reason")
            << "sem_empresa" << ""
            << "A baixa automática desta conta ainda não está ativa. Motivo: Este consultório não faz parte de uma "
               "empresa. Por enquanto, PIX simples da mesma conta.";
        QTest::newRow("no account chosen any more")
            << "conta_nao_escolhida" << "" << "A conta de recebimento não está mais escolhida. Usando o PIX simples.";
        // An unknown code does not lead to static Pix. The details contain a tag on purpose, to
        // show that they are displayed literally.
        QTest::newRow("anything else, shown as typed") << "limite_excedido" << "Limite <b>diário</b>" << "";
    }
    void falhasDoBanco()
    {
        QFETCH(QString, erro);
        QFETCH(QString, mensagem);
        QFETCH(QString, nota);
        contaDoBanco();
        servidor->quando("POST", kCobrancas, Resposta::json(409, { { "erro", erro }, { "detalhes", mensagem } }));
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 15000);
        QTRY_VERIFY(!servidor->pedidosPara(kCobrancas).isEmpty());
        // An empty note marks the row in which the dialog stays in bank mode: it shows the error
        // and leaves the button on for a new attempt.
        if (nota.isEmpty()) {
            QTRY_COMPARE(texto(&d, "qr"), QStringLiteral("Não foi possível\ncriar a cobrança."));
            QCOMPARE(texto(&d, "status"), QStringLiteral("❌ Erro no servidor (código 409).\n\nDetalhe: ") + mensagem);
            // The text comes from the server, and PlainText keeps Qt from guessing that "<b>"
            // makes it rich text.
            QCOMPARE(d.findChild<QLabel*>(QStringLiteral("status"))->textFormat(), Qt::PlainText);
            QVERIFY(botao(&d, QStringLiteral("Gerar com este valor"))->isEnabled());
            return;
        }
        // The note is put in front of the usual static Pix text, so the user learns why no charge
        // was created.
        QTRY_VERIFY(texto(&d, "topo").startsWith(nota + QStringLiteral("<br><br><b>PIX simples</b>")));
        BrCodeTeste::Codigo codigo;
        QString porque;
        QVERIFY(BrCodeTeste::decodificar(texto(&d, "codigo"), &codigo, &porque));
        // The fallback still pays into the same account: the code carries that account's key.
        QCOMPARE(BrCodeTeste::valorDe(codigo.conta, QStringLiteral("01")), kChave);
        QVERIFY(botao(&d, QStringLiteral("Cancelar cobrança"))->isHidden());
    }

    void valorRuimNaoCria()
    {
        contaDoBanco();
        servidor->quando("POST", kCobrancas, Resposta::json(201, cobranca(kCodigoBanco)));
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 15000);
        // Waits for the first charge, which the constructor asked for, so that the final count of
        // 1 is known to be that one.
        QTRY_VERIFY(botao(&d, QStringLiteral("Gerar com este valor"))->isEnabled());
        auto* campo = d.findChild<QLineEdit*>(QStringLiteral("valor"));
        campo->setText(QStringLiteral("12,345"));
        QVERIFY(!botao(&d, QStringLiteral("Gerar com este valor"))->isEnabled());
        // Drops earlier boxes, so the count below refers to this click alone.
        Caixa::mostradas();
        // The button is switched on by force to reach the check made on the click itself, which
        // must hold even when the disabled state does not protect it.
        botao(&d, QStringLiteral("Gerar com este valor"))->setEnabled(true);
        botao(&d, QStringLiteral("Gerar com este valor"))->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Valor"));
        QCOMPARE(caixas.at(0).texto, QStringLiteral("Digite um valor válido (ex.: 150,00)."));
        QCOMPARE(servidor->pedidosPara(kCobrancas).size(), 1);
    }

    void servidorMudoMantemOBotaoDesligado()
    {
        contaDoBanco();
        // Long enough to see the dialog while the request is out, short
        // enough to wait it out.
        ApiHttp::definirTempoLimiteMs(PrazosTeste::kCaladoMs);
        servidor->quando("POST", kCobrancas, Resposta::nenhuma());
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 15000);
        // Only when the server has received the request is it certain that the dialog is waiting
        // for a reply, which is the state the next two lines look at.
        QTRY_VERIFY_WITH_TIMEOUT(!servidor->pedidosPara(kCobrancas).isEmpty(), PrazosTeste::kLongoMs);
        QVERIFY(!botao(&d, QStringLiteral("Gerar com este valor"))->isEnabled());
        QCOMPARE(texto(&d, "qr"), QStringLiteral("Criando a cobrança\nno banco..."));
        // The server never answers, so it is the time limit that ends the request and gives the
        // button back.
        QTRY_VERIFY_WITH_TIMEOUT(
            botao(&d, QStringLiteral("Gerar com este valor"))->isEnabled(), PrazosTeste::kLongoMs);
        QVERIFY(texto(&d, "status").startsWith(QStringLiteral("❌ ")));
    }

    // ---- After the charge -----------------------------------------------------------------

    void cancelar_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("texto");
        // The DELETE succeeds with 200 in both rows. The status in the reply decides which text
        // appears, as the charge may have been paid in the meantime.
        QTest::newRow("cancelled") << "REMOVIDA_PELO_USUARIO_RECEBEDOR" << "Cobrança cancelada no banco.";
        QTest::newRow("already paid") << "CONCLUIDA" << "Esta cobrança já tinha sido PAGA. A baixa aparece no Financeiro sozinha.";
    }
    void cancelar()
    {
        QFETCH(QString, status);
        QFETCH(QString, texto);
        contaDoBanco();
        servidor->quando("POST", kCobrancas, Resposta::json(201, cobranca(kCodigoBanco)));
        servidor->quando("DELETE", kCobrancas + QStringLiteral("/55"), Resposta::json(200, { { "status", status } }));
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 15000);
        QTRY_VERIFY(botao(&d, QStringLiteral("Cancelar cobrança"))->isEnabled());
        Caixa::responder(QMessageBox::No);
        botao(&d, QStringLiteral("Cancelar cobrança"))->click();
        // Leaves time for a request sent by mistake to arrive, since checking at once would prove
        // nothing.
        QTest::qWait(50);
        QVERIFY(servidor->pedidosPara(kCobrancas + QStringLiteral("/55")).isEmpty());
        Caixa::responder(QMessageBox::Yes);
        botao(&d, QStringLiteral("Cancelar cobrança"))->click();
        // Switched off as soon as the cancellation is sent, before the reply, so that it cannot be
        // sent twice.
        QVERIFY(!botao(&d, QStringLiteral("Cancelar cobrança"))->isEnabled());
        // The fetched variable texto hides the function of the same name, hence the leading "::".
        QTRY_COMPARE(::texto(&d, "status"), texto);
        // The row was written by the dialog when the charge was created. It now holds the status
        // exactly as the server gave it, not just a mark that the charge was cancelled.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas WHERE cobranca_id = '55'")).toString(), status);
        // A charge that is cancelled or already paid must not be handed to the patient again, so
        // its code, QR and link can no longer be copied.
        for (const QString& b : { QStringLiteral("Copiar código"), QStringLiteral("Copiar QR Code"),
                 QStringLiteral("Copiar link"), QStringLiteral("Cancelar cobrança") })
            QVERIFY2(!botao(&d, b)->isEnabled(), qPrintable(b));
    }

    void simulacoesDeTeste()
    {
        contaDoBanco(QStringLiteral("sandbox"));
        servidor->quando("POST", kCobrancas, Resposta::json(201, cobranca(kCodigoBanco)));
        servidor->quando("POST", QStringLiteral("/v1/recebimentos/simulado/pagar/55"), Resposta::json(200, { { "status", "CONCLUIDA" } }));
        servidor->quando("POST", QStringLiteral("/v1/recebimentos/simulado/devolver/55"), Resposta::json(200, {}));
        GerarPixDialog d(paciente, QStringLiteral("Bia"), 15000);
        QVERIFY(texto(&d, "topo").contains(QStringLiteral("TESTE, sem dinheiro de verdade")));
        QPushButton* pagar = botao(&d, QStringLiteral("Simular pagamento (teste)"));
        QTRY_VERIFY(pagar->isEnabled());
        QVERIFY(!pagar->isHidden());
        // There is nothing to refund before a payment, so this button appears only after the
        // simulated one.
        QVERIFY(botao(&d, QStringLiteral("Simular devolução (teste)"))->isHidden());
        pagar->click();
        QTRY_COMPARE(texto(&d, "status"),
            QStringLiteral("✅ Pago (TESTE) no banco simulado. A baixa no Financeiro vem na sincronização dos pagamentos."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas WHERE cobranca_id = '55'")).toString(),
            QStringLiteral("CONCLUIDA"));
        // Once paid, the charge can no longer be cancelled; a refund takes the place of
        // cancelling.
        QVERIFY(!botao(&d, QStringLiteral("Cancelar cobrança"))->isEnabled());
        QPushButton* devolver = botao(&d, QStringLiteral("Simular devolução (teste)"));
        QVERIFY(!devolver->isHidden());

        QString rotulo;
        // Registered before the click because the input dialog is modal: click() does not return
        // until it closes, so the answer has to come from this callback.
        aoAbrirModal([&rotulo](QWidget* w) {
            auto* entrada = qobject_cast<QInputDialog*>(w);
            rotulo = entrada->labelText();
            // 40.5 reais must reach the server as 4050 centavos, which the last line checks.
            entrada->setDoubleValue(40.5);
            entrada->accept();
        });
        devolver->click();
        QCOMPARE(rotulo, QStringLiteral("Valor a devolver ao paciente (até R$ 150,00):"));
        QTRY_VERIFY(texto(&d, "status").startsWith(QStringLiteral("↩ Devolução de R$ 40,50 (TESTE)")));
        const QList<ServidorHttpTeste::Pedido> ps = servidor->pedidosPara(QStringLiteral("/v1/recebimentos/simulado/devolver/55"));
        QCOMPARE(ps.size(), 1);
        QCOMPARE(ps.at(0).json().value(QStringLiteral("valor_centavos")).toInt(), 4050);
    }

    // A reply that comes after the dialog closed changes nothing.
    void respostaDepoisDeFechar()
    {
        contaDoBanco();
        servidor->quando("POST", kCobrancas, Resposta::json(201, cobranca(kCodigoBanco)));
        Resposta lenta = Resposta::json(200, { { "status", "CONCLUIDA" } });
        // The delay opens a gap between the arrival of the cancellation and its answer, in which
        // the dialog can be closed.
        lenta.atrasoMs = 200;
        servidor->quando("DELETE", kCobrancas + QStringLiteral("/55"), lenta);
        // Held by pointer so that the test can destroy it halfway, while a reply is still due.
        auto d = std::make_unique<GerarPixDialog>(paciente, QStringLiteral("Bia"), 15000);
        QTRY_VERIFY(botao(d.get(), QStringLiteral("Cancelar cobrança"))->isEnabled());
        Caixa::responder(QMessageBox::Yes);
        botao(d.get(), QStringLiteral("Cancelar cobrança"))->click();
        // The dialog may go only after the server has the request; otherwise closing could stop it
        // from being sent, and no reply would be on its way.
        QTRY_VERIFY(!servidor->pedidosPara(kCobrancas + QStringLiteral("/55")).isEmpty());
        d.reset();
        // Twice the server's delay, so the reply has had time to come and do harm if anything were
        // still listening.
        QTest::qWait(400);
        // The status is still the one from the creation: the late "CONCLUIDA" was not written.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas WHERE cobranca_id = '55'")).toString(),
            QStringLiteral("ATIVA"));
    }
};

// As the test class is defined in this .cpp, its moc output must be included below, where the full
// class is known.
ORVELA_TESTE_MAIN(TesteGerarPixDialog)
#include "tst_gerarpixdialog.moc"
