#pragma once

#include <cstddef>

// The memory of the embedded SQL engine comes from the program's own allocator, which wipes
// every block before it gives it back: pages, rows and statements that held an entry's password
// leave nothing readable in freed memory once the store is closed.
namespace DatabaseMemory {

// Installs the allocator, once, before the engine's first use (the Database wrapper calls it,
// and the logic library calls it before main). False when the engine had been started before,
// with its default allocator.
bool Ready();

// Test hook: called for every block the engine frees, once before it is wiped (wiped false)
// and once after (wiped true). Production never sets it.
using ReleaseObserver = void (*)(const unsigned char* block, size_t size, bool wiped);
void SetReleaseObserverForTests(ReleaseObserver observer);

}  // namespace DatabaseMemory
