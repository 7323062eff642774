// The new-entry and edit-entry windows: layout, opening, saving by their buttons, and what a
// refused or failed save leaves.
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <cstring>
#include <functional>
#include <utility>

#include "EditingFixture.h"
#include "browse/WinCreateGroup.h"
#include "browse/WinEditGroup.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"
#include "platform/NoteArea.h"
#include "platform/Pictures.h"

namespace {

// A control's object name and the geometry it must have while the window is at its smallest size.
struct Place {
    const char* name;
    QRect rect;
};

// Finds each control by its object name and works out where it belongs after the window has grown;
// with shift and grow left out the geometry must match as listed. Grown by 100 both ways, TFName
// at (105, 46, 206, 23) becomes 306 wide, bbCreate moves from (105, 360) to (205, 460), and bbName
// moves right but keeps its y.
void expectPlaces(const QWidget* window, std::initializer_list<Place> places, QPoint shift = {},
                  QSize grow = QSize(0, 0))
{
    for (const Place& place : places) {
        const auto* control = window->findChild<QWidget*>(QLatin1String(place.name));
        ASSERT_NE(control, nullptr) << place.name;
        QRect expected = place.rect;
        // Labels keep their places; fields (from x 105) stretch with the right edge, buttons
        // move with it; the note stretches down, and the buttons under it move down.
        if (std::strncmp(place.name, "Label", 5) == 0) {
            // stays
        } else if (expected.left() == 105 && std::strncmp(place.name, "bb", 2) != 0) {
            // Buttons named bb may start at x 105 too, as bbCreate does, hence the second test
            // above.
            expected.setWidth(expected.width() + grow.width());
        } else {
            expected.translate(shift.x(), 0);
        }
        if (std::strcmp(place.name, "tfTemp") == 0) {
            // On top of the width it got above: 235 by 95 becomes 335 by 195.
            expected.setHeight(expected.height() + grow.height());
        } else if (expected.top() > 300) {
            // The bound of 300 separates the bottom row of buttons, at y 360 or 369, from the rows
            // above, the lowest of which starts at 250.
            expected.translate(0, shift.y());
        }
        EXPECT_EQ(control->geometry(), expected) << place.name;
    }
}

// Drives the real windows by clicks and keys over a store with five entries, and reads the store
// back to see what a save wrote. Messages, questions, tooltips and copies land in fake, where the
// tests look them up. Bank is the first entry, in Work, and Mail the fourth, in Home.
class EntryWindowsTest : public EditingFixture {
protected:
    void SetUp() override { start(standardEntries()); }

