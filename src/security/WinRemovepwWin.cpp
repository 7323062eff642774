/*
 * Builds the dialog that takes the master password away and handles its three buttons. Remove
 * reloads the settings, checks the typed password against them and only then asks the base class
 * to write; a wrong password ends the action before anything is written. Show only passes the
 * button's state on to ShowSecrets.
 */
#include "security/WinRemovepwWin.h"

#include <QLabel>
#include <QLineEdit>

#include "app/App.h"
#include "platform/BevelButton.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"
#include "security/DialogParts.h"
#include "security/PasswordChecks.h"

using namespace DialogParts;

WinRemovepwWin::WinRemovepwWin()
{
    SetUpWindow(*this, "WinRemovepwWin", {345, 188}, WindowKind::Document);
    setWindowTitle(QStringLiteral("Remove Master Password"));

    // Made in this order: the mark lies over the corner of Remove.
    Label4 = Label(*this, "Label4", QStringLiteral("Old Password:"), {20, 18, 100, 20});
    tfOldPassword = PasswordField(*this, "tfOldPassword", {20, 39, 305, 22});
    Label5 =
        Label(*this, "Label5", QStringLiteral("* This Button will remove Your Master Password."),
              {20, 164, 305, 18}, 11);
    bbTable =
        IconButton(*this, "bbTable", "Show", Pictures::password_zoom_241(), {73, 85, 55, 55}, true);
    bbRemove =
        IconButton(*this, "bbRemove", "Remove", Pictures::keys_delete_24(), {140, 85, 55, 55});
    // The star covers x 183 to 188, inside Remove, which spans x 140 to 194; it refers to the note
    // in Label5.
    Label6 = Label(*this, "Label6", QStringLiteral("*"), {183, 92, 6, 6});
    bbCancel = IconButton(*this, "bbCancel", "Close", Pictures::close_24(), {207, 85, 55, 55});

    AddSecretField(tfOldPassword);
    tfOldPassword->setFocus();

    connect(bbTable, &QToolButton::clicked, this, &WinRemovepwWin::bbTable_Action);
    connect(bbRemove, &QToolButton::clicked, this, &WinRemovepwWin::bbRemove_Action);
    connect(bbCancel, &QToolButton::clicked, this, &WinRemovepwWin::bbCancel_Action);
}

void WinRemovepwWin::bbTable_Action(bool down) { ShowSecrets(down); }

void WinRemovepwWin::bbRemove_Action()
{
    App& app = App::Instance();
    // A rewrite leaves the loaded password alone, so without this reload the check could run
    // against an outdated one.
    app.StoragesGetUpdate();
    if (!app.CheckMasterPassword(tfOldPassword->text())) {
        platform::dialogs().MsgBox(PasswordChecks::WrongOldPassword);
        return;
    }
    // The null field stands for "no new password". Success is announced only when the write
    // reports true.
    if (WriteMasterPassword(nullptr)) {
        platform::dialogs().MsgBox(
            QStringLiteral("Your Master Password has been successfully removed"));
    }
}

void WinRemovepwWin::bbCancel_Action() { close(); }
