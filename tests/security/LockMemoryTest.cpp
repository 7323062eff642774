// What a lock leaves in the memory of the program: the process reads its own memory after the
// lock, looking for the values of the entries. Only the entry that was on screen may be left
// (in copies the toolkit made); every other value the program held has been overwritten.
#include <sodium.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTest>
#include <array>

#include "AppFixture.h"
#include "MarkerScan.h"
#include "app/Windows.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/ListBox.h"
#include "security/WinAppPassword.h"

namespace {

constexpr int EntryCount = 20;
constexpr int ShownEntry = 3;

// The columns given a marker, with the letter that tells them apart in it.
struct Column {
    const char* name;
    char tag;
};
constexpr std::array<Column, 6> Columns{{{"Username", 'U'},
                                         {"AccNum", 'A'},
                                         {"Pw", 'P'},
                                         {"URL", 'L'},
                                         {"Comment", 'C'},
                                         {"Temp", 'N'}}};

// A marker: a prefix, the column's letter, the entry's two digits and an end, put together
// only here, at run time, so that no constant of the test holds one.
constexpr qsizetype MarkerLength = 12;

class Marker {
public:
    Marker(char tag, int entry)
    {
        const char* pieces[] = {"Kq", "7v", "Wz"};
        qsizetype at = 0;
        for (const char* piece : pieces) {
            for (const char* c = piece; *c != '\0'; ++c) m_bytes[at++] = *c;
        }
        m_bytes[at++] = tag;
        m_bytes[at++] = char('0' + entry / 10);
        m_bytes[at++] = char('0' + entry % 10);
        for (const char c : {'x', 'R', '4'}) m_bytes[at++] = c;
    }
    ~Marker() { sodium_memzero(m_bytes.data(), m_bytes.size()); }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    QByteArrayView bytes() const { return {m_bytes.data(), MarkerLength}; }

private:
    std::array<char, MarkerLength> m_bytes{};
};

QByteArray markerPrefix() { return QByteArrayLiteral("Kq") + QByteArrayLiteral("7v") + "Wz"; }

class LockMemoryTest : public AppFixture {
protected:
    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore({}));
        ASSERT_NO_FATAL_FAILURE(seedMarkedEntries());
        ASSERT_TRUE(makeApp().Event_Open());
        win = Windows::Live<WinMain>();
        ASSERT_NE(win, nullptr);
        ASSERT_TRUE(app->RewriteMasterPassword(QStringLiteral("pw")));
        app->StoragesGetUpdate();
        QApplication::setActiveWindow(win);
    }

    // The entries, written straight through the engine: its own memory is wiped when freed,
    // and the marker's only other copy is wiped as soon as it is bound.
    void seedMarkedEntries()
    {
        const QByteArray path = folder.file(EntriesStore::FileName).toUtf8();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        const char* sql =
            "insert into ListTable(NuL, Name, GroupName, Username, AccNum, Pw, URL, Comment, Temp)"
            " values(2, ?, 'UnGroup', ?, ?, ?, ?, ?, ?)";
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &insert, nullptr), SQLITE_OK);
        for (int entry = 0; entry < EntryCount; ++entry) {
            const QByteArray name = "Entry " + QByteArray::number(entry);
            sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            for (size_t column = 0; column < Columns.size(); ++column) {
                const Marker marker(Columns[column].tag, entry);
                sqlite3_bind_text(insert, int(column) + 2, marker.bytes().data(), MarkerLength,
                                  SQLITE_TRANSIENT);
                m_markers[size_t(entry)][column] = m_scan.Add(marker.bytes());
            }
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    }

    // "Comment 07 (UTF-8)" for every marker found, of the entries that `only` leaves in.
    QStringList found(const std::vector<MarkerScan::Found>& scan, bool (*only)(int entry)) const
    {
        QStringList names;
        for (int entry = 0; entry < EntryCount; ++entry) {
            if (!only(entry)) continue;
            for (size_t column = 0; column < Columns.size(); ++column) {
                const MarkerScan::Found f = scan[size_t(m_markers[size_t(entry)][column])];
                if (!f.any()) continue;
                names << QStringLiteral("%1 %2 (%3)")
                             .arg(QLatin1String(Columns[column].name))
                             .arg(entry)
                             .arg(QLatin1String(f.utf8 && f.utf16 ? "UTF-8, UTF-16"
                                                : f.utf8          ? "UTF-8"
                                                                  : "UTF-16"));
            }
        }
        return names;
    }

    int markerOf(int entry, const char* column) const
    {
        for (size_t c = 0; c < Columns.size(); ++c) {
            if (QByteArrayView(Columns[c].name) == QByteArrayView(column))
                return m_markers[size_t(entry)][c];
        }
        return -1;
    }

    MarkerScan m_scan{markerPrefix(), MarkerLength};
    std::array<std::array<int, Columns.size()>, EntryCount> m_markers{};
    WinMain* win = nullptr;
};

TEST_F(LockMemoryTest, AfterALockOnlyTheEntryOnScreenMayBeLeftInMemory)
{
    ASSERT_EQ(win->lbList->ListCount(), EntryCount);
    const QRect row = win->lbList->visualRect(win->lbList->model()->index(ShownEntry, 0));
    QTest::mouseClick(win->lbList->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(win->lbList->ListIndex(), ShownEntry);

    // The scan sees what the program holds: the list's cells (UTF-8) and the editor (UTF-16).
    const std::vector<MarkerScan::Found> before = m_scan.Scan();
    for (int entry = 0; entry < EntryCount; ++entry) {
        EXPECT_TRUE(before[size_t(markerOf(entry, "Comment"))].utf8) << "comment " << entry;
        EXPECT_TRUE(before[size_t(markerOf(entry, "Temp"))].utf8) << "note " << entry;
    }
    EXPECT_TRUE(before[size_t(markerOf(ShownEntry, "Comment"))].utf16) << "in the editor";

    QTest::mouseClick(win->bbLock, Qt::LeftButton);
    ASSERT_NE(Windows::Live<WinAppPassword>(), nullptr);
    ASSERT_FALSE(win->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    const std::vector<MarkerScan::Found> after = m_scan.Scan();
    EXPECT_EQ(found(after, [](int entry) { return entry != ShownEntry; }), QStringList())
        << "values of entries that were not on screen are still in memory";
    EXPECT_TRUE(fake.messages.isEmpty());
}

}  // namespace
