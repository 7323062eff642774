/*
 * Drives the real main window with simulated clicks, keys and menu commands over a small seeded
 * store, then checks what the lists, title, totals and store hold afterwards. The fixture seeds
 * the store, opens the application on it and keeps a pointer to the window; its helpers turn a
 * group name into a row click and read the lists back. Messages, confirmations and copied text
 * land in the shared fake object, so an answer to a confirmation has to be queued before the
 * action that asks. Several tests look at both the window and the stored rows, because either
 * could change without the other.
 */
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "AppFixture.h"
#include "app/Windows.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/ListBox.h"

namespace {

// A store with awkward names, opened by the application with the main window shown.
class BrowseTest : public AppFixture {
protected:
    // The order matters: the rows must be in the store before Event_Open fills the lists, and the
    // window can be looked up after that. Messages recorded during opening are dropped at the end,
    // so a test counts just those it causes itself.
    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        std::vector<Insert> inserts;
        // The names carry a quote and the LIKE wildcards % and _, which would break or widen a
        // query built by plain text joining. No entry below belongs to "Empty".
        for (const QString& group : {QStringLiteral("Bob's"), QStringLiteral("100%_off"),
                                     QStringLiteral("Work"), QStringLiteral("Empty")}) {
            inserts.push_back({QStringLiteral("insert into GroupTable values('1',?)"), {group}});
        }
        // Each row gives name, group and password, bound in that order to the three placeholders
        // below. The two "Bank" entries share name and group and differ just in the password, so a
        // test can tell which of them was touched.
        const QStringList entries[] = {
            {QStringLiteral("Bank"), QStringLiteral("Work"), QStringLiteral("first")},
            {QStringLiteral("O'Brien"), QStringLiteral("Bob's"), QStringLiteral("it's")},
            {QStringLiteral("50% off"), QStringLiteral("100%_off"), QStringLiteral("a_b")},
            {QStringLiteral(" lead"), QStringLiteral("UnGroup"), QStringLiteral("x\\y")},
            {QStringLiteral("Bank"), QStringLiteral("Work"), QStringLiteral("second")},
        };
        for (const QStringList& e : entries) {
            inserts.push_back({QStringLiteral("insert into ListTable "
                                              "values('2',?,?,'u','a',?,'https://example.com',"
                                              "'c','note')"),
                               e});
        }
        // A fatal assertion inside a helper returns from that helper alone; this wrapper makes
        // SetUp stop as well instead of opening a half-seeded store.
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore(inserts));
        ASSERT_TRUE(makeApp().Event_Open());
        main = Windows::Live<WinMain>();
        ASSERT_NE(main, nullptr);
        fake.messages.clear();
    }

    // Scrolls first, since a row outside the visible part has its rectangle outside the viewport
    // and the click would miss it. The row must exist: the -1 that groupRow gives for an unknown
    // name is not checked here.
    static void clickRow(ListBox* list, int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    // Exact, case-sensitive match on the shown name; -1 means the group is not listed, which the
    // deletion tests rely on.
    int groupRow(const QString& name) const
    {
        for (int row = 0; row < main->lbGroup->ListCount(); ++row) {
            if (main->lbGroup->Cell(row, 0) == name) return row;
        }
        return -1;
    }
    void chooseGroup(const QString& name) { clickRow(main->lbGroup, groupRow(name)); }

    // Names in the order shown, duplicates kept, so a comparison also checks order and count.
    QStringList shownEntries() const
    {
        QStringList names;
        for (int row = 0; row < main->lbList->ListCount(); ++row)
            names << main->lbList->Cell(row, 0);
        return names;
    }
    // Collects each bold row rather than the first, so a mark left behind on the previously chosen
    // group makes the comparison fail.
    QStringList boldGroups() const
    {
        QStringList bold;
        for (int row = 0; row < main->lbGroup->ListCount(); ++row) {
            if (main->lbGroup->CellBold(row, 0)) bold << main->lbGroup->Cell(row, 0);
        }
        return bold;
    }
    // Asks the store instead of the window, in rowid order, which here is the order of insertion.
    QStringList storedNames()
    {
        return storedRows(QStringLiteral("mydata.pwd"),
                          QStringLiteral("select Name from ListTable order by rowid"));
    }

    WinMain* main = nullptr;
    // The names in seeding order, as the list shows them with no filter. "Bank" stands twice on
    // purpose.
    const QStringList all = {QStringLiteral("Bank"), QStringLiteral("O'Brien"),
                             QStringLiteral("50% off"), QStringLiteral(" lead"),
                             QStringLiteral("Bank")};
};

