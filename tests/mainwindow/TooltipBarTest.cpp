/*
 * Checks the main window's hint line: made-up enter and leave events go to named controls, and the
 * tests read back the text of LabelLeft, its visibility and the buttons' pictures. Each test
 * starts from a window newly opened by WinMainFixture, so the first one sees the text before any
 * control was entered. Text and visibility are checked as separate state, since a hint can be
 * written while the bar is closed.
 */
#include <QLabel>
#include <QTest>

#include "WinMainFixture.h"
#include "platform/Canvas.h"
#include "platform/Pictures.h"

namespace {

using Picture = const QPixmap* (*)();

class TooltipBarTest : public WinMainFixture {
protected:
    static void enter(QWidget* control)
    {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        // sendEvent delivers the event before it returns, so a test can read the result on its
        // next line, with no event loop and no real pointer.
        QCoreApplication::sendEvent(control, &event);
    }
    static void leave(QWidget* control)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(control, &event);
    }
    QString bar() const { return win->LabelLeft->text(); }
};

TEST_F(TooltipBarTest, TheBarOpensWithTheWelcomeLine)
{
    EXPECT_EQ(bar(), QStringLiteral("Welcome  to The 'Keyloft Mac'"));
    // Plain text makes the label show hints literally, whatever characters they hold.
    EXPECT_EQ(win->LabelLeft->textFormat(), Qt::PlainText);
}

TEST_F(TooltipBarTest, EachControlWritesItsHintAndLeavingKeepsIt)
{
    const struct {
        const char* control;
        const char* hint;
    } rows[] = {
        {"bbMini", "Hide Content Editor, usefull for drag item action"},
        {"bbHideTool", "Hide this tooltip bar. You can enable tips again in View-View Tooltip Bar"},
        {"bbGenerator", "Password Generator Tool"},
        {"bbLock", "Lock Me"},
        {"LabelSumGroup", "The number of Groups"},
        {"LabelSumName", "The number of Docs"},
        {"LabelSumContent", "The number of characters in Note"},
        {"bbStorage", "Storages Docs"},
        {"bbSetting", "Setting / Options"},
        {"bbOption", "Setting / Options"},
        {"bbNameAZ", "Sort Docs Name from A to Z"},
        {"bbNameZA", "Sort Docs Name from Z to A"},
        {"bbGroupZA", "Sort Groups Name from Z to A"},
        {"bbGrouAZ", "Sort Groups Name from A to Z"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        QWidget* widget = control(row.control);
        ASSERT_NE(widget, nullptr);
        enter(widget);
        EXPECT_EQ(bar(), QLatin1String(row.hint));
        EXPECT_TRUE(shown(win->LabelLeft)) << "the bar shows the hint";
        leave(widget);
        EXPECT_EQ(bar(), QLatin1String(row.hint));
    }
}

TEST_F(TooltipBarTest, HintsOfTheTotalsUseTheCurrentWords)
{
    // The words change after the window has opened, so the hint must be built on entry: "Folder"
    // plus an s gives "Folders".
    app->ItemGroup = QStringLiteral("Folder");
    app->ItemName = QStringLiteral("Key");
    enter(win->LabelSumGroup);
    EXPECT_EQ(bar(), QStringLiteral("The number of Folders"));
    enter(win->LabelSumName);
    EXPECT_EQ(bar(), QStringLiteral("The number of Keys"));
}

TEST_F(TooltipBarTest, ButtonsLightTheirIconsWhileTheMouseIsOver)
{
    using namespace Pictures;
    const struct {
        const char* control;
        // The table holds functions that the loop calls. The checks compare the pixmap pointers
        // they return, so a button must hold the very same object.
        Picture over;
        Picture away;
    } rows[] = {
        {"bbHideTool", close_161, closeBW_161}, {"bbGrouAZ", down_16, downBW_16},
        {"bbNameAZ", down_16, downBW_16},       {"bbGroupZA", up_16, upBW_16},
        {"bbNameZA", next_161, nextBW_161},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        auto* button = qobject_cast<BevelButton*>(control(row.control));
        ASSERT_NE(button, nullptr);
        // A null picture would equal that of a button that has none, and the check after entering
        // would then prove nothing.
        ASSERT_NE(row.over(), nullptr);
        EXPECT_EQ(button->Picture(), row.away()) << "as the window opens";
        enter(button);
        EXPECT_EQ(button->Picture(), row.over());
        leave(button);
        EXPECT_EQ(button->Picture(), row.away());
    }
}

TEST_F(TooltipBarTest, TheXClosesTheBarAndHintsWrittenMeanwhileShowWhenItReopens)
{
    // Checked stands for closed: the click checks the button, which is then hidden along with the
    // label.
    QTest::mouseClick(win->bbHideTool, Qt::LeftButton);
    EXPECT_TRUE(win->bbHideTool->isChecked());
    EXPECT_FALSE(shown(win->LabelLeft));
    EXPECT_FALSE(shown(win->bbHideTool));
    EXPECT_TRUE(shown(win->Canvas2)) << "the strip stays as an empty band";

    enter(win->bbGenerator);
    EXPECT_FALSE(shown(win->LabelLeft)) << "written, not shown";
    // View > View Tooltip Bar.
    win->_ViewViewTooltipbar_Action();
    EXPECT_TRUE(shown(win->LabelLeft));
    EXPECT_EQ(bar(), QStringLiteral("Password Generator Tool"));

    // One click is enough only if the menu action also unchecked the button; had it stayed
    // checked, this click would uncheck it instead.
    QTest::mouseClick(win->bbHideTool, Qt::LeftButton);
    EXPECT_FALSE(shown(win->LabelLeft)) << "the bar closes again";
}

TEST_F(TooltipBarTest, PressingTheGeneratorButtonLeavesTheMainWindowAsItWas)
{
    QTest::mouseClick(win->bbGenerator, Qt::LeftButton);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(fake.messages.isEmpty());
}

}  // namespace
