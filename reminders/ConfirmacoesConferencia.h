#pragma once

// Inside the confirmation answers: the sync tells the conference times that
// the server answered a page. Not for other parts.
namespace Confirmacoes::detalhe {

// The server answered a page with 200 now.
void anotarConferencia();

} // namespace Confirmacoes::detalhe