TEST_F(BrowseTest, OpeningListsEveryGroupAndEntryWithTotals)
{
    // Six rows: the four seeded groups plus "All Groups" and "UnGroup", which SetUp does not
    // insert.
    EXPECT_EQ(main->lbGroup->ListCount(), 6);
    EXPECT_EQ(main->lbGroup->Cell(0, 0), QStringLiteral("All Groups"));
    EXPECT_EQ(shownEntries(), all);
    EXPECT_EQ(main->LabelSumGroup->text(), QStringLiteral("Total: 6"));
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 5"));
    // Row 1 is O'Brien, whose stored password is "it's"; the cell holds the mask instead. List
    // columns run one behind the inserted values, because the leading '2' is not shown: the
    // password is the sixth value and sits in column 4.
    EXPECT_EQ(main->lbList->Cell(1, 4), QStringLiteral("******"));
    EXPECT_TRUE(main->lbList->CellUnderline(1, 5));
    EXPECT_EQ(main->lbList->Cell(1, 7), QStringLiteral("note"));
}

TEST_F(BrowseTest, ChoosingAGroupListsItsEntriesMarksItAndTitlesTheWindow)
{
    // The order of the cases has a use: "Empty" follows a group with one entry, so rows left over
    // from the earlier choice would show, and "All Groups" then has to fill the list again.
    const struct {
        QString group;
        QStringList entries;
    } cases[] = {
        {QStringLiteral("Bob's"), {QStringLiteral("O'Brien")}},
        {QStringLiteral("100%_off"), {QStringLiteral("50% off")}},
        {QStringLiteral("UnGroup"), {QStringLiteral(" lead")}},
        {QStringLiteral("Empty"), {}},
        {QStringLiteral("All Groups"), all},
        {QStringLiteral("Work"), {QStringLiteral("Bank"), QStringLiteral("Bank")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group.toStdString());
        chooseGroup(c.group);
        EXPECT_EQ(shownEntries(), c.entries);
        EXPECT_EQ(boldGroups(), QStringList({c.group}));
        EXPECT_EQ(main->windowTitle(), QStringLiteral("Keyloft Mac - ") + c.group);
        EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: %1").arg(c.entries.size()));
        // Choosing a group leaves no entry selected.
        EXPECT_EQ(main->lbList->ListIndex(), -1);
    }
    QTest::mouseClick(main->bbMini, Qt::LeftButton);
    chooseGroup(QStringLiteral("Bob's"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Bob's")) << "narrow mode shows the group alone";
}

// Show is pressed before the group is chosen, so the list is filled while it is down and column 4
// carries the stored text instead of the asterisks.
TEST_F(BrowseTest, ShownPasswordsAreFilledOnlyWhileShowIsDown)
{
    QTest::mouseClick(main->bbShow, Qt::LeftButton);
    chooseGroup(QStringLiteral("Bob's"));
    EXPECT_EQ(main->lbList->Cell(0, 4), QStringLiteral("it's"));
}

TEST_F(BrowseTest, SearchingListsMatchesLiterallyClearsTheGroupAndKeepsTotalsRight)
{
    chooseGroup(QStringLiteral("Work"));
    EXPECT_EQ(main->tfsearch->text(), QStringLiteral("Search..."));
    // The click alone does two things before a key is typed: it removes the placeholder text and
    // drops the group selection together with its bold mark.
    QTest::mouseClick(main->tfsearch, Qt::LeftButton);
    EXPECT_EQ(main->tfsearch->text(), QString()) << "a click empties the box";
    EXPECT_EQ(main->lbGroup->ListIndex(), -1);
    EXPECT_TRUE(boldGroups().isEmpty());

    // Taken as a wildcard, "%" would match all five names and "_" all five passwords; taken
    // literally, each finds one entry. Column 4 is the password: "ond" finds "second", so a match
    // may start inside the value. "o'b" and "work" show that letter case is ignored.
    const struct {
        int column;
        QString typed;
        QStringList expected;
    } cases[] = {
        {0, QStringLiteral("o'b"), {QStringLiteral("O'Brien")}},
        {0, QStringLiteral("%"), {QStringLiteral("50% off")}},
        {0, QStringLiteral(" l"), {QStringLiteral(" lead")}},
        {4, QStringLiteral("_"), {QStringLiteral("50% off")}},
        {4, QStringLiteral("\\"), {QStringLiteral(" lead")}},
        {4, QStringLiteral("ond"), {QStringLiteral("Bank")}},
        {1, QStringLiteral("work"), {QStringLiteral("Bank"), QStringLiteral("Bank")}},
        {0, QStringLiteral("nothing like it"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The column is set before typing, because changing it does not refresh the list by
        // itself. The click that follows empties the box; otherwise the text of the previous case
        // would stay in front of the new one.
        main->PopupColumn->setCurrentIndex(c.column);
        QTest::mouseClick(main->tfsearch, Qt::LeftButton);
        QTest::keyClicks(main->tfsearch, c.typed);
        EXPECT_EQ(shownEntries(), c.expected);
        EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: %1").arg(c.expected.size()));
        // The rows stay masked even when the search ran on the password column.
        for (int row = 0; row < main->lbList->ListCount(); ++row) {
            EXPECT_EQ(main->lbList->Cell(row, 4), QStringLiteral("******"));
        }
    }
    QTest::keyClick(main->tfsearch, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(main->tfsearch, Qt::Key_Backspace);
    EXPECT_EQ(shownEntries(), all) << "an empty box lists everything";
}

TEST_F(BrowseTest, APastedTextLongerThanEveryValueListsNothingAndReportsNothing)
{
    // 30,000 two-byte letters: past the engine's 50,000-byte LIKE pattern limit.
    QGuiApplication::clipboard()->setText(QString(30000, QChar(0xE9)));
    // The click clears the placeholder, so the box holds the pasted text and nothing else.
    QTest::mouseClick(main->tfsearch, Qt::LeftButton);
    QTest::keyClick(main->tfsearch, Qt::Key_V, Qt::ControlModifier);
    // Guards the premise: if the box cut the text short, the pattern could stay under the limit
    // and the test would prove nothing. QLineEdit accepts 32,767 characters by default, so 30,000
    // fit.
    ASSERT_EQ(main->tfsearch->text().size(), 30000);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shownEntries().isEmpty());
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 0"));
}

TEST_F(BrowseTest, AFailedReadLeavesSelectionListTitleMarkAndTotalsTogether)
{
    chooseGroup(QStringLiteral("Work"));
    const QString title = main->windowTitle();
    const QString totals = main->LabelSumName->text();
    // Renaming the table makes later reads of the entries fail with "no such table", while the
    // groups can still be read.
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("alter table ListTable rename to Gone")));
    ASSERT_TRUE(app->DataDB->Commit());
    const QStringList work = {QStringLiteral("Bank"), QStringLiteral("Bank")};

    // A group choice and a search keystroke that both fail to read.
    const std::function<void()> failures[] = {
        [this] { chooseGroup(QStringLiteral("Bob's")); },
        [this] { QTest::keyClicks(main->tfsearch, QStringLiteral("B")); },
    };
    // Both actions start from the "Work" state, and the first must leave it intact for the second.
    // The search types a single key, so it causes one failed read and one message.
    for (const auto& fail : failures) {
        fake.messages.clear();
        fail();
        ASSERT_EQ(fake.messages.size(), 1) << "only the store that failed";
        EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("DataQ Error: 1\n\nno such table")));
        EXPECT_EQ(main->windowTitle(), title);
        EXPECT_EQ(shownEntries(), work);
        EXPECT_EQ(boldGroups(), QStringList({QStringLiteral("Work")}));
        // The click on "Bob's" moves the selection before the read fails, so it has to be put back
        // to "Work".
        EXPECT_EQ(main->lbGroup->ListIndex(), groupRow(QStringLiteral("Work")))
            << "the selection is the group the list shows";
        EXPECT_EQ(main->LabelSumName->text(), totals);
    }
}

TEST_F(BrowseTest, EmptyListsGetTheirMessagesAndNothingIsDeleted)
{
    // The rows are removed behind the window's back, so both lists must be refreshed by hand
    // before the commands run.
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from ListTable")));
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from GroupTable")));
    ASSERT_TRUE(app->DataDB->Commit());
    app->UpdatelbGroup();
    app->UpdatelbList();

    app->DeleteListItem();
    app->DeleteGroupItem();
    main->lbGroup_ContextualMenuAction(QStringLiteral("Delete Group"));
    EXPECT_EQ(fake.messages,
              QStringList({QStringLiteral("Please select first the doc to be edited"),
                           QStringLiteral("Please select first the group to be edited"),
                           QStringLiteral("You have no Group")}));
    // Each of the three calls stopped at its message and never got as far as asking.
    EXPECT_TRUE(fake.confirmations.empty());
    // With the group table empty the count is 0: "All Groups" and "UnGroup" are not counted
    // either.
    EXPECT_EQ(main->LabelSumGroup->text(), QStringLiteral("Total: 0"));
}

TEST_F(BrowseTest, HoverHintsOfTheGroupListAndTheSearchBox)
{
    // Set after the window has opened, so the hint must take the word at hover time: "Folder"
    // gives "Folders Panel".
    app->ItemGroup = QStringLiteral("Folder");
    const struct {
        QWidget* control;
        QString hint;
    } cases[] = {
        {main->lbGroup, QStringLiteral("Folders Panel")},
        {main->tfsearch, QStringLiteral("Type the characters for Search the content of the Docs")},
    };
    for (const auto& c : cases) {
        // The event is sent directly, so the test does not depend on where the real pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(c.control, &enter);
        EXPECT_EQ(main->LabelLeft->text(), c.hint);
    }
}

TEST_F(BrowseTest, ChangingTheSearchColumnAloneLeavesTheList)
{
    QTest::mouseClick(main->tfsearch, Qt::LeftButton);
    QTest::keyClicks(main->tfsearch, QStringLiteral("o'b"));
    // Column 4 is the password, and no seeded password contains "o'b". Had the list been searched
    // again, it would now be empty.
    main->PopupColumn->setCurrentIndex(4);
    EXPECT_EQ(shownEntries(), QStringList({QStringLiteral("O'Brien")}));
}

TEST_F(BrowseTest, DeletingAGroupAsksNamingItsEntriesAndDeletesExactlyThem)
{
    chooseGroup(QStringLiteral("Work"));
    // The answer is queued before the command, since the confirmation is asked and answered inside
    // the call.
    fake.confirmAnswers = {false};
    main->lbGroup_ContextualMenuAction(QStringLiteral("Delete Group"));
    ASSERT_EQ(fake.confirmations.size(), 1u);
    // Refers to the first confirmation, so it is read before the second deletion asks again. The
    // message lists "Bank" twice, once for each entry that would go.
    const auto& asked = fake.confirmations[0];
    EXPECT_EQ(asked.message, QStringLiteral("Are you sure you want to delete \nBank\nBank\n"
                                            "(All Docs in  'Work' Group ) ?"));
    EXPECT_EQ(asked.explanation,
              QStringLiteral("The data that have been deleted cannot be restored."));
    EXPECT_EQ(asked.title, QStringLiteral("Delete Data"));
    EXPECT_EQ(asked.action, QStringLiteral("Delete"));
    EXPECT_EQ(asked.cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(storedNames().size(), 5) << "cancel deletes nothing";

    fake.confirmAnswers = {true};
    main->lbGroup_ContextualMenuAction(QStringLiteral("Delete Group"));
    EXPECT_EQ(storedNames(), QStringList({QStringLiteral("O'Brien"), QStringLiteral("50% off"),
                                          QStringLiteral(" lead")}));
    EXPECT_EQ(groupRow(QStringLiteral("Work")), -1);
    EXPECT_EQ(main->lbGroup->ListIndex(), -1);
    // One group of six is gone. The entry total is 0 because no group is selected and the list is
    // left empty, although three entries remain stored.
    EXPECT_EQ(main->LabelSumGroup->text(), QStringLiteral("Total: 5"));
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 0"));
}

TEST_F(BrowseTest, TheGroupContextMenuOffersItsSixCommandsAndRunsTheChosenOne)
{
    chooseGroup(QStringLiteral("Empty"));
    QStringList offered;
    // The menu is modal: answer it once it is up, by choosing its "Delete Group" row.
    QTimer::singleShot(0, [&offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            offered << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Delete Group")) {
                // Return triggers the active row, so the row has to be made active first.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        }
    });
    fake.confirmAnswers = {true};
    // Five pixels in from the bottom left corner, so the point lies inside the viewport. The event
    // needs it twice, in widget and in screen coordinates.
    const QPoint at = main->lbGroup->viewport()->rect().bottomLeft() + QPoint(5, -5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                            main->lbGroup->viewport()->mapToGlobal(at));
    QApplication::sendEvent(main->lbGroup->viewport(), &click);

    // Six rows, counting the separator, which is recorded as "-".
    EXPECT_EQ(offered,
              QStringList({QStringLiteral("Create Group"), QStringLiteral("Edit Group"),
                           QStringLiteral("Delete Group"), QStringLiteral("-"),
                           QStringLiteral("Create New Doc"), QStringLiteral("Export Doc")}));
    ASSERT_EQ(fake.confirmations.size(), 1u);
    // The group has no entries, so the place for their names stays empty and two line breaks meet.
    // The wording also differs from that for a group with entries.
    EXPECT_EQ(fake.confirmations[0].message,
              QStringLiteral("Are you sure you want to delete \n\n'Empty' Group ?"));
    EXPECT_EQ(groupRow(QStringLiteral("Empty")), -1);
    EXPECT_EQ(main->LabelSumGroup->text(), QStringLiteral("Total: 5"));
}

TEST_F(BrowseTest, PseudoGroupsAreNeverDeleted)
{
    // Both are refused before a confirmation is asked.
    for (const QString& group : {QStringLiteral("All Groups"), QStringLiteral("UnGroup")}) {
        fake.messages.clear();
        chooseGroup(group);
        main->lbGroup_ContextualMenuAction(QStringLiteral("Delete Group"));
        EXPECT_EQ(fake.messages, QStringList({QLatin1Char('\'') + group +
                                              QStringLiteral("' cannot be deleted! \n")}));
        EXPECT_TRUE(fake.confirmations.empty());
    }
    EXPECT_EQ(storedNames().size(), 5);

    fake.messages.clear();
    // With no group selected, the same command gives a different message.
    main->lbGroup->SetListIndex(-1);
    main->lbGroup_ContextualMenuAction(QStringLiteral("Delete Group"));
    EXPECT_EQ(fake.messages,
              QStringList({QStringLiteral("Please select first the group to be deleted")}));
}

TEST_F(BrowseTest, AFailedGroupDeletionIsReportedAndChangesNothing)
{
    // The trigger aborts the deletion of a group row, so the deletion fails at that step. It is
    // committed first, so that the rollback under test undoes the deletion and not the trigger.
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral(
        "create trigger keep before delete on GroupTable begin select raise(abort, 'kept'); end")));
    ASSERT_TRUE(app->DataDB->Commit());
    chooseGroup(QStringLiteral("Work"));
    fake.confirmAnswers = {true};
    main->lbGroup_ContextualMenuAction(QStringLiteral("Delete Group"));
    ASSERT_EQ(fake.messages.size(), 1) << "only the store that failed";
    EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("kept")));
    EXPECT_EQ(storedNames().size(), 5) << "the entries are back with the rollback";
    EXPECT_NE(groupRow(QStringLiteral("Work")), -1);
}

