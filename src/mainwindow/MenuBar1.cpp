/*
 * Builds the menu bar from tables of rows and finds its parts again by name. Each build step adds
 * an empty top-level menu and then appends rows to it; a submenu row likewise makes an empty menu,
 * which a later call fills under its own name. Lookups walk the actions depth first and compare
 * object names, so those names tie the building here to the binding and enabling done by the main
 * window. The first match wins, so a name must be used only once. The bar is created on first
 * request, and again if it has been destroyed.
 */
#include "mainwindow/MenuBar1.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <initializer_list>

#include "platform/Pictures.h"

namespace {

// Quit is built like Item and differs only in its menu role. A Submenu row makes a menu without
// items; a later appendItems call under its name fills it.
enum class Kind { Item, Separator, Submenu, Quit };

struct ItemRow {
    const char* name;
    const char* caption;
    const char* shortcut;  // "Cmd+L", or nullptr
    // Called while the bar is built; nullptr means the row has no icon.
    const QPixmap* (*icon)();
    Kind kind = Kind::Item;
};

using Items = std::initializer_list<ItemRow>;

// "Cmd" is Qt's Ctrl, which is the Command key on macOS.
QKeySequence shortcutOf(const char* text)
{
    if (text == nullptr) return {};
    QString keys = QString::fromLatin1(text);
    // "Cmd+L" becomes "Ctrl+L", which Qt shows and matches as Command+L on macOS and as Ctrl+L
    // elsewhere.
    keys.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
    return QKeySequence(keys);
}

// Tests an action before the contents of its menu, so a menu is found ahead of anything inside it.
// A miss in one submenu goes on with the next sibling.
QAction* findIn(const QList<QAction*>& actions, const QString& name)
{
    for (QAction* action : actions) {
        if (action->objectName() == name) return action;
        if (QMenu* menu = action->menu()) {
            if (QAction* found = findIn(menu->actions(), name)) return found;
        }
    }
    return nullptr;
}

}  // namespace

MenuBar1::MenuBar1()
{
    setObjectName(QStringLiteral("MenuBar1"));
    // The call order is the order of the menus in the bar. Running a step twice would add a second
    // menu of the same name, and its rows would go to the first one.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
}

MenuBar1* MenuBar1::Instance()
{
    // QPointer turns null when the bar is deleted along with the window that owns it, so the next
    // call builds a new bar instead of returning a dangling pointer.
    static QPointer<MenuBar1> instance;
    if (instance.isNull()) instance = new MenuBar1;
    return instance.data();
}

QAction* MenuBar1::Item(const QString& name) const { return findIn(actions(), name); }

QMenu* MenuBar1::Menu(const QString& name) const
{
    QAction* action = Item(name);
    // A plain item has no menu, so its name gives nullptr just as an unknown name does.
    return action != nullptr ? action->menu() : nullptr;
}

namespace {

QMenu* makeMenu(QWidget* owner, const char* name, const char* caption)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QString::fromLatin1(name));
    // findIn sees only actions, so the menu's own action needs the name too; without it neither
    // Item nor Menu would find this menu.
    menu->menuAction()->setObjectName(menu->objectName());
    menu->setTitle(QString::fromUtf8(caption));
    return menu;
}

void appendMenu(MenuBar1& bar, const char* name, const char* caption)
{
    // addMenu does not take ownership of the menu; the bar owns it as the parent passed to
    // makeMenu.
    bar.addMenu(makeMenu(&bar, name, caption));
}

// Appends the items to the menu of that name, looked up in the bar as each item is added.
void appendItems(MenuBar1& bar, const QString& menuName, Items items)
{
    for (const ItemRow& row : items) {
        // The menu must already be in the bar, through appendMenu or an earlier Submenu row,
        // because the result is used without a null test.
        QMenu* into = bar.Menu(menuName);
        const QString name = QString::fromLatin1(row.name);
        QAction* action = nullptr;
        // The submenu is represented by its own action, so role and icon below apply to it as to
        // any item. The row's shortcut is not read.
        if (row.kind == Kind::Submenu) {
            action = makeMenu(into, row.name, row.caption)->menuAction();
            into->addAction(action);
        } else {
            action = new QAction(into);
            action->setObjectName(name);
            if (row.kind == Kind::Separator) {
                // The row's caption and shortcut are not read for a separator; its name still
                // makes it findable.
                action->setSeparator(true);
            } else {
                action->setText(QString::fromUtf8(row.caption));
                action->setShortcut(shortcutOf(row.shortcut));
                action->setShortcutContext(Qt::WindowShortcut);
            }
            into->addAction(action);
        }
        // Only Exit goes where the platform puts its quit command; About and the password
        // items stay in their menus.
        action->setMenuRole(row.kind == Kind::Quit ? QAction::QuitRole : QAction::NoRole);
        if (row.icon != nullptr) {
            if (const QPixmap* picture = row.icon()) action->setIcon(QIcon(*picture));
        }
    }
}

}  // namespace

