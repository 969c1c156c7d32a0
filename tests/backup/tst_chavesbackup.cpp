// The key ring: how it is made, read back and opened, the acceptance rule for
// the parameters that come from outside, and an independent opening written
// here against libsodium's own C API.
#include "support/AbridorBackupTeste.h"
#include "support/AmbienteTeste.h"
#include "support/MedidaTeste.h"

#include "backup/ChaveRecuperacao.h"
#include "backup/ChavesBackup.h"

#include <QJsonArray>

#include <sodium.h>

namespace {

// A missing or non-string field becomes an empty array, so the size checks below catch it as well.
// Qt's default decoding skips characters outside the Base64 alphabet instead of failing.
QByteArray b64(const QJsonValue& v)
{
    return QByteArray::fromBase64(v.toString().toLatin1());
}

// The pointer borrows the array's storage, so it holds only while that array lives and is not
// changed.
const unsigned char* u8(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}

// The accepted baseline: regraDeAceitacao changes or removes one field of it per row, so a refusal
// can be put down to that field. The memory limit is written as a double, the form JSON numbers
// take; 268435456 is 256 MiB.
QJsonObject parametrosValidos()
{
    return QJsonObject {
        { "versao", 1 },
        { "alg", "argon2id13" },
        { "opslimit", 3 },
        { "memlimit", 268435456.0 },
        { "sal", QString::fromLatin1(QByteArray(16, '\x07').toBase64()) },
    };
}

// What the callback of one opening delivered. The counter tells a callback that never ran from one
// that reported an empty key, and also exposes a second call.
struct Aberto {
    QByteArray chave;
    QString erro;
    int chamadas = 0;
};

// Turns the callback of abrirChaveiro into a return value. The lambda holds a reference to the
// local result, so the callback has to run before abrirChaveiro returns; a later call would write
// to a variable that is gone.
Aberto abrir(const QJsonObject& chaveiro, bool porSenha, const QString& segredo)
{
    Aberto a;
    BackupNuvem::abrirChaveiro(
        chaveiro, porSenha, segredo, [&a](const QByteArray& chave, const QString& erro) {
            ++a.chamadas;
            a.chave = chave;
            a.erro = erro;
        });
    return a;
}

} // namespace

// The test functions share one key ring, made once from one password. They take copies before
// altering any field, because a change to the shared one would reach the tests that run after.
class TesteChavesBackup : public QObject {
    Q_OBJECT

    const QString senha = QStringLiteral("Senha de backup çá 1");
    BackupNuvem::ChaveiroNovo novo;

private Q_SLOTS:
    // Runs before the other tests, and a failure here keeps them from running on an empty key
    // ring. sodium_init gives 0 the first time and 1 when the library was already initialised,
    // hence the check for not negative.
    void initTestCase()
    {
        QVERIFY(sodium_init() >= 0);
        QString erro;
        QVERIFY2(BackupNuvem::criarChaveiro(senha, &novo, &erro), qPrintable(erro));
    }

    void formatoDoChaveiro()
    {
        const QJsonObject& c = novo.chaveiro;
        QCOMPARE(c.value("formato").toString(), QStringLiteral("qtrv-chaveiro-1"));
        const QJsonObject p = c.value("parametros").toObject();
        QCOMPARE(p.value("versao").toInt(), 1);
        QCOMPARE(p.value("alg").toString(), QStringLiteral("argon2id13"));
        QCOMPARE(p.value("opslimit").toDouble(), 3.0);
        QCOMPARE(p.value("memlimit").toDouble(), 268435456.0);
        QCOMPARE(b64(p.value("sal")).size(), 16);
        for (const char* nome : { "por_senha", "por_chave" }) {
            const QJsonObject e = c.value(QLatin1String(nome)).toObject();
            QCOMPARE(b64(e.value("nonce")).size(), 24);
            // 48 bytes are the 32-byte data key plus 16 bytes of authentication, which let a
            // changed ciphertext be refused.
            QCOMPARE(b64(e.value("cifra")).size(), 48);
        }
        QVERIFY(b64(c.value("por_senha").toObject().value("nonce"))
            != b64(c.value("por_chave").toObject().value("nonce")));
        const QJsonObject& r = novo.recuperacao;
        // The recovery data repeats the key ring's parameters. They must match, salt included, or
        // the password key derived from one copy would not produce the proof that belongs to the
        // other.
        QCOMPARE(r.value("parametros").toObject(), p);
        QCOMPARE(b64(r.value("comprovante_senha")).size(), 32);
        QCOMPARE(b64(r.value("comprovante_chave")).size(), 32);
        QCOMPARE(novo.chaveDados.size(), 32);
        QCOMPARE(novo.chaveRecuperacao.size(), 32);
        QVERIFY(novo.chaveDados != novo.chaveRecuperacao);

        // Each new key ring draws its own salt.
        QVERIFY(BackupNuvem::novosParametros().sal != BackupNuvem::novosParametros().sal);
    }

