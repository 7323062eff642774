/*
 * Compares the geometry of the main window's controls with a table of designed places, at the
 * design size and after a series of resizes, and checks what the window shows when it opens,
 * switches editor forms, counts rows and imports a file. expectedPlace works out a rectangle from
 * a table row and a content size alone, without asking the window. LayoutTest starts in the Detail
 * Form and swaps in other places for the note area; WinMainOpenTest takes the window as it opened.
 */
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "WinMainFixture.h"
#include "platform/ListBox.h"
#include "platform/NoteArea.h"
#include "platform/Pictures.h"

namespace {

// The rect is in content coordinates at 850 x 491, the size that expectedPlace measures growth
// from. Some controls lie outside that area, such as bbStorage at x -359 or bbOption at x 913, and
// are checked like the rest.
struct Design {
    const char* name;
    const char* kind;  // the Qt class it must be
    QRect rect;
    const char* locks;  // window edges it follows; "" for none
};

// The main window's controls as designed, in creation order.
const Design Designs[] = {
    {"Rectangle1", "QFrame", {153, 20, 155, 23}, "LT"},
    {"tfsearch", "QLineEdit", {155, 22, 128, 20}, "LT"},
    {"Canvas1", "Canvas", {288, 23, 17, 17}, "LT"},
    {"lbGroup", "ListBox", {-1, 112, 155, 358}, "LTB"},
    {"lbList", "ListBox", {153, 112, 155, 358}, "LTB"},
    {"bbStorage", "BevelButton", {-359, 262, 45, 55}, "RB"},
    {"Canvas3", "Canvas", {-18, 470, 984, 21}, "LRB"},
    {"LabelSumGroup", "QLabel", {9, 472, 141, 16}, "LB"},
    {"LabelSumName", "QLabel", {170, 472, 133, 16}, "LB"},
    {"LabelSumContent", "QLabel", {633, 472, 209, 16}, "LB"},
    {"Canvas2", "Canvas", {-18, 60, 984, 26}, "LTR"},
    {"LabelLeft", "QLabel", {54, 65, 737, 16}, "LTR"},
    {"bbHideTool", "BevelButton", {810, 61, 22, 21}, "TR"},
    {"PPanelMain", "QStackedWidget", {307, 111, 564, 359}, "LTRB"},
    {"RecFull", "QFrame", {307, 112, 544, 358}, "LTRB"},
    {"bbURLshow", "BevelButton", {794, 304, 24, 24}, "TR"},
    {"bbPWgen", "BevelButton", {794, 269, 24, 24}, "TR"},
    {"bbUNgen", "BevelButton", {794, 202, 24, 24}, "TR"},
    {"bbComment", "BevelButton", {767, 337, 24, 24}, "TR"},
    {"bbURL", "BevelButton", {767, 304, 24, 24}, "TR"},
    {"bbPW", "BevelButton", {767, 269, 24, 24}, "TR"},
    {"bbACC", "BevelButton", {767, 234, 24, 24}, "TR"},
    {"bbUN", "BevelButton", {767, 202, 24, 24}, "TR"},
    {"tfAcc", "QLineEdit", {424, 235, 333, 22}, "LTR"},
    {"tfPW", "QLineEdit", {424, 270, 333, 22}, "LTR"},
    {"tfURL", "QLineEdit", {424, 306, 333, 22}, "LTR"},
    {"tfComment", "QLineEdit", {424, 339, 333, 22}, "LTR"},
    {"LabelComment", "QLabel", {351, 335, 67, 22}, "LT"},
    {"LabelURL", "QLabel", {351, 303, 67, 22}, "LT"},
    {"LabelPW", "QLabel", {351, 267, 67, 22}, "LT"},
    {"LabelAcc", "QLabel", {341, 232, 77, 22}, "LT"},
    {"LabelUN", "QLabel", {351, 199, 67, 22}, "LT"},
    {"LabelGroup", "QLabel", {370, 166, 48, 22}, "LT"},
    {"PopNew", "QComboBox", {424, 166, 332, 22}, "LTR"},
    {"TFun", "QLineEdit", {424, 203, 333, 22}, "LTR"},
    {"LabelName", "QLabel", {370, 130, 48, 22}, "LT"},
    {"bbNote", "BevelButton", {767, 370, 24, 24}, "TR"},
    {"LabelNote", "QLabel", {351, 371, 67, 18}, "LT"},
    {"TFName", "QLineEdit", {424, 131, 331, 22}, "LTR"},
    {"RecNote", "QFrame", {424, 372, 333, 86}, "LTRB"},
    {"tfTemp", "QPlainTextEdit", {437, 373, 319, 83}, "LTRB"},
    {"SepWinAtas", "QFrame", {-9, 58, 868, 1}, "LTR"},
    {"bbNameAZ", "BevelButton", {256, 88, 22, 22}, "LT"},
    {"bbNameZA", "BevelButton", {280, 88, 22, 22}, "LT"},
    {"bbGroupZA", "BevelButton", {126, 88, 22, 22}, "LT"},
    {"bbGrouAZ", "BevelButton", {102, 88, 22, 22}, "LT"},
    {"Label1", "QLabel", {9, 91, 85, 16}, "LT"},
    {"Label2", "QLabel", {164, 91, 85, 16}, "LT"},
    {"LabelContent", "QLabel", {319, 91, 382, 16}, "LT"},
    {"bbMini", "BevelButton", {810, 88, 23, 21}, "TR"},
    {"PopupContains", "QComboBox", {33, 522, 108, 18}, "LT"},
    {"bbDelDoc", "BevelButton", {522, 5, 54, 50}, "LT"},
    {"PopupColumn", "QComboBox", {319, 21, 118, 18}, "LT"},
    {"Separator1", "QFrame", {-18, 111, 903, 2}, "LTR"},
    {"Separator3", "QFrame", {-13, 469, 903, 2}, "LRB"},
    {"Separator2", "QFrame", {-12, 84, 903, 2}, "LTR"},
    {"Separator4", "QFrame", {153, 85, 1, 27}, "LT"},
    {"Separator5", "QFrame", {307, 85, 1, 27}, "LT"},
    {"bbCreateGroup", "BevelButton", {4, 5, 45, 50}, ""},
    {"bbLock", "BevelButton", {104, 5, 45, 50}, ""},
    {"bbCopyDoc", "BevelButton", {586, 5, 54, 50}, "LT"},
    {"bbShow", "BevelButton", {714, 5, 54, 50}, "LT"},
    {"bbGenerator", "BevelButton", {778, 5, 54, 50}, "LT"},
    {"bbCreateDoc", "BevelButton", {458, 5, 54, 50}, "LT"},
    {"bbDelGroup", "BevelButton", {54, 5, 45, 50}, ""},
    {"bbDetail", "BevelButton", {650, 5, 54, 50}, "LT"},
    {"bbEditList", "BevelButton", {783, 88, 23, 21}, "TR"},
    {"bbSetting", "BevelButton", {319, 504, 42, 42}, ""},
    {"bbOption", "BevelButton", {913, 115, 50, 57}, "LT"},
    {"Lockk", "QPushButton", {903, 0, 29, 22}, "LT"},
    {"PushButton1", "QPushButton", {883, 20, 80, 22}, "LT"},
};

// The lock rule: a control locked to both edges of a direction stretches with the window,
// one locked to the far edge alone moves with it, any other keeps its place.
QRect expectedPlace(const Design& design, QSize content)
{
    // An empty string matches no edge, so bbLock, with "", keeps its designed rect at any size.
    const auto locked = [&](char edge) { return std::strchr(design.locks, edge) != nullptr; };
    // Growth against the design size, negative when the window is smaller: a content width of 307
    // gives dx = -543.
    const int dx = content.width() - 850;
    const int dy = content.height() - 491;
    QRect r = design.rect;
    if (locked('R') && locked('L')) {
        // The left edge stays and the width stops at zero: at dx = -543 LabelLeft goes from 737 to
        // 194, while tfURL would get 333 - 543 = -210 and becomes 0.
        r.setWidth(std::max(0, r.width() + dx));
    } else if (locked('R')) {
        r.translate(dx, 0);
    }
    // The vertical direction is decided apart from the horizontal one: Canvas3, with "LRB",
    // stretches sideways but keeps its height of 21 and moves with the bottom edge.
    if (locked('B') && locked('T')) {
        r.setHeight(std::max(0, r.height() + dy));
    } else if (locked('B')) {
        r.translate(0, dy);
    }
    return r;
}

class LayoutTest : public WinMainFixture {
protected:
    void SetUp() override
    {
        WinMainFixture::SetUp();
        // The Detail Form puts the note area at its table place.
        win->bbDetail->setChecked(true);
        // Checking the button is followed by this call, which lays the editor out;
        // expectEveryControlAt then reads the button to know which places to expect.
        win->DetailUpdate();
    }

