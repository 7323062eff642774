/*
 * Drives the window that renames a group, and checks that the stored group, its entries and the
 * main window agree afterwards. Entries refer to their group by name, so a rename has to change
 * rows in both GroupTable and ListTable, or in neither. A test usually opens the window on a row
 * with openOn(), replaces the text with retype() and presses Save. A blank or taken name keeps the
 * window open for another try. A pseudo-group, or a group deleted in the meantime, closes it with
 * a message and changes nothing.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <optional>

#include "GroupsFixture.h"
#include "browse/WinEditGroup.h"
#include "mainwindow/MenuBar1.h"
#include "platform/BevelButton.h"
#include "platform/Pictures.h"

namespace {

class EditGroupTest : public GroupsFixture {
protected:
    // Double-clicks the group's row, as a user opens the window.
    WinEditGroup* openOn(const QString& group)
    {
        // The helper sends a single click before the double click, so the row is chosen first. The
        // name must be in the list, since groupRow() gives -1 for an unknown one.
        clickRow(main->lbGroup, groupRow(group), true);
        auto* window = Windows::Live<WinEditGroup>();
        EXPECT_NE(window, nullptr);
        return window;
    }
    // The window opens with the group's name in the field, so the old text is selected and deleted
    // before typing. With an empty string the field simply ends up empty.
    void retype(WinEditGroup* window, const QString& typed)
    {
        window->TFName->selectAll();
        QTest::keyClick(window->TFName, Qt::Key_Delete);
        QTest::keyClicks(window->TFName, typed);
    }
    void save(WinEditGroup* window) { QTest::mouseClick(window->bbEdit, Qt::LeftButton); }
    static bool isOpen() { return Windows::Live<WinEditGroup>() != nullptr; }
};

TEST_F(EditGroupTest, LayoutCaptionsTitleAndTheChosenGroupsName)
{
    app->ItemGroup = QStringLiteral("Folder");
    WinEditGroup* window = openOn(QStringLiteral("Work"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Folder"));
    EXPECT_EQ(window->size(), QSize(286, 135));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->TFName->text(), QStringLiteral("Work"));

    // The picture is set for the three buttons and stays null for the label and the field, where
    // it is not compared. The buttons are 10 pixels apart: Save ends at 51 + 55 = 106 and Clear
    // starts at 116.
    const struct {
        QWidget* control;
        const char* name;
        QRect rect;
        QString text;
        const QPixmap* picture;
    } controls[] = {
        {window->LabelNewDoc, "LabelNewDoc", {20, 9, 82, 20}, QStringLiteral("Group Name:"), {}},
        {window->TFName, "TFName", {20, 29, 246, 22}, QStringLiteral("Work"), {}},
        {window->bbEdit,
         "bbEdit",
         {51, 65, 55, 55},
         QStringLiteral("Save"),
         Pictures::floppy_disk_241()},
        {window->bbClear,
         "bbClear",
         {116, 65, 55, 55},
         QStringLiteral("Clear"),
         Pictures::eraser_24()},
        {window->bbCancel,
         "bbCancel",
         {181, 65, 55, 55},
         QStringLiteral("Cancel"),
         Pictures::close_24()},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.control->geometry(), c.rect);
        EXPECT_EQ(c.control->focusPolicy() != Qt::NoFocus, c.control == window->TFName);
        // The label and the field fail this cast, so their texts are checked separately, before
        // and after the loop.
        if (auto* button = qobject_cast<BevelButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text);
            // This compares pointers, so the button must hold the very picture that Pictures
            // returns, not a copy of it.
            EXPECT_EQ(button->Picture(), c.picture);
            EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0, 0x40, 0x80));
        }
    }
    EXPECT_EQ(window->LabelNewDoc->text(), QStringLiteral("Group Name:"));
    EXPECT_EQ(window->LabelNewDoc->textInteractionFlags(), Qt::NoTextInteraction);
}

TEST_F(EditGroupTest, ARenameMovesTheEntriesAndChoosesTheGroupAgain)
{
    WinEditGroup* window = openOn(QStringLiteral("Work"));
    // The spaces around the name test trimming: the stored name must be exactly "Office".
    retype(window, QStringLiteral("  Office "));
    save(window);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(isOpen());
    // Office stands third, where Work stood, so the row is updated in place and not deleted and
    // added at the end.
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Office", "Home"}));
    // Bank and Mail belonged to Work and follow it to Office. Roof and Loose belong to other
    // groups and must not change.
    EXPECT_EQ(storedEntries(),
              QStringList({"Bank|Office", "Roof|Home", "Mail|Office", "Loose|UnGroup"}));
    // The main window shows the group under its new name, chosen, at its old place.
    EXPECT_EQ(cells(main->lbGroup), QStringList({"All Groups", "UnGroup", "Office", "Home"}));
    // Rows count from 0, so index 2 is the first one after the two pseudo-groups.
    EXPECT_EQ(main->lbGroup->ListIndex(), 2);
    EXPECT_TRUE(main->lbGroup->CellBold(2, 0));
    // The entry list shows the entries of the chosen group, so this also proves that the choice
    // was applied under the new name.
    EXPECT_EQ(cells(main->lbList), QStringList({"Bank", "Mail"}));
    EXPECT_EQ(cells(main->lbList, 1), QStringList({"Office", "Office"}));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Keyloft Mac - Office"));
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 2"));
}

TEST_F(EditGroupTest, UnchangedOrOnlyDifferentInCaseIsAcceptedAndAGroupWithoutEntriesMovesNone)
{
    WinEditGroup* window = openOn(QStringLiteral("Work"));
    // Saving the name as it stands must not be refused as a duplicate of itself.
    save(window);
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(snapshot(), before);

    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("insert into GroupTable values(1,'Car')")));
    ASSERT_TRUE(app->DataDB->Commit());
    // The group was inserted behind the program's back, so the list needs refilling before
    // openOn() can find its row.
    app->UpdatelbGroup();
    window = openOn(QStringLiteral("Car"));
    retype(window, QStringLiteral("CAR"));
    save(window);
    EXPECT_EQ(storedGroups().last(), QStringLiteral("CAR"));
    // The snapshot was taken before Car was added, so only its entries, after the first four
    // items, can still be compared.
    EXPECT_EQ(storedEntries(), before.mid(4));
}

TEST_F(EditGroupTest, RefusedNamesKeepTheWindowWithItsText)
{
    // Names are trimmed before they are judged: three spaces count as empty, and " Home  "
    // collides with Home. The message shows the trimmed name, while the field keeps what was
    // typed.
    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {QString(), QStringLiteral("Sorry 'Group Name' cannot be empty!")},
        {QStringLiteral("   "), QStringLiteral("Sorry 'Group Name' cannot be empty!")},
        {QStringLiteral("Home"), QStringLiteral("The group name 'Home' already exists")},
        {QStringLiteral(" Home  "), QStringLiteral("The group name 'Home' already exists")},
        {QStringLiteral("All Groups"),
         QStringLiteral("The group name 'All Groups' already exists")},
        {QStringLiteral("UnGroup"), QStringLiteral("The group name 'UnGroup' already exists")},
    };
    WinEditGroup* window = openOn(QStringLiteral("Work"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        fake.messages.clear();
        retype(window, c.typed);
        save(window);
        EXPECT_EQ(fake.messages, QStringList{c.message});
        EXPECT_EQ(Windows::Live<WinEditGroup>(), window);
        EXPECT_EQ(window->TFName->text(), c.typed);
        EXPECT_EQ(snapshot(), before);
    }
    // Clear, then Save: the same refusal.
    fake.messages.clear();
    // Gives Clear something to remove, so that the empty field checked below is its doing.
    retype(window, QStringLiteral("x"));
    QTest::mouseClick(window->bbClear, Qt::LeftButton);
    EXPECT_EQ(window->TFName->text(), QString());
    save(window);
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("Sorry 'Group Name' cannot be empty!")});
}

TEST_F(EditGroupTest, PseudoGroupsKeepTheirNames)
{
    for (const QString& group : {QStringLiteral("All Groups"), QStringLiteral("UnGroup")}) {
        SCOPED_TRACE(group.toStdString());
        fake.messages.clear();
        WinEditGroup* window = openOn(group);
        EXPECT_EQ(window->TFName->text(), group);
        // An empty name would be refused on its own account, so this shows which of the two checks
        // runs first.
        retype(window, QString());  // the pseudo-group's refusal comes first
        save(window);
        EXPECT_EQ(fake.messages, QStringList{QStringLiteral("Sorry '") + group +
                                             QStringLiteral("' name could not be edited!")});
        // Unlike a blank or taken name, this refusal closes the window, so each pass opens a new
        // one.
        EXPECT_FALSE(isOpen());
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EditGroupTest, SaveRenamesTheGroupChosenWhenTheWindowOpened)
{
    WinEditGroup* window = openOn(QStringLiteral("Work"));
    // Moves the choice in the main window while the edit window is still open on Work. Save must
    // go by the group it was opened on, so Work becomes Office and Home keeps its name.
    chooseGroup(QStringLiteral("Home"));
    retype(window, QStringLiteral("Office"));
    save(window);
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Office", "Home"}));
    // After the save the choice moves from Home to the renamed group.
    EXPECT_EQ(main->lbGroup->Cell(main->lbGroup->ListIndex(), 0), QStringLiteral("Office"));
}

TEST_F(EditGroupTest, AGroupDeletedMeanwhileIsNotRenamedNorIsAnyOther)
{
    WinEditGroup* window = openOn(QStringLiteral("Work"));
    // Answers the confirmation that the delete button asks for. Work is the chosen group, because
    // openOn() clicked its row.
    fake.confirmAnswers = {true};
    QTest::mouseClick(main->bbDelGroup, Qt::LeftButton);
    ASSERT_EQ(groupRow(QStringLiteral("Work")), -1);
    // The deletion has changed the store, so the fixture's own snapshot no longer serves for
    // comparison.
    const QStringList afterDelete = snapshot();
    // Another group now stands where Work stood.
    chooseGroup(QStringLiteral("Home"));
    retype(window, QStringLiteral("Office"));
    save(window);
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The group 'Work' no longer exists")});
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(snapshot(), afterDelete);
}

TEST_F(EditGroupTest, AFailureAtAnyWriteIsReportedAndLeavesNothingHalfWritten)
{
    // The trigger for Mail lets the changes to the group row and to Bank through, so a failure
    // there shows that they are undone too. The last case has no trigger and blocks the commit
    // with a reader.
    const Failure failures[] = {
        {"group row", "before update on GroupTable"},
        {"first entry", "before update on ListTable when old.Name='Bank'"},
        {"last entry", "before update on ListTable when old.Name='Mail'"},
        {"commit", nullptr},
    };
    WinEditGroup* window = openOn(QStringLiteral("Work"));
    retype(window, QStringLiteral("Office"));
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.step);
        underFailure(f, [this, window] { save(window); });
        EXPECT_EQ(Windows::Live<WinEditGroup>(), window);
        EXPECT_EQ(window->TFName->text(), QStringLiteral("Office"));
        // The list on screen must not show the new name after a failed save.
        EXPECT_EQ(groupRow(QStringLiteral("Office")), -1);
    }
    fake.messages.clear();
    // The text survived all the failures, so the same Save now succeeds without retyping.
    save(window);
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Office", "Home"}));
}

TEST_F(EditGroupTest, WithoutAChosenGroupTheFieldIsEmptyAndSaveChangesNothing)
{
    // The handler is called directly because a real double click would choose a row first.
    main->lbGroup->SetListIndex(-1);
    main->lbGroup_DoubleClick();
    WinEditGroup* window = Windows::Live<WinEditGroup>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->TFName->text(), QString());
    QTest::keyClicks(window->TFName, QStringLiteral("Office"));
    save(window);
    // Without a group to rename, Save closes the window silently, even though a valid name was
    // typed.
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(snapshot(), before);

    // The context menu's Edit Group needs a chosen group.
    main->lbGroup_ContextualMenuAction(QStringLiteral("Edit Group"));
    EXPECT_FALSE(isOpen());
}

TEST_F(EditGroupTest, AnEmptyGroupListClosesTheWindowAtOnce)
{
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from GroupTable")));
    ASSERT_TRUE(app->DataDB->Commit());
    app->UpdatelbGroup();
    // Here there are no groups at all, so the window must not stay open. In the test above groups
    // existed but none was chosen, and it did.
    main->lbGroup_DoubleClick();
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(EditGroupTest, EveryWayInShowsTheOneWindowCancelAndLockDropTheText)
{
    // The shortcut, the menu item and the context menu act on the chosen group, so one must be
    // chosen before they run.
    chooseGroup(QStringLiteral("Home"));
    const std::function<void()> ways[] = {
        [this] { QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier); },
        [] { MenuBar1::Instance()->Item(QStringLiteral("GroupEdit"))->trigger(); },
        [this] { main->lbGroup_ContextualMenuAction(QStringLiteral("Edit Group")); },
        [this] { clickRow(main->lbGroup, groupRow(QStringLiteral("Home")), true); },
    };
    for (const auto& way : ways) {
        way();
        WinEditGroup* window = Windows::Live<WinEditGroup>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->TFName->text(), QStringLiteral("Home"));
        QTest::keyClicks(window->TFName, QStringLiteral(" typed"));
        // The second use finds the window open and must not reload the name over the typed text.
        way();
        EXPECT_EQ(Windows::Live<WinEditGroup>(), window) << "the open window, with its text";
        EXPECT_EQ(window->TFName->text(), QStringLiteral("Home typed"));
        // Closes the window for the next way, whose check for plain "Home" shows that the typed
        // text was dropped.
        QTest::mouseClick(window->bbCancel, Qt::LeftButton);
        EXPECT_FALSE(isOpen());
    }
    Windows::Show<WinEditGroup>();
    app->AllWindowsClose();
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EditGroupTest, ReturnInTheFieldSaves)
{
    WinEditGroup* window = openOn(QStringLiteral("Home"));
    retype(window, QStringLiteral("House"));
    QTest::keyClick(window->TFName, Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    // Entries come in rowid order, and Roof was seeded second.
    EXPECT_EQ(storedEntries()[1], QStringLiteral("Roof|House"));
}

}  // namespace
