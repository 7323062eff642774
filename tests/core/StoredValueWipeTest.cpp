// An entry's values as a form loaded them (StoredValue, StoredEntry) are overwritten when they
// are let go of. Each case lets go of values that held markers, then reads the process's own
// memory for them: a buffer freed as it was would still hold its marker.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "MarkerScan.h"
#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/SecretText.h"
#include "core/StoredEntry.h"
#include "core/StoredValue.h"

namespace {

class StoredValueWipeTest : public ::testing::Test {
protected:
    // A row whose eight columns hold markers, written straight through the engine: its memory
    // is wiped when freed, and each marker's only other copy is wiped as soon as it is bound.
    // utf16: the marker's bytes are bound as the UTF-16 text they spell, so that they are the
    // bytes a UTF-16 store holds (and its UTF-8 form is other bytes).
    void insertMarked(const QString& path, int number,
                      std::array<int, StoredEntry::ColumnCount>& markers, bool utf16 = false)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "insert into ListTable(NuL, Name, GroupName, Username, "
                                     "AccNum, Pw, URL, Comment, Temp) values(2, ?, ?, ?, ?, ?, ?, "
                                     "?, ?)",
                                     -1, &insert, nullptr),
                  SQLITE_OK);
        for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
            const MarkerScan::Marker marker = m_scan.Add(char('A' + column), number);
            markers[size_t(column)] = marker.index();
            if (utf16) {
                sqlite3_bind_text16(insert, column + 1, marker.bytes().data(),
                                    int(MarkerScan::Length), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_text(insert, column + 1, marker.bytes().data(),
                                  int(MarkerScan::Length), SQLITE_TRANSIENT);
            }
        }
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    }

    bool inMemory(int marker) { return m_scan.Scan()[size_t(marker)].any(); }

    MarkerScan m_scan{"Wt4hRc"};
};

TEST_F(StoredValueWipeTest, AValueIsOverwrittenWhenItIsWipedOrGoes)
{
    const struct {
        const char* what;
        std::function<StoredValue(const MarkerScan::Marker&)> make;
    } makers[] = {
        {"from a list's bytes",
         [](const MarkerScan::Marker& marker) { return StoredValue::Listed(marker.bytes()); }},
    };
    int number = 0;
    for (const auto& maker : makers) {
        SCOPED_TRACE(maker.what);
        std::optional<StoredValue> value;
        int index = -1;
        {
            const MarkerScan::Marker marker = m_scan.Add('V', number++);
            index = marker.index();
            value = maker.make(marker);
        }
        ASSERT_TRUE(inMemory(index)) << "the value holds it";
        value->Wipe();
        EXPECT_EQ(value->kind(), StoredValue::Kind::Null);
        EXPECT_TRUE(value->bytes().isEmpty());
        EXPECT_FALSE(inMemory(index)) << "left in freed memory";
    }
}

// An entry read from the store: Forget overwrites the bytes of every column, and an entry that
// goes forgets itself. A copy shares the bytes: the last holder overwrites them.
TEST_F(StoredValueWipeTest, AnEntryForgetsItsValuesOverwritingThem)
{
    TempFolder folder;
    const QString path = folder.file(EntriesStore::FileName);
    constexpr int Columns = StoredEntry::ColumnCount;
    const struct {
        const char* what;
        std::function<void(std::unique_ptr<StoredEntry>&)> letGo;
    } cases[] = {
        {"Forget", [](auto& entry) { entry->Forget(); }},
        {"the entry goes", [](auto& entry) { entry.reset(); }},
        {"a copy goes first",
         [](auto& entry) {
             auto copy = std::make_unique<StoredEntry>(*entry);
             entry.reset();
             copy->Forget();
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<int, Columns> markers{};
        std::unique_ptr<StoredEntry> entry;
        {
            ASSERT_TRUE(QFile::remove(path) || !QFile::exists(path));
            Database db(path);
            ASSERT_TRUE(db.CreateDatabaseFile());
            ASSERT_TRUE(EntriesStore::EnsureTables(db));
            ASSERT_TRUE(db.Commit());
            ASSERT_NO_FATAL_FAILURE(insertMarked(path, round, markers));
            auto read = StoredEntry::Read(db, 1);
            ASSERT_TRUE(read && read->Loaded());
            entry = std::make_unique<StoredEntry>(std::move(*read));
        }  // the store closes: its memory is wiped as the engine frees it
        for (int column = 0; column < Columns; ++column) {
            ASSERT_TRUE(inMemory(markers[size_t(column)])) << "the entry holds column " << column;
        }
        c.letGo(entry);
        if (entry) {
            EXPECT_FALSE(entry->Loaded());
        }
        for (int column = 0; column < Columns; ++column) {
            EXPECT_FALSE(inMemory(markers[size_t(column)]))
                << "column " << column << " left in freed memory";
        }
        ++round;
    }
}

// In a UTF-16 store a value keeps the engine's copy of its UTF-16 bytes beside its UTF-8 text:
// that copy is overwritten as well when the entry forgets it.
TEST_F(StoredValueWipeTest, AUtf16StoresBytesAreOverwrittenToo)
{
    TempFolder folder;
    const QString path = folder.file(EntriesStore::FileName);
    std::array<int, StoredEntry::ColumnCount> markers{};
    std::unique_ptr<StoredEntry> entry;
    {
        Database db(path);
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(
            db.ForEachRow(QStringLiteral("PRAGMA encoding='UTF-16le'"), {}, [](const RowView&) {}));
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(db.Commit());
        ASSERT_NO_FATAL_FAILURE(insertMarked(path, 50, markers, true));
        auto read = StoredEntry::Read(db, 1);
        ASSERT_TRUE(read && read->Loaded());
        entry = std::make_unique<StoredEntry>(std::move(*read));
    }
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        ASSERT_TRUE(inMemory(markers[size_t(column)])) << "the entry holds column " << column;
    }
    entry->Forget();
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        EXPECT_FALSE(inMemory(markers[size_t(column)]))
            << "column " << column << " left in freed memory";
    }
}

}  // namespace
