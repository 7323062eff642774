// A save writes what the person changed, against what was loaded: a column left as loaded keeps
// its stored value byte for byte, a column changed elsewhere meanwhile is not overwritten, and a
// text changed back is no change. Driven through the editor and the entry windows with real
// clicks and keys; the store is read after each step.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <csignal>
#include <string>

#include "EditingFixture.h"
#include "SealedStores.h"
#include "UserActions.h"
#include "browse/WinEditGroup.h"
#include "core/StoredEntry.h"
#include "editing/ContentEditor.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"
#include "platform/NoteArea.h"
#include "security/WinAppPassword.h"

namespace {

// A value of a storage class this program never writes, as SQL and as typeof/hex read it back.
struct StoredClass {
    const char* name;
    const char* sql;     // the literal stored
    const char* stored;  // "typeof|hex" afterwards
};
const StoredClass Classes[] = {
    {"Null", "NULL", "null|"},
    {"Blob", "X'00FF10'", "blob|00FF10"},
    {"NotUtf8", "CAST(X'436166E9FE' AS TEXT)", "text|436166E9FE"},
    {"Text", "' padded '", "text|2070616464656420"},
};

enum class Road { Editor, EditWindow };

struct ClassCase {
    Road road;
    StoredClass value;
};

std::string className(const ::testing::TestParamInfo<ClassCase>& info)
{
    return std::string(info.param.road == Road::Editor ? "Editor" : "EditWindow") +
           info.param.value.name;
}

void PrintTo(const ClassCase& c, std::ostream* out) { *out << className({c, 0}); }

class EditRoad : public EditingFixture {
protected:
    QString storedValue(qint64 rowid, const QString& column)
    {
        const QStringList rows = storedRows(
            EntriesStore::FileName,
            QStringLiteral("SELECT typeof(%1) || '|' || hex(%1) FROM ListTable WHERE rowid=%2")
                .arg(column)
                .arg(rowid));
        return rows.value(0, QStringLiteral("<gone>"));
    }
    QString stored(qint64 rowid, const QString& column)
    {
        const QStringList rows = storedRows(
            EntriesStore::FileName,
            QStringLiteral("SELECT %1 FROM ListTable WHERE rowid=%2").arg(column).arg(rowid));
        return rows.value(0, QStringLiteral("<gone>"));
    }
    QString storedFileBytes()
    {
        return QString::fromLatin1(folder.read(EntriesStore::FileName).toHex());
    }

    void selectRowid(qint64 rowid) { clickRow(win->lbList, win->lbList->RowOfKey(rowid)); }

