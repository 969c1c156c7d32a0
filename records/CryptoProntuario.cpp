/*
 * Turns the record password into a key and seals record contents with it. One password gives two
 * results: a verifier, which is stored, and the key, which is not. Creating, unlocking and
 * changing the password work on temporary keys; once the checks pass, the key is copied into the
 * member buffer that `cifrar` and `decifrar` use while `m_desbloqueado` is set. `travar`, called
 * directly or by the timer, wipes that buffer. The stored salt and limits must be the ones the key
 * was derived with, so they are written together with the verifier, in one statement.
 */
#include "records/CryptoProntuario.h"

#include "db/EspacoEmDisco.h"
#include "db/Transacao.h"
#include "records/LadoALado.h"

#include <QEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kTamChave = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kTamNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTamEtiqueta = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t kTamSal = crypto_pwhash_SALTBYTES;
// These sizes are part of the stored data: the salt in the settings row, the nonce in front of
// each sealed value. With other sizes the existing data could not be read, so the build stops
// instead.
static_assert(kTamChave == 32 && kTamNonce == 24 && kTamSal == 16, "formato gravado do prontuário");

constexpr int kMinutosPadrao = 15;

// The tables whose enciphered `conteudo` follows the record key.
const char* const kTabelasCifradas[] = { "prontuario", "anamnese", "documentos" };

QString textoIndisponivel()
{
    return QStringLiteral("A criptografia do prontuário não está disponível neste computador.");
}
QString textoTravado()
{
    return QStringLiteral("O prontuário está travado. Digite a senha do prontuário para continuar.");
}
QString textoSenhaErrada()
{
    return QStringLiteral("Senha do prontuário incorreta.");
}
QString textoDadosDanificados()
{
    return QStringLiteral(
        "Os dados cifrados do prontuário estão danificados ou não correspondem a esta senha.");
}
QString textoSemSenha()
{
    return QStringLiteral("A senha do prontuário ainda não foi criada.");
}
QString textoSenhaVazia()
{
    return QStringLiteral("A senha do prontuário não pode ficar vazia.");
}
// Empty when `senha` may be a new record password, else why not.
QString recusaDeSenhaNova(const QString& senha)
{
    if (senha.isEmpty())
        return textoSenhaVazia();
    // Counted in code points, not UTF-16 units: four emoji outside the basic plane take 8 units
    // but count as 4 characters, and are refused.
    if (senha.toUcs4().size() < CryptoProntuario::kMinimoSenha)
        return QStringLiteral("A senha do prontuário precisa ter pelo menos %1 caracteres.")
            .arg(CryptoProntuario::kMinimoSenha);
    return QString();
}
QString textoSemMemoria()
{
    return QStringLiteral("Falta memória livre neste computador para a senha do prontuário. Feche outros "
                          "programas e tente de novo.");
}
QString textoParametros()
{
    return QStringLiteral("A configuração da senha do prontuário está danificada.");
}

void definirErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// A 32-byte key in guarded memory, wiped and freed when it goes out of scope.
class ChaveTemporaria {
public:
    // The allocation can fail and leave null, so callers test `dados()` before deriving into it.
    ChaveTemporaria()
        : m_p(static_cast<unsigned char*>(sodium_malloc(kTamChave)))
    {
    }
    ~ChaveTemporaria()
    {
        if (m_p)
            sodium_free(m_p);
    }
    // A copy would free the same buffer twice.
    ChaveTemporaria(const ChaveTemporaria&) = delete;
    ChaveTemporaria& operator=(const ChaveTemporaria&) = delete;
    unsigned char* dados() const { return m_p; }

private:
    unsigned char* m_p;
};

