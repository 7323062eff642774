// The main window's 71 controls: where each one lies, which edges it follows, and its look.
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

#include "mainwindow/WinMain.h"
#include "platform/AnchorLayout.h"
#include "platform/Canvas.h"
#include "platform/Chooser.h"
#include "platform/DesignText.h"
#include "platform/ListBox.h"
#include "platform/NoteArea.h"
#include "platform/Pictures.h"

namespace {

using namespace AnchorLocks;

// Yields the class a member points to, so a table row names only the member. For
// &WinMain::tfsearch the expression is a QLineEdit*&; taking off the reference and then the
// pointer leaves QLineEdit.
template <auto Member>
using MemberKind =
    std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<WinMain&>().*Member)>>;

// Makes the control of the member's own kind (or of a kind derived from it) in the content
// area and stores it there.
template <auto Member, class Control = MemberKind<Member>>
QWidget* make(WinMain& window)
{
    // The content area is the Qt parent and therefore owns the control: it deletes it, and nothing
    // else may keep it beyond that.
    auto* control = new Control(window.Content());
    // The member may be declared with a base class of what was made: PopNew is a QComboBox* that
    // holds a Chooser. A Control that does not derive from the member's class fails to compile
    // here.
    window.*Member = control;
    return control;
}

// One control of the window. The row holds a function rather than a control, since the table is
// built before any window exists; CreateControls calls it for its own window.
struct ControlRow {
    const char* name;
    QRect rect;  // design rectangle in the 850 x 491 content area
    // Edge flags joined with |. A control locked left and right keeps its distance to both sides:
    // tfAcc runs from x 424 to 757, which leaves 93 of the 850 pixels on its right.
    int locks;
    QWidget* (*create)(WinMain&);
};

