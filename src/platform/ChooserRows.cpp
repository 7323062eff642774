#include "platform/ChooserRows.h"

#include <QComboBox>

#include "platform/ListBox.h"

namespace ChooserRows {
namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int ValueRole = Qt::UserRole + 1;

}  // namespace

EntryQueries::GroupRow GroupRowOf(const ListBox& list, int row)
{
    return {list.Key(row), StoredValue::Unpacked(list.CellBytes(row, StoredValueCell))};
}

void Fill(QComboBox& chooser, const ListBox& list)
{
    chooser.clear();
    for (int row = 0; row < list.ListCount(); ++row) {
        chooser.addItem(list.Cell(row, 0));
        chooser.setItemData(row, list.Key(row), KeyRole);
        chooser.setItemData(row, list.CellBytes(row, StoredValueCell).toByteArray(), ValueRole);
    }
}

std::optional<EntryQueries::GroupRow> Chosen(const QComboBox& chooser)
{
    const int row = chooser.currentIndex();
    // No key: no row chosen (-1 has no data), or a row of its own.
    const QVariant key = chooser.itemData(row, KeyRole);
    if (!key.isValid()) return std::nullopt;
    return EntryQueries::GroupRow{
        key.toLongLong(), StoredValue::Unpacked(chooser.itemData(row, ValueRole).toByteArray())};
}

void Show(QComboBox& chooser, const QString& text)
{
    if (text.isEmpty()) {
        chooser.setCurrentIndex(-1);
        return;
    }
    int row = chooser.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0) {
        chooser.addItem(text);
        row = chooser.count() - 1;
    }
    chooser.setCurrentIndex(row);
}

}  // namespace ChooserRows
