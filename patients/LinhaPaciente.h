#pragma once

#include <QString>

// One patient as the patient list shows it: the register fields the table and
// its ordering read, with the money figures of the row.
struct LinhaPaciente {
    int id = 0;
    QString estado;
    QString apelido;
    QString nome;
    QString telefone;
    QString celular;
    QString dataNascimento; // "yyyy-MM-dd", or whatever was stored
    double debito = 0; // reais, rounded to cents
    double credito = 0; // reais
};
