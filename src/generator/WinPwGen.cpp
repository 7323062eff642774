/*
 * Builds the password generator window from a table of controls and runs its buttons. Generate
 * reads the length and the four check boxes, and puts the new password into tfGenResult, from
 * which the other buttons copy or clear it. The length is capped at the top as it is typed; the
 * lower end is left to GeneratePassword, which answers with an empty text. The result field is the
 * only place here that holds a password, so each path that replaces or drops its text goes through
 * a helper that overwrites it.
 */
#include "generator/WinPwGen.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <limits>
#include <type_traits>

#include "generator/GeneratorButtons.h"
#include "generator/LengthText.h"
#include "generator/PasswordGenerator.h"
#include "platform/BevelButton.h"
#include "platform/DesignText.h"
#include "platform/ForgetTexts.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"

namespace {

// The parent a control lies in; design rectangles are all in window coordinates.
enum class In { Window, Input, Output };

// The controls are of different classes, so each row carries a function that creates its own kind
// and stores it in the matching member of the window.
struct ControlRow {
    const char* name;
    In parent;
    QRect rect;
    const char* caption;
    QWidget* (*create)(WinPwGen&, QWidget* parent);
};

// Takes the class to create from the member's declared type: window.*Member is a reference to a
// pointer, so the reference is stripped first and then the pointer, which gives QCheckBox for
// cbNum. The class needs a constructor that takes the parent alone.
template <auto Member>
QWidget* make(WinPwGen& window, QWidget* parent)
{
    using Control = std::remove_pointer_t<std::remove_reference_t<decltype(window.*Member)>>;
    auto* control = new Control(parent);
    window.*Member = control;
    return control;
}

// In creation order; each group box comes before the controls inside it.
// clang-format off
const ControlRow Controls[] = {
    {"GroupBox1", In::Window, {26, 21, 325, 198}, "Input", make<&WinPwGen::GroupBox1>},
    {"cbNum", In::Input, {43, 53, 100, 20}, "Number (0 ... 9)", make<&WinPwGen::cbNum>},
    {"cbUp", In::Input, {43, 88, 180, 20},
     "Uppercase Character (A ... Z)", make<&WinPwGen::cbUp>},
    {"cbLow", In::Input, {43, 121, 180, 20},
     "Lowercase Character (a ... z)", make<&WinPwGen::cbLow>},
    {"cbSym", In::Input, {43, 155, 180, 20},
     "Special Symbols (#%$@! ...)", make<&WinPwGen::cbSym>},
    {"Label7", In::Input, {238, 187, 39, 20}, "Length:", make<&WinPwGen::Label7>},
    {"tfLength", In::Input, {283, 186, 44, 22}, "12", make<&WinPwGen::tfLength>},
    {"GroupBox2", In::Window, {26, 247, 325, 100}, "Output", make<&WinPwGen::GroupBox2>},
    {"BBGen", In::Output, {43, 274, 60, 56}, "Generate", make<&WinPwGen::BBGen>},
    {"tfGenResult", In::Output, {115, 274, 212, 22}, "", make<&WinPwGen::tfGenResult>},
    {"PushButton2", In::Output, {115, 308, 124, 22},
     "Copy to Clipboard", make<&WinPwGen::PushButton2>},
    {"PushButton4", In::Output, {251, 308, 76, 22}, "Clear", make<&WinPwGen::PushButton4>},
    {"PushButton3", In::Window, {271, 364, 80, 22}, "Close", make<&WinPwGen::PushButton3>},
};
// clang-format on

void setCaption(QWidget* control, const QString& caption)
{
    // At most one of these casts succeeds for a control. QAbstractButton covers the check boxes,
    // the push buttons and BBGen; for a text field the caption is its initial text, so tfLength
    // starts at "12".
    if (auto* box = qobject_cast<QGroupBox*>(control)) box->setTitle(caption);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(caption);
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(caption);
    if (auto* field = qobject_cast<QLineEdit*>(control)) field->setText(caption);
}

// Bordered, black on white whatever the desktop's colours, left-aligned, no length limit.
void textField(QLineEdit* field)
{
    QPalette colors = field->palette();
    colors.setColor(QPalette::Text, Qt::black);
    colors.setColor(QPalette::Base, Qt::white);
    field->setPalette(colors);
    field->setFrame(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setMaxLength(std::numeric_limits<int>::max());
}

// As FitCaption does for labels: a caption that this machine's font makes wider than its
// design rectangle gets a smaller font rather than being cut off.
void fitCheckBox(QCheckBox* box)
{
    // The indicator and the gap after it take their share of the box's width before the caption
    // does.
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                          box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    QFont font = box->font();
    // Stops at 8 pixels even if the caption is still too wide, so an 11-pixel font shrinks by
    // three steps at most. A font sized in points reports a pixel size of -1 and is left as it is.
    while (font.pixelSize() > 8 &&
           indicator + QFontMetrics(font).horizontalAdvance(box->text()) > box->width()) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    box->setFont(font);
}

}  // namespace

// CustomizeWindowHint turns off the default title bar hints, so only those listed apply and there
// is no maximise button.
WinPwGen::WinPwGen()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("WinPwGen"));
    setWindowTitle(QStringLiteral("Password Generator"));
    setFixedSize(DesignWidth, DesignHeight);
    CreateControls();
    GroupBox1_Open();

    // Connected after the initial texts and checks are set, so no handler runs while the window is
    // being built.
    connect(tfLength, &QLineEdit::textChanged, this, &WinPwGen::tfLength_TextChange);
    connect(BBGen, &QToolButton::clicked, this, &WinPwGen::BBGen_Action);
    connect(PushButton2, &QPushButton::clicked, this, &WinPwGen::PushButton2_Action);
    connect(PushButton4, &QPushButton::clicked, this, &WinPwGen::PushButton4_Action);
    connect(PushButton3, &QPushButton::clicked, this, &WinPwGen::PushButton3_Action);
}

