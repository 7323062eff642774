// Narrow mode: the list-only window, entered and left with bbMini or by resizing across
// 620 pixels. Its state is bbMini's pressed state and nothing else.
#include <QComboBox>
#include <QLabel>
#include <QResizeEvent>
#include <algorithm>
#include <utility>
#include <vector>

#include "editing/ContentEditor.h"
#include "mainwindow/WinMain.h"
#include "platform/Pictures.h"

namespace {

constexpr int Threshold = 620;    // below it resizing enters, above it leaves; 620 does neither
constexpr int NarrowWidth = 306;  // set by the toggle, one less than its limits
constexpr int NarrowLimit = 307;
constexpr int NormalWidth = 850;
constexpr int NormalMaxWidth = 32000;
constexpr int NormalMinWidth = 0;

}  // namespace

void WinMain::ShowFrameControls(bool shown)
{
    bbEditList->setVisible(shown);
    // A bar the user closed stays closed, so View > View Tooltip Bar can always reopen it.
    const bool bar = shown && !bbHideTool->isChecked();
    LabelLeft->setVisible(bar);
    bbHideTool->setVisible(bar);
}

void WinMain::bbMini_Action() { MiniWin(); }

void WinMain::MiniWin()
{
    if (bbMini->isChecked()) {
        ShowFrameControls(false);
        bbMini->SetPicture(Pictures::next_16());
        resize(NarrowWidth, height());
        setMaximumWidth(NarrowLimit);
        setMinimumWidth(NarrowLimit);
        focusOutOfHiddenEditor();
    } else {
        // Limits first: a width set from code is held to the limits in force.
        setMaximumWidth(NormalMaxWidth);
        setMinimumWidth(NormalMinWidth);
        resize(NormalWidth, height());
        ShowFrameControls(true);
    }
}

void WinMain::LeaveNarrowMode()
{
    // A drag under way ends here: its own end must not narrow the window again.
    m_drag.reset();
    m_resizeEnd.stop();
    if (bbMini->isChecked()) {
        bbMini->setChecked(false);
        bbMini->SetPicture(Pictures::closeBW_16());
    }
    MiniWin();
}

// Keys typed into a field out of view would change it unseen. Leaving the field saves what
// was typed; a save refused now brings the editor back (ContentEditor::showFieldToFix). It
// runs before the editor's form changes: the focus must not leave a field that is being hidden.
bool WinMain::focusOutOfHiddenEditor()
{
    if (editorHasFocus()) lbList->setFocus(Qt::OtherFocusReason);
    return width() < Threshold;
}

bool WinMain::editorHasFocus() const
{
    std::vector<QWidget*> fields = m_editor->TextFields();
    fields.push_back(PopNew);
    return std::find(fields.begin(), fields.end(), focusWidget()) != fields.end();
}

void WinMain::bbMini_MouseEnter()
{
    LabelLeft->setText(QStringLiteral("Hide Content Editor, usefull for drag item action"));
    bbMini->SetPicture(bbMini->isChecked() ? Pictures::next_161() : Pictures::close_161());
}

void WinMain::bbMini_MouseExit()
{
    bbMini->SetPicture(bbMini->isChecked() ? Pictures::next_161() : Pictures::closeBW_161());
}

// Qt reports no end of a resize: every resize is a step, and the end is the first pause.
// The widths MiniWin sets lie on the side of 620 that matches the toggle, so its own
// resizes run no rule.
void WinMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Event_Resizing();
    m_resizeEnd.start();
}

void WinMain::Event_Resizing() { ResizeStep(width()); }

void WinMain::Event_Resized() { ResizeEnded(width()); }

void WinMain::ResizeStep(int width)
{
    const bool entering = !bbMini->isChecked() && width < Threshold;
    const bool leaving = bbMini->isChecked() && width > Threshold;
    if (!entering && !leaving) return;
    if (entering) {
        // A change in the field that has the focus waits for the end of the resize: leaving
        // the field saves it, and a refusal must be able to bring the window back, which a
        // resize under way cannot.
        if (editorHasFocus() && m_editor->Pending()) return;
        focusOutOfHiddenEditor();
    }
    // The first rule of a resize remembers the form the user had.
    if (!m_drag) m_drag = Drag{bbDetail->isChecked()};
    ShowFrameControls(leaving);
    bbDetail->setChecked(leaving);
    DetailUpdate();
}

void WinMain::ResizeEnded(int width)
{
    const std::optional<Drag> drag = std::exchange(m_drag, std::nullopt);
    if (!bbMini->isChecked() && width < Threshold) {
        if (!focusOutOfHiddenEditor()) return;
        bbMini->setChecked(true);
        bbMini->SetPicture(Pictures::nextBW_16());
        ShowFrameControls(false);
        bbDetail->setChecked(false);
        DetailUpdate();
    } else if (bbMini->isChecked() && width > Threshold) {
        bbMini->setChecked(false);
        bbMini->SetPicture(Pictures::closeBW_16());
        ShowFrameControls(true);
        bbDetail->setChecked(true);
        DetailUpdate();
    } else if (drag) {
        // The drag came back across 620 before it ended: the mode is unchanged, so the
        // window returns to how it was, its save button and editor form included.
        ShowFrameControls(!bbMini->isChecked());
        bbDetail->setChecked(drag->detailAtStart);
        DetailUpdate();
    }
}
