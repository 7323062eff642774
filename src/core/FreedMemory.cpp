#include "core/FreedMemory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void GiveBack()
{
#if defined(__GLIBC__)
    // Trims the top of every arena and hands the free pages inside them back (MADV_DONTNEED).
    malloc_trim(0);
#endif
}

}  // namespace FreedMemory
