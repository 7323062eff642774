#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/FreedMemory.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerAllocator = true;
#else
constexpr bool SanitizerAllocator = false;
#endif
#else
constexpr bool SanitizerAllocator = false;
#endif

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// What the lock frees lies between blocks still in use: the C library keeps those pages (with
// whatever they held) until they are handed back.
TEST(FreedMemoryTest, FreedPagesBetweenBlocksInUseGoBackToTheSystem)
{
    if (SanitizerAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
    constexpr std::size_t Block = 32 * 1024;  // below every mmap threshold: on the heap
    constexpr int Blocks = 1024;              // 32 MiB, half of it freed
    std::vector<char*> blocks;
    for (int i = 0; i < Blocks; ++i) {
        auto* block = static_cast<char*>(std::malloc(Block));
        ASSERT_NE(block, nullptr);
        std::memset(block, 'x', Block);
        blocks.push_back(block);
    }
    for (std::size_t i = 0; i < blocks.size(); i += 2) std::free(blocks[i]);
    const long freed = residentKiB();

    FreedMemory::GiveBack();
    const long givenBack = freed - residentKiB();
    for (std::size_t i = 1; i < blocks.size(); i += 2) std::free(blocks[i]);
    // Each freed block's whole pages: 7 of its 8.
    EXPECT_GT(givenBack, 12 * 1024) << "KiB handed back of 16 MiB freed";
}

}  // namespace