    // The edit-entry window on the entry of that rowid, opened in narrow mode and the main
    // window made wide again, so that the editor and the window show the one entry.
    WinEditList* openEditWindow(qint64 rowid, bool stayNarrow = false)
    {
        if (!win->bbMini->isChecked()) click(win->bbMini);
        selectRowid(rowid);
        win->_DocEdit_Action();
        WinEditList* window = Windows::Live<WinEditList>();
        EXPECT_NE(window, nullptr);
        if (window == nullptr) return nullptr;
        if (!stayNarrow) click(win->bbMini);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    void chooseInChooser(QComboBox* chooser, const QString& text)
    {
        const int row = chooser->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(row, 0) << text.toStdString();
        chooser->setFocus();
        chooser->setCurrentIndex(row);
        emit chooser->activated(row);
    }

    QString messages() const { return fake.messages.join(QLatin1Char('\n')); }
};

// ---- Each column keeps its stored value when another is changed -------------------------

class StoredClasses : public EditRoad, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(StoredClasses, AColumnLeftAsLoadedKeepsItsStoredValue)
{
    const ClassCase& c = GetParam();
    prepareStores(QStringLiteral("pwWin"));
    // Entry n holds the odd value in column n; every other column is plain text.
    std::vector<Insert> inserts{{QStringLiteral("insert into GroupTable values('1','Work')"), {}}};
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        QStringList values;
        for (int other = 0; other < StoredEntry::ColumnCount; ++other) {
            if (other == column) {
                values << QString::fromLatin1(c.value.sql);
            } else if (other == StoredEntry::Group) {
                values << QStringLiteral("'Work'");
            } else {
                values << QStringLiteral("'v%1_%2'").arg(column).arg(other);
            }
        }
        inserts.push_back({QStringLiteral("insert into ListTable(rowid, NuL, Name, GroupName, "
                                          "Username, AccNum, Pw, URL, Comment, Temp) "
                                          "values(%1, '2', %2)")
                               .arg(column + 1)
                               .arg(values.join(QLatin1Char(','))),
                           {}});
    }
    ASSERT_NO_FATAL_FAILURE(seedEntriesStore(inserts));
    ASSERT_NO_FATAL_FAILURE(openMainWindow());
    fake.messages.clear();
    chooseGroup(QStringLiteral("All Groups"));
    click(win->bbDetail);

    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        SCOPED_TRACE(StoredEntry::ColumnName(column).toStdString());
        const qint64 rowid = column + 1;
        const QString name = StoredEntry::ColumnName(column);
        const QString changedColumn = column == StoredEntry::Comment ? "Username" : "Comment";
        if (c.road == Road::Editor) {
            selectRowid(rowid);
            QLineEdit* field = column == StoredEntry::Comment ? win->TFun : win->tfComment;
            replaceText(field, QStringLiteral("changed"));
            tabOut(field);
        } else {
            WinEditList* window = openEditWindow(rowid);
            ASSERT_NE(window, nullptr);
            replaceText(column == StoredEntry::Comment ? window->TFun : window->tfComment,
                        QStringLiteral("changed"));
            click(window->bbEditList);
            EXPECT_EQ(Windows::Live<WinEditList>(), nullptr) << "saved and closed";
        }
        EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
        fake.messages.clear();
        EXPECT_EQ(stored(rowid, changedColumn), QStringLiteral("changed"));
        EXPECT_EQ(storedValue(rowid, name), QString::fromLatin1(c.value.stored));
    }
}