    // Returns null when no window opened, so callers check it first. bbMini is clicked without a
    // look at its state and must be up beforehand. The window is made active because typed keys
    // need a window with the focus.
    WinNewList* openNew()
    {
        click(win->bbMini);
        click(win->bbCreateDoc);
        WinNewList* window = Windows::Live<WinNewList>();
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }
    // May follow another window in the same test, since bbMini is pressed only when it is up.
    // Returns null when no window opened.
    WinEditList* openEdit(const QString& entry)
    {
        if (!win->bbMini->isChecked()) click(win->bbMini);
        chooseEntry(entry);
        win->_DocEdit_Action();
        WinEditList* window = Windows::Live<WinEditList>();
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }
    // "Edit Doc" under All Groups with no entry selected.
    WinEditList* openEditWithNothingSelected()
    {
        click(win->bbMini);
        chooseGroup(QStringLiteral("All Groups"));
        // Clears the selection while the list stays filled; an empty list would open no window at
        // all.
        win->lbList->SetListIndex(-1);
        win->_DocEdit_Action();
        return Windows::Live<WinEditList>();
    }
    // The group's row double-clicked in the full window, the new name typed, Save.
    void renameGroup(const QString& group, const QString& name)
    {
        if (win->bbMini->isChecked()) click(win->bbMini);
        clickRow(win->lbGroup, rowOf(win->lbGroup, group), true);
        WinEditGroup* rename = Windows::Live<WinEditGroup>();
        ASSERT_NE(rename, nullptr);
        replaceText(rename->TFName, name);
        click(rename->bbEdit);
        // The window closes after an accepted rename; still open, it would mean the new name was
        // refused.
        ASSERT_EQ(Windows::Live<WinEditGroup>(), nullptr) << "renamed";
    }
    // Does not check that the group was made; callers compare the lists afterwards.
    void createGroup(const QString& name)
    {
        if (win->bbMini->isChecked()) click(win->bbMini);
        click(win->bbCreateGroup);
        WinCreateGroup* create = Windows::Live<WinCreateGroup>();
        ASSERT_NE(create, nullptr);
        keys(create->TFName, name);
        click(create->bbCreate);
    }
    void deleteGroup(const QString& group)
    {
        if (win->bbMini->isChecked()) click(win->bbMini);
        chooseGroup(group);
        // Queued before the click, since the question is asked, and answered from this list, while
        // the click is being handled.
        fake.confirmAnswers.push_back(true);
        click(win->bbDelGroup);
    }
    // Picks a row of the chooser with the arrow keys, as a person does.
    static void pick(QComboBox* chooser, const QString& text)
    {
        const int wanted = chooser->findText(text);
        ASSERT_GE(wanted, 0) << text.toStdString();
        chooser->setFocus(Qt::TabFocusReason);
        // Each key press moves one row, up or down towards the wanted one. The check after it ends
        // the loop if a press moves nothing, which would otherwise go on for ever.
        while (chooser->currentIndex() != wanted) {
            const int before = chooser->currentIndex();
            QTest::keyClick(chooser, wanted > before ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(chooser->currentIndex(), before);
        }
    }
    static QStringList rows(const QComboBox* chooser)
    {
        QStringList texts;
        for (int i = 0; i < chooser->count(); ++i) texts << chooser->itemText(i);
        return texts;
    }
    // Another program's row, then the lists refilled.
    void storeMeanwhile(const QString& sql)
    {
        // Made on a connection of its own, so the application's connection takes no part in it;
        // the two calls at the end then bring its lists up to date, groups first.
        Database other(folder.file(EntriesStore::FileName));
        ASSERT_TRUE(other.Connect());
        ASSERT_TRUE(other.SQLExecute(sql));
        ASSERT_TRUE(other.Commit());
        other.Close();
        app->UpdatelbGroup();
        app->UpdatelbList();
    }
    static QString goneGroup(const QString& group)
    {
        return QStringLiteral("The group '") + group +
               QStringLiteral(
                   "' no longer exists: it was deleted or renamed meanwhile. Choose "
                   "another group. Nothing was saved.");
    }

    // A trigger that makes every write of that kind to ListTable fail.
    void failWrites(const char* kind)
    {
        // kind is a keyword such as INSERT or UPDATE, which cannot be bound and so goes into the
        // trigger's text. The trigger is stored in the file, so it also stops the application's
        // own connection until it is dropped.
        Database other(folder.file(EntriesStore::FileName));
        ASSERT_TRUE(other.Connect());
        ASSERT_TRUE(other.SQLExecute(QStringLiteral("CREATE TRIGGER fail BEFORE %1 ON ListTable "
                                                    "BEGIN SELECT RAISE(ABORT,'refused'); END")
                                         .arg(QLatin1String(kind))));
        ASSERT_TRUE(other.Commit());
    }
    // Runs the click while another connection is in the middle of a read: the commit fails.
    void whileTheStoreIsBusy(const std::function<void()>& act)
    {
        // The reader's lock lasts as long as its read, so the act runs inside the callback, for
        // the first row only. ListTable needs at least one row, or it does not run at all.
        Database reader(folder.file(EntriesStore::FileName));
        ASSERT_TRUE(reader.Connect());
        bool once = false;
        reader.ForEachRow(QStringLiteral("SELECT Name FROM ListTable"), {}, [&](const RowView&) {
            if (!std::exchange(once, true)) act();
        });
    }
};

// Checks the geometry at the smallest size and again 100 larger both ways, then what the window
// holds when it opens and the order of the Tab key.
TEST_F(EntryWindowsTest, TheNewEntryWindowsLayoutTitleAndOpening)
{
    chooseGroup(QStringLiteral("Work"));
    WinNewList* w = openNew();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Create New Doc"));
    EXPECT_EQ(w->size(), QSize(360, 423));
    EXPECT_EQ(w->minimumSize(), QSize(360, 423));
    const std::initializer_list<Place> places = {
        {"TFName", {105, 46, 206, 23}},         {"LabelNewDoc", {20, 47, 44, 20}},
        {"PopNew", {105, 14, 206, 21}},         {"LabelNewDoc1", {20, 15, 44, 20}},
        {"bbCancel", {234, 360, 57, 52}},       {"bbCreate", {105, 360, 57, 52}},
        {"LabelNewDoc2", {20, 81, 63, 20}},     {"TFun", {105, 80, 206, 23}},
        {"LabelNewDoc21", {20, 114, 73, 20}},   {"tfAcc", {105, 113, 206, 23}},
        {"tfPW", {105, 148, 206, 23}},          {"LabelNewDoc211", {20, 149, 63, 20}},
        {"LabelNewDoc2111", {20, 215, 63, 20}}, {"LabelNewDoc21111", {20, 184, 63, 20}},
        {"tfURL", {105, 183, 206, 23}},         {"LabelNewDoc211111", {20, 250, 63, 20}},
        {"bbPW", {316, 147, 24, 24}},           {"bbURL", {316, 180, 24, 24}},
        {"bbClear", {170, 360, 57, 52}},        {"bbUN", {316, 80, 24, 24}},
        {"bbName", {316, 46, 24, 24}},          {"tfTemp", {105, 249, 235, 95}},
        {"tfComment", {105, 214, 206, 23}},
    };
    expectPlaces(w, places);
    // Checked apart because it keeps its x and follows the bottom edge, from y 390 to 490, a rule
    // expectPlaces() has no branch for.
    EXPECT_EQ(w->findChild<QWidget*>("BevelButton1")->geometry(), QRect(20, 390, 74, 22));
    w->resize(460, 523);
    expectPlaces(w, places, {100, 100}, {100, 100});
    EXPECT_EQ(w->findChild<QWidget*>("BevelButton1")->geometry(), QRect(20, 490, 74, 22));

    EXPECT_EQ(w->bbCreate->text(), QStringLiteral("OK"));
    EXPECT_EQ(w->bbCreate->Picture(), Pictures::floppy_disk_241());
    EXPECT_EQ(w->bbCancel->text(), QStringLiteral("Close"));
    EXPECT_EQ(w->bbClear->Picture(), Pictures::eraser_241());
    EXPECT_EQ(w->bbName->Picture(), Pictures::gear_161());
    EXPECT_EQ(w->BevelButton1->text(), QStringLiteral("Try Example"));
    EXPECT_EQ(w->LabelNewDoc21->text(), QStringLiteral("Acc. Number:"));

    // Opening: a default name, the groups with the current one chosen, the main note.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Name[0-9]{7}$")).match(w->TFName->text()).hasMatch())
        << w->TFName->text().toStdString();
    // The seven digits must be those in the window's own Quick, not from elsewhere.
    EXPECT_EQ(w->TFName->text(), QStringLiteral("Name") + w->Quick.z7) << "the window's own";
    QStringList rows;
    for (int i = 0; i < w->PopNew->count(); ++i) rows << w->PopNew->itemText(i);
    EXPECT_EQ(rows, listed(win->lbGroup));
    EXPECT_EQ(w->PopNew->currentText(), QStringLiteral("Work"));
    EXPECT_EQ(w->tfPW->echoMode(), QLineEdit::Password) << "masked while Show is up";

    // The keyboard's way: name, group, user name, account, password, URL, note, comment.
    QStringList order;
    // Walks eight stops from TFName, passing over widgets that are hidden or take no focus. The
    // note comes before the comment although the comment's field stands higher in the window.
    QWidget* at = w->TFName;
    for (int i = 0; i < 8; ++i, at = at->nextInFocusChain()) {
        while (at->focusPolicy() == Qt::NoFocus || !at->isVisibleTo(w)) at = at->nextInFocusChain();
        order << at->objectName();
    }
    EXPECT_EQ(order, QStringList({"TFName", "PopNew", "TFun", "tfAcc", "tfPW", "tfURL", "tfTemp",
                                  "tfComment"}));
}

// One window goes through two refusals and then a save. The password and user name typed before
// the first refusal must be the ones stored at the end.
TEST_F(EntryWindowsTest, ARefusedNewEntryKeepsTheWindowAndEverythingTyped)
{
    WinNewList* w = openNew();
    ASSERT_NE(w, nullptr);
    replaceText(w->TFName, QStringLiteral("   "));
    typeInto(w->tfPW, QStringLiteral("p\"w'\\x"));
    typeInto(w->TFun, QStringLiteral("me"));
    click(w->bbCreate);
    EXPECT_EQ(fake.messages, QStringList{"Name field cannot be blank"});
    ASSERT_EQ(Windows::Live<WinNewList>(), w) << "still open";
    EXPECT_EQ(w->tfPW->text(), QStringLiteral("p\"w'\\x"));

    // Bank is taken: the blanks do not make the name new.
    replaceText(w->TFName, QStringLiteral(" Bank "));
    click(w->bbCreate);
    EXPECT_EQ(fake.messages.last(), QStringLiteral("The Name 'Bank' already exists"));
    ASSERT_EQ(Windows::Live<WinNewList>(), w);
    EXPECT_EQ(w->TFun->text(), QStringLiteral("me"));
    EXPECT_EQ(stored().size(), 5);

    replaceText(w->TFName, QStringLiteral("Bank 2"));
    click(w->bbCreate);
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr) << "closed after the save";
    // The stored line is name, group, user name, password and note. The test picks no group, so it
    // is UnGroup.
    EXPECT_EQ(stored().last(), QStringLiteral("Bank 2|UnGroup|me|p\"w'\\x|"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("Bank 2"));
}

// Covers the window's helpers, none of which saves: example texts, clearing, tooltips and the
// password mask.
TEST_F(EntryWindowsTest, TryExampleClearTooltipsAndTheMask)
{
    WinNewList* w = openNew();
    ASSERT_NE(w, nullptr);
    click(w->BevelButton1);
    EXPECT_TRUE(w->TFun->text().startsWith(QLatin1String("myUN")));
    EXPECT_EQ(w->TFun->text().size(), 8);
    EXPECT_EQ(w->tfAcc->text().size(), 6);
    EXPECT_EQ(w->tfPW->text().size(), 12);
    EXPECT_EQ(w->tfComment->text(), QStringLiteral("This is my Comment"));
    EXPECT_EQ(w->tfTemp->toPlainText(),
              QStringLiteral("This is my Note\nThis is my Note\nThis is my Note\nThis is my Note"));
    const QString first = w->tfPW->text();
    click(w->BevelButton1);
    // A second click makes a new password, so the example is not a fixed text.
    EXPECT_NE(w->tfPW->text(), first);
    click(w->bbClear);
    for (QLineEdit* field : {w->TFName, w->TFun, w->tfAcc, w->tfPW, w->tfURL, w->tfComment}) {
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    }
    EXPECT_TRUE(w->tfTemp->toPlainText().isEmpty());

    // Sent by hand, so no real pointer has to move. The tooltip is expected at once, 20 pixels
    // below wherever the pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w->bbName, &enter);
    ASSERT_EQ(fake.tooltips.size(), 1u);
    EXPECT_EQ(fake.tooltips[0].first, QStringLiteral("Name Generator"));
    EXPECT_EQ(fake.tooltips[0].second, QCursor::pos() + QPoint(0, 20));
    QApplication::sendEvent(w->bbURL, &enter);
    EXPECT_EQ(fake.tooltips.back().first, QStringLiteral("Open URL"));

    // bbShow belongs to the main window; the open entry window has to follow it without being
    // opened again.
    win->bbShow->click();
    EXPECT_EQ(w->tfPW->echoMode(), QLineEdit::Normal) << "follows the Show toggle";
}

// The main window's note field is typed into with no entry selected, so there is no entry to save
// it to. A click elsewhere then has to hand the text to a new-entry window instead of losing it.
TEST_F(EntryWindowsTest, SaveInTheNoteFormTakesTheNoteIntoTheWindow)
{
    chooseGroup(QStringLiteral("Home"));
    win->tfTemp->setFocus(Qt::OtherFocusReason);
    keys(win->tfTemp, QStringLiteral("typed note"));
    // A click in the entry list saves first: in the Note Form with nothing selected that opens
    // the window.
    clickRow(win->lbList, 0);
    WinNewList* w = Windows::Live<WinNewList>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->tfTemp->toPlainText(), QStringLiteral("typed note"));
    EXPECT_EQ(w->PopNew->currentText(), QStringLiteral("Home"));
    click(w->bbCreate);
    // Everything after the name, which the window made up and the test cannot know. User name and
    // password are empty, hence the run of bars.
    EXPECT_EQ(stored().last().section(QLatin1Char('|'), 1), QStringLiteral("Home|||typed note"));
    EXPECT_EQ(selectedGroup(), QStringLiteral("Home"));
}

// Fails the same save twice, first at the insert, then at the commit. Both times there must be one
// message, the window stays with its texts, and nothing may be left for a later commit.
TEST_F(EntryWindowsTest, ANewEntryWhoseWriteFailsIsReportedAndKeptInTheWindow)
{
    failWrites("INSERT");
    WinNewList* w = openNew();
    ASSERT_NE(w, nullptr);
    typeInto(w->tfPW, QStringLiteral("secret"));
    click(w->bbCreate);
    ASSERT_EQ(fake.messages.size(), 1) << "only the store that failed";
    // 1811 is SQLite's extended code for an abort raised by a trigger, and the 5 further down its
    // code for a busy database.
    EXPECT_TRUE(fake.messages[0].startsWith(QLatin1String("DataQ Error: 1811")))
        << fake.messages[0].toStdString();
    ASSERT_EQ(Windows::Live<WinNewList>(), w);
    EXPECT_EQ(w->tfPW->text(), QStringLiteral("secret"));
    EXPECT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(stored().size(), 5);

    // The commit failing: the same.
    Database other(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(other.Connect());
    ASSERT_TRUE(other.SQLExecute(QStringLiteral("DROP TRIGGER fail")));
    ASSERT_TRUE(other.Commit());
    other.Close();
    fake.messages.clear();
    whileTheStoreIsBusy([&] { click(w->bbCreate); });
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].startsWith(QLatin1String("DataQ Error: 5")))
        << fake.messages[0].toStdString();
    ASSERT_EQ(Windows::Live<WinNewList>(), w);
    EXPECT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(stored().size(), 5);
    // No second pair of pseudo-groups and none missing after two failed saves.
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Work", "Home"}));
}

