#pragma once

#include <QString>
#include <optional>

#include "core/EntryQueries.h"

class ListBox;
class QComboBox;

// A pop-up chooser that offers the rows of a list box (the group choosers of the entry forms
// and of the export window).
namespace ChooserRows {

// The cell of a group list row that keeps the group's name as stored (StoredValue::Packed).
inline constexpr int StoredValueCell = 1;

// The list row as a group: its key and the stored name it keeps.
EntryQueries::GroupRow GroupRowOf(const ListBox& list, int row);

// The list's first cells, in order, in place of the chooser's rows; none chosen. Each row keeps
// the list row's key and stored value, so a group is chosen as the store holds it.
void Fill(QComboBox& chooser, const ListBox& list);

// The list row the chooser's current row was filled from; nullopt for a row of its own (Show)
// or none.
std::optional<EntryQueries::GroupRow> Chosen(const QComboBox& chooser);

// Shows text as the chooser's choice: its row when offered, else a row of its own after the
// others (a value the list lacks stays what it is); no row for the empty text.
void Show(QComboBox& chooser, const QString& text);

}  // namespace ChooserRows
