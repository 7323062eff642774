// What the store leaves in memory: the engine's freed memory is wiped, the decrypted image is
// wiped when the store closes, and nothing of a sealed store goes to a temporary file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "SealedStores.h"
#include "TempFolder.h"
#include "core/Database.h"
#include "core/DatabaseMemory.h"
#include "core/EntriesStore.h"

namespace {

// Plain ASCII, so the text has the same bytes here as in the UTF-8 form the engine works with.
const QByteArray Marker = QByteArrayLiteral("pw-Zq7Marker");

// What the observer saw of the blocks the engine freed, as the engine left them.
struct Seen {
    int holdingMarker = 0;
    size_t largeSize = 0;  // blocks at least this large are kept whole
    std::vector<QByteArray> large;
};
Seen g_seen;

// Gets each block before it is wiped. Large blocks are copied in full because the memory itself is
// gone soon after; a largeSize of 0 turns this off.
void observe(const unsigned char* block, size_t size)
{
    const QByteArrayView bytes(block, qsizetype(size));
    if (bytes.contains(Marker)) ++g_seen.holdingMarker;
    if (g_seen.largeSize > 0 && size >= g_seen.largeSize)
        g_seen.large.push_back(bytes.toByteArray());
}

// The heap under the allocator, as a test sees it: every block given back, with whether its
// bytes were all zero when they reached the heap. It knows nothing of how the allocator wipes.
struct GivenBack {
    // Kept as a number because the block is freed by the time a test looks at it, so the address
    // may be compared but not read.
    uintptr_t start;
    size_t size;
    bool zero;
    // The end is not part of the block: one of 80 bytes at 1000 holds 1000 to 1079. Tests search
    // this way because the engine's pointer need not be the very start of the heap's block.
    bool contains(const void* at) const
    {
        const auto address = reinterpret_cast<uintptr_t>(at);
        return address >= start && address < start + size;
    }
};
std::mutex g_heapLock;
std::vector<GivenBack> g_givenBack;

void* take(size_t bytes) { return std::malloc(bytes); }

// The bytes must be examined before free(), since reading them afterwards is undefined. The record
// itself grows on the ordinary C++ heap and so does not come back through this function.
void giveBack(void* block, size_t bytes)
{
    const auto* data = static_cast<const unsigned char*>(block);
    const bool zero = std::all_of(data, data + bytes, [](unsigned char c) { return c == 0; });
    {
        const std::lock_guard<std::mutex> hold(g_heapLock);
        g_givenBack.push_back({reinterpret_cast<uintptr_t>(block), bytes, zero});
    }
    std::free(block);
}

constexpr DatabaseMemory::SystemHeap RecordingHeap{take, giveBack};

// Hands out a copy, so a test can search it without the lock while further blocks are being
// recorded.
std::vector<GivenBack> givenBack()
{
    const std::lock_guard<std::mutex> hold(g_heapLock);
    return g_givenBack;
}

void forgetGivenBack()
{
    const std::lock_guard<std::mutex> hold(g_heapLock);
    g_givenBack.clear();
}

class DatabaseMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = {};
        forgetGivenBack();
        // Set before the store is made and opened, so the blocks it takes are recorded when they
        // come back.
        DatabaseMemory::SetSystemHeapForTests(&RecordingHeap);
        ASSERT_TRUE(SealedStores::makeSealed(path, QStringLiteral("pw"), {QStringLiteral("a")}));
        ASSERT_TRUE(db.ConnectSealed(SealedStores::keyFor(path, QStringLiteral("pw"))));
    }
    void TearDown() override
    {
        // Both hooks belong to the whole process and would otherwise carry over into the next
        // test.
        DatabaseMemory::SetReleaseObserverForTests(nullptr);
        DatabaseMemory::SetSystemHeapForTests(nullptr);
    }

    // The order matters, as members are initialized from the top: path needs folder, and db needs
    // path.
    TempFolder folder;
    QString path = folder.file(EntriesStore::FileName);
    Database db{path};
};

TEST_F(DatabaseMemoryTest, TheEngineRunsOnTheProgramsAllocatorFromTheStart)
{
    EXPECT_TRUE(DatabaseMemory::Ready()) << "the engine was started before its allocator was set";
}

TEST_F(DatabaseMemoryTest, MemoryTheEngineFreesIsWipedBeforeItIsGivenBack)
{
    DatabaseMemory::SetReleaseObserverForTests(observe);
    ASSERT_TRUE(
        db.SQLExecute(QStringLiteral("update ListTable set Pw=?"), {QString::fromLatin1(Marker)}));
    ASSERT_TRUE(db.Commit());
    auto rs = db.SQLSelect(QStringLiteral("select Pw from ListTable"));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Field(QStringLiteral("Pw")), QString::fromLatin1(Marker));
    // Closes while the observer is still set, so that the blocks freed at close are counted too.
    db.Close();
    DatabaseMemory::SetReleaseObserverForTests(nullptr);
    // Without this the check below could pass for nothing: it proves little unless the password
    // really was in freed blocks.
    EXPECT_GT(g_seen.holdingMarker, 0) << "blocks that held the password were freed";
    const std::vector<GivenBack> blocks = givenBack();
    EXPECT_FALSE(blocks.empty());
    const auto unwiped =
        std::find_if(blocks.begin(), blocks.end(), [](const GivenBack& b) { return !b.zero; });
    EXPECT_TRUE(unwiped == blocks.end()) << "a block reached the heap unwiped";
}

