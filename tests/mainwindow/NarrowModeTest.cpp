/*
 * Checks how the main window passes between its normal and narrow layouts, by the bbMini toggle or
 * by dragging across a width of 620, and what happens to unsaved typing on the way in. In the
 * table-driven part a case lists acts, run performs them on a new window, and expectState compares
 * the toggle, the shown controls, the icon, the width and its limits. A drag is split into steps,
 * which apply the live rules, and a release, which settles the mode. The later part narrows over a
 * refused change or a focused group chooser and checks messages, focus and the stored rows.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <string>
#include <vector>

#include "../editing/EditingFixture.h"
#include "UserActions.h"
#include "WinMainFixture.h"
#include "core/EntriesStore.h"
#include "editing/ContentEditor.h"
#include "platform/ListBox.h"
#include "platform/NoteArea.h"
#include "platform/Pictures.h"

namespace {

using Picture = const QPixmap* (*)();

// Step and Release are separate acts so that a case can put several widths into one drag; the mode
// is settled only at the release.
enum class Do { Step, Release, PressMini, ChooseDetail, CloseBar, Taller };
// Only Step reads the width; the other acts leave it at 0.
struct Act {
    Do what;
    int width = 0;
};
Act step(int width) { return {Do::Step, width}; }
constexpr Act release{Do::Release};
constexpr Act pressMini{Do::PressMini};
constexpr Act chooseDetail{Do::ChooseDetail};
constexpr Act closeBar{Do::CloseBar};
constexpr Act taller{Do::Taller};

// A marker and not a width: expectState then accepts 306 or 307 instead of one exact number.
constexpr int NarrowByToggle = 0;  // 306 asked for, 307 held by the limits

// The defaults describe a window without the toggle's limits, from 0 to 32000; narrowing by the
// toggle sets both limits to 307. The fields bar and barClosed differ, because narrow mode hides a
// bar that was never closed.
struct Expect {
    bool narrow;      // bbMini down
    bool saveButton;  // bbEditList shown
    bool bar;         // LabelLeft and bbHideTool shown
    bool detail;      // bbDetail down: the Detail Form
    Picture icon;     // bbMini's picture
    int width;
    int minWidth = 0;
    int maxWidth = 32000;
    bool barClosed = false;  // bbHideTool down
};

// The acts run in order on a window of the case's own, and only the state after the last one is
// compared.
struct Case {
    const char* name;
    std::vector<Act> acts;
    Expect expect;
};

using namespace Pictures;
// Exactly 620 neither enters nor leaves narrow mode. What counts is the mode at the last release:
// 500, release, 600, 700, release leaves narrow mode and puts the Detail Form down, while 500,
// 700, release within one drag never settled as narrow and keeps the form it had.
const Case Cases[] = {
    {"a resize ending at exactly 620 changes nothing",
     {step(620), release},
     {false, true, true, false, closeBW_161, 620}},
    {"a drag that stays above 620 changes nothing",
     {step(700), step(900), release},
     {false, true, true, false, closeBW_161, 900}},
    {"850 to 500 enters narrow mode at release and keeps the dragged width",
     {step(700), step(600), step(500), release},
     {true, false, false, false, nextBW_16, 500}},
    {"500 to 700 leaves narrow mode at release, in the Detail Form",
     {step(500), release, step(600), step(700), release},
     {false, true, true, true, closeBW_16, 700}},
    {"850 to 500 to 700 in one drag leaves the window as it was",
     {step(500), step(700), release},
     {false, true, true, false, closeBW_161, 700}},
    {"850 to 500 to 700 in one drag keeps a Detail Form chosen before",
     {chooseDetail, step(500), step(700), release},
     {false, true, true, true, closeBW_161, 700}},
    {"500 to 700 to 500 in one drag stays narrow as it was",
     {step(500), release, step(700), step(500), release},
     {true, false, false, false, nextBW_16, 500}},
    {"a narrow window whose resize ends at exactly 620 stays narrow",
     {step(500), release, step(620), release},
     {true, false, false, false, nextBW_16, 620}},
    {"pressing bbMini narrows to the limits 307 and keeps the editor's form",
     {chooseDetail, pressMini},
     {true, false, false, true, next_16, NarrowByToggle, 307, 307}},
    {"pressing bbMini again makes the window 850 wide and lifts the limits",
     {chooseDetail, pressMini, pressMini},
     {false, true, true, true, next_16, 850}},
    {"pressing bbMini in a window narrowed by dragging keeps the Note Form",
     {step(500), release, pressMini},
     {false, true, true, false, nextBW_16, 850}},
    {"a vertical resize of a window narrowed by the toggle changes nothing",
     {pressMini, taller, release},
     {true, false, false, false, next_16, NarrowByToggle, 307, 307}},
    {"a vertical resize of a window narrowed by dragging changes nothing",
     {step(500), release, taller, release},
     {true, false, false, false, nextBW_16, 500}},
    {"a closed tooltip bar stays closed when the toggle leaves narrow mode",
     {closeBar, pressMini, pressMini},
     {false, true, false, false, next_16, 850, 0, 32000, true}},
    {"a closed tooltip bar stays closed when resizing leaves narrow mode",
     {closeBar, step(500), release, step(700), release},
     {false, true, false, true, closeBW_16, 700, 0, 32000, true}},
    {"a closed tooltip bar stays closed after a drag that dipped below 620",
     {closeBar, step(500), step(700), release},
     {false, true, false, false, closeBW_161, 700, 0, 32000, true}},
};

class NarrowModeTest : public WinMainFixture {
protected:
    void SetUp() override
    {
        WinMainFixture::SetUp();
        // expectState compares picture pointers, and a null expected picture would match a button
        // without any picture, so each one has to exist first.
        for (Picture picture : {closeBW_161, close_161, next_161, next_16, nextBW_16, closeBW_16}) {
            ASSERT_NE(picture(), nullptr);
        }
    }

    // A step is a real resize of the window, which runs the live rules; the end of a resize
    // is called directly, as the pause after the last step would.
    void run(const Act& act)
    {
        switch (act.what) {
        case Do::Step:
            win->resize(act.width, win->height());
            // Width limits would clamp the resize. After pressMini both limits are 307, so a step
            // to 500 would fail here and not pass as a different drag.
            ASSERT_EQ(win->width(), act.width);
            break;
        case Do::Release:
            win->ResizeEnded(win->width());
            break;
        case Do::PressMini:
            QTest::mouseClick(win->bbMini, Qt::LeftButton);
            break;
        case Do::ChooseDetail:
            // Setting the button by code is no click, so DetailUpdate is called to lay the editor
            // out for the chosen form.
            win->bbDetail->setChecked(true);
            win->DetailUpdate();
            break;
        case Do::CloseBar:
            QTest::mouseClick(win->bbHideTool, Qt::LeftButton);
            break;
        case Do::Taller:
            // Only the height changes, so the release that follows must find nothing to settle.
            win->resize(win->width(), win->height() + 80);
            break;
        }
    }

    void expectState(const Expect& expect)
    {
        EXPECT_EQ(win->bbMini->isChecked(), expect.narrow);
        EXPECT_EQ(shown(win->bbEditList), expect.saveButton);
        EXPECT_EQ(shown(win->LabelLeft), expect.bar);
        EXPECT_EQ(shown(win->bbHideTool), expect.bar);
        EXPECT_EQ(win->bbHideTool->isChecked(), expect.barClosed);
        EXPECT_EQ(win->bbDetail->isChecked(), expect.detail);
        // tfURL stands for the Detail Form. It follows bbDetail in narrow mode too, since
        // narrowing by the toggle keeps the editor's form.
        EXPECT_EQ(shown(win->tfURL), expect.detail) << "the editor is laid out for its form";
        EXPECT_EQ(win->bbMini->Picture(), expect.icon());
        if (expect.width == NarrowByToggle) {
            EXPECT_GE(win->width(), 306);
            EXPECT_LE(win->width(), 307);
        } else {
            EXPECT_EQ(win->width(), expect.width);
        }
        EXPECT_EQ(win->minimumWidth(), expect.minWidth);
        EXPECT_EQ(win->maximumWidth(), expect.maxWidth);
    }
};

TEST_F(NarrowModeTest, EveryWayInAndOutEndsInItsState)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        // Googletest has already run SetUp once and will run TearDown at the end, so tearing down
        // first keeps the pairs matched and gives each case a new window.
        TearDown();
        SetUp();
        for (const Act& act : c.acts) run(act);
        expectState(c.expect);
    }
}

TEST_F(NarrowModeTest, LiveStepsHideOrShowTheControlsBeforeTheToggleMoves)
{
    run(step(700));
    expectState({false, true, true, false, closeBW_161, 700});
    // Below 620 the save button and the bar vanish during the drag, while bbMini stays up and
    // keeps its picture until the release.
    run(step(600));
    expectState({false, false, false, false, closeBW_161, 600});
    run(step(500));
    expectState({false, false, false, false, closeBW_161, 500});
    run(step(700));
    {
        SCOPED_TRACE("back above 620 while bbMini is still up");
        // Widening within the same drag does not bring the controls back yet; the table above
        // shows that the release does.
        expectState({false, false, false, false, closeBW_161, 700});
    }
    run(step(500));
    run(release);
    expectState({true, false, false, false, nextBW_16, 500});

    run(step(600));
    expectState({true, false, false, false, nextBW_16, 600});
    run(step(700));
    SCOPED_TRACE("above 620 while bbMini is still down");
    // The other direction is different: above 620 the controls and the Detail Form appear during
    // the drag, although bbMini is still down and the limits are untouched.
    expectState({true, true, true, true, nextBW_16, 700});
}

TEST_F(NarrowModeTest, TheToggleFollowsTheMouseWithItsIcons)
{
    // In a normal window the picture changes as the mouse enters and leaves; in a narrow one both
    // events give the same picture.
    const struct {
        bool narrow;
        QEvent::Type event;
        Picture icon;
    } rows[] = {
        {false, QEvent::Enter, close_161},
        {false, QEvent::Leave, closeBW_161},
        {true, QEvent::Enter, next_161},
        {true, QEvent::Leave, next_161},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.narrow ? "narrow" : "normal");
        // Clicks only when the mode differs from the row's, which happens once, before the third
        // row.
        if (win->bbMini->isChecked() != row.narrow) QTest::mouseClick(win->bbMini, Qt::LeftButton);
        if (row.event == QEvent::Enter) {
            // The event is sent by hand, so the outcome does not depend on where the real mouse
            // pointer is.
            QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
            QCoreApplication::sendEvent(win->bbMini, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(win->bbMini, &leave);
        }
        EXPECT_EQ(win->bbMini->Picture(), row.icon());
    }
}

TEST_F(NarrowModeTest, TheEditorsButtonsStayOutOfViewInANarrowWindow)
{
    run(chooseDetail);
    run(pressMini);
    // childAt gives the topmost visible child at a point, so this tells what a person sees there,
    // which isVisible on the button alone could not.
    const auto at = [&](const QWidget* control) {
        return win->Content()->childAt(control->geometry().center());
    };
    for (const BevelButton* button : {win->bbUN, win->bbPW, win->bbURLshow, win->bbNote}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // A button outside the narrow window would pass the next check for the wrong reason, so it
        // must first lie within the 307 pixels.
        ASSERT_LT(button->x(), 307) << "locked right, it has moved into the narrow window";
        QWidget* found = at(button);
        // The widget found may be an inner part of the list, such as its viewport, so descendants
        // count as the list.
        EXPECT_TRUE(found == win->lbList || win->lbList->isAncestorOf(found))
            << "the entry list shows there, not the button";
    }
    // The counter-check in the wide window: the same lookup finds the buttons themselves, so the
    // list was covering them before.
    run(pressMini);
    EXPECT_EQ(at(win->bbUN), win->bbUN);
    EXPECT_EQ(at(win->bbNote), win->bbNote);
}

TEST_F(NarrowModeTest, AResizeEndsByItselfAfterItsLastStep)
{
    win->resize(500, win->height());
    EXPECT_FALSE(win->bbMini->isChecked()) << "a step alone does not enter narrow mode";
    // The pause after the step ends the resize: the timer is armed, and its end is the event.
    EXPECT_TRUE(win->ResizeEndTimer().isActive());
    EXPECT_TRUE(win->ResizeEndTimer().isSingleShot());
    // Called as the timer's end would call it, so the test need not wait for the pause.
    win->Event_Resized();
    EXPECT_TRUE(win->bbMini->isChecked());
    EXPECT_EQ(win->bbMini->Picture(), nextBW_16());
}

// ---- Narrowing over what the person typed ------------------------------------------------

enum class Way { ByToggle, ByResizing };

// The helpers are made public here because the free functions of the refusal table, such as
// takenName, call them from outside the class.
class NarrowingOverTyping : public EditingFixture {
public:
    using EditingFixture::replaceText;
    using EditingFixture::typeInto;

protected:
    void SetUp() override { start(standardEntries()); }

    // Enters narrow mode the person's way: the toggle, or a drag to 500 whose end is the pause
    // after its last step.
    void narrow(Way way)
    {
        if (way == Way::ByToggle) {
            click(win->bbMini);
            return;
        }
        win->resize(500, win->height());
        win->ResizeEnded(win->width());
    }

    // Whether the person can see the control: shown, and inside the window.
    bool inView(const QWidget* control) const
    {
        // The geometry is relative to the parent, so this holds for controls placed directly in
        // Content(). A control that is only partly inside counts as out of view.
        const QRect place = control->geometry();
        return control->isVisible() && !place.isEmpty() && win->Content()->rect().contains(place);
    }

    QStringList storedEntries()
    {
        // Committed first, so that the rows read through the store's file name include whatever
        // the application has written so far.
        EXPECT_TRUE(app->DataDB->Commit());
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT Name, GroupName, Comment FROM ListTable "
                                         "ORDER BY rowid"));
    }

    // One text for each entry in rowid order, its columns joined by bars. Had Bank slipped into
    // the other group, its row would read Bank|Home|c and the comparison would fail. The names "
    // x" and "x" differ only by the leading space.
    inline static const QStringList StoredAtStart{"Bank|Work|c", " x|Work|c", "x|Work|c",
                                                  "Mail|Home|c", "Shop|UnGroup|c"};
};

// Googletest finds this by argument lookup and prints the word in failure messages, where the bare
// enum value would say little.
void PrintTo(Way way, std::ostream* out)
{
    *out << (way == Way::ByToggle ? "ByToggle" : "ByResizing");
}

// Names the instances of the chooser test. Googletest accepts only letters, digits and underscores
// here, and the names must differ.
std::string wayName(const ::testing::TestParamInfo<Way>& param)
{
    return param.param == Way::ByToggle ? "ByToggle" : "ByResizing";
}

// The focused field holds a change that the save on the way in refuses: the editor comes back
// whole, with the field to fix in view and focused when the message shows, and stays so.
struct Refusal {
    // Becomes the end of the test's name, so it must be unique and free of spaces and punctuation.
    const char* name;
    Way way;
    // Makes the change; the focus stays in the field it was typed into.
    void (*type)(WinMain*, const QString& store);
    // A function and not a pointer to the field, because the table exists before a window does.
    QWidget* (*toFix)(WinMain*);
    // Only the start of the message is compared, so the text may go on after it.
    const char* message;
};

// Mail is the name of another stored entry, so renaming Bank to it must be refused when it is
// saved.
void takenName(WinMain* w, const QString&)
{
    NarrowingOverTyping::replaceText(w->TFName, QStringLiteral("Mail"));
}

// Another group is chosen by the keys, and another program deletes it meanwhile.
void chosenGroupDeletedElsewhere(WinMain* w, const QString& store)
{
    w->PopNew->setFocus(Qt::TabFocusReason);
    // One press of Down moves the choice from Bank's group Work to Home, which the next line
    // confirms before that group is deleted.
    QTest::keyClick(w->PopNew, Qt::Key_Down);
    ASSERT_EQ(w->PopNew->currentText(), QStringLiteral("Home"));
    WriteUnderneath(store, QStringLiteral("DELETE FROM GroupTable WHERE GroupName='Home'"));
}

QWidget* name(WinMain* w) { return w->TFName; }
QWidget* groupChooser(WinMain* w) { return w->PopNew; }

const char* const NameTaken = "The Name 'Mail' already exists";
const char* const GroupGone = "The group 'Home' no longer exists";

// Each refusal is tried by both ways in, since the toggle saves at once and a drag only when it
// ends.
const Refusal Refusals[] = {
    {"NameTakenByToggle", Way::ByToggle, takenName, name, NameTaken},
    {"NameTakenByResizing", Way::ByResizing, takenName, name, NameTaken},
    {"GroupGoneByToggle", Way::ByToggle, chosenGroupDeletedElsewhere, groupChooser, GroupGone},
    {"GroupGoneByResizing", Way::ByResizing, chosenGroupDeletedElsewhere, groupChooser, GroupGone},
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusalOnTheWayIn : public NarrowingOverTyping,
                          public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalOnTheWayIn, BringsTheEditorBackWithTheFieldToFixFocused)
{
    const Refusal& c = GetParam();
    loadBank();
    c.type(win, folder.file(EntriesStore::FileName));
    // A failed ASSERT inside type only leaves that function, so the test has to stop here itself.
    if (HasFatalFailure()) return;
    const QWidget* typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr);
    QWidget* toFix = c.toFix(win);
    int shownWithTheFieldInView = 0;
    // Counts at the moment the message shows. Looking only afterwards would miss a message shown
    // while its field was still hidden or without the focus.
    fake.onMessage = [&](const QString&) {
        if (inView(toFix) && toFix->hasFocus()) ++shownWithTheFieldInView;
    };
    // The drag is written out instead of calling narrow, because the state between the last step
    // and the end of the drag is checked too.
    if (c.way == Way::ByResizing) {
        win->resize(500, win->height());
        // The drag goes on: the save waits for its end, and nothing of the editor hides yet
        // (leaving the field now would hide a refusal's field again at the next step).
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), typedInto);
        EXPECT_TRUE(win->bbDetail->isChecked());
        win->ResizeEnded(win->width());
    } else {
        narrow(c.way);
    }
    // The callback refers to local variables of this test, so it is taken off before they go out
    // of scope.
    fake.onMessage = {};
    ASSERT_EQ(fake.messages.size(), 1) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fake.messages.first().startsWith(QString::fromLatin1(c.message)))
        << fake.messages.first().toStdString();
    EXPECT_EQ(shownWithTheFieldInView, 1) << "the message is about a field in view";

    // Once the resize or the toggle is over, the window is whole and the field still there.
    EXPECT_FALSE(win->bbMini->isChecked());
    EXPECT_TRUE(win->bbDetail->isChecked());
    EXPECT_TRUE(win->bbEditList->isVisible()) << "no normal window without its save button";
    EXPECT_TRUE(inView(toFix));
    EXPECT_EQ(QApplication::focusWidget(), toFix) << "the keys go to the field to fix";
    EXPECT_EQ(selectedEntry(), QStringLiteral("Bank"));
    EXPECT_TRUE(win->Editor().Pending()) << "what was typed stays";
    // storedEntries commits before it reads, so unchanged rows mean that the refused change was
    // never written, although the editor still holds it.
    EXPECT_EQ(storedEntries(), StoredAtStart);
}

// The generator puts the table's name at the end, for example
// NarrowMode/RefusalOnTheWayIn.BringsTheEditorBackWithTheFieldToFixFocused/NameTakenByToggle.
INSTANTIATE_TEST_SUITE_P(NarrowMode, RefusalOnTheWayIn, ::testing::ValuesIn(Refusals),
                         [](const ::testing::TestParamInfo<Refusal>& p) { return p.param.name; });

// The group chooser has the focus when narrow mode hides the editor: the focus leaves it, so
// the arrow keys the person presses next cannot move the entry to another group unseen.
class ChooserFocusedOnTheWayIn : public NarrowingOverTyping,
                                 public ::testing::WithParamInterface<Way> {};

TEST_P(ChooserFocusedOnTheWayIn, GivesUpTheFocus)
{
    loadBank();
    win->PopNew->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(win->PopNew->hasFocus());
    narrow(GetParam());
    // Nothing was changed, so no save stands in the way and narrow mode must be reached; the focus
    // checks mean nothing otherwise.
    ASSERT_TRUE(win->bbMini->isChecked());
    QWidget* focus = QApplication::focusWidget();
    // Some widget must hold the focus, since the key presses below are sent to it.
    ASSERT_NE(focus, nullptr);
    for (QWidget* control : win->Editor().FieldRows()) {
        EXPECT_NE(focus, control) << control->objectName().toStdString() << " is out of view";
    }
    EXPECT_NE(focus, win->tfTemp);
    QTest::keyClick(focus, Qt::Key_Down);
    // The focus is asked for again, because the first key may have moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Whatever the keys did, Bank's group is as stored: nothing the gate would save.
    EXPECT_TRUE(win->Editor().SavePending());
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedEntries(), StoredAtStart);
}

// Both ways in hide the editor, so both must take the focus away from the chooser.
INSTANTIATE_TEST_SUITE_P(NarrowMode, ChooserFocusedOnTheWayIn,
                         ::testing::Values(Way::ByToggle, Way::ByResizing), wayName);

}  // namespace
