// The roads around the editor's gate: the order of the filters that judge clicks and keys, a
// click that acts on the row it was pressed on after the gate saved, and a refused save that
// brings the hidden editor back.
#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <optional>

#include "editing/ContentEditor.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

namespace {

// The row a click was pressed on, by what it stands for: its rowid and its first cell as the
// store holds it. Positions do not last across a refill; these do.
struct PointedRow {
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