std::vector<ClassCase> classCases()
{
    std::vector<ClassCase> cases;
    for (const Road road : {Road::Editor, Road::EditWindow}) {
        for (const StoredClass& value : Classes) cases.push_back({road, value});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Roads, StoredClasses, ::testing::ValuesIn(classCases()), className);

// ---- A column changed elsewhere is not overwritten ----------------------------------------

class EditRoadTest : public EditRoad {
protected:
    void SetUp() override { start(standardEntries()); }
    static constexpr qint64 BankRow = 1;
    static constexpr qint64 MailRow = 4;

    static const QString& changedElsewhere()
    {
        static const QString text = QStringLiteral(
            "The Doc 'Bank' was changed elsewhere since it was opened here, so nothing was "
            "saved. What you changed stays in the fields; the other fields now show what is "
            "stored. Save again to store your changes over it.");
        return text;
    }
};

// Who changes the entry first, and whether the second writer changes the same column.
struct Elsewhere {
    const char* name;
    enum class Who { EditorThenWindow, WindowThenEditor, AnotherConnection } who;
    bool sameColumn;
};

class ChangedElsewhere : public EditRoadTest, public ::testing::WithParamInterface<Elsewhere> {};

TEST_P(ChangedElsewhere, ASecondWriterWritesOnlyWhatItChangedAndNeverOverAnotherChange)
{
    const Elsewhere& e = GetParam();
    loadBank();
    // The second writer changes the comment, or the user name.
    const auto secondTypes = [&e](QLineEdit* comment, QLineEdit* username) {
        if (e.sameColumn) {
            replaceText(comment, QStringLiteral("second"));
        } else {
            replaceText(username, QStringLiteral("second"));
        }
    };
    switch (e.who) {
    case Elsewhere::Who::EditorThenWindow: {
        // The window is opened on Bank; the editor changes and saves Bank's comment; then the
        // window saves.
        WinEditList* window = openEditWindow(BankRow);
        ASSERT_NE(window, nullptr);
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win));
        replaceText(win->tfComment, QStringLiteral("first"));
        tabOut(win->tfComment);
        ASSERT_EQ(stored(BankRow, "Comment"), QStringLiteral("first"));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        secondTypes(window->tfComment, window->TFun);
        click(window->bbEditList);
        if (e.sameColumn) {
            EXPECT_EQ(fake.messages, QStringList{changedElsewhere()});
            EXPECT_EQ(Windows::Live<WinEditList>(), window) << "the window stays";
            EXPECT_EQ(window->tfComment->text(), QStringLiteral("second")) << "typing stays";
            EXPECT_EQ(stored(BankRow, "Comment"), QStringLiteral("first"));
            // Asked once: a second Save stores the typing over it.
            fake.messages.clear();
            click(window->bbEditList);
            EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
            EXPECT_EQ(stored(BankRow, "Comment"), QStringLiteral("second"));
        } else {
            EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
            EXPECT_EQ(stored(BankRow, "Comment"), QStringLiteral("first")) << "not written back";
            EXPECT_EQ(stored(BankRow, "Username"), QStringLiteral("second"));
        }
        return;
    }
    case Elsewhere::Who::WindowThenEditor: {
        // The editor holds a change when the window saves: the editor's is saved first, and
        // the window's own change then meets it.
        WinEditList* window = openEditWindow(BankRow);
        ASSERT_NE(window, nullptr);
        secondTypes(window->tfComment, window->TFun);
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win));
        typeInto(win->tfComment, QStringLiteral(" typed"));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        click(window->bbEditList);
        EXPECT_EQ(stored(BankRow, "Comment"), QStringLiteral("c typed")) << "the editor's, first";
        if (e.sameColumn) {
            EXPECT_EQ(fake.messages, QStringList{changedElsewhere()});
            EXPECT_EQ(window->tfComment->text(), QStringLiteral("second"));
        } else {
            EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
            EXPECT_EQ(stored(BankRow, "Username"), QStringLiteral("second"));
        }
        return;
    }
    case Elsewhere::Who::AnotherConnection: {
        // Another program changes Bank while the editor shows it; then the editor saves.
        WriteUnderneath(folder.file(EntriesStore::FileName),
                        QStringLiteral("UPDATE ListTable SET Comment='other' WHERE rowid=1"));
        secondTypes(win->tfComment, win->TFun);
        tabOut(e.sameColumn ? win->tfComment : win->TFun);
        if (e.sameColumn) {
            EXPECT_EQ(fake.messages, QStringList{changedElsewhere()});
            EXPECT_EQ(stored(BankRow, "Comment"), QStringLiteral("other"));
            EXPECT_EQ(win->tfComment->text(), QStringLiteral("second")) << "typing stays";
            // Asked once: the next save stores it.
            fake.messages.clear();
            typeInto(win->tfComment, QStringLiteral("!"));
            tabOut(win->tfComment);
            EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
            EXPECT_EQ(stored(BankRow, "Comment"), QStringLiteral("second!"));
        } else {
            EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
            EXPECT_EQ(stored(BankRow, "Comment"), QStringLiteral("other")) << "not written back";
            EXPECT_EQ(stored(BankRow, "Username"), QStringLiteral("second"));
            EXPECT_EQ(win->tfComment->text(), QStringLiteral("other")) << "the editor shows it";
        }
        return;
    }
    }
}

const Elsewhere ElsewhereCases[] = {
    {"EditorThenWindowSameColumn", Elsewhere::Who::EditorThenWindow, true},
    {"EditorThenWindowOtherColumn", Elsewhere::Who::EditorThenWindow, false},
    {"WindowThenEditorSameColumn", Elsewhere::Who::WindowThenEditor, true},
    {"WindowThenEditorOtherColumn", Elsewhere::Who::WindowThenEditor, false},
    {"AnotherConnectionSameColumn", Elsewhere::Who::AnotherConnection, true},
    {"AnotherConnectionOtherColumn", Elsewhere::Who::AnotherConnection, false},
};

std::string elsewhereName(const ::testing::TestParamInfo<Elsewhere>& param)
{
    return param.param.name;
}
void PrintTo(const Elsewhere& e, std::ostream* out) { *out << e.name; }

INSTANTIATE_TEST_SUITE_P(Writers, ChangedElsewhere, ::testing::ValuesIn(ElsewhereCases),
                         elsewhereName);