TEST_F(EntryWindowsTest, TheEditWindowsLayoutAndWhatItLoads)
{
    chooseGroup(QStringLiteral("All Groups"));
    WinEditList* w = openEdit(QStringLiteral("Bank"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Edit Doc"));
    EXPECT_EQ(w->size(), QSize(373, 438));
    EXPECT_EQ(w->minimumSize(), QSize(373, 438));
    expectPlaces(w, {{"TFName", {105, 45, 199, 23}},
                     {"PopNew", {105, 13, 199, 21}},
                     {"TFun", {105, 80, 199, 23}},
                     {"tfAcc", {105, 113, 199, 23}},
                     {"tfPW", {105, 148, 199, 23}},
                     {"tfURL", {105, 183, 199, 23}},
                     {"tfComment", {105, 214, 199, 23}},
                     {"tfTemp", {105, 249, 199, 108}},
                     {"bbPW", {338, 148, 24, 24}},
                     {"bbURL", {338, 183, 24, 24}},
                     {"bbName", {338, 45, 24, 24}},
                     {"bbUN", {338, 80, 24, 24}},
                     {"bbCancel", {246, 369, 57, 52}},
                     {"bbEditList", {105, 369, 57, 52}},
                     {"bbClear", {176, 369, 57, 52}},
                     {"LabelNewDoc21", {20, 114, 73, 20}}});
    EXPECT_EQ(w->bbACCsmall->geometry(), QRect(313, 113, 24, 24));
    // Both kinds of small button move right by 100 and keep their y, so they stay beside their
    // fields, which stretch.
    w->resize(473, 538);
    EXPECT_EQ(w->bbACCsmall->geometry(), QRect(413, 113, 24, 24)) << "copy buttons follow T, R";
    EXPECT_EQ(w->bbPW->geometry(), QRect(438, 148, 24, 24)) << "generators follow T, R";
    EXPECT_EQ(w->bbEditList->text(), QStringLiteral("Save"));
    EXPECT_EQ(w->bbCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(w->bbUNsmall1->Picture(), Pictures::accountingCopy_16());

    // Loaded() keeps the entry as it was read, apart from the fields, which the person may change.
    EXPECT_EQ(w->Loaded().Text(StoredEntry::Name), QStringLiteral("Bank"));
    EXPECT_EQ(w->TFName->text(), QStringLiteral("Bank"));
    EXPECT_EQ(w->PopNew->currentText(), QStringLiteral("Work"));
    EXPECT_EQ(w->tfPW->text(), QStringLiteral("pw'1\"\\"));
    EXPECT_EQ(w->tfPW->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->tfTemp->toPlainText(), QStringLiteral("line 1\nline 2"));
}

// The window is bound to the entry it loaded. Choosing Mail and asking for the edit window again
// brings the old one forward with its unsaved text, and Save still goes to Bank.
TEST_F(EntryWindowsTest, SaveChangesTheEntryTheWindowLoadedWhateverIsSelectedLater)
{
    WinEditList* w = openEdit(QStringLiteral("Bank"));
    ASSERT_NE(w, nullptr);
    replaceText(w->tfPW, QStringLiteral("new \"pw\" \\ 'x'"));
    chooseEntry(QStringLiteral("Mail"));
    win->_DocEdit_Action();
    EXPECT_EQ(Windows::Live<WinEditList>(), w) << "the same window comes forward";
    EXPECT_EQ(w->TFName->text(), QStringLiteral("Bank"));
    click(w->bbEditList);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);
    EXPECT_EQ(stored().at(0), QStringLiteral("Bank|Work|user|new \"pw\" \\ 'x'|line 1\nline 2"));
    EXPECT_EQ(stored().at(3), QStringLiteral("Mail|Home|user|pm|mail note"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("Bank")) << "the saved entry, by its row";
}

// An entry that is gone is put as a question, while a broken rule is a plain message, so the two
// are looked for in different lists of fake.
TEST_F(EntryWindowsTest, AnEntryDeletedMeanwhileIsNotSavedAndTheWindowKeepsItsValues)
{
    WinEditList* w = openEdit(QStringLiteral("Mail"));
    ASSERT_NE(w, nullptr);
    replaceText(w->TFun, QStringLiteral("kept"));
    Database other(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(other.Connect());
    ASSERT_TRUE(other.SQLExecute(QStringLiteral("DELETE FROM ListTable WHERE Name='Mail'")));
    ASSERT_TRUE(other.Commit());
    click(w->bbEditList);  // the question's Escape: Keep Editing
    ASSERT_EQ(fake.questions.size(), 1u);
    EXPECT_TRUE(fake.questions[0].text.startsWith(
        QStringLiteral("The Doc 'Mail' no longer exists: it was deleted or renamed meanwhile.")));
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(Windows::Live<WinEditList>(), w);
    EXPECT_EQ(w->TFun->text(), QStringLiteral("kept"));
    EXPECT_EQ(stored().size(), 4);

    // A blank name is refused before anything else; the window stays.
    fake.messages.clear();
    click(w->bbClear);
    EXPECT_EQ(w->Loaded().Text(StoredEntry::Name), QStringLiteral("Mail"))
        << "Clear leaves the loaded entry";
    click(w->bbEditList);
    EXPECT_EQ(fake.messages, QStringList{"Name field cannot be blank"});
    EXPECT_EQ(Windows::Live<WinEditList>(), w);
}

// The counterpart for a change: fails at the update, then at the commit, and succeeds once the
// store is free. Section 3 of a stored line is the password, which must keep its old text until
// then.
TEST_F(EntryWindowsTest, AChangeWhoseWriteFailsIsReportedAndKeptInTheWindow)
{
    failWrites("UPDATE");
    WinEditList* w = openEdit(QStringLiteral("Bank"));
    ASSERT_NE(w, nullptr);
    replaceText(w->tfPW, QStringLiteral("changed"));
    click(w->bbEditList);
    ASSERT_EQ(fake.messages.size(), 1) << "only the store that failed";
    EXPECT_TRUE(fake.messages[0].startsWith(QLatin1String("DataQ Error: ")));
    EXPECT_EQ(Windows::Live<WinEditList>(), w);
    EXPECT_EQ(w->tfPW->text(), QStringLiteral("changed"));
    EXPECT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(stored().at(0).section(QLatin1Char('|'), 3, 3), QStringLiteral("pw'1\"\\"));

    Database other(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(other.Connect());
    ASSERT_TRUE(other.SQLExecute(QStringLiteral("DROP TRIGGER fail")));
    ASSERT_TRUE(other.Commit());
    other.Close();
    fake.messages.clear();
    whileTheStoreIsBusy([&] { click(w->bbEditList); });
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].startsWith(QLatin1String("DataQ Error: 5")));
    EXPECT_EQ(Windows::Live<WinEditList>(), w);
    EXPECT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(stored().at(0).section(QLatin1Char('|'), 3, 3), QStringLiteral("pw'1\"\\"));

    click(w->bbEditList);  // the store free again: saved, closed
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);
    EXPECT_EQ(stored().at(0).section(QLatin1Char('|'), 3, 3), QStringLiteral("changed"));
}

// Copying takes the text in the field, saved or not: the typed + is part of the copy. The password
// goes out by a separate way, recorded in secretCopies.
TEST_F(EntryWindowsTest, CopyButtonsCopyWhatTheWindowShowsTheirTooltipsAfterAPause)
{
    WinEditList* w = openEdit(QStringLiteral("Bank"));
    ASSERT_NE(w, nullptr);
    typeInto(w->tfPW, QStringLiteral("+"));
    click(w->bbPWsmall);
    EXPECT_EQ(fake.secretCopies, QStringList{"pw'1\"\\+"});
    // Despite its name this button copies the note, the text of tfTemp.
    click(w->bbCommentbbACCsmall1);
    EXPECT_EQ(fake.copied.last(), QStringLiteral("line 1\nline 2"));
    click(w->bbUNsmall1);
    EXPECT_EQ(fake.copied.last(), QStringLiteral("Bank"));

    QEvent enter(QEvent::Enter);
    // A copy button starts a timer instead of showing its tooltip. ShowPendingHint() stands for
    // the timer running out, so the test does not wait; the generator button further down shows
    // its tooltip at once.
    QApplication::sendEvent(w->bbURLsmall, &enter);
    EXPECT_TRUE(fake.tooltips.empty()) << "not at once";
    EXPECT_TRUE(w->HintTimer().isActive());
    w->ShowPendingHint();  // the pause is over
    ASSERT_EQ(fake.tooltips.size(), 1u);
    EXPECT_EQ(fake.tooltips[0].first, QStringLiteral("Copy URL to Clipboard"));
    EXPECT_EQ(fake.tooltips[0].second, QCursor::pos() + QPoint(0, 20));
    QApplication::sendEvent(w->bbPW, &enter);
    EXPECT_EQ(fake.tooltips.back().first, QStringLiteral("Password Generator")) << "at once";
}

// With entries listed and none selected the window opens empty; with an empty list it does not
// open.
TEST_F(EntryWindowsTest, NoEditWindowForAnEmptyListAndAnEmptyOneWithNothingSelected)
{
    WinEditList* w = openEditWithNothingSelected();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Loaded().Text(StoredEntry::Name).isEmpty());
    EXPECT_TRUE(w->TFName->text().isEmpty());
    EXPECT_EQ(w->PopNew->currentText(), QStringLiteral("All Groups"));
    // Closed here so that the null check further down speaks of the second attempt.
    w->close();

    Database other(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(other.Connect());
    ASSERT_TRUE(other.SQLExecute(QStringLiteral("INSERT INTO GroupTable VALUES('1','Empty')")));
    ASSERT_TRUE(other.Commit());
    app->UpdatelbGroup();
    chooseGroup(QStringLiteral("Empty"));
    ASSERT_EQ(win->lbList->ListCount(), 0);
    win->_DocEdit_Action();
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);
    // Nor may a message or another window have come up in its place.
    for (QWidget* shown : visibleWindows()) EXPECT_EQ(shown, win);
}

// The first entry of a new store, through the new-entry window.
class EmptyStoreTest : public EditingFixture {
protected:
    void SetUp() override { start({}); }
};

// A store with no groups at all: the window's chooser is empty, and the save has to add the
// pseudo-groups along with the entry. The second save must find them there.
TEST_F(EmptyStoreTest, TheFirstEntrySeedsThePseudoGroupsOnce)
{
    ASSERT_EQ(win->lbGroup->ListCount(), 0);
    click(win->bbMini);
    click(win->bbCreateDoc);
    WinNewList* w = Windows::Live<WinNewList>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PopNew->count(), 0);
    const QString name = w->TFName->text();
    click(w->bbCreate);
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr);
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup"}));
    EXPECT_EQ(stored(), QStringList{name + "|UnGroup|||"});
    EXPECT_EQ(listed(win->lbGroup), QStringList({"All Groups", "UnGroup"}));
    // The list of groups is filled by the save without any of them becoming selected.
    EXPECT_EQ(selectedGroup(), QStringLiteral("<none>"));
    EXPECT_EQ(listed(win->lbList), QStringList{name});
    EXPECT_EQ(selectedEntry(), name);
    EXPECT_EQ(win->TFName->text(), name) << "loaded into the editor";

    click(win->bbCreateDoc);
    click(Windows::Live<WinNewList>()->bbCreate);
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup"})) << "no second pair";
    EXPECT_EQ(stored().size(), 2);
}

