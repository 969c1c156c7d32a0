#pragma once

namespace Nfse {

// Creates `nfse_config` and `nfse_notas` when missing, adds the columns that
// older files lack (a column that is already there is expected to fail and is
// ignored), the index `idx_nfse_notas_comp` and configuration row 1. Runs its
// statements once per database connection: once a run left both tables and
// row 1 in place with no unexpected failure, later calls return at once; a run
// that could not finish (a locked or read-only file) is tried again at the
// next call. Reports nothing.
void garantirTabelas();

} // namespace Nfse
