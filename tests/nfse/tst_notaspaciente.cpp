/*
 * Checks how a patient's notes are read back, the fixed replacement reasons, the public
 * consultation address and the opening of an A1 certificate. The test certificates are generated
 * and a new database is opened once, before the first test, so rows and files written by one slot
 * are still there for the next. Helpers turn a certificate into a .pfx inside one shared temporary
 * folder, and the certificate rows point at those files or at deliberately unusable paths. Results
 * are compared as whole lines of text or whole messages, so a change of wording in the application
 * shows up here.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CertificadosTeste.h"

#include "app/Preferencias.h"
#include "nfse/NfseArquivoCertificado.h"
#include "nfse/NfseNotas.h"
#include "nfse/NfseTabelas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The accented letters matter: their UTF-8 and Latin-1 bytes differ, which is what the "password
// in another encoding" row depends on.
const QString kSenha = QStringLiteral("senha-çã 123");
// Rows that add "*" to this text accept further detail after it. The huge file row uses it bare
// and so demands exactly this message.
const QString kNaoAbriu
    = QStringLiteral("Não foi possível abrir o certificado. Confira a senha e se o arquivo é o .pfx (A1).");
const QString kSemDocumento = QStringLiteral(
    "Não foi possível ler o CPF/CNPJ do certificado. Ele é um A1 ICP-Brasil (e-CPF ou e-CNPJ)?");

// Created on the first call and deleted with its contents when the program ends. One folder serves
// the whole run, so two files with the same name replace each other.
QTemporaryDir& pasta()
{
    static QTemporaryDir d;
    return d;
}

// Returns the full path, or an empty string when the file cannot be opened or the write is short.
// Opening with WriteOnly truncates, so writing a name again leaves just the new bytes.
QString gravar(const QString& nome, const QByteArray& bytes)
{
    const QString caminho = pasta().filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return caminho;
}

// The A1 file of the test certificate `nome`, with the password.
QString pfx(const QString& nome)
{
    // The password goes in as UTF-8 bytes, so abrirCertificado has to arrive at the same bytes for
    // the rows that expect success.
    return gravar(nome + QStringLiteral(".pfx"), CertificadosTeste::pkcs12(nome, kSenha.toUtf8()));
}

// Reads the expiry from the generated certificate itself, so the expected message follows whatever
// date the generator chose. The date is taken in UTC because a local zone could move it to the
// neighbouring day.
QString validadeDe(const QString& nome)
{
    QFile f(CertificadosTeste::caminhoCertificado(nome));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QSslCertificate(f.readAll()).expiryDate().toUTC().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Inserts a note with fixed amount, key and times, and returns its id for the order check. The one
// competencia argument fills both competencia and competencia_nota; a null QVariant in sessoes
// stores NULL.
int nota(int idPaciente, const QString& competencia, const QString& ambiente, const QString& situacao,
    const QVariant& sessoes)
{
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO nfse_notas (ambiente, id_paciente, competencia, valor, situacao, "
                       "chave_acesso, n_dps, emitida_em, mensagens, sessoes, competencia_nota) "
                       "VALUES (?, ?, ?, 120.5, ?, 'chave', '7', '2026-10-02 10:00:00', 'ok', ?, ?)"),
        { ambiente, idPaciente, competencia, situacao, sessoes, competencia });
}

// Puts a note on one line for comparison. The sessions are bracketed and joined with ";", so an
// empty list prints "[]" and a stray empty entry would show as an extra ";". The id is left out
// because it varies and is compared separately.
QString descrever(const Nfse::Nota& n)
{
    return QStringList { n.competencia, n.ambiente, QString::number(n.valor), n.situacao, n.chaveAcesso,
        n.nDps, n.emitidaEm, n.mensagens, QStringLiteral("[%1]").arg(n.sessoes.join(QLatin1Char(';'))),
        n.emailSituacao, n.emailMensagem, n.emailEnviadoEm, n.competenciaNota }
        .join(QLatin1Char('|'));
}

} // namespace

class TesteNotasPaciente : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(pasta().isValid());
        // Each model feeds a different outcome of certificado. For "ecpf" the document is in the
        // alternative name: the eleven digits after the first eight are the number the test
        // expects. "ecnpj" has it after the colon of the common name.
        const struct {
            const char* nome;
            QString comum;
            QString alternativos;
            bool vencido;
            bool ec;
        } modelos[] = {
            { "ecpf", QStringLiteral("FULANA DE TAL"),
                QStringLiteral("otherName:2.16.76.1.3.1;UTF8:01011980529982247250000000000000"), false,
                false },
            { "ecnpj", QStringLiteral("CLINICA EXEMPLO LTDA:11222333000181"), QString(), false, false },
            { "vencido", QStringLiteral("VENCIDA:52998224725"), QString(), true, false },
            { "sem_documento", QStringLiteral("SEM DOCUMENTO"), QString(), false, false },
            { "vencido_sem_documento", QStringLiteral("VENCIDA SEM DOCUMENTO"), QString(), true, false },
            { "ec", QStringLiteral("CHAVE EC:52998224725"), QString(), false, true },
        };
        // A failed generation stops here with the generator's own text, and Qt Test then runs none
        // of the test slots, which would otherwise fail on absent certificates.
        for (const auto& m : modelos) {
            CertificadosTeste::Opcoes o;
            o.nomeComum = m.comum;
            o.nomesAlternativos = m.alternativos;
            o.vencido = m.vencido;
            o.chaveEc = m.ec;
            QString erro;
            QVERIFY2(CertificadosTeste::gerar(QString::fromLatin1(m.nome), o, &erro), qPrintable(erro));
        }
        QVERIFY(BancoTeste::abrirNovo());
    }

    void notas()
    {
        // The table has to exist before nota inserts into it, since that helper does not create
        // it. The empty result is checked first, while patient 5 still has no notes.
        Nfse::garantirTabelas();
        QVERIFY(Nfse::notasDoPaciente(5).isEmpty());

        // The trailing comma leaves an empty piece when the text is split. The expected line shows
        // two sessions, so that piece must be dropped.
        const int setembro = nota(5, QStringLiteral("2026-09"), QStringLiteral("1"),
            QStringLiteral("emitida"), QStringLiteral("2026-09-01|08h00,2026-09-08|08h00,"));
        const int outubroTeste
            = nota(5, QStringLiteral("2026-10"), QStringLiteral("2"), QStringLiteral("rejeitada"), QString());
        // Leading and doubled commas give empty pieces at the start and in the middle; again two
        // sessions must remain.
        const int outubro = nota(5, QStringLiteral("2026-10"), QStringLiteral("1"),
            QStringLiteral("cancelada"), QStringLiteral(",2026-10-01|08h00,,2026-10-08|08h00"));
        const int semSessoes
            = nota(5, QStringLiteral("2026-08"), QStringLiteral("2"), QStringLiteral("pendente"), QVariant());
        // A note of another patient, which must not turn up in the list of patient 5.
        nota(6, QStringLiteral("2026-10"), QStringLiteral("1"), QStringLiteral("emitida"), QString());
        // nota leaves the e-mail columns out, so they are filled afterwards on a single note; the
        // other lines show them empty.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE nfse_notas SET email_situacao = 'enviado', email_mensagem = 'entregue', "
                           "email_enviado_em = '2026-10-02 10:05:00' WHERE id = ?"),
            { outubro }));
        // NULL columns must read as empty text, and a NULL amount as 0. The expected line
        // therefore starts "2026-08|2|0||", with nothing where the situation would be.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE nfse_notas SET email_situacao = NULL, email_mensagem = NULL, "
                           "email_enviado_em = NULL, competencia_nota = NULL, valor = NULL, situacao = NULL "
                           "WHERE id = ?"),
            { semSessoes }));

        const QList<Nfse::Nota> lidas = Nfse::notasDoPaciente(5);
        QStringList vistas;
        QList<int> ids;
        for (const Nfse::Nota& n : lidas) {
            vistas << descrever(n);
            ids << n.id;
        }
        // The newest competencia comes first, and notes of both environments are listed together.
        // Within 2026-10 the note inserted later precedes the earlier one.
        QCOMPARE(ids, QList<int>({ outubro, outubroTeste, setembro, semSessoes }));
        QCOMPARE(vistas,
            QStringList(
                { "2026-10|1|120.5|cancelada|chave|7|2026-10-02 10:00:00|ok|[2026-10-01|08h00;2026-10-08|"
                  "08h00]|enviado|entregue|2026-10-02 10:05:00|2026-10",
                    "2026-10|2|120.5|rejeitada|chave|7|2026-10-02 10:00:00|ok|[]||||2026-10",
                    "2026-09|1|120.5|emitida|chave|7|2026-10-02 "
                    "10:00:00|ok|[2026-09-01|08h00;2026-09-08|08h00]||||"
                    "2026-09",
                    "2026-08|2|0||chave|7|2026-10-02 10:00:00|ok|[]||||" }));
    }

    void motivos()
    {
        const QList<QPair<QString, QString>> esperados {
            { QStringLiteral("99"), QStringLiteral("Outros (erro em algum dado da nota)") },
            { QStringLiteral("01"), QStringLiteral("Desenquadramento do Simples Nacional") },
            { QStringLiteral("02"), QStringLiteral("Enquadramento no Simples Nacional") },
            { QStringLiteral("03"), QStringLiteral("Inclusão retroativa de imunidade/isenção") },
            { QStringLiteral("04"), QStringLiteral("Exclusão retroativa de imunidade/isenção") },
            { QStringLiteral("05"), QStringLiteral("Rejeição da nota pelo tomador") },
        };
        // Lists are compared position by position, so the order counts as much as the texts: "99"
        // has to stay in front of "01".
        QCOMPARE(Nfse::motivosSubstituicao(), esperados);
    }

    void consultaPublica_data()
    {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("endereco");
        const QString chave(50, QLatin1Char('3'));
        QTest::newRow("default host")
            << "" << chave << "https://www.nfse.gov.br/ConsultaPublica/?tpc=1&chave=" + chave;
        QTest::newRow("empty key") << ""
                                   << ""
                                   << "https://www.nfse.gov.br/ConsultaPublica/?tpc=1&chave=";
        // The key is not percent-encoded: the space, "&", "=", "#" and accented letter must appear
        // in the address as given.
        QTest::newRow("key appended unchanged")
            << ""
            << "a b&c=d#é"
            << "https://www.nfse.gov.br/ConsultaPublica/?tpc=1&chave=a b&c=d#é";
        // The stored host has surrounding spaces and a final slash. The expected address has
        // neither the spaces nor a doubled slash before ConsultaPublica.
        QTest::newRow("host from the settings")
            << " https://consulta.exemplo.br/ " << chave
            << "https://consulta.exemplo.br/ConsultaPublica/?tpc=1&chave=" + chave;
    }
    void consultaPublica()
    {
        QFETCH(QString, ajuste);
        QFETCH(QString, chave);
        QFETCH(QString, endereco);
        // The setting is written for each row, even when empty, so a row that failed before
        // reaching the removal below cannot pass its host on to the next. An empty value must give
        // the default host.
        Preferencias::loja().setValue(QStringLiteral("nfse/url_consulta"), ajuste);
        QCOMPARE(Nfse::urlConsultaPublica(chave), endereco);
        Preferencias::loja().remove(QStringLiteral("nfse/url_consulta"));
    }

    void certificado_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("erro"); // empty: opens; a trailing "*" matches the start only

        const QString semArquivo = QStringLiteral("Não foi possível abrir o arquivo do certificado:\n");
        QTest::newRow("no path") << "" << kSenha
                                 << "Escolha o arquivo do certificado (.pfx) na configuração.";
        const QString faltando = pasta().filePath(QStringLiteral("não existe.pfx"));
        QTest::newRow("missing file") << faltando << kSenha << semArquivo + faltando;
        // A folder exists on disk yet must give the same message as a missing file, with its path
        // after the line break.
        QTest::newRow("folder") << pasta().path() << kSenha << semArquivo + pasta().path();
        const QString fila = pasta().filePath(QStringLiteral("fila.pfx"));
        // Opening a pipe that has no writer normally blocks, so code that simply opened this path
        // would hang the test instead of returning the message.
        QVERIFY(mkfifo(QFile::encodeName(fila).constData(), 0600) == 0);
        QTest::newRow("named pipe") << fila << kSenha << semArquivo + fila;
        // gravar creates the file empty and resize then extends it to 64 * 1024 * 1024 = 67108864
        // bytes without the test building that much data in memory.
        const QString grande = gravar(QStringLiteral("grande.pfx"), QByteArray());
        QFile f(grande);
        QVERIFY(f.resize(64 * 1024 * 1024));
        QTest::newRow("huge file") << grande << kSenha << kNaoAbriu;
        QTest::newRow("empty file") << gravar(QStringLiteral("vazio.pfx"), QByteArray()) << kSenha
                                    << kNaoAbriu + "*";
        QTest::newRow("not PKCS#12") << gravar(
            QStringLiteral("texto.pfx"), QByteArrayLiteral("isto não é um pfx"))
                                     << kSenha << kNaoAbriu + "*";
        QTest::newRow("wrong password") << pfx(QStringLiteral("ecpf")) << "senha errada" << kNaoAbriu + "*";
        // Reads each UTF-8 byte of the password as one Latin-1 character. The two bytes of "ç"
        // become two characters, which take four bytes when encoded again, so the password no
        // longer matches.
        QTest::newRow("password in another encoding")
            << pfx(QStringLiteral("ecpf")) << QString::fromLatin1(kSenha.toUtf8()) << kNaoAbriu + "*";
        QTest::newRow("key that is not RSA")
            << pfx(QStringLiteral("ec")) << kSenha
            << "O certificado foi aberto, mas não foi possível ler a chave (precisa ser RSA, como os A1 "
               "ICP-Brasil). *";
        QTest::newRow("expired") << pfx(QStringLiteral("vencido")) << kSenha
                                 << "O certificado venceu em " + validadeDe(QStringLiteral("vencido"))
                + ". Renove o certificado A1.";
        // With both problems present the expiry must be reported, which fixes the order of the
        // checks: validity before document.
        QTest::newRow("expired and without a document")
            << pfx(QStringLiteral("vencido_sem_documento")) << kSenha
            << "O certificado venceu em " + validadeDe(QStringLiteral("vencido_sem_documento"))
                + ". Renove o certificado A1.";
        QTest::newRow("without a document")
            << pfx(QStringLiteral("sem_documento")) << kSenha << kSemDocumento;
        QTest::newRow("e-CPF") << pfx(QStringLiteral("ecpf")) << kSenha << "";
        QTest::newRow("e-CNPJ") << pfx(QStringLiteral("ecnpj")) << kSenha << "";
    }
    void certificado()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, senha);
        QFETCH(QString, erro);
        // Starts with a known text so that the success branch can prove abrirCertificado leaves
        // the message alone when it has nothing to report.
        QString mensagem = QStringLiteral("antes");
        const std::shared_ptr<NfseCore::Certificado> c = Nfse::abrirCertificado(caminho, senha, mensagem);
        if (erro.isEmpty()) {
            QVERIFY2(c, qPrintable(mensagem));
            QCOMPARE(mensagem, QStringLiteral("antes"));
            // A count of one means the caller is the sole owner: no other shared pointer to this
            // certificate is kept behind.
            QCOMPARE(c.use_count(), 1);
            QVERIFY(!c->chavePem.empty());
            QVERIFY(c->documento == "52998224725" || c->documento == "11222333000181");
            return;
        }
        QVERIFY(!c);
        // chopped(1) removes the "*" marker, leaving the fixed beginning to compare. Without the
        // marker the whole message must match.
        if (erro.endsWith(QLatin1Char('*')))
            QVERIFY2(mensagem.startsWith(erro.chopped(1)), qPrintable(mensagem));
        else
            QCOMPARE(mensagem, erro);
    }

    // A file the user may not read is refused like a missing one (only
    // meaningful when the test does not run with every permission).
    void certificadoIlegivel()
    {
        const QString caminho = pfx(QStringLiteral("ecpf"));
        // The permissions are not put back, and pfx writes to this same path. For an ordinary user
        // a later pfx call for "ecpf" could not reopen the file, so this slot belongs after
        // certificado.
        QVERIFY(QFile::setPermissions(caminho, QFileDevice::Permissions()));
        if (::access(QFile::encodeName(caminho).constData(), R_OK) == 0)
            QSKIP("this user reads every file");
        QString mensagem;
        QVERIFY(!Nfse::abrirCertificado(caminho, kSenha, mensagem));
        QCOMPARE(mensagem, QStringLiteral("Não foi possível abrir o arquivo do certificado:\n") + caminho);
    }
};

ORVELA_TESTE_MAIN(TesteNotasPaciente)
#include "tst_notaspaciente.moc"
