// The entry list's selection, double-click, drag and context menu, and the menu commands
// that edit entries.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

#include "EditingFixture.h"
#include "UserActions.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"
#include "mainwindow/MenuBar1.h"

namespace {

// Runs each test against a freshly started program holding the five standard entries, and drives
// the entry list through its context menu, double-clicks and menu bar. What the program did is
// read back from three places: the widgets of the main window, the rows in the store, and the
// fake, which records copies, messages, questions and opened addresses. Those records add up
// within a test, so checks on their size or last item depend on the order of the steps. Several
// tests also write to the store through another connection, so that the visible list and the
// stored rows disagree.
class EntryListTest : public EditingFixture {
protected:
    // A fatal failure inside start() is recorded during SetUp, and googletest then skips the test
    // body, so the tests can use win without checking it.
    void SetUp() override { start(standardEntries()); }

    QStringList contextOnList(const QString& caption, const QString& sub = {})
    {
        // With nothing selected the index is -1 and max() turns it into row 0, so the click still
        // lands on an entry when there is one. A test that needs a click away from the rows calls
        // contextChoose with its own point. The row is not scrolled into view here.
        const int row = std::max(win->lbList->ListIndex(), 0);
        const QPoint at =
            win->lbList->ListCount() > 0
                ? win->lbList->visualRect(win->lbList->model()->index(row, 0)).center()
                : QPoint(5, 5);
        return contextChoose(win->lbList->viewport(), at, caption, sub);
    }
    void narrow()
    {
        click(win->bbMini);
        ASSERT_TRUE(win->bbMini->isChecked());
    }
    QAction* item(const char* name) const
    {
        // The cast is not checked at run time, so the window's menu bar has to be a MenuBar1.
        // Items are looked up by an internal name such as DocNew, not by their caption.
        return static_cast<MenuBar1*>(win->menuBar())->Item(QString::fromLatin1(name));
    }
};

TEST_F(EntryListTest, TheContextMenuOffersEveryItemInItsOrder)
{
    chooseEntry(QStringLiteral("Bank"));
    // An empty caption matches no item: contextChoose notes what is offered, closes the menu and
    // triggers nothing. In its result "-" stands for a separator, and two leading spaces mark an
    // item of a submenu.
    const QStringList offered = contextOnList(QString());
    EXPECT_EQ(
        offered,
        QStringList({"Create New Doc", "Edit Doc", "Delete Doc", "-", "Export Doc", "Copy",
                     "  Name to Clipboard", "  Group to Clipboard", "  Username to Clipboard",
                     "  Acc Number to Clipboard", "  Password to Clipboard", "  URL to Clipboard",
                     "  Comment to Clipboard", "  Content to Clipboard", "-", "Open URL"}));
}

TEST_F(EntryListTest, CopyRowsCopyTheStoredFieldsOfTheEntrySeen)
{
    chooseEntry(QStringLiteral("Bank"));
    contextOnList(QStringLiteral("Password to Clipboard"), QStringLiteral("Copy"));
    EXPECT_EQ(fake.secretCopies, QStringList{"pw'1\"\\"}) << "the password in clear, as a secret";
    contextOnList(QStringLiteral("Content to Clipboard"), QStringLiteral("Copy"));
    EXPECT_EQ(fake.copied.last(), QStringLiteral("line 1\nline 2"));
    contextOnList(QStringLiteral("Group to Clipboard"), QStringLiteral("Copy"));
    EXPECT_EQ(fake.copied.last(), QStringLiteral("Work"));

    // Changed in the store meanwhile: the store's value is copied.
    Database other(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(other.Connect());
    // Without a WHERE clause every entry gets the new user name. Bank stays selected and is not
    // loaded again, so "now" can only come from a read of the store at the time of the copy.
    ASSERT_TRUE(other.SQLExecute(QStringLiteral("UPDATE ListTable SET Username='now'")));
    ASSERT_TRUE(other.Commit());
    contextOnList(QStringLiteral("Username to Clipboard"), QStringLiteral("Copy"));
    EXPECT_EQ(fake.copied.last(), QStringLiteral("now"));

    // Deleted meanwhile, or nothing selected: nothing is copied.
    ASSERT_TRUE(other.SQLExecute(QStringLiteral("DELETE FROM ListTable WHERE Name='Bank'")));
    ASSERT_TRUE(other.Commit());
    // Taken before both attempts, so one comparison at the end covers them: first with Bank still
    // selected but gone from the store, then with no selection at all.
    const qsizetype copies = fake.copied.size();
    contextOnList(QStringLiteral("Name to Clipboard"), QStringLiteral("Copy"));
    win->lbList->SetListIndex(-1);
    contextChoose(win->lbList->viewport(), QPoint(5, 200), QStringLiteral("Name to Clipboard"),
                  QStringLiteral("Copy"));
    EXPECT_EQ(fake.copied.size(), copies);
}

TEST_F(EntryListTest, DeleteDocAsksNamesTheEntryAndAlwaysUpdatesTheTotals)
{
    chooseEntry(QStringLiteral("Bank"));
    // A text the program would not write itself shows that the label is set again even when the
    // deletion is refused.
    win->LabelSumName->setText(QStringLiteral("stale"));
    contextOnList(QStringLiteral("Delete Doc"));
    // No answer has been queued yet, and the question then counts as refused: all five entries
    // remain.
    ASSERT_EQ(fake.confirmations.size(), 1u);
    EXPECT_EQ(fake.confirmations[0].message,
              QStringLiteral("Are you sure you want to delete  'Bank' (Doc) ?"));
    EXPECT_EQ(stored().size(), 5) << "cancelled";
    EXPECT_EQ(win->LabelSumName->text(), QStringLiteral("Total: 5"));

    fake.confirmAnswers = {true};
    chooseEntry(QStringLiteral("Bank"));
    contextOnList(QStringLiteral("Delete Doc"));
    EXPECT_EQ(stored().size(), 4);
    EXPECT_EQ(win->LabelSumName->text(), QStringLiteral("Total: 4"));

    win->lbList->SetListIndex(-1);
    contextChoose(win->lbList->viewport(), QPoint(5, 200), QStringLiteral("Delete Doc"));
    EXPECT_EQ(fake.messages.last(), QStringLiteral("Please select first the doc to be deleted"));
    // Mail is the only entry in Home, so deleting it empties the visible list while Shop and the
    // two x entries stay in the store. Delete Doc has a message of its own for an empty list,
    // whereas Open URL still asks for a selection.
    chooseGroup(QStringLiteral("Home"));
    fake.confirmAnswers = {true};
    chooseEntry(QStringLiteral("Mail"));
    contextOnList(QStringLiteral("Delete Doc"));
    ASSERT_EQ(win->lbList->ListCount(), 0);
    contextOnList(QStringLiteral("Delete Doc"));
    EXPECT_EQ(fake.messages.last(), QStringLiteral("You have no Doc"));
    contextOnList(QStringLiteral("Open URL"));
    EXPECT_EQ(fake.messages.last(),
              QStringLiteral("Please select first the doc that contain the URL"));
}

// Another program deletes the listed entry, or deletes it and adds one that takes its rowid:
// the menu's copy rows copy nothing and Delete Doc deletes nothing and asks nothing.
TEST_F(EntryListTest, AStaleRowIsNeitherCopiedNorDeletedFromTheContextMenu)
{
    const QString store = folder.file(EntriesStore::FileName);
    for (const bool rowidTaken : {false, true}) {
        SCOPED_TRACE(rowidTaken ? "another entry took the rowid" : "deleted");
        WriteUnderneath(store, QStringLiteral("insert into ListTable(NuL, Name, GroupName, Pw) "
                                              "values(2, 'Tail', 'Home', 'tail-pw')"));
        // Going to another group and back makes the list load again; Tail was written behind the
        // program's back and has to be listed before it can be chosen.
        chooseGroup(QStringLiteral("Work"));
        chooseGroup(QStringLiteral("Home"));
        chooseEntry(QStringLiteral("Tail"));
        const qint64 listedRowid = win->lbList->Key(win->lbList->ListIndex());
        WriteUnderneath(store, QStringLiteral("delete from ListTable where Name = 'Tail'"));
        // SQLite normally gives a new row the highest rowid plus one. Tail was added last, so if
        // it had 6, Other gets 6 as well once Tail is gone. The assertion below makes sure the
        // number really was reused, since otherwise this pass would only repeat the plain
        // deletion.
        if (rowidTaken) {
            WriteUnderneath(store, QStringLiteral("insert into ListTable(NuL, Name, GroupName, Pw) "
                                                  "values(2, 'Other', 'Home', 'other-pw')"));
            ASSERT_EQ(storedRows(EntriesStore::FileName,
                                 QStringLiteral("select rowid from ListTable where Name='Other'")),
                      QStringList{QString::number(listedRowid)});
        }
        // Read after the outside changes, so any later difference comes from the menu commands.
        const QStringList before = stored();
        fake.copied.clear();
        fake.messages.clear();

        for (const char* row : {"Password to Clipboard", "Name to Clipboard"}) {
            contextOnList(QString::fromLatin1(row), QStringLiteral("Copy"));
        }
        EXPECT_TRUE(fake.copied.isEmpty()) << fake.copied.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(app->SelectPw.isEmpty()) << "no copy of the entry is left behind";

        // A yes is queued although no question is expected: if one were asked, the deletion would
        // go ahead and the comparison with the earlier rows would fail too.
        fake.confirmAnswers = {true};
        contextOnList(QStringLiteral("Delete Doc"));
        EXPECT_TRUE(fake.confirmations.empty()) << "no question about an entry that is not there";
        // The messages were cleared before the copy attempts, so this exact match also shows that
        // those attempts gave no message; the single one comes from Delete Doc.
        EXPECT_EQ(fake.messages, QStringList{App::EntryGoneText()});
        EXPECT_EQ(stored(), before);
        // The list has been loaded again after the refusal: Tail is gone, and in the second pass
        // Other appears in its place.
        EXPECT_EQ(listed(win->lbList),
                  rowidTaken ? QStringList({"Mail", "Other"}) : QStringList{"Mail"});
        EXPECT_EQ(win->LabelSumName->text(),
                  QStringLiteral("Total: %1").arg(win->lbList->ListCount()));
        fake.confirmAnswers.clear();
        WriteUnderneath(store, QStringLiteral("delete from ListTable where Name = 'Other'"));
    }
}

TEST_F(EntryListTest, OpenUrlHandsOnlyWebAndMailAddressesToTheBrowser)
{
    chooseEntry(QStringLiteral("Mail"));
    contextOnList(QStringLiteral("Open URL"));
    ASSERT_EQ(fake.opened.size(), 1u);
    EXPECT_EQ(fake.opened[0], QUrl(QStringLiteral("https://mail.example")));
    chooseEntry(QStringLiteral("Shop"));
    contextOnList(QStringLiteral("Open URL"));
    EXPECT_EQ(fake.opened.size(), 1u) << "javascript: is refused";
}

TEST_F(EntryListTest, CreateAndEditFromTheContextMenu)
{
    chooseEntry(QStringLiteral("Bank"));
    // Typed after Bank was loaded, this text serves both steps: Edit Doc must keep it, which shows
    // that the entry is not loaded again, and Create New Doc must clear it.
    win->TFun->setText(QStringLiteral("unsaved"));
    contextOnList(QStringLiteral("Edit Doc"));
    EXPECT_TRUE(win->bbDetail->isChecked());
    EXPECT_EQ(win->TFun->text(), QStringLiteral("unsaved")) << "the fields stay as they were";
    contextOnList(QStringLiteral("Create New Doc"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("<none>"));
    EXPECT_EQ(win->LabelContent->text(), QStringLiteral("Create New Doc [Detail Form]"));
    EXPECT_TRUE(win->TFun->text().isEmpty());
}

TEST_F(EntryListTest, DoubleClickEditsInTheDetailFormOrInTheEditWindowWhenNarrow)
{
    clickRow(win->lbList, rowOf(win->lbList, QStringLiteral("Mail")), true);
    EXPECT_TRUE(win->bbDetail->isChecked());
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Mail"));
    EXPECT_EQ(win->PopNew->currentText(), QStringLiteral("Home"));
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);

    narrow();
    // The first click of the pair selects Bank, which fills the main window's fields, and the
    // double-click then opens the separate window. Both therefore show the entry.
    clickRow(win->lbList, rowOf(win->lbList, QStringLiteral("Bank")), true);
    WinEditList* edit = Windows::Live<WinEditList>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->TFName->text(), QStringLiteral("Bank"));
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Bank")) << "the editor loads it too";
}

TEST_F(EntryListTest, ADraggedRowCarriesTheNoteAndStaysInTheList)
{
    EXPECT_TRUE(win->lbList->dragEnabled());
    chooseEntry(QStringLiteral("Bank"));
    // Only the data a drag would carry is built here; no drag is carried out.
    const auto item = win->lbList->DragItem(win->lbList->ListIndex());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(item->formats(), QStringList{"text/plain"});
    chooseEntry(QStringLiteral(" x"));
    // An entry with an empty note still has to yield an item, because the result is used without a
    // null check.
    EXPECT_EQ(win->lbList->DragItem(win->lbList->ListIndex())->text(), QString());
    EXPECT_EQ(win->lbList->ListCount(), 5);
    EXPECT_EQ(stored().size(), 5);
    EXPECT_FALSE(win->lbGroup->dragEnabled());
}

TEST_F(EntryListTest, MenuCommandsNewEditAndSave)
{
    click(win->bbDetail);
    chooseEntry(QStringLiteral("Bank"));
    item("DocNew")->trigger();
    EXPECT_EQ(selectedEntry(), QStringLiteral("<none>"));
    EXPECT_TRUE(win->TFName->text().isEmpty());
    win->TFName->setText(QStringLiteral("Via menu"));
    QTest::keyClick(win, Qt::Key_S, Qt::ControlModifier);
    // The columns are name, group, user name, password and note. With no group given the entry is
    // filed under UnGroup, and the three fields left blank give the trailing bars.
    EXPECT_EQ(stored().last(), QStringLiteral("Via menu|UnGroup|||"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("Via menu"));

    // The entry just saved is selected, so it is the mode and not a missing selection that keeps
    // the edit window from opening.
    item("DocEdit")->trigger();
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr) << "outside narrow mode Edit does nothing";
    narrow();
    EXPECT_FALSE(item("FileSave")->isEnabled());
    chooseEntry(QStringLiteral("Mail"));
    item("DocEdit")->trigger();
    ASSERT_NE(Windows::Live<WinEditList>(), nullptr);
    EXPECT_EQ(Windows::Live<WinEditList>()->Loaded().Text(StoredEntry::Name),
              QStringLiteral("Mail"));
    // In narrow mode the same command that cleared the form earlier opens a window for the new
    // entry.
    item("DocNew")->trigger();
    EXPECT_NE(Windows::Live<WinNewList>(), nullptr);
}

}  // namespace