// In creation order: where two controls overlap, the later one lies on top.
const ControlRow Controls[] = {
    {"Rectangle1", {153, 20, 155, 23}, L | T, make<&WinMain::Rectangle1>},
    {"tfsearch", {155, 22, 128, 20}, L | T, make<&WinMain::tfsearch>},
    {"Canvas1", {288, 23, 17, 17}, L | T, make<&WinMain::Canvas1>},
    {"lbGroup", {-1, 112, 155, 358}, L | T | B, make<&WinMain::lbGroup>},
    {"lbList", {153, 112, 155, 358}, L | T | B, make<&WinMain::lbList>},
    {"bbStorage", {-359, 262, 45, 55}, R | B, make<&WinMain::bbStorage>},
    {"Canvas3", {-18, 470, 984, 21}, L | R | B, make<&WinMain::Canvas3>},
    {"LabelSumGroup", {9, 472, 141, 16}, L | B, make<&WinMain::LabelSumGroup>},
    {"LabelSumName", {170, 472, 133, 16}, L | B, make<&WinMain::LabelSumName>},
    {"LabelSumContent", {633, 472, 209, 16}, L | B, make<&WinMain::LabelSumContent>},
    {"Canvas2", {-18, 60, 984, 26}, L | T | R, make<&WinMain::Canvas2>},
    {"LabelLeft", {54, 65, 737, 16}, L | T | R, make<&WinMain::LabelLeft>},
    {"bbHideTool", {810, 61, 22, 21}, T | R, make<&WinMain::bbHideTool>},
    {"PPanelMain", {307, 111, 564, 359}, L | T | R | B, make<&WinMain::PPanelMain>},
    {"RecFull", {307, 112, 544, 358}, L | T | R | B, make<&WinMain::RecFull>},
    {"bbURLshow", {794, 304, 24, 24}, T | R, make<&WinMain::bbURLshow>},
    {"bbPWgen", {794, 269, 24, 24}, T | R, make<&WinMain::bbPWgen>},
    {"bbUNgen", {794, 202, 24, 24}, T | R, make<&WinMain::bbUNgen>},
    {"bbComment", {767, 337, 24, 24}, T | R, make<&WinMain::bbComment>},
    {"bbURL", {767, 304, 24, 24}, T | R, make<&WinMain::bbURL>},
    {"bbPW", {767, 269, 24, 24}, T | R, make<&WinMain::bbPW>},
    {"bbACC", {767, 234, 24, 24}, T | R, make<&WinMain::bbACC>},
    {"bbUN", {767, 202, 24, 24}, T | R, make<&WinMain::bbUN>},
    {"tfAcc", {424, 235, 333, 22}, L | T | R, make<&WinMain::tfAcc>},
    {"tfPW", {424, 270, 333, 22}, L | T | R, make<&WinMain::tfPW>},
    {"tfURL", {424, 306, 333, 22}, L | T | R, make<&WinMain::tfURL>},
    {"tfComment", {424, 339, 333, 22}, L | T | R, make<&WinMain::tfComment>},
    {"LabelComment", {351, 335, 67, 22}, L | T, make<&WinMain::LabelComment>},
    {"LabelURL", {351, 303, 67, 22}, L | T, make<&WinMain::LabelURL>},
    {"LabelPW", {351, 267, 67, 22}, L | T, make<&WinMain::LabelPW>},
    {"LabelAcc", {341, 232, 77, 22}, L | T, make<&WinMain::LabelAcc>},
    {"LabelUN", {351, 199, 67, 22}, L | T, make<&WinMain::LabelUN>},
    {"LabelGroup", {370, 166, 48, 22}, L | T, make<&WinMain::LabelGroup>},
    {"PopNew", {424, 166, 332, 22}, L | T | R, make<&WinMain::PopNew, Chooser>},
    {"TFun", {424, 203, 333, 22}, L | T | R, make<&WinMain::TFun>},
    {"LabelName", {370, 130, 48, 22}, L | T, make<&WinMain::LabelName>},
    {"bbNote", {767, 370, 24, 24}, T | R, make<&WinMain::bbNote>},
    {"LabelNote", {351, 371, 67, 18}, L | T, make<&WinMain::LabelNote>},
    {"TFName", {424, 131, 331, 22}, L | T | R, make<&WinMain::TFName>},
    {"RecNote", {424, 372, 333, 86}, L | T | R | B, make<&WinMain::RecNote>},
    {"tfTemp", {437, 373, 319, 83}, L | T | R | B, make<&WinMain::tfTemp>},
    {"SepWinAtas", {-9, 58, 868, 1}, L | T | R, make<&WinMain::SepWinAtas>},
    {"bbNameAZ", {256, 88, 22, 22}, L | T, make<&WinMain::bbNameAZ>},
    {"bbNameZA", {280, 88, 22, 22}, L | T, make<&WinMain::bbNameZA>},
    {"bbGroupZA", {126, 88, 22, 22}, L | T, make<&WinMain::bbGroupZA>},
    {"bbGrouAZ", {102, 88, 22, 22}, L | T, make<&WinMain::bbGrouAZ>},
    {"Label1", {9, 91, 85, 16}, L | T, make<&WinMain::Label1>},
    {"Label2", {164, 91, 85, 16}, L | T, make<&WinMain::Label2>},
    {"LabelContent", {319, 91, 382, 16}, L | T, make<&WinMain::LabelContent>},
    {"bbMini", {810, 88, 23, 21}, T | R, make<&WinMain::bbMini>},
    {"PopupContains", {33, 522, 108, 18}, L | T, make<&WinMain::PopupContains, Chooser>},
    {"bbDelDoc", {522, 5, 54, 50}, L | T, make<&WinMain::bbDelDoc>},
    {"PopupColumn", {319, 21, 118, 18}, L | T, make<&WinMain::PopupColumn, Chooser>},
    {"Separator1", {-18, 111, 903, 2}, L | T | R, make<&WinMain::Separator1>},
    {"Separator3", {-13, 469, 903, 2}, L | R | B, make<&WinMain::Separator3>},
    {"Separator2", {-12, 84, 903, 2}, L | T | R, make<&WinMain::Separator2>},
    {"Separator4", {153, 85, 1, 27}, L | T, make<&WinMain::Separator4>},
    {"Separator5", {307, 85, 1, 27}, L | T, make<&WinMain::Separator5>},
    // No locks: they keep their design places, as if locked left and top.
    {"bbCreateGroup", {4, 5, 45, 50}, 0, make<&WinMain::bbCreateGroup>},
    {"bbLock", {104, 5, 45, 50}, 0, make<&WinMain::bbLock>},
    {"bbCopyDoc", {586, 5, 54, 50}, L | T, make<&WinMain::bbCopyDoc>},
    {"bbShow", {714, 5, 54, 50}, L | T, make<&WinMain::bbShow>},
    {"bbGenerator", {778, 5, 54, 50}, L | T, make<&WinMain::bbGenerator>},
    {"bbCreateDoc", {458, 5, 54, 50}, L | T, make<&WinMain::bbCreateDoc>},
    {"bbDelGroup", {54, 5, 45, 50}, 0, make<&WinMain::bbDelGroup>},
    {"bbDetail", {650, 5, 54, 50}, L | T, make<&WinMain::bbDetail>},
    {"bbEditList", {783, 88, 23, 21}, T | R, make<&WinMain::bbEditList>},
    {"bbSetting", {319, 504, 42, 42}, 0, make<&WinMain::bbSetting>},
    {"bbOption", {913, 115, 50, 57}, L | T, make<&WinMain::bbOption>},
    {"Lockk", {903, 0, 29, 22}, L | T, make<&WinMain::Lockk>},
    {"PushButton1", {883, 20, 80, 22}, L | T, make<&WinMain::PushButton1>},
};
// Change the number together with the table. A member that loses its row stays nullptr, and
// CreateControls dereferences the members without checking them.
static_assert(std::size(Controls) == 71);

