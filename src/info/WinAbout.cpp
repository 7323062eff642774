/*
 * Builds a fixed-size window from two constant tables, one of labels and one of buttons, whose
 * rows name the member that receives the new control. The constructor makes the controls, connects
 * the clicks and then calls the four label methods, which copy texts from App. App::Instance()
 * must therefore hold its settings before the window is made, or the labels show stale values.
 * Event_Open sets the final title and is not called from the constructor. The button handlers open
 * a page through WebAddresses or close the window.
 */
#include "info/WinAbout.h"

#include <QFrame>
#include <QLabel>

#include "app/App.h"
#include "mainwindow/WebAddresses.h"
#include "platform/BevelButton.h"
#include "platform/Canvas.h"
#include "platform/DesignLabel.h"
#include "platform/DesignText.h"
#include "platform/Pictures.h"
#include "platform/WindowKinds.h"

namespace {

enum class Face { System, Times };

// One text style: size and bold go to DesignFont, italic is set on its result, and color is pasted
// into a style sheet, so it must be a colour in style sheet syntax, a name or #rrggbb.
struct Look {
    Face face;
    int size;
    bool bold;
    bool italic;
    const char* color;
};

constexpr Look Heading{Face::Times, 18, true, false, "black"};
constexpr Look Grey{Face::System, 15, false, false, "#555555"};
constexpr Look Note{Face::Times, 13, false, true, "black"};
constexpr Look Invitation{Face::Times, 14, false, true, "black"};
constexpr Look Notice{Face::System, 12, false, false, "black"};

struct LabelRow {
    // A pointer to member lets the constructor's loop store the label in the right field: for the
    // first row, this->*row.member is Label1.
    QLabel* WinAbout::*member;
    const char* name;
    QRect rect;
    Look look;
    const char* text;  // nullptr: filled from the settings when the window opens
};

constexpr LabelRow Labels[] = {
    {&WinAbout::Label1, "Label1", {140, 17, 297, 20}, Heading, nullptr},
    {&WinAbout::Label2, "Label2", {140, 40, 308, 20}, Grey, nullptr},
    {&WinAbout::Label5, "Label5", {140, 63, 206, 20}, Note, nullptr},
    {&WinAbout::Label4, "Label4", {140, 83, 291, 18}, Note, nullptr},
    {&WinAbout::Label6,
     "Label6",
     {140, 133, 308, 20},
     Invitation,
     "For Latest Product Version Information, Visit Us at :"},
    {&WinAbout::Label9, "Label9", {140, 264, 282, 20}, Notice, ""},
    {&WinAbout::Label8, "Label8", {140, 284, 282, 20}, Notice, "All Right Reserved."},
};

struct ButtonRow {
    BevelButton* WinAbout::*member;
    const char* name;
    QRect rect;
    // The function's address, not a pixmap: a QPixmap needs the running application, while this
    // table is fixed at compile time. The constructor makes the call.
    const QPixmap* (*picture)();
    const char* caption;
};

constexpr ButtonRow Buttons[] = {
    {&WinAbout::bbVisit, "bbVisit", {38, 130, 62, 55}, &Pictures::voip_241, "Visit"},
    {&WinAbout::bbEnterKey, "bbEnterKey", {38, 190, 62, 55}, &Pictures::book_24, "Detail"},
    {&WinAbout::bbClose, "bbClose", {38, 251, 62, 55}, &Pictures::close_24, "Close"},
};

const QColor CaptionBlue(0x00, 0x40, 0x80);

// Works on its own copy of the font. The families are chosen first, so that DesignFont receives
// them along with the size and weight; the System face keeps the label's own family.
QFont labelFont(QFont font, const Look& look)
{
    if (look.face == Face::Times) {
        // Machines without Times get their serif family.
        font.setFamilies({QStringLiteral("Times"), QStringLiteral("serif")});
        // Steers Qt's font matching to a serif face if neither listed family is found.
        font.setStyleHint(QFont::Serif);
    }
    font = DesignFont(font, look.size, look.bold);
    // DesignFont takes no italic argument, so the slant is applied to the font it returns.
    font.setItalic(look.italic);
    return font;
}

}  // namespace

