/*
 * Builds a small floating notice with a picture, a fixed text and a Close button; its title is set
 * when it opens, not when it is made.
 */
#include "security/WinWarning.h"

#include <QLabel>

#include "app/App.h"
#include "platform/BevelButton.h"
#include "platform/Pictures.h"
#include "security/DialogParts.h"

using namespace DialogParts;

// The line breaks are part of the text and give the five lines that must fit the label's 298 by 88
// area.
const QString WinWarning::WarningText = QStringLiteral(
    "WARNING: Keyloft Mac uses state of the encryption.\n"
    "Please keep and remember your password.\n"
    "If you forget your password, you will NOT be able\n"
    "to recover your Data!\n"
    "Please Read Help file for details.");

WinWarning::WinWarning()
{
    SetUpWindow(*this, "WinWarning", {385, 178}, WindowKind::Floating);

    Canvas1 = Picture(*this, "Canvas1", Pictures::urgent_48(), {21, 30, 46, 50});
    Label1 = Label(*this, "Label1", WarningText, {78, 22, 298, 88});
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bbClose = IconButton(*this, "bbClose", "Close", Pictures::close_24(), {161, 114, 57, 52});

    connect(bbClose, &QToolButton::clicked, this, &WinWarning::bbClose_Action);
}

// Reading ProgramName here makes the title follow the name loaded at the time of opening.
void WinWarning::Event_Open()
{
    setWindowTitle(App::Instance().ProgramName + QStringLiteral(" -Security"));
}

void WinWarning::bbClose_Action() { close(); }
