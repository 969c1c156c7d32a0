#pragma once

#include "nfse/NfseResumo.h"

#include <QString>

namespace Nfse {

// How limparTexto counts its maximum length. The national service counts
// some fields in UTF-8 bytes (where an accented letter takes two), others in
// characters; a text cut for a byte limit must pass that limit's check.
enum class Medida { Caracteres, BytesUtf8 };

// The service description of one patient's month: the template with
// "{atendimentos}", "{mes_ano}", "{quantidade}", "{dias}", "{paciente}",
// "{profissional}", "{cpf_profissional}" and "{crp}" filled (any other text
// in braces stays), then cleaned for the national service and cut to 2000
// UTF-8 bytes. The registration is read only when the template asks for the
// professional's data; without it those three come out empty.
QString descricaoServico(const QString& modelo, const ResumoMes& linha, int ano, int mes);

// Makes a text fit for the national service: typographic dashes, quotes,
// ellipsis, bullet and no-break space become plain ones, line ends become line
// feeds, white space is simplified (per line with `manterLinhas`, else the
// whole text becomes one line), characters beyond Latin-1 become "?", and the
// text is cut to `maximo` units of `medida` on a character boundary and
// trimmed.
QString limparTexto(const QString& texto, bool manterLinhas, int maximo, Medida medida = Medida::Caracteres);

} // namespace Nfse
