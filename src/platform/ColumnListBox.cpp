/*
 * A flat table model holds the rows as string lists, and a tree view stripped of its tree features
 * shows them. New rows go through the view to the model, whose reset makes the view read
 * everything again.
 */
#include "platform/ColumnListBox.h"

#include <QHeaderView>

ColumnListModel::ColumnListModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings))
{
}

int ColumnListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children; a row count here would give the tree
    // view nested rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ColumnListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant ColumnListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return Cell(index.row(), index.column());
}

QVariant ColumnListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return m_headings.value(section);
}

Qt::ItemFlags ColumnListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ColumnListModel::SetRows(std::vector<QStringList> rows)
{
    // The swap has to sit between these two calls, since views drop their old indexes and
    // selection on the reset.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString ColumnListModel::Cell(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return {};
    // A row shorter than the headings gives an empty string for its lacking columns.
    return m_rows[static_cast<size_t>(row)].value(column);
}

ColumnListBox::ColumnListBox(QStringList headings, int firstColumnWidth, QWidget* parent)
    : QTreeView(parent), m_model(std::move(headings))
{
    // The header has sections only once the model is set, and the calls for column 0 below need
    // one.
    setModel(&m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setSortingEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView* top = header();
    top->setSectionsMovable(false);
    top->setStretchLastSection(false);
    top->setSectionResizeMode(QHeaderView::Stretch);
    // This follows the call for all sections, which would otherwise make column 0 stretch too.
    top->setSectionResizeMode(0, QHeaderView::Fixed);
    top->resizeSection(0, firstColumnWidth);
}

void ColumnListBox::SetRows(std::vector<QStringList> rows) { m_model.SetRows(std::move(rows)); }
