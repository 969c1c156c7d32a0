#pragma once

#include <QString>

#include <functional>

// The server token lives in the desktop's secret store, one entry per data
// folder. The database column is only a fallback when the store cannot be
// used, and the hand-over slot through which a newly obtained token reaches
// the store. The vault knows neither the database nor the server: the host
// gives it the two database callbacks. Everything runs on the GUI thread; a
// secret-store job is waited for in a local event loop (at most 60 s).
namespace CofreToken {

using LerBanco = std::function<QString()>;
// An empty (null) text clears the database copy.
using GravarBanco = std::function<void(const QString&)>;

// Configures the vault once (service "Dolvek - " + `nome`, entry key from the
// data folder's canonical path) and forgets any cached token.
void iniciar(const QString& nome, const QString& pastaDados, LerBanco lerBanco, GravarBanco gravarBanco);

// The token, empty when there is none. The first read after iniciar or
// esquecerCache moves a database copy into the secret store (clearing the
// copy once the store holds it) or else reads the store; later reads are
// answered from memory. Empty while the vault is not configured.
QString token();

// The next token() decides again where the token lives.
void esquecerCache();

// Stores a new token (trimmed); an empty one deletes it everywhere. When the
// secret store refuses it, it is kept in the database copy instead.
void definirToken(const QString& token);

// Where the token is kept, in words for the user.
QString descricaoArmazenamento();

// "Dolvek - " followed by `nome`.
QString nomeServico(const QString& nome);

// The secret-store service and the key of an entry of this data folder as
// configured by iniciar: `nome` + "@" + the first 16 hexadecimal digits of the
// SHA-256 of the folder's canonical path (its cleaned absolute path while it
// does not exist). The token's entry is entradaDaPasta("token_api"); other
// secrets of the same data folder sit beside it under names of their own.
// Both are empty while the vault is not configured.
QString servico();
QString entradaDaPasta(const QString& nome);

// The first 16 hexadecimal digits that name the configured data folder in
// its entries (empty while the vault is not configured).
QString resumoDaPasta();

// How long one secret-store job may take before it counts as failed (60 s).
// Tests shorten it.
void definirPrazoJobMs(int ms);
int prazoJobMs();

} // namespace CofreToken
