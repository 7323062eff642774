/*
 * Builds the window where new group names are typed and passes the text to
 * GroupQueries::CreateGroups. The constructor creates the controls from the table first, because
 * that fills the member pointers which the styling and the connections then use. Clear and the
 * example link only change the field; OK or Return runs bbCreate_Action. Only a Done outcome there
 * refills the group list and closes the window; the other outcomes return early, so the typed text
 * stays.
 */
#include "browse/WinCreateGroup.h"

#include <QLabel>
#include <QLineEdit>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/GroupWindowParts.h"
#include "core/GroupQueries.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/DesignText.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"

namespace {

namespace Parts = GroupWindowParts;
using Parts::Make;

// Order matters where rectangles overlap: LabelNewDoc11 reaches from x 28 to 270 and BevelButton1
// starts at 253, so the button must come later to lie on top and get the clicks in those 17
// pixels.
const Parts::ControlRow<WinCreateGroup> Controls[] = {
    {"LabelNewDoc", {20, 14, 82, 20}, Make<&WinCreateGroup::LabelNewDoc>},
    {"TFName", {20, 34, 328, 22}, Make<&WinCreateGroup::TFName>},
    {"bbCancel", {220, 76, 55, 55}, Make<&WinCreateGroup::bbCancel>},
    {"bbCreate", {92, 76, 55, 55}, Make<&WinCreateGroup::bbCreate>},
    {"LabelNewDoc1", {20, 146, 328, 20}, Make<&WinCreateGroup::LabelNewDoc1>},
    {"LabelNewDoc11", {28, 165, 242, 20}, Make<&WinCreateGroup::LabelNewDoc11>},
    {"BevelButton1", {253, 163, 74, 22}, Make<&WinCreateGroup::BevelButton1>},
    {"bbClear", {156, 76, 55, 55}, Make<&WinCreateGroup::bbClear>},
};

const QString Example = QStringLiteral(
    "Bank, Business, Email, Games, General, Hardware, Home,  Internet, School, Serial Number, "
    "Software, Web, Work, Office, Others");

// Plain text keeps the caption from being read as markup. FitCaption comes last, once text and
// font are both set.
void hintLabel(QLabel* label, const char* text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromLatin1(text));
    label->setFont(DesignFont(label->font(), 11));
    FitCaption(label);
}

}  // namespace

WinCreateGroup::WinCreateGroup()
{
    Parts::SetUpWindow(*this, "WinCreateGroup", QSize(368, 195));
    setWindowTitle(QStringLiteral("Create Group"));
    Parts::CreateControls(*this, Controls);

    Parts::NameLabel(LabelNewDoc);
    Parts::IconButton(bbCreate, QStringLiteral("OK"), Pictures::floppy_disk_241());
    Parts::IconButton(bbClear, QStringLiteral("Clear"), Pictures::eraser_24());
    Parts::IconButton(bbCancel, QStringLiteral("Cancel"), Pictures::close_24());
    hintLabel(LabelNewDoc1, "* For Add Multiple Group, Please Insert a comma");
    hintLabel(LabelNewDoc11, "Ex.: Business, Email, General, School.");

    // A link: blue, underlined, without a bevel.
    BevelButton1->SetLook(BevelButton::Look::Plain);
    BevelButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BevelButton1->setText(QStringLiteral("Try Example"));
    BevelButton1->SetCaptionColor(QColor(0x00, 0x00, 0xFF));
    QFont link = DesignFont(BevelButton1->font(), 11);
    link.setUnderline(true);
    BevelButton1->setFont(link);
    BevelButton1->setCursor(Qt::PointingHandCursor);

    Parts::NameField(TFName);

    connect(bbCreate, &QToolButton::clicked, this, &WinCreateGroup::bbCreate_Action);
    connect(bbClear, &QToolButton::clicked, this, &WinCreateGroup::bbClear_Action);
    connect(bbCancel, &QToolButton::clicked, this, &WinCreateGroup::bbCancel_Action);
    connect(BevelButton1, &QToolButton::clicked, this, &WinCreateGroup::BevelButton1_Action);
    // Return in the field is OK, as in any dialog with one field.
    connect(TFName, &QLineEdit::returnPressed, this, &WinCreateGroup::bbCreate_Action);
}

void WinCreateGroup::Event_Open()
{
    // Replaces the constructor's fixed title. The word is read at each call, so with ItemGroup
    // "Team" the title becomes "Create New Team".
    setWindowTitle(QStringLiteral("Create New ") + App::Instance().ItemGroup);
}

void WinCreateGroup::bbCancel_Action() { close(); }

void WinCreateGroup::bbClear_Action() { TFName->clear(); }

// Overwrites whatever was typed; no group is created until OK or Return.
void WinCreateGroup::BevelButton1_Action() { TFName->setText(Example); }

void WinCreateGroup::bbCreate_Action()
{
    // The lists are refilled: what was typed in the main window is saved first, or the window
    // stays as it is.
    if (WinMain* main = Windows::Live<WinMain>(); main != nullptr && !main->SavePending()) return;
    App& app = App::Instance();
    // The whole text goes over as typed, commas included; this window neither splits nor checks
    // it.
    const auto outcome = GroupQueries::CreateGroups(*app.DataDB, TFName->text());
    switch (outcome.kind) {
    // The refusal is dereferenced for this kind only.
    case GroupQueries::Outcome::Kind::Refused:
        platform::dialogs().MsgBox(outcome.refusal->message);
        return;
    case GroupQueries::Outcome::Kind::ReadFailed:
        // The flag is false after a failed read and true after a failed write.
        app.DisplayDatabaseError(false);
        return;
    case GroupQueries::Outcome::Kind::WriteFailed:
        app.DisplayDatabaseError(true);
        return;
    case GroupQueries::Outcome::Kind::Done:
        break;
    }
    // The groups are stored by now, so the result is ignored: a failed refill shows its own error
    // and the window still closes.
    app.UpdatelbGroup();
    // The group total follows the list it counts.
    if (WinMain* main = Windows::Live<WinMain>()) main->LabelRightUpdate();
    close();
}
