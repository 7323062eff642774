#pragma once

// The C library keeps memory the program freed, for its next allocations: after large blocks
// (a sealed store's image, a list of 100,000 rows) that can be tens of megabytes, and the pages
// still hold what was freed in them unless it was overwritten.
namespace FreedMemory {

// Returns every whole free page to the system (its contents are gone with it).
void GiveBack();

}  // namespace FreedMemory