    // The test derives everything again with libsodium's C API from what the
    // key ring and the user hold, and opens both wrapped keys itself.
    void aberturaIndependente()
    {
        const QJsonObject p = novo.chaveiro.value("parametros").toObject();
        const QByteArray sal = b64(p.value("sal"));
        const QByteArray utf8 = senha.toUtf8();
        QByteArray chaveSenha(32, '\0');
        // The limits are literals instead of the program's constants, so a change to the defaults
        // fails here. The length counts UTF-8 bytes, not characters: ç and á take two each, so the
        // 20 characters are 22 bytes. A non-zero result means the derivation failed, for example
        // for lack of memory.
        QCOMPARE(crypto_pwhash(reinterpret_cast<unsigned char*>(chaveSenha.data()), 32, utf8.constData(),
                     quint64(utf8.size()), u8(sal), 3, 268435456, crypto_pwhash_ALG_ARGON2ID13),
            0);
        // One password key serves two ends through numbered subkeys: number 1 opens the wrapped
        // data key, number 2 is the proof compared next. The proof is therefore not the key that
        // opens the wrap.
        QCOMPARE(AbridorBackupTeste::abrirEmbrulho(novo.chaveiro.value("por_senha").toObject(),
                     AbridorBackupTeste::subchave(chaveSenha, 1, BackupNuvem::kContextoSenha)),
            novo.chaveDados);
        QCOMPARE(AbridorBackupTeste::subchave(chaveSenha, 2, BackupNuvem::kContextoSenha),
            b64(novo.recuperacao.value("comprovante_senha")));

        // The recovery key is already 32 bytes of key material, so its subkeys come straight from
        // it, with no password derivation, salt or limits.
        const QByteArray rec = novo.chaveRecuperacao;
        QCOMPARE(AbridorBackupTeste::abrirEmbrulho(novo.chaveiro.value("por_chave").toObject(),
                     AbridorBackupTeste::subchave(rec, 1, BackupNuvem::kContextoChave)),
            novo.chaveDados);
        QCOMPARE(AbridorBackupTeste::subchave(rec, 2, BackupNuvem::kContextoChave),
            b64(novo.recuperacao.value("comprovante_chave")));

        // The two contexts differ, so neither secret's subkeys stand in for the other's.
        QVERIFY(qstrcmp(BackupNuvem::kContextoSenha, BackupNuvem::kContextoChave) != 0);
        // The right recovery key under the password's context must fail to open the wrap, which
        // shows that the context really enters the derivation.
        QVERIFY(AbridorBackupTeste::abrirEmbrulho(
            novo.chaveiro.value("por_chave").toObject(), AbridorBackupTeste::subchave(rec, 1, BackupNuvem::kContextoSenha))
                    .isEmpty());
    }

