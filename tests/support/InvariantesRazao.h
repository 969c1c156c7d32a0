#pragma once

#include <QStringList>

// The payment ledger's rules, checked by the tests' own SQL on the default
// connection, every amount compared in whole cents.
namespace InvariantesRazao {

// The rules that some stored row breaks, by name; empty when all hold.
QStringList violadas();

} // namespace InvariantesRazao
