#pragma once

#include <QString>

// The reading, checking and writing of the professional's single
// registration row (`meu_cadastro`) for the registration page, without
// widgets. Everything runs on the default connection and the GUI thread.
namespace MeuCadastroDados {

// The form as the page shows it: texts exactly as the fields hold them (the
// CPF and CEP as their input masks give them, untrimmed), the choices by their
// item data.
struct Formulario {
    QString nome;
    QString profissao; // catalogue key
    QString conselho; // typed only for "outra"
    QString registro;
    QString cpf;
    QString cep;
    QString endereco;
    QString numero;
    QString complemento;
    QString bairro;
    QString cidade;
    QString uf;
    QString telefone;
    QString celular;
    QString email;
    QString inicioUso; // "dd/MM/yyyy"
    bool avisosAutomaticos = false;
    bool vencimentoUltimoDia = false;
    QString diaVencimento;
    bool pedirConfirmacao = true;
    int confirmacaoHoras = 48;
    bool regraCancelamento = true;
    int cancelamentoHoras = 24;
    bool lembreteAtivo = false;
    int lembreteHoras = 24;
    bool avisoProfissional = false;
    QString canalAviso = QStringLiteral("email");
    int minutosBloqueio = 10;
};

// The stored row as the page loads it: the columns of the form as stored
// (the due day 10 outside 1..28, the start date "dd/MM/yyyy" or empty when
// not valid, the confirmation switch normalised); `existe` false for an
// empty table, and then only the defaults. The settings of other owners are
// not read here.
struct Registro {
    bool existe = false;
    int id = 0;
    QString idSistema;
    Formulario campos;
};

// The first row of the table; an empty table (or a failed read) gives a
// Registro with `existe` false.
Registro carregar();

// The profession, council and registration number of the first row, for a
// refresh while the professional is typing; false without a row.
bool lerProfissao(QString* profissao, QString* conselho, QString* registro);

// The field a broken rule points at.
enum class Campo { Nenhum, Nome, Conselho, Registro, Email, DiaVencimento, Celular, ConfirmacaoHoras };

// The first broken rule: its box title and text and the field to focus. An
// empty `titulo` means the form may be saved.
struct Falha {
    QString titulo;
    QString texto;
    Campo campo = Campo::Nenhum;
};
Falha validar(const Formulario& f);

// The council named in the messages: the catalogue's, or the typed one for
// "outra".
QString conselhoDe(const Formulario& f);

// A new ID Sistema: 12 characters of A-Z and 0-9 from the system's secure
// random source.
QString novoIdSistema();

// Writes the form in one transaction: the row itself (inserted when `*id` is
// 0, with a new ID Sistema, else updated keeping `idSistema`), its profession
// and council, and its confirmation switch and lock period. On success `*id`
// and `*idSistema` hold what was written; on any failure everything is rolled
// back, both are left as they were and `erro` gets the database's text.
bool gravar(const Formulario& f, int* id, QString* idSistema, QString* erro);

} // namespace MeuCadastroDados