// The UTF-8 bytes of a password, overwritten when done with.
class SenhaUtf8 {
public:
    explicit SenhaUtf8(const QString& senha)
        : m_bytes(senha.toUtf8())
    {
    }
    // The object can't be copied, so `m_bytes` shares its bytes with nobody; `data()` then makes
    // no detached copy and the real buffer is overwritten.
    ~SenhaUtf8() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SenhaUtf8(const SenhaUtf8&) = delete;
    SenhaUtf8& operator=(const SenhaUtf8&) = delete;
    const char* dados() const { return m_bytes.constData(); }
    unsigned long long tamanho() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// What `cfg_seguranca` keeps of the record password.
struct Parametros {
    QByteArray sal;
    QByteArray verificador;
    qint64 opslimit = 0;
    qint64 memlimit = 0;
};

// The settings row is shared with the program login; either owner creates it.
void garantirLinha()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("INSERT OR IGNORE INTO cfg_seguranca (id) VALUES (1)")))
        qWarning().noquote() << "[CryptoProntuario] configuração não criada:" << q.lastError().text();
}

// True means only that the query ran. Without a row `p` keeps its defaults, and a NULL verifier is
// read as '', so in both cases an empty verifier stands for "no password yet".
bool lerParametros(Parametros* p, QString* erro)
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT prontuario_salt, COALESCE(prontuario_verificador, ''), "
                               "COALESCE(prontuario_opslimit, 0), COALESCE(prontuario_memlimit, 0) "
                               "FROM cfg_seguranca WHERE id = 1"))) {
        qWarning().noquote() << "[CryptoProntuario] leitura da configuração falhou:" << q.lastError().text();
        definirErro(erro,
            QStringLiteral("Não foi possível ler a configuração do prontuário: ") + q.lastError().text());
        return false;
    }
    if (q.next()) {
        p->sal = q.value(0).toByteArray();
        p->verificador = q.value(1).toString().toUtf8();
        p->opslimit = q.value(2).toLongLong();
        p->memlimit = q.value(3).toLongLong();
    }
    return true;
}

// Guards the libsodium calls, which get these values straight from the database. The salt is
// passed as a bare pointer and must really hold 16 bytes; the verifier must leave room for its
// terminating zero within `crypto_pwhash_STRBYTES`. The unsigned comparison at the end relies on
// the minimum test before it having ruled out negative values.
bool parametrosValidos(const Parametros& p)
{
    return size_t(p.sal.size()) == kTamSal && !p.verificador.isEmpty()
        && size_t(p.verificador.size()) < crypto_pwhash_STRBYTES
        && p.opslimit >= qint64(crypto_pwhash_OPSLIMIT_MIN)
        && p.memlimit >= qint64(crypto_pwhash_MEMLIMIT_MIN)
        && quint64(p.memlimit) <= quint64(crypto_pwhash_MEMLIMIT_MAX);
}

using LadoALado::Fim;

// How a libsodium password-hash call ended: it says only -1. A derivation
// leaves ENOMEM in errno when the memory of its limit could not be had.
Fim fimDe(int resultado)
{
    if (resultado == 0)
        return Fim::Feito;
    // errno means something only after a failure and only if it was zeroed before the call; an
    // older ENOMEM would otherwise be taken for this one.
    return errno == ENOMEM ? Fim::SemMemoria : Fim::Falhou;
}

// Whether `bytes` can be had right now (taken and given back untouched).
bool memoriaDisponivel(size_t bytes)
{
    void* bloco = std::malloc(bytes);
    std::free(bloco);
    return bloco != nullptr;
}

// The check says "does not match" also when it could not have its memory; a
// failed check is a wrong password only when that memory can be had now,
// while a run going side by side still holds its own.
Fim senhaConfere(const SenhaUtf8& senha, const Parametros& p)
{
    // The verifier string carries its own salt and limits, so `p.sal` and `p.opslimit` play no
    // part here; `p.memlimit` only sizes the memory probe.
    if (crypto_pwhash_str_verify(p.verificador.constData(), senha.dados(), senha.tamanho()) == 0)
        return Fim::Feito;
    return memoriaDisponivel(size_t(p.memlimit)) ? Fim::Recusado : Fim::SemMemoria;
}

// The same password, salt and limits give the same key each time, which is why the key itself need
// not be stored. The algorithm is named outright for the same reason: changing it, or any of those
// inputs, yields a key that opens nothing sealed before.
Fim derivarChave(const SenhaUtf8& senha, const Parametros& p, unsigned char* chave)
{
    errno = 0;
    return fimDe(crypto_pwhash(chave, kTamChave, senha.dados(), senha.tamanho(),
        reinterpret_cast<const unsigned char*>(p.sal.constData()),
        static_cast<unsigned long long>(p.opslimit), size_t(p.memlimit), crypto_pwhash_ALG_ARGON2ID13));
}

