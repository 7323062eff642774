// What the program leaves in its memory of the entries: the process reads its own memory for
// their values. After a lock only the entry that was on screen may be left (in copies the
// toolkit made); every other value the program held has been overwritten.
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "MarkerScan.h"
#include "TempFolder.h"
#include "app/Windows.h"
#include "core/SecretText.h"
#include "core/StoredEntry.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"
#include "export/WinExport.h"
#include "generator/QuickGenerator.h"
#include "generator/WinPwGen.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/ListBox.h"
#include "security/EntriesLock.h"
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

// A store opened straight through the engine, to seed markers without a copy of the program's;
// nullptr when it cannot be opened.
sqlite3* openStraight(const QString& file)
{
    sqlite3* db = nullptr;
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        return db;
    }
    sqlite3_close(db);
    return nullptr;
}

// Opens the program over its stores, sets the master password "pw" and activates the main
// window; nullptr when a step fails.
WinMain* openSealed(App& app)
{
    if (!app.Event_Open()) return nullptr;
    WinMain* win = Windows::Live<WinMain>();
    if (win == nullptr || !app.RewriteMasterPassword(QStringLiteral("pw"))) return nullptr;
    app.StoragesGetUpdate();
    QApplication::setActiveWindow(win);
    return win;
}

// Where a text the program holds lies, and what it holds there: asked again later at that very
// place, whatever became of the text. The test keeps the characters with every bit inverted,
// so that a scan of the memory never meets its copy.
// Given the text's holder, a new value the holder got in the old one's very place overwrote
// it (its characters may match the old ones by chance).
class HeldAt {
public:
    HeldAt(std::string what, const QString& text, const QString* holder = nullptr)
        : m_what(std::move(what)),
          m_holder(holder),
          m_at(text.constData()),
          m_inverted(text.size() * qsizetype(sizeof(QChar)), '\0')
    {
        const auto* bytes = reinterpret_cast<const char*>(text.constData());
        for (qsizetype i = 0; i < m_inverted.size(); ++i) m_inverted[i] = char(~bytes[i]);
    }

    const std::string& what() const { return m_what; }
    bool Still() const { return MarkerScan::Holds(m_at, m_inverted); }
    // After the text was replaced or let go: it is not where it lay.
    bool Gone() const { return (m_holder != nullptr && m_holder->constData() == m_at) || !Still(); }

private:
    std::string m_what;
    const QString* m_holder;
    const void* m_at;
    QByteArray m_inverted;
};

// A plain store of entries whose values are markers; no program started yet.
class MarkedStoreTest : public AppFixture {
protected:
    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore({}));
        ASSERT_NO_FATAL_FAILURE(seedMarkedEntries());
    }

    // The entries, written straight through the engine: its own memory is wiped when freed,
    // and the marker's only other copy is wiped as soon as it is bound.
    void seedMarkedEntries()
    {
        sqlite3* db = openStraight(folder.file(EntriesStore::FileName));
        ASSERT_NE(db, nullptr);
        sqlite3_stmt* insert = nullptr;
        const char* sql =
            "insert into ListTable(NuL, Name, GroupName, Username, AccNum, Pw, URL, Comment, Temp)"
            " values(2, ?, 'UnGroup', ?, ?, ?, ?, ?, ?)";
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &insert, nullptr), SQLITE_OK);
        for (int entry = 0; entry < EntryCount; ++entry) {
            const QByteArray name = "Entry " + QByteArray::number(entry);
            sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            for (size_t column = 0; column < Columns.size(); ++column) {
                const MarkerScan::Marker marker = m_scan.Add(Columns[column].tag, entry);
                sqlite3_bind_text(insert, int(column) + 2, marker.bytes().data(),
                                  int(MarkerScan::Length), SQLITE_TRANSIENT);
                m_markers[size_t(entry)][column] = marker.index();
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

    static bool anyEntry(int /*entry*/) { return true; }

    MarkerScan m_scan{"Kq7vWz"};
    std::array<std::array<int, Columns.size()>, EntryCount> m_markers{};
};

// Whether the store is sealed is told by the head of its file: only the head comes into memory,
// not the first pages of a plain store (a buffered read takes them in and frees them unwiped).
TEST_F(MarkedStoreTest, TellingASealedStoreFromAPlainOneReadsOnlyTheHead)
{
    // The settings loaded (no master password), the entries store not opened.
    ASSERT_TRUE(makeApp().StoragesInitial());
    app->StoragesGetUpdate();
    ASSERT_FALSE(app->IsMasterPasswordSet());
    const QString file = folder.file(EntriesStore::FileName);
    const struct {
        const char* what;
        std::function<void()> read;
    } readers[] = {
        {"the start, asking whether a login is needed",
         [this] { EXPECT_FALSE(app->EntriesNeedLogin()); }},
        {"the start, looking for logs beside a sealed store",
         [&file] { EXPECT_TRUE(EntriesLock::StrayLogsMessage(file).isEmpty()); }},
        {"a login",
         [&file] {
             EntriesLock::UnlockAttempt attempt(QStringLiteral("pw"), file, QStringLiteral("x"));
             attempt.Run();
         }},
    };
    ASSERT_EQ(found(m_scan.Scan(), anyEntry), QStringList()) << "none in memory before";
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.what);
        reader.read();
        EXPECT_EQ(found(m_scan.Scan(), anyEntry), QStringList());
    }
}