TEST_F(BrowseTest, DeletingAnEntryDeletesTheSelectedRowNotTheFirstOfItsName)
{
    chooseGroup(QStringLiteral("Work"));
    // Row 1 is the second "Bank". Deleting by name and group would hit both entries, and deleting
    // the first match would hit the wrong one.
    clickRow(main->lbList, 1);
    app->SelectList();
    EXPECT_EQ(app->SelectPw, QStringLiteral("second")) << "the stored value, not the mask";
    app->DeleteListItem();
    // Compares passwords, since the names of the two entries are the same and could not show which
    // one survived.
    EXPECT_EQ(storedRows(QStringLiteral("mydata.pwd"),
                         QStringLiteral("select Pw from ListTable where Name='Bank'")),
              QStringList({QStringLiteral("first")}));
    EXPECT_EQ(shownEntries(), QStringList({QStringLiteral("Bank")}));
}

TEST_F(BrowseTest, DeleteDocAsksAboutTheSelectedEntryAndDeletesItOnlyWhenConfirmed)
{
    chooseGroup(QStringLiteral("Bob's"));
    clickRow(main->lbList, 0);
    QApplication::setActiveWindow(main);  // shortcuts reach the active window only
    fake.confirmAnswers = {false};
    QTest::keyClick(main, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(fake.confirmations.size(), 1u);
    EXPECT_EQ(fake.confirmations[0].message,
              QStringLiteral("Are you sure you want to delete  'O'Brien' (Doc) ?"));
    EXPECT_EQ(storedNames().size(), 5);
    EXPECT_EQ(main->lbList->ListIndex(), 0) << "cancel keeps the selection";

    fake.confirmAnswers = {true};
    // The cancelled attempt kept the row selected, so the menu command acts on it without another
    // click. The shortcut and the menu item are expected to lead to the same deletion.
    MenuBar1::Instance()->Item(QStringLiteral("DocDel"))->trigger();
    EXPECT_FALSE(storedNames().contains(QStringLiteral("O'Brien")));
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 0"));
}

TEST_F(BrowseTest, CopyCommandsCopyTheStoredFieldOfTheSelectedEntry)
{
    chooseGroup(QStringLiteral("Work"));
    MenuBar1::Instance()->Item(QStringLiteral("CopyPasswordtoClipboard"))->trigger();
    EXPECT_TRUE(fake.copied.isEmpty()) << "nothing selected, nothing copied";
    clickRow(main->lbList, 1);
    MenuBar1::Instance()->Item(QStringLiteral("CopyPasswordtoClipboard"))->trigger();
    MenuBar1::Instance()->Item(QStringLiteral("CopyNametoClipboard"))->trigger();
    // The list shows asterisks for the password, yet "second" is copied, so the value does not
    // come from the visible cell. The copies appear in the order the commands ran.
    EXPECT_EQ(fake.copied, QStringList({QStringLiteral("second"), QStringLiteral("Bank")}));
}

TEST_F(BrowseTest, SelectListWithoutASelectionKeepsTheFields)
{
    // A marker value: no entry has been clicked, so SelectList has no row to read and must not
    // blank the field.
    app->SelectPw = QStringLiteral("kept");
    app->SelectList();
    EXPECT_EQ(app->SelectPw, QStringLiteral("kept"));
}

}  // namespace