// The new-entry window copies the groups when it opens; groups made, renamed or deleted
// meanwhile reach its chooser, and a chosen group that is gone is named and refused.
TEST_F(EntryWindowsTest, TheNewEntryWindowFollowsTheGroupsAndRefusesOneThatIsGone)
{
    chooseGroup(QStringLiteral("Work"));
    WinNewList* w = openNew();
    ASSERT_NE(w, nullptr);
    typeInto(w->tfPW, QStringLiteral("kept"));
    // Also brings the main window out of its mini form while the new-entry window stays open.
    createGroup(QStringLiteral("Travel"));
    EXPECT_EQ(rows(w->PopNew), listed(win->lbGroup));
    EXPECT_TRUE(rows(w->PopNew).contains(QStringLiteral("Travel")));
    EXPECT_EQ(w->PopNew->currentText(), QStringLiteral("Work")) << "the choice stays";

    renameGroup(QStringLiteral("Work"), QStringLiteral("Job"));
    // Work has left the list of groups but is the window's current choice, so it is kept as an
    // extra last row.
    EXPECT_EQ(rows(w->PopNew), listed(win->lbGroup) << QStringLiteral("Work"));
    EXPECT_EQ(w->PopNew->currentText(), QStringLiteral("Work")) << "shown until saved";
    fake.messages.clear();
    click(w->bbCreate);
    EXPECT_EQ(fake.messages, QStringList{goneGroup(QStringLiteral("Work"))});
    ASSERT_EQ(Windows::Live<WinNewList>(), w) << "kept open";
    EXPECT_EQ(w->tfPW->text(), QStringLiteral("kept"));
    EXPECT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(stored().size(), 5);

    // The same window saves once a group that exists is picked; nothing has to be typed again.
    pick(w->PopNew, QStringLiteral("Job"));
    click(w->bbCreate);
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr);
    EXPECT_EQ(stored().last().section(QLatin1Char('|'), 1, 1), QStringLiteral("Job"));
    EXPECT_EQ(selectedGroup(), QStringLiteral("Job"));
}

