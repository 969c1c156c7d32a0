/*
 * Opens certificate files with scripted passwords and checks the prompts, the errors and the
 * configuration dialog's test of a certificate against the service. The files are generated into a
 * temporary folder and a local server answers the probe over mutual TLS. A test usually stores a
 * path with configurar(), installs a SenhaTeste with its answers, then opens the certificate or
 * clicks the dialog's button. SenhaTeste records the prompts, the server its requests, and the
 * dialog's label carries the verdict once the event loop has run. One test also searches the files
 * and the log for the typed password.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/CertificadosTeste.h"
#include "support/RegistroLog.h"
#include "support/SefinTeste.h"
#include "support/SenhaTeste.h"
#include "support/ServidorHttpTeste.h"
#include "support/TlsTeste.h"

#include "app/Preferencias.h"
#include "db/DbLocal.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseSefin.h"
#include "nfse/NfseTabelas.h"
#include "nfse_ui/CertificadoSenha.h"
#include "nfse_ui/NfseConfigDialog.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
using Certificado = std::shared_ptr<NfseCore::Certificado>;

namespace {

// Accents and an emoji make the password differ between encodings: the letters take 2 bytes in
// UTF-8, and the emoji 4 there and two units in UTF-16. A wrong conversion on the way to the file
// would fail to open it.
const QString kSenha = QStringLiteral("Senh@-Ção-🔑-42");
const QString kErrada = QStringLiteral("Senha errada. Digite de novo.");
const QString kPrefixo = QStringLiteral("⚠ Senha errada. Confira maiúsculas/minúsculas.\n\n");
// Ends in 42 zeros. It must match what the dialog requests, because the server answers by path and
// testar() compares it.
const QString kCaminhoProva = QStringLiteral("/SefinNacional/dps/DPS") + QString(42, QLatin1Char('0'));

// Callers pass the bare file name, so the expected prompt shows no folder.
QString promptDe(const QString& arquivo)
{
    return QStringLiteral("Senha do certificado A1:\n") + arquivo
        + QStringLiteral("\n\n(A senha não é guardada: o sistema pede de novo na próxima vez.)");
}

QByteArray lerTudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TesteCertificadoSenha : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    ServidorHttpTeste sefin;
    // A certificate that is already open, supplied by SefinTeste::iniciar(); paraEmissao() hands
    // it to the queue.
    Certificado profissional;

    // Makes the A1 file `nome` with the tests' CA and returns its path.
    QString arquivo(const QString& nome, const CertificadosTeste::Opcoes& o, bool legado = false)
    {
        // An empty path means that the certificate or its file could not be made. The written
        // bytes reach the disk when f is destroyed on return, before the caller opens the path.
        QString erro;
        if (!CertificadosTeste::gerar(nome, o, &erro))
            return QString();
        const QString caminho = pasta.filePath(nome + QStringLiteral(".pfx"));
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly)
            || f.write(CertificadosTeste::pkcs12(nome, kSenha.toUtf8(), legado)) <= 0)
            return QString();
        return caminho;
    }
    QString arquivoPadrao() { return arquivo(QStringLiteral("padrao"), CertificadosTeste::Opcoes()); }

    // Has to run before an NfseConfigDialog is built if the form is to start with this path.
    void configurar(const QString& caminho)
    {
        Nfse::Config c = Nfse::carregarConfig();
        c.certificado_arquivo = caminho;
        c.cod_municipio = QStringLiteral("3550308");
        c.c_nbs = QStringLiteral("123019800");
        c.competencia_regra = QStringLiteral("sessoes");
        QVERIFY(c.salvar());
    }

    // Both widgets are found by object name; renaming one in the dialog would make its lookup
    // return null.
    QLabel* rotulo(QWidget* f) { return f->findChild<QLabel*>(QStringLiteral("rotuloCertificado")); }
    QPushButton* testar(QWidget* f) { return f->findChild<QPushButton*>(QStringLiteral("testar")); }

    // The holder line of the default test certificate.
    QString titularPadrao()
    {
        // The day is counted in UTC. At 22:00 on 1 March 2026 in a zone three hours behind, it is
        // already 2 March there, so the line ends in 02/03/2027.
        return QStringLiteral("Titular: Fulana de Tal — CPF 52998224725 — válido até %1")
            .arg(QDateTime::currentDateTimeUtc().addDays(365).date().toString(QStringLiteral("dd/MM/yyyy")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(pasta.isValid());
        QString erro;
        QVERIFY2(SefinTeste::iniciar(sefin, &profissional, &erro), qPrintable(erro));
    }
    void init()
    {
        QVERIFY(SefinTeste::recomecar(sefin));
        Nfse::garantirTabelas();
        QSettings& loja = Preferencias::loja();
        // Adds the tests' authority to the accepted ones, without which the handshake with the
        // local server would fail. Both environments point to that server, so a test that needs to
        // tell them apart changes one address.
        loja.setValue(QStringLiteral("rede/ca_extra"), CertificadosTeste::caminhoCa());
        loja.setValue(QStringLiteral("nfse/url_teste"), sefin.url());
        loja.setValue(QStringLiteral("nfse/url_producao"), sefin.url());
        Caixa::limpar();
    }

    // The right password opens every kind of A1 file.
    void abre_data()
    {
        QTest::addColumn<QString>("nomeComum");
        QTest::addColumn<QString>("alternativos");
        QTest::addColumn<bool>("legado");
        QTest::addColumn<QString>("documento");
        // The document is the number after the colon in the common name. The company row has no
        // number there, so its 11222333000181 has to come from the otherName entry.
        QTest::newRow("e-CPF, modern") << "Fulana de Tal:52998224725"
                                       << "" << false << "52998224725";
        QTest::newRow("e-CPF, legacy") << "Fulana de Tal:52998224725"
                                       << "" << true << "52998224725";
        QTest::newRow("e-CNPJ") << "CLINICA EXEMPLO LTDA"
                                << "otherName:2.16.76.1.3.3;UTF8:11222333000181" << false << "11222333000181";
    }
    void abre()
    {
        QFETCH(QString, nomeComum);
        QFETCH(QString, alternativos);
        QFETCH(bool, legado);
        QFETCH(QString, documento);
        CertificadosTeste::Opcoes o;
        o.nomeComum = nomeComum;
        o.nomesAlternativos = alternativos;
        // Gives each row its own file: the tag "e-CPF, modern" becomes "abre-e-CPF,modern".
        const QString caminho
            = arquivo(QStringLiteral("abre-%1").arg(QTest::currentDataTag()).remove(' '), o, legado);
        QVERIFY(!caminho.isEmpty());
        SenhaTeste senhas({ kSenha });
        // Filled beforehand to show that a successful opening clears the text instead of leaving
        // it as it was.
        QString erro = QStringLiteral("lixo");
        const Certificado c = pedirSenhaEAbrirCertificado(nullptr, caminho, &erro);
        QVERIFY(c);
        QCOMPARE(QString::fromStdString(c->documento), documento);
        QVERIFY(erro.isEmpty());
        QCOMPARE(senhas.textos(), QStringList(promptDe(QFileInfo(caminho).fileName())));
    }

    // Wrong passwords loop with the warning prefix, as often as typed;
    // other failures come back with their reason after one prompt.
    void tentativas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("respostas");
        QTest::addColumn<bool>("abriu");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QString>("erro");
        QTest::newRow("wrong, then right") << "bom" << QStringList { "x", kSenha } << true << 2 << "";
        // An empty password that was accepted is an attempt like another one, not a cancellation:
        // the prompt comes back.
        QTest::newRow("empty, then right") << "bom" << QStringList { "", kSenha } << true << 2 << "";
        QStringList vinteErradas;
        for (int i = 0; i < 20; ++i)
            vinteErradas << QStringLiteral("errada-%1").arg(i);
        // When the list of answers runs out the prompt counts as cancelled, so 20 wrong passwords
        // need 21 prompts. The next row is the same rule with an empty list: one prompt, no error.
        QTest::newRow("twenty wrong, then cancel") << "bom" << vinteErradas << false << 21 << "";
        QTest::newRow("cancel") << "bom" << QStringList {} << false << 1 << "";
        // The right password is given and fails, so the user is asked again; the second prompt
        // finds no answer and ends the loop.
        QTest::newRow("damaged file is taken for a wrong password")
            << "estragado" << QStringList { kSenha } << false << 2 << "";
        // The password is right here, so asking again would not help: the date refuses the
        // certificate and the reason is returned.
        QTest::newRow("expired") << "vencido" << QStringList { kSenha } << false << 1
                                 << "O certificado venceu em ";
        QTest::newRow("a folder") << "pasta" << QStringList { kSenha } << false << 1
                                  << "Não foi possível abrir o arquivo do certificado:\n";
        QTest::newRow("huge file does not open") << "grande" << QStringList { kSenha } << false << 2 << "";
    }
    void tentativas()
    {
        QFETCH(QString, tipo);
        QFETCH(QStringList, respostas);
        QFETCH(bool, abriu);
        QFETCH(int, prompts);
        QFETCH(QString, erro);
        QString caminho;
        if (tipo == QLatin1String("bom")) {
            caminho = arquivoPadrao();
        } else if (tipo == QLatin1String("vencido")) {
            CertificadosTeste::Opcoes o;
            o.vencido = true;
            caminho = arquivo(QStringLiteral("vencido"), o);
        } else if (tipo == QLatin1String("pasta")) {
            caminho = pasta.path();
        } else {
            caminho = pasta.filePath(tipo + QStringLiteral(".pfx"));
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The huge file is 5 MiB of one letter; the damaged one is the first 300 bytes of a
            // good file.
            f.write(tipo == QLatin1String("grande") ? QByteArray(5 * 1024 * 1024, 'x')
                                                    : lerTudo(arquivoPadrao()).left(300));
        }
        QVERIFY(!caminho.isEmpty());
        SenhaTeste senhas(respostas);
        QString texto;
        const Certificado c = pedirSenhaEAbrirCertificado(nullptr, caminho, &texto);
        QCOMPARE(bool(c), abriu);
        QCOMPARE(senhas.textos().size(), prompts);
        // An empty expectation needs its own branch, because startsWith() is true for an empty
        // prefix and would accept whatever text came back.
        QVERIFY2(erro.isEmpty() ? texto.isEmpty() : texto.startsWith(erro), qPrintable(texto));
        const QString nome = QFileInfo(caminho).fileName();
        // Starts at 1, since the first prompt carries no warning prefix.
        for (int i = 1; i < prompts; ++i)
            QCOMPARE(senhas.textos()[i], kPrefixo + promptDe(nome));
        const QStringList avisos = caixasVistas();
        // Each new prompt follows a warning box: 21 prompts give 20 boxes, a single prompt gives
        // none.
        QCOMPARE(avisos.size(), prompts - 1);
        for (const QString& a : avisos)
            QCOMPARE(a, QStringLiteral("Certificado digital | ") + kErrada);
    }

    // The configured file: nothing without one, and a box for a failure.
    void configurado()
    {
        {
            // The block ends this SenhaTeste before the next one is made, so the prompts of one
            // step are not mixed with those of another.
            SenhaTeste nenhuma({});
            QVERIFY(!abrirCertificadoConfigurado(nullptr));
            QCOMPARE(nenhuma.textos(), QStringList());
            QCOMPARE(caixasVistas(), QStringList());
        }

        CertificadosTeste::Opcoes o;
        o.vencido = true;
        configurar(arquivo(QStringLiteral("vencido-config"), o));
        {
            SenhaTeste senhas({ kSenha });
            QVERIFY(!abrirCertificadoConfigurado(nullptr));
            const QStringList vistas = caixasVistas();
            QCOMPARE(vistas.size(), 1);
            QVERIFY(vistas[0].startsWith(QStringLiteral("Certificado digital | O certificado venceu em ")));
        }

        configurar(arquivoPadrao());
        // A cancelled prompt also returns null but shows no box, which separates it from the
        // expired file above.
        SenhaTeste cancelada({ QString() });
        QVERIFY(!abrirCertificadoConfigurado(nullptr));
        QCOMPARE(caixasVistas(), QStringList());
    }

    // The queue's open certificate is reused; once it is dropped, the
    // password is asked again.
    void paraEmissao()
    {
        configurar(arquivoPadrao());
        // Queued with empty lists: the queue has nothing to issue, but it holds the certificate
        // until it finishes.
        Nfse::Fila::instancia()->enfileirar(profissional, 2026, 10, 0, 0, {}, {}, 0);
        {
            SenhaTeste nenhuma({});
            // The same shared object comes back, with no prompt.
            QCOMPARE(certificadoParaEmissao(nullptr), profissional);
            QCOMPARE(nenhuma.textos(), QStringList());
        }
        // Runs the event loop until the queue lets the certificate go; from then on the file has
        // to be opened again.
        QTRY_VERIFY(!Nfse::Fila::instancia()->certificadoAtual());
        SenhaTeste senhas({ kSenha });
        const Certificado novo = certificadoParaEmissao(nullptr);
        QVERIFY(novo);
        // A different object, opened from the configured file, while the queue's one came from
        // initTestCase().
        QVERIFY(novo != profissional);
        QCOMPARE(senhas.textos().size(), 1);
    }

    // The typed password reaches neither the database, the settings nor the log.
    void senhaNaoFicaGuardada()
    {
        // Made first, so that it records the log from before the first password is typed.
        RegistroLog log;
        const QString caminho = arquivoPadrao();
        configurar(caminho);
        {
            // The wrong password contains kSenha as well, so a failed attempt that left a trace
            // would also be found by the search.
            SenhaTeste senhas({ QStringLiteral("errada-") + kSenha, kSenha });
            QVERIFY(certificadoParaEmissao(nullptr));
        }
        NfseConfigDialog f(nullptr, false);
        SenhaTeste senhas({ kSenha });
        testar(&f)->click();
        QTRY_VERIFY(rotulo(&f)->text().contains(QStringLiteral("✅")));
        // Settings and database are brought to disk before the files are read; a value still held
        // in memory would escape the search.
        Preferencias::loja().sync();
        QSqlDatabase::database().close();
        // The two byte forms in which Qt code would write the text. In UTF-16 a QChar takes 2
        // bytes, and size() already counts the emoji as two.
        QList<QByteArray> formas { kSenha.toUtf8(),
            QByteArray(reinterpret_cast<const char*>(kSenha.utf16()), kSenha.size() * 2) };
        QDirIterator arquivos(
            AmbienteTeste::raiz(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int lidos = 0;
        while (arquivos.hasNext()) {
            const QString a = arquivos.next();
            const QByteArray conteudo = lerTudo(a);
            ++lidos;
            for (const QByteArray& forma : formas)
                QVERIFY2(!conteudo.contains(forma), qPrintable(a));
        }
        // Without this, a search that found no file would pass without having checked anything.
        QVERIFY(lidos > 0);
        for (const QString& linha : log.linhas())
            QVERIFY2(!linha.contains(kSenha), qPrintable(linha));
        // Opened again because it was closed above for the search, and the code that runs next
        // uses the same connection.
        QVERIFY(QSqlDatabase::database().open());
    }

    // "Testar" without a file: a red line, no prompt.
    void testarSemArquivo_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("texto");
        // Two spaces count as no file, so the typed path is trimmed before it is judged.
        QTest::newRow("empty") << "  "
                               << "❌ Escolha o arquivo do certificado (.pfx).";
        QTest::newRow("missing") << "/nao/existe.pfx"
                                 << "❌ Arquivo do certificado não encontrado:\n/nao/existe.pfx";
    }
    void testarSemArquivo()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, texto);
        // A good path is stored while the form gets another one: the button must go by what is
        // typed in the form, not by what was saved.
        configurar(arquivoPadrao());
        NfseConfigDialog f(nullptr, true);
        f.findChild<QLineEdit*>(QStringLiteral("certificado"))->setText(caminho);
        SenhaTeste senhas({ kSenha });
        testar(&f)->click();
        QCOMPARE(rotulo(&f)->text(), texto);
        QCOMPARE(rotulo(&f)->styleSheet(), QStringLiteral("color: #C0392B;"));
        QCOMPARE(senhas.textos(), QStringList());
    }

    // A file deleted after it was chosen, and a cancelled prompt.
    void testarArquivoSumiuOuCancelado()
    {
        const QString caminho = pasta.filePath(QStringLiteral("some.pfx"));
        QVERIFY(QFile::copy(arquivoPadrao(), caminho));
        configurar(caminho);
        NfseConfigDialog f(nullptr, true);
        SenhaTeste cancela({ QString() });
        testar(&f)->click();
        // A cancelled prompt leaves the label at its usual hint, neither red nor green.
        QCOMPARE(rotulo(&f)->text(), QStringLiteral("O CPF/CNPJ do emitente vem do próprio certificado."));
        // Removed after the dialog was built, so the missing file can be noticed only by a check
        // made at the click.
        QVERIFY(QFile::remove(caminho));
        testar(&f)->click();
        QCOMPARE(rotulo(&f)->text(), QStringLiteral("❌ Arquivo do certificado não encontrado:\n") + caminho);
        QCOMPARE(sefin.pedidos().size(), 0);
    }

    // The probe and its verdict, over mutual TLS with the test A1.
    void testar_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("aceito");
        QTest::addColumn<QString>("mensagem");
        const QString recusa = QStringLiteral("A Sefin não aceitou o certificado (código %1). Use o "
                                              "certificado A1 ICP-Brasil válido do profissional.");
        QTest::newRow("200") << Resposta::texto(200, "") << true << "A Sefin Nacional aceitou o certificado.";
        // A 404 counts as accepted: the probe asks whether the certificate is taken, not whether
        // the requested document exists.
        QTest::newRow("404") << Resposta::texto(404, "") << true << "A Sefin Nacional aceitou o certificado.";
        for (int s : { 401, 403, 495, 496 })
            QTest::newRow(qPrintable(QString::number(s))) << Resposta::texto(s, "") << false << recusa.arg(s);
        QTest::newRow("500") << Resposta::texto(500, "") << false << "A Sefin respondeu com o código 500.";
        QTest::newRow("302") << Resposta::texto(302, "") << false << "A Sefin respondeu com o código 302.";
    }
    void testar()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, aceito);
        QFETCH(QString, mensagem);
        configurar(arquivoPadrao());
        // The stored environment is test; the probe goes where the combo says.
        Preferencias::loja().setValue(
            QStringLiteral("nfse/url_teste"), QStringLiteral("https://127.0.0.1:1"));
        sefin.quando("HEAD", kCaminhoProva, resposta);
        NfseConfigDialog f(nullptr, true);
        QComboBox* ambiente = f.findChild<QComboBox*>(QStringLiteral("ambiente"));
        ambiente->setEnabled(true);
        // Chooses the environment whose address init() pointed to the local server. A probe sent
        // to the other one would go to port 1 and never reach sefin.
        ambiente->setCurrentIndex(ambiente->findData(QStringLiteral("1")));
        SenhaTeste senhas({ kSenha });
        testar(&f)->click();
        // The password is answered within the click, but the reply needs the event loop, so the
        // progress line can be read here.
        QCOMPARE(
            rotulo(&f)->text(), titularPadrao() + QStringLiteral("\nConferindo com a Sefin Nacional..."));
        QCOMPARE(rotulo(&f)->styleSheet(), QString());
        // The progress line ends in "..." and the verdicts do not, so the change of ending marks
        // the arrival of the answer.
        QTRY_VERIFY_WITH_TIMEOUT(!rotulo(&f)->text().endsWith(QLatin1String("...")), 20000);
        QCOMPARE(rotulo(&f)->text(),
            titularPadrao() + QLatin1Char('\n') + (aceito ? QStringLiteral("✅ ") : QStringLiteral("❌ "))
                + mensagem);
        QCOMPARE(rotulo(&f)->styleSheet(),
            aceito ? QStringLiteral("color: #1E8449;") : QStringLiteral("color: #C0392B;"));
        const QList<ServidorHttpTeste::Pedido> pedidos = sefin.pedidos();
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos[0].metodo, QByteArray("HEAD"));
        QCOMPARE(pedidos[0].caminho, kCaminhoProva);
        // The certificate presented in the handshake must be the chosen one. If the expected file
        // were missing, value(0) would give a null certificate and the comparison would fail.
        QCOMPARE(pedidos[0].certificadoCliente.toPem(),
            QSslCertificate::fromPath(CertificadosTeste::caminhoCertificado(QStringLiteral("padrao")))
                .value(0)
                .toPem());
    }

    // No answer: the service never answers, or its certificate is of
    // another authority.
    void testarSemResposta()
    {
        configurar(arquivoPadrao());
        // Shortens the transfer limit so that the silent server leads to a verdict in half a
        // second.
        Nfse::esperas().transferenciaMs = 500;
        sefin.quando("HEAD", kCaminhoProva, Resposta::nenhuma());
        NfseConfigDialog f(nullptr, true);
        // Two answers for two clicks, since the password is asked for at each of them.
        SenhaTeste senhas({ kSenha, kSenha });
        testar(&f)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!rotulo(&f)->text().endsWith(QLatin1String("...")), 10000);
        QVERIFY2(rotulo(&f)->text().startsWith(
                     titularPadrao() + QStringLiteral("\n❌ Sem resposta da Sefin Nacional: ")),
            qPrintable(rotulo(&f)->text()));

        TlsTeste::Par outra;
        QString erro;
        QVERIFY2(TlsTeste::gerar(QStringLiteral("Outra AC"), &outra, &erro), qPrintable(erro));
        ServidorHttpTeste estranho;
        // Its certificate is signed by an authority other than the one in rede/ca_extra, so the
        // client ends the handshake and no request arrives, as the last check confirms.
        QVERIFY(estranho.iniciarTls(outra.servidor()));
        Preferencias::loja().setValue(QStringLiteral("nfse/url_teste"), estranho.url());
        testar(&f)->click();
        // The click put the progress line back in the label, so this waits for the second verdict
        // and cannot pass on the first.
        QTRY_VERIFY_WITH_TIMEOUT(!rotulo(&f)->text().endsWith(QLatin1String("...")), 10000);
        QVERIFY2(rotulo(&f)->text().startsWith(
                     titularPadrao() + QStringLiteral("\n❌ Sem resposta da Sefin Nacional: ")),
            qPrintable(rotulo(&f)->text()));
        QCOMPARE(estranho.pedidos().size(), 0);
    }

    // The holder's name is shown as typed, never as markup; an e-CNPJ says so.
    void titularComoDigitado()
    {
        CertificadosTeste::Opcoes o;
        // Holds tags and an entity: read as markup, the name would lose its tags and show & in
        // place of &amp;.
        o.nomeComum = QStringLiteral("<b>CLINICA</b> &amp; <i>X</i>");
        o.nomesAlternativos = QStringLiteral("otherName:2.16.76.1.3.3;UTF8:11222333000181");
        configurar(arquivo(QStringLiteral("marcado"), o));
        sefin.quando("HEAD", kCaminhoProva, Resposta::texto(200, ""));
        NfseConfigDialog f(nullptr, true);
        SenhaTeste senhas({ kSenha });
        testar(&f)->click();
        QCOMPARE(rotulo(&f)->textFormat(), Qt::PlainText);
        QVERIFY2(rotulo(&f)->text().startsWith(QStringLiteral(
                     "Titular: <b>CLINICA</b> &amp; <i>X</i> — CNPJ 11222333000181 — válido até ")),
            qPrintable(rotulo(&f)->text()));
        QTRY_VERIFY_WITH_TIMEOUT(rotulo(&f)->text().contains(QStringLiteral("✅")), 20000);
    }

    // Two probes at once: each answer writes its verdict, the later one
    // last; a form closed mid-probe is left alone.
    void testarDuasVezesEFechar()
    {
        configurar(arquivoPadrao());
        // The first probe gets the 500 late and the second gets the 200 at once, so the verdicts
        // arrive in the reverse order of the clicks.
        sefin.quandoSequencia(
            "HEAD", kCaminhoProva, { Resposta::texto(500, "", 800), Resposta::texto(200, "") });
        NfseConfigDialog f(nullptr, true);
        {
            SenhaTeste senhas({ kSenha, kSenha });
            testar(&f)->click();
            // The first request must be at the server before the second click, or the two probes
            // could swap their answers.
            QVERIFY(sefin.esperarPedidos(1, 10000));
            testar(&f)->click();
            QTRY_VERIFY_WITH_TIMEOUT(rotulo(&f)->text().contains(QStringLiteral("✅")), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(rotulo(&f)->text().contains(QStringLiteral("código 500")), 10000);
        }

        sefin.quando("HEAD", kCaminhoProva, Resposta::texto(200, "", 400));
        // Clears the earlier requests, which would otherwise satisfy esperarPedidos(1) before the
        // new probe arrives.
        sefin.limparPedidos();
        {
            // Destroyed at the end of the block, after the request has reached the server and
            // while its answer is held back.
            auto fechada = std::make_unique<NfseConfigDialog>(nullptr, false);
            fechada->show();
            SenhaTeste outra({ kSenha });
            testar(fechada.get())->click();
            QVERIFY(sefin.esperarPedidos(1, 10000));
        }
        // Runs the event loop past the moment the answer is due. There is nothing to compare: a
        // handler that still used the destroyed form would crash here.
        QTest::qWait(700);
    }
};

ORVELA_TESTE_MAIN(TesteCertificadoSenha)
#include "tst_certificadosenha.moc"
