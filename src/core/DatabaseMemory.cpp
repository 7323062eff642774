#include "core/DatabaseMemory.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace DatabaseMemory {
namespace {

// Each block starts with its size, so it can be wiped whole when freed. Sixteen bytes keep the
// engine's part as aligned as malloc's own.
constexpr size_t Header = 16;

std::atomic<ReleaseObserver> g_observer{nullptr};

void* takeFromMalloc(size_t bytes) { return std::malloc(bytes); }
void giveBackToFree(void* block, size_t /*bytes*/) { std::free(block); }
constexpr SystemHeap Malloc{takeFromMalloc, giveBackToFree};
std::atomic<const SystemHeap*> g_heap{&Malloc};

unsigned char* headOf(void* block) { return static_cast<unsigned char*>(block) - Header; }

size_t sizeOf(void* block)
{
    size_t size = 0;
    std::memcpy(&size, headOf(block), sizeof size);
    return size;
}

void* allocate(int bytes)
{
    const size_t size = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    auto* head = static_cast<unsigned char*>(g_heap.load()->take(Header + size));
    if (head == nullptr) return nullptr;
    std::memcpy(head, &size, sizeof size);
    return head + Header;
}

void release(void* block)
{
    if (block == nullptr) return;
    const size_t size = sizeOf(block);
    const ReleaseObserver observer = g_observer.load(std::memory_order_relaxed);
    if (observer != nullptr) observer(static_cast<const unsigned char*>(block), size);
    sodium_memzero(headOf(block), Header + size);
    g_heap.load()->giveBack(headOf(block), Header + size);
}

// Never realloc: it may move the block and leave the old copy unwiped.
void* reallocate(void* block, int bytes)
{
    void* moved = allocate(bytes);
    if (moved == nullptr) return nullptr;
    const size_t size = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    if (block != nullptr) {
        std::memcpy(moved, block, std::min(size, sizeOf(block)));
        release(block);
    }
    return moved;
}

int size(void* block) { return block == nullptr ? 0 : static_cast<int>(sizeOf(block)); }

int roundUp(int bytes) { return (bytes + 7) & ~7; }

int start(void*) { return SQLITE_OK; }

void stop(void*) {}

}  // namespace

bool Ready()
{
    static const bool ready = [] {
        // sodium_memzero needs no sodium_init: the generator choice stays with SodiumReady().
        static const sqlite3_mem_methods methods = {allocate, release, reallocate, size,
                                                    roundUp,  start,   stop,       nullptr};
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK &&
               sqlite3_initialize() == SQLITE_OK;
    }();
    return ready;
}

void SetReleaseObserverForTests(ReleaseObserver observer) { g_observer = observer; }

void SetSystemHeapForTests(const SystemHeap* heap) { g_heap = heap != nullptr ? heap : &Malloc; }

}  // namespace DatabaseMemory
