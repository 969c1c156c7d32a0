#pragma once

#include "notices/TesteAvisoDialog.h"

// What the notice test dialog needs to know of this program's notices: the
// five kinds, the sample fields, how a form becomes a notice's data (as the
// reminder engine sends them), the catalogue of the relay's WhatsApp models
// and the notice client's texts for failures and warnings.
namespace TesteAvisoOrvela {

// A fresh record, built each time the dialog opens; it reads the database
// only when a request is built (payment settings, Pix key, cancellation rule).
TesteAvisoDialog::Produto produto();

} // namespace TesteAvisoOrvela