// Fresh limits and salt for a new password, at libsodium's moderate limits;
// its verifier comes from `novoVerificador`.
Parametros novosLimites()
{
    Parametros p;
    p.opslimit = qint64(crypto_pwhash_OPSLIMIT_MODERATE);
    p.memlimit = qint64(crypto_pwhash_MEMLIMIT_MODERATE);
    // With a new salt, even choosing the old password again leads to a different key.
    p.sal.resize(qsizetype(kTamSal));
    randombytes_buf(p.sal.data(), kTamSal);
    return p;
}

// libsodium draws a separate random salt for the verifier and writes it into the string, so this
// result is unrelated to `p->sal` and doesn't reveal the derived key.
Fim novoVerificador(const SenhaUtf8& senha, Parametros* p)
{
    char verificador[crypto_pwhash_STRBYTES];
    errno = 0;
    const Fim fim = fimDe(crypto_pwhash_str_alg(verificador, senha.dados(), senha.tamanho(),
        static_cast<unsigned long long>(p->opslimit), size_t(p->memlimit), crypto_pwhash_ALG_ARGON2ID13));
    // The conversion stops at the terminating zero, so the stored text is shorter than
    // `crypto_pwhash_STRBYTES`, as `parametrosValidos` demands when it is read back.
    if (fim == Fim::Feito)
        p->verificador = QByteArray(verificador);
    return fim;
}

// True when both runs were done; otherwise the reason in `erro`. A password
// that does not match outranks a lack of memory of the other run.
bool concluidos(Fim primeiro, Fim segundo, QString* erro)
{
    if (primeiro == Fim::Recusado || segundo == Fim::Recusado) {
        definirErro(erro, textoSenhaErrada());
        return false;
    }
    if (primeiro == Fim::SemMemoria || segundo == Fim::SemMemoria) {
        definirErro(erro, textoSemMemoria());
        return false;
    }
    if (primeiro != Fim::Feito || segundo != Fim::Feito) {
        definirErro(erro, textoIndisponivel());
        return false;
    }
    return true;
}

// Checks `senha` against the verifier of `p` and derives its key into
// `chave`, side by side.
bool conferirEDerivar(const SenhaUtf8& senha, const Parametros& p, unsigned char* chave, QString* erro)
{
    // Both start as failed, so a run that left no result can't count as done.
    Fim conferencia = Fim::Falhou;
    Fim derivacao = Fim::Falhou;
    // The derivation doesn't wait for the check, so `chave` can hold a key made from a wrong
    // password; it may be used only after a true return.
    LadoALado::executar([&] { return senhaConfere(senha, p); }, [&] { return derivarChave(senha, p, chave); },
        &conferencia, &derivacao);
    return concluidos(conferencia, derivacao, erro);
}

// New parameters for `senha` and its key into `chave`, side by side.
bool criarEDerivar(const SenhaUtf8& senha, Parametros* p, unsigned char* chave, QString* erro)
{
    *p = novosLimites();
    Fim verificador = Fim::Falhou;
    Fim derivacao = Fim::Falhou;
    // Both runs work on the same `p` without a lock. That holds because `novoVerificador` writes
    // only the verifier, while `derivarChave` reads only the salt and the limits, which are
    // complete before either starts.
    LadoALado::executar([&] { return novoVerificador(senha, p); },
        [&] { return derivarChave(senha, *p, chave); }, &verificador, &derivacao);
    return concluidos(verificador, derivacao, erro);
}

