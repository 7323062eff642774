// Controls that are part of the layout but never shown, and a method nothing calls. They are
// kept so the window is complete; no user reaches them.
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "app/App.h"
#include "app/Windows.h"
#include "core/FileTypes.h"
#include "info/WinSetting.h"
#include "info/WinStorages.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"

// Call it once, after the four buttons exist: a null sender connects nothing, and a second call
// would run each handler twice per click.
void WinMain::ConnectHiddenControls()
{
    connect(bbStorage, &QToolButton::clicked, this, &WinMain::bbStorage_Action);
    connect(PushButton1, &QPushButton::clicked, this, &WinMain::PushButton1_Action);
    connect(bbSetting, &QToolButton::clicked, this, &WinMain::bbSetting_Action);
    connect(bbOption, &QToolButton::clicked, this, &WinMain::bbOption_Action);
}

// An explicit hide lasts: showing the main window later does not bring the button back.
void WinMain::bbStorage_Open() { bbStorage->hide(); }

// Fills the lists before showing the window, so it appears with current rows. It is shown even
// when a read failed, with that list empty.
void WinMain::bbStorage_Action()
{
    App::Instance().UpdatelbStorages();
    Windows::Show<WinStorages>();
}

// Shows the store viewer as it is: a new one is empty.
void WinMain::PushButton1_Action() { Windows::Show<WinStorages>(); }

void WinMain::bbSetting_Action() { Windows::Show<WinSetting>(); }

// Opens the same form as bbSetting_Action.
void WinMain::bbOption_Action() { Windows::Show<WinSetting>(); }

// The MouseEnter methods put their hint in LabelLeft. The MouseExit methods below restore only the
// picture, so the hint stays until something else writes there.
void WinMain::bbStorage_MouseEnter() { LabelLeft->setText(QStringLiteral("Storages Docs")); }

void WinMain::bbSetting_MouseEnter() { LabelLeft->setText(QStringLiteral("Setting / Options")); }

void WinMain::bbOption_MouseEnter() { LabelLeft->setText(QStringLiteral("Setting / Options")); }

void WinMain::LabelSumContent_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("The number of characters in Note"));
}

// The sort buttons sort nothing; they only light their arrow while the mouse is over them.
void WinMain::bbGrouAZ_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Sort Groups Name from A to Z"));
    bbGrouAZ->SetPicture(Pictures::down_16());
}

// Puts back the resting picture; enter and exit must use the two pictures of one pair.
void WinMain::bbGrouAZ_MouseExit() { bbGrouAZ->SetPicture(Pictures::downBW_16()); }

void WinMain::bbGroupZA_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Sort Groups Name from Z to A"));
    bbGroupZA->SetPicture(Pictures::up_16());
}

void WinMain::bbGroupZA_MouseExit() { bbGroupZA->SetPicture(Pictures::upBW_16()); }

void WinMain::bbNameAZ_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Sort Docs Name from A to Z"));
    bbNameAZ->SetPicture(Pictures::down_16());
}

void WinMain::bbNameAZ_MouseExit() { bbNameAZ->SetPicture(Pictures::downBW_16()); }

void WinMain::bbNameZA_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Sort Docs Name from Z to A"));
    bbNameZA->SetPicture(Pictures::next_161());
}

// Partner of next_161, the picture set on enter.
void WinMain::bbNameZA_MouseExit() { bbNameZA->SetPicture(Pictures::nextBW_161()); }

// Loads a chosen text file into one cell of the first row of lbList. Nothing here writes the text
// to a store.
void WinMain::Import()
{
    const QString path =
        platform::dialogs().OpenFileDialog(QStringLiteral("Import"), FileTypes1::pText.Filter());
    // No path means no file was chosen, so the method ends with nothing changed.
    if (path.isEmpty()) return;
    QFile file(path);
    // Text mode turns the line ends \r\n into \n while reading.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        platform::dialogs().MsgBox(QStringLiteral("The selected file is not a text file."));
        return;
    }
    // Reads the whole file into memory at once; bytes that are not valid UTF-8 become replacement
    // characters.
    const QString text = QString::fromUtf8(file.readAll());
    // Row 0 exists only if the list has rows; with an empty list the text is dropped without a
    // message.
    if (lbList->ListCount() > 0) lbList->SetCell(0, 1, text);
}
