// The main window's menu commands: the command table that binds MenuBar1's items by name,
// the enabling rules, and the handlers.

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <initializer_list>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/EntryCopy.h"
#include "browse/WinCreateGroup.h"
#include "browse/WinEditGroup.h"
#include "core/ShownText.h"
#include "export/WinExport.h"
#include "generator/WinPwGen.h"
#include "info/WinAbout.h"
#include "info/WinHelp.h"
#include "info/WinSetting.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/WebAddresses.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"
#include "platform/Platform.h"
#include "security/MasterPasswordWindows.h"

namespace {

using Handler = bool (WinMain::*)();

// Pairs an item's object name in MenuBar1 with the handler it triggers. The handler's bool result
// is dropped when the menu calls it.
struct Command {
    const char* name;
    Handler handler;
};

// The menu command table, in registration order. Six names have no item in the bar; their
// handlers exist but nothing reaches them.
constexpr std::array<Command, 33> CommandTable{{
    {"FileExport", &WinMain::_FileExport_Action},
    {"GroupEdit", &WinMain::_GroupEdit_Action},
    {"GroupDel", &WinMain::_GroupDel_Action},
    {"GroupDeleteAll", &WinMain::_GroupDeleteAll_Action},
    {"GroupNew", &WinMain::_GroupNew_Action},
    {"DocNew", &WinMain::_DocNew_Action},
    {"FileImport", &WinMain::_FileImport_Action},
    {"FileLock", &WinMain::_FileLock_Action},
    {"FileQuit", &WinMain::_FileQuit_Action},
    {"FileRemoveMasterPassword", &WinMain::_FileRemoveMasterPassword_Action},
    {"FileSetPassword", &WinMain::_FileSetPassword_Action},
    {"HelpAbout", &WinMain::_HelpAbout_Action},
    {"HelpHelp", &WinMain::_HelpHelp_Action},
    {"HelpHomePage", &WinMain::_HelpHomePage_Action},
    {"ToolsPasswordGenerator", &WinMain::_ToolsPasswordGenerator_Action},
    {"ToolsSetting", &WinMain::_ToolsSetting_Action},
    {"DocEdit", &WinMain::_DocEdit_Action},
    {"DocsCopy", &WinMain::_DocsCopy_Action},
    {"DocsDeleteAll", &WinMain::_DocsDeleteAll_Action},
    {"DocDel", &WinMain::_DocDel_Action},
    {"DocsOpenURL", &WinMain::_DocsOpenURL_Action},
    {"CopyNametoClipboard", &WinMain::_CopyNametoClipboard_Action},
    {"CopyAccNumbertoClipboard", &WinMain::_CopyAccNumbertoClipboard_Action},
    {"CopyCommenttoClipboard", &WinMain::_CopyCommenttoClipboard_Action},
    {"CopyGrouptoClipboard", &WinMain::_CopyGrouptoClipboard_Action},
    {"CopyPasswordtoClipboard", &WinMain::_CopyPasswordtoClipboard_Action},
    {"CopyContenttoClipboard", &WinMain::_CopyContenttoClipboard_Action},
    {"CopyUsernametoClipboard", &WinMain::_CopyUsernametoClipboard_Action},
    {"CopyURLtoClipboard", &WinMain::_CopyURLtoClipboard_Action},
    {"HelpReadDetail", &WinMain::_HelpReadDetail_Action},
    {"HelpWhatNew", &WinMain::_HelpWhatNew_Action},
    {"ViewViewTooltipbar", &WinMain::_ViewViewTooltipbar_Action},
    {"FileSave", &WinMain::_FileSave_Action},
}};

// The field is a pointer to a member of App, not a text, so the table holds no entry data and
// names only where to read it.
struct CopyCommand {
    const char* name;
    QString App::*field;
};

// Which selected-entry field each Copy item puts on the clipboard.
constexpr std::array<CopyCommand, 8> CopyCommands{{
    {"CopyNametoClipboard", &App::SelectName},
    {"CopyGrouptoClipboard", &App::SelectGroupName},
    {"CopyUsernametoClipboard", &App::SelectUsername},
    {"CopyAccNumbertoClipboard", &App::SelectAccNum},
    {"CopyPasswordtoClipboard", &App::SelectPw},
    {"CopyURLtoClipboard", &App::SelectURL},
    {"CopyCommenttoClipboard", &App::SelectComment},
    {"CopyContenttoClipboard", &App::SelectTemp},
}};

// Copies one field of the selected entry; with no entry selected nothing is copied.
bool CopySelectedField(const char* itemName)
{
    // qstrcmp compares the characters, so the name need not be the same literal as the one in the
    // table. A name missing from the table copies nothing.
    const auto command =
        std::find_if(CopyCommands.begin(), CopyCommands.end(),
                     [itemName](const CopyCommand& c) { return qstrcmp(c.name, itemName) == 0; });
    if (command != CopyCommands.end()) EntryCopy::CopySelectedField(command->field);
    return false;
}

// Qt has no enabling callback, so the enabled states are worked out again whenever what the
// rules read changes, and before any menu opens. Items start from the state the bar would
// give them on its own: enabled while the window is shown, and disabled while it is hidden
// (locked), so no shortcut of a hidden main window reaches the stores.
class MenuEnabler final : public QObject {
public:
    // The window is the parent and deletes this object, so InstallMenus keeps no pointer to it.
    // The bar is another child that may be deleted first, hence the QPointer.
    MenuEnabler(WinMain& window, MenuBar1& bar) : QObject(&window), m_window(window), m_bar(&bar)
    {
        window.installEventFilter(this);
    }

