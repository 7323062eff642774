#pragma once

#include <QString>

class ListBox;
class QComboBox;

// A pop-up chooser that offers the rows of a list box (the group choosers of the entry forms
// and of the export window).
namespace ChooserRows {

// The list's first cells, in order, in place of the chooser's rows; none chosen.
void Fill(QComboBox& chooser, const ListBox& list);

// Shows text as the chooser's choice: its row when offered, else a row of its own after the
// others (a value the list lacks stays what it is); no row for the empty text.
void Show(QComboBox& chooser, const QString& text);

}  // namespace ChooserRows
