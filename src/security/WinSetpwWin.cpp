/*
 * Builds the dialog that replaces an existing master password and handles its buttons. Save
 * reloads the settings, lets PasswordChecks judge the three typed texts, and either shows the
 * refusal or has the base class write the new password. The warning about forgotten passwords
 * opens only after a successful write.
 */
#include "security/WinSetpwWin.h"

#include <QLabel>
#include <QLineEdit>

#include "app/App.h"
#include "app/Windows.h"
#include "platform/BevelButton.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"
#include "security/DialogParts.h"
#include "security/PasswordChecks.h"
#include "security/WinWarning.h"

using namespace DialogParts;

WinSetpwWin::WinSetpwWin()
{
    SetUpWindow(*this, "WinSetpwWin", {345, 295}, WindowKind::Document);
    setWindowTitle(QStringLiteral("Set Master Password"));

    Label4 = Label(*this, "Label4", QStringLiteral("Old Password:"), {20, 14, 100, 20});
    tfOldPassword = PasswordField(*this, "tfOldPassword", {20, 35, 305, 22});
    Label2 = Label(*this, "Label2", QStringLiteral("New Password:"), {20, 69, 100, 20});
    tfNewPassword = PasswordField(*this, "tfNewPassword", {20, 90, 305, 22});
    Label3 = Label(*this, "Label3", QStringLiteral("Re-enter New Password:"), {20, 124, 148, 20});
    tfRePassword = PasswordField(*this, "tfRePassword", {20, 145, 305, 22});
    bbShow =
        IconButton(*this, "bbShow", "Show", Pictures::password_zoom_241(), {73, 187, 57, 52}, true);
    bbSave = IconButton(*this, "bbSave", "Save", Pictures::floppy_disk_241(), {140, 187, 57, 52});
    bbCancel = IconButton(*this, "bbCancel", "Cancel", Pictures::close_24(), {207, 187, 57, 52});
    // One sentence runs over two labels; the second starts at x 28 instead of 20, so its text
    // stands clear of the star.
    Label5 = Label(*this, "Label5", QStringLiteral("* Please Set Your Master Password to protect"),
                   {20, 251, 305, 18}, 11, true);
    Label6 = Label(*this, "Label6", QStringLiteral("Your Application and Storage Data"),
                   {28, 269, 272, 18}, 11, true);

    // ShowSecrets is passed no field, so each field that holds a secret is registered here.
    for (QLineEdit* field : {tfOldPassword, tfNewPassword, tfRePassword}) AddSecretField(field);
    setTabOrder(tfOldPassword, tfNewPassword);
    setTabOrder(tfNewPassword, tfRePassword);
    tfOldPassword->setFocus();

    connect(bbShow, &QToolButton::clicked, this, &WinSetpwWin::bbShow_Action);
    connect(bbSave, &QToolButton::clicked, this, &WinSetpwWin::bbSave_Action);
    connect(bbCancel, &QToolButton::clicked, this, &WinSetpwWin::bbCancel_Action);
}

void WinSetpwWin::bbShow_Action(bool down) { ShowSecrets(down); }

void WinSetpwWin::bbSave_Action()
{
    App& app = App::Instance();
    // The old password must be compared with the stored one, which may have changed since the last
    // load.
    app.StoragesGetUpdate();
    // Handed over as a callable, so ChangeRefusal decides when, and whether, the old password is
    // checked at all.
    const auto oldIsRight = [this, &app] { return app.CheckMasterPassword(tfOldPassword->text()); };
    // An empty optional means the change may go ahead; otherwise it holds the text to show, and
    // nothing is written.
    if (const auto refusal = PasswordChecks::ChangeRefusal(tfNewPassword->text(), oldIsRight,
                                                           tfRePassword->text())) {
        platform::dialogs().MsgBox(*refusal);
        return;
    }
    if (WriteMasterPassword(tfRePassword)) Windows::Show<WinWarning>();
}

void WinSetpwWin::bbCancel_Action() { close(); }
