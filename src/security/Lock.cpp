// Lock: the main window's way back to the login window. While locked, nothing that can read
// or write the stores stays open, and only the right master password shows the main window
// again, with its lists and selection as they were.
#include <QPushButton>
#include <array>

#include "app/App.h"
#include "app/Windows.h"
#include "editing/ContentEditor.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/Platform.h"
#include "security/WinAppPassword.h"
#include "security/WinWarnpw.h"

namespace {

// Open windows that reach the stores but that App::AllWindowsClose leaves open, since closing
// the main window leaves them: the notice's Set Now opens the password dialogs.
constexpr std::array<const char*, 2> AlsoClosedOnLock{"WinCreateGroup", "WinWarnpw"};

}  // namespace

void WinMain::ConnectLock()
{
    connect(bbLock, &QToolButton::clicked, this, &WinMain::bbLock_Action);
    connect(Lockk, &QPushButton::clicked, this, &WinMain::Lockk_Action);
}

void WinMain::Lock()
{
    App& app = App::Instance();
    app.StoragesGetUpdate();
    if (!app.IsMasterPasswordSet()) {
        Windows::Show<WinWarnpw>();
        return;
    }
    // What was typed is saved first: a save that was refused or failed means no lock. No window
    // may open now, so a new note in the Note Form is saved as its window would propose it.
    if (!m_editor->SavePendingWithoutWindow()) return;
    // A fresh login window with an empty field: none is open while the main window is usable.
    WinAppPassword* login = Windows::Show<WinAppPassword>();
    if (login == nullptr) return;  // it found no password after all, and showed this window
    login->showMinimized();
    app.AllWindowsClose();
    for (const char* name : AlsoClosedOnLock) {
        if (QWidget* window = Windows::LiveByName(QByteArray(name))) window->close();
    }
    app.LockEntries();  // committed, closed, its key wiped
    // A password copied before the lock must not outlive it on the clipboard.
    platform::clipboard().ClearIfOurs();
}

void WinMain::bbLock_Action() { Lock(); }

void WinMain::Lockk_Action() { Lock(); }
