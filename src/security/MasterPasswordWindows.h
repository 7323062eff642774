#pragma once

// The choices that lead to the master password dialogs, made on the settings as stored now.
namespace MasterPasswordWindows {

// The first-time dialog while no master password is set, the change dialog otherwise.
void ShowSetDialog();
// The remove dialog while a master password is set, the no-password notice otherwise.
void ShowRemoveDialog();

}  // namespace MasterPasswordWindows
