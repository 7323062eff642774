// A row of cells holds entry values: what it leaves in freed memory. Each case lets go of a
// buffer that held a value, then reads the process's own memory for it; nothing takes from the
// heap in between, so a buffer freed unwiped would still hold the value.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "MarkerScan.h"
#include "QtPrinters.h"
#include "core/PackedCells.h"
#include "core/SecretText.h"

namespace {

class PackedCellsTest : public ::testing::Test {
protected:
    // A row of a few short cells and the value, made without any other copy of it.
    std::unique_ptr<PackedCells> rowHolding(int number)
    {
        auto row = std::make_unique<PackedCells>();
        row->Reserve(64, 4);
        row->Append(QByteArrayView("name"));
        const MarkerScan::Marker value = m_scan.Add('V', number);
        row->Append(value.bytes());
        return row;
    }

    bool inMemory(int marker) { return m_scan.Scan()[size_t(marker)].any(); }

    MarkerScan m_scan{"Jd5sTq"};
};

TEST_F(PackedCellsTest, ABufferThatHeldAValueIsOverwrittenBeforeItIsFreed)
{
    const struct {
        const char* what;
        std::function<void(std::unique_ptr<PackedCells>&)> letGo;
    } cases[] = {
        {"the row goes", [](auto& row) { row.reset(); }},
        {"another row is moved in", [](auto& row) { *row = PackedCells{QStringLiteral("b")}; }},
        {"another row is copied in",
         [](auto& row) {
             const PackedCells other{QStringLiteral("b")};
             *row = other;
         }},
        {"another cell is set", [](auto& row) { row->Set(0, QStringLiteral("renamed")); }},
        {"the row grows past its buffer",
         [](auto& row) { row->Append(QByteArrayView(QByteArray(4096, 'x'))); }},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PackedCells> row = rowHolding(number);
        ASSERT_TRUE(inMemory(number)) << "the scan finds the value while the row holds it";
        c.letGo(row);
        // A row that still holds the value goes too, overwriting its own buffer (the first case):
        // a copy still found is the one the step let go of.
        row.reset();
        EXPECT_FALSE(inMemory(number)) << "left in freed memory";
        ++number;
    }
}

// A text put into a row (a saved entry's row made from its texts, a cell set anew) is converted
// to UTF-8 on the way in: that conversion leaves no copy behind.
TEST_F(PackedCellsTest, TextsPutIntoARowLeaveNoConversionBehind)
{
    const struct {
        const char* what;
        std::function<std::unique_ptr<PackedCells>(const QString&)> make;
    } cases[] = {
        {"made from texts",
         [](const QString& text) {
             return std::make_unique<PackedCells>(QStringList{QStringLiteral("name"), text});
         }},
        {"a cell set",
         [](const QString& text) {
             auto row = std::make_unique<PackedCells>(
                 QStringList{QStringLiteral("name"), QStringLiteral("old")});
             row->Set(1, text);
             return row;
         }},
        {"a text appended",
         [](const QString& text) {
             auto row = std::make_unique<PackedCells>();
             row->Append(text);
             return row;
         }},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = m_scan.Add('V', number).text();
        std::unique_ptr<PackedCells> row = c.make(text);
        SecretText::Wipe(text);
        ASSERT_TRUE(inMemory(number)) << "the row holds it";
        row.reset();
        EXPECT_FALSE(inMemory(number)) << "left in freed memory";
        ++number;
    }
}

// A copy shares the buffer: the first copy to go leaves the value to the other, the last one
// overwrites it.
TEST_F(PackedCellsTest, ASharedBufferIsOverwrittenByTheLastCopyToGo)
{
    std::unique_ptr<PackedCells> row = rowHolding(0);
    auto copy = std::make_unique<PackedCells>(*row);
    row.reset();
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->Bytes(1).size(), MarkerScan::Length);
    EXPECT_TRUE(inMemory(0)) << "the copy still holds it";
    copy.reset();
    EXPECT_FALSE(inMemory(0));
}

// A row of more cells than it keeps inline (an entry row with the name as stored) replaces
// another such row, and is replaced by a short one: the cells are the new row's, and nothing is
// lost on the way (the sanitizer build finds a buffer dropped without being freed).
TEST(PackedCellsRows, LongRowsReplaceOneAnother)
{
    const auto row = [](const QString& tag, int cells) {
        QStringList texts;
        for (int cell = 0; cell < cells; ++cell) texts << tag + QString::number(cell);
        return PackedCells(texts);
    };
    PackedCells kept = row(QStringLiteral("a"), 12);
    kept = row(QStringLiteral("b"), 10);
    EXPECT_EQ(kept.ToList(), row(QStringLiteral("b"), 10).ToList());
    kept = row(QStringLiteral("c"), 2);
    EXPECT_EQ(kept.ToList(), (QStringList{"c0", "c1"}));
    kept.Set(9, QStringLiteral("far"));
    kept.Set(10, QStringLiteral("farther"));
    EXPECT_EQ(kept.Count(), 11);
    EXPECT_EQ(kept.At(10), QStringLiteral("farther"));
}

}  // namespace