WinAbout::WinAbout() : QWidget(nullptr, WindowKinds::NoMaximise)
{
    setObjectName(QStringLiteral("WinAbout"));
    setWindowTitle(QStringLiteral("About"));
    // Every rectangle below is absolute and no layout is used, so the size must not change.
    setFixedSize(477, 336);

    Canvas1 = new Canvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(35, 24, 83, 75);
    Canvas1->SetBackdrop(Pictures::Logo64());

    for (const LabelRow& row : Labels) {
        QLabel* label = DesignLabel(this, row.name, QString::fromLatin1(row.text), row.rect);
        label->setFont(labelFont(label->font(), row.look));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(row.look.color)));
        // Rows filled later have no caption yet, so there is nothing to fit for them here.
        if (row.text != nullptr) FitCaption(label);
        // Must happen for every row before the code below, which uses the label pointers without a
        // check.
        this->*row.member = label;
    }
    Label9->setText(CopyrightNotice);

    Separator1 = new QFrame(this);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(38, 103, 399, 4);

    for (const ButtonRow& row : Buttons) {
        auto* button = new BevelButton(this);
        button->setObjectName(QLatin1String(row.name));
        button->SetLook(BevelButton::Look::Toolbar);
        button->SetPicture(row.picture());
        button->setText(QString::fromLatin1(row.caption));
        button->setFont(DesignFont(button->font(), 11));
        button->SetCaptionColor(CaptionBlue);
        button->setGeometry(row.rect);
        this->*row.member = button;
    }

    // A link: no bevel, no icon, the address underlined in blue.
    BevelButton1 = new BevelButton(this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->SetLook(BevelButton::Look::Plain);
    BevelButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BevelButton1->setText(WebAddresses::HomePage);
    // font() gives read access only, so a copy is changed and set back.
    QFont link = BevelButton1->font();
    link.setUnderline(true);
    BevelButton1->setFont(link);
    BevelButton1->setStyleSheet(QStringLiteral("QToolButton { border: none; color: #0000FF; }"));
    BevelButton1->setCursor(Qt::PointingHandCursor);
    BevelButton1->setGeometry(138, 150, 177, 22);

    connect(bbVisit, &QToolButton::clicked, this, &WinAbout::bbVisit_Action);
    connect(BevelButton1, &QToolButton::clicked, this, &WinAbout::BevelButton1_Action);
    connect(bbEnterKey, &QToolButton::clicked, this, &WinAbout::bbEnterKey_Action);
    connect(bbClose, &QToolButton::clicked, this, &WinAbout::bbClose_Action);

    // These come after the label loop because they write through the pointers it stored.
    Label1_Open();
    Label2_Open();
    Label5_Open();
    Label4_Open();
    WindowKinds::CentreOnMainScreen(*this);
}

// Replaces the constructor's plain "About": with a ProgramName of "Demo" the title becomes "About
// Demo".
void WinAbout::Event_Open()
{
    setWindowTitle(QStringLiteral("About ") + App::Instance().ProgramName);
}

// Joins name and version with one space: "Demo" and "1.2" give "About Demo 1.2".
void WinAbout::Label1_Open()
{
    const App& app = App::Instance();
    Label1->setText(QStringLiteral("About ") + app.ProgramName + QStringLiteral(" ") + app.Version);
}

void WinAbout::Label2_Open() { Label2->setText(App::Instance().Slogan); }

void WinAbout::Label5_Open()
{
    Label5->setText(QStringLiteral("Modified Date:") + App::Instance().CreatedDate);
}

void WinAbout::Label4_Open() { Label4->setText(App::Instance().VerInstall); }

void WinAbout::bbVisit_Action() { WebAddresses::OpenPage(WebAddresses::HomePage); }

// Opens the same page as bbVisit_Action, so a change of target belongs in both.
void WinAbout::BevelButton1_Action() { WebAddresses::OpenPage(WebAddresses::HomePage); }

void WinAbout::bbEnterKey_Action() { WebAddresses::OpenPage(WebAddresses::AboutDetail); }

void WinAbout::bbClose_Action() { close(); }
