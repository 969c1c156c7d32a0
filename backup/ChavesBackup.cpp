/*
 * Builds and opens the key ring. A secret, either the password hashed with Argon2id or the
 * recovery key, yields two subkeys: one wraps the data key with secretbox, the other goes into the
 * recovery record as a proof. criarChaveiro does this for both secrets over one data key, and
 * abrirChaveiro repeats the unwrapping path of one of them. The steps refuse keys of the wrong
 * length and return an empty value, so an early failure passes through the later steps and shows
 * up as an empty result at the end.
 */
#include "backup/ChavesBackup.h"

#include "app/Segredos.h"
#include "backup/ChaveRecuperacao.h"

#include <QJsonValue>

#include <sodium.h>

#include <cmath>
#include <cstring>

namespace BackupNuvem {
namespace {

constexpr int kTamChave = 32;
constexpr int kTamSal = 16;
constexpr int kTamNonce = crypto_secretbox_NONCEBYTES;
constexpr int kTamEtiqueta = crypto_secretbox_MACBYTES;

// sizeof also counts the terminating zero, hence the 1 taken off: 9 - 1 = 8 for either context.
static_assert(sizeof kContextoSenha - 1 == crypto_kdf_CONTEXTBYTES);
static_assert(sizeof kContextoChave - 1 == crypto_kdf_CONTEXTBYTES);
static_assert(crypto_kdf_KEYBYTES == kTamChave && crypto_secretbox_KEYBYTES == kTamChave);
static_assert(crypto_pwhash_SALTBYTES == kTamSal);

bool sodiumPronto()
{
    // Runs once, at the first call, and the result is kept. sodium_init gives 1 when the library
    // was already initialised elsewhere, so 0 and 1 both count as ready.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray aleatorios(int tamanho)
{
    QByteArray bytes(tamanho, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(tamanho));
    return bytes;
}

// A whole JSON number from 0 to 2^53 (beyond that a double no longer counts
// units); anything else reads as 0.
quint64 inteiroDoJson(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range test is written as a negation so that NaN, for which every comparison is false, is
    // refused too. A value such as 3.5 differs from its floor, 3, and reads as 0, which lies below
    // both minimum limits and so fails parametrosAceitos.
    if (!(d >= 0 && d <= 9007199254740992.0) || std::floor(d) != d)
        return 0;
    return quint64(d);
}

// The bytes of a secret, wiped when it goes out of scope.
class Segredo {
public:
    explicit Segredo(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    ~Segredo() { Segredos::soltar(m_bytes); }
    // Copying is disabled so that each Segredo wipes its own bytes exactly once, at the end of its
    // scope.
    Segredo(const Segredo&) = delete;
    Segredo& operator=(const Segredo&) = delete;
    // The reference is good only while the Segredo lives; keep the object in a named variable for
    // as long as the bytes are used.
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

QByteArray base64(const QJsonValue& v)
{
    // A missing or non-string value becomes an empty array, which the callers' length checks on
    // salt, nonce and cipher then refuse.
    return QByteArray::fromBase64(v.toString().toLatin1());
}

QString paraBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

ParametrosSenha novosParametros()
{
    ParametrosSenha p;
    p.versao = 1;
    p.opslimit = kOpsLimitMinimo;
    p.memlimit = kMemLimitMinimo;
    // Without libsodium the salt stays empty. parametrosAceitos then refuses the parameters, so
    // chaveDaSenha derives nothing from them.
    if (sodiumPronto())
        p.sal = aleatorios(kTamSal);
    return p;
}

QJsonObject parametrosParaJson(const ParametrosSenha& p)
{
    // JSON numbers are doubles; the accepted limits reach at most 1073741824 (2^30), far below
    // 2^53, so the conversion is exact.
    return QJsonObject {
        { QStringLiteral("versao"), p.versao },
        { QStringLiteral("alg"), QStringLiteral("argon2id13") },
        { QStringLiteral("opslimit"), double(p.opslimit) },
        { QStringLiteral("memlimit"), double(p.memlimit) },
        { QStringLiteral("sal"), paraBase64(p.sal) },
    };
}

bool parametrosAceitos(const ParametrosSenha& p)
{
    return p.versao == 1 && p.opslimit >= kOpsLimitMinimo && p.opslimit <= kOpsLimitMaximo
        && p.memlimit >= kMemLimitMinimo && p.memlimit <= kMemLimitMaximo && p.sal.size() == kTamSal;
}

ParametrosSenha parametrosDeJson(const QJsonObject& json, bool* aceito)
{
    ParametrosSenha p;
    p.versao = json.value(QStringLiteral("versao")).toInt();
    p.opslimit = inteiroDoJson(json.value(QStringLiteral("opslimit")));
    p.memlimit = inteiroDoJson(json.value(QStringLiteral("memlimit")));
    p.sal = base64(json.value(QStringLiteral("sal")));
    // The structure has no field for "alg", so `aceito` is the only way to learn that the
    // algorithm was another one; a later parametrosAceitos cannot tell.
    if (aceito)
        *aceito = json.value(QStringLiteral("alg")).toString() == QLatin1String("argon2id13")
            && parametrosAceitos(p);
    return p;
}

QByteArray chaveDaSenha(const QString& senha, const ParametrosSenha& p)
{
    // The limits are checked again here, before any hashing, so that parameters from a key ring
    // cannot ask for more memory or time than allowed, even if the caller ignored `aceito`.
    if (!sodiumPronto() || !parametrosAceitos(p))
        return QByteArray();
    const Segredo utf8(senha.toUtf8());
    QByteArray chave(kTamChave, Qt::Uninitialized);
    // Argon2id needs the whole memlimit at once, 256 MiB at the least, so a failure here usually
    // means that the memory could not be obtained.
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(chave.data()), kTamChave, utf8.bytes().constData(),
            quint64(utf8.bytes().size()), reinterpret_cast<const unsigned char*>(p.sal.constData()),
            p.opslimit, size_t(p.memlimit), crypto_pwhash_ALG_ARGON2ID13)
        != 0) {
        Segredos::soltar(chave);
        return QByteArray();
    }
    return chave;
}

QByteArray derivarSubchave(const QByteArray& chave, quint64 id, const char* contexto)
{
    // libsodium reads exactly 8 context bytes without looking for a terminator, so a shorter text
    // would be read past its end.
    if (!sodiumPronto() || chave.size() != kTamChave || !contexto
        || std::strlen(contexto) != crypto_kdf_CONTEXTBYTES)
        return QByteArray();
    QByteArray sub(kTamChave, Qt::Uninitialized);
    if (crypto_kdf_derive_from_key(reinterpret_cast<unsigned char*>(sub.data()), kTamChave, id, contexto,
            reinterpret_cast<const unsigned char*>(chave.constData()))
        != 0) {
        Segredos::soltar(sub);
        return QByteArray();
    }
    return sub;
}

QJsonObject embrulharChave(const QByteArray& chaveDados, const QByteArray& chaveEmbrulho)
{
    if (!sodiumPronto() || chaveEmbrulho.size() != kTamChave)
        return QJsonObject();
    // A fresh nonce for each wrap is essential, because one wrap key may serve many times, as the
    // local key does in selarChaveDados. Wrapping the same data twice therefore gives different
    // objects.
    const QByteArray nonce = aleatorios(kTamNonce);
    QByteArray cifra(kTamEtiqueta + chaveDados.size(), Qt::Uninitialized);
    if (crypto_secretbox_easy(reinterpret_cast<unsigned char*>(cifra.data()),
            reinterpret_cast<const unsigned char*>(chaveDados.constData()), quint64(chaveDados.size()),
            reinterpret_cast<const unsigned char*>(nonce.constData()),
            reinterpret_cast<const unsigned char*>(chaveEmbrulho.constData()))
        != 0)
        return QJsonObject();
    return QJsonObject {
        { QStringLiteral("nonce"), paraBase64(nonce) },
        { QStringLiteral("cifra"), paraBase64(cifra) },
    };
}

QByteArray desembrulharChave(const QJsonObject& embrulho, const QByteArray& chaveEmbrulho)
{
    const QByteArray nonce = base64(embrulho.value(QStringLiteral("nonce")));
    const QByteArray cifra = base64(embrulho.value(QStringLiteral("cifra")));
    // A cipher of 16 bytes would be a tag with no content. Refusing it means that a successful
    // result has at least one byte, so callers can take empty as failure. A wrapped 32-byte key
    // has 48.
    if (!sodiumPronto() || nonce.size() != kTamNonce || cifra.size() <= kTamEtiqueta
        || chaveEmbrulho.size() != kTamChave)
        return QByteArray();
    QByteArray claro(cifra.size() - kTamEtiqueta, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(claro.data()),
            reinterpret_cast<const unsigned char*>(cifra.constData()), quint64(cifra.size()),
            reinterpret_cast<const unsigned char*>(nonce.constData()),
            reinterpret_cast<const unsigned char*>(chaveEmbrulho.constData()))
        != 0) {
        Segredos::soltar(claro);
        return QByteArray();
    }
    return claro;
}

bool criarChaveiro(const QString& senha, ChaveiroNovo* novo, QString* erro)
{
    const ParametrosSenha p = novosParametros();
    const Segredo chaveSenha(chaveDaSenha(senha, p));
    // A password key of full length also proves that libsodium is ready, which the random bytes
    // drawn below depend on.
    if (chaveSenha.bytes().size() != kTamChave) {
        if (erro)
            *erro = QStringLiteral("Não foi possível preparar a criptografia (memória insuficiente?).");
        return false;
    }
    // The wrapping subkey and the proof come from the same key under different identifiers, so the
    // proof does not reveal the subkey that opens the data key.
    const Segredo embrulhoSenha(derivarSubchave(chaveSenha.bytes(), kSubchaveEmbrulho, kContextoSenha));
    const QByteArray comprovanteSenha
        = derivarSubchave(chaveSenha.bytes(), kSubchaveComprovante, kContextoSenha);
    QByteArray recuperacao = aleatorios(kTamChave);
    const Segredo embrulhoChave(derivarSubchave(recuperacao, kSubchaveEmbrulho, kContextoChave));
    const QByteArray comprovanteChave = derivarSubchave(recuperacao, kSubchaveComprovante, kContextoChave);
    QByteArray dados = aleatorios(kTamChave);

    const QJsonObject porSenha = embrulharChave(dados, embrulhoSenha.bytes());
    const QJsonObject porChave = embrulharChave(dados, embrulhoChave.bytes());
    // Failed wrapping subkeys need no check of their own: embrulharChave turns an empty one into
    // an empty object. `novo` is untouched up to here, so on failure it keeps its earlier
    // contents.
    if (porSenha.isEmpty() || porChave.isEmpty() || comprovanteSenha.size() != kTamChave
        || comprovanteChave.size() != kTamChave) {
        Segredos::soltar(recuperacao);
        Segredos::soltar(dados);
        if (erro)
            *erro = QStringLiteral("Não foi possível preparar a criptografia (memória insuficiente?).");
        return false;
    }
    novo->chaveiro = QJsonObject {
        { QStringLiteral("formato"), QStringLiteral("qtrv-chaveiro-1") },
        { QStringLiteral("parametros"), parametrosParaJson(p) },
        { QStringLiteral("por_senha"), porSenha },
        { QStringLiteral("por_chave"), porChave },
    };
    novo->recuperacao = QJsonObject {
        { QStringLiteral("parametros"), parametrosParaJson(p) },
        { QStringLiteral("comprovante_senha"), paraBase64(comprovanteSenha) },
        { QStringLiteral("comprovante_chave"), paraBase64(comprovanteChave) },
    };
    // Both keys leave in clear and are not wiped here; from now on the caller must wipe them.
    // `novo` must not be null.
    novo->chaveDados = dados;
    novo->chaveRecuperacao = recuperacao;
    return true;
}

void abrirChaveiro(const QJsonObject& chaveiro, bool porSenha, const QString& segredo,
    const std::function<void(const QByteArray& chaveDados, const QString& erro)>& cb)
{
    QByteArray dados;
    if (porSenha) {
        bool aceito = false;
        const ParametrosSenha p
            = parametrosDeJson(chaveiro.value(QStringLiteral("parametros")).toObject(), &aceito);
        // Refused parameters leave `dados` empty and so give the same message as a wrong password.
        if (aceito) {
            const Segredo chaveSenha(chaveDaSenha(segredo, p));
            const Segredo embrulho(derivarSubchave(chaveSenha.bytes(), kSubchaveEmbrulho, kContextoSenha));
            dados
                = desembrulharChave(chaveiro.value(QStringLiteral("por_senha")).toObject(), embrulho.bytes());
        }
    } else {
        // Text that does not decode gives an empty key, then an empty subkey, and
        // desembrulharChave refuses that.
        const Segredo chave(decodificarChaveRecuperacao(segredo));
        const Segredo embrulho(derivarSubchave(chave.bytes(), kSubchaveEmbrulho, kContextoChave));
        dados = desembrulharChave(chaveiro.value(QStringLiteral("por_chave")).toObject(), embrulho.bytes());
    }
    if (!cb) {
        Segredos::soltar(dados);
        return;
    }
    if (dados.isEmpty())
        cb(QByteArray(),
            porSenha ? QStringLiteral("A senha de backup não abre este backup.")
                     : QStringLiteral("A chave de recuperação não abre este backup."));
    else
        cb(dados, QString());
    // The key is released as soon as the callback returns, so the callback must finish with it or
    // take what it needs.
    Segredos::soltar(dados);
}

} // namespace BackupNuvem