    // The editor lays the note out for its form: the Detail Form below the fields, the Note
    // Form over the whole pane (resizing below 620 chooses the Note Form).
    void expectEveryControlAt(QSize content)
    {
        // The expected places are worked out from this size, so the comparison stops here if the
        // window did not reach it.
        ASSERT_EQ(win->Content()->size(), content);
        // Both forms are given at the design size and replace the Designs rows of the same names;
        // the lock rule is applied afterwards. At a content height of 591 the Detail Form's frame
        // is thus 92 + 100 = 192 high.
        const Design detailForm[] = {{"RecNote", "QFrame", {424, 366, 333, 92}, "LTRB"},
                                     {"tfTemp", "QPlainTextEdit", {429, 367, 327, 90}, "LTRB"}};
        const Design noteForm[] = {{"RecNote", "QFrame", {307, 112, 543, 358}, "LTRB"},
                                   {"tfTemp", "QPlainTextEdit", {319, 113, 531, 356}, "LTRB"}};
        for (Design design : Designs) {
            // The button is read after the resize, since a narrow window may have changed the
            // form. The two tables must stay equally long: the conditional yields an array to loop
            // over only when both have the same type.
            for (const Design& note : win->bbDetail->isChecked() ? detailForm : noteForm) {
                if (std::strcmp(note.name, design.name) == 0) design = note;
            }
            const QWidget* widget = control(design.name);
            ASSERT_NE(widget, nullptr) << design.name;
            EXPECT_EQ(widget->geometry(), expectedPlace(design, content))
                << design.name << " at " << content.width() << " x " << content.height();
        }
    }
};

TEST_F(LayoutTest, TheSeventyOneControlsAreMadeInOrderOfTheirKindsAtTheirDesignPlaces)
{
    QStringList made;
    for (const QObject* child : win->Content()->children()) {
        // Children that are not widgets have no row in the table. Comparing the whole lists then
        // catches a missing, an extra or a swapped control.
        if (child->isWidgetType()) made << child->objectName();
    }
    QStringList designed;
    for (const Design& design : Designs) designed << QLatin1String(design.name);
    EXPECT_EQ(made, designed) << "later controls lie on top of earlier ones";

    for (const Design& design : Designs) {
        const QWidget* widget = control(design.name);
        ASSERT_NE(widget, nullptr) << design.name;
        EXPECT_TRUE(widget->inherits(design.kind)) << design.name << " is a " << design.kind;
    }
    // The members are those controls.
    EXPECT_EQ(win->lbGroup, control("lbGroup"));
    EXPECT_EQ(win->bbMini, control("bbMini"));
    EXPECT_EQ(win->LabelLeft, control("LabelLeft"));
    EXPECT_EQ(win->tfTemp, control("tfTemp"));
    EXPECT_EQ(win->PushButton1, control("PushButton1"));

    expectEveryControlAt({850, 491});
}

TEST_F(LayoutTest, ControlsFollowTheirLocksAndARoundTripReturnsThemExactly)
{
    // The steps grow both directions, then one at a time, then shrink until some sizes reach zero,
    // and end at the design size. Each starts from the result of the one before, so errors that
    // add up show by the last.
    const QSize steps[] = {{950, 591}, {950, 491},  {850, 591}, {307, 491},
                           {307, 300}, {1200, 700}, {850, 491}};
    for (const QSize& size : steps) {
        resizeContent(size.width(), size.height());
        expectEveryControlAt(size);
    }
}

TEST_F(LayoutTest, AtTheNarrowLimitTheMiniButtonStaysInsideAndTheEditorLiesBeyond)
{
    resizeContent(307, 491);
    // 810 - 543 = 267; with its width of 23 the button ends at 290, inside the 307 pixels.
    EXPECT_EQ(win->bbMini->x(), 267);
    // The editor pane is designed to begin at x 307, which is the first column outside a content
    // area 307 wide.
    EXPECT_GE(win->RecFull->x(), 307);
    EXPECT_GE(win->bbCreateDoc->x(), 307);
    EXPECT_GE(win->PopupColumn->geometry().right(), 307);
    EXPECT_EQ(win->LabelLeft->width(), 194);
    // Locked widths that fell below zero on the way come back whole.
    EXPECT_EQ(win->TFName->width(), 0);
    EXPECT_EQ(win->tfURL->width(), 0);
    // Adding the 543 pixels back to a width of zero would give 543. The designed 331 and 333
    // return only if the window works from more than the clamped width.
    resizeContent(850, 491);
    EXPECT_EQ(win->TFName->geometry(), QRect(424, 131, 331, 22));
    EXPECT_EQ(win->tfURL->geometry(), QRect(424, 306, 333, 22));
}

class WinMainOpenTest : public WinMainFixture {};

TEST_F(WinMainOpenTest, TheWindowOpensTitledCentredAndInTheNoteForm)
{
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Keyloft Mac - Home"));
    EXPECT_EQ(win->Content()->size(), QSize(850, 491));
    EXPECT_EQ(win->width(), 850) << "the window is as wide as its content";
    EXPECT_EQ(win->minimumWidth(), 0);
    EXPECT_EQ(win->maximumWidth(), 32000);
    EXPECT_EQ(win->maximumHeight(), 32000);
    // manhattanLength adds the horizontal and the vertical distance, so the limit of 8 holds for
    // both together, measured on the frame with its title bar.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred up to the few pixels of a window frame.
    EXPECT_LE((win->frameGeometry().center() - screen.center()).manhattanLength(), 8);

    // An empty store: both totals read "Total: 0".
    EXPECT_EQ(win->LabelSumGroup->text(), QStringLiteral("Total: 0"));
    EXPECT_EQ(win->LabelSumName->text(), QStringLiteral("Total: 0"));
    EXPECT_EQ(win->LabelContent->text(), QStringLiteral("Note Editor"));
    EXPECT_EQ(win->tfsearch->text(), QStringLiteral("Search..."));
    EXPECT_EQ(win->PopupColumn->currentText(), QStringLiteral("In Name"));
    EXPECT_EQ(win->PopupColumn->count(), 8);
    EXPECT_EQ(win->tfPW->echoMode(), QLineEdit::Password);
    EXPECT_EQ(win->bbDelDoc->Picture(), Pictures::accounting_delete_24());
    // Unchecked is the opening state: the tooltip bar is shown and the editor is in the Note Form.
    for (const BevelButton* toggle : {win->bbHideTool, win->bbMini, win->bbDetail, win->bbShow}) {
        EXPECT_TRUE(toggle->isCheckable()) << toggle->objectName().toStdString();
        EXPECT_FALSE(toggle->isChecked()) << toggle->objectName().toStdString();
    }

    // Note Form: the note alone, over the whole editor pane.
    for (const char* field :
         {"TFName", "LabelNote", "TFun", "PopNew", "bbPWgen", "bbNote", "LabelName"}) {
        EXPECT_FALSE(shown(control(field))) << field;
    }
    EXPECT_TRUE(shown(win->tfTemp));
    EXPECT_TRUE(win->RecFull->geometry().contains(win->RecNote->geometry()));
    // The limits tell the forms apart: the note frame is 543 x 358 here but 333 x 92 in the Detail
    // Form.
    EXPECT_GT(win->RecNote->width(), 500);
    EXPECT_GT(win->RecNote->height(), 300);
    EXPECT_TRUE(win->RecNote->geometry().contains(win->tfTemp->geometry()));

    for (const char* hidden :
         {"bbStorage", "bbGrouAZ", "bbGroupZA", "bbNameAZ", "bbNameZA", "PopupContains",
          "bbSetting", "bbOption", "Lockk", "PushButton1", "LabelSumContent"}) {
        EXPECT_FALSE(shown(control(hidden))) << hidden;
    }
    for (const char* visible : {"LabelLeft", "bbHideTool", "bbEditList", "bbMini", "lbGroup",
                                "lbList", "Canvas2", "Canvas3", "LabelSumGroup"}) {
        EXPECT_TRUE(shown(control(visible))) << visible;
    }
}

TEST_F(WinMainOpenTest, TheEditorFormsFollowDetailAndKeepTheirPlacesWhenTheWindowGrows)
{
    resizeContent(950, 591);
    EXPECT_EQ(win->RecNote->geometry(), QRect(307, 112, 643, 458)) << "Note Form, grown";
    EXPECT_EQ(win->tfTemp->geometry(), QRect(319, 113, 631, 456));

    // The form changes while the window is already grown, so its places must include the extra 100
    // pixels: 333 + 100 and 92 + 100, not the sizes it has at 850 x 491.
    win->bbDetail->setChecked(true);
    win->DetailUpdate();
    EXPECT_EQ(win->RecNote->geometry(), QRect(424, 366, 433, 192)) << "Detail Form, grown";
    for (const char* field : {"TFName", "LabelNote", "tfURL", "bbURLshow"}) {
        EXPECT_TRUE(shown(control(field))) << field;
    }

    resizeContent(850, 491);
    // The window shrank while the Detail Form was on, so the Note Form's earlier 643 x 458 no
    // longer fits; its place has to follow the present size.
    win->bbDetail->setChecked(false);
    win->DetailUpdate();
    EXPECT_EQ(win->RecNote->geometry(), QRect(307, 112, 543, 358));
    EXPECT_FALSE(shown(win->tfURL));
}

TEST_F(WinMainOpenTest, TotalsFollowTheListsRowCounts)
{
    win->lbGroup->AddRow(QStringLiteral("All Groups"));
    win->lbGroup->AddRow(QStringLiteral("UnGroup"));
    win->lbList->AddRow(QStringLiteral("mail"));
    // The rows went into the lists directly, so the labels are brought up to date by this call. It
    // counts rows whatever they are called: "All Groups" and "UnGroup" make 2.
    win->LabelRightUpdate();
    EXPECT_EQ(win->LabelSumGroup->text(), QStringLiteral("Total: 2"));
    EXPECT_EQ(win->LabelSumName->text(), QStringLiteral("Total: 1"));
}

TEST_F(WinMainOpenTest, ImportPutsATextFileIntoTheFirstEntrysHiddenCellOrSaysItIsNotText)
{
    folder.write(QStringLiteral("note.txt"), QByteArrayLiteral("line one\nline two"));
    win->lbList->AddRow(QStringLiteral("mail"));
    fake.fileAnswers.push_back(folder.file(QStringLiteral("note.txt")));
    win->Import();
    // Row 0, column 1: the row was added with the single text "mail", so this text comes from the
    // import.
    EXPECT_EQ(win->lbList->Cell(0, 1), QStringLiteral("line one\nline two"));

    // This file was not written to the folder, so there is no text to import. The whole message
    // list is compared, which also shows that the first import reported nothing, and the cell must
    // keep the text it had.
    fake.fileAnswers.push_back(folder.file(QStringLiteral("missing.txt")));
    win->Import();
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The selected file is not a text file.")});
    EXPECT_EQ(win->lbList->Cell(0, 1), QStringLiteral("line one\nline two"));
}

}  // namespace
