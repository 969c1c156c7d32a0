#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The tests' own opening of what the backup writes, against libsodium's and
// zlib's C APIs, independent of the program's code: key rings, proofs and
// backup files.
namespace AbridorBackupTeste {

// Argon2id of `senha` with the "parametros" object's salt, opslimit and
// memlimit; empty on failure.
QByteArray chaveDaSenha(const QString& senha, const QJsonObject& parametros);

// Subkey `id` of a 32-byte key under an 8-character context; empty on failure.
QByteArray subchave(const QByteArray& chave, quint64 id, const char* contexto);

// The 32 bytes wrapped in {"nonce", "cifra"} under `chave`; empty when it does not open.
QByteArray abrirEmbrulho(const QJsonObject& embrulho, const QByteArray& chave);

// One sealed piece of a backup file as read.
struct Pedaco {
    QByteArray claro;
    unsigned char tag = 0;
    int tamanho = 0;
};

// Magic, header, then every piece opened with its tag kept. False at the
// first piece that does not open.
bool abrirArquivo(const QByteArray& arquivo, const QByteArray& chave, QList<Pedaco>* pedacos);

// zlib's own inflate of a stream after Qt's 4-byte big-endian size.
QByteArray inflar(const QByteArray& fluxo);

// The database a whole backup file holds (opened, joined, inflated), or
// empty when any step fails or the last piece is not final.
QByteArray conteudoDoArquivo(const QByteArray& arquivo, const QByteArray& chave);

} // namespace AbridorBackupTeste
