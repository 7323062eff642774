// Looking is never changing: an entry that is only shown is never written, whatever its note
// holds that the note area gives back otherwise (line breaks other than LF, a no-break space,
// the Unicode separators and noncharacters, control characters). A trigger in the store counts
// every UPDATE of ListTable and whether it changed the note; a note typed in keeps every
// character nobody typed.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <csignal>
#include <string>

#include "EditingFixture.h"
#include "SealedStores.h"
#include "UserActions.h"
#include "editing/WinEditList.h"
#include "platform/NoteArea.h"
#include "security/WinAppPassword.h"

namespace {

struct NoteCase {
    const char* name;
    // Hex digits go into an X'' literal and are later compared as text with SQLite's hex(), which
    // answers in uppercase, so lowercase digits here would fail the comparison.
    const char* hex;  // the note's stored bytes
};
const NoteCase Notes[] = {
    {"CrLf", "6C310D0A6C32"},
    {"Cr", "6C310D6C32"},
    {"NoBreakSpace", "61C2A062"},
    {"LineSep", "61E280A862"},
    {"ParagraphSep", "61E280A962"},
    {"NonCharFDD0", "61EFB79062"},
    {"NonCharFDD1", "61EFB79162"},
    {"VerticalTab", "610B62"},
    {"FormFeed", "610C62"},
    {"Tab", "610962"},
    {"Nul", "610062"},
};

// The roads fall into three outcomes: the two NoteTyped ones must change the note, the two
// OtherField ones must write the comment alone, and the other four must write nothing.
enum class Road {
    OtherEntryClicked,
    Sigterm,
    EditWindow,
    Lock,
    OtherFieldEdited,
    OtherFieldTypedThenSigterm,
    NoteTyped,
    NoteTypedInEditWindow
};
// This table decides which roads run: a value added to Road but not listed here is never tested.
// The names become part of test names, so they must stay unique and made of letters, digits or
// underscores.
const std::pair<Road, const char*> Roads[] = {
    {Road::OtherEntryClicked, "OtherEntryClicked"},
    {Road::Sigterm, "Sigterm"},
    {Road::EditWindow, "EditWindow"},
    {Road::Lock, "Lock"},
    {Road::OtherFieldEdited, "OtherFieldEdited"},
    {Road::NoteTyped, "NoteTyped"},
    {Road::NoteTypedInEditWindow, "NoteTypedInEditWindow"},
    {Road::OtherFieldTypedThenSigterm, "OtherFieldTypedThenSigterm"},
};

struct LookCase {
    NoteCase note;
    Road road;
    const char* roadName;
};

// Road and note names are joined, so Lock with CrLf runs as LockCrLf.
std::string lookName(const ::testing::TestParamInfo<LookCase>& info)
{
    return std::string(info.param.roadName) + info.param.note.name;
}

// GoogleTest finds this by argument type and prints it for a failing case. The index 0 is a filler
// that lookName does not read.
void PrintTo(const LookCase& c, std::ostream* out) { *out << lookName({c, 0}); }

class Looking : public EditingFixture, public ::testing::WithParamInterface<LookCase> {
protected:
    const QString password = QStringLiteral("open sesame");

    // Entries "Shown" (the case's note) and "Other"; every UPDATE of ListTable is logged.
    void startWithNote(const char* hex)
    {
        prepareStores(QStringLiteral("pwWin"));
        // "Shown" is the first row inserted into ListTable, which gives it the rowid 1 that the
        // test expects in the log. The cast stores the bytes as text without passing them through
        // a QString. In the trigger, "is not" yields 0 or 1 even when a note is null, where <>
        // would yield null.
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore({
            {QStringLiteral("insert into GroupTable values('1','Work')"), {}},
            {QStringLiteral("insert into ListTable values('2','Shown','Work','u','a','p','','c',"
                            "CAST(X'%1' AS TEXT))")
                 .arg(QString::fromLatin1(hex)),
             {}},
            {QStringLiteral("insert into ListTable values('2','Other','Work','u2','a2','p2','',"
                            "'c2','other note')"),
             {}},
            {QStringLiteral("create table Updates(Entry integer, NoteChanged integer)"), {}},
            {QStringLiteral("create trigger Watch after update on ListTable begin insert into "
                            "Updates values(old.rowid, old.Temp is not new.Temp); end"),
             {}},
        }));
        ASSERT_NO_FATAL_FAILURE(openMainWindow());
        // Messages from opening the window are dropped, so the check after the road sees just what
        // the road caused.
        fake.messages.clear();
    }

    // The store's rows for sql, read as the program left it (sealed when a password was set).
    QStringList read(const QString& sql, bool sealed)
    {
        Database db(folder.file(EntriesStore::FileName));
        const bool open = sealed
                              ? db.ConnectSealed(SealedStores::keyFor(db.DatabaseFile(), password))
                              : db.Connect();
        // EXPECT, since ASSERT returns without a value and does not compile in a function that
        // returns a list.
        EXPECT_TRUE(open);
        QStringList rows;
        // Just the first column is kept, so a query for several values joins them itself, as in
        // Entry || '|' || NoteChanged.
        db.ForEachRow(sql, {}, [&rows](const RowView& row) { rows << row.Text(0); });
        return rows;
    }
};

