#include "security/MasterPasswordWindows.h"

#include "app/App.h"
#include "app/Windows.h"
#include "security/WinRemovepwWin.h"
#include "security/WinSetpwWin.h"
#include "security/WinSetpwWinFirst.h"
#include "security/WinWarnpw.h"

namespace MasterPasswordWindows {

void ShowSetDialog()
{
    App& app = App::Instance();
    app.StoragesGetUpdate();
    if (app.IsMasterPasswordSet()) {
        Windows::Show<WinSetpwWin>();
    } else {
        Windows::Show<WinSetpwWinFirst>();
    }
}

void ShowRemoveDialog()
{
    App& app = App::Instance();
    app.StoragesGetUpdate();
    if (app.IsMasterPasswordSet()) {
        Windows::Show<WinRemovepwWin>();
    } else {
        Windows::Show<WinWarnpw>();
    }
}

}  // namespace MasterPasswordWindows