using Picture = const QPixmap* (*)();
// Lies outside the range 0 to 0xFFFFFF of the real colours, so black (0) can still be asked for.
constexpr int NoColor = -1;

// Look and caption of one button. The member pointer is resolved against the window at hand, so
// the table can be built before there is one. The picture is a function for a similar reason: a
// QPixmap needs the running application, which static data comes ahead of.
struct ButtonRow {
    BevelButton* WinMain::*member;
    BevelButton::Look look;
    const char* caption;
    Picture picture;   // nullptr: no icon
    int captionColor;  // RGB, or NoColor
    bool toggle;
    // False hides the button for good as far as this table goes; true merely leaves it to appear
    // together with its parent.
    bool shown;
};

using Look = BevelButton::Look;
namespace P = Pictures;
constexpr int Grey = 0x4E4E4E;  // caption colours
constexpr int Blue = 0x004080;
constexpr int Dark = 0x444444;
// Row order has no effect here, unlike in Controls. Each member named must also have a row there,
// since that is what creates it.
const ButtonRow Buttons[] = {
    {&WinMain::bbCreateGroup, Look::Toolbar, "Create", P::cabinet_add_24, Grey, false, true},
    {&WinMain::bbDelGroup, Look::Toolbar, "Delete", P::cabinet_delete_24, Grey, false, true},
    {&WinMain::bbLock, Look::Toolbar, "Lock", P::padlock_24, Grey, false, true},
    {&WinMain::bbCreateDoc, Look::Toolbar, "Create", P::accounting_add_24, Blue, false, true},
    {&WinMain::bbDelDoc, Look::Toolbar, "Delete", P::accounting_delete_24, Blue, false, true},
    {&WinMain::bbCopyDoc, Look::Toolbar, "Copy", P::copy_24, Blue, false, true},
    {&WinMain::bbDetail, Look::Toolbar, "Detail", P::windows_window_24, Blue, true, true},
    {&WinMain::bbShow, Look::Toolbar, "Show", P::password_zoom_241, Blue, true, true},
    {&WinMain::bbGenerator, Look::Toolbar, "Pw Gen", P::password_config_24, Blue, false, true},
    {&WinMain::bbUN, Look::Editor, "", P::copy_16, NoColor, false, true},
    {&WinMain::bbUNgen, Look::Editor, "", P::gear_161, NoColor, false, true},
    {&WinMain::bbACC, Look::Editor, "", P::copy_16, NoColor, false, true},
    {&WinMain::bbPW, Look::Editor, "", P::copy_16, NoColor, false, true},
    {&WinMain::bbPWgen, Look::Editor, "", P::gear_161, NoColor, false, true},
    {&WinMain::bbURL, Look::Editor, "", P::copy_16, NoColor, false, true},
    {&WinMain::bbURLshow, Look::Editor, "", P::web16, NoColor, false, true},
    {&WinMain::bbComment, Look::Editor, "", P::copy_16, NoColor, false, true},
    {&WinMain::bbNote, Look::Editor, "", P::copy_16, NoColor, false, true},
    // The "x" caption lies below the icon of a 21 pixel high button: the icon is what shows.
    {&WinMain::bbHideTool, Look::Strip, "x", P::closeBW_161, Dark, true, true},
    {&WinMain::bbEditList, Look::Strip, "", P::floppy_diskBW_161, Dark, false, true},
    {&WinMain::bbMini, Look::Strip, "", P::closeBW_161, Dark, true, true},
    // bbStorage's open event hides it; the others are made hidden.
    {&WinMain::bbStorage, Look::Plain, "Storage", nullptr, Blue, false, true},
    {&WinMain::bbGrouAZ, Look::Plain, "+", P::downBW_16, Blue, false, false},
    {&WinMain::bbGroupZA, Look::Plain, "-", P::upBW_16, Blue, false, false},
    {&WinMain::bbNameAZ, Look::Plain, "+", P::downBW_16, Blue, false, false},
    {&WinMain::bbNameZA, Look::Plain, "-", P::nextBW_161, Blue, false, false},
    {&WinMain::bbSetting, Look::Plain, "Setting", nullptr, Blue, false, false},
    {&WinMain::bbOption, Look::Plain, "Setting", nullptr, Blue, false, false},
};

