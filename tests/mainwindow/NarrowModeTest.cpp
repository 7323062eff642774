#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "WinMainFixture.h"
#include "platform/ListBox.h"
#include "platform/Pictures.h"

namespace {

using Picture = const QPixmap* (*)();

enum class Do { Step, Release, PressMini, ChooseDetail, CloseBar, Taller };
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

constexpr int NarrowByToggle = 0;  // 306 asked for, 307 held by the limits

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

struct Case {
    const char* name;
    std::vector<Act> acts;
    Expect expect;
};

using namespace Pictures;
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
            ASSERT_EQ(win->width(), act.width);
            break;
        case Do::Release:
            win->ResizeEnded(win->width());
            break;
        case Do::PressMini:
            QTest::mouseClick(win->bbMini, Qt::LeftButton);
            break;
        case Do::ChooseDetail:
            win->bbDetail->setChecked(true);
            win->DetailUpdate();
            break;
        case Do::CloseBar:
            QTest::mouseClick(win->bbHideTool, Qt::LeftButton);
            break;
        case Do::Taller:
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
    run(step(600));
    expectState({false, false, false, false, closeBW_161, 600});
    run(step(500));
    expectState({false, false, false, false, closeBW_161, 500});
    run(step(700));
    {
        SCOPED_TRACE("back above 620 while bbMini is still up");
        expectState({false, false, false, false, closeBW_161, 700});
    }
    run(step(500));
    run(release);
    expectState({true, false, false, false, nextBW_16, 500});

    run(step(600));
    expectState({true, false, false, false, nextBW_16, 600});
    run(step(700));
    SCOPED_TRACE("above 620 while bbMini is still down");
    expectState({true, true, true, true, nextBW_16, 700});
}

TEST_F(NarrowModeTest, TheToggleFollowsTheMouseWithItsIcons)
{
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
        if (win->bbMini->isChecked() != row.narrow) QTest::mouseClick(win->bbMini, Qt::LeftButton);
        if (row.event == QEvent::Enter) {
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
    const auto at = [&](const QWidget* control) {
        return win->Content()->childAt(control->geometry().center());
    };
    for (const BevelButton* button : {win->bbUN, win->bbPW, win->bbURLshow, win->bbNote}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_LT(button->x(), 307) << "locked right, it has moved into the narrow window";
        QWidget* found = at(button);
        EXPECT_TRUE(found == win->lbList || win->lbList->isAncestorOf(found))
            << "the entry list shows there, not the button";
    }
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
    win->Event_Resized();
    EXPECT_TRUE(win->bbMini->isChecked());
    EXPECT_EQ(win->bbMini->Picture(), nextBW_16());
}

}  // namespace
