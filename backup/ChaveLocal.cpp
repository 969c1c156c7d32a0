/*
 * Seals and reopens the backup data key under a 32-byte local key. Both directions look for that
 * key in the secret store first and in the file second; sealing makes a new one only when both
 * come back empty, while opening never writes. The readers report a missing or unreadable key as
 * an empty array, which is what sends the caller on to the next place.
 */
#include "backup/ChaveLocal.h"

#include "app/Segredos.h"
#include "backup/ChavesBackup.h"
#include "db/ArquivosPrivados.h"
#include "server/CofreToken.h"
#include "server/CofreTokenJobs.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sodium.h>

namespace BackupNuvem {
namespace {

constexpr int kTamChave = 32;

QString entradaNoCofre()
{
    return CofreToken::entradaDaPasta(QStringLiteral("backup_chave_local"));
}

// The store's local key; `leitura` (when given) says whether the store has no
// such entry, which is the only case in which a new one may be written there.
QByteArray lerDoCofre(CofreToken::Leitura* leitura)
{
    // Set before the early return, so that an empty service name counts as a failed read and not
    // as NaoEncontrado, which would let selarChaveDados write to the store.
    if (leitura)
        *leitura = CofreToken::Leitura::Falhou;
    if (CofreToken::servico().isEmpty())
        return QByteArray();
    QString texto;
    const CofreToken::Leitura r = CofreToken::lerDoCofre(CofreToken::servico(), entradaNoCofre(), &texto);
    if (leitura)
        *leitura = r;
    if (r != CofreToken::Leitura::Encontrado)
        return QByteArray();
    QByteArray b64 = texto.toLatin1();
    Segredos::soltar(texto);
    QByteArray chave = QByteArray::fromBase64(b64);
    Segredos::soltar(b64);
    if (chave.size() != kTamChave)
        Segredos::soltar(chave);
    return chave;
}

bool gravarNoCofre(const QByteArray& chave)
{
    if (CofreToken::servico().isEmpty())
        return false;
    QByteArray b64 = chave.toBase64();
    QString texto = QString::fromLatin1(b64);
    Segredos::soltar(b64);
    const bool ok = CofreToken::gravarNoCofre(CofreToken::servico(), entradaNoCofre(), texto);
    Segredos::soltar(texto);
    return ok;
}

QByteArray lerDoArquivo()
{
    const QString caminho = arquivoChaveLocal();
    QFile f(caminho);
    if (caminho.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    // One byte more than a key is asked for, so a longer file shows up as 33 bytes and is refused
    // instead of passing as its first 32.
    QByteArray chave = f.read(kTamChave + 1);
    if (chave.size() != kTamChave)
        Segredos::soltar(chave);
    return chave;
}

// Written whole under a temporary owner-only name and renamed into place; the
// rename never replaces a file that appeared meanwhile.
bool gravarNoArquivo(const QByteArray& chave)
{
    const QString caminho = arquivoChaveLocal();
    if (caminho.isEmpty() || !ArquivosPrivados::criarPasta(QFileInfo(caminho).absolutePath()))
        return false;
    QTemporaryFile tmp(caminho + QStringLiteral(".XXXXXX"));
    if (!tmp.open())
        return false;
    // The flush brings a write error to light before the file gets its final name.
    const bool escrito = tmp.write(chave) == chave.size() && tmp.flush();
    if (!escrito || !tmp.rename(caminho)) {
        qInfo().noquote() << "[BackupNuvem] não foi possível gravar a chave local em" << caminho;
        return false;
    }
    // After the rename the object follows the file under its new name; with auto-removal left on,
    // its destructor would delete the key just stored.
    tmp.setAutoRemove(false);
    return true;
}

// The data key opened with `local` (wiped here), or empty.
QByteArray abrirCom(const QJsonObject& embrulho, QByteArray local)
{
    QByteArray chave = local.isEmpty() ? QByteArray() : desembrulharChave(embrulho, local);
    Segredos::soltar(local);
    if (chave.size() != kTamChave)
        Segredos::soltar(chave);
    return chave;
}

QByteArray novaChave()
{
    QByteArray chave(kTamChave, Qt::Uninitialized);
    randombytes_buf(chave.data(), size_t(kTamChave));
    return chave;
}

} // namespace

QString arquivoChaveLocal()
{
    const QString resumo = CofreToken::resumoDaPasta();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (resumo.isEmpty() || config.isEmpty())
        return QString();
    return config + QStringLiteral("/OrvelaKiv/chaves/backup-") + resumo;
}

QString selarChaveDados(const QByteArray& chaveDados, QString* erro)
{
    CofreToken::Leitura noCofre = CofreToken::Leitura::Falhou;
    QByteArray local = lerDoCofre(&noCofre);
    if (local.isEmpty())
        local = lerDoArquivo();
    // A store that could not be read, or whose entry is unusable, may still
    // hold the key of an earlier seal: it is never written over.
    if (local.isEmpty() && sodium_init() >= 0) {
        QByteArray nova = novaChave();
        // With NaoEncontrado the store is tried first and the file takes over if that write fails;
        // with any other result the key goes straight to the file. A key that could be kept
        // nowhere is dropped, since nothing sealed under it could be opened later.
        if ((noCofre == CofreToken::Leitura::NaoEncontrado && gravarNoCofre(nova)) || gravarNoArquivo(nova))
            local = nova;
        else
            Segredos::soltar(nova);
    }
    QJsonObject selada;
    // A data key of another length, or an empty local key, which embrulharChave refuses, leaves
    // the object empty and ends in the error below.
    if (chaveDados.size() == kTamChave)
        selada = embrulharChave(chaveDados, local);
    Segredos::soltar(local);
    if (selada.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível guardar a chave do backup neste computador.");
        return QString();
    }
    return QString::fromLatin1(QJsonDocument(selada).toJson(QJsonDocument::Compact));
}

QByteArray abrirChaveDados(const QString& selada)
{
    const QJsonObject embrulho = QJsonDocument::fromJson(selada.toUtf8()).object();
    if (embrulho.isEmpty())
        return QByteArray();
    const QByteArray chave = abrirCom(embrulho, lerDoCofre(nullptr));
    // The two places can hold different keys: if the store failed during one seal, a key was made
    // in the file while the store kept its own. The secretbox tag tells which one fits.
    return chave.isEmpty() ? abrirCom(embrulho, lerDoArquivo()) : chave;
}

} // namespace BackupNuvem