// The window opened, the editor saved, the window saved with nothing changed: the editor's
// save stands.
TEST_F(EditRoadTest, AWindowSavedUnchangedWritesNothing)
{
    loadBank();
    WinEditList* window = openEditWindow(BankRow);
    ASSERT_NE(window, nullptr);
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    replaceText(win->tfComment, QStringLiteral("from the editor"));
    tabOut(win->tfComment);
    const QString before = storedFileBytes();
    click(window->bbEditList);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);
    EXPECT_EQ(stored(BankRow, "Comment"), QStringLiteral("from the editor"));
    EXPECT_EQ(storedFileBytes(), before) << "nothing written";
}

// ---- A text changed back is no change ----------------------------------------------------

TEST_F(EditRoadTest, ATextChangedBackIsNoChange)
{
    loadBank();
    // Another program changed the comment: a save of it would be refused, and one of the
    // whole row would write the old comment back.
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("UPDATE ListTable SET Comment='other' WHERE rowid=1"));
    const QString before = storedFileBytes();
    typeInto(win->tfComment, QStringLiteral("xy"));
    QTest::keyClick(win->tfComment, Qt::Key_Backspace);
    QTest::keyClick(win->tfComment, Qt::Key_Backspace);
    EXPECT_FALSE(win->Editor().Pending());
    tabOut(win->tfComment);
    chooseEntry(QStringLiteral("x"));
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(storedFileBytes(), before) << "nothing written";
    EXPECT_EQ(selectedEntry(), QStringLiteral("x"));
}

// An entry stored without a name can have another field changed: the name is not written, so
// the blank-name rule is not asked.
TEST_F(EditRoadTest, AnEntryWithoutANameSavesAnotherFieldAndTrapsNothing)
{
    for (const char* nameless : {"NULL", "''", "'   '"}) {
        SCOPED_TRACE(nameless);
        WriteUnderneath(folder.file(EntriesStore::FileName),
                        QStringLiteral("UPDATE ListTable SET Name=%1 WHERE rowid=4")
                            .arg(QLatin1String(nameless)));
        chooseGroup(QStringLiteral("Home"));
        if (!win->bbDetail->isChecked()) click(win->bbDetail);
        selectRowid(MailRow);
        replaceText(win->tfComment, QString::fromLatin1(nameless));
        tabOut(win->tfComment);
        chooseGroup(QStringLiteral("Work"));
        EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
        EXPECT_EQ(selectedGroup(), QStringLiteral("Work")) << "nothing trapped";
        EXPECT_EQ(stored(MailRow, "Comment"), QString::fromLatin1(nameless));
        EXPECT_EQ(storedValue(MailRow, "Name").section(QLatin1Char('|'), 0, 0),
                  QString::fromLatin1(nameless) == "NULL" ? "null" : "text");
    }
}

// ---- Groups are matched by their stored value ---------------------------------------------

// An entry filed under '' or "All Groups", or under "work" beside a listed "Work", keeps its
// group when another field changes.
TEST_F(EditRoadTest, AnEntrysOwnGroupIsKeptWhenAnotherFieldChanges)
{
    for (const char* group : {"''", "'All Groups'", "'work'", "NULL"}) {
        SCOPED_TRACE(group);
        WriteUnderneath(folder.file(EntriesStore::FileName),
                        QStringLiteral("UPDATE ListTable SET GroupName=%1 WHERE rowid=4")
                            .arg(QLatin1String(group)));
        const QString before = storedValue(MailRow, "GroupName");
        chooseGroup(QStringLiteral("All Groups"));
        if (!win->bbDetail->isChecked()) click(win->bbDetail);
        selectRowid(MailRow);
        replaceText(win->tfComment, QStringLiteral("c ") + QLatin1String(group));
        tabOut(win->tfComment);
        EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
        EXPECT_EQ(stored(MailRow, "Comment"), QStringLiteral("c ") + QLatin1String(group));
        EXPECT_EQ(storedValue(MailRow, "GroupName"), before);
    }
}