// The engine grows and shrinks its blocks (a sealed store's image grows with every page). A
// block that moves must not leave its old copy on the heap unwiped, nor may one cut short in
// place leave its tail behind.
TEST_F(DatabaseMemoryTest, ABlockTheEngineResizesLeavesNoOldCopyOnTheHeap)
{
    // Three ways a resize can go: from 64 bytes to 1048576, from 4000 to 4100, where a heap could
    // extend in place, and from 65536 down to 64.
    const struct {
        const char* what;
        int from, to;
    } resizes[] = {
        {"grown far beyond its size", 64, 1 << 20},
        {"grown a little", 4000, 4100},
        {"cut short", 1 << 16, 64},
    };
    for (const auto& resize : resizes) {
        SCOPED_TRACE(resize.what);
        auto* block = static_cast<char*>(sqlite3_malloc(resize.from));
        ASSERT_NE(block, nullptr);
        // Repeats the marker over the whole block. None of its bytes is zero, so any part left
        // unwiped makes the block count as not zero.
        for (int at = 0; at < resize.from; ++at) block[at] = Marker[at % Marker.size()];
        // The bytes that must survive, at most the smaller size: 64 for the cut from 65536. They
        // are copied now because the old pointer is invalid after the resize.
        const QByteArray kept(block, std::min(resize.from, resize.to));
        // An earlier block may have had the same address, so older records must go before the
        // search by address.
        forgetGivenBack();
        auto* resized = static_cast<char*>(sqlite3_realloc(block, resize.to));
        ASSERT_NE(resized, nullptr);
        EXPECT_EQ(QByteArrayView(resized, kept.size()), kept) << "the bytes came along";
        const std::vector<GivenBack> blocks = givenBack();
        const auto old = std::find_if(blocks.begin(), blocks.end(),
                                      [block](const GivenBack& b) { return b.contains(block); });
        if (old == blocks.end()) {
            ADD_FAILURE() << "the old block never reached the heap through the allocator";
        } else {
            EXPECT_TRUE(old->zero) << "the old copy reached the heap unwiped";
            // The full old size must come back: after the cut to 64 bytes, the other 65472 have to
            // be wiped as well.
            EXPECT_GE(old->size, size_t(resize.from));
        }
        sqlite3_free(resized);
    }
}

TEST_F(DatabaseMemoryTest, TheDecryptedImageIsWipedWhenTheStoreCloses)
{
    const QByteArray sealed = folder.read(EntriesStore::FileName);
    auto key = SealedStores::keyFor(path, QStringLiteral("pw"));
    ASSERT_NE(key, nullptr);
    unsigned char* clear = nullptr;
    size_t size = 0;
    // Decrypts the file a second time, apart from db, to learn what the clear image looks like and
    // how long it is. The buffer comes from the malloc callback and is freed here once copied.
    ASSERT_EQ(
        StoreCipher::Open(
            sealed, *key, [](size_t n) { return static_cast<unsigned char*>(std::malloc(n)); },
            [](unsigned char* p) { std::free(p); }, &clear, &size),
        StoreCipher::Status::Ok);
    const QByteArray image(reinterpret_cast<const char*>(clear), qsizetype(size));
    std::free(clear);

    // Only blocks that could hold the whole image are kept.
    g_seen.largeSize = size;
    DatabaseMemory::SetReleaseObserverForTests(observe);
    db.Close();
    DatabaseMemory::SetReleaseObserverForTests(nullptr);
    ASSERT_FALSE(g_seen.large.empty()) << "the image's buffer was freed at close";
    // The observer runs ahead of the allocator's wipe, so an image seen here means that closing
    // the store did not clear it itself.
    for (const QByteArray& block : g_seen.large) {
        EXPECT_FALSE(block.startsWith(image)) << "the image was freed unwiped";
    }
    // The engine's buffer may be longer than the image, so only its first size bytes are compared
    // with zeros.
    EXPECT_TRUE(std::any_of(g_seen.large.begin(), g_seen.large.end(), [&](const QByteArray& b) {
        return b.left(qsizetype(size)) == QByteArray(qsizetype(size), '\0');
    })) << "the image was wiped in place before the engine freed it";
}

TEST_F(DatabaseMemoryTest, ASealedStoreKeepsItsJournalAndTemporaryTablesInMemory)
{
    auto pragma = [&](const char* name) {
        auto rs = db.SQLSelect(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
        return rs ? rs->Field(QLatin1String(name)) : QStringLiteral("failed");
    };
    EXPECT_EQ(pragma("temp_store"), QStringLiteral("2")) << "2 is MEMORY";
    EXPECT_EQ(pragma("journal_mode"), QStringLiteral("memory"));
}

}  // namespace
