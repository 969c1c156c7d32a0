/*
 * Exercises certificate reading, the export dialog, the error texts and the date formats of
 * CertificadoPublico against a local test server. The certificate files are made once and shared,
 * while the database, session, recorded message boxes and server are renewed for each test. Some
 * tests call the reading and text functions directly; the dialog tests pass their steps to
 * comDialogo, which runs them while the modal dialog is open. An answer has to be queued with
 * quando before the click that sends the request, and what went out is inspected afterwards
 * through pedidosPara.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/CertificadosTeste.h"
#include "support/Digitar.h"
#include "support/FerramentasTeste.h"
#include "support/Modal.h"
#include "support/ServidorApiTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "receiving/CertificadoPublico.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <functional>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kCriar = QStringLiteral("/v1/certificado-publico");
// The "c-9" in this path is the certificado_id that criado() returns, so a notice reaches its
// queued answer only if the dialog builds the address from the server's reply.
const QString kAvisar = QStringLiteral("/v1/certificado-publico/c-9/avisar-equipe");

// Builds the body of a successful extraction. The holder's name carries markup and link_expira_em
// cannot be parsed, so the same reply also tests plain-text display and the fallback for a bad
// date.
QJsonObject criado(const QJsonObject& mais = {})
{
    QJsonObject o = QJsonDocument::fromJson(R"({"certificado_id": "c-9", "titular": "<b>Ana</b>",
        "documento": "52998224725", "valido_ate": "2027-01-02T10:00:00.000Z", "alerta_vencimento": true,
        "dias_para_vencer": 20, "link": "https:\/\/orvela.exemplo\/c\/abc", "link_expira_em": "not a date"})")
                        .object();
    // insert() replaces a key that already exists, so whatever is passed in `mais` wins over the
    // defaults above.
    for (auto it = mais.begin(); it != mais.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

// Qt Test runs init and cleanup around each test function and also around each row of a
// data-driven one, so every row of leitura gets its own database and server.
class TesteCertificadoPublico : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    // The folder and the files in it last as long as this object, which lets certificates written
    // in initTestCase serve all the tests.
    QTemporaryDir pasta;
    QString valido; // a .pfx of a leaf with its CA chain, password "segredo"
    // Made with the same name and password as `valido`, but from a certificate generated as
    // expired.
    QString vencido;

    // Returns an empty path when writing fails; initTestCase relies on that to stop early.
    QString gravar(const QString& nome, const QByteArray& bytes)
    {
        const QString caminho = pasta.filePath(nome);
        return FerramentasTeste::gravar(caminho, bytes) ? caminho : QString();
    }

    // Runs the dialog; `passos` acts on it from inside its modal loop, and the
    // dialog is then closed whatever happened.
    static void comDialogo(const std::function<void(QDialog*)>& passos)
    {
        // Without this flag a dialog that never opened would leave the test passing with none of
        // its steps run.
        bool rodou = false;
        // The hook has to be in place before exportar() is called, because that call does not
        // return until the dialog closes. A QVERIFY that fails inside `passos` only returns from
        // that function, so close() still runs and the modal loop ends.
        aoAbrirModal([&](QWidget* w) {
            rodou = true;
            passos(qobject_cast<QDialog*>(w));
            w->close();
        });
        CertificadoPublico::exportar(nullptr);
        QVERIFY(rodou);
    }

    // The three line edits are told apart by position alone: file, password, link. A new QLineEdit
    // placed before one of them in the dialog shifts these indexes.
    static QLineEdit* arquivo(QDialog* d) { return d->findChildren<QLineEdit*>().at(0); }
    static QLineEdit* senha(QDialog* d) { return d->findChildren<QLineEdit*>().at(1); }
    static QLineEdit* link(QDialog* d) { return d->findChildren<QLineEdit*>().at(2); }
    // Finds a button by its caption. The caption of the extract button changes while a request
    // runs, so the tests look it up again each time and don't keep a pointer.
    static QPushButton* botao(QDialog* d, const char* t) { return Telas::botao(d, QString::fromUtf8(t)); }
    // Strips the label's rich text, so expected values can be written with plain line breaks and
    // literal angle brackets.
    static QString info(QDialog* d) { return Telas::textoSimples(d->findChild<QLabel*>(QStringLiteral("info"))->text()); }

    // Reads `caminho` with `s` in the dialog.
    static void ler(QDialog* d, const QString& caminho, const QString& s)
    {
        // The path goes in first, because changing it afterwards discards what was read, as the
        // end of extrairEAvisar checks.
        arquivo(d)->setText(caminho);
        digitar(senha(d), s);
        botao(d, "Ler o certificado")->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        CertificadosTeste::Opcoes o;
        // The accent and the angle brackets make an encoding or escaping mistake visible wherever
        // this name is compared later.
        o.nomeComum = QStringLiteral("Clínica <Ana>:12345678000190");
        QVERIFY2(CertificadosTeste::gerar(QStringLiteral("folha"), o, &erro), qPrintable(erro));
        // Only the expiry changes here, so both certificates carry the same holder and leitura can
        // expect one name for both.
        o.vencido = true;
        QVERIFY2(CertificadosTeste::gerar(QStringLiteral("velho"), o, &erro), qPrintable(erro));
        valido = gravar(QStringLiteral("a1.pfx"), CertificadosTeste::pkcs12(QStringLiteral("folha"), "segredo"));
        vencido = gravar(QStringLiteral("velho.p12"), CertificadosTeste::pkcs12(QStringLiteral("velho"), "segredo"));
        QVERIFY(!valido.isEmpty() && !vencido.isEmpty());
    }

    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Sessao::detalhe::zerar();
        Caixa::limpar();
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-cert"));
    }

    // Runs after a failed test as well, so a clock fixed in extrairEAvisar cannot leak into the
    // next one.
    void cleanup()
    {
        ServidorApiTeste::encerrar(servidor, nullptr);
        servidor = nullptr;
        Caixa::limpar();
        Relogio::liberar();
    }

    // ---- Reading the file --------------------------------------------------------

    void leitura_data()
    {
        // Opening and reading are separate results: a wrong password gives abriu true and leu
        // false, while a folder gives false for both.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QByteArray>("senha");
        QTest::addColumn<bool>("abriu");
        QTest::addColumn<bool>("leu");
        QTest::newRow("leaf with its chain") << "valido" << QByteArray("segredo") << true << true;
        QTest::newRow("expired") << "vencido" << QByteArray("segredo") << true << true;
        QTest::newRow("wrong password") << "valido" << QByteArray("errada") << true << false;
        QTest::newRow("accented password") << "acento" << QByteArray("sênha-ç") << true << true;
        QTest::newRow("key without certificate") << "semCertificado" << QByteArray("segredo") << true << false;
        QTest::newRow("not a PKCS#12 file") << "lixo" << QByteArray("segredo") << true << false;
        QTest::newRow("a folder") << "pasta" << QByteArray("segredo") << false << false;
    }
    void leitura()
    {
        QFETCH(QString, caso);
        QFETCH(QByteArray, senha);
        QFETCH(bool, abriu);
        QFETCH(bool, leu);
        // Any case not named below keeps the valid file, so "wrong password" differs from the
        // first row only by its password.
        QString caminho = caso == QLatin1String("vencido") ? vencido : valido;
        // The file is protected with the row's own password, so the same bytes are used to write
        // it and to read it back.
        if (caso == QLatin1String("acento"))
            caminho = gravar(QStringLiteral("acento.pfx"), CertificadosTeste::pkcs12(QStringLiteral("folha"), senha));
        else if (caso == QLatin1String("lixo"))
            caminho = gravar(QStringLiteral("lixo.pfx"), QByteArray(500, 'z'));
        else if (caso == QLatin1String("pasta"))
            caminho = pasta.path();
        else if (caso == QLatin1String("semCertificado")) {
            // Exports the key with -nocerts, protected by the row's password "segredo". The
            // password is therefore right and the container opens, yet reading must still fail
            // because it holds no certificate.
            QByteArray saida;
            QCOMPARE(FerramentasTeste::rodar(QStringLiteral("openssl"),
                         { "pkcs12", "-export", "-nocerts", "-inkey", CertificadosTeste::caminhoChave("folha"),
                             "-passout", "stdin" },
                         "segredo\n", &saida),
                0);
            caminho = gravar(QStringLiteral("sem.p12"), saida);
        }
        CertificadoPublico::Leitura l;
        bool abriuArquivo = false;
        // ler() empties the password it receives, so it is given a separate variable. The
        // isEmpty() check stands before the early return and so covers failed reads too, even the
        // folder that never opened.
        QByteArray s = senha;
        QCOMPARE(CertificadoPublico::ler(caminho, s, &l, &abriuArquivo), leu);
        QCOMPARE(abriuArquivo, abriu);
        QVERIFY(s.isEmpty());
        if (!leu)
            return;
        QCOMPARE(l.titular, QStringLiteral("Clínica <Ana>:12345678000190"));
        QCOMPARE(l.emissor, QStringLiteral("AC Teste Orvela"));
        // Expiry is no reading failure: the expired file is read in full and only this flag
        // differs.
        QCOMPARE(l.vencido, caso == QLatin1String("vencido"));
        // The leaf alone: one certificate, the one of the file, nothing secret.
        const QList<QSslCertificate> noPem = QSslCertificate::fromData(l.pem, QSsl::Pem);
        QCOMPARE(noPem.size(), 1);
        QFile folha(CertificadosTeste::caminhoCertificado(caso == QLatin1String("vencido") ? "velho" : "folha"));
        QVERIFY(folha.open(QIODevice::ReadOnly));
        QCOMPARE(noPem.first(), QSslCertificate(&folha, QSsl::Pem));
        // fromData() picks out certificate blocks and skips others, so a key in the text would not
        // change the size checked above. These two checks on the raw text catch it.
        QVERIFY(!l.pem.contains("PRIVATE"));
        QCOMPARE(l.pem.count("BEGIN"), 1);
    }

    // ---- The dialog ----------------------------------------------------------------

    void extrairEAvisar()
    {
        // Puts "now" a day before the pode_avisar_equipe_em of the second answer. With the real
        // clock, the check that the send button stays disabled would depend on the day of the run.
        Relogio::fixar(QDateTime(QDate(2026, 12, 27), QTime(10, 0)));
        servidor->quando("POST", kCriar, Resposta::json(201, criado()));
        servidor->quando("POST", kAvisar,
            Resposta::json(200, { { "ultimo_aviso_equipe_em", "2026-12-27T13:05:00.000Z" },
                                    { "pode_avisar_equipe_em", "2026-12-28T13:05:00.000Z" } }));
        comDialogo([&](QDialog* d) {
            ler(d, valido, QStringLiteral("segredo"));
            // The password field is emptied as soon as the file has been read, and the read button
            // is disabled along with it.
            QVERIFY(senha(d)->text().isEmpty());
            QVERIFY(!botao(d, "Ler o certificado")->isEnabled());
            QVERIFY(info(d).startsWith(QStringLiteral("Titular: Clínica <Ana>:12345678000190\nEmitido por: AC Teste Orvela")));
            QVERIFY(botao(d, "Extrair")->isEnabled());
            botao(d, "Extrair")->click();
            // The click returns before the reply is handled, so the waiting caption can be seen
            // here; the QTRY line below then runs the event loop until the link row appears.
            QCOMPARE(botao(d, "Extraindo...") != nullptr, true);
            QTRY_VERIFY(!link(d)->parentWidget()->isHidden());
            QCOMPARE(link(d)->text(), QStringLiteral("https://orvela.exemplo/c/abc"));
            // The holder now comes from the server's reply instead of the file, and its markup is
            // shown as typed, not rendered as bold.
            QVERIFY(info(d).contains(QStringLiteral("Titular: <b>Ana</b>\nDocumento: 52998224725")));
            QVERIFY(info(d).contains(QStringLiteral("vence em 20 dias")));
            // The unparsable link_expira_em from criado() comes out as a dash.
            QVERIFY(info(d).endsWith(QStringLiteral("O link vale até -:")));
            QVERIFY(!botao(d, "Extrair")->isEnabled());

            // Only {"pem": leaf} went out.
            const QJsonObject corpo = servidor->pedidosPara(kCriar).first().json();
            QCOMPARE(corpo.keys(), QStringList { QStringLiteral("pem") });
            // PEM text is plain ASCII, so toLatin1() loses nothing.
            const QByteArray pem = corpo.value("pem").toString().toLatin1();
            QVERIFY(!pem.contains("PRIVATE"));
            const QList<QSslCertificate> enviados = QSslCertificate::fromData(pem, QSsl::Pem);
            QCOMPARE(enviados.size(), 1);
            QCOMPARE(enviados.first().subjectInfo(QSslCertificate::CommonName).join(' '),
                QStringLiteral("Clínica <Ana>:12345678000190"));

            // The note: 501 characters are refused without a request, 500 go.
            auto* recado = d->findChild<QPlainTextEdit*>();
            recado->setPlainText(QString(501, QLatin1Char('a')));
            botao(d, "Enviar para a equipe")->click();
            QCOMPARE(caixasVistas(), QStringList(QStringLiteral("Recado | O recado pode ter até 500 caracteres.")));
            QVERIFY(servidor->pedidosPara(kAvisar).isEmpty());
            // This is 503 characters long, but the trailing spaces are dropped before the limit is
            // applied, so it is accepted and 500 characters arrive.
            recado->setPlainText(QString(500, QLatin1Char('a')) + QStringLiteral("   "));
            botao(d, "Enviar para a equipe")->click();
            QTRY_COMPARE(servidor->pedidosPara(kAvisar).size(), 1);
            QCOMPARE(servidor->pedidosPara(kAvisar).first().json().value("observacao").toString().size(), 500);
            // The note is cleared once the server has accepted it, so this wait also ensures the
            // reply was handled before the button is checked.
            QTRY_VERIFY(recado->toPlainText().isEmpty());
            // The next notice lies ahead: the button waits.
            QVERIFY(!botao(d, "Enviar para a equipe")->isEnabled());

            // Editing the file name forgets everything.
            arquivo(d)->setText(valido + QStringLiteral("x"));
            QVERIFY(!botao(d, "Extrair")->isEnabled());
        });
    }

    // A vanished link forgets the stored part; one click stores it anew.
    void linkVencido()
    {
        servidor->quando("POST", kCriar, Resposta::json(201, criado()));
        servidor->quando("POST", kAvisar, Resposta::json(410, { { "erro", "link_vencido" } }));
        comDialogo([&](QDialog* d) {
            ler(d, valido, QStringLiteral("segredo"));
            botao(d, "Extrair")->click();
            // The send button becomes enabled only after the extraction reply has arrived, which
            // makes it the signal to go on.
            QTRY_VERIFY(botao(d, "Enviar para a equipe")->isEnabled());
            botao(d, "Enviar para a equipe")->click();
            QTRY_VERIFY(link(d)->parentWidget()->isHidden());
            QVERIFY(!botao(d, "Enviar para a equipe")->isEnabled());
            QVERIFY(botao(d, "Extrair")->isEnabled());
            // An empty note is left out altogether: the body is an empty object, without an
            // observacao key.
            QCOMPARE(servidor->pedidosPara(kAvisar).first().json(), QJsonObject());
            botao(d, "Extrair")->click();
            QTRY_COMPARE(servidor->pedidosPara(kCriar).size(), 2);
        });
        // Comparing the whole list shows that a single box appeared, although the certificate was
        // extracted twice.
        QCOMPARE(caixasVistas(),
            QStringList(QStringLiteral("Enviar para a equipe | O prazo de 7 dias terminou. Extraia o certificado de novo.")));
    }

    // An expired certificate is still read and described, but extraction stays disabled. The
    // warning is in the info label, so no message box appears and nothing is sent.
    void vencidoParaAli()
    {
        comDialogo([&](QDialog* d) {
            ler(d, vencido, QStringLiteral("segredo"));
            QVERIFY(info(d).contains(QStringLiteral("Este certificado está VENCIDO.")));
            QVERIFY(!botao(d, "Extrair")->isEnabled());
        });
        QVERIFY(servidor->pedidosPara(kCriar).isEmpty());
        QVERIFY(caixasVistas().isEmpty());
    }

    // A failed read also empties the password field. The box is compared only by its beginning, so
    // the rest of its text may change without breaking this test.
    void senhaErrada()
    {
        comDialogo([&](QDialog* d) {
            ler(d, valido, QStringLiteral("errada"));
            QVERIFY(senha(d)->text().isEmpty());
            QVERIFY(!botao(d, "Ler o certificado")->isEnabled());
        });
        const QStringList vistas = caixasVistas();
        QCOMPARE(vistas.size(), 1);
        QVERIFY(vistas.first().startsWith(QStringLiteral("Certificado | Não foi possível abrir o certificado.")));
        QVERIFY(servidor->pedidosPara(kCriar).isEmpty());
    }

    void falhaDaExtracao()
    {
        servidor->quando("POST", kCriar, Resposta::json(422, { { "erro", "certificado_de_autoridade" } }));
        comDialogo([&](QDialog* d) {
            ler(d, valido, QStringLiteral("segredo"));
            botao(d, "Extrair")->click();
            // While the request runs the caption is "Extraindo...", so the lookup may find no
            // button named "Extrair"; the pointer is tested before it is used.
            QTRY_VERIFY(botao(d, "Extrair") && botao(d, "Extrair")->isEnabled());
            QVERIFY(link(d)->parentWidget()->isHidden());
        });
        QCOMPARE(caixasVistas(),
            QStringList(QStringLiteral("Certificado | Este arquivo é de uma autoridade certificadora, não o seu "
                                       "certificado. Escolha o .pfx da sua empresa (e-CNPJ) ou o seu (e-CPF).")));
    }

    void mensagens_data()
    {
        // Status 0 means that no HTTP answer came; the network error text passed as the last
        // argument, "recusada", then appears in brackets.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("texto");
        QTest::newRow("no answer") << 0 << QByteArray("{}")
                                   << "Sem conexão com o servidor do Orvela da Dolvek (recusada).";
        // The erro code outranks the status: with muitos_avisos a 429 gives this text, while the
        // bare 429 further down gives the general one. The date "x" cannot be parsed and becomes a
        // dash.
        QTest::newRow("too many notices") << 429
                                          << QByteArray(R"({"erro": "muitos_avisos", "pode_avisar_equipe_em": "x"})")
                                          << "O certificado já foi enviado para a equipe muitas vezes hoje. Você "
                                             "poderá enviar novamente em -.";
        // The server's own mensagem is shown when there is one; the next row has none and falls
        // back to a text built from the status.
        QTest::newRow("mail refused with a text") << 502 << QByteArray(R"({"erro": "smtp_recusou", "mensagem": "caixa cheia"})")
                                                  << "caixa cheia";
        QTest::newRow("mail refused, no text") << 502 << QByteArray(R"({"erro": "smtp_recusou"})")
                                               << "Erro no servidor (código 502).";
        QTest::newRow("rate limit by status") << 429 << QByteArray("{}")
                                              << "Muitas tentativas em pouco tempo. Aguarde alguns minutos.";
        QTest::newRow("note too long") << 400 << QByteArray(R"({"erro": "payload_invalido"})")
                                       << "O recado pode ter até 500 caracteres.";
    }
    void mensagens()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, texto);
        QCOMPARE(CertificadoPublico::mensagemDeErro(status, QJsonDocument::fromJson(resposta).object(),
                     QStringLiteral("recusada")),
            texto);
    }

    void datas()
    {
        // The expected text is worked out from local time, so the test holds in any time zone. At
        // UTC-3, for example, 14:05Z gives "07/03 às 11h05".
        const QDateTime local = QDateTime::fromString(QStringLiteral("2026-03-07T14:05:00.000Z"), Qt::ISODateWithMs).toLocalTime();
        QCOMPARE(CertificadoPublico::textoDiaHora(QStringLiteral("2026-03-07T14:05:00.000Z")),
            local.toString(QStringLiteral("dd/MM")) + QStringLiteral(" às ") + local.toString(QStringLiteral("HH'h'mm")));
        // This timestamp has no milliseconds, unlike the one above, and must be accepted as well.
        QCOMPARE(CertificadoPublico::textoData(QStringLiteral("2026-03-07T14:05:00Z")), local.toString(QStringLiteral("dd/MM/yyyy")));
        // Text that is no date and an empty string both give a dash, never a blank or an invalid
        // date.
        QCOMPARE(CertificadoPublico::textoData(QStringLiteral("amanhã")), QStringLiteral("-"));
        QCOMPARE(CertificadoPublico::textoDiaHora(QString()), QStringLiteral("-"));
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included here, after the
// class.
ORVELA_TESTE_MAIN(TesteCertificadoPublico)
#include "tst_certificadopublico.moc"
