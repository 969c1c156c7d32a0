#pragma once

#include <QList>
#include <QString>

// The built-in profession catalogue: the professional's profession decides the
// council, the intake forms and a few defaults of receipts and invoices.
namespace Profissoes {

// One intake-form type of a profession.
struct TipoAnamnese {
    QString chave; // stored in `anamnese.tipo`, for example "adulto"
    QString titulo; // button label, for example "Anamnese Adulto"
};

struct Profissao {
    QString chave; // "psicologia", ... stored in `meu_cadastro.profissao`
    QString nome; // display name
    QString conselho; // council abbreviation, empty for "outra"
    QString exemploRegistro; // placeholder of the registration field
    QList<TipoAnamnese> anamneses;
    QString ocupacao; // default occupation code for the tax receipts (may be empty)
    QString descricaoServico; // description of a service when none was typed
    QString unidadeSingular; // word for one appointment
    QString unidadePlural; // word for several
    QString codigoServico; // national service tax code, empty when there is no default
};

// The catalogue, in the order psychology, physiotherapy, occupational
// therapy, nutrition, speech therapy, other.
const QList<Profissao>& todas();

// The entry whose key equals `chave` exactly; an unknown or empty key gives
// the first entry. Never fails.
const Profissao& porChave(const QString& chave);

// The entry of the professional's profession, read from the registration;
// no registration, an empty or an unknown key give the first entry. Never
// fails.
const Profissao& atual();

// The council abbreviation to show: the current profession's, else the one
// typed in the registration (trimmed), else "registro".
QString conselhoAtual();

} // namespace Profissoes
