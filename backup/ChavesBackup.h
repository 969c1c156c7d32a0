#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

// The cloud backup's key material. One random data key seals the backup
// files; the server keeps it only wrapped, once under a key derived from the
// backup password (Argon2id) and once under the recovery key, in the key ring
// JSON. Everything here is local computation with libsodium; every function
// that fails gives an empty value. Keys and passwords pass as QByteArray and
// QString; the buffers made here are wiped once done with.
namespace BackupNuvem {

// The two key-derivation contexts (8 characters each). They belong to the
// stored format: a key ring or proof made with them opens only with them.
inline constexpr char kContextoSenha[] = "OrvBkSnh";
inline constexpr char kContextoChave[] = "OrvBkRec";

// Subkey identifiers under either context.
inline constexpr quint64 kSubchaveEmbrulho = 1;
inline constexpr quint64 kSubchaveComprovante = 2;

// The password-hashing parameters of one key ring.
struct ParametrosSenha {
    int versao = 0;
    quint64 opslimit = 0;
    quint64 memlimit = 0;
    QByteArray sal;
};

// What this program writes (opslimit 3, 256 MiB), which is also the least it
// accepts, and the most it accepts from a key ring or from the server, so that
// a derivation stays within seconds and a desktop's memory.
inline constexpr quint64 kOpsLimitMinimo = 3;
inline constexpr quint64 kMemLimitMinimo = 268435456;
inline constexpr quint64 kOpsLimitMaximo = 6;
inline constexpr quint64 kMemLimitMaximo = 1073741824;

// versao 1, opslimit 3, memlimit 268435456 and 16 fresh random bytes of salt.
ParametrosSenha novosParametros();

// The "parametros" object: "versao", "alg" ("argon2id13"), "opslimit",
// "memlimit", "sal" (Base64).
QJsonObject parametrosParaJson(const ParametrosSenha& p);

// The fields as read (a value of the wrong type, fractional, negative or out
// of range reads as 0). `aceito` says whether the parameters may be used: versao 1,
// alg "argon2id13" exactly, opslimit and memlimit whole JSON numbers within
// the limits above, a 16-byte salt.
ParametrosSenha parametrosDeJson(const QJsonObject& json, bool* aceito = nullptr);

// Whether `p` meets the acceptance rule; no key is derived from parameters
// that do not.
bool parametrosAceitos(const ParametrosSenha& p);

// The 32-byte password key (Argon2id of the UTF-8 bytes of `senha`, as
// typed), or empty when the parameters are refused or the hashing fails.
QByteArray chaveDaSenha(const QString& senha, const ParametrosSenha& p);

// Subkey `id` of the 32-byte `chave` under an 8-character context; empty on a
// key of another length or a context of another length.
QByteArray derivarSubchave(const QByteArray& chave, quint64 id, const char* contexto);

// {"nonce": Base64 of 24 random bytes, "cifra": Base64 of the secretbox of
// `chaveDados`}; an empty object when the wrap key is not 32 bytes.
QJsonObject embrulharChave(const QByteArray& chaveDados, const QByteArray& chaveEmbrulho);

// The unwrapped bytes, or empty (nonce not 24 bytes, cipher of 16 bytes or
// fewer, wrap key not 32 bytes, authentication failed).
QByteArray desembrulharChave(const QJsonObject& embrulho, const QByteArray& chaveEmbrulho);

// A new key ring with its recovery record and the keys it was made from.
struct ChaveiroNovo {
    QJsonObject chaveiro; // "formato", "parametros", "por_senha", "por_chave"
    QJsonObject recuperacao; // "parametros", "comprovante_senha", "comprovante_chave"
    QByteArray chaveDados; // 32 bytes
    QByteArray chaveRecuperacao; // 32 bytes, for the recovery sheet only
};

// Makes a key ring for `senha`; false with "Não foi possível preparar a
// criptografia (memória insuficiente?)." when the password key cannot be
// derived (nothing else is made then).
bool criarChaveiro(const QString& senha, ChaveiroNovo* novo, QString* erro = nullptr);

// Opens a key ring with the backup password (`porSenha`) or the recovery key
// text. `cb` runs before this returns: the data key and an empty message, or
// an empty key and "A senha de backup não abre este backup." / "A chave de
// recuperação não abre este backup.".
void abrirChaveiro(const QJsonObject& chaveiro, bool porSenha, const QString& segredo,
    const std::function<void(const QByteArray& chaveDados, const QString& erro)>& cb);

} // namespace BackupNuvem