// The result is the nonce (24 bytes), the ciphertext, as long as the input, and the tag (16): 100
// bytes become 140, and an empty input becomes 40. Success is therefore never empty, which lets
// empty bytes stand for failure.
QByteArray selar(const unsigned char* chave, const QByteArray& claro)
{
    QByteArray selado(qsizetype(kTamNonce + kTamEtiqueta) + claro.size(), Qt::Uninitialized);
    auto* saida = reinterpret_cast<unsigned char*>(selado.data());
    // Drawn anew for every call, since repeating a nonce under one key breaks the cipher's
    // secrecy. At 24 bytes, random nonces need no stored counter to stay distinct.
    randombytes_buf(saida, kTamNonce);
    unsigned long long tamanho = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(saida + kTamNonce, &tamanho,
            reinterpret_cast<const unsigned char*>(claro.constData()),
            static_cast<unsigned long long>(claro.size()), nullptr, 0, nullptr, saida, chave)
        != 0)
        return {};
    return selado;
}

// `claro` is written only after the tag has matched, so a false return leaves the caller's bytes
// as they were.
bool abrirSelado(const unsigned char* chave, const QByteArray& selado, QByteArray* claro)
{
    // Anything under 40 bytes lacks a whole nonce and tag, and the size computed below would be
    // negative. Exactly 40 is valid and opens to an empty text.
    if (size_t(selado.size()) < kTamNonce + kTamEtiqueta)
        return false;
    const auto* entrada = reinterpret_cast<const unsigned char*>(selado.constData());
    QByteArray saida(selado.size() - qsizetype(kTamNonce + kTamEtiqueta), Qt::Uninitialized);
    unsigned long long tamanho = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(saida.data()), &tamanho,
            nullptr, entrada + kTamNonce, static_cast<unsigned long long>(selado.size()) - kTamNonce, nullptr,
            0, entrada, chave)
        != 0)
        return false;
    *claro = saida;
    return true;
}

// Writes new password parameters into the settings row, only while the
// stored verifier is still `esperado` ('' when creating the first password),
// so that two screens can never both set one.
bool gravarParametros(const Parametros& p, const QByteArray& esperado, QString* erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE cfg_seguranca SET prontuario_salt = ?, prontuario_verificador = ?, "
                             "prontuario_opslimit = ?, prontuario_memlimit = ? "
                             "WHERE id = 1 AND COALESCE(prontuario_verificador, '') = ?"));
    q.addBindValue(p.sal);
    q.addBindValue(QString::fromUtf8(p.verificador));
    q.addBindValue(p.opslimit);
    q.addBindValue(p.memlimit);
    // Never a null text: SQLite would compare with NULL and match nothing.
    q.addBindValue(esperado.isEmpty() ? QStringLiteral("") : QString::fromUtf8(esperado));
    if (!q.exec()) {
        qWarning().noquote() << "[CryptoProntuario] gravação da senha falhou:" << q.lastError().text();
        definirErro(erro,
            QStringLiteral("Não foi possível gravar a senha do prontuário: ")
                + EspacoEmDisco::textoDoErro(q.lastError()));
        return false;
    }
    // A statement that matches no row still succeeds, so the count is what tells that the verifier
    // was no longer `esperado` or that the row is missing.
    if (q.numRowsAffected() != 1) {
        definirErro(erro, QStringLiteral("Não foi possível gravar a senha do prontuário."));
        return false;
    }
    return true;
}

// Reads the stored parameters of the record password; false (with the
// reason) when there is none or they are damaged.
bool lerSenhaGuardada(Parametros* p, QString* erro)
{
    if (!lerParametros(p, erro))
        return false;
    // Tested before the validity check, which also rejects an empty verifier and would report a
    // password never created as damaged settings.
    if (p->verificador.isEmpty()) {
        definirErro(erro, textoSemSenha());
        return false;
    }
    if (!parametrosValidos(*p)) {
        definirErro(erro, textoParametros());
        return false;
    }
    return true;
}

