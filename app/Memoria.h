#pragma once

// How the process keeps the memory it frees.
namespace Memoria {

// Keeps up to a few megabytes of freed heap in the process instead of handing
// it back to the system at once. The periodic passes (the phone copy every
// minute, the syncs) build and free a few hundred kilobytes each time; memory
// handed back is taken again on the next pass page by page, each page
// zero-filled by the system, which cost the phone copy about a sixth of its
// time. Called once at start, before the application object.
void configurar();

} // namespace Memoria