TEST_P(Looking, AnEntryOnlyShownIsNeverWrittenAndATypedNoteIs)
{
    const LookCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startWithNote(c.note.hex));
    // Lock needs a master password to lock with, and setting one seals the store, so the same flag
    // later tells read() to connect with the key.
    const bool sealed = c.road == Road::Lock;
    if (sealed) {
        ASSERT_TRUE(app->RewriteMasterPassword(password));
        app->StoragesGetUpdate();
    }
    const bool editWindow = c.road == Road::EditWindow || c.road == Road::NoteTypedInEditWindow;
    if (editWindow) click(win->bbMini);
    chooseGroup(QStringLiteral("Work"));
    // The button is a toggle: clicking it when Detail is already on would turn the form off and
    // hide the fields the roads type into.
    if (!win->bbDetail->isChecked() && !editWindow) click(win->bbDetail);
    chooseEntry(QStringLiteral("Shown"));

    switch (c.road) {
    // "Shown" is left twice, the second time after being loaded again, so a reload that makes the
    // note look edited is caught too.
    case Road::OtherEntryClicked:
        chooseEntry(QStringLiteral("Other"));
        chooseEntry(QStringLiteral("Shown"));
        chooseEntry(QStringLiteral("Other"));
        break;
    case Road::Sigterm:
        // The signal is raised before the event loop runs; execUntilQuit then lets the program act
        // on it and returns its exit code.
        std::raise(SIGTERM);
        EXPECT_EQ(execUntilQuit(), 0);
        break;
    case Road::EditWindow: {
        QTest::keyClick(win, Qt::Key_T, Qt::ControlModifier);
        WinEditList* window = Windows::Live<WinEditList>();
        ASSERT_NE(window, nullptr) << "Ctrl+T opens the Edit window";
        click(window->bbEditList);  // Save with nothing typed
        EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);
        break;
    }
    case Road::Lock:
        win->_FileLock_Action();
        ASSERT_NE(Windows::Live<WinAppPassword>(), nullptr) << "locked";
        break;
    case Road::OtherFieldEdited:
        replaceText(win->tfComment, QStringLiteral("new comment"));
        // Leaving the field is what saves here; no other entry is chosen.
        tabOut(win->tfComment);
        break;
    case Road::OtherFieldTypedThenSigterm:
        // The quiet save at quit writes the comment only, measured as every save measures.
        replaceText(win->tfComment, QStringLiteral("new comment"));
        std::raise(SIGTERM);
        EXPECT_EQ(execUntilQuit(), 0);
        break;
    case Road::NoteTyped:
        typeInto(win->tfTemp, QStringLiteral("!"));
        // The typed note is still pending until another entry is chosen.
        chooseEntry(QStringLiteral("Other"));
        break;
    case Road::NoteTypedInEditWindow: {
        QTest::keyClick(win, Qt::Key_T, Qt::ControlModifier);
        WinEditList* window = Windows::Live<WinEditList>();
        ASSERT_NE(window, nullptr) << "Ctrl+T opens the Edit window";
        typeInto(window->tfTemp, QStringLiteral("!"));
        click(window->bbEditList);
        EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);
        break;
    }
    }
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join('\n').toStdString();

    const QStringList updates =
        read(QStringLiteral("select Entry || '|' || NoteChanged from Updates"), sealed);
    // value(0) gives an empty string when the row is missing, which then fails the comparison
    // below.
    const QString note =
        read(QStringLiteral("select hex(Temp) from ListTable where Name='Shown'"), sealed).value(0);
    if (c.road == Road::NoteTyped || c.road == Road::NoteTypedInEditWindow) {
        // One update of row 1 with its note changed. The typed "!" is byte 21, so CrLf must end as
        // 6C310D0A6C3221.
        EXPECT_EQ(updates, QStringList{"1|1"}) << "the typed note is the person's change";
        EXPECT_EQ(note, QString::fromLatin1(c.note.hex) + QStringLiteral("21"))
            << "what nobody typed keeps its bytes";
        return;
    }
    EXPECT_EQ(note, QString::fromLatin1(c.note.hex)) << "the note keeps its bytes";
    if (c.road == Road::OtherFieldEdited || c.road == Road::OtherFieldTypedThenSigterm) {
        // Exactly one update, with the note the same before and after it.
        EXPECT_EQ(updates, QStringList{"1|0"}) << "only the comment is written";
        EXPECT_EQ(read(QStringLiteral("select Comment from ListTable where Name='Shown'"), sealed),
                  QStringList{"new comment"});
    } else {
        // The trigger fires even for an update that stores equal values, so an empty log proves
        // more than unchanged bytes do.
        EXPECT_TRUE(updates.isEmpty()) << updates.join(' ').toStdString();
    }
}

// Crosses the 8 roads with the 11 notes, giving 88 cases.
std::vector<LookCase> lookCases()
{
    std::vector<LookCase> cases;
    for (const auto& [road, name] : Roads) {
        for (const NoteCase& note : Notes) cases.push_back({note, road, name});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Notes, Looking, ::testing::ValuesIn(lookCases()), lookName);

// A note changed by another program while its entry is shown: a click elsewhere neither
// refuses nor writes the shown note over it.
class LookingTest : public EditingFixture {};

TEST_F(LookingTest, ANoteChangedElsewhereWhileShownIsNeitherRefusedNorOverwritten)
{
    start(standardEntries());
    // A note written on another system, which the note area shows with LF.
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("update ListTable set Temp='a' || char(13, 10) || 'b' "
                                   "where Name='Bank'"));
    loadBank();
    // This must come after loadBank: the editor still holds the older note while the store already
    // has "theirs".
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("update ListTable set Temp='theirs' where Name='Bank'"));
    chooseEntry(QStringLiteral("x"));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join('\n').toStdString();
    EXPECT_EQ(selectedEntry(), QStringLiteral("x"));
    // A second round loads the new note and leaves it again, which must not write either.
    chooseEntry(QStringLiteral("Bank"));
    chooseEntry(QStringLiteral("x"));
    EXPECT_EQ(storedRows(EntriesStore::FileName,
                         QStringLiteral("select Temp from ListTable where Name='Bank'")),
              QStringList{"theirs"});
}

}  // namespace
