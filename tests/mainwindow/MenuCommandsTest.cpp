/*
 * Drives the main window through its menu bar and checks which items are enabled, which shortcuts
 * run, and what the handlers open, copy or quit. The fixture opens the application, shows the
 * window and keeps pointers to it and its bar; showMainWindow sets both and must run again after
 * the windows are discarded. Tests act by clicks, key presses, triggered actions or direct handler
 * calls, then read item states, signal spies and what the fixture's fake recorded as messages,
 * opened addresses and copied texts. Enabled items are compared as sorted object names, so their
 * order in the bar does not matter.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "AppFixture.h"
#include "app/Windows.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/WebAddresses.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

namespace {

// A first start in a fresh data folder: the main window is shown and in front, with the one
// menu bar.
class MenuWindowTest : public AppFixture {
protected:
    // A fatal failure here, also one raised inside showMainWindow, makes googletest skip the test
    // body, so tests may use win and bar without checking them for null.
    void SetUp() override
    {
        ASSERT_TRUE(makeApp().Event_Open());
        showMainWindow();
    }

    // Shows the main window as a login does, built fresh when the last one was discarded.
    void showMainWindow()
    {
        app->WinM();
        // Looked up after WinM, because the window may be another object than the one win pointed
        // to before.
        win = Windows::Live<WinMain>();
        ASSERT_NE(win, nullptr);
        bar = MenuBar1::Instance();
        // Item states are read from bar, so it has to be the very bar this window carries.
        ASSERT_EQ(win->menuWidget(), bar);
        // Qt matches window shortcuts against the active window; without this the keys sent by
        // shortcut() could find no action to run.
        QApplication::setActiveWindow(win);
    }

    // An unknown name is reported together with the name, and the null pointer is still returned,
    // so callers that dereference the result may only pass names the bar has.
    QAction* item(const char* name) const
    {
        QAction* found = bar->Item(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A real click on the row, as the user selects it.
    static void clickRow(ListBox* list, int row)
    {
        // visualRect answers in viewport coordinates, which is why the click below goes to the
        // viewport and not to the list itself. A row that is not laid out gives no valid rectangle
        // and stops here.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // Proves that the click selected the row, so a later failure is about the menu and not
        // about the selection.
        ASSERT_EQ(list->ListIndex(), row);
    }

    // The visibility check comes first because QTest delivers the click straight to the widget,
    // and a press on a hidden button is nothing a user could do.
    static void press(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The cells stand in the column order the copy test relies on: name, group, user name, account
    // number, password, URL, comment, content. The key defaults to -1 for rows that no stored
    // entry backs; the copy test builds its own row with a real rowid.
    void addEntryRow(const QString& name, const QString& url = {}, qint64 key = -1)
    {
        win->lbList->AddRow(ListBoxRow{
            PackedCells{name, QStringLiteral("Work"), QStringLiteral("jo"), QStringLiteral("42"),
                        QStringLiteral("******"), url, QStringLiteral("c"), QStringLiteral("n")},
            key});
    }

    // Adds the row and clicks the last one, so with rows already in the list the new entry is the
    // selected one; in an emptied list that is row 0.
    void selectEntry(const QString& url)
    {
        addEntryRow(QStringLiteral("Bank"), url);
        clickRow(win->lbList, win->lbList->ListCount() - 1);
    }

    // The names of the enabled items, menus and separators left out, in bar order.
    QStringList enabledItems() const
    {
        QStringList names;
        collect(bar->actions(), names);
        return names;
    }

    // The key goes to win even while it is hidden or inactive, so a test that needs another window
    // to get the key sends it by hand.
    void shortcut(Qt::Key key) { QTest::keyClick(win, key, Qt::ControlModifier); }

    // Set together by showMainWindow and never deleted here; after Windows::DiscardAll neither may
    // be used until showMainWindow has run again.
    WinMain* win = nullptr;
    MenuBar1* bar = nullptr;

private:
    // Walks the bar depth first. An item inside a submenu is judged by its own enabled state,
    // whether or not the menu around it is enabled.
    static void collect(const QList<QAction*>& actions, QStringList& names)
    {
        for (QAction* action : actions) {
            QMenu* menu = action->menu();
            // Copy opens a submenu, yet it counts as an item too, because it is enabled and
            // disabled with the selected entry. It is therefore listed itself and its children are
            // collected as well.
            const bool isMenu = menu != nullptr && action->objectName() != QLatin1String("Copy");
            if (!isMenu && !action->isSeparator() && action->isEnabled()) {
                names << action->objectName();
            }
            if (menu != nullptr) collect(menu->actions(), names);
        }
    }
};

// ---- Enabling -----------------------------------------------------------------------------

const QStringList Always{
    "FileLock",       "FileSetPassword", "FileRemoveMasterPassword", "FileExport", "FileQuit",
    "GroupNew",       "DocNew",          "ToolsPasswordGenerator",   "HelpAbout",  "HelpWhatNew",
    "HelpReadDetail", "HelpHomePage"};
// Kept apart from Always because narrow mode takes this one item away.
const QStringList Save{"FileSave"};
const QStringList GroupItems{"GroupEdit", "GroupDel"};
// Holds Copy itself besides its eight children, matching the exception made in collect.
const QStringList EntryItems{"DocEdit",
                             "DocDel",
                             "DocsOpenURL",
                             "Copy",
                             "CopyNametoClipboard",
                             "CopyGrouptoClipboard",
                             "CopyUsernametoClipboard",
                             "CopyAccNumbertoClipboard",
                             "CopyPasswordtoClipboard",
                             "CopyURLtoClipboard",
                             "CopyCommenttoClipboard",
                             "CopyContenttoClipboard"};
// Enabled only while the tooltip bar is closed, since the item's work is to bring the bar back.
const QStringList TooltipBar{"ViewViewTooltipbar"};

// Takes its argument by value, so sorting leaves the shared constants and the case tables as they
// are.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

TEST_F(MenuWindowTest, EnabledItemsFollowSelectionNarrowModeAndTheClosedTooltipBar)
{
    // The expected lists add up from the blocks above. For "everything" that is 12 from Always, 2
    // group items, 12 entry items and the tooltip bar item, 27 names, with FileSave absent because
    // the window is narrow.
    const struct {
        const char* what;
        bool group, entry, closeBar, narrow;
        QStringList enabled;
    } cases[] = {
        {"nothing selected", false, false, false, false, Always + Save},
        {"a group", true, false, false, false, Always + Save + GroupItems},
        {"an entry", false, true, false, false, Always + Save + EntryItems},
        {"both", true, true, false, false, Always + Save + GroupItems + EntryItems},
        {"narrow", false, false, false, true, Always},
        {"narrow with an entry", false, true, false, true, Always + EntryItems},
        {"bar closed", false, false, true, false, Always + Save + TooltipBar},
        {"everything", true, true, true, true, Always + GroupItems + EntryItems + TooltipBar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a new main window, with its new menu bar.
        Windows::DiscardAll();
        // Also renews win and bar, which belonged to the window just discarded.
        showMainWindow();
        // The group first: choosing a group may refill the entry list.
        win->lbGroup->AddRow(QStringLiteral("All Groups"));
        win->lbGroup->AddRow(QStringLiteral("Work"));
        if (c.group) clickRow(win->lbGroup, 1);
        // Both rows are added in every case, so the cases without an entry show that rows alone
        // enable nothing; only a selected one does.
        addEntryRow(QStringLiteral("Mail"));
        addEntryRow(QStringLiteral("Bank"));
        if (c.entry) clickRow(win->lbList, 1);
        // The bar is closed before narrowing because narrow mode hides bbHideTool, and press
        // refuses a hidden button.
        if (c.closeBar) press(win->bbHideTool);
        if (c.narrow) press(win->bbMini);
        EXPECT_EQ(win->bbHideTool->isChecked(), c.closeBar);
        EXPECT_EQ(win->bbMini->isChecked(), c.narrow);

        // Current at once, before any menu opens, so shortcuts see the same state.
        EXPECT_EQ(sorted(enabledItems()), sorted(c.enabled));
        // The top-level menus stay enabled in every case; only the items inside them change.
        for (QAction* menu : bar->actions()) EXPECT_TRUE(menu->isEnabled());
        // Opening a menu works the rules out again, to the same result.
        Q_EMIT bar->Menu(QStringLiteral("DocsMenu"))->aboutToShow();
        EXPECT_EQ(sorted(enabledItems()), sorted(c.enabled));
    }
}

TEST_F(MenuWindowTest, EnablingFollowsTheListsAndTogglesBackToTheirStart)
{
    addEntryRow(QStringLiteral("Bank"));
    clickRow(win->lbList, 0);
    // Shows the item enabled first, so the expectation after the refill proves a change and not a
    // state that never altered.
    ASSERT_TRUE(item("DocDel")->isEnabled());
    // A refill leaves no row selected.
    win->lbList->DeleteAllRows();
    EXPECT_FALSE(item("DocDel")->isEnabled());
    EXPECT_FALSE(item("CopyPasswordtoClipboard")->isEnabled());

    press(win->bbMini);
    EXPECT_FALSE(item("FileSave")->isEnabled());
    press(win->bbMini);
    EXPECT_TRUE(item("FileSave")->isEnabled());

    win->lbGroup->AddRow(QStringLiteral("UnGroup"));
    clickRow(win->lbGroup, 0);
    EXPECT_TRUE(item("GroupDel")->isEnabled());
    // Clears the selection by code and not by a click, so the rules must follow the list's index
    // however it changes.
    win->lbGroup->SetListIndex(-1);
    EXPECT_FALSE(item("GroupDel")->isEnabled());
    EXPECT_EQ(sorted(enabledItems()), sorted(Always + Save));
}

// ---- Shortcuts ----------------------------------------------------------------------------

TEST_F(MenuWindowTest, ShortcutsRunOnlyEnabledItemsOfTheWindowInFront)
{
    QSignalSpy newDoc(item("DocNew"), &QAction::triggered);
    QSignalSpy editDoc(item("DocEdit"), &QAction::triggered);
    QSignalSpy editGroup(item("GroupEdit"), &QAction::triggered);

    // DocNew needs no selection, so it runs at once. The two keys after it meet disabled items,
    // and their spies stay at 0.
    shortcut(Qt::Key_N);
    EXPECT_EQ(newDoc.count(), 1);
    shortcut(Qt::Key_T);
    shortcut(Qt::Key_O);
    EXPECT_EQ(editDoc.count(), 0);
    EXPECT_EQ(editGroup.count(), 0);

    addEntryRow(QStringLiteral("Bank"));
    clickRow(win->lbList, 0);
    shortcut(Qt::Key_T);
    EXPECT_EQ(editDoc.count(), 1);
    // An entry is selected but no group, so the group item must stay silent while DocEdit counts
    // one.
    EXPECT_EQ(editGroup.count(), 0);
}

TEST_F(MenuWindowTest, NothingInTheMenusRunsWhileTheMainWindowIsHidden)
{
    QSignalSpy newDoc(item("DocNew"), &QAction::triggered);
    QSignalSpy lock(item("FileLock"), &QAction::triggered);

    // Locking hides the main window; the login window is the one in front.
    app->AllWindowsClose();
    ASSERT_FALSE(win->isVisible());
    QWidget login;
    login.show();
    QApplication::setActiveWindow(&login);
    EXPECT_TRUE(enabledItems().isEmpty()) << enabledItems().join(QLatin1Char(' ')).toStdString();

    // The keys are tried on the window in front and also on the hidden main window; neither path
    // may run an item.
    QTest::keyClick(&login, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&login, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(win, Qt::Key_N, Qt::ControlModifier);
    // QAction::trigger does nothing on a disabled action, so an address opened here would mean
    // that the item was still enabled.
    item("HelpHomePage")->trigger();
    EXPECT_EQ(newDoc.count(), 0);
    EXPECT_EQ(lock.count(), 0);
    EXPECT_TRUE(fake.opened.empty());

    // A correct login shows the main window again with its items.
    login.hide();
    // The main window was hidden and not discarded, so the spies from the start still watch the
    // same actions and newDoc goes from 0 to 1 below.
    showMainWindow();
    EXPECT_EQ(sorted(enabledItems()), sorted(Always + Save));
    shortcut(Qt::Key_N);
    EXPECT_EQ(newDoc.count(), 1);
}

// ---- Handlers -----------------------------------------------------------------------------

TEST_F(MenuWindowTest, OpenUrlOpensOnlyWebAndMailAddresses)
{
    // Called directly, because the disabled item would swallow a trigger; the handler has to
    // notice by itself that nothing is selected.
    win->_DocsOpenURL_Action();
    EXPECT_EQ(fake.messages,
              QStringList{QStringLiteral("Please select first the doc that contain the URL")});
    EXPECT_TRUE(fake.opened.empty());

    const struct {
        const char* stored;
        const char* opened;   // nullptr: nothing opened
        const char* message;  // nullptr: no message
    } cases[] = {
        {"https://bank.example.com/login", "https://bank.example.com/login", nullptr},
        {"mailto:help@example.com", "mailto:help@example.com", nullptr},
        {"bank.example.com", "https://bank.example.com", nullptr},
        {"file:///etc/passwd", nullptr, "This address cannot be opened: file:///etc/passwd"},
        {"javascript:alert(1)", nullptr, "This address cannot be opened: javascript:alert(1)"},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        fake.messages.clear();
        fake.opened.clear();
        win->lbList->DeleteAllRows();
        selectEntry(QString::fromLatin1(c.stored));
        item("DocsOpenURL")->trigger();
        if (c.opened != nullptr) {
            ASSERT_EQ(fake.opened.size(), 1u);
            EXPECT_EQ(fake.opened[0].toString().toStdString(), c.opened);
        } else {
            EXPECT_TRUE(fake.opened.empty());
        }
        // Compares the whole list, so a second or unexpected message fails as well.
        EXPECT_EQ(fake.messages, c.message != nullptr ? QStringList{QString::fromLatin1(c.message)}
                                                      : QStringList{});
    }
}

TEST_F(MenuWindowTest, HelpItemsOpenTheirPages)
{
    const struct {
        const char* item;
        QString address;
    } cases[] = {
        {"HelpWhatNew", WebAddresses::ReleaseNotes},
        {"HelpReadDetail", WebAddresses::ProductDetail},
        {"HelpHomePage", WebAddresses::HomePage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        fake.opened.clear();
        item(c.item)->trigger();
        ASSERT_EQ(fake.opened.size(), 1u);
        EXPECT_EQ(fake.opened[0], QUrl(c.address));
    }
    // Were these addresses equal, the loop above could not notice two items that open each other's
    // page.
    EXPECT_NE(WebAddresses::HomePage, WebAddresses::ProductDetail);
    EXPECT_NE(WebAddresses::ProductDetail, WebAddresses::ReleaseNotes);
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(MenuWindowTest, ViewTooltipBarBringsBackTheClosedBarAlsoInNarrowMode)
{
    // Both rounds use the same window, so the first has to end with the bar open and the window
    // normal; the last press in the loop does the same for the narrow round.
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "narrow" : "normal");
        press(win->bbHideTool);
        ASSERT_TRUE(win->bbHideTool->isChecked());
        ASSERT_FALSE(win->LabelLeft->isVisible());
        ASSERT_FALSE(win->bbHideTool->isVisible());
        if (narrow) press(win->bbMini);
        ASSERT_TRUE(item("ViewViewTooltipbar")->isEnabled());

        item("ViewViewTooltipbar")->trigger();
        // Holds in the narrow round too, although narrowing otherwise hides the bar.
        EXPECT_TRUE(win->bbHideTool->isVisible());
        EXPECT_FALSE(win->bbHideTool->isChecked());
        EXPECT_TRUE(win->LabelLeft->isVisible());
        EXPECT_FALSE(item("ViewViewTooltipbar")->isEnabled());
        if (narrow) press(win->bbMini);
    }
}

TEST_F(MenuWindowTest, CopyPutsTheSelectedEntrysFieldOnTheClipboard)
{
    const QStringList stored{"Bank",   "Work",       "jo",
                             "42-17",  "s3cret",     "https://bank.example.com",
                             "branch", "pin on card"};
    // NuL is written as the literal 2 and the eight placeholders take the texts of stored in
    // order, so index 4 is the password here, in the shown row and in the cases below.
    ASSERT_TRUE(app->DataDB->SQLExecute(
        QStringLiteral("insert into ListTable(NuL, Name, GroupName, Username, AccNum, Pw, URL, "
                       "Comment, Temp) values(2, ?, ?, ?, ?, ?, ?, ?, ?)"),
        stored));
    ASSERT_TRUE(app->DataDB->Commit());
    auto rows = app->DataDB->SQLSelect(QStringLiteral("select rowid from ListTable"));
    ASSERT_TRUE(rows && !rows->Eof());
    // Becomes the key of the list row, which ties the shown row to the stored entry.
    const qint64 rowid = rows->Field(QStringLiteral("rowid")).toLongLong();

    // The list shows the password masked; the copy takes the stored one.
    QStringList shown = stored;
    shown[4] = QStringLiteral("******");
    win->lbList->AddRow(ListBoxRow{PackedCells(shown), rowid});
    clickRow(win->lbList, 0);
    // The selected-entry fields as App.SelectList leaves them for this entry.
    QString* const fields[] = {&app->SelectName,    &app->SelectGroupName, &app->SelectUsername,
                               &app->SelectAccNum,  &app->SelectPw,        &app->SelectURL,
                               &app->SelectComment, &app->SelectTemp};
    for (int i = 0; i < 8; ++i) *fields[i] = stored[i];

    const struct {
        const char* item;
        int column;
    } cases[] = {
        {"CopyNametoClipboard", 0},     {"CopyGrouptoClipboard", 1},
        {"CopyUsernametoClipboard", 2}, {"CopyAccNumbertoClipboard", 3},
        {"CopyPasswordtoClipboard", 4}, {"CopyURLtoClipboard", 5},
        {"CopyCommenttoClipboard", 6},  {"CopyContenttoClipboard", 7},
    };
    // The password case is the telling one: the row shows ****** and the clipboard must get
    // s3cret.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        fake.copied.clear();
        item(c.item)->trigger();
        EXPECT_EQ(fake.copied, QStringList{stored[c.column]});
    }
}

TEST_F(MenuWindowTest, CopyWithNoEntrySelectedCopiesNothing)
{
    // The fields still hold an earlier entry.
    app->SelectName = QStringLiteral("Old");
    app->SelectPw = QStringLiteral("old secret");
    // The row is added but not clicked, so the list has content and still no selection.
    addEntryRow(QStringLiteral("Bank"));

    using Handler = bool (WinMain::*)();
    const Handler handlers[] = {
        &WinMain::_CopyNametoClipboard_Action,     &WinMain::_CopyGrouptoClipboard_Action,
        &WinMain::_CopyUsernametoClipboard_Action, &WinMain::_CopyAccNumbertoClipboard_Action,
        &WinMain::_CopyPasswordtoClipboard_Action, &WinMain::_CopyURLtoClipboard_Action,
        &WinMain::_CopyCommenttoClipboard_Action,  &WinMain::_CopyContenttoClipboard_Action,
    };
    // Direct calls reach the handlers' own check, which triggering the disabled items would never
    // do; the next loop then covers the way through the menu.
    for (const Handler handler : handlers) (win->*handler)();
    for (QAction* action : bar->Menu(QStringLiteral("Copy"))->actions()) action->trigger();
    EXPECT_TRUE(fake.copied.isEmpty()) << fake.copied.join(QLatin1Char(' ')).toStdString();
}

TEST_F(MenuWindowTest, ExitQuitsTheApplication)
{
    QSignalSpy aboutToQuit(app.get(), &QCoreApplication::aboutToQuit);
    // Fires only once exec has started the event loop. Triggered before that, the quit would have
    // no loop to end.
    QTimer::singleShot(0, item("FileQuit"), &QAction::trigger);
    // Only a broken quit meets this; it ends the loop with another code.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [] { QCoreApplication::exit(99); });
    watchdog.start(30000);

    // A regular quit returns 0, while the watchdog would end the loop with 99 after 30 seconds, so
    // the two cannot be confused.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(aboutToQuit.count(), 1);
    // The application closed its stores as it quit.
    EXPECT_FALSE(app->DataDB->IsConnected());
    EXPECT_FALSE(app->StoragesDB->IsConnected());
}

}  // namespace
