/*
 * Compares the menu bar with a table of every expected menu and item, then checks the life of the
 * shared bar and what happens without picture files. The table lists names, captions, shortcuts
 * and icons in display order, and the main test walks it alongside the actions Qt reports, so a
 * missing, extra or misplaced item fails. Lookups by name through Menu() and Item() must lead to
 * those same objects. The tests share the bar behind MenuBar1::Instance() and the settings of
 * Pictures, so a test that changes either puts it back.
 */
#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <memory>
#include <vector>

#include "AppFixture.h"
#include "mainwindow/MenuBar1.h"
#include "platform/Pictures.h"

namespace {

using Picture = const QPixmap* (*)();

// What one entry of a menu should look like. The icon is kept as the accessor's address and called
// only when the row is checked, as pixmaps need a running application.
struct ItemRow {
    const char* name;
    const char* caption;   // nullptr for a separator
    const char* shortcut;  // as Qt writes it; "" for none
    Picture icon;          // nullptr for none
    bool submenu = false;
};

struct MenuRow {
    const char* name;
    const char* caption;
    std::vector<ItemRow> items;
};

// The null caption is what marks a row as a separator; the test derives the expected isSeparator()
// from it.
ItemRow Separator(const char* name) { return {name, nullptr, "", nullptr}; }

// "Copy" stands here twice: as an item of DocsMenu with submenu set, and as a menu with its own
// eight items. Both lead to the same QAction. The double blanks in some captions belong to the
// expected text.
const std::vector<MenuRow>& expectedMenus()
{
    static const std::vector<MenuRow> menus{
        {"FileMenu",
         "&File",
         {
             {"FileLock", "&Lock", "Ctrl+L", &Pictures::padlock_16},
             {"FileSave", "&Save", "Ctrl+S", &Pictures::floppy_disk_16},
             {"FileSetPassword", "Set Master Password", "", &Pictures::keys_config_24},
             {"FileRemoveMasterPassword", "Remove Master Password", "", &Pictures::keys_delete_16},
             Separator("UntitledSeparator2"),
             {"FileExport", "Export Doc", "Ctrl+R", &Pictures::DocExport16},
             {"FileQuit", "E&xit", "", &Pictures::exit16},
         }},
        {"GroupMenu",
         "&Group",
         {
             {"GroupNew", "Ne&w Group", "Ctrl+W", &Pictures::cabinet_add_16},
             {"GroupEdit", "Edit Group", "Ctrl+O", &Pictures::cabinet_edit_16},
             {"GroupDel", "Delete Grou&p", "Ctrl+P", &Pictures::cabinet_delete_16},
         }},
        {"DocsMenu",
         "&Docs",
         {
             {"DocNew", "&New Doc", "Ctrl+N", &Pictures::accounting_add_16},
             {"DocEdit", "Edit Doc", "Ctrl+T", &Pictures::accounting_edit_16},
             {"DocDel", "&Delete Doc", "Ctrl+D", &Pictures::accounting_delete_16},
             {"DocsOpenURL", "Open URL", "", &Pictures::web16},
             Separator("UntitledSeparator"),
             {"Copy", "Copy", "", &Pictures::accountingCopy_16, true},
         }},
        {"Copy",
         "Copy",
         {
             {"CopyNametoClipboard", "Name to Clipboard", "", nullptr},
             {"CopyGrouptoClipboard", "Group to Clipboard", "", nullptr},
             {"CopyUsernametoClipboard", "Username  to Clipboard", "", nullptr},
             {"CopyAccNumbertoClipboard", "Acc Number  to Clipboard", "", nullptr},
             {"CopyPasswordtoClipboard", "Password  to Clipboard", "", nullptr},
             {"CopyURLtoClipboard", "URL  to Clipboard", "", nullptr},
             {"CopyCommenttoClipboard", "Comment  to Clipboard", "", nullptr},
             {"CopyContenttoClipboard", "Content  to Clipboard", "", nullptr},
         }},
        {"ToolsMenu",
         "&Tools",
         {
             {"ToolsPasswordGenerator", "&Password Generator", "Ctrl+G",
              &Pictures::password_config_16},
         }},
        {"ViewMenu", "View", {{"ViewViewTooltipbar", "View Tooltip Bar", "", nullptr}}},
        {"Help",
         "&Help",
         {
             {"HelpAbout", "About Keyloft Pro", "Ctrl+M", &Pictures::about16},
             {"HelpWhatNew", "What New?", "", &Pictures::book_help_16},
             Separator("UntitledSeparator0"),
             {"HelpReadDetail", "Read Detail", "", &Pictures::voip_16},
             {"HelpHomePage", "Visit Home Page", "", &Pictures::isp_16},
         }},
    };
    return menus;
}

// The icon is made of the very picture the accessor hands out (a copy shares its cache key).
bool showsPicture(const QIcon& icon, const QPixmap& picture)
{
    // The picture is asked for in its own size because a scaled pixmap would be a new one with
    // another cache key.
    return !icon.isNull() && icon.pixmap(picture.size()).cacheKey() == picture.cacheKey();
}

class MenuBarTest : public AppFixture {
protected:
    void SetUp() override { makeApp(); }
};

TEST_F(MenuBarTest, MenusAndItemsStandInOrderWithCaptionsShortcutsAndIcons)
{
    MenuBar1* bar = MenuBar1::Instance();
    ASSERT_NE(bar, nullptr);

    QStringList topLevel;
    for (QAction* action : bar->actions()) topLevel << action->objectName();
    EXPECT_EQ(topLevel,
              QStringList({"FileMenu", "GroupMenu", "DocsMenu", "ToolsMenu", "ViewMenu", "Help"}));

    int named = 0;
    for (const MenuRow& expected : expectedMenus()) {
        SCOPED_TRACE(expected.name);
        QMenu* menu = bar->Menu(QString::fromLatin1(expected.name));
        ASSERT_NE(menu, nullptr);
        ++named;
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(expected.name));
        EXPECT_EQ(menu->title(), QString::fromLatin1(expected.caption));
        EXPECT_TRUE(menu->menuAction()->shortcut().isEmpty());
        // A menu can be looked up as an item too, which gives the action that opens it.
        EXPECT_EQ(bar->Item(QString::fromLatin1(expected.name)), menu->menuAction());

        const QList<QAction*> actions = menu->actions();
        // An ASSERT, because the loop below indexes the actions by the position in the table and
        // would run past the end of a shorter menu.
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.items.size()));
        for (size_t i = 0; i < expected.items.size(); ++i) {
            const ItemRow& item = expected.items[i];
            QAction* action = actions[static_cast<qsizetype>(i)];
            SCOPED_TRACE(item.name);
            ++named;
            EXPECT_EQ(action->objectName(), QString::fromLatin1(item.name));
            EXPECT_EQ(bar->Item(QString::fromLatin1(item.name)), action);
            EXPECT_EQ(action->isSeparator(), item.caption == nullptr);
            if (item.caption != nullptr) {
                EXPECT_EQ(action->text(), QString::fromLatin1(item.caption));
            }
            // An empty string makes an empty key sequence, so the rows with "" check that the item
            // has no shortcut.
            EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut)));
            EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
            EXPECT_EQ(action->menu() != nullptr, item.submenu);
            if (item.icon == nullptr) {
                EXPECT_TRUE(action->icon().isNull());
            } else {
                const QPixmap* picture = item.icon();
                ASSERT_NE(picture, nullptr);
                EXPECT_TRUE(showsPicture(action->icon(), *picture));
            }
            // On macOS Qt moves actions with certain roles into the application menu, and by
            // default guesses the role from the caption. NoRole keeps an item such as About where
            // the table has it; only FileQuit may move.
            EXPECT_EQ(action->menuRole(), item.name == QByteArrayView("FileQuit")
                                              ? QAction::QuitRole
                                              : QAction::NoRole);
            EXPECT_TRUE(action->isEnabled());
        }
    }
    // 6 menus, the Copy submenu counted once as a menu and once as an item, 31 items.
    EXPECT_EQ(named, 6 + 1 + 31);

    // Each name is in the bar once.
    EXPECT_EQ(bar->findChildren<QAction*>(QStringLiteral("CopyURLtoClipboard")).size(), 1);
    EXPECT_EQ(bar->findChildren<QMenu*>(QStringLiteral("Copy")).size(), 1);
    EXPECT_EQ(bar->Item(QStringLiteral("GroupDeleteAll")), nullptr);
    EXPECT_EQ(bar->Item(QStringLiteral("HelpHelp")), nullptr);
    // Captions are matched exactly, never as menu names.
    EXPECT_EQ(bar->Item(QStringLiteral("&File")), nullptr);
    // Names are case-sensitive: "FileMenu" is found, "filemenu" is not.
    EXPECT_EQ(bar->Item(QStringLiteral("filemenu")), nullptr);
}

