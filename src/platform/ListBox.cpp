/*
 * Shows rows of packed cells as a single-selection list and overwrites shown texts once they are
 * out of date. ListBox passes its row operations to ListBoxModel, whose data() makes the text of
 * cell 0 when a view first asks and keeps it by row number. A change follows a fixed order: alter
 * the row, retire its shown text with letGo(), tell the views, then wipe. Signalling before
 * letGo() would hand the views the old text again, and wiping before the signal would come while
 * they may still hold it.
 */
#include "platform/ListBox.h"

#include <QDrag>
#include <QFont>
#include <QMimeData>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>

#include "core/SecretText.h"
#include "core/ShownText.h"

namespace {

class FixedHeightDelegate final : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

}  // namespace

ListBoxModel::~ListBoxModel()
{
    letGo(std::nullopt);
    WipeLetGo();
}

int ListBoxModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: {
        // The cache is keyed by row number. That holds because rows are only added at the end or
        // replaced all together; inserting or removing one in the middle would have to renumber
        // the entries.
        auto shown = m_shown.find(index.row());
        // Only the head of a huge value: the view lays out whatever text it is given.
        if (shown == m_shown.end()) {
            shown = m_shown.insert(index.row(), ShownText::ElidedUtf8(row.cells.Bytes(0)));
        }
        return *shown;
    }
    case Qt::FontRole:
        // Bit 0 stands for cell 0, the only cell drawn. A row with bold = 2 has just cell 1 bold,
        // so it gets no font of its own here.
        if ((row.bold | row.underline) & 1u) {
            QFont font;
            font.setBold((row.bold & 1u) != 0);
            font.setUnderline((row.underline & 1u) != 0);
            return font;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                           : Qt::NoItemFlags;
}

void ListBoxModel::Clear() { Reset({}); }

void ListBoxModel::Append(ListBoxRow row)
{
    const int at = rowCount();
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

// Retired texts wait in m_letGo until endResetModel() has made the views drop what they took from
// the old rows; only then is wiping tried. Qt's selection model resets silently, so a lost
// selection brings no Change signal.
void ListBoxModel::Reset(std::vector<ListBoxRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    letGo(std::nullopt);
    endResetModel();
    WipeLetGo();
}

void ListBoxModel::letGo(std::optional<int> row)
{
    if (!row) {
        // Moved rather than copied, so that m_letGo takes over the cache's reference instead of
        // adding another to the same text.
        for (QString& shown : m_shown) m_letGo.Keep(std::move(shown));
        m_shown.clear();
    } else if (const auto shown = m_shown.find(*row); shown != m_shown.end()) {
        m_letGo.Keep(std::move(*shown));
        m_shown.erase(shown);
    }
}

qint64 ListBoxModel::Key(int row) const
{
    return valid(row, 0) ? m_rows[static_cast<size_t>(row)].key : -1;
}

// Columns have no upper limit here: a column past the row's last cell is left to PackedCells, and
// for the flags bit() gives 0 from column 32 on.
bool ListBoxModel::valid(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0;
}

QString ListBoxModel::Cell(int row, int column) const
{
    return valid(row, column) ? m_rows[static_cast<size_t>(row)].cells.At(column) : QString();
}

QByteArrayView ListBoxModel::CellBytes(int row, int column) const
{
    return valid(row, column) ? m_rows[static_cast<size_t>(row)].cells.Bytes(column)
                              : QByteArrayView();
}

void ListBoxModel::SetCell(int row, int column, const QString& text)
{
    if (!valid(row, column)) return;
    m_rows[static_cast<size_t>(row)].cells.Set(column, text);
    // The other cells are never shown, so there is no text to retire and no view to tell.
    if (column != 0) return;
    letGo(row);
    Q_EMIT dataChanged(index(row), index(row), {Qt::DisplayRole});
    WipeLetGo();
}

void ListBoxModel::SetCells(int row, PackedCells cells)
{
    if (!valid(row, 0)) return;
    m_rows[static_cast<size_t>(row)].cells = std::move(cells);
    letGo(row);
    Q_EMIT dataChanged(index(row), index(row), {Qt::DisplayRole});
    WipeLetGo();
}

// With bold = 5 (binary 101), columns 0 and 2 answer true and column 1 false. From column 32 on
// the mask is 0, so the answer is false and setFlag() changes nothing.
bool ListBoxModel::flag(int row, int column, quint32 ListBoxRow::*mask) const
{
    return valid(row, column) && (m_rows[static_cast<size_t>(row)].*mask & bit(column)) != 0;
}

void ListBoxModel::setFlag(int row, int column, quint32 ListBoxRow::*mask, bool on)
{
    if (!valid(row, column)) return;
    quint32& bits = m_rows[static_cast<size_t>(row)].*mask;
    bits = on ? (bits | bit(column)) : (bits & ~bit(column));
    if (column == 0) Q_EMIT dataChanged(index(row), index(row), {Qt::FontRole});
}

bool ListBoxModel::CellBold(int row, int column) const { return flag(row, column, &Row::bold); }

void ListBoxModel::SetCellBold(int row, int column, bool bold)
{
    setFlag(row, column, &Row::bold, bold);
}

bool ListBoxModel::CellUnderline(int row, int column) const
{
    return flag(row, column, &Row::underline);
}

void ListBoxModel::SetCellUnderline(int row, int column, bool underline)
{
    setFlag(row, column, &Row::underline, underline);
}

ListBox::ListBox(QWidget* parent) : QListView(parent), m_model(this)
{
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);  // keeps fills of many rows cheap
    // setModel() has to come first, as it creates the selection model connected here. Setting
    // another model later would bring a new selection model without this connection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListBox::Change);
    connect(this, &QAbstractItemView::doubleClicked, this, &ListBox::DoubleClick);
}

