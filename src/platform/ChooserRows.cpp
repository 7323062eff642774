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

void Show(QComboBox& chooser, const StoredValue& group)
{
    for (int row = 0; row < chooser.count(); ++row) {
        const QVariant kept = chooser.itemData(row, ValueRole);
        if (kept.isValid() && StoredValue::Unpacked(kept.toByteArray()) == group) {
            chooser.setCurrentIndex(row);
            return;
        }
    }
    if (group.Text().isEmpty()) {
        chooser.setCurrentIndex(-1);
        return;
    }
    chooser.addItem(group.Text());
    const int own = chooser.count() - 1;
    chooser.setItemData(own, group.Packed(), ValueRole);
    chooser.setCurrentIndex(own);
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
        return;
    }
    if (!choice.key.isValid()) {
        // A row of its own: the value it kept, or its text.
        if (!choice.value.isNull()) return Show(chooser, StoredValue::Unpacked(choice.value));
        chooser.addItem(choice.text);
        chooser.setCurrentIndex(chooser.count() - 1);
        return;
    }
    for (int row = 0; row < chooser.count(); ++row) {
        if (chooser.itemData(row, KeyRole) == choice.key &&
            chooser.itemData(row, ValueRole).toByteArray() == choice.value) {
            chooser.setCurrentIndex(row);
            return;
        }
    }
    chooser.addItem(choice.text);
    const int own = chooser.count() - 1;
    chooser.setItemData(own, choice.key, KeyRole);
    chooser.setItemData(own, choice.value, ValueRole);
    chooser.setCurrentIndex(own);
}

}  // namespace ChooserRows