TEST_F(MenuBarTest, OneInstanceUntilItsOwnerDiscardsIt)
{
    MenuBar1* first = MenuBar1::Instance();
    EXPECT_EQ(MenuBar1::Instance(), first);
    // Still six menus after several calls, so asking for the bar does not build its menus again.
    EXPECT_EQ(MenuBar1::Instance()->actions().size(), 6);

    // The main window owns the bar it installs; once that window is gone a fresh bar is built.
    delete first;
    MenuBar1* second = MenuBar1::Instance();
    // The new bar is not compared with the first pointer, since it may be given the same address.
    // What counts is that it is whole, shown by the lookup of its last item.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(MenuBar1::Instance(), second);
    EXPECT_NE(second->Item(QStringLiteral("HelpHomePage")), nullptr);
    // No window has taken this bar, so the test has to delete it itself.
    delete second;
}

TEST_F(MenuBarTest, MissingPicturesLeaveItemsWithoutIcons)
{
    TempFolder empty;
    // Reset before the folder changes, so that pictures loaded earlier cannot be handed out, and
    // once more after it is put back, so that the failed loads do not reach later tests.
    Pictures::ResetForTests();
    Pictures::SetFolder(empty.path());
    // Built directly and not through Instance(), so the bar without icons never becomes the shared
    // one and goes away with this test.
    auto bar = std::make_unique<MenuBar1>();
    // The folder is put back before the first check, because a failing ASSERT leaves the test at
    // once and would otherwise leave the empty folder set.
    Pictures::SetFolder(QStringLiteral(":/Resources"));
    Pictures::ResetForTests();

    QAction* lock = bar->Item(QStringLiteral("FileLock"));
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->icon().isNull());
    EXPECT_EQ(lock->text(), QStringLiteral("&Lock"));
    // The structure does not depend on the pictures: the Copy submenu still has its eight items.
    EXPECT_EQ(bar->Menu(QStringLiteral("Copy"))->actions().size(), 8);
}

}  // namespace