// The edit-entry window shows the entry's own group, listed or not; it follows a rename of
// that group; a group the person chose and that was deleted meanwhile is refused.
TEST_F(EntryWindowsTest, TheEditWindowKeepsTheEntrysGroupAndRefusesAChosenOneThatIsGone)
{
    // Legacy has no row in GroupTable, so the chooser has to show a group that the main window
    // does not list.
    storeMeanwhile(
        QStringLiteral("INSERT INTO ListTable VALUES('2','Old','Legacy','u','a','po','','c','')"));
    chooseGroup(QStringLiteral("All Groups"));
    WinEditList* w = openEdit(QStringLiteral("Old"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PopNew->currentText(), QStringLiteral("Legacy"));
    replaceText(w->tfPW, QStringLiteral("changed"));
    // Keeping an unlisted group is allowed for the entry that is already in it.
    click(w->bbEditList);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);
    EXPECT_EQ(stored().last(), QStringLiteral("Old|Legacy|u|changed|"));

    click(win->bbMini);  // the full window again, where the groups are
    chooseGroup(QStringLiteral("Work"));
    w = openEdit(QStringLiteral("Bank"));
    ASSERT_NE(w, nullptr);
    renameGroup(QStringLiteral("Work"), QStringLiteral("Job"));
    EXPECT_EQ(w->PopNew->currentText(), QStringLiteral("Job")) << "the entry's group, renamed";
    // Unlike in the new-entry window the old name is not kept: the entry itself has moved to Job
    // with the rename.
    EXPECT_FALSE(rows(w->PopNew).contains(QStringLiteral("Work")));
    // Picked by hand first and deleted after, so the choice is the person's and must not be
    // silently replaced.
    pick(w->PopNew, QStringLiteral("Home"));
    deleteGroup(QStringLiteral("Home"));
    EXPECT_EQ(w->PopNew->currentText(), QStringLiteral("Home")) << "the person's choice";
    replaceText(w->tfPW, QStringLiteral("kept"));
    fake.messages.clear();
    click(w->bbEditList);
    EXPECT_EQ(fake.messages, QStringList{goneGroup(QStringLiteral("Home"))});
    ASSERT_EQ(Windows::Live<WinEditList>(), w);
    EXPECT_EQ(w->tfPW->text(), QStringLiteral("kept"));
    EXPECT_TRUE(app->DataDB->Commit());
    // Job comes from the rename in the store; the refused save has left the password alone.
    EXPECT_EQ(stored().at(0), QStringLiteral("Bank|Job|user|pw'1\"\\|line 1\nline 2"));

    pick(w->PopNew, QStringLiteral("Job"));
    click(w->bbEditList);
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);
    EXPECT_EQ(stored().at(0), QStringLiteral("Bank|Job|user|kept|line 1\nline 2"));
}