void MenuBar1::Untitled0()
{
    appendMenu(*this, "FileMenu", "&File");
    appendItems(*this, QStringLiteral("FileMenu"),
                {
                    {"FileLock", "&Lock", "Cmd+L", &Pictures::padlock_16},
                    {"FileSave", "&Save", "Cmd+S", &Pictures::floppy_disk_16},
                    {"FileSetPassword", "Set Master Password", nullptr, &Pictures::keys_config_24},
                    {"FileRemoveMasterPassword", "Remove Master Password", nullptr,
                     &Pictures::keys_delete_16},
                    {"UntitledSeparator2", "-", nullptr, nullptr, Kind::Separator},
                    {"FileExport", "Export Doc", "Cmd+R", &Pictures::DocExport16},
                    {"FileQuit", "E&xit", nullptr, &Pictures::exit16, Kind::Quit},
                });
}

void MenuBar1::Untitled1()
{
    appendMenu(*this, "GroupMenu", "&Group");
    appendItems(*this, QStringLiteral("GroupMenu"),
                {
                    {"GroupNew", "Ne&w Group", "Cmd+W", &Pictures::cabinet_add_16},
                    {"GroupEdit", "Edit Group", "Cmd+O", &Pictures::cabinet_edit_16},
                    {"GroupDel", "Delete Grou&p", "Cmd+P", &Pictures::cabinet_delete_16},
                });
}

void MenuBar1::Untitled2()
{
    appendMenu(*this, "DocsMenu", "&Docs");
    appendItems(*this, QStringLiteral("DocsMenu"),
                {
                    {"DocNew", "&New Doc", "Cmd+N", &Pictures::accounting_add_16},
                    {"DocEdit", "Edit Doc", "Cmd+T", &Pictures::accounting_edit_16},
                    {"DocDel", "&Delete Doc", "Cmd+D", &Pictures::accounting_delete_16},
                    {"DocsOpenURL", "Open URL", nullptr, &Pictures::web16},
                    {"UntitledSeparator", "-", nullptr, nullptr, Kind::Separator},
                    {"Copy", "Copy", nullptr, &Pictures::accountingCopy_16, Kind::Submenu},
                });
    // Must follow the call above, whose last row creates the "Copy" menu that is looked up here.
    appendItems(*this, QStringLiteral("Copy"),
                {
                    {"CopyNametoClipboard", "Name to Clipboard", nullptr, nullptr},
                    {"CopyGrouptoClipboard", "Group to Clipboard", nullptr, nullptr},
                    {"CopyUsernametoClipboard", "Username  to Clipboard", nullptr, nullptr},
                    {"CopyAccNumbertoClipboard", "Acc Number  to Clipboard", nullptr, nullptr},
                    {"CopyPasswordtoClipboard", "Password  to Clipboard", nullptr, nullptr},
                    {"CopyURLtoClipboard", "URL  to Clipboard", nullptr, nullptr},
                    {"CopyCommenttoClipboard", "Comment  to Clipboard", nullptr, nullptr},
                    {"CopyContenttoClipboard", "Content  to Clipboard", nullptr, nullptr},
                });
}

void MenuBar1::Untitled3()
{
    appendMenu(*this, "ToolsMenu", "&Tools");
    appendItems(*this, QStringLiteral("ToolsMenu"),
                {
                    {"ToolsPasswordGenerator", "&Password Generator", "Cmd+G",
                     &Pictures::password_config_16},
                });
}

void MenuBar1::Untitled4()
{
    appendMenu(*this, "ViewMenu", "View");
    appendItems(*this, QStringLiteral("ViewMenu"),
                {
                    {"ViewViewTooltipbar", "View Tooltip Bar", nullptr, nullptr},
                });
}

void MenuBar1::Untitled5()
{
    // This menu's name has no "Menu" suffix; the same text must be given to appendMenu and
    // appendItems.
    appendMenu(*this, "Help", "&Help");
    appendItems(*this, QStringLiteral("Help"),
                {
                    {"HelpAbout", "About Keyloft Pro", "Cmd+M", &Pictures::about16},
                    {"HelpWhatNew", "What New?", nullptr, &Pictures::book_help_16},
                    {"UntitledSeparator0", "-", nullptr, nullptr, Kind::Separator},
                    {"HelpReadDetail", "Read Detail", nullptr, &Pictures::voip_16},
                    {"HelpHomePage", "Visit Home Page", nullptr, &Pictures::isp_16},
                });
}
