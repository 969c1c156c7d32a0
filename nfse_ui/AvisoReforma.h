#pragma once

class QWidget;

namespace Nfse {

// Once the IBS/CBS fields of the tax reform are due (see
// Config::precisaAvisoReforma), tells the professional over `pai` and offers
// to store the values a psychology practice uses; "Não perguntar mais" only
// stops the notice. Shows nothing when it is not due.
void avisoReforma2027(QWidget* pai);

} // namespace Nfse