// A listed group whose stored name is not UTF-8 takes new and moved entries under its bytes,
// from the editor and from the new-entry window; renamed to its own name, it keeps them.
TEST_F(EditRoadTest, AGroupWhoseNameIsNotUtf8TakesNewAndMovedEntries)
{
    const QString latin1 = QStringLiteral("text|436166E9");
    WriteUnderneath(
        folder.file(EntriesStore::FileName),
        QStringLiteral("INSERT INTO GroupTable VALUES('1', CAST(X'436166E9' AS TEXT))"));
    app->UpdatelbGroup();
    const QString shown = QString::fromUtf8("Caf\xE9");
    ASSERT_GE(rowOf(win->lbGroup, shown), 0);

    // Renamed to its own name in the rename window: nothing changes.
    clickRow(win->lbGroup, rowOf(win->lbGroup, shown), true);
    WinEditGroup* rename = Windows::Live<WinEditGroup>();
    ASSERT_NE(rename, nullptr);
    click(rename->bbEdit);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(storedRows(EntriesStore::FileName,
                         QStringLiteral("SELECT hex(GroupName) FROM GroupTable WHERE "
                                        "hex(GroupName) LIKE '436166%'")),
              QStringList{"436166E9"});

    // A new entry in the editor's Detail Form, under the group chosen in the list.
    chooseGroup(shown);
    if (!win->bbDetail->isChecked()) click(win->bbDetail);
    click(win->bbCreateDoc);
    typeInto(win->TFName, QStringLiteral("Fresh"));
    click(win->bbEditList);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(storedValue(6, "GroupName"), latin1);

    // Bank moved into it with the editor's chooser.
    loadBank();
    chooseInChooser(win->PopNew, shown);
    tabOut(win->PopNew);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(storedValue(BankRow, "GroupName"), latin1);

    // A new entry from the new-entry window.
    click(win->bbMini);
    chooseGroup(shown);
    click(win->bbCreateDoc);
    WinNewList* window = Windows::Live<WinNewList>();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->PopNew->currentText(), shown);
    click(window->bbCreate);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(storedValue(7, "GroupName"), latin1);
}

// ---- The editor's own load and clear never drop typing ------------------------------------

// A door that reaches the list without passing any gate (here: the selection set from code)
// still cannot replace what was typed: the load saves it first, or refuses and keeps it.
TEST_F(EditRoadTest, TheEditorsLoadAndClearSaveTypingFirstWhateverTheDoor)
{
    loadBank();
    typeInto(win->tfComment, QStringLiteral(" typed"));
    win->lbList->SetListIndex(rowOf(win->lbList, QStringLiteral("x")));
    EXPECT_EQ(stored(BankRow, "Comment"), QStringLiteral("c typed"));
    EXPECT_EQ(win->TFName->text(), QStringLiteral("x"));

    // Refused: the list goes back to the entry the fields hold, the typing stays.
    selectRowid(BankRow);
    replaceText(win->TFName, QStringLiteral("Mail"));
    fake.messages.clear();
    win->lbList->SetListIndex(rowOf(win->lbList, QStringLiteral("x")));
    EXPECT_EQ(fake.messages, QStringList{"The Name 'Mail' already exists"});
    EXPECT_EQ(selectedEntry(), QStringLiteral("Bank"));
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Mail"));
    fake.messages.clear();
    win->lbList->SetListIndex(-1);
    EXPECT_EQ(fake.messages, QStringList{"The Name 'Mail' already exists"});
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Mail"));
    EXPECT_EQ(stored(BankRow, "Name"), QStringLiteral("Bank"));
}

// ---- New entries typed in the editor ------------------------------------------------------

// The Detail toggle with a new entry typed in the Detail Form saves it by that form's rules;
// a refusal keeps the form and the typing.
TEST_F(EditRoadTest, TheDetailToggleSavesANewEntryOfTheDetailFormFirst)
{
    chooseGroup(QStringLiteral("Home"));
    if (!win->bbDetail->isChecked()) click(win->bbDetail);
    click(win->bbCreateDoc);
    typeInto(win->TFName, QStringLiteral("Mail"));
    typeInto(win->TFun, QStringLiteral("someone"));
    fake.messages.clear();  // leaving the name field asked once already
    click(win->bbDetail);
    EXPECT_EQ(fake.messages, QStringList{"The Name 'Mail' already exists"});
    EXPECT_TRUE(win->bbDetail->isChecked()) << "the Detail Form stays";
    EXPECT_EQ(win->TFun->text(), QStringLiteral("someone"));
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr);

    fake.messages.clear();
    replaceText(win->TFName, QStringLiteral("Fresh"));
    click(win->bbDetail);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_FALSE(win->bbDetail->isChecked());
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr) << "no made-up entry";
    EXPECT_EQ(storedRows(EntriesStore::FileName,
                         QStringLiteral("SELECT Name || '|' || GroupName || '|' || Username FROM "
                                        "ListTable WHERE Name='Fresh'")),
              QStringList{"Fresh|Home|someone"});
}