// Text and look of one label. As with the buttons, the label itself has to come from Controls.
struct LabelRow {
    QLabel* WinMain::*member;
    const char* text;
    int size;  // 0: the default size
    int color;
    Qt::Alignment alignment;
    bool bold;
};

// The vertical part is spelled out because an alignment that names only a side would put the text
// at the top of the label.
constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment Centre = Qt::AlignCenter;
const LabelRow Labels[] = {
    {&WinMain::LabelLeft, "-", 11, 0x4E4E4E, Centre, false},
    {&WinMain::Label1, "Group", 0, 0x2D2D2D, Left, false},
    {&WinMain::Label2, "Name", 0, 0x2D2D2D, Left, false},
    {&WinMain::LabelContent, "Note Editor", 0, 0x2D2D2D, Left, false},
    // The field labels end at x 418, six pixels left of their fields.
    {&WinMain::LabelName, "Name:", 11, 0x6C6C6C, Right, true},
    {&WinMain::LabelGroup, "Group:", 11, 0x6C6C6C, Right, true},
    {&WinMain::LabelUN, "Username:", 11, 0x6C6C6C, Right, true},
    {&WinMain::LabelAcc, "Acc. Number:", 11, 0x6C6C6C, Right, true},
    {&WinMain::LabelPW, "Password:", 11, 0x6C6C6C, Right, true},
    {&WinMain::LabelURL, "URL:", 11, 0x6C6C6C, Right, true},
    {&WinMain::LabelComment, "Comment:", 11, 0x6C6C6C, Right, true},
    {&WinMain::LabelNote, "Note:", 11, 0x6C6C6C, Right, true},
    {&WinMain::LabelSumGroup, "0", 11, 0x4E4E4E, Right, false},
    {&WinMain::LabelSumName, "0", 11, 0x4E4E4E, Right, false},
    {&WinMain::LabelSumContent, "0", 11, 0x4E4E4E, Right, false},
};

