#pragma once

#include <QString>

// Text rules of the patient register's fields, shared by the form's checks and
// by the way it stores what was typed.
namespace CamposPaciente {

// The key under which two nicknames count as the same: blanks trimmed and
// inner runs reduced to one, letter case folded, accents removed. Empty for a
// blank nickname, which never collides with another.
QString chaveDoApelido(const QString& apelido);

// The address the invoice is e-mailed to: an at sign that is not the first
// character, a "." after it with something in between, no blank, no final ".".
bool enderecoEmailAceito(const QString& email);

// A stored phone split into its country code and its number. A phone stored
// without a leading "+" is Brazilian ("55") and its number is the text itself.
struct Telefone {
    QString codigo;
    QString numero;
};
Telefone lerTelefone(const QString& guardado);

// The stored form of a phone outside Brazil: "+<code> <digits>", the digits
// without leading zeros; empty when no digit is left.
QString telefoneEstrangeiro(const QString& codigo, const QString& numero);

} // namespace CamposPaciente
