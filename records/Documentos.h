#pragma once

#include <QString>

// File helpers of the patient documents, shared by every feature that opens
// or stores files.
namespace Documentos {

// The system temporary folder + "/orvelakiv-documentos", where files being
// opened with the default program are written.
QString pastaTemporaria();

// Removes the temporary documents folder with everything in it. A missing
// folder is not an error; nothing is reported.
void limparPastaTemporaria();

} // namespace Documentos
