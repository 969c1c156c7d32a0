#include "app/Memoria.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace Memoria {

void configurar()
{
#if defined(M_TRIM_THRESHOLD)
    // Free space at the top of the heap is returned only beyond this.
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

} // namespace Memoria