void ListBox::SetRowHeight(int pixels)
{
    QAbstractItemDelegate* old = itemDelegate();
    setItemDelegate(new FixedHeightDelegate(pixels, this));
    // The view does not own its delegate, so the replaced one is deleted here, after the new one
    // is in place, and only when it is this list's own child.
    if (old != nullptr && old->parent() == this) delete old;
}

void ListBox::DeleteAllRows()
{
    m_model.Clear();
    ForgetItemDelegate(*this);
    // Clear() has wiped once already, but the delegate or the style could still hold the last
    // drawn text then. Now that both have taken an empty item, a second pass can reach it.
    m_model.WipeLetGo();
}

void ListBox::ForgetItemDelegate(QAbstractItemView& view)
{
    QAbstractItemDelegate* delegate = view.itemDelegate();
    if (delegate == nullptr) return;
    // One row and column without data: the index is valid, yet yields no text. FixedHeightDelegate
    // passes sizeHint() on to its base class, so the empty item gets through there too.
    const QStandardItemModel empty(1, 1);
    delegate->sizeHint(QStyleOptionViewItem(), empty.index(0, 0));
    // The style keeps a copy of the last item it laid out for drawing: an empty one replaces it.
    QStyleOptionViewItem option;
    option.widget = &view;
    view.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
}

void ListBox::AddRow(const QString& cell0) { m_model.Append({{cell0}}); }

void ListBox::AddRow(ListBoxRow row) { m_model.Append(std::move(row)); }

void ListBox::SetRows(std::vector<ListBoxRow> rows) { m_model.Reset(std::move(rows)); }

int ListBox::ListIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::SetListIndex(int row)
{
    // Any row out of range, such as -1, means no selection. The current index stays where it was,
    // and startDrag() goes by that index, not by the selection.
    if (row < 0 || row >= ListCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex at = m_model.index(row);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

// Compares the full stored cell, not the shown text, which may be cut short.
int ListBox::RowOf(const QString& cell0) const
{
    for (int row = 0; row < ListCount(); ++row) {
        if (Cell(row, 0) == cell0) return row;
    }
    return -1;
}

int ListBox::RowOfKey(qint64 key) const
{
    for (int row = 0; row < ListCount(); ++row) {
        if (Key(row) == key) return row;
    }
    return -1;
}

void ListBox::SetDragRow(DragRowHandler handler)
{
    m_dragRow = std::move(handler);
    // Tests the member, since handler has been moved from by now. An empty handler turns dragging
    // off again.
    setDragEnabled(m_dragRow != nullptr);
    setDragDropMode(m_dragRow ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

// The handler gets the row number unchecked. When it returns false, whatever it had put in the
// item is freed with it.
std::unique_ptr<QMimeData> ListBox::DragItem(int row) const
{
    if (!m_dragRow) return nullptr;
    auto item = std::make_unique<QMimeData>();
    if (!m_dragRow(*item, row)) return nullptr;
    return item;
}

void ListBox::startDrag(Qt::DropActions /*supportedActions*/)
{
    auto item = DragItem(currentIndex().row());
    if (!item) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(item.release());
    // A copy only: whatever the target does, the row stays where it is.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
