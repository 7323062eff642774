#include "platform/ChooserRows.h"

#include <QComboBox>

#include "platform/ListBox.h"

namespace ChooserRows {

void Fill(QComboBox& chooser, const ListBox& list)
{
    chooser.clear();
    for (int row = 0; row < list.ListCount(); ++row) chooser.addItem(list.Cell(row, 0));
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
