#include "browse/WinEditGroup.h"

#include <QLabel>
#include <QLineEdit>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/GroupWindowParts.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/ListBox.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"

namespace {

namespace Parts = GroupWindowParts;
using Parts::Make;

const Parts::ControlRow<WinEditGroup> Controls[] = {
    {"LabelNewDoc", {20, 9, 82, 20}, Make<&WinEditGroup::LabelNewDoc>},
    {"TFName", {20, 29, 246, 22}, Make<&WinEditGroup::TFName>},
    {"bbEdit", {51, 65, 55, 55}, Make<&WinEditGroup::bbEdit>},
    {"bbClear", {116, 65, 55, 55}, Make<&WinEditGroup::bbClear>},
    {"bbCancel", {181, 65, 55, 55}, Make<&WinEditGroup::bbCancel>},
};

}  // namespace

WinEditGroup::WinEditGroup()
{
    Parts::SetUpWindow(*this, "WinEditGroup", QSize(286, 135));
    setWindowTitle(QStringLiteral("Edit Group"));
    Parts::CreateControls(*this, Controls);

    Parts::NameLabel(LabelNewDoc);
    LabelNewDoc->setTextInteractionFlags(Qt::NoTextInteraction);
    Parts::IconButton(bbEdit, QStringLiteral("Save"), Pictures::floppy_disk_241());
    Parts::IconButton(bbClear, QStringLiteral("Clear"), Pictures::eraser_24());
    Parts::IconButton(bbCancel, QStringLiteral("Cancel"), Pictures::close_24());
    Parts::NameField(TFName);

    connect(bbEdit, &QToolButton::clicked, this, &WinEditGroup::bbEdit_Action);
    connect(bbClear, &QToolButton::clicked, this, &WinEditGroup::bbClear_Action);
    connect(bbCancel, &QToolButton::clicked, this, &WinEditGroup::bbCancel_Action);
    // Return in the field is Save, as in any dialog with one field.
    connect(TFName, &QLineEdit::returnPressed, this, &WinEditGroup::bbEdit_Action);
}

void WinEditGroup::Event_Open()
{
    setWindowTitle(QStringLiteral("Edit ") + App::Instance().ItemGroup);
    TFName_Open();
}

void WinEditGroup::TFName_Open()
{
    const WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr || main->lbGroup->ListCount() == 0) {
        close();
        return;
    }
    const int row = main->lbGroup->ListIndex();
    if (row < 0) return;
    // Remembered by its row, so Save renames this group whatever is selected by then.
    m_group = main->GroupRowAt(row);
    TFName->setText(main->lbGroup->Cell(row, 0));
    m_shown = TFName->text();
}

bool WinEditGroup::EditGroup()
{
    if (!m_group) return true;  // no group was chosen: nothing to rename
    // Saved as shown: the group keeps its name as stored, byte for byte, and nothing is written.
    if (TFName->text() == m_shown) return true;
    // The lists are refilled: what was typed in the main window is saved first, or the window
    // stays as it is.
    if (WinMain* main = Windows::Live<WinMain>(); main != nullptr && !main->SavePending()) {
        return false;
    }
    App& app = App::Instance();
    const auto outcome = GroupQueries::RenameGroup(*app.DataDB, *m_group, TFName->text());
    switch (outcome.kind) {
    case GroupQueries::Outcome::Kind::Refused: {
        platform::dialogs().MsgBox(outcome.refusal->message);
        // A pseudo-group or a group that is gone can take no name; a refused name can be
        // corrected.
        const auto kind = outcome.refusal->kind;
        return kind == GroupQueries::Refusal::Kind::Unchangeable ||
               kind == GroupQueries::Refusal::Kind::Gone;
    }
    case GroupQueries::Outcome::Kind::ReadFailed:
        app.DisplayDatabaseError(false);
        return false;
    case GroupQueries::Outcome::Kind::WriteFailed:
        app.DisplayDatabaseError(true);
        return false;
    case GroupQueries::Outcome::Kind::Done:
        break;
    }
    app.UpdatelbGroup();
    app.UpdatelbList();
    // Choosing the group again lists its entries under the new name, marks it and titles the
    // main window, as the user's own choice would.
    if (WinMain* main = Windows::Live<WinMain>()) {
        for (int row = 0; row < main->lbGroup->ListCount(); ++row) {
            if (main->lbGroup->Key(row) == m_group->rowid) main->lbGroup->SetListIndex(row);
        }
        // The refill let the loaded entry go; the editor's chooser offers the new name.
        main->PopNewUpdate();
    }
    return true;
}

void WinEditGroup::bbEdit_Action()
{
    if (EditGroup()) close();
}

void WinEditGroup::bbClear_Action() { TFName->clear(); }

void WinEditGroup::bbCancel_Action() { close(); }
