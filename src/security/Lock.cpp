// Lock: the main window's way back to the login window. While locked, nothing that can read
// or write the stores stays open, no window holds an entry value, and only the right master
// password shows the main window again, with its lists and selection as they were.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "app/App.h"
#include "app/Windows.h"
#include "core/Database.h"
#include "core/EntryQueries.h"
#include "core/FreedMemory.h"
#include "editing/ContentEditor.h"
#include "editing/EntryWindow.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/ForgetTexts.h"
#include "platform/Platform.h"
#include "security/WinAppPassword.h"
#include "security/WinWarnpw.h"

namespace {

// Open windows that reach the stores but that App::AllWindowsClose leaves open, since closing
// the main window leaves them: the notice's Set Now opens the password dialogs.
constexpr std::array<const char*, 2> AlsoClosedOnLock{"WinCreateGroup", "WinWarnpw"};

// The windows closed by the lock wait for the event loop to be deleted; meanwhile they still
// hold what they showed. Every hidden window but the main window lets go of it now.
void forgetClosedWindows(const QWidget* main)
{
    QList<QPointer<QWidget>> hidden;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != main && !window->isVisible()) hidden << window;
    }
    for (const QPointer<QWidget>& window : hidden) {
        if (window.isNull()) continue;
        if (auto* entry = qobject_cast<EntryWindow*>(window.data())) entry->ForgetEntry();
        ForgetTexts::Window(*window);
    }
}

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
    // What was typed is saved first, or given up by the person's choice. No window may open
    // now, so a new note in the Note Form is saved as its window would propose it.
    if (!SavedOrGivenUp(Going::Lock)) return;
    // A fresh login window with an empty field: none is open while the main window is usable.
    WinAppPassword* login = Windows::Show<WinAppPassword>();
    if (login == nullptr) return;  // it found no password after all, and showed this window
    login->showMinimized();
    // Emptied while still shown, and painted so: the frame the hidden window keeps, which a
    // program mapping it again would show, holds no entry value.
    forgetEntries();
    // The lists lay their emptied rows out later, at a timer: now, so that they are drawn empty.
    for (QAbstractItemView* list : findChildren<QAbstractItemView*>()) list->doItemsLayout();
    repaint();
    app.AllWindowsClose();
    for (const char* name : AlsoClosedOnLock) {
        if (QWidget* window = Windows::LiveByName(QByteArray(name))) window->close();
    }
    forgetClosedWindows(this);
    app.LockEntries();  // committed, closed, its key wiped
    // A password copied before the lock must not outlive it on the clipboard.
    platform::clipboard().ClearIfOurs();
    // Once the closed windows are deleted too (at the event loop's next turn), what the lock
    // freed goes back to the system, and with it the pages that held the entries.
    QTimer::singleShot(0, qApp, &FreedMemory::GiveBack);
}

bool WinMain::SavedOrGivenUp(Going going)
{
    if (!m_editor->Pending()) return true;
    const bool lock = going == Going::Lock;
    const App& app = App::Instance();
    const bool unsavable = app.DataDB && app.DataDB->Diverged();
    if (!unsavable) {
        const bool saved =
            lock ? m_editor->SavePendingWithoutWindow() : m_editor->SavePending();
        // A change the save's own question let go of (the entry gone meanwhile) is given up.
        if (saved || !m_editor->Pending()) return true;
        if (!m_editor->NotSaved()) return false;
    }
    const QString text =
        (unsavable ? UnsavableMessage : NotSavedMessage) + QStringLiteral("\n\n") +
        (lock ? QStringLiteral("The program is not locked. Keep Editing leaves it unlocked with "
                               "your change; Discard and Lock gives up the change and locks it.")
              : QStringLiteral("The program is still running. Keep Editing leaves it running "
                               "with your change; Discard and Quit gives up the change and "
                               "quits."));
    const QString discard =
        lock ? QStringLiteral("Discard and Lock") : QStringLiteral("Discard and Quit");
    enum Choice { Discard, Keep };
    // Return and Escape both keep the change: only the button gives it up.
    const QStringList captions{discard, QStringLiteral("Keep Editing")};
    if (platform::dialogs().Choose(text, captions, Keep) != Discard) return false;
    m_editor->GiveUp();
    return true;
}

void WinMain::forgetEntries()
{
    const auto keyOf = [](const ListBox& list) {
        const int row = list.ListIndex();
        return row >= 0 ? std::optional<qint64>(list.Key(row)) : std::nullopt;
    };
    m_reopen = Reopen{keyOf(*lbGroup), keyOf(*lbList)};
    // The editor first: once it holds no entry, emptying the list asks nothing of it.
    Editor().Forget();
    Quick.Forget();
    lbList->DeleteAllRows();  // the rows overwrite their cells as they go
    lbGroup->DeleteAllRows();
    App& app = App::Instance();
    app.WipeSelection();
    ShowTitle(app.ProgramName);
    LabelContentUpdate();
    LabelRightUpdate();
}

void WinMain::FillAfterLogin()
{
    App& app = App::Instance();
    if (!m_reopen || app.EntriesLocked()) return;
    const Reopen reopen = *m_reopen;
    m_reopen.reset();
    ShowTitle(app.ProgramName + QStringLiteral(" - Home"));
    if (!app.UpdatelbGroup()) return;
    // The group's own fill (its Change) lists its entries; without one, the list showed the
    // search's matches, or every entry.
    const int group = reopen.group ? lbGroup->RowOfKey(*reopen.group) : -1;
    const QString search = tfsearch->text();
    if (group >= 0) {
        lbGroup->SetListIndex(group);
    } else if (!search.isEmpty() && search != EntryQueries::SearchPlaceholder) {
        tfsearch_TextChange();
    } else {
        app.UpdatelbList();
    }
    // The entry's Change loads it into the editor.
    const int entry = reopen.entry ? lbList->RowOfKey(*reopen.entry) : -1;
    if (entry >= 0) {
        lbList->SetListIndex(entry);
    } else {
        PopNewUpdate();
    }
    LabelContentUpdate();
    LabelRightUpdate();
}

void WinMain::bbLock_Action() { Lock(); }

void WinMain::Lockk_Action() { Lock(); }
