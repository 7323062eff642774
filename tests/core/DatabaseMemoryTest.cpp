// What the store leaves in memory: the engine's freed memory is wiped, the decrypted image is
// wiped when the store closes, and nothing of a sealed store goes to a temporary file.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <vector>

#include "SealedStores.h"
#include "TempFolder.h"
#include "core/Database.h"
#include "core/DatabaseMemory.h"
#include "core/EntriesStore.h"

namespace {

const QByteArray Marker = QByteArrayLiteral("pw-Zq7Marker");

// What the observer saw of the blocks the engine freed.
struct Seen {
    int blocks = 0;
    int holdingMarker = 0;     // before the wipe
    int notZeroAfterWipe = 0;  // after it
    size_t largeSize = 0;      // blocks at least this large are kept whole, before the wipe
    std::vector<QByteArray> large;
};
Seen g_seen;

bool allZero(const unsigned char* block, size_t size)
{
    return std::all_of(block, block + size, [](unsigned char c) { return c == 0; });
}

void observe(const unsigned char* block, size_t size, bool wiped)
{
    const QByteArrayView bytes(block, qsizetype(size));
    if (wiped) {
        if (!allZero(block, size)) ++g_seen.notZeroAfterWipe;
        return;
    }
    ++g_seen.blocks;
    if (bytes.contains(Marker)) ++g_seen.holdingMarker;
    if (g_seen.largeSize > 0 && size >= g_seen.largeSize)
        g_seen.large.push_back(bytes.toByteArray());
}

class DatabaseMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = {};
        ASSERT_TRUE(SealedStores::makeSealed(path, QStringLiteral("pw"), {QStringLiteral("a")}));
        ASSERT_TRUE(db.ConnectSealed(SealedStores::keyFor(path, QStringLiteral("pw"))));
    }
    void TearDown() override { DatabaseMemory::SetReleaseObserverForTests(nullptr); }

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
    db.Close();
    DatabaseMemory::SetReleaseObserverForTests(nullptr);
    EXPECT_GT(g_seen.holdingMarker, 0) << "blocks that held the password went through it";
    EXPECT_EQ(g_seen.notZeroAfterWipe, 0);
}

TEST_F(DatabaseMemoryTest, TheDecryptedImageIsWipedWhenTheStoreCloses)
{
    const QByteArray sealed = folder.read(EntriesStore::FileName);
    auto key = SealedStores::keyFor(path, QStringLiteral("pw"));
    ASSERT_NE(key, nullptr);
    unsigned char* clear = nullptr;
    size_t size = 0;
    ASSERT_EQ(
        StoreCipher::Open(
            sealed, *key, [](size_t n) { return static_cast<unsigned char*>(std::malloc(n)); },
            [](unsigned char* p) { std::free(p); }, &clear, &size),
        StoreCipher::Status::Ok);
    const QByteArray image(reinterpret_cast<const char*>(clear), qsizetype(size));
    std::free(clear);

    g_seen.largeSize = size;
    DatabaseMemory::SetReleaseObserverForTests(observe);
    db.Close();
    DatabaseMemory::SetReleaseObserverForTests(nullptr);
    ASSERT_FALSE(g_seen.large.empty()) << "the image's buffer was freed at close";
    for (const QByteArray& block : g_seen.large) {
        EXPECT_FALSE(block.startsWith(image)) << "the image was freed unwiped";
    }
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