    void abrirPorSenhaEPorChave_data()
    {
        QTest::addColumn<bool>("porSenha");
        QTest::addColumn<QString>("segredo");
        QTest::addColumn<bool>("abre");
        QTest::addColumn<QString>("erro");
        const QString naoSenha = QStringLiteral("A senha de backup não abre este backup.");
        const QString naoChave = QStringLiteral("A chave de recuperação não abre este backup.");
        QTest::newRow("senha certa") << true << senha << true << QString();
        // The password is taken exactly as typed: one trailing space makes it another password,
        // with no trimming.
        QTest::newRow("senha com espaço a mais") << true << senha + QLatin1Char(' ') << false << naoSenha;
        QTest::newRow("senha vazia") << true << QString() << false << naoSenha;
        // In the rows for the recovery key, the empty text, "minusculas" and "outra" are markers
        // that the test replaces with real key texts.
        QTest::newRow("chave certa") << false << QString() << true << QString();
        QTest::newRow("chave em minúsculas") << false << QStringLiteral("minusculas") << true << QString();
        QTest::newRow("chave de outro chaveiro") << false << QStringLiteral("outra") << false << naoChave;
        // Text that cannot be decoded gives the same message as a well-formed key of another key
        // ring, so callers cannot tell the two apart by the error.
        QTest::newRow("chave ilegível") << false << QStringLiteral("não é uma chave") << false << naoChave;
    }
    void abrirPorSenhaEPorChave()
    {
        QFETCH(bool, porSenha);
        QFETCH(QString, segredo);
        QFETCH(bool, abre);
        QFETCH(QString, erro);
        const QString texto = BackupNuvem::codificarChaveRecuperacao(novo.chaveRecuperacao);
        // Only a recovery key row has its empty secret filled in; the empty password must reach
        // abrirChaveiro as it is.
        if (!porSenha && segredo.isEmpty())
            segredo = texto;
        else if (segredo == QLatin1String("minusculas"))
            segredo = texto.toLower();
        else if (segredo == QLatin1String("outra"))
            segredo = BackupNuvem::codificarChaveRecuperacao(QByteArray(32, 'x'));
        const Aberto a = abrir(novo.chaveiro, porSenha, segredo);
        // Success and failure both report exactly once, and a failure brings an empty key along
        // with its text.
        QCOMPARE(a.chamadas, 1);
        QCOMPARE(a.chave, abre ? novo.chaveDados : QByteArray());
        QCOMPARE(a.erro, erro);
    }

    // The format name is not required for opening: without it the recovery key still gives the
    // data key. The removal acts on a copy, so the shared key ring keeps the field.
    void chaveiroSemFormatoAbre()
    {
        QJsonObject c = novo.chaveiro;
        c.remove("formato");
        QCOMPARE(abrir(c, false, BackupNuvem::codificarChaveRecuperacao(novo.chaveRecuperacao)).chave,
            novo.chaveDados);
    }

