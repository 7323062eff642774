/*
 * Builds a fixed-size form from three constant tables of labels, fields and buttons, whose rows
 * name the member that receives each control. The order of Fields is also the tab order, and
 * bbClear_Action walks the same table, so a field added there is created, placed in the focus
 * chain and cleared without further code. The note area tfTemp is a different widget type and is
 * handled by hand in both places. Event_Open sets the final title separately from the constructor.
 */
#include "info/WinSetting.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <array>
#include <limits>

#include "app/App.h"
#include "platform/BevelButton.h"
#include "platform/DesignLabel.h"
#include "platform/DesignText.h"
#include "platform/WindowKinds.h"

namespace {

// The system font at the layouts' scale: every label the same size, bold or not.
constexpr int SystemTextSize = 12;

struct LabelRow {
    QLabel* WinSetting::*member;
    const char* name;
    const char* text;
    QRect rect;
    bool bold;
};

// The count is part of the type: a surplus row does not compile, but a count larger than the rows
// would leave entries with a null member pointer, which the constructor's loop would write
// through. The same holds for Fields and Buttons.
constexpr std::array<LabelRow, 11> Labels{{
    {&WinSetting::Label1, "Label1", "Name Default:", {20, 14, 100, 20}, true},
    {&WinSetting::Label3, "Label3", "Prefix:", {20, 37, 65, 20}, false},
    {&WinSetting::Label4, "Label4", "Suffix:", {20, 71, 65, 20}, false},
    {&WinSetting::Label2, "Label2", "Username Default:", {20, 121, 112, 20}, true},
    {&WinSetting::Label5, "Label5", "Prefix:", {20, 151, 65, 20}, false},
    {&WinSetting::Label6, "Label6", "Suffix:", {20, 185, 65, 20}, false},
    {&WinSetting::Label7, "Label7", "Password Default:", {20, 234, 112, 20}, true},
    {&WinSetting::Label8, "Label8", "URL Default:", {20, 293, 112, 20}, true},
    {&WinSetting::Label9, "Label9", "Acc Number Default:", {290, 17, 131, 20}, true},
    {&WinSetting::Label10, "Label10", "Comment Default:", {290, 76, 112, 20}, true},
    {&WinSetting::Label11, "Label11", "Content Default:", {290, 141, 112, 20}, true},
}};

// Only single-line fields fit here, since the member pointer is typed to QLineEdit.
struct FieldRow {
    QLineEdit* WinSetting::*member;
    const char* name;
    QRect rect;
};

// In focus order; the note area follows them.
constexpr std::array<FieldRow, 8> Fields{{
    {&WinSetting::tfNamePre, "tfNamePre", {97, 36, 131, 22}},
    {&WinSetting::tfNameSuff, "tfNameSuff", {97, 70, 131, 22}},
    {&WinSetting::tfUNpre, "tfUNpre", {97, 150, 131, 22}},
    {&WinSetting::tfUNsuff, "tfUNsuff", {97, 184, 131, 22}},
    {&WinSetting::tfPw, "tfPw", {20, 256, 208, 22}},
    {&WinSetting::tfURL, "tfURL", {20, 315, 208, 22}},
    {&WinSetting::tfAcc, "tfAcc", {290, 39, 208, 22}},
    {&WinSetting::tfComment, "tfComment", {290, 98, 208, 22}},
}};

struct ButtonRow {
    BevelButton* WinSetting::*member;
    const char* name;
    const char* caption;
    QRect rect;
};

constexpr std::array<ButtonRow, 3> Buttons{{
    {&WinSetting::bbEdit, "bbEdit", "OK", {167, 370, 55, 55}},
    {&WinSetting::bbClear, "bbClear", "Clear", {232, 370, 55, 55}},
    {&WinSetting::bbCancel, "bbCancel", "Cancel", {297, 370, 55, 55}},
}};

}  // namespace

WinSetting::WinSetting() : QWidget(nullptr, WindowKinds::NoMaximise)
{
    setObjectName(QStringLiteral("WinSetting"));
    setWindowTitle(QStringLiteral("Setting"));
    setFixedSize(539, 443);

    for (const LabelRow& row : Labels) {
        QLabel* label = DesignLabel(this, row.name, QString::fromLatin1(row.text), row.rect);
        label->setFont(DesignFont(label->font(), SystemTextSize, row.bold));
        // Called once text and font are set, since both decide how much room the caption takes.
        FitCaption(label);
        this->*row.member = label;
    }
    // The field made last, used to chain the focus order. It is null for the first field and ends
    // as tfComment, which is then linked to tfTemp.
    QWidget* previous = nullptr;
    for (const FieldRow& row : Fields) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QLatin1String(row.name));
        field->setGeometry(row.rect);
        // Lifts QLineEdit's default limit of 32767 characters, beyond which text would be cut.
        field->setMaxLength(std::numeric_limits<int>::max());
        field->setStyleSheet(QStringLiteral("QLineEdit { color: black; background: white; }"));
        // setTabOrder links one pair at a time, so each field is tied to the one before it:
        // tfNamePre to tfNameSuff, tfNameSuff to tfUNpre, and so on.
        if (previous != nullptr) setTabOrder(previous, field);
        previous = field;
        this->*row.member = field;
    }

    Separator1 = new QFrame(this);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::VLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    // Stands between the columns: the left fields end at 97 + 131 = 228 and the right column
    // starts at 290.
    Separator1->setGeometry(254, 14, 10, 323);

    tfTemp = new QTextEdit(this);
    tfTemp->setObjectName(QStringLiteral("tfTemp"));
    tfTemp->setGeometry(291, 164, 207, 173);
    // Typed text stays plain; Tab moves on to the next control.
    tfTemp->setAcceptRichText(false);
    tfTemp->setTabChangesFocus(true);
    tfTemp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // No sideways scrolling is needed, as QTextEdit wraps lines at its own width by default.
    tfTemp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabOrder(previous, tfTemp);

    for (const ButtonRow& row : Buttons) {
        auto* button = new BevelButton(this);
        button->setObjectName(QLatin1String(row.name));
        button->SetLook(BevelButton::Look::Toolbar);
        // The rows carry no picture, so the caption is all there is to show.
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setText(QString::fromLatin1(row.caption));
        button->SetCaptionColor(QColor(0x00, 0x40, 0x80));
        button->setGeometry(row.rect);
        this->*row.member = button;
    }
    // Connected after the loop, because bbClear and bbCancel are null until it has stored them.
    connect(bbClear, &QToolButton::clicked, this, &WinSetting::bbClear_Action);
    connect(bbCancel, &QToolButton::clicked, this, &WinSetting::bbCancel_Action);
}

// Replaces the constructor's "Setting": a ProgramName of "Demo" gives "Demo -Setting".
void WinSetting::Event_Open()
{
    setWindowTitle(App::Instance().ProgramName + QStringLiteral(" -Setting"));
}

// Empties all eight fields through their table and then the note area, which is not in it. It asks
// for no confirmation, and clearing the note area also drops its undo history.
void WinSetting::bbClear_Action()
{
    for (const FieldRow& row : Fields) (this->*row.member)->clear();
    tfTemp->clear();
}

// Closes without reading or resetting any field.
void WinSetting::bbCancel_Action() { close(); }