// A note typed in the Note Form with no entry chosen is saved on a signal and on Lock as the
// new-entry window would propose it, without a window.
TEST_F(EditRoadTest, ANewNoteIsSavedOnASignalAsItsWindowWouldProposeIt)
{
    chooseGroup(QStringLiteral("Home"));
    if (win->bbDetail->isChecked()) click(win->bbDetail);
    win->lbList->SetListIndex(-1);
    typeInto(win->tfTemp, QStringLiteral("a note to keep"));
    std::raise(SIGTERM);
    EXPECT_EQ(execUntilQuit(), 0);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    const QStringList rows = storedRows(
        EntriesStore::FileName,
        QStringLiteral(
            "SELECT Name || '|' || GroupName FROM ListTable WHERE Temp='a note to keep'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("Name"))) << rows.first().toStdString();
    EXPECT_TRUE(rows.first().endsWith(QStringLiteral("|Home"))) << rows.first().toStdString();
}

TEST_F(EditRoadTest, ANewNoteIsSavedOnLockAsItsWindowWouldProposeIt)
{
    const QString password = QStringLiteral("open sesame");
    ASSERT_TRUE(app->RewriteMasterPassword(password));
    app->StoragesGetUpdate();
    chooseGroup(QStringLiteral("Home"));
    if (win->bbDetail->isChecked()) click(win->bbDetail);
    win->lbList->SetListIndex(-1);
    typeInto(win->tfTemp, QStringLiteral("a note to keep"));
    win->_FileLock_Action();
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr);
    EXPECT_NE(Windows::Live<WinAppPassword>(), nullptr) << "locked";
    EXPECT_FALSE(app->DataDB->IsConnected());
    Database db(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(db.ConnectSealed(SealedStores::keyFor(db.DatabaseFile(), password)));
    QStringList rows;
    db.ForEachRow(QStringLiteral("SELECT Name || '|' || GroupName FROM ListTable WHERE Temp=?"),
                  {QStringLiteral("a note to keep")},
                  [&rows](const RowView& row) { rows << row.Text(0); });
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("Name")));
    EXPECT_TRUE(rows.first().endsWith(QStringLiteral("|Home")));
}

// The new-entry window took the editor's note: its OK saves one entry with it. When the editor
// holds another new entry typed with that note, OK says so, naming the editor's entry.
TEST_F(EditRoadTest, OneOkNeverMakesTwoEntriesFromOneNote)
{
    chooseGroup(QStringLiteral("Home"));
    if (win->bbDetail->isChecked()) click(win->bbDetail);
    win->lbList->SetListIndex(-1);
    typeInto(win->tfTemp, QStringLiteral("one note"));
    click(win->bbEditList);  // the Note Form's save opens the new-entry window
    WinNewList* window = Windows::Live<WinNewList>();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->tfTemp->toPlainText(), QStringLiteral("one note"));

    // The editor goes on to a new entry of its own in the Detail Form, with the same note and
    // no name.
    click(win->bbDetail);
    typeInto(win->TFun, QStringLiteral("someone"));
    click(window->bbCreate);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages.first(),
              QStringLiteral("The main window's editor holds the new Doc without a name, typed "
                             "with this note and not saved yet. Save or clear it there first; "
                             "nothing was saved here."));
    EXPECT_EQ(Windows::Live<WinNewList>(), window);
    const auto withNote = [this] {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT Name FROM ListTable WHERE Temp='one note'"));
    };
    EXPECT_TRUE(withNote().isEmpty());

    // The editor's entry cleared: one OK, one entry.
    fake.messages.clear();
    win->TFun->clear();
    click(window->bbCreate);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(withNote().size(), 1);
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr);
    EXPECT_FALSE(win->Editor().Pending());
}

}  // namespace
