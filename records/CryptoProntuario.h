#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

// The process-wide holder of the clinical-record key. The record password is
// separate from the program login and cannot be recovered: the key is derived
// from it on unlock and lives only in a locked-memory buffer, wiped on
// `travar`, on the auto-lock and at exit. Record texts and files are sealed as
// a 24-byte nonce followed by the authenticated ciphertext.
//
// Every function that can fail returns false (or empty bytes) and, when `erro`
// is not null, writes a Portuguese text fit for a message box. Nothing of the
// password or the key is ever logged.
class CryptoProntuario : public QObject {
    Q_OBJECT
public:
    // The one record cipher, created on first use; needs the database open
    // (it makes sure the settings row exists and reads the auto-lock time).
    static CryptoProntuario& instancia();

    ~CryptoProntuario() override;

    // Installs the cipher as event filter of `alvo` (the application), so that
    // mouse and keyboard activity postpones the auto-lock. Null is ignored.
    void instalarFiltroAtividade(QObject* alvo);

    // Wipes the key, stops the auto-lock timer and emits `travado`; does
    // nothing when already locked.
    void travar();

    bool estaDesbloqueado() const { return m_desbloqueado; }

    // Whether a record password was ever created on this database.
    bool temSenha() const;

    // The fewest characters a new record password may have. Passwords
    // created before this rule keep opening the record.
    static constexpr int kMinimoSenha = 8;

    // Creates the first record password and leaves the record unlocked
    // (`desbloqueado` is emitted). Refused when a password already exists or
    // the text is shorter than `kMinimoSenha`.
    bool criarSenha(const QString& senha, QString* erro = nullptr);

    // Checks the password and, when right, derives the key and unlocks.
    bool desbloquear(const QString& senha, QString* erro = nullptr);

    // Whether `senha` is the record password; changes nothing.
    bool conferirSenha(const QString& senha, QString* erro = nullptr) const;

    // Replaces the password: every enciphered record entry, intake form and
    // record attachment is re-enciphered under the new key, together with the
    // new salt and verifier, in one transaction. On any failure nothing
    // changes. The new password needs `kMinimoSenha` characters; the current
    // one is only checked. The locked or unlocked state is kept (with the new
    // key).
    bool trocarSenha(const QString& atual, const QString& nova, QString* erro = nullptr);

    // Seals bytes (a file) or a text under the record key; empty on failure
    // (a sealed value is never empty). Needs the record unlocked.
    QByteArray cifrar(const QByteArray& claro, QString* erro = nullptr) const;
    QByteArray cifrarTexto(const QString& texto, QString* erro = nullptr) const;

    // Opens a sealed value; false for a locked record or data that is
    // truncated, altered or sealed under another key.
    bool decifrar(const QByteArray& selado, QByteArray* claro, QString* erro = nullptr) const;
    bool decifrarTexto(const QByteArray& selado, QString* texto, QString* erro = nullptr) const;

    // The auto-lock period in milliseconds (from `prontuario_timeout_min`).
    int intervaloTravamento() const { return m_timer.interval(); }
    // For tests: a short auto-lock period.
    void definirIntervaloTravamento(int ms) { m_timer.setInterval(ms); }

Q_SIGNALS:
    void desbloqueado();
    void travado();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    CryptoProntuario();
    void abrirCom(const unsigned char* chave);

    QTimer m_timer;
    unsigned char* m_chave = nullptr; // 32 bytes, sodium_malloc'd
    bool m_sodiumOk = false;
    bool m_desbloqueado = false;
};