// Re-seals every enciphered `conteudo` of `tabela` from `velha` to `nova`.
// Rows are read one at a time so that large attachments never all sit in
// memory together.
bool recifrarTabela(const QString& tabela, const unsigned char* velha, const unsigned char* nova,
    int* contagem, QString* erro)
{
    QSqlQuery ids;
    // An empty `conteudo` can't be a sealed value, and trying to open one would fail the whole
    // password change.
    if (!ids.exec(
            QStringLiteral("SELECT id FROM %1 WHERE cifrado = 1 AND length(conteudo) > 0").arg(tabela))) {
        definirErro(erro, QStringLiteral("Não foi possível ler o prontuário: ") + ids.lastError().text());
        return false;
    }
    // The ids are gathered and the query finished before any update, so no open cursor walks the
    // table while its rows change.
    QList<qint64> lista;
    while (ids.next())
        lista.append(ids.value(0).toLongLong());
    ids.finish();

    QSqlQuery ler;
    // SQL can't bind a table name, so it is put into the text; the names passed in come from
    // `kTabelasCifradas`.
    ler.prepare(QStringLiteral("SELECT conteudo FROM %1 WHERE id = ?").arg(tabela));
    QSqlQuery gravar;
    gravar.prepare(QStringLiteral("UPDATE %1 SET conteudo = ? WHERE id = ?").arg(tabela));
    for (qint64 id : lista) {
        ler.addBindValue(id);
        if (!ler.exec() || !ler.next()) {
            definirErro(erro, QStringLiteral("Não foi possível ler o prontuário: ") + ler.lastError().text());
            return false;
        }
        QByteArray claro;
        // One unreadable item stops the whole change. Skipping it would leave it sealed under the
        // old key, whose salt is about to be replaced.
        if (!abrirSelado(velha, ler.value(0).toByteArray(), &claro)) {
            qWarning().noquote() << "[CryptoProntuario] item cifrado ilegível em" << tabela << "id" << id;
            definirErro(erro,
                QStringLiteral("Há dados do prontuário danificados (%1 nº %2); a senha não foi "
                               "trocada.")
                    .arg(tabela)
                    .arg(id));
            return false;
        }
        // The contents are already in `claro`, so the read can end here instead of staying open on
        // the row being updated.
        ler.finish();
        const QByteArray selado = selar(nova, claro);
        if (selado.isEmpty()) {
            definirErro(erro, textoIndisponivel());
            return false;
        }
        gravar.addBindValue(selado);
        gravar.addBindValue(id);
        if (!gravar.exec()) {
            definirErro(erro,
                QStringLiteral("Não foi possível gravar o prontuário: ")
                    + EspacoEmDisco::textoDoErro(gravar.lastError()));
            return false;
        }
        ++*contagem;
    }
    return true;
}

} // namespace

CryptoProntuario& CryptoProntuario::instancia()
{
    static CryptoProntuario cifra;
    return cifra;
}

CryptoProntuario::CryptoProntuario()
{
    // `sodium_init` returns 1 when the library was already initialised, so only a negative result
    // is a failure.
    m_sodiumOk = sodium_init() >= 0;
    if (m_sodiumOk) {
        m_chave = static_cast<unsigned char*>(sodium_malloc(kTamChave));
        // From here on `m_sodiumOk` also promises a non-null `m_chave`. `criarSenha` and
        // `desbloquear` test it before they reach `abrirCom`, which copies into the buffer without
        // a test of its own.
        m_sodiumOk = m_chave != nullptr;
    }
    if (!m_sodiumOk)
        qWarning("CryptoProntuario: falha ao inicializar libsodium.");

    // Starting a running timer begins its period again, which is how activity postpones the lock.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CryptoProntuario::travar);

    garantirLinha();
    // This default stays when the read fails or the stored value is NULL, zero or negative.
    qint64 minutos = kMinutosPadrao;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT prontuario_timeout_min FROM cfg_seguranca WHERE id = 1")) && q.next()
        && q.value(0).toLongLong() > 0)
        minutos = q.value(0).toLongLong();
    // Computed in 64 bits and capped because the interval is an int: 15 minutes give 900000 ms,
    // while 40000 minutes would give 2400000000 and are cut to 2147483647, a little under 25 days.
    m_timer.setInterval(int(std::min<qint64>(minutos * 60 * 1000, INT_MAX)));
}

CryptoProntuario::~CryptoProntuario()
{
    if (m_chave)
        sodium_free(m_chave); // wipes before freeing
}

void CryptoProntuario::instalarFiltroAtividade(QObject* alvo)
{
    if (alvo)
        alvo->installEventFilter(this);
}