// However large the window, the button beside a field copies that field.
TEST_F(EntryWindowsTest, EachCopyButtonStaysBesideItsFieldInALargerWindow)
{
    WinEditList* w = openEdit(QStringLiteral("Bank"));
    ASSERT_NE(w, nullptr);
    replaceText(w->tfURL, QStringLiteral("https://url.example"));
    replaceText(w->tfComment, QStringLiteral("the comment"));
    w->resize(w->width() + 150, w->height() + 250);
    QWidget* const fields[] = {w->TFName, w->TFun,      w->tfAcc, w->tfPW,
                               w->tfURL,  w->tfComment, w->tfTemp};
    for (QWidget* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        const QRect at = field->geometry();
        // The point lies 20 to the right of the field's last column and 12 below its top. At the
        // opening size that is (323, 125) for tfAcc, inside bbACCsmall at x 313 to 336 and y 113
        // to 136.
        auto* beside =
            qobject_cast<QAbstractButton*>(w->childAt(QPoint(at.right() + 20, at.top() + 12)));
        ASSERT_NE(beside, nullptr) << "no button beside the field";
        fake.copied.clear();
        click(beside);
        ASSERT_EQ(fake.copied.size(), 1);
        const auto* line = qobject_cast<QLineEdit*>(field);
        // The note is no QLineEdit, so the cast gives null and its text is read as plain text.
        EXPECT_EQ(fake.copied[0], line != nullptr ? line->text() : w->tfTemp->toPlainText());
    }
    EXPECT_EQ(fake.secretCopies, QStringList{"pw'1\"\\"}) << "the password as a secret";
}

