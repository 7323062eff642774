#include "platform/ChooserRows.h"

#include <QComboBox>

#include "core/SecretText.h"
#include "platform/ListBox.h"

namespace ChooserRows {
namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int ValueRole = Qt::UserRole + 1;
constexpr int FixedRole = Qt::UserRole + 2;

EntryQueries::FixedGroup fixedOf(QByteArrayView cell)
{
    const int fixed = cell.isEmpty() ? 0 : static_cast<unsigned char>(cell.front());
    return fixed > static_cast<int>(EntryQueries::FixedGroup::UnGroup)
               ? EntryQueries::FixedGroup::None
               : static_cast<EntryQueries::FixedGroup>(fixed);
}

}  // namespace

PackedCells GroupCells(const EntryQueries::GroupRow& group)
{
    QByteArray packed = group.name.Packed();
    const char fixed = static_cast<char>(group.fixed);
    PackedCells cells;
    cells.Reserve(group.name.bytes().size() + packed.size() + 1, 3);
    cells.Append(QByteArrayView(group.name.bytes()));
    cells.Append(QByteArrayView(packed));
    cells.Append(group.fixed == EntryQueries::FixedGroup::None ? QByteArrayView()
                                                               : QByteArrayView(&fixed, 1));
    SecretText::Wipe(packed);
    return cells;
}

EntryQueries::GroupRow GroupRowOf(const ListBox& list, int row)
{
    return {list.Key(row), StoredValue::Unpacked(list.CellBytes(row, StoredValueCell)),
            fixedOf(list.CellBytes(row, FixedCell))};
}

void Fill(QComboBox& chooser, const ListBox& list)
{
    chooser.clear();
    for (int row = 0; row < list.ListCount(); ++row) {
        chooser.addItem(list.Cell(row, 0));
        chooser.setItemData(row, list.Key(row), KeyRole);
        chooser.setItemData(row, list.CellBytes(row, StoredValueCell).toByteArray(), ValueRole);
        chooser.setItemData(row, static_cast<int>(fixedOf(list.CellBytes(row, FixedCell))),
                            FixedRole);
    }
}

std::optional<EntryQueries::GroupRow> Chosen(const QComboBox& chooser)
{
    const int row = chooser.currentIndex();
    // No key: no row chosen (-1 has no data), or a row of its own.
    const QVariant key = chooser.itemData(row, KeyRole);
    if (!key.isValid()) return std::nullopt;
    // A row of its own is never one of the program's own groups (no mark: 0).
    return EntryQueries::GroupRow{
        key.toLongLong(), StoredValue::Unpacked(chooser.itemData(row, ValueRole).toByteArray()),
        static_cast<EntryQueries::FixedGroup>(chooser.itemData(row, FixedRole).toInt())};
}

namespace {

// Adds a row of its own after the list's rows, keeping what it stands for, and chooses it.
void showOwnRow(QComboBox& chooser, const QString& text, const QVariant& key,
                const QByteArray& value)
{
    chooser.addItem(text);
    const int own = chooser.count() - 1;
    if (key.isValid()) chooser.setItemData(own, key, KeyRole);
    chooser.setItemData(own, value, ValueRole);
    chooser.setCurrentIndex(own);
}

// The first row that keeps the value (packed) and, given one, the key; -1 for none.
int rowKeeping(const QComboBox& chooser, const QByteArray& value, const QVariant& key = {})
{
    for (int row = 0; row < chooser.count(); ++row) {
        if (chooser.itemData(row, ValueRole).toByteArray() == value &&
            (!key.isValid() || chooser.itemData(row, KeyRole) == key)) {
            return row;
        }
    }
    return -1;
}

}  // namespace

void Show(QComboBox& chooser, const StoredValue& group)
{
    // Packed, a value is its class and bytes: rows that only show alike differ.
    QByteArray packed = group.Packed();
    if (const int row = rowKeeping(chooser, packed); row >= 0) {
        chooser.setCurrentIndex(row);
    } else if (group.Text().isEmpty()) {
        chooser.setCurrentIndex(-1);
    } else {
        showOwnRow(chooser, group.Text(), {}, packed);
    }
    SecretText::Wipe(packed);
}

Choice Current(const QComboBox& chooser)
{
    const int row = chooser.currentIndex();
    if (row < 0) return {};
    return {row, chooser.itemData(row, KeyRole), chooser.itemData(row, ValueRole).toByteArray(),
            chooser.itemText(row)};
}

void Restore(QComboBox& chooser, const Choice& choice)
{
    if (choice.index < 0) {
        chooser.setCurrentIndex(-1);
    } else if (!choice.key.isValid()) {
        // A row of its own: the value it kept.
        Show(chooser, StoredValue::Unpacked(choice.value));
    } else if (const int row = rowKeeping(chooser, choice.value, choice.key); row >= 0) {
        chooser.setCurrentIndex(row);
    } else {
        showOwnRow(chooser, choice.text, choice.key, choice.value);
    }
}

}  // namespace ChooserRows