// Runs while the field still exists: the child widgets are deleted later, by QWidget's destructor.
WinPwGen::~WinPwGen() { ForgetTexts::Field(tfGenResult); }

void WinPwGen::CreateControls()
{
    for (const ControlRow& row : Controls) {
        // Reads the group box members that earlier rows have filled, so a group box listed after
        // its controls would leave them with a null parent.
        QWidget* parent = row.parent == In::Input    ? static_cast<QWidget*>(GroupBox1)
                          : row.parent == In::Output ? static_cast<QWidget*>(GroupBox2)
                                                     : this;
        QWidget* control = row.create(*this, parent);
        control->setObjectName(QLatin1String(row.name));
        // A child's geometry is relative to its parent, so the group box's position is taken off:
        // cbNum at (43, 53) in the box at (26, 21) goes to (17, 32).
        control->setGeometry(parent == this ? row.rect : row.rect.translated(-parent->pos()));
        control->setFont(DesignFont(control->font(), 11));
        setCaption(control, QString::fromLatin1(row.caption));
    }
    // The one control at the system's default size.
    tfLength->setFont(QFont());
    textField(tfLength);
    textField(tfGenResult);
    FitCaption(Label7);
    // Has to come after the loop, since the fit measures the caption in the font set there.
    for (QCheckBox* box : {cbNum, cbUp, cbLow, cbSym}) fitCheckBox(box);

    BBGen->SetLook(BevelButton::Look::Toolbar);
    BBGen->SetPicture(Pictures::password_config_24());
    BBGen->SetCaptionColor(Qt::black);
    // Neither Return nor Escape presses a button.
    for (QPushButton* button : {PushButton2, PushButton4, PushButton3}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Window level first (Close), then the Input group, then the Output group.
    setTabOrder(PushButton3, cbNum);
    setTabOrder(cbNum, tfLength);
    setTabOrder(tfLength, cbUp);
    setTabOrder(cbUp, cbLow);
    setTabOrder(cbLow, cbSym);
    setTabOrder(cbSym, PushButton2);
    setTabOrder(PushButton2, tfGenResult);
    setTabOrder(tfGenResult, PushButton4);
}

// cbSym is left unchecked, so with the initial length of 12 the window starts with the same rules
// as QuickGenerator::NewPassword.
void WinPwGen::GroupBox1_Open()
{
    cbNum->setChecked(true);
    cbUp->setChecked(true);
    cbLow->setChecked(true);
}

// Compares the number before it is cut to a whole one, so "40.5" becomes "40" just as "41" does.
// Small, negative and empty texts are left alone, so the field can be emptied and retyped.
void WinPwGen::tfLength_TextChange()
{
    // Setting the text raises this again, with 40, which stays.
    if (LengthText::ReadNumber(tfLength->text()) > PasswordGenerator::MaxLength) {
        tfLength->setText(QString::number(PasswordGenerator::MaxLength));
    }
}

// With no box checked, or a length below 1 such as "0.9", which is cut to 0, GeneratePassword
// returns an empty text and the field ends up empty.
void WinPwGen::BBGen_Action()
{
    // The password shown before is overwritten as the new one replaces it.
    GeneratorButtons::ReplaceText(
        tfGenResult, GeneratePassword(LengthText::ReadLength(tfLength->text()), cbNum->isChecked(),
                                      cbUp->isChecked(), cbLow->isChecked(), cbSym->isChecked()));
}

void WinPwGen::PushButton2_Action() { platform::clipboard().SetSecretText(tfGenResult->text()); }

// Goes through ReplaceText rather than the field's own clear(), so the old password is overwritten
// as well as removed.
void WinPwGen::PushButton4_Action() { GeneratorButtons::ReplaceText(tfGenResult, QString()); }

void WinPwGen::PushButton3_Action() { close(); }
