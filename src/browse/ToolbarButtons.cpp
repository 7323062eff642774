// The entry and group buttons of the toolbar: delete, the copy drop-down, create group, their
// hover hints, and the search box's hidden mode pop-up.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <array>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/EntryCopy.h"
#include "browse/WinCreateGroup.h"
#include "export/WinExport.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"
#include "platform/Platform.h"

namespace {

struct CopyRow {
    const char* caption;
    QString App::*field;
};

// The copy drop-down's rows, top to bottom; the doubled blanks are part of the captions.
constexpr std::array<CopyRow, 8> CopyRows{{
    {"Name to Clipboard", &App::SelectName},
    {"Username to Clipboard", &App::SelectUsername},
    {"Group to Clipboard", &App::SelectGroupName},
    {"Acc Number to Clipboard", &App::SelectAccNum},
    {"Password to Clipboard", &App::SelectPw},
    {"URL to Clipboard", &App::SelectURL},
    {"Comment to  to Clipboard", &App::SelectComment},
    {"Content  to Clipboard", &App::SelectTemp},
}};
const QString ExportRow = QStringLiteral("Export Doc");

}  // namespace

void WinMain::ConnectToolbarButtons()
{
    connect(bbDelDoc, &QToolButton::clicked, this, &WinMain::bbDelDoc_Action);
    connect(bbCreateGroup, &QToolButton::clicked, this, &WinMain::bbCreateGroup_Action);
    connect(bbDelGroup, &QToolButton::clicked, this, &WinMain::bbDelGroup_Action);
    OnHover(bbCreateDoc, &WinMain::bbCreateDoc_MouseEnter);
    OnHover(bbDelDoc, &WinMain::bbDelDoc_MouseEnter);
    OnHover(bbCopyDoc, &WinMain::bbCopyDoc_MouseEnter);
    OnHover(bbCreateGroup, &WinMain::bbCreateGroup_MouseEnter, &WinMain::bbCreateGroup_MouseExit);
    OnHover(bbDelGroup, &WinMain::bbDelGroup_MouseEnter);
    OnHover(PopupColumn, &WinMain::PopupColumn_MouseEnter);
    // The two controls' own open events.
    bbCopyDoc_Open();
    PopupContains_Open();
}

void WinMain::bbDelDoc_Action()
{
    // A deletion refills the list: what was typed is saved first.
    if (!SavePending()) return;
    if (lbList->ListCount() == 0) {
        platform::dialogs().MsgBox(QStringLiteral("You have no Doc"));
        LabelRightUpdate();
        return;
    }
    const int row = lbList->ListIndex();
    if (row < 0) {
        platform::dialogs().MsgBox(QStringLiteral("Please select first the doc to be deleted"));
        LabelRightUpdate();
        return;
    }
    // Cancel leaves everything as it was, the totals included.
    if (!ConfirmDeleteEntry(row)) return;
    App::Instance().DeleteListItem();
    LabelRightUpdate();
}

void WinMain::bbCopyDoc_Open()
{
    bbCopyDoc->setText(QStringLiteral("Copy"));
    bbCopyDoc->setPopupMode(QToolButton::InstantPopup);
    QMenu* menu = bbCopyDoc->menu();
    if (menu == nullptr) {
        menu = new QMenu(bbCopyDoc);
        bbCopyDoc->setMenu(menu);
    }
    for (const CopyRow& row : CopyRows) menu->addAction(QString::fromLatin1(row.caption));
    menu->addSeparator();
    menu->addAction(ExportRow);
    // A menu closed without a choice triggers nothing.
    connect(menu, &QMenu::triggered, this,
            [this](const QAction* chosen) { bbCopyDoc_Action(chosen->text()); });
}

void WinMain::bbCopyDoc_Action(const QString& caption)
{
    for (const CopyRow& row : CopyRows) {
        if (caption == QLatin1String(row.caption)) {
            EntryCopy::CopySelectedField(row.field);
            return;
        }
    }
    if (caption == ExportRow) ShowExportWindow();
}

void WinMain::bbCreateGroup_Action() { Windows::Show<WinCreateGroup>(); }

void WinMain::bbDelGroup_Action()
{
    if (lbGroup->ListCount() == 0) {
        platform::dialogs().MsgBox(QStringLiteral("You have no Group"));
    } else if (lbGroup->ListIndex() < 0) {
        platform::dialogs().MsgBox(QStringLiteral("Please select first the group to be deleted"));
    } else {
        // Refuses the pseudo-groups and asks its own confirmation.
        App::Instance().DeleteGroupItem();
    }
    LabelRightUpdate();
}

void WinMain::bbCreateDoc_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Create New ") + App::Instance().ItemName);
}

void WinMain::bbDelDoc_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Delete ") + App::Instance().ItemName +
                       QStringLiteral(" from Database"));
}

void WinMain::bbCopyDoc_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Copy selected item from ") + App::Instance().ItemName +
                       QStringLiteral(" to Clipboard"));
}

// The group-side hints are fixed: they do not follow the group word.
void WinMain::bbCreateGroup_MouseEnter() { LabelLeft->setText(QStringLiteral("Create New Group")); }

void WinMain::bbCreateGroup_MouseExit() {}

void WinMain::bbDelGroup_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Delete Group from Database"));
}

void WinMain::PopupColumn_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Filter searching based on the selected item"));
}

// The search box's mode pop-up is part of the layout but never shown.
void WinMain::PopupContains_Open() { PopupContains->hide(); }

void WinMain::ShowExportWindow() { Windows::Show<WinExport>(); }