// Changes one colour role and leaves the others as they are. The role is set for the active,
// inactive and disabled states alike. The colour is 0xRRGGBB: 0x0080FF gives red 0, green 128,
// blue 255, and fromRgb makes it opaque although its top byte is 0.
void setColor(QWidget* control, QPalette::ColorRole role, int rgb)
{
    QPalette colors = control->palette();
    colors.setColor(role, QColor::fromRgb(static_cast<QRgb>(rgb)));
    control->setPalette(colors);
}

// Draws a white box with a one pixel border; the border colour is six hex digits without the #. A
// style sheet with no selector also reaches child widgets, but the fields seen inside these boxes
// are created as their siblings, so they keep their own look.
void rectangle(QFrame* frame, const char* border)
{
    frame->setStyleSheet(
        QStringLiteral("background: #FFFFFF; border: 1px solid #%1;").arg(QLatin1String(border)));
}

void separator(QFrame* line, bool vertical)
{
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
}

// Black on white, whatever the desktop's colours, and no length limit.
void textField(QWidget* field)
{
    setColor(field, QPalette::Text, 0x000000);
    setColor(field, QPalette::Base, 0xFFFFFF);
    // The note area is no QLineEdit, so the cast gives null and the step is skipped. A QLineEdit
    // stops at 32767 characters by default and would cut a longer text, even one set by the
    // program.
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setMaxLength(std::numeric_limits<int>::max());
    }
}

// Adds the captions in the order given and starts with the first one chosen, such as "In Name".
void fill(QComboBox* popup, std::initializer_list<const char*> rows)
{
    for (const char* row : rows) popup->addItem(QString::fromLatin1(row));
    popup->setCurrentIndex(0);
}

}  // namespace

