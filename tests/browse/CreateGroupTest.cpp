/*
 * Drives the window that adds groups with simulated clicks and key presses, then checks the
 * messages, the list on screen and the rows read back from the entries store. Tests start from the
 * groups and entries seeded by GroupsFixture and open the window through the main window. They
 * press OK and compare storedGroups() or snapshot() with the expected rows. A refusal or failed
 * write must leave the window open with its text and the store unchanged, while success closes it.
 * Messages pile up in fake.messages, so a test that provokes several clears it between attempts.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <optional>

#include "GroupsFixture.h"
#include "browse/WinCreateGroup.h"
#include "mainwindow/MenuBar1.h"
#include "platform/BevelButton.h"
#include "platform/Pictures.h"

namespace {

// A pointer from open() is used only while that window is expected to be live. Once OK, Cancel or
// a lock should have closed it, the tests ask isOpen() or fetch a new pointer.
class CreateGroupTest : public GroupsFixture {
protected:
    WinCreateGroup* open()
    {
        QTest::mouseClick(main->bbCreateGroup, Qt::LeftButton);
        auto* window = Windows::Live<WinCreateGroup>();
        // An ASSERT macro returns without a value, so it cannot stand in a function that returns a
        // pointer. A null can therefore reach the caller.
        EXPECT_NE(window, nullptr);
        return window;
    }
    // Types into the field as a user does, then presses OK.
    void create(WinCreateGroup* window, const QString& typed)
    {
        // Key clicks add to what the field already holds, so a second attempt in the same window
        // must clear the field first. An empty string sends no keys and just presses OK.
        QTest::keyClicks(window->TFName, typed);
        QTest::mouseClick(window->bbCreate, Qt::LeftButton);
    }
    static bool isOpen() { return Windows::Live<WinCreateGroup>() != nullptr; }
};

TEST_F(CreateGroupTest, LayoutCaptionsTitleAndFocus)
{
    // Set before the window opens, because the title is expected to contain this word. The label
    // in the table below still reads "Group Name:".
    app->ItemGroup = QStringLiteral("Folder");
    WinCreateGroup* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Create New Folder"));
    EXPECT_EQ(window->size(), QSize(368, 195));
    // A window whose minimum and maximum sizes are equal cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Rectangles are x, y, width and height within the parent. The OK button, for example, starts
    // at 92 and is 55 wide, so it ends at 147, and Clear starts 9 pixels further on at 156.
    const struct {
        QWidget* control;
        const char* name;
        QRect rect;
        QString text;
    } controls[] = {
        {window->LabelNewDoc, "LabelNewDoc", {20, 14, 82, 20}, QStringLiteral("Group Name:")},
        {window->TFName, "TFName", {20, 34, 328, 22}, QString()},
        {window->bbCancel, "bbCancel", {220, 76, 55, 55}, QStringLiteral("Cancel")},
        {window->bbCreate, "bbCreate", {92, 76, 55, 55}, QStringLiteral("OK")},
        {window->LabelNewDoc1,
         "LabelNewDoc1",
         {20, 146, 328, 20},
         QStringLiteral("* For Add Multiple Group, Please Insert a comma")},
        {window->LabelNewDoc11,
         "LabelNewDoc11",
         {28, 165, 242, 20},
         QStringLiteral("Ex.: Business, Email, General, School.")},
        {window->BevelButton1, "BevelButton1", {253, 163, 74, 22}, QStringLiteral("Try Example")},
        {window->bbClear, "bbClear", {156, 76, 55, 55}, QStringLiteral("Clear")},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.control->geometry(), c.rect);
        // Captions are compared for labels and tool buttons. The line edit matches neither cast,
        // so its row checks just the name, place and focus.
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            EXPECT_EQ(label->text(), c.text);
        } else if (auto* button = qobject_cast<QToolButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text);
        }
        // The field is the only control the keyboard reaches.
        EXPECT_EQ(c.control->focusPolicy() != Qt::NoFocus, c.control == window->TFName);
    }
    EXPECT_EQ(window->TFName->echoMode(), QLineEdit::Normal);
    // A QLineEdit stops at 32767 characters by default, so this holds only if the limit was raised
    // to make room for long lists of names.
    EXPECT_GT(window->TFName->maxLength(), 100000);
    EXPECT_EQ(window->bbCreate->Picture(), Pictures::floppy_disk_241());
    EXPECT_EQ(window->bbClear->Picture(), Pictures::eraser_24());
    EXPECT_EQ(window->bbCancel->Picture(), Pictures::close_24());
    EXPECT_TRUE(window->BevelButton1->font().underline());
    EXPECT_EQ(window->BevelButton1->palette().color(QPalette::ButtonText), QColor(0, 0, 0xFF));
    EXPECT_EQ(window->bbCreate->palette().color(QPalette::ButtonText), QColor(0, 0x40, 0x80));
}

TEST_F(CreateGroupTest, SeveralGroupsAtOnceTrimmedInTheOrderTyped)
{
    WinCreateGroup* window = open();
    // Splitting at the commas gives " Bank ", "  Internet", "", " Web " and "". Trimming and
    // dropping the blanks leaves Bank, Internet and Web.
    create(window, QStringLiteral(" Bank ,  Internet,, Web ,"));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(isOpen());
    // New names follow the four groups already stored, which makes the total of 7 checked below.
    const QStringList groups{"All Groups", "UnGroup", "Work", "Home", "Bank", "Internet", "Web"};
    EXPECT_EQ(storedGroups(), groups);
    EXPECT_EQ(cells(main->lbGroup), groups);
    EXPECT_EQ(main->LabelSumGroup->text(), QStringLiteral("Total: 7"));
    // The snapshot lists the four groups first and then the entries, so skipping four leaves the
    // entries alone.
    EXPECT_EQ(storedEntries(), before.mid(4)) << "no entry changes";
}

TEST_F(CreateGroupTest, RefusalsNameTheNameAndKeepTheWindowWithItsText)
{
    // The cases cover blank input, a name repeated within the list, and names already taken. "New,
    // All Groups" shows that one taken name refuses the whole list: New must not be stored either.
    // For "Home, Work" the refusal names Work, although Home was typed first.
    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {QString(), QStringLiteral("Group name field cannot be blank")},
        {QStringLiteral("   "), QStringLiteral("Group name field cannot be blank")},
        {QStringLiteral(" , ,"), QStringLiteral("Group name field cannot be blank")},
        {QStringLiteral("Car, Boat , Car"), QStringLiteral("The group name 'Car' already exists")},
        {QStringLiteral("Home, Work"), QStringLiteral("The group name 'Work' already exists")},
        {QStringLiteral(" Home "), QStringLiteral("The group name 'Home' already exists")},
        {QStringLiteral("New, All Groups"),
         QStringLiteral("The group name 'All Groups' already exists")},
        {QStringLiteral("UnGroup"), QStringLiteral("The group name 'UnGroup' already exists")},
    };
    WinCreateGroup* window = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        fake.messages.clear();
        // The previous refusal left its text in the field, and the next case would be typed onto
        // it.
        window->TFName->clear();
        create(window, c.typed);
        EXPECT_EQ(fake.messages, QStringList{c.message});
        EXPECT_EQ(Windows::Live<WinCreateGroup>(), window);
        // The field keeps the raw text. For " Home " the message shows the trimmed name, but the
        // spaces stay in the field.
        EXPECT_EQ(window->TFName->text(), c.typed);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(CreateGroupTest, TheFirstGroupOfAnEmptyStoreBringsThePseudoGroups)
{
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from GroupTable")));
    ASSERT_TRUE(app->DataDB->Commit());
    // The rows were deleted directly in the store, so the list on screen has to be refilled before
    // it shows that they are gone.
    app->UpdatelbGroup();

    WinCreateGroup* window = open();
    create(window, QStringLiteral("UnGroup"));
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The group name 'UnGroup' already exists")})
        << "reserved even before it is stored";
    window->TFName->clear();
    create(window, QStringLiteral("Work"));
    EXPECT_FALSE(isOpen());
    // One typed name stores three rows here, with the pseudo-groups ahead of it.
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Work"}));
    EXPECT_EQ(cells(main->lbGroup), QStringList({"All Groups", "UnGroup", "Work"}));
}

TEST_F(CreateGroupTest, TryExampleFillsTheFieldAndOkCreatesItsFifteenGroups)
{
    WinCreateGroup* window = open();
    // Text is typed first to show that Try Example replaces the field's content and does not add
    // to it.
    QTest::keyClicks(window->TFName, QStringLiteral("typed"));
    QTest::mouseClick(window->BevelButton1, Qt::LeftButton);
    EXPECT_EQ(window->TFName->text(),
              QStringLiteral("Bank, Business, Email, Games, General, Hardware, Home,  Internet, "
                             "School, Serial Number, Software, Web, Work, Office, Others"));
    EXPECT_EQ(snapshot(), before) << "nothing is created before OK";
    // Work is listed above Home, so Work is the name refused.
    QTest::mouseClick(window->bbCreate, Qt::LeftButton);
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The group name 'Work' already exists")});

    // Both names must go, since either one left behind would refuse the list again. The list on
    // screen is not refilled here, yet OK must succeed, so its stale rows must not count.
    ASSERT_TRUE(app->DataDB->SQLExecute(
        QStringLiteral("delete from GroupTable where GroupName in ('Work','Home')")));
    ASSERT_TRUE(app->DataDB->Commit());
    QTest::mouseClick(window->bbCreate, Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    // Two pseudo-groups and fifteen names make 17 rows. Work and Home now stand where the example
    // lists them, and the double space before Internet has been trimmed.
    EXPECT_EQ(storedGroups(),
              QStringList({"All Groups", "UnGroup", "Bank", "Business", "Email", "Games", "General",
                           "Hardware", "Home", "Internet", "School", "Serial Number", "Software",
                           "Web", "Work", "Office", "Others"}));
}

TEST_F(CreateGroupTest, ClearEmptiesTheFieldCancelAndCloseWriteNothingReturnIsOk)
{
    WinCreateGroup* window = open();
    QTest::keyClicks(window->TFName, QStringLiteral("Car"));
    QTest::mouseClick(window->bbClear, Qt::LeftButton);
    EXPECT_EQ(window->TFName->text(), QString());
    EXPECT_TRUE(isOpen());

    QTest::keyClicks(window->TFName, QStringLiteral("Car"));
    QTest::mouseClick(window->bbCancel, Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(snapshot(), before);

    window = open();
    EXPECT_EQ(window->TFName->text(), QString()) << "a new window starts empty";
    QTest::keyClicks(window->TFName, QStringLiteral("Car"));
    QTest::keyClick(window->TFName, Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    // Rows are read in rowid order, so the group just added comes last.
    EXPECT_EQ(storedGroups().last(), QStringLiteral("Car"));
}

TEST_F(CreateGroupTest, EveryWayInShowsTheOneWindowWithItsText)
{
    WinCreateGroup* window = open();
    QTest::keyClicks(window->TFName, QStringLiteral("half typed"));
    const std::function<void()> ways[] = {
        [this] { QTest::mouseClick(main->bbCreateGroup, Qt::LeftButton); },
        [this] { QTest::keyClick(main, Qt::Key_W, Qt::ControlModifier); },
        [] { MenuBar1::Instance()->Item(QStringLiteral("GroupNew"))->trigger(); },
        [this] { main->lbGroup_ContextualMenuAction(QStringLiteral("Create Group")); },
    };
    // With the window already open, each way must lead to that same window and leave the
    // unfinished text alone.
    for (const auto& way : ways) {
        way();
        EXPECT_EQ(Windows::Live<WinCreateGroup>(), window);
        EXPECT_EQ(window->TFName->text(), QStringLiteral("half typed"));
    }
    window->close();
    // With no window open, each way must create one. It is closed again at the end of the pass so
    // that the next way also starts without one.
    for (const auto& way : ways) {
        way();
        ASSERT_NE(Windows::Live<WinCreateGroup>(), nullptr);
        EXPECT_TRUE(Windows::Live<WinCreateGroup>()->isVisible());
        Windows::Live<WinCreateGroup>()->close();
    }
}

TEST_F(CreateGroupTest, AFailureAtAnyWriteIsReportedAndLeavesNothingHalfWritten)
{
    // An empty table makes OK write the pseudo-groups as well, so there are four inserts and a
    // commit that can fail.
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from GroupTable")));
    ASSERT_TRUE(app->DataDB->Commit());
    app->UpdatelbGroup();
    // underFailure() compares the store with this member after each failure, so it must describe
    // the emptied table and not the seeded one.
    before = snapshot();
    // Each trigger lets the earlier inserts through. When Boat is refused, three rows are already
    // pending and must be rolled back.
    const Failure failures[] = {
        {"first pseudo-group", "before insert on GroupTable when new.GroupName='All Groups'"},
        {"second pseudo-group", "before insert on GroupTable when new.GroupName='UnGroup'"},
        {"first name", "before insert on GroupTable when new.GroupName='Car'"},
        {"last name", "before insert on GroupTable when new.GroupName='Boat'"},
        {"commit", nullptr},
    };
    WinCreateGroup* window = open();
    // Typed once for all the attempts, because each failure must leave the text ready for another
    // OK.
    QTest::keyClicks(window->TFName, QStringLiteral("Car, Boat"));
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.step);
        underFailure(f, [window] { QTest::mouseClick(window->bbCreate, Qt::LeftButton); });
        EXPECT_EQ(Windows::Live<WinCreateGroup>(), window);
        EXPECT_EQ(window->TFName->text(), QStringLiteral("Car, Boat"));
        EXPECT_TRUE(cells(main->lbGroup).isEmpty()) << "the list is not refilled";
    }
    fake.messages.clear();
    QTest::mouseClick(window->bbCreate, Qt::LeftButton);
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Car", "Boat"}));
}

TEST_F(CreateGroupTest, LockingClosesTheWindowAndDropsItsText)
{
    WinCreateGroup* window = open();
    QTest::keyClicks(window->TFName, QStringLiteral("Car"));
    app->AllWindowsClose();
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(snapshot(), before);
    // Called before open(), which clicks a button in the main window.
    app->WinM();
    EXPECT_EQ(open()->TFName->text(), QString());
}

}  // namespace