void CryptoProntuario::travar()
{
    // An unlocked record implies an allocated buffer, so this test also keeps the wipe below away
    // from a null `m_chave`.
    if (!m_desbloqueado)
        return;
    sodium_memzero(m_chave, kTamChave);
    m_desbloqueado = false;
    m_timer.stop();
    // Emitted last, so that a slot finds the key gone and `estaDesbloqueado()` already false.
    Q_EMIT travado();
}

bool CryptoProntuario::eventFilter(QObject* objeto, QEvent* evento)
{
    // Activity counts only while unlocked; a locked record has no key to wipe, and its timer stays
    // stopped.
    if (m_desbloqueado) {
        switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            m_timer.start();
            break;
        default:
            break;
        }
    }
    // The events are only observed: the base class returns false, so they go on to their target.
    return QObject::eventFilter(objeto, evento);
}

// Copies the key, so the caller's temporary one can be wiped as soon as it returns. When the
// record is already open, the key and the period are renewed but `desbloqueado` isn't emitted
// again.
void CryptoProntuario::abrirCom(const unsigned char* chave)
{
    std::memcpy(m_chave, chave, kTamChave);
    const bool estava = m_desbloqueado;
    m_desbloqueado = true;
    m_timer.start();
    if (!estava)
        Q_EMIT desbloqueado();
}

// Also false when the settings can't be read, so false alone doesn't prove that no password
// exists. `criarSenha` reads them again and reports such an error.
bool CryptoProntuario::temSenha() const
{
    Parametros p;
    return lerParametros(&p, nullptr) && !p.verificador.isEmpty();
}

bool CryptoProntuario::criarSenha(const QString& senha, QString* erro)
{
    if (!m_sodiumOk) {
        definirErro(erro, textoIndisponivel());
        return false;
    }
    if (const QString recusa = recusaDeSenhaNova(senha); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return false;
    }
    Parametros atuais;
    if (!lerParametros(&atuais, erro))
        return false;
    // Answers early, before the slow derivation. A password stored by another screen after this
    // point is caught by the condition in `gravarParametros`.
    if (!atuais.verificador.isEmpty()) {
        definirErro(erro, QStringLiteral("A senha do prontuário já foi criada."));
        return false;
    }
    const SenhaUtf8 s(senha);
    Parametros p;
    ChaveTemporaria chave;
    if (!chave.dados()) {
        definirErro(erro, textoIndisponivel());
        return false;
    }
    if (!criarEDerivar(s, &p, chave.dados(), erro))
        return false;
    // `gravarParametros` only updates, so the row has to exist by now.
    garantirLinha();
    if (!gravarParametros(p, QByteArray(), erro))
        return false;
    qInfo("[CryptoProntuario] senha do prontuário criada");
    // Opened only once the parameters are stored. Otherwise contents could be sealed under a key
    // whose salt was never kept, and no password would bring that key back.
    abrirCom(chave.dados());
    return true;
}

bool CryptoProntuario::conferirSenha(const QString& senha, QString* erro) const
{
    if (!m_sodiumOk) {
        definirErro(erro, textoIndisponivel());
        return false;
    }
    Parametros p;
    if (!lerSenhaGuardada(&p, erro))
        return false;
    // No key is needed here, so the second run is given as done and `concluidos` merely turns the
    // outcome of the check into a message.
    return concluidos(senhaConfere(SenhaUtf8(senha), p), Fim::Feito, erro);
}

bool CryptoProntuario::desbloquear(const QString& senha, QString* erro)
{
    if (!m_sodiumOk) {
        definirErro(erro, textoIndisponivel());
        return false;
    }
    const SenhaUtf8 s(senha);
    Parametros p;
    if (!lerSenhaGuardada(&p, erro))
        return false;
    ChaveTemporaria chave;
    if (!chave.dados()) {
        definirErro(erro, textoIndisponivel());
        return false;
    }
    if (!conferirEDerivar(s, p, chave.dados(), erro))
        return false;
    abrirCom(chave.dados());
    return true;
}