// A huge value shows only its head in messages and in the main window's title.
TEST_F(EntryWindowsTest, HugeNamesShowTheirHeadInMessagesAndTheTitle)
{
    const QString name(50000, QLatin1Char('n'));
    const QString group(50000, QLatin1Char('g'));
    const QString head = name.left(300) + QChar(0x2026);
    const QString groupHead = group.left(300) + QChar(0x2026);
    // Put into the SQL text as it is, which works because the name is letters alone.
    storeMeanwhile(QStringLiteral("INSERT INTO GroupTable VALUES('1','%1')").arg(group));
    storeMeanwhile(
        QStringLiteral("INSERT INTO ListTable VALUES('2','%1','%2','u','a','p','','c','')")
            .arg(name, group));
    chooseGroup(QStringLiteral("All Groups"));
    chooseEntry(name);
    // The title names the entry's own group, not the chosen All Groups.
    EXPECT_EQ(win->windowTitle(), app->ProgramName + QStringLiteral(" - ") + groupHead +
                                      QStringLiteral(" [") + head + QStringLiteral("]"));

    // Pasted, as such a name comes.
    QApplication::clipboard()->setText(name);
    WinNewList* w = openNew();
    ASSERT_NE(w, nullptr);
    replaceText(w->TFName, QString());
    QTest::keyClick(w->TFName, Qt::Key_V, Qt::ControlModifier);
    // A QLineEdit takes 32767 characters unless its limit is raised, so the full 50000 show that
    // the field does not cut a pasted name.
    ASSERT_EQ(w->TFName->text(), name);
    click(w->bbCreate);
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The Name '") + head +
                                         QStringLiteral("' already exists")});
    w->close();

    fake.messages.clear();
    QApplication::clipboard()->setText(group);
    // Releases bbMini, which openNew() pressed, since groups are made in the full window.
    click(win->bbMini);
    click(win->bbCreateGroup);
    WinCreateGroup* create = Windows::Live<WinCreateGroup>();
    ASSERT_NE(create, nullptr);
    QTest::keyClick(create->TFName, Qt::Key_V, Qt::ControlModifier);
    click(create->bbCreate);
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The group name '") + groupHead +
                                         QStringLiteral("' already exists")});
}

