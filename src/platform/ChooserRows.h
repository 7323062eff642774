#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/EntryQueries.h"

class ListBox;
class QComboBox;

// A pop-up chooser that offers the rows of a list box (the group choosers of the entry forms
// and of the export window).
namespace ChooserRows {

// The cell of a group list row that keeps the group's name as stored (StoredValue::Packed).
inline constexpr int StoredValueCell = 1;
// The cell that marks the program's own groups by their place: one byte, the FixedGroup
// (empty for an ordinary group).
inline constexpr int FixedCell = 2;

// The cells of a group list row for the group.
PackedCells GroupCells(const EntryQueries::GroupRow& group);
// The list row as a group: its key, the stored name it keeps and whether it is one of the
// program's own.
EntryQueries::GroupRow GroupRowOf(const ListBox& list, int row);

// The list's first cells, in order, in place of the chooser's rows; none chosen. Each row keeps
// the list row's key, stored value and mark, so a group is chosen as the store holds it and the
// program's own rows are known by their place.
void Fill(QComboBox& chooser, const ListBox& list);

// The list row the chooser's current row was filled from; nullopt for a row of its own (Show)
// or none.
std::optional<EntryQueries::GroupRow> Chosen(const QComboBox& chooser);

// Shows a group as stored as the chooser's choice: the first row that keeps that very value
// (class and bytes; rows that only show alike are other groups), else a row of its own after
// the others that keeps it (a value the list lacks stays what it is); no row for a NULL or ''
// the list lacks.
void Show(QComboBox& chooser, const StoredValue& group);

// What the chooser shows, kept across a refill of its rows (Fill).
struct Choice {
    int index = -1;
    QVariant key;
    QByteArray value;
    QString text;
};
Choice Current(const QComboBox& chooser);
// Shows the kept choice again: the same list row (its key and its value) when it is still
// offered; else a row of its own that keeps the key and value, so that a save names the group
// the person picked and finds it gone, never another group that shows alike.
void Restore(QComboBox& chooser, const Choice& choice);

}  // namespace ChooserRows