    // Parameters from a key ring or from the server cannot make the password
    // weaker or the derivation unbounded: any doubt refuses them before any key
    // is derived.
    void regraDeAceitacao_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QJsonValue>("valor"); // undefined: the key is removed
        QTest::addColumn<bool>("aceito");
        const QJsonValue fora(QJsonValue::Undefined);
        QTest::newRow("válidos") << "versao" << QJsonValue(1) << true;
        QTest::newRow("memlimit maior") << "memlimit" << QJsonValue(536870912.0) << true;
        QTest::newRow("opslimit 4") << "opslimit" << QJsonValue(4) << true;
        QTest::newRow("versao 2") << "versao" << QJsonValue(2) << false;
        QTest::newRow("versao texto") << "versao" << QJsonValue("1") << false;
        QTest::newRow("versao fracionária") << "versao" << QJsonValue(1.5) << false;
        QTest::newRow("sem versao") << "versao" << fora << false;
        QTest::newRow("alg maiúsculo") << "alg" << QJsonValue("ARGON2ID13") << false;
        QTest::newRow("alg argon2i") << "alg" << QJsonValue("argon2i13") << false;
        QTest::newRow("sem alg") << "alg" << fora << false;
        QTest::newRow("opslimit 0") << "opslimit" << QJsonValue(0) << false;
        QTest::newRow("opslimit 2") << "opslimit" << QJsonValue(2) << false;
        QTest::newRow("opslimit acima do teto") << "opslimit" << QJsonValue(1000) << false;
        QTest::newRow("opslimit negativo") << "opslimit" << QJsonValue(-3) << false;
        QTest::newRow("opslimit fracionário") << "opslimit" << QJsonValue(3.5) << false;
        QTest::newRow("opslimit texto") << "opslimit" << QJsonValue("3") << false;
        // This value fits no integer type, and in C++ converting such a double is undefined, so
        // the range has to be checked while it is still a double. The 2^64 row tests the same
        // edge, one past the largest quint64.
        QTest::newRow("opslimit enorme") << "opslimit" << QJsonValue(1e300) << false;
        QTest::newRow("opslimit lista") << "opslimit" << QJsonValue(QJsonArray { 3 }) << false;
        QTest::newRow("sem opslimit") << "opslimit" << fora << false;
        QTest::newRow("memlimit pequeno") << "memlimit" << QJsonValue(8192) << false;
        QTest::newRow("memlimit acima do teto") << "memlimit" << QJsonValue(17179869184.0) << false;
        QTest::newRow("memlimit negativo") << "memlimit" << QJsonValue(-268435456.0) << false;
        QTest::newRow("memlimit texto") << "memlimit" << QJsonValue("268435456") << false;
        QTest::newRow("memlimit 2^64") << "memlimit" << QJsonValue(18446744073709551616.0) << false;
        QTest::newRow("sal de 15 bytes")
            << "sal" << QJsonValue(QString::fromLatin1(QByteArray(15, 'a').toBase64())) << false;
        QTest::newRow("sal de 17 bytes")
            << "sal" << QJsonValue(QString::fromLatin1(QByteArray(17, 'a').toBase64())) << false;
        // None of these characters belongs to Base64, so a lenient decoder returns no bytes and
        // the length rule is what refuses the salt.
        QTest::newRow("sal inválido") << "sal" << QJsonValue("!!!!****") << false;
        QTest::newRow("sal número") << "sal" << QJsonValue(16) << false;
        QTest::newRow("sem sal") << "sal" << fora << false;
    }
    void regraDeAceitacao()
    {
        QFETCH(QString, chave);
        QFETCH(QJsonValue, valor);
        QFETCH(bool, aceito);
        QJsonObject p = parametrosValidos();
        if (valor.isUndefined())
            p.remove(chave);
        else
            p.insert(chave, valor);
        // Starts as the opposite of the expected answer, so a parser that never writes the flag
        // fails in accepted and refused rows alike.
        bool lido = !aceito;
        const BackupNuvem::ParametrosSenha r = BackupNuvem::parametrosDeJson(p, &lido);
        QCOMPARE(lido, aceito);
        if (aceito)
            return;
        // Nothing is derived from refused parameters: no key comes out, and
        // none of the memory a derivation takes (the valid parameters'
        // 256 MiB, which every row but the memory ones keeps) was used.
        MedidaTeste::zerarPicoMemoria();
        // The baseline is read right after the reset, so the memory that earlier derivations took,
        // such as the one in initTestCase, does not hide a new one.
        const qint64 antes = MedidaTeste::picoMemoria();
        if (chave != QLatin1String("alg")) // the algorithm is only a JSON field
            QVERIFY(BackupNuvem::chaveDaSenha(senha, r).isEmpty());
        // Only the parameters are replaced; the wrapped keys stay intact and the password is the
        // right one, so the refusal can come from nothing else.
        QJsonObject c = novo.chaveiro;
        c.insert("parametros", p);
        const Aberto a = abrir(c, true, senha);
        QVERIFY(a.chave.isEmpty());
        QCOMPARE(a.erro, QStringLiteral("A senha de backup não abre este backup."));
        const qint64 usada = MedidaTeste::picoMemoria() - antes;
        // The bound is half of kMemLimitMinimo and not zero, because JSON copies and other
        // ordinary allocations may raise the peak a little.
        QVERIFY2(usada < qint64(BackupNuvem::kMemLimitMinimo / 2),
            qPrintable(QStringLiteral("no derivation for refused parameters, yet %1 MiB more memory")
                           .arg(usada / (1024 * 1024))));
    }

    // The numbers are compared with literals, which pins the defaults for new key rings as well as
    // the round trip. JSON carries them as doubles, exact for integers up to 2^53, and 268435456
    // is 2^28.
    void parametrosIdaEVolta()
    {
        const BackupNuvem::ParametrosSenha p = BackupNuvem::novosParametros();
        bool aceito = false;
        const BackupNuvem::ParametrosSenha lido
            = BackupNuvem::parametrosDeJson(BackupNuvem::parametrosParaJson(p), &aceito);
        QVERIFY(aceito);
        QCOMPARE(lido.versao, 1);
        QCOMPARE(lido.opslimit, quint64(3));
        QCOMPARE(lido.memlimit, quint64(268435456));
        QCOMPARE(lido.sal, p.sal);
    }

    void embrulhoDanificado_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nonce de 23 bytes") << "nonce" << QByteArray(23, 'n');
        QTest::newRow("nonce de 25 bytes") << "nonce" << QByteArray(25, 'n');
        QTest::newRow("cifra de 16 bytes") << "cifra" << QByteArray(16, 'c');
        QTest::newRow("cifra vazia") << "cifra" << QByteArray();
        // A marker, not ciphertext: the test replaces it with the real ciphertext after changing
        // one bit.
        QTest::newRow("cifra alterada") << "cifra" << QByteArray("alterada");
    }
    void embrulhoDanificado()
    {
        QFETCH(QString, campo);
        QFETCH(QByteArray, bytes);
        const QByteArray chave(32, 'k');
        QJsonObject e = BackupNuvem::embrulharChave(novo.chaveDados, chave);
        // The intact wrap must open first; otherwise a wrap that never opens would pass the
        // damaged rows.
        QCOMPARE(BackupNuvem::desembrulharChave(e, chave), novo.chaveDados);
        if (bytes == "alterada") {
            QByteArray c = b64(e.value("cifra"));
            // Flips one bit of byte 20 and leaves the length at 48, so a length check cannot catch
            // it and the authentication has to.
            c[20] = char(c[20] ^ 1);
            bytes = c;
        }
        e.insert(campo, QString::fromLatin1(bytes.toBase64()));
        QVERIFY(BackupNuvem::desembrulharChave(e, chave).isEmpty());
        // Wrapping keys must be exactly 32 bytes: 31 are refused when opening and 33 when
        // wrapping, each with an empty result, so callers have to check for emptiness.
        QVERIFY(BackupNuvem::desembrulharChave(
            BackupNuvem::embrulharChave(novo.chaveDados, chave), QByteArray(31, 'k'))
                    .isEmpty());
        QVERIFY(BackupNuvem::embrulharChave(novo.chaveDados, QByteArray(33, 'k')).isEmpty());
    }

    void subchaves()
    {
        const QByteArray k(32, 'm');
        // Compared with the test's own derivation, so the program and the test must agree on the
        // number and the context, not merely on a stable result.
        QCOMPARE(BackupNuvem::derivarSubchave(k, 1, BackupNuvem::kContextoSenha),
            AbridorBackupTeste::subchave(k, 1, BackupNuvem::kContextoSenha));
        QVERIFY(BackupNuvem::derivarSubchave(k, 1, BackupNuvem::kContextoSenha)
            != BackupNuvem::derivarSubchave(k, 2, BackupNuvem::kContextoSenha));
        QVERIFY(BackupNuvem::derivarSubchave(QByteArray(31, 'm'), 1, BackupNuvem::kContextoSenha).isEmpty());
        // A context that is too short or null gives an empty subkey, just as a 31-byte master key
        // does, instead of being padded.
        QVERIFY(BackupNuvem::derivarSubchave(k, 1, "curto").isEmpty());
        QVERIFY(BackupNuvem::derivarSubchave(k, 1, nullptr).isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteChavesBackup)
#include "tst_chavesbackup.moc"