// Builds and dresses all controls. m_content must exist already, and the loop over Controls has to
// come first, since everything after it dereferences the members that loop fills. Meant for one
// run per window: a second would create another set and leave the first behind under the same
// parent.
void WinMain::CreateControls()
{
    // The design size is what the rectangles in Controls are measured in, so both have to change
    // together.
    m_layout = new AnchorLayout(m_content, QSize(DesignWidth, DesignHeight));
    for (const ControlRow& row : Controls) {
        QWidget* control = row.create(*this);
        // The object name lets findChild find a control by the same name the code uses.
        control->setObjectName(QLatin1String(row.name));
        m_layout->Add(control, row.rect, row.locks);
    }

    for (const ButtonRow& row : Buttons) {
        BevelButton* button = this->*row.member;
        button->SetLook(row.look);
        button->setText(QString::fromLatin1(row.caption));
        button->SetPicture(row.picture != nullptr ? row.picture() : nullptr);
        // Without this test NoColor would become 0xFFFFFFFF, which is white, instead of leaving
        // the button's own caption colour.
        if (row.captionColor != NoColor) {
            button->SetCaptionColor(QColor::fromRgb(static_cast<QRgb>(row.captionColor)));
        }
        // A toggle starts up, so until something sets it the window has the Note Form, masked
        // passwords, an open tooltip bar and its normal width.
        button->setCheckable(row.toggle);
        if (row.look == Look::Toolbar) button->setFont(DesignFont(button->font(), 11));
        // An explicit hide survives the showing of the window; a child that was merely never shown
        // would appear with it.
        if (!row.shown) button->hide();
    }
    for (BevelButton* sorter : {bbGrouAZ, bbGroupZA, bbNameAZ, bbNameZA}) {
        sorter->setFont(DesignFont(sorter->font(), 14, true));
    }
    // The copy button's rows are added when its menu opens.
    bbCopyDoc->setMenu(new QMenu(bbCopyDoc));

    for (const LabelRow& row : Labels) {
        QLabel* label = this->*row.member;
        // By default a QLabel guesses the format and would render text that looks like markup.
        // Plain text shows whatever is put in later exactly as it stands.
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromLatin1(row.text));
        label->setAlignment(row.alignment);
        label->setFont(DesignFont(label->font(), row.size, row.bold));
        // QLabel draws with WindowText; the Text role used for the fields would have no effect
        // here.
        setColor(label, QPalette::WindowText, row.color);
    }
    // These captions have fixed design widths (77 pixels for "Acc. Number:") and no right lock, so
    // they do not widen with the window. Text and font are already set at this point.
    for (QLabel* caption :
         {LabelName, LabelGroup, LabelUN, LabelAcc, LabelPW, LabelURL, LabelComment, LabelNote}) {
        FitCaption(caption);
    }
    // Starts from the font the label loop has set, so it must follow that loop to keep size 11.
    // The former family stays second in the list for systems without Tahoma, and the style hint
    // guides the choice if neither is found.
    QFont tahoma = LabelLeft->font();
    tahoma.setFamilies({QStringLiteral("Tahoma"), tahoma.family()});
    tahoma.setStyleHint(QFont::SansSerif);
    LabelLeft->setFont(tahoma);

    rectangle(Rectangle1, "C0C0C0");
    rectangle(RecFull, "888888");
    rectangle(RecNote, "C0C0C0");
    for (QFrame* line : {SepWinAtas, Separator2, Separator1, Separator3}) separator(line, false);
    for (QFrame* line : {Separator4, Separator5}) separator(line, true);

    Canvas1->SetBackdrop(Pictures::searchA16());
    Canvas2->SetBackdrop(Pictures::bg_topcopy(), true);
    Canvas3->SetBackdrop(Pictures::bg_topcopy(), true);

    // Must run before the colours set below for tfsearch and TFName, because it makes the text of
    // every field black.
    for (QLineEdit* field : {tfsearch, TFName, TFun, tfAcc, tfPW, tfURL, tfComment}) {
        textField(field);
    }
    // This is real text, not a QLineEdit placeholder: text() returns "Search..." until it is
    // replaced, so code that reads the box has to tell it from a search term.
    tfsearch->setText(QStringLiteral("Search..."));
    // Rectangle1 already draws the border, around the field (x 155 to 283) and the magnifier (288
    // to 305) together.
    tfsearch->setFrame(false);
    setColor(tfsearch, QPalette::Text, 0x808080);
    TFName->setFont(DesignFont(TFName->font(), 14, true));
    setColor(TFName, QPalette::Text, 0x0080FF);
    // Masks only the display; text() still returns the password. This agrees with bbShow, which
    // starts up.
    tfPW->setEchoMode(QLineEdit::Password);

    textField(tfTemp);
    tfTemp->setFont(DesignFont(tfTemp->font(), 13));
    // RecNote draws the frame around the note, so the note's own would be a second one.
    tfTemp->setFrameShape(QFrame::NoFrame);
    tfTemp->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tfTemp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    fill(PopupColumn, {"In Name", "In Group", "In Username", "In Acc. Number", "In Password",
                       "In URL", "In Comment", "In Content"});
    fill(PopupContains, {"Contains", "Is Exactly", "Begins With", "Ends With"});
    PopupContains->hide();

    // At the design height of 358 pixels, 19 full rows fit (19 x 18 = 342).
    lbGroup->SetRowHeight(18);
    lbList->SetRowHeight(18);
    lbGroup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbGroup->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbGroup->setAttribute(Qt::WA_MacShowFocusRect, false);
    lbList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Gives the stack its single, blank page. The editor's fields are not on it: they are children
    // of the content area and, being created later, lie on top.
    PPanelMain->addWidget(new QWidget(PPanelMain));
    PPanelMain->setCurrentIndex(0);

    Lockk->setText(QStringLiteral("ok"));
    PushButton1->setText(QStringLiteral("Storage"));
    for (QPushButton* push : {Lockk, PushButton1}) {
        push->setAutoDefault(false);
        push->hide();
    }

    // The keyboard's way through the window; buttons and canvases take no focus.
    QWidget* const tabOrder[] = {lbGroup, lbList,    PopNew, TFun,   tfAcc,       tfPW,
                                 tfURL,   tfComment, tfTemp, TFName, PopupColumn, tfsearch};
    // Links each control to the one before it, so the pairs have to be set from first to last.
    // Without this, Tab would follow creation order and begin at the search box.
    for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}