// The program started on the store, a master password set, the main window shown.
class LockMemoryTest : public MarkedStoreTest {
protected:
    void SetUp() override
    {
        MarkedStoreTest::SetUp();
        if (HasFatalFailure()) return;
        win = openSealed(makeApp());
        ASSERT_NE(win, nullptr);
    }

    // Selects the entry that stays on screen until the lock, which loads it into the editor.
    void showEntry()
    {
        ASSERT_EQ(win->lbList->ListCount(), EntryCount);
        const QRect row = win->lbList->visualRect(win->lbList->model()->index(ShownEntry, 0));
        QTest::mouseClick(win->lbList->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_EQ(win->lbList->ListIndex(), ShownEntry);
    }

    // Locks, and lets the windows the lock closed go.
    void lock()
    {
        QTest::mouseClick(win->bbLock, Qt::LeftButton);
        ASSERT_NE(Windows::Live<WinAppPassword>(), nullptr);
        ASSERT_FALSE(win->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    static bool notShown(int entry) { return entry != ShownEntry; }

    WinMain* win = nullptr;
};

TEST_F(LockMemoryTest, AfterALockOnlyTheEntryOnScreenMayBeLeftInMemory)
{
    ASSERT_NO_FATAL_FAILURE(showEntry());

    // The scan sees what the program holds: the list's cells (UTF-8) and the editor (UTF-16).
    const std::vector<MarkerScan::Found> before = m_scan.Scan();
    for (int entry = 0; entry < EntryCount; ++entry) {
        EXPECT_TRUE(before[size_t(markerOf(entry, "Comment"))].utf8) << "comment " << entry;
        EXPECT_TRUE(before[size_t(markerOf(entry, "Temp"))].utf8) << "note " << entry;
    }
    EXPECT_TRUE(before[size_t(markerOf(ShownEntry, "Comment"))].utf16) << "in the editor";

    ASSERT_NO_FATAL_FAILURE(lock());
    const std::vector<MarkerScan::Found> after = m_scan.Scan();
    EXPECT_EQ(found(after, notShown), QStringList())
        << "values of entries that were not on screen are still in memory";
    EXPECT_TRUE(fake.messages.isEmpty());
}

// An export reads every entry of the group into its lines: the lock finds none of them.
TEST_F(LockMemoryTest, AnExportBeforeALockLeavesNoValueInMemory)
{
    ASSERT_NO_FATAL_FAILURE(showEntry());
    win->ShowExportWindow();
    WinExport* exporting = Windows::Live<WinExport>();
    ASSERT_NE(exporting, nullptr);
    for (QComboBox* field : exporting->FieldPopups()) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Down);
        ASSERT_EQ(field->currentIndex(), 1);
    }
    const TempFolder outside;
    fake.fileAnswers = {outside.file(QStringLiteral("out.txt"))};
    QTest::mouseClick(exporting->PushOK, Qt::LeftButton);
    ASSERT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    // Its size only: reading it would bring the values into memory again.
    ASSERT_GE(QFileInfo(outside.file(QStringLiteral("out.txt"))).size(),
              EntryCount * qint64(Columns.size()) * MarkerScan::Length);

    ASSERT_NO_FATAL_FAILURE(lock());
    EXPECT_EQ(found(m_scan.Scan(), notShown), QStringList())
        << "values the export read are still in memory";
    EXPECT_TRUE(fake.messages.isEmpty());
}

// Letters typed into a chooser search its rows; the lock overwrites what was typed.
TEST_F(LockMemoryTest, TextTypedToSearchAChooserIsOverwrittenByTheLock)
{
    // However slowly the keys come, they make one search.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
    WinNewList* created = Windows::Show<WinNewList>();
    ASSERT_NE(created, nullptr);
    QApplication::setActiveWindow(created);
    created->PopNew->setFocus();
    const int typed = [this, created] {
        const MarkerScan::Marker marker = m_scan.Add('S', 0);
        QString text = marker.text();
        QTest::keyClicks(created->PopNew, text);
        SecretText::Wipe(text);
        return marker.index();
    }();
    EXPECT_TRUE(m_scan.Scan()[size_t(typed)].utf16) << "the chooser holds the search";

    QApplication::setActiveWindow(win);
    ASSERT_NO_FATAL_FAILURE(lock());
    EXPECT_FALSE(m_scan.Scan()[size_t(typed)].any()) << "the search is still in memory";
    QApplication::setKeyboardInputInterval(interval);
}

// The values the entry windows keep beside their fields (the edit window's entry as loaded,
// the note the new-entry window took) are overwritten by the lock itself, not only when the
// windows go a moment later.
TEST_F(LockMemoryTest, TheValuesTheEntryWindowsKeepAreOverwrittenByTheLock)
{
    ASSERT_NO_FATAL_FAILURE(showEntry());
    QTest::mouseClick(win->bbMini, Qt::LeftButton);  // the edit window is narrow mode's editor
    win->_DocEdit_Action();
    WinEditList* edit = Windows::Live<WinEditList>();
    ASSERT_NE(edit, nullptr);
    WinNewList* created = Windows::Show<WinNewList>();
    ASSERT_NE(created, nullptr);

    struct Kept {
        std::string what;
        const void* at;
        size_t size;
    };
    std::vector<Kept> kept;
    for (int column = StoredEntry::Username; column <= StoredEntry::Note; ++column) {
        const QByteArray& bytes = edit->Loaded().Value(column).bytes();
        kept.push_back({"the edit window's " + StoredEntry::ColumnName(column).toStdString(),
                        bytes.constData(), size_t(bytes.size())});
    }
    const QString& note = created->TakenNote();
    kept.push_back(
        {"the new-entry window's note", note.constData(), size_t(note.size()) * sizeof(QChar)});
    const auto holds = [this](const Kept& k) {
        const std::vector<MarkerScan::Found> at = m_scan.ScanAt(k.at, k.size);
        return std::any_of(at.begin(), at.end(),
                           [](const MarkerScan::Found& f) { return f.any(); });
    };
    for (const Kept& k : kept) ASSERT_TRUE(holds(k)) << k.what;

    QApplication::setActiveWindow(win);
    QTest::mouseClick(win->bbLock, Qt::LeftButton);
    ASSERT_NE(Windows::Live<WinAppPassword>(), nullptr);
    // Closed, not yet deleted: they keep nothing already.
    for (const Kept& k : kept) EXPECT_FALSE(holds(k)) << k.what;
    EXPECT_TRUE(fake.messages.isEmpty());
}

// The editor's group chooser: whatever was typed into it to search its rows is overwritten by
// the lock, where it lay too. Each letter makes the search a new text: the ones it replaced
// (the first marker alone, the first two, ...) must not be left behind either.
TEST_F(LockMemoryTest, TextTypedToSearchTheEditorsChooserIsOverwrittenByTheLock)
{
    ASSERT_NO_FATAL_FAILURE(showEntry());
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
    win->PopNew->setFocus();
    std::vector<int> typed;
    for (int n = 0; n < 10; ++n) {
        const MarkerScan::Marker marker = m_scan.Add('T', n);
        QString text = marker.text();
        QTest::keyClicks(win->PopNew, text);
        SecretText::Wipe(text);
        typed.push_back(marker.index());
    }
    const std::vector<MarkerScan::Found> before = m_scan.Scan();
    for (const int marker : typed) ASSERT_TRUE(before[size_t(marker)].utf16);
    // The search as the chooser holds it: every letter typed, at one place.
    const std::vector<const void*> search = m_scan.Places(typed.front());
    ASSERT_FALSE(search.empty());

    ASSERT_NO_FATAL_FAILURE(lock());
    const std::vector<MarkerScan::Found> after = m_scan.Scan();
    for (const int marker : typed) EXPECT_FALSE(after[size_t(marker)].any()) << marker;
    const size_t searchBytes = typed.size() * MarkerScan::Length * sizeof(QChar);
    for (const void* at : search) {
        const std::vector<MarkerScan::Found> there = m_scan.ScanAt(at, searchBytes);
        for (const int marker : typed) EXPECT_FALSE(there[size_t(marker)].any()) << at;
    }
    QApplication::setKeyboardInputInterval(interval);
}

// The passwords the generators made last: the new-entry window's example (in its generator and
// its password field) and the generator window's, whose earlier one goes as soon as a new one
// replaces it.
TEST_F(LockMemoryTest, ThePasswordsTheGeneratorsMadeAreOverwritten)
{
    struct Made {
        std::string what;
        std::unique_ptr<MarkerScan> scan;
        int index = -1;
        const void* at = nullptr;
        // Whether the password is anywhere in memory, or where it was made.
        bool anywhere() const { return scan->Scan()[size_t(index)].any(); }
        bool where() const
        {
            return scan->ScanAt(at, MarkerScan::Length * sizeof(QChar))[size_t(index)].any();
        }
    };
    const auto made = [](std::string what, const QString& password) {
        EXPECT_EQ(password.size(), MarkerScan::Length) << what;
        QByteArray bytes = password.toLatin1();
        Made m{std::move(what), std::make_unique<MarkerScan>(bytes.left(6)), -1,
               password.constData()};
        m.index = m.scan->LookFor(bytes);
        SecretText::Wipe(bytes);
        return m;
    };

    WinNewList* created = Windows::Show<WinNewList>();
    ASSERT_NE(created, nullptr);
    QTest::mouseClick(created->BevelButton1, Qt::LeftButton);
    std::vector<Made> passwords;
    passwords.push_back(made("the new-entry window's example", created->Quick.z));
    ASSERT_EQ(created->tfPW->text().constData(), passwords.back().at) << "one copy, shared";

    WinPwGen* generator = Windows::Show<WinPwGen>();
    ASSERT_NE(generator, nullptr);
    QTest::mouseClick(generator->BBGen, Qt::LeftButton);
    Made replaced = made("the generator window's first", generator->tfGenResult->text());
    QTest::mouseClick(generator->BBGen, Qt::LeftButton);
    passwords.push_back(made("the generator window's last", generator->tfGenResult->text()));
    EXPECT_FALSE(replaced.where()) << replaced.what;
    EXPECT_FALSE(replaced.anywhere()) << replaced.what;
    for (const Made& m : passwords) ASSERT_TRUE(m.where()) << m.what;

    QApplication::setActiveWindow(win);
    ASSERT_NO_FATAL_FAILURE(lock());
    for (const Made& m : passwords) {
        EXPECT_FALSE(m.where()) << m.what;
        EXPECT_FALSE(m.anywhere()) << m.what;
    }
}

// The generator window lets go of its password in two more ways than a lock: Clear, and the
// window going (closed by its Close button). Each overwrites the password where it lay: the
// field's text and the text its layout shows.
TEST_F(LockMemoryTest, TheGeneratorWindowOverwritesItsPasswordWhenClearedAndWhenItGoes)
{
    WinPwGen* generator = Windows::Show<WinPwGen>();
    ASSERT_NE(generator, nullptr);
    const auto shown = [generator](const std::string& what) {
        std::vector<HeldAt> held;
        held.emplace_back(what, generator->tfGenResult->text());
        held.emplace_back(what + ", as the field shows it", generator->tfGenResult->displayText());
        for (const HeldAt& h : held) EXPECT_TRUE(h.Still()) << h.what();
        return held;
    };

    QTest::mouseClick(generator->BBGen, Qt::LeftButton);
    const std::vector<HeldAt> cleared = shown("the password Clear took away");
    QTest::mouseClick(generator->PushButton4, Qt::LeftButton);
    EXPECT_TRUE(generator->tfGenResult->text().isEmpty());
    for (const HeldAt& h : cleared) EXPECT_TRUE(h.Gone()) << h.what();

    QTest::mouseClick(generator->BBGen, Qt::LeftButton);
    const std::vector<HeldAt> closed = shown("the password shown as the window closed");
    QTest::mouseClick(generator->PushButton3, Qt::LeftButton);
    // Deleted, as the event loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Windows::Live<WinPwGen>(), nullptr);
    for (const HeldAt& h : closed) EXPECT_TRUE(h.Gone()) << h.what();
}

// A quick generator's run overwrites the password or the digits it replaces, where they lay.
TEST(QuickGeneratorMemoryTest, ARunOverwritesTheValuesItReplaces)
{
    QuickGenerator g;
    const struct {
        const char* name;
        std::function<void()> run;
        std::vector<const QString*> renewed;
    } runs[] = {
        {"PWGen", [&g] { g.PWGen(); }, {&g.z}},
        {"PWGen7", [&g] { g.PWGen7(); }, {&g.z3, &g.z4, &g.z5, &g.z6, &g.z7}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        r.run();
        std::vector<HeldAt> replaced;
        for (const QString* value : r.renewed) {
            replaced.emplace_back("a value of " + std::to_string(value->size()) + " characters",
                                  *value, value);
            ASSERT_TRUE(replaced.back().Still());
        }
        r.run();
        for (const HeldAt& h : replaced) EXPECT_TRUE(h.Gone()) << h.what();
    }
}

// The quick generators: every value made overwrites the one it replaces, in the generator and
// in the field it filled, and the lock overwrites the main window's last ones.
TEST_F(LockMemoryTest, TheQuickGeneratorsOverwriteWhatTheyReplaceAndTheLockTheLast)
{
    std::vector<HeldAt> replaced;
    const auto hold = [](std::vector<HeldAt>& into, std::string what, const QString& text) {
        into.emplace_back(std::move(what), text);
        EXPECT_TRUE(into.back().Still()) << into.back().what();
    };

    // The new-entry window made a password as it opened, which only its generator holds; its
    // example fills the fields, the password field sharing the generator's password.
    WinNewList* created = Windows::Show<WinNewList>();
    ASSERT_NE(created, nullptr);
    hold(replaced, "the new-entry window's password made at opening", created->Quick.z);
    QTest::mouseClick(created->BevelButton1, Qt::LeftButton);
    ASSERT_EQ(created->tfPW->text().constData(), created->Quick.z.constData());
    hold(replaced, "the example's password", created->Quick.z);
    hold(replaced, "the example's account number", created->tfAcc->text());
    hold(replaced, "the example's user name", created->TFun->text());
    QTest::mouseClick(created->BevelButton1, Qt::LeftButton);

    // The main window's gear buttons: a user name from its generator's digits, a password.
    ASSERT_NO_FATAL_FAILURE(showEntry());
    // A value to be replaced names its holder; one the lock must overwrite does not.
    const auto digits = [this](std::vector<HeldAt>& into, bool replacing) {
        const std::pair<const char*, QString*> made[] = {{"z3", &win->Quick.z3},
                                                         {"z4", &win->Quick.z4},
                                                         {"z5", &win->Quick.z5},
                                                         {"z6", &win->Quick.z6},
                                                         {"z7", &win->Quick.z7}};
        for (const auto& [name, value] : made) {
            ASSERT_FALSE(value->isEmpty()) << name;
            into.emplace_back(std::string("the main window's generator's ") + name, *value,
                              replacing ? value : nullptr);
            EXPECT_TRUE(into.back().Still()) << into.back().what();
        }
    };
    QTest::mouseClick(win->bbUNgen, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(digits(replaced, true));
    hold(replaced, "the main window's generated user name", win->TFun->text());
    QTest::mouseClick(win->bbPWgen, Qt::LeftButton);
    hold(replaced, "the main window's generated password", win->tfPW->text());
    QTest::mouseClick(win->bbUNgen, Qt::LeftButton);
    QTest::mouseClick(win->bbPWgen, Qt::LeftButton);
    for (const HeldAt& h : replaced) EXPECT_TRUE(h.Gone()) << h.what();

    std::vector<HeldAt> last;
    ASSERT_NO_FATAL_FAILURE(digits(last, false));
    QApplication::setActiveWindow(win);
    ASSERT_NO_FATAL_FAILURE(lock());
    for (const HeldAt& h : last) EXPECT_TRUE(h.Gone()) << h.what();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
}

// A store whose groups and entries are named with markers: twenty groups of three entries. An
// entry's name goes on after its marker, so that the texts naming it (a window title, say) are
// of a size that the heap seldom hands out again at once.
class MarkedGroupsTest : public AppFixture {
protected:
    static constexpr int GroupCount = 20;
    static constexpr int EntriesPerGroup = 3;
    static constexpr int NameTail = 200;

    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore({}));
        ASSERT_NO_FATAL_FAILURE(seedMarkedGroups());
        win = openSealed(makeApp());
        ASSERT_NE(win, nullptr);
    }

    // Straight through the engine, as MarkedStoreTest does.
    void seedMarkedGroups()
    {
        sqlite3* db = openStraight(folder.file(EntriesStore::FileName));
        ASSERT_NE(db, nullptr);
        sqlite3_stmt* group = nullptr;
        sqlite3_stmt* entry = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "insert into GroupTable values(1, ?)", -1, &group, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "insert into ListTable(NuL, Name, GroupName, Pw)"
                                     " values(2, ?, ?, 'pw')",
                                     -1, &entry, nullptr),
                  SQLITE_OK);
        for (int g = 0; g < GroupCount; ++g) {
            const MarkerScan::Marker name = m_scan.Add('G', g);
            m_groups.push_back(name.index());
            sqlite3_bind_text(group, 1, name.bytes().data(), int(MarkerScan::Length),
                              SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(group), SQLITE_DONE);
            sqlite3_reset(group);
            for (int e = 0; e < EntriesPerGroup; ++e) {
                const MarkerScan::Marker entryName = m_scan.Add('E', g * EntriesPerGroup + e);
                m_entries.push_back(entryName.index());
                // One buffer, overwritten below: a copy of the marker made on the way would
                // stay in freed memory.
                QByteArray full;
                full.reserve(MarkerScan::Length + NameTail);
                full.append(entryName.bytes()).append(QByteArray(NameTail, '~'));
                sqlite3_bind_text(entry, 1, full.constData(), int(full.size()), SQLITE_TRANSIENT);
                SecretText::Wipe(full);
                sqlite3_bind_text(entry, 2, name.bytes().data(), int(MarkerScan::Length),
                                  SQLITE_TRANSIENT);
                EXPECT_EQ(sqlite3_step(entry), SQLITE_DONE);
                sqlite3_reset(entry);
            }
        }
        sqlite3_finalize(group);
        sqlite3_finalize(entry);
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    }

    // "group 2", "entry 7": every marker of those that the scan found.
    QStringList found(const std::vector<MarkerScan::Found>& scan, bool entries) const
    {
        QStringList names;
        for (size_t g = 0; g < m_groups.size(); ++g) {
            if (scan[size_t(m_groups[g])].any()) names << QStringLiteral("group %1").arg(g);
        }
        for (size_t e = 0; entries && e < m_entries.size(); ++e) {
            if (scan[size_t(m_entries[e])].any()) names << QStringLiteral("entry %1").arg(e);
        }
        return names;
    }

    void clickRow(ListBox* list, int row)
    {
        const QRect at = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        ASSERT_EQ(list->ListIndex(), row);
    }

    void exportAllFields()
    {
        win->ShowExportWindow();
        WinExport* exporting = Windows::Live<WinExport>();
        ASSERT_NE(exporting, nullptr);
        for (QComboBox* field : exporting->FieldPopups()) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Down);
        }
        const TempFolder outside;
        fake.fileAnswers = {outside.file(QStringLiteral("out.txt"))};
        QTest::mouseClick(exporting->PushOK, Qt::LeftButton);
        ASSERT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
        ASSERT_GE(QFileInfo(outside.file(QStringLiteral("out.txt"))).size(),
                  GroupCount * EntriesPerGroup * 2 * MarkerScan::Length);
    }

    void lock()
    {
        QApplication::setActiveWindow(win);
        QTest::mouseClick(win->bbLock, Qt::LeftButton);
        ASSERT_NE(Windows::Live<WinAppPassword>(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    MarkerScan m_scan{"Hx4pRm"};
    std::vector<int> m_groups;
    std::vector<int> m_entries;
    WinMain* win = nullptr;
};

// A group's name is shown in the group list, the window title, the editor's group chooser and
// the export window's: the lock leaves it nowhere, neither where the program kept it.
TEST_F(MarkedGroupsTest, AfterALockNoGroupNameIsLeftInMemory)
{
    const int group = win->lbGroup->ListCount() - 1;  // the last group of markers
    ASSERT_NO_FATAL_FAILURE(clickRow(win->lbGroup, group));
    // The title names the group, and then the entry too: the title it replaces is overwritten.
    const auto [replacedTitle, replacedSize] = [this] {
        const QString title = win->windowTitle();
        return std::pair{static_cast<const void*>(title.constData()),
                         size_t(title.size()) * sizeof(QChar)};
    }();
    ASSERT_EQ(found(m_scan.ScanAt(replacedTitle, replacedSize), false).size(), 1);
    ASSERT_NO_FATAL_FAILURE(clickRow(win->lbList, 1));
    EXPECT_EQ(found(m_scan.ScanAt(replacedTitle, replacedSize), false), QStringList());
    win->ShowExportWindow();
    ASSERT_NE(Windows::Live<WinExport>(), nullptr);

    // Where the program keeps the name shown: the title, the label over the editor, the
    // chooser's row, the list's row. The test keeps only where, not a copy.
    struct Kept {
        const char* what;
        const void* at;
        size_t size;
    };
    const auto keep = [](const char* what, const QString& text) {
        return Kept{what, text.constData(), size_t(text.size()) * sizeof(QChar)};
    };
    const std::vector<Kept> kept{
        keep("the window title", win->windowTitle()),
        keep("the entry list's row",
             win->lbList->model()->index(1, 0).data(Qt::DisplayRole).toString()),
        keep("the editor's label", win->LabelContent->text()),
        keep("the editor's group chooser", win->PopNew->currentText()),
        keep("the group list's row",
             win->lbGroup->model()->index(group, 0).data(Qt::DisplayRole).toString()),
    };
    for (const Kept& k : kept) {
        const std::vector<MarkerScan::Found> there = m_scan.ScanAt(k.at, k.size);
        EXPECT_FALSE(found(there, true).isEmpty()) << k.what << " names the group or entry";
    }
    ASSERT_EQ(found(m_scan.Scan(), false).size(), GroupCount);

    ASSERT_NO_FATAL_FAILURE(lock());
    EXPECT_EQ(found(m_scan.Scan(), false), QStringList()) << "group names left in memory";
    for (const Kept& k : kept) {
        EXPECT_EQ(found(m_scan.ScanAt(k.at, k.size), true), QStringList()) << k.what;
    }
    EXPECT_TRUE(fake.messages.isEmpty());
}

// An export of "All Groups" reads every entry, its group's name with it: after the lock, no
// name of either is left.
TEST_F(MarkedGroupsTest, AnExportOfAllGroupsLeavesNoNameInMemoryAfterALock)
{
    const int all = win->lbGroup->RowOf(EntriesStore::AllGroups);
    ASSERT_GE(all, 0);
    ASSERT_NO_FATAL_FAILURE(clickRow(win->lbGroup, all));
    ASSERT_EQ(win->lbList->ListCount(), GroupCount * EntriesPerGroup);
    ASSERT_NO_FATAL_FAILURE(exportAllFields());

    ASSERT_NO_FATAL_FAILURE(lock());
    EXPECT_EQ(found(m_scan.Scan(), true), QStringList())
        << "names the export read are still in memory";
    EXPECT_TRUE(fake.messages.isEmpty());
}

// The export window's group chooser holds every group's name. Closed by the export, the window
// goes at the next turn of the event loop, long before a lock: its rows are overwritten where
// they lay as it goes.
TEST_F(MarkedGroupsTest, TheExportWindowsGroupChooserOverwritesItsRowsWhenItGoes)
{
    const int all = win->lbGroup->RowOf(EntriesStore::AllGroups);
    ASSERT_GE(all, 0);
    ASSERT_NO_FATAL_FAILURE(clickRow(win->lbGroup, all));
    win->ShowExportWindow();
    const WinExport* exporting = Windows::Live<WinExport>();
    ASSERT_NE(exporting, nullptr);
    std::vector<HeldAt> rows;
    for (int row = 0; row < exporting->PopupGroup->count(); ++row) {
        const QString text = exporting->PopupGroup->itemText(row);
        if (found(m_scan.ScanAt(text.constData(), size_t(text.size()) * sizeof(QChar)), false)
                .isEmpty()) {
            continue;  // "All Groups", "UnGroup"
        }
        rows.emplace_back("the chooser's row " + std::to_string(row), text);
    }
    ASSERT_EQ(rows.size(), size_t(GroupCount));

    ASSERT_NO_FATAL_FAILURE(exportAllFields());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Windows::Live<WinExport>(), nullptr);
    for (const HeldAt& row : rows) EXPECT_TRUE(row.Gone()) << row.what();

    ASSERT_NO_FATAL_FAILURE(lock());
    EXPECT_EQ(found(m_scan.Scan(), true), QStringList()) << "names left in memory";
    EXPECT_TRUE(fake.messages.isEmpty());
}

// Drawing a list leaves a copy of the last row drawn with the style, which lays rows out for
// the delegate: the lock takes it back, so the row's text is overwritten where the list held it.
TEST_F(MarkedGroupsTest, TheLastRowAListDrewIsNotLeftAfterALock)
{
    const int all = win->lbGroup->RowOf(EntriesStore::AllGroups);
    ASSERT_GE(all, 0);
    ASSERT_NO_FATAL_FAILURE(clickRow(win->lbGroup, all));
    std::vector<HeldAt> rows;
    for (int row = 0; row < win->lbList->ListCount(); ++row) {
        rows.emplace_back("the entry list's row " + std::to_string(row),
                          win->lbList->model()->index(row, 0).data(Qt::DisplayRole).toString());
    }
    ASSERT_EQ(rows.size(), size_t(GroupCount * EntriesPerGroup));
    // The event loop draws the lists.
    QCoreApplication::processEvents();

    ASSERT_NO_FATAL_FAILURE(lock());
    for (const HeldAt& row : rows) EXPECT_TRUE(row.Gone()) << row.what();
    EXPECT_EQ(found(m_scan.Scan(), true), QStringList()) << "names left in memory";
    EXPECT_TRUE(fake.messages.isEmpty());
}

}  // namespace
