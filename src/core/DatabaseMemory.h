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

// Test hook: called for every block the engine frees, as the engine left it, before the
// allocator wipes it. Production never sets it.
using ReleaseObserver = void (*)(const unsigned char* block, size_t size);
void SetReleaseObserverForTests(ReleaseObserver observer);

// The heap under the allocator: blocks are taken from it and given back to it whole, with the
// size they were taken with. The program uses malloc and free. A test puts in its own, which
// sees every byte that reaches the heap again; it must take with malloc and give back with
// free, since blocks taken before it came in are given back to it and the other way round.
struct SystemHeap {
    void* (*take)(size_t bytes);
    void (*giveBack)(void* block, size_t bytes);
};
// nullptr: malloc and free again.
void SetSystemHeapForTests(const SystemHeap* heap);

}  // namespace DatabaseMemory
