/*
 * Builds a floating notice that no master password is set, with one button that closes it and one
 * that goes on to the dialog for setting a password.
 */
#include "security/WinWarnpw.h"

#include <QLabel>

#include "platform/BevelButton.h"
#include "platform/Pictures.h"
#include "security/DialogParts.h"
#include "security/MasterPasswordWindows.h"

using namespace DialogParts;

WinWarnpw::WinWarnpw()
{
    SetUpWindow(*this, "WinWarnpw", {289, 132}, WindowKind::Floating);

    Label1 = Label(*this, "Label1",
                   QStringLiteral("You have not Set the Master Password.\nPlease Set First!"),
                   {31, 19, 227, 41});
    Label1->setAlignment(Qt::AlignCenter);
    // Close is made first but stands on the right, at x 153; Set Now is placed left of it, at x
    // 79.
    bbClose = IconButton(*this, "bbClose", "Close", Pictures::close_24(), {153, 63, 62, 55});
    bbEnterKey =
        IconButton(*this, "bbEnterKey", "Set Now", Pictures::keys_config_24(), {79, 63, 62, 55});

    connect(bbClose, &QToolButton::clicked, this, &WinWarnpw::bbClose_Action);
    connect(bbEnterKey, &QToolButton::clicked, this, &WinWarnpw::bbEnterKey_Action);
}

void WinWarnpw::Event_Open() { setWindowTitle(QStringLiteral("Security")); }

void WinWarnpw::bbEnterKey_Action()
{
    // A master password may have been set since the notice opened: then the change dialog,
    // which asks for the old one.
    MasterPasswordWindows::ShowSetDialog();
    // The notice has done its work once the dialog has been asked for, so it does not stay open
    // beside it.
    close();
}

void WinWarnpw::bbClose_Action() { close(); }
