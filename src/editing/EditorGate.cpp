// The editor's gate: auto-save when a field is left, the clicks and keys in the lists and the
// search box that pass it first, the order of the filters that judge them, a click that acts
// on the row it was pressed on after the gate saved, and a refused save that brings the hidden
// editor back.
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "app/App.h"
#include "core/SecretText.h"
#include "editing/ContentEditor.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

namespace {

// The row a click was pressed on, by what it stands for: its rowid and its first cell as the
// store holds it. Positions do not last across a refill; these do.
struct PointedRow {
    // The cell names an entry: its last copy is overwritten as it goes.
    ~PointedRow() { SecretText::Wipe(cell); }
    qint64 key = -1;
    QByteArray cell;
    bool operator==(const PointedRow&) const = default;
};

std::optional<PointedRow> rowAt(const ListBox& list, QPoint at)
{
    const QModelIndex index = list.indexAt(at);
    if (!index.isValid()) return std::nullopt;
    return PointedRow{list.Key(index.row()), list.CellBytes(index.row(), 0).toByteArray()};
}

int rowOf(const ListBox& list, const PointedRow& pointed)
{
    for (int row = 0; row < list.ListCount(); ++row) {
        if (list.Key(row) == pointed.key && list.CellBytes(row, 0) == pointed.cell) return row;
    }
    return -1;
}

}  // namespace

void ContentEditor::GateFirst(QObject* control)
{
    // Installing again moves the filter to the front.
    if (replacesEntry(control)) control->installEventFilter(this);
}

bool ContentEditor::clickGoesOn(QObject* watched, const QEvent& event)
{
    ListBox* list = nullptr;
    if (watched == w.lbList->viewport()) list = w.lbList;
    if (watched == w.lbGroup->viewport()) list = w.lbGroup;
    if (list == nullptr || event.type() == QEvent::Drop) return SavePending();

    const QPoint at = static_cast<const QMouseEvent&>(event).position().toPoint();
    const std::optional<PointedRow> pointed = rowAt(*list, at);
    if (!SavePending()) return false;
    if (rowAt(*list, at) == pointed) return true;
    // The save refilled the list and another row (or none) lies under the pointer now. The
    // click was meant for the row it was pressed on: that one is selected wherever it is now,
    // and nothing when it is gone. A press beside the rows changes nothing.
    if (pointed) list->SetListIndex(rowOf(*list, *pointed));
    return false;
}

std::function<void(EntrySaveRules::Outcome)> ContentEditor::fieldToFixShown()
{
    return [this](EntrySaveRules::Outcome outcome) { showFieldToFix(outcome); };
}

void ContentEditor::showFieldToFix(EntrySaveRules::Outcome outcome)
{
    QWidget* field =
        outcome == EntrySaveRules::Outcome::GroupGone ? static_cast<QWidget*>(w.PopNew) : w.TFName;
    const auto inView = [this, field] {
        const QRect place = field->geometry();
        return field->isVisible() && !place.isEmpty() && w.Content()->rect().contains(place);
    };
    if (inView()) return;
    w.LeaveNarrowMode();
    if (!field->isVisible()) {
        // The Note Form has no such field.
        w.bbDetail->setChecked(true);
        DetailUpdate();
        LabelContentUpdate();
    }
    field->setFocus(Qt::OtherFocusReason);
}

void ContentEditor::focusLeft(Qt::FocusReason reason)
{
    // A menu, a message box or another window taking the focus is no leaving of the field.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::MenuBarFocusReason) {
        return;
    }
    if (!m_edited || !Pending()) return;
    // A click into a list or the search box: its press, which comes right after this, passes
    // the gate, which saves knowing the row pressed on.
    if (reason == Qt::MouseFocusReason && replacesEntry(QApplication::focusWidget())) return;
    // Locked: the store is closed. The change stays pending and is saved when the field is
    // left after the login.
    if (App::Instance().EntriesLocked()) return;
    Save();
    if (m_lastSave != SaveEnd::Saved && reason == Qt::MouseFocusReason) {
        // Not saved: the click that moved the focus must not change the selection. It is
        // delivered right after this; the flag lasts only until then.
        m_holdClick = true;
        QTimer::singleShot(0, this, [this] { m_holdClick = false; });
    }
}

std::array<QObject*, 5> ContentEditor::entryReplacingControls() const
{
    return {w.lbList, w.lbGroup, w.lbList->viewport(), w.lbGroup->viewport(), w.tfsearch};
}

bool ContentEditor::replacesEntry(const QObject* watched) const
{
    const auto controls = entryReplacingControls();
    return std::find(controls.begin(), controls.end(), watched) != controls.end();
}

namespace {

// Keys that only move the focus or are held for another key change nothing in a list.
bool changesNothing(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool ContentEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (!replacesEntry(watched)) {
        if (event->type() == QEvent::FocusOut) {
            focusLeft(static_cast<QFocusEvent*>(event)->reason());
        }
        return QObject::eventFilter(watched, event);
    }
    // A click or a key in a list or the search box can select, list or search anew, which
    // replaces the loaded entry: what was typed is saved first, or the event goes no further.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Drop:
        if (m_holdClick) {
            m_holdClick = false;
            return true;
        }
        if (!clickGoesOn(watched, *event)) return true;
        break;
    case QEvent::KeyPress:
        if (!changesNothing(*static_cast<QKeyEvent*>(event)) && !SavePending()) return true;
        break;
    case QEvent::InputMethod:
        // Text that an input method commits (compose keys, IBus) is typed like a key.
        if (!static_cast<QInputMethodEvent*>(event)->commitString().isEmpty() && !SavePending()) {
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
