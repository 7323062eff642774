/*
 * Picks between two dialogs by whether a master password is set, with one template serving both
 * the set and the remove choice.
 */
#include "security/MasterPasswordWindows.h"

#include "app/App.h"
#include "app/Windows.h"
#include "security/WinRemovepwWin.h"
#include "security/WinSetpwWin.h"
#include "security/WinSetpwWinFirst.h"
#include "security/WinWarnpw.h"

namespace MasterPasswordWindows {
namespace {

template <class WithPassword, class WithoutPassword>
void showByStoredPassword()
{
    App& app = App::Instance();
    // Must come before the test, which would otherwise answer from the settings as last read.
    app.StoragesGetUpdate();
    if (app.IsMasterPasswordSet()) {
        Windows::Show<WithPassword>();
    } else {
        Windows::Show<WithoutPassword>();
    }
}

}  // namespace

void ShowSetDialog() { showByStoredPassword<WinSetpwWin, WinSetpwWinFirst>(); }

void ShowRemoveDialog() { showByStoredPassword<WinRemovepwWin, WinWarnpw>(); }

}  // namespace MasterPasswordWindows
