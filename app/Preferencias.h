#pragma once

class QSettings;

// The settings store of the program (organisation and application
// "OrvelaKiv"): interface state and a few local choices. Configuration of the
// practice lives in the database, not here.
namespace Preferencias {

QSettings& loja();

} // namespace Preferencias