bool CryptoProntuario::trocarSenha(const QString& atual, const QString& nova, QString* erro)
{
    if (!m_sodiumOk) {
        definirErro(erro, textoIndisponivel());
        return false;
    }
    if (const QString recusa = recusaDeSenhaNova(nova); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return false;
    }
    const SenhaUtf8 senhaAtual(atual);
    Parametros velhos;
    if (!lerSenhaGuardada(&velhos, erro))
        return false;
    const SenhaUtf8 senhaNova(nova);
    Parametros novos;
    ChaveTemporaria chaveVelha;
    ChaveTemporaria chaveNova;
    if (!chaveVelha.dados() || !chaveNova.dados()) {
        definirErro(erro, textoIndisponivel());
        return false;
    }
    // The second pair starts only after the current password has matched, and the pairs run in
    // turn so that their memory isn't needed all at once: at the moderate limits, one pair alone
    // takes two blocks of 256 MiB. All this slow work comes before the transaction, which would
    // otherwise keep other writers waiting.
    if (!conferirEDerivar(senhaAtual, velhos, chaveVelha.dados(), erro)
        || !criarEDerivar(senhaNova, &novos, chaveNova.dados(), erro))
        return false;

    // Taken for writing at once, so no other writer can slip in between.
    Transacao transacao(QSqlDatabase::database(), true);
    if (!transacao.ativa()) {
        definirErro(erro, QStringLiteral("Não foi possível gravar o prontuário: ") + transacao.erro());
        return false;
    }
    // Every early return from here to the commit leaves the transaction unconfirmed; the promise
    // that a failure changes nothing depends on it.
    int recifrados = 0;
    for (const char* tabela : kTabelasCifradas) {
        if (!recifrarTabela(
                QString::fromLatin1(tabela), chaveVelha.dados(), chaveNova.dados(), &recifrados, erro))
            return false;
    }
    // Belongs in the same transaction as the re-sealed rows: either one without the other would
    // leave contents that the stored salt can't open. Passing the old verifier makes the write
    // fail if another change of password was stored while the keys were being derived.
    if (!gravarParametros(novos, velhos.verificador, erro))
        return false;
    QString motivo;
    if (!transacao.confirmar(&motivo)) {
        definirErro(erro, QStringLiteral("Não foi possível gravar o prontuário: ") + motivo);
        return false;
    }
    qInfo("[CryptoProntuario] senha do prontuário trocada; %d itens recifrados", recifrados);
    // Done only after the commit, since until then the stored contents still belong to the old
    // key. A locked record stays locked and the new key is wiped with `chaveNova`; the running
    // auto-lock period isn't restarted.
    if (m_desbloqueado)
        std::memcpy(m_chave, chaveNova.dados(), kTamChave);
    return true;
}

QByteArray CryptoProntuario::cifrar(const QByteArray& claro, QString* erro) const
{
    // The buffer stays allocated while locked, with its key wiped, so sealing would not fail by
    // itself; this test is what prevents it.
    if (!m_desbloqueado) {
        definirErro(erro, textoTravado());
        return {};
    }
    QByteArray selado = selar(m_chave, claro);
    if (selado.isEmpty())
        definirErro(erro, textoIndisponivel());
    return selado;
}

QByteArray CryptoProntuario::cifrarTexto(const QString& texto, QString* erro) const
{
    // `decifrarTexto` reads the bytes back as UTF-8, so changing the encoding on one side alone
    // would garble texts already stored.
    return cifrar(texto.toUtf8(), erro);
}

bool CryptoProntuario::decifrar(const QByteArray& selado, QByteArray* claro, QString* erro) const
{
    if (!m_desbloqueado) {
        definirErro(erro, textoTravado());
        return false;
    }
    QByteArray saida;
    if (!abrirSelado(m_chave, selado, &saida)) {
        definirErro(erro, textoDadosDanificados());
        return false;
    }
    // With a null `claro` the call only checks that the value opens under the current key.
    if (claro)
        *claro = saida;
    return true;
}

bool CryptoProntuario::decifrarTexto(const QByteArray& selado, QString* texto, QString* erro) const
{
    QByteArray claro;
    if (!decifrar(selado, &claro, erro))
        return false;
    if (texto)
        *texto = QString::fromUtf8(claro);
    return true;
}
