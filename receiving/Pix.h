#pragma once

#include <QString>

// What the program knows of Pix itself: the key types, the check of a typed
// key, the charge identifier and the static payment code ("copia e cola", an
// EMV BR Code text). Everything here is pure except copiaEColaDoCadastro.
namespace Pix {

// Values are stored as their codes ("cpf", "cnpj"...), never as numbers.
enum TipoChave { Cpf = 0, Cnpj = 1, Celular = 2, Email = 3, Aleatoria = 4 };

// "CPF", "CNPJ", "Celular", "E-mail", "Chave aleatória"; empty outside 0-4.
QString nomeDoTipo(int tipo);
// "cpf", "cnpj", "celular", "email", "aleatoria"; "cpf" outside 0-4.
QString codigoDoTipo(int tipo);
// Case-sensitive; any code it does not know (the empty one too) is Cpf.
TipoChave tipoDoCodigo(const QString& codigo);

// The text with everything outside the ASCII digits 0-9 removed.
QString somenteDigitos(QString texto);

// The typed key, trimmed, checked and normalised for its type (CPF: 11
// digits; CNPJ: 14 of 0-9/A-Z; Celular: "+55" and 11 digits; E-mail and
// random key in lower case). Empty when refused, with the user's message in
// *mensagem (left alone on success). Callers report an empty field themselves.
QString validarChave(int tipo, const QString& chave, QString* mensagem);

// "P" + patient id (at least 6 digits) + "M" + year (4) + month (2).
QString txid(int idPaciente, int ano, int mes);

// The name or city as a payment code carries it: accents dropped to their
// base letter, only space, 0-9, A-Z and a-z kept, white space simplified, cut
// to `maximo` characters and trimmed.
QString limparTexto(const QString& texto, int maximo);

// One EMV field: identifier, the value's length as two digits, the value.
// Empty when the value is longer than the 99 characters two digits can say.
QString campo(const QString& id, const QString& valor);

// The whole static payment code, CRC included. `chave` goes in unchanged (the
// caller normalises it); an amount of 0 or less leaves the amount out; empty
// name, city and identifier become "RECEBEDOR", "BRASIL" and "***". Empty
// when the key is too long for its field: there is then no code.
QString montarCopiaECola(const QString& chave, const QString& nome, const QString& cidade,
    qint64 valorCentavos, const QString& txid);

// The code of a charge to one patient paid into the professional's own key
// (the registration row), identified by this month. Empty for an amount of 0
// or less, no registration, no key, or a failed query.
QString copiaEColaDoCadastro(int idPaciente, qint64 valorCentavos);

} // namespace Pix
