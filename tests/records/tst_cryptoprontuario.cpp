/*
 * Drives the record cipher, one process-wide object, against a test database, checking password
 * creation, unlocking, sealing, automatic locking and password change. The tests share that object
 * and its database, so the lock state left by one is what the next finds. Most tests start by
 * calling desbloqueado(), which brings any starting state to "unlocked under kSenha"; the password
 * change tests call bancoComSenha() instead, for a database of their own. Order matters: the first
 * slots need a database without a password, and the password change tests come last because they
 * leave one that kSenha does not open.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "db/DbLocal.h"
#include "records/CryptoProntuario.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QWidget>

#include <sys/resource.h>

namespace {

// Eleven characters, one of them outside ASCII, so the tests also cover the encoding of the
// password. senhaErrada() uses near misses of this text.
const QString kSenha = QStringLiteral("cêu azul 42");

// Hands out the same object on every call. A test that locks it, changes its interval or hangs it
// on the application as an event filter changes it for the tests that follow.
CryptoProntuario& cifra()
{
    return CryptoProntuario::instancia();
}

// A fresh database with a record password, left unlocked.
void bancoComSenha(const QString& senha = kSenha)
{
    // Locking comes before the database is swapped, so a key that belongs to the previous database
    // is not still in memory when the new one gets its password.
    cifra().travar();
    // A failing QVERIFY returns from this helper only. The calling test goes on, already marked as
    // failed, so later errors in its output may be mere consequences of this one.
    QVERIFY(BancoTeste::abrirNovo());
    QString erro;
    QVERIFY2(cifra().criarSenha(senha, &erro), qPrintable(erro));
}

// The record unlocked under kSenha, creating the password on first use.
void desbloqueado()
{
    // Three states are possible: no password yet, locked, or already open. Creating the password
    // also unlocks, so the first case needs no second step, and the last one does nothing. It
    // works only while the database password is kSenha or absent.
    QString erro;
    if (!cifra().temSenha())
        QVERIFY2(cifra().criarSenha(kSenha, &erro), qPrintable(erro));
    else if (!cifra().estaDesbloqueado())
        QVERIFY2(cifra().desbloquear(kSenha, &erro), qPrintable(erro));
}

// Gives the columns of the first row, or an empty list when the query fails or finds nothing.
// Callers read it with value(i), which yields an invalid QVariant past the end, so a missing row
// turns up as 0 or an empty array in a comparison instead of a crash.
QVariantList linha(const QString& sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return {};
    QVariantList valores;
    for (int i = 0; i < q.record().count(); ++i)
        valores.append(q.value(i));
    return valores;
}

// Reads the column as stored, sealed or not, without going through the cipher. The table name is
// pasted into the text because SQL cannot bind identifiers, so pass only fixed names.
QByteArray conteudo(const QString& tabela, qint64 id)
{
    return linha(QStringLiteral("SELECT conteudo FROM %1 WHERE id = %2").arg(tabela).arg(id))
        .value(0)
        .toByteArray();
}

// Caps the address space of this process at its present size plus
// `folgaMiB` for as long as it lives: a run of the password hash maps its
// whole 256 MiB limit at once, so the cap decides how many runs can have
// their memory together.
class LimiteMemoria {
public:
    explicit LimiteMemoria(qint64 folgaMiB)
    {
        // The old limits are kept first, because the destructor puts back exactly what is read
        // here.
        getrlimit(RLIMIT_AS, &m_antes);
        QFile status(QStringLiteral("/proc/self/status"));
        // Stays 0 when the status file cannot be opened or has no VmSize line, and then no cap is
        // set and ativo() is false. A line such as "VmSize:  812345 kB" loses its 7-character
        // label, is trimmed and split at the blank, which leaves 812345.
        qint64 kib = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& l : status.readAll().split('\n'))
                if (l.startsWith("VmSize:"))
                    kib = l.mid(7).trimmed().split(' ').value(0).toLongLong();
        // Starting from a copy keeps the hard limit as it was. Only the soft limit goes down, and
        // a process may raise that again up to the hard one without privileges.
        rlimit r = m_antes;
        // The sum is done in KiB and turned into bytes at the end: 1000000 KiB in use and 420 MiB
        // to spare give (1000000 + 430080) * 1024 = 1464401920 bytes.
        r.rlim_cur = rlim_t((kib + folgaMiB * 1024) * 1024);
        m_ativo = kib > 0 && setrlimit(RLIMIT_AS, &r) == 0;
    }
    // Restoring is harmless even when no cap was set, since it then writes the same limits again.
    ~LimiteMemoria() { setrlimit(RLIMIT_AS, &m_antes); }
    // Must be checked before trusting a result obtained under the cap: without it a test would run
    // with all the memory of the machine and say nothing about shortage.
    bool ativo() const { return m_ativo; }

private:
    rlimit m_antes {};
    bool m_ativo = false;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data feeds
// its rows to the slot of the same name. Moving a slot can therefore change the state another one
// starts from.
class TesteCryptoProntuario : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The database has to be open before the first cifra() call, because building the cipher
    // already touches the settings row.
    void initTestCase()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        // Creating the cipher makes the settings row exist and reads the
        // default auto-lock time.
        QCOMPARE(cifra().intervaloTravamento(), 15 * 60 * 1000);
        // Exactly one row, with id 1: the queries further down read the password settings from
        // there.
        QCOMPARE(
            linha(QStringLiteral("SELECT COUNT(*) FROM cfg_seguranca WHERE id = 1")).value(0).toInt(), 1);
        QVERIFY(!cifra().estaDesbloqueado());
        QVERIFY(!cifra().temSenha());
    }

    // Has to run before criarSenha(), while the database has no password. The two calls fail for
    // different reasons: unlocking reports that no password exists, sealing reports that the
    // record is locked.
    void semSenhaNadaAbre()
    {
        QString erro;
        QVERIFY(!cifra().desbloquear(kSenha, &erro));
        QCOMPARE(erro, QStringLiteral("A senha do prontuário ainda não foi criada."));
        // An empty result is how cifrar() signals failure. It cannot be mistaken for a sealed
        // empty text, which still takes 40 bytes.
        QVERIFY(cifra().cifrar("x", &erro).isEmpty());
        QVERIFY(erro.contains(QStringLiteral("travado")));
    }

    void criarSenha()
    {
        // The spy is set up before the refused attempts, so the count of 1 after the successful
        // creation also shows that the refusals emitted nothing.
        QSignalSpy abriu(&cifra(), &CryptoProntuario::desbloqueado);
        QString erro;
        QVERIFY(!cifra().criarSenha(QString(), &erro));
        QCOMPARE(erro, QStringLiteral("A senha do prontuário não pode ficar vazia."));
        // Seven characters, two of them outside ASCII, are still too few.
        QVERIFY(!cifra().criarSenha(QStringLiteral("açúcar1"), &erro));
        // The minimum counts characters, not bytes: "açúcar1" takes 9 bytes in UTF-8 and would get
        // past a limit of 8 measured in bytes.
        QCOMPARE(erro, QStringLiteral("A senha do prontuário precisa ter pelo menos 8 caracteres."));
        QVERIFY(!cifra().temSenha());

        QVERIFY2(cifra().criarSenha(kSenha, &erro), qPrintable(erro));
        QCOMPARE(abriu.count(), 1);
        QVERIFY(cifra().estaDesbloqueado());
        // Reads the row directly, bypassing the cipher, to check what creation really wrote: a
        // 16-byte salt, the verifier string, and the two cost limits, 3 and 268435456 bytes.
        const QVariantList cfg
            = linha(QStringLiteral("SELECT length(prontuario_salt), prontuario_verificador, "
                                   "prontuario_opslimit, prontuario_memlimit "
                                   "FROM cfg_seguranca WHERE id = 1"));
        QCOMPARE(cfg.value(0).toInt(), 16);
        QVERIFY(cfg.value(1).toString().startsWith(QStringLiteral("$argon2id$")));
        QCOMPARE(cfg.value(2).toLongLong(), 3);
        QCOMPARE(cfg.value(3).toLongLong(), 256LL * 1024 * 1024);
        // The verifier is stored in the clear, so the password must not be readable in it.
        QVERIFY(!cfg.value(1).toString().contains(kSenha));

        // A second creation would orphan everything sealed under the first.
        QVERIFY(!cifra().criarSenha(QStringLiteral("outra senha"), &erro));
        QCOMPARE(erro, QStringLiteral("A senha do prontuário já foi criada."));
        // The refused second creation must leave the first password in force.
        QVERIFY(cifra().conferirSenha(kSenha));
    }

    void idaEVolta_data()
    {
        QTest::addColumn<QByteArray>("claro");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("texto acentuado")
            << QStringLiteral("Paciente relata ansiedade; conduta: TCC.").toUtf8();
        // Multiplying by 7, which is odd, makes the low byte run through all 256 values before
        // repeating, so 300 bytes include every one. Zeros fall at positions 0 and 256, where code
        // that took the data for a C string would stop.
        QByteArray binario(300, '\0');
        for (int i = 0; i < binario.size(); ++i)
            binario[i] = char(i * 7);
        QTest::newRow("binário com zeros") << binario;
        QTest::newRow("arquivo de 2 MiB") << QByteArray(2 * 1024 * 1024, 'a');
    }
    void idaEVolta()
    {
        QFETCH(QByteArray, claro);
        // Runs for each row. After the first one the record is already open and the call costs
        // nothing.
        desbloqueado();
        QString erro;
        const QByteArray selado = cifra().cifrar(claro, &erro);
        QVERIFY2(!selado.isEmpty(), qPrintable(erro));
        // The layout is 24 bytes of nonce, the ciphertext as long as the text, and 16 bytes of
        // tag. An empty text thus gives 40 bytes, and the 2 MiB row 2097192.
        QCOMPARE(selado.size(), 24 + claro.size() + 16);
        // contains() is true for an empty argument, so the check would fail on the "vazio" row.
        if (!claro.isEmpty())
            QVERIFY(!selado.contains(claro));
        // A fresh nonce each time: equal notes never look equal on disk.
        QVERIFY(cifra().cifrar(claro) != selado);
        // Starts with rubbish so that the "vazio" row proves the output was overwritten. An array
        // that began empty would compare equal even if nothing had been written to it.
        QByteArray aberto("lixo");
        QVERIFY2(cifra().decifrar(selado, &aberto, &erro), qPrintable(erro));
        QCOMPARE(aberto, claro);
    }

    void texto()
    {
        desbloqueado();
        // Mixes accents, a dash, curly quotes and an emoji that takes two UTF-16 units, so a
        // conversion through a narrower encoding, or one that splits the pair, would show.
        const QString nota = QStringLiteral("Sessão 3 — relato: “não dorme”, çãõ 🙂");
        QString aberto;
        QVERIFY(cifra().decifrarTexto(cifra().cifrarTexto(nota), &aberto));
        QCOMPARE(aberto, nota);
    }

    void dadosAlteradosRecusados_data()
    {
        QTest::addColumn<int>("posicao"); // byte flipped; -1 none
        QTest::addColumn<int>("corte"); // bytes kept; -1 all
        // Byte 3 lies in the nonce (0 to 23) and byte 30 in the ciphertext (24 to 33). Every part
        // of the sealed value must be covered by the authentication, not just the text.
        QTest::newRow("nonce alterado") << 3 << -1;
        QTest::newRow("cifra alterada") << 30 << -1;
        // Since -1 already means "no flip", positions from the end start at -2 for the last byte,
        // here the end of the tag.
        QTest::newRow("etiqueta alterada") << -2 << -1;
        // Keeps 49 of the 50 bytes, so the tag is one byte short.
        QTest::newRow("último byte cortado") << -1 << 24 + 10 + 15;
        QTest::newRow("só o nonce") << -1 << 24;
        // One byte less than the 40 that nonce and tag need. A length computed as size minus 40
        // would go negative here, so the size has to be checked before any such arithmetic.
        QTest::newRow("menor que nonce e etiqueta") << -1 << 39;
        QTest::newRow("vazio") << -1 << 0;
    }
    void dadosAlteradosRecusados()
    {
        QFETCH(int, posicao);
        QFETCH(int, corte);
        desbloqueado();
        QByteArray selado = cifra().cifrar("0123456789");
        QCOMPARE(selado.size(), 24 + 10 + 16);
        if (posicao != -1) {
            // For -2 and 50 bytes this is 50 - 2 + 1 = 49, the last index.
            const int i = posicao >= 0 ? posicao : selado.size() + posicao + 1;
            // A single flipped bit, with the size unchanged, has to be enough for refusal.
            selado[i] = char(selado.at(i) ^ 0x01);
        }
        if (corte >= 0)
            selado.truncate(corte);
        // A known value shows that a refused decryption leaves the caller's output alone, with no
        // unauthenticated text in it.
        QByteArray claro("intocado");
        QString erro;
        QVERIFY(!cifra().decifrar(selado, &claro, &erro));
        QCOMPARE(erro,
            QStringLiteral(
                "Os dados cifrados do prontuário estão danificados ou não correspondem a esta senha."));
        QCOMPARE(claro, QByteArray("intocado"));
        // One damaged item must not lock the record, since the others can still be read.
        QVERIFY(cifra().estaDesbloqueado());
    }

    void senhaErrada()
    {
        desbloqueado();
        // Sealed before locking, because the end of the test opens it again to show that the same
        // password leads back to the same key.
        const QByteArray selado = cifra().cifrar("nota");
        cifra().travar();
        QSignalSpy abriu(&cifra(), &CryptoProntuario::desbloqueado);
        QString erro;
        // One wrong digit, nothing at all, and the right letters in the wrong case. The empty
        // password gets the "incorrect" message here; the one about being empty belongs to
        // creating and changing it.
        for (const QString& errada :
            { QStringLiteral("cêu azul 43"), QString(), QStringLiteral("CÊU AZUL 42") }) {
            QVERIFY(!cifra().desbloquear(errada, &erro));
            QCOMPARE(erro, QStringLiteral("Senha do prontuário incorreta."));
            QVERIFY(!cifra().conferirSenha(errada));
        }
        QVERIFY(!cifra().estaDesbloqueado());
        // Covers both the failed unlocks and the calls to conferirSenha() in the loop.
        QCOMPARE(abriu.count(), 0);
        QVERIFY(!cifra().decifrar(selado, nullptr));

        QVERIFY(cifra().conferirSenha(kSenha));
        QVERIFY(!cifra().estaDesbloqueado()); // checking does not unlock
        QVERIFY2(cifra().desbloquear(kSenha, &erro), qPrintable(erro));
        QCOMPARE(abriu.count(), 1);
        QByteArray claro;
        QVERIFY(cifra().decifrar(selado, &claro));
        QCOMPARE(claro, QByteArray("nota"));
    }

    void poucaMemoria_data()
    {
        QTest::addColumn<int>("folgaMiB");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("erroEsperado"); // empty: it opens
        // The expected text for a hash that could not get its memory. It must differ from the
        // wrong password message, or users would doubt a password that is right.
        const QString semMemoria = QStringLiteral("Falta memória livre neste computador para a senha do "
                                                  "prontuário. Feche outros programas e tente de novo.");
        // Room for one run: the two that go side by side end one after the other.
        QTest::newRow("uma derivação por vez") << 420 << kSenha << QString();
        // 64 MiB is less than the 256 MiB one run needs, so none can finish. The 420 MiB of the
        // row above hold one run but not the 512 MiB of two.
        QTest::newRow("nenhuma derivação") << 64 << kSenha << semMemoria;
        // Without memory the password was never compared, so nothing may be said about it, even
        // though this one is indeed wrong.
        QTest::newRow("senha errada sem memória não é senha errada")
            << 64 << QStringLiteral("outra") << semMemoria;
    }

    void poucaMemoria()
    {
        QFETCH(int, folgaMiB);
        QFETCH(QString, senha);
        QFETCH(QString, erroEsperado);
        // Unlocking and sealing happen here with the full memory. Only the two calls inside the
        // block below are meant to meet the cap.
        desbloqueado();
        const QByteArray selado = cifra().cifrar("nota");
        cifra().travar();

        // Results are collected in variables and compared after the block ends, when the
        // destructor has lifted the cap. The comparisons and the final decryption then do not run
        // short of memory themselves.
        QString erro;
        QString erroConferencia;
        bool abriu = false;
        bool conferiu = false;
        {
            LimiteMemoria limite(folgaMiB);
            QVERIFY(limite.ativo());
            abriu = cifra().desbloquear(senha, &erro);
            conferiu = cifra().conferirSenha(senha, &erroConferencia);
        }
        QCOMPARE(erro, erroEsperado);
        QCOMPARE(abriu, erroEsperado.isEmpty());
        // A failed unlock must leave the record locked, not half open.
        QCOMPARE(cifra().estaDesbloqueado(), abriu);
        if (abriu) {
            QVERIFY(conferiu);
            QByteArray claro;
            // The key derived with little memory must be the same as the usual one, which opening
            // a note sealed earlier proves.
            QVERIFY(cifra().decifrar(selado, &claro));
            QCOMPARE(claro, QByteArray("nota"));
        } else {
            QVERIFY(!conferiu);
            QCOMPARE(erroConferencia, erroEsperado);
        }
        cifra().travar();
    }

    void travarApagaAChave()
    {
        desbloqueado();
        const QByteArray selado = cifra().cifrar("nota");
        // Created after desbloqueado(), so it sees only the two calls to travar() below.
        QSignalSpy travou(&cifra(), &CryptoProntuario::travado);
        cifra().travar();
        QCOMPARE(travou.count(), 1);
        QVERIFY(!cifra().estaDesbloqueado());
        QString erro;
        // The output pointer is null because only the refusal and its message matter here.
        QVERIFY(!cifra().decifrar(selado, nullptr, &erro));
        QCOMPARE(
            erro, QStringLiteral("O prontuário está travado. Digite a senha do prontuário para continuar."));
        QVERIFY(cifra().cifrar("x").isEmpty());
        cifra().travar();
        QCOMPARE(travou.count(), 1); // already locked: nothing happens
    }

    void travamentoAutomatico()
    {
        // Kept to be put back at the end, since the cipher outlives this test.
        const int original = cifra().intervaloTravamento();
        // A whole second: the lock could only fire between an activity and the
        // look right after it if the machine stalled there longer than that.
        constexpr int kIntervaloMs = 1000;
        cifra().definirIntervaloTravamento(kIntervaloMs);
        cifra().instalarFiltroAtividade(nullptr); // ignored
        cifra().instalarFiltroAtividade(qApp);
        desbloqueado();
        QSignalSpy travou(&cifra(), &CryptoProntuario::travado);

        // Keyboard and mouse activity anywhere in the application postpone it.
        // No event loop runs while the test sleeps past the interval (and
        // past the 5% a coarse timer may be late), so the lock can only fire
        // where the test looks, right after the activity: it is due then
        // unless the activity started the interval again.
        QWidget janela;
        // Both events live on the stack, which suits sendEvent(): it delivers at once and does not
        // take ownership. postEvent() would delete them later.
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QMouseEvent mouse(
            QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        for (QEvent* atividade : { static_cast<QEvent*>(&tecla), static_cast<QEvent*>(&mouse) }) {
            // 1200 ms, beyond the 1050 ms at which a coarse timer of one second has to be due.
            QThread::msleep(kIntervaloMs * 6 / 5);
            // The order is essential: the filter sees the activity first, and only then does
            // processEvents() let a due timer fire. The other way round the lock would come before
            // the activity had a chance to postpone it.
            QCoreApplication::sendEvent(&janela, atividade);
            QCoreApplication::processEvents();
            QCOMPARE(travou.count(), 0);
        }
        QVERIFY(cifra().estaDesbloqueado());

        // Other events are not activity.
        QEvent outro(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&janela, &outro);
        // Waits with the event loop running, which the lock needs in order to fire, and gives up
        // after 5 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(travou.count(), 1, 5000);
        QVERIFY(!cifra().estaDesbloqueado());
        // The filter was installed on the application, so without this the cipher would go on
        // receiving every event of the later tests.
        qApp->removeEventFilter(&cifra());
        cifra().definirIntervaloTravamento(original);
    }

    void trocarSenhaRecifraTudo()
    {
        // Begins with a fresh database, so the rows inserted below are the only ones the password
        // change meets in these tables.
        bancoComSenha(QStringLiteral("senha antiga"));
        const QByteArray nota = QStringLiteral("nota da sessão").toUtf8();
        const QByteArray respostas = QByteArrayLiteral("{\"queixa\":\"insônia\"}");
        const QByteArray anexo(5000, 'z');
        const QByteArray pdfDoPaciente("%PDF-1.4 aberto");
        // One sealed row goes into each of the three tables that hold record content, plus one
        // open document, so a table forgotten by the password change would show up at the end.
        const qint64 idNota = BancoTeste::inserir(
            QStringLiteral(
                "INSERT INTO prontuario (id_paciente, nome_paciente, data, horario, conteudo, cifrado) "
                "VALUES (1, 'Ana', '2025-03-04', '14h00', ?, 1)"),
            { cifra().cifrar(nota) });
        const qint64 idAnamnese = BancoTeste::inserir(
            QStringLiteral(
                "INSERT INTO anamnese (id_paciente, tipo, conteudo, cifrado) VALUES (1, 'adulto', ?, 1)"),
            { cifra().cifrar(respostas) });
        const QString sqlDoc = QStringLiteral("INSERT INTO documentos (id_paciente, contexto, data, horario, "
                                              "nome_arquivo, tipo, tamanho, conteudo, "
                                              "cifrado) VALUES (1, ?, ?, ?, 'a.bin', 'bin', ?, ?, ?)");
        // The size column holds the 5000 bytes of the plain file, not the 5040 of the sealed one.
        const qint64 idAnexo = BancoTeste::inserir(sqlDoc,
            { QStringLiteral("prontuario"), QStringLiteral("2025-03-04"), QStringLiteral("14h00"),
                anexo.size(), cifra().cifrar(anexo), 1 });
        // Marked as not encrypted (0). The password change must pass it over: trying to decrypt it
        // would fail, and sealing it would make the file unreadable as it is.
        const qint64 idPdf = BancoTeste::inserir(sqlDoc,
            { QStringLiteral("paciente"), QVariant(), QVariant(), pdfDoPaciente.size(), pdfDoPaciente, 0 });
        QVERIFY(idNota > 0 && idAnamnese > 0 && idAnexo > 0 && idPdf > 0);
        // Kept to prove that the stored bytes really changed, not just the password settings.
        const QByteArray notaSelada = conteudo(QStringLiteral("prontuario"), idNota);

        QString erro;
        QVERIFY2(cifra().trocarSenha(QStringLiteral("senha antiga"), QStringLiteral("senha nova"), &erro),
            qPrintable(erro));
        QVERIFY(cifra().estaDesbloqueado()); // the state is kept, now with the new key
        QVERIFY(conteudo(QStringLiteral("prontuario"), idNota) != notaSelada);
        QCOMPARE(conteudo(QStringLiteral("documentos"), idPdf), pdfDoPaciente);

        // Drops the key held in memory, so the checks that follow depend on what was written to
        // the database.
        cifra().travar();
        QVERIFY(!cifra().desbloquear(QStringLiteral("senha antiga")));
        QVERIFY2(cifra().desbloquear(QStringLiteral("senha nova"), &erro), qPrintable(erro));
        const struct {
            const char* tabela;
            qint64 id;
            QByteArray esperado;
        } itens[] = { { "prontuario", idNota, nota }, { "anamnese", idAnamnese, respostas },
            { "documentos", idAnexo, anexo } };
        for (const auto& item : itens) {
            QByteArray claro;
            // The table name is the failure message, which tells which of the three was not sealed
            // again.
            QVERIFY2(cifra().decifrar(conteudo(QString::fromLatin1(item.tabela), item.id), &claro, &erro),
                item.tabela);
            QCOMPARE(claro, item.esperado);
        }
    }

    void trocarSenhaRecusada_data()
    {
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("nova");
        QTest::addColumn<bool>("danificar");
        // Only the beginning is compared, so the rest of a message may carry details of the item.
        QTest::addColumn<QString>("inicioDoErro");
        QTest::newRow("senha atual errada") << "errada"
                                            << "senha nova" << false << "Senha do prontuário incorreta.";
        // The current password is right in this row and the next, so the refusal can only come
        // from the new one.
        QTest::newRow("nova vazia") << "senha antiga"
                                    << "" << false << "A senha do prontuário não pode ficar vazia.";
        QTest::newRow("nova curta") << "senha antiga"
                                    << "1234567" << false
                                    << "A senha do prontuário precisa ter pelo menos 8 caracteres.";
        QTest::newRow("item danificado") << "senha antiga"
                                         << "senha nova" << true << "Há dados do prontuário danificados";
    }
    void trocarSenhaRecusada()
    {
        QFETCH(QString, atual);
        QFETCH(QString, nova);
        QFETCH(bool, danificar);
        QFETCH(QString, inicioDoErro);
        // Each row gets its own database, so a damaged note from one cannot disturb another.
        bancoComSenha(QStringLiteral("senha antiga"));
        const QString sqlNota
            = QStringLiteral("INSERT INTO prontuario (id_paciente, data, horario, conteudo, cifrado) "
                             "VALUES (1, ?, '09h00', ?, 1)");
        const qint64 boa
            = BancoTeste::inserir(sqlNota, { QStringLiteral("2025-01-02"), cifra().cifrar("boa") });
        QByteArray estragada = cifra().cifrar("estragada");
        // Stops here if sealing failed and returned nothing, before byte 30 is touched.
        // "estragada" has 9 letters, so the size is 49 and byte 30 falls in the ciphertext.
        QVERIFY(estragada.size() > 30);
        estragada[30] = char(estragada.at(30) ^ 0x40);
        // The good row comes first, so a failure must undo work already done.
        if (danificar)
            BancoTeste::inserir(sqlNota, { QStringLiteral("2025-01-03"), estragada });
        const QString sqlCfg
            = QStringLiteral("SELECT prontuario_salt, prontuario_verificador FROM cfg_seguranca");
        // Salt and verifier have to stay as a pair with the sealed rows. If either changed while a
        // row did not, that row could no longer be opened.
        const QVariantList cfgAntes = linha(sqlCfg);
        const QByteArray boaAntes = conteudo(QStringLiteral("prontuario"), boa);

        QString erro;
        QVERIFY(!cifra().trocarSenha(atual, nova, &erro));
        QVERIFY2(erro.startsWith(inicioDoErro), qPrintable(erro));
        QCOMPARE(linha(sqlCfg), cfgAntes);
        QCOMPARE(conteudo(QStringLiteral("prontuario"), boa), boaAntes);
        // Without locking first, the old key still in memory could hide a changed salt or
        // verifier.
        cifra().travar();
        QVERIFY(cifra().desbloquear(QStringLiteral("senha antiga")));
        QByteArray claro;
        QVERIFY(cifra().decifrar(boaAntes, &claro));
        QCOMPARE(claro, QByteArray("boa"));
        // The database is usable afterwards: no transaction left open.
        QVERIFY(QSqlQuery().exec(QStringLiteral("BEGIN")));
        QVERIFY(QSqlQuery().exec(QStringLiteral("ROLLBACK")));
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so the moc output is included after it, where
// the full definition is known.
ORVELA_TESTE_MAIN(TesteCryptoProntuario)
#include "tst_cryptoprontuario.moc"