// "Edit Doc" with no entry selected loads nothing; its Save says so and writes nothing.
TEST_F(EntryWindowsTest, SaveWithNoEntryLoadedSaysNoneIsChosen)
{
    WinEditList* w = openEditWithNothingSelected();
    ASSERT_NE(w, nullptr);
    // Not blank and not taken, so the save can be refused for one reason alone.
    typeInto(w->TFName, QStringLiteral("Typed"));
    typeInto(w->tfPW, QStringLiteral("secret"));
    const QStringList before = stored();
    click(w->bbEditList);
    EXPECT_EQ(fake.messages, QStringList{"No Doc is chosen, so nothing was saved."});
    ASSERT_EQ(Windows::Live<WinEditList>(), w) << "kept open with what was typed";
    EXPECT_EQ(w->TFName->text(), QStringLiteral("Typed"));
    EXPECT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(stored(), before);
}

// The main window's editor saves by the same rules: a group chosen there that another
// program deleted meanwhile is refused, and nothing is written.
TEST_F(EntryWindowsTest, TheMainWindowsEditorRefusesAChosenGroupThatIsGone)
{
    chooseGroup(QStringLiteral("Work"));
    // bbDetail is pressed only if it is up, as a second click would release it again.
    if (!win->bbDetail->isChecked()) click(win->bbDetail);
    chooseEntry(QStringLiteral("Bank"));
    // The order counts: Home is picked while it exists, deleted behind the window's back, and the
    // save comes when the focus leaves the chooser.
    pick(win->PopNew, QStringLiteral("Home"));
    Database other(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(other.Connect());
    ASSERT_TRUE(other.SQLExecute(QStringLiteral("DELETE FROM GroupTable WHERE GroupName='Home'")));
    ASSERT_TRUE(other.Commit());
    other.Close();
    tabOut(win->PopNew);
    EXPECT_EQ(fake.messages, QStringList{goneGroup(QStringLiteral("Home"))});
    EXPECT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(stored().at(0), QStringLiteral("Bank|Work|user|pw'1\"\\|line 1\nline 2"));
}

}  // namespace