    void Refresh()
    {
        if (m_bar.isNull()) return;
        const bool shown = m_window.isVisible();
        // The order matters: the rules in Event_EnableMenuItems leave some items alone, such as
        // FileSetPassword and HelpReadDetail, and those keep the state given here. When the window
        // is hidden the rules are skipped, since they would enable items again.
        setAll(m_bar->actions(), shown);
        if (shown) m_window.Event_EnableMenuItems();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window &&
            (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            Refresh();
        }
        // The event is only observed; returning true would keep it from the window.
        return false;
    }

private:
    static void setAll(const QList<QAction*>& actions, bool enabled)
    {
        for (QAction* action : actions) {
            action->setEnabled(enabled);
            // Items inside a menu are set one by one as well, because their shortcuts can be used
            // without opening the menu.
            if (QMenu* menu = action->menu()) setAll(menu->actions(), enabled);
        }
    }

    WinMain& m_window;
    QPointer<MenuBar1> m_bar;
};

}  // namespace

void WinMain::InstallMenus()
{
    MenuBar1* bar = MenuBar1::Instance();
    // This must come before AddMenuHandlers and the first Refresh, since both the binding and the
    // rules find the bar through menuWidget(). The window owns the bar from here on.
    setMenuBar(bar);
    AddMenuHandlers();

    auto* enabler = new MenuEnabler(*this, *bar);
    for (ListBox* list : {lbGroup, lbList}) {
        // Group and entry selection decide whether the edit, delete, copy and URL items are
        // enabled.
        connect(list, &ListBox::Change, enabler, &MenuEnabler::Refresh);
        // A refill drops the selection without a selection signal.
        connect(&list->Model(), &QAbstractItemModel::modelReset, enabler, &MenuEnabler::Refresh);
    }
    for (QToolButton* toggle : {bbMini, bbHideTool}) {
        // bbMini decides about FileSave and bbHideTool about ViewViewTooltipbar. The toggled
        // signal also reports setChecked from code, as when a resize changes the mode; clicked
        // would miss that.
        connect(toggle, &QToolButton::toggled, enabler, &MenuEnabler::Refresh);
    }
    // The search is recursive, so it also reaches the Copy submenu, whose parent is the Docs menu.
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, enabler, &MenuEnabler::Refresh);
    }
    // The constructor calls this before the window is shown, so the first pass disables
    // everything; the Show event then applies the rules.
    enabler->Refresh();
}

