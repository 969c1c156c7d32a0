#pragma once

#include <QString>

// The program login of this computer: one login and the Argon2id hash of its
// password in row 1 of `cfg_seguranca`; the password itself is never stored
// and nothing here talks to the server. The login screen, the inactivity lock
// and the password reset all go through these rules. GUI thread, default
// connection; failures are false plus a Portuguese text in `erro` (when not
// null).
namespace AuthSistema {

// Makes sure the single security row exists.
void garantirLinha();

// Whether a login exists: row 1 holds both a login and a password hash.
bool temLogin();

// The stored login; empty when there is none or it cannot be read.
QString loginAtual();

// Stores `login` (trimmed) and a fresh hash of `senha` (as typed, never
// trimmed) in one statement: on any failure the previous pair stays.
bool definirLoginSenha(const QString& login, const QString& senha, QString* erro = nullptr);

// Whether the pair matches the stored one. The login is compared trimmed and
// case-sensitive; a wrong login and a wrong password give the same text.
bool verificar(const QString& login, const QString& senha, QString* erro = nullptr);

// The inactivity period of the lock in minutes, from the professional's
// register: 10 when unset, otherwise clamped to 1..120.
int minutosInatividade();

// Hands the access module (lock and password reset) this program's texts and
// callbacks. Run once at start-up, before the login.
void configurarModuloAcesso();

} // namespace AuthSistema
