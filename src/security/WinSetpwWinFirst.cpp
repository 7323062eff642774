/*
 * Builds the dialog that sets a master password where none exists and handles its buttons. With no
 * old password to ask for, Save only has PasswordChecks judge the two typed texts, then passes the
 * second field to the base class for writing. A refusal is shown as a message and ends the action;
 * a successful write opens the warning about forgotten passwords.
 */
#include "security/WinSetpwWinFirst.h"

#include <QLabel>
#include <QLineEdit>

#include "app/Windows.h"
#include "platform/BevelButton.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"
#include "security/DialogParts.h"
#include "security/PasswordChecks.h"
#include "security/WinWarning.h"

using namespace DialogParts;

WinSetpwWinFirst::WinSetpwWinFirst()
{
    SetUpWindow(*this, "WinSetpwWinFirst", {345, 243}, WindowKind::Document);
    setWindowTitle(QStringLiteral("Set Master Password for First Time"));

    Label2 = Label(*this, "Label2", QStringLiteral("New Password:"), {20, 14, 100, 20});
    tfNewPassword = PasswordField(*this, "tfNewPassword", {20, 35, 305, 22});
    Label3 = Label(*this, "Label3", QStringLiteral("Re-enter New Password:"), {20, 69, 148, 20});
    tfRePassword = PasswordField(*this, "tfRePassword", {20, 89, 305, 22});
    bbTable = IconButton(*this, "bbTable", "Show", Pictures::password_zoom_241(), {70, 139, 55, 52},
                         true);
    bbTable1 =
        IconButton(*this, "bbTable1", "Save", Pictures::floppy_disk_241(), {137, 139, 55, 52});
    bbTable11 = IconButton(*this, "bbTable11", "Cancel", Pictures::close_24(), {204, 139, 55, 52});
    Label5 = Label(*this, "Label5", QStringLiteral("* Please Set Your Master Password to protect"),
                   {20, 203, 305, 18}, 11, true);
    // Continues the sentence of Label5, set in by 8 pixels to clear its star.
    Label6 = Label(*this, "Label6", QStringLiteral("Your Application and Storage Data"),
                   {28, 221, 272, 18}, 11, true);

    // Both fields hold a secret, and ShowSecrets is passed no field, so each is registered here.
    AddSecretField(tfNewPassword);
    AddSecretField(tfRePassword);
    setTabOrder(tfNewPassword, tfRePassword);
    tfNewPassword->setFocus();

    connect(bbTable, &QToolButton::clicked, this, &WinSetpwWinFirst::bbTable_Action);
    connect(bbTable1, &QToolButton::clicked, this, &WinSetpwWinFirst::bbTable1_Action);
    connect(bbTable11, &QToolButton::clicked, this, &WinSetpwWinFirst::bbTable11_Action);
}

void WinSetpwWinFirst::bbTable_Action(bool down) { ShowSecrets(down); }

void WinSetpwWinFirst::bbTable1_Action()
{
    // A refusal carries its own message text; only an empty result lets the code reach the write.
    if (const auto refusal =
            PasswordChecks::FirstTimeRefusal(tfNewPassword->text(), tfRePassword->text())) {
        platform::dialogs().MsgBox(*refusal);
        return;
    }
    // The warning follows a write that reported true, so it does not appear for a password that
    // was not stored.
    if (WriteMasterPassword(tfRePassword)) Windows::Show<WinWarning>();
}

void WinSetpwWinFirst::bbTable11_Action() { close(); }