// Meant to run once for a bar: each call adds new connections, so after a second call one click
// would run its handler twice.
void WinMain::AddMenuHandlers()
{
    auto* bar = qobject_cast<MenuBar1*>(menuWidget());
    if (bar == nullptr) return;
    for (const Command& command : CommandTable) {
        QAction* item = bar->Item(QString::fromLatin1(command.name));
        // Names in the table without an item in the bar, such as FileImport, are passed over.
        if (item == nullptr) continue;
        const Handler handler = command.handler;
        // With the window as context object, the connection ends when the window is destroyed, so
        // the captured pointer is not used after that.
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
}

// Expects MenuEnabler::Refresh to have enabled all items just before, because it sets only those
// that have a rule and leaves the others as they are.
void WinMain::Event_EnableMenuItems()
{
    auto* bar = qobject_cast<MenuBar1*>(menuWidget());
    if (bar == nullptr) return;
    auto set = [bar](std::initializer_list<const char*> names, bool enabled) {
        for (const char* name : names) {
            if (QAction* item = bar->Item(QString::fromLatin1(name))) item->setEnabled(enabled);
        }
    };
    // The "Copy" entry is the submenu's own action; its eight items are listed too, so that they
    // change state together with it.
    const auto entryItems = {"DocDel",
                             "DocEdit",
                             "DocsOpenURL",
                             "Copy",
                             "CopyNametoClipboard",
                             "CopyAccNumbertoClipboard",
                             "CopyGrouptoClipboard",
                             "CopyPasswordtoClipboard",
                             "CopyURLtoClipboard",
                             "CopyContenttoClipboard",
                             "CopyUsernametoClipboard",
                             "CopyCommenttoClipboard"};

    set({"FileLock"}, true);
    set({"FileExport"}, true);
    set({"FileSave"}, !bbMini->isChecked());
    set({"DocNew"}, true);
    set(entryItems, false);
    set({"GroupNew"}, true);
    set({"GroupEdit", "GroupDel"}, false);
    set({"ToolsPasswordGenerator", "HelpHomePage", "HelpWhatNew", "HelpAbout"}, true);
    // ListIndex is -1 when nothing is selected. The selection rules run after the defaults above
    // and only switch items on: with no group but an entry selected, GroupEdit and GroupDel stay
    // off and the twelve entry items come on.
    if (lbGroup->ListIndex() != -1) set({"GroupEdit", "GroupDel"}, true);
    if (lbList->ListIndex() != -1) set(entryItems, true);
    // There is no line that enables this item; it relies on the blanket pass in Refresh. It
    // therefore ends up usable only while bbHideTool is pressed, that is, while the tooltip bar is
    // closed.
    if (!bbHideTool->isChecked()) set({"ViewViewTooltipbar"}, false);
}

// ---- File ---------------------------------------------------------------------------------

bool WinMain::_FileLock_Action()
{
    Lock();
    return false;
}

bool WinMain::_FileSave_Action()
{
    Save();
    return true;
}

bool WinMain::_FileSetPassword_Action()
{
    MasterPasswordWindows::ShowSetDialog();
    return false;
}

bool WinMain::_FileRemoveMasterPassword_Action()
{
    MasterPasswordWindows::ShowRemoveDialog();
    return false;
}

bool WinMain::_FileExport_Action()
{
    Windows::Show<WinExport>();
    return false;
}

bool WinMain::_FileQuit_Action()
{
    // What was typed is saved first, or given up by the person's choice.
    if (!SavedOrGivenUp(Going::Quit)) return true;
    // The application commits and closes the stores as it quits.
    QCoreApplication::quit();
    // quit() does not end the process at this point; it returns, and the program leaves through
    // its event loop.
    return true;
}

bool WinMain::_FileImport_Action()
{
    // No item bears this name.
    Import();
    return true;
}

// ---- Group --------------------------------------------------------------------------------

bool WinMain::_GroupNew_Action()
{
    Windows::Show<WinCreateGroup>();
    return true;
}

bool WinMain::_GroupEdit_Action()
{
    Windows::Show<WinEditGroup>();
    return true;
}

bool WinMain::_GroupDel_Action()
{
    // The totals are written again whether or not a group was deleted.
    App::Instance().DeleteGroupItem();
    // Counts the rows of both lists anew, so it is correct for a deletion and harmless without
    // one.
    LabelRightUpdate();
    return true;
}

bool WinMain::_GroupDeleteAll_Action()
{
    // No item bears this name. Does what Delete Group does.
    return _GroupDel_Action();
}

// ---- Docs ---------------------------------------------------------------------------------

bool WinMain::_DocNew_Action()
{
    DocNewButton();
    return true;
}

bool WinMain::_DocEdit_Action()
{
    DocEditButton();
    return false;
}

bool WinMain::_DocDel_Action()
{
    // Pending edits are dealt with before the row is read, so the question below is about the
    // selection as it stands after the save. If SavePending reports false, nothing is deleted.
    if (!SavePending()) return false;
    const int row = lbList->ListIndex();
    if (row == -1) return false;  // nothing to name, so nothing to ask about
    // The row serves only for the question; DeleteListItem is given no row and finds the entry by
    // itself.
    if (!ConfirmDeleteEntry(row)) return false;
    App::Instance().DeleteListItem();
    LabelRightUpdate();
    return false;
}

bool WinMain::_DocsDeleteAll_Action()
{
    // No item bears this name. Does what Delete Doc does.
    _DocDel_Action();
    return false;
}

bool WinMain::_DocsCopy_Action() { return false; }

bool WinMain::_DocsOpenURL_Action()
{
    const int row = lbList->ListIndex();
    // The enabling rules switch the item off without a selection, but the handler tests again
    // because Cell needs a real row.
    if (row == -1) {
        platform::dialogs().MsgBox(
            QStringLiteral("Please select first the doc that contain the URL"));
        return false;
    }
    // Cell 5 of the row holds the URL. OpenEntryUrl opens it only if it is judged a web or mail
    // address, shows a message if it is refused, and does nothing if it is empty.
    WebAddresses::OpenEntryUrl(lbList->Cell(row, 5));
    return false;
}

// This and the following copy handlers differ only in the name they pass, which must match a row
// of CopyCommands exactly; a misspelled one would compile and copy nothing.
bool WinMain::_CopyNametoClipboard_Action() { return CopySelectedField("CopyNametoClipboard"); }

bool WinMain::_CopyGrouptoClipboard_Action() { return CopySelectedField("CopyGrouptoClipboard"); }

bool WinMain::_CopyUsernametoClipboard_Action()
{
    return CopySelectedField("CopyUsernametoClipboard");
}

bool WinMain::_CopyAccNumbertoClipboard_Action()
{
    return CopySelectedField("CopyAccNumbertoClipboard");
}

bool WinMain::_CopyPasswordtoClipboard_Action()
{
    return CopySelectedField("CopyPasswordtoClipboard");
}

bool WinMain::_CopyURLtoClipboard_Action() { return CopySelectedField("CopyURLtoClipboard"); }

bool WinMain::_CopyCommenttoClipboard_Action()
{
    return CopySelectedField("CopyCommenttoClipboard");
}

bool WinMain::_CopyContenttoClipboard_Action()
{
    return CopySelectedField("CopyContenttoClipboard");
}

// ---- Tools and View -----------------------------------------------------------------------

bool WinMain::_ToolsPasswordGenerator_Action()
{
    Windows::Show<WinPwGen>();
    return true;
}

bool WinMain::_ToolsSetting_Action()
{
    // No item bears this name.
    Windows::Show<WinSetting>();
    return true;
}

bool WinMain::_ViewViewTooltipbar_Action()
{
    bbHideTool->setVisible(true);
    // Releasing the toggle emits toggled, so MenuEnabler runs and disables this menu item again.
    // It does not emit clicked, so bbHideTool_Action does not run and the label has to be shown by
    // the next line.
    bbHideTool->setChecked(false);
    LabelLeft->setVisible(true);
    return true;
}

// ---- Help ---------------------------------------------------------------------------------

bool WinMain::_HelpAbout_Action()
{
    Windows::Show<WinAbout>();
    return true;
}

bool WinMain::_HelpHelp_Action()
{
    // No item bears this name.
    Windows::Show<WinHelp>();
    return false;
}

bool WinMain::_HelpWhatNew_Action()
{
    // The Help pages are fixed addresses and go straight to OpenPage, without the check that
    // OpenEntryUrl makes on an entry's stored text.
    WebAddresses::OpenPage(WebAddresses::ReleaseNotes);
    return true;
}

bool WinMain::_HelpReadDetail_Action()
{
    WebAddresses::OpenPage(WebAddresses::ProductDetail);
    return false;
}

bool WinMain::_HelpHomePage_Action()
{
    WebAddresses::OpenPage(WebAddresses::HomePage);
    return true;
}
