// The two forms of the content editor: the Detail Form (field rows, note below) and the
// Note Form (the note alone over the whole pane).
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegion>

#include "mainwindow/WinMain.h"
#include "platform/AnchorLayout.h"

namespace {

constexpr int AllEdges =
    AnchorLayout::Left | AnchorLayout::Top | AnchorLayout::Right | AnchorLayout::Bottom;

// The note area of the Note Form, in design coordinates: RecFull less a 12 pixel margin,
// the text inset in its frame as in the Detail Form.
constexpr QRect NoteFormFrame(319, 124, 520, 334);
constexpr QRect NoteFormText(332, 125, 506, 331);

// Shows only the part of the control that lies inside its pane, as a control embedded in
// that pane would: a narrow window must not show the editor's right-locked buttons over
// the lists.
void clipTo(QWidget* control, const QRect& pane)
{
    const QRect own = control->geometry();
    if (pane.contains(own)) {
        control->clearMask();
        return;
    }
    const QRect inside = (own & pane).translated(-own.topLeft());
    // An empty region would lift the mask: a control wholly outside keeps one off itself.
    control->setMask(inside.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(inside));
}

}  // namespace

std::vector<QWidget*> WinMain::FieldRows() const
{
    return {LabelName, TFName, LabelGroup, PopNew,       LabelUN,   TFun,      bbUN,      bbUNgen,
            LabelAcc,  tfAcc,  bbACC,      LabelPW,      tfPW,      bbPW,      bbPWgen,   LabelURL,
            tfURL,     bbURL,  bbURLshow,  LabelComment, tfComment, bbComment, LabelNote, bbNote};
}

void WinMain::DetailUpdate()
{
    const bool detail = bbDetail->isChecked();
    for (QWidget* control : FieldRows()) control->setVisible(detail);
    PlaceEditor();
}

void WinMain::PlaceEditor()
{
    if (tfTemp == nullptr) return;  // the controls are still being made
    const bool detail = bbDetail->isChecked();
    const QSize design(DesignWidth, DesignHeight);
    const QRect frame = detail ? m_layout->DesignRect(RecNote) : NoteFormFrame;
    const QRect text = detail ? m_layout->DesignRect(tfTemp) : NoteFormText;
    RecNote->setGeometry(AnchorLayout::Place(frame, AllEdges, design, m_content->size()));
    tfTemp->setGeometry(AnchorLayout::Place(text, AllEdges, design, m_content->size()));

    const QRect pane = RecFull->geometry();
    for (QWidget* control : FieldRows()) clipTo(control, pane);
    clipTo(RecNote, pane);
    clipTo(tfTemp, pane & RecNote->geometry());
}
