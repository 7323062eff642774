// The main window shows an entry a form saved: its group chosen when it is new, its row
// rewritten where it stands when it stays listed, and it selected (which loads it).
#include <vector>

#include "app/App.h"
#include "browse/EntryListRows.h"
#include "core/EntryQueries.h"
#include "core/StoredEntry.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

void WinMain::ShowSavedEntry(qint64 rowid, const std::optional<QString>& group,
                             const std::optional<EntryQueries::GroupRow>& groupRow)
{
    App& app = App::Instance();
    if (group) {
        app.UpdatelbGroup();
        // By the row the form had (a group that only shows alike is another), else by name.
        int row = groupRow           ? lbGroup->RowOfKey(groupRow->rowid)
                  : group->isEmpty() ? -1
                                     : lbGroup->RowOf(*group);
        if (groupRow && row >= 0 && !(GroupRowAt(row).name == groupRow->name)) row = -1;
        // Choosing the group lists its entries; with none chosen every entry is listed.
        lbGroup->SetListIndex(row);
        if (row < 0) app.UpdatelbList();
        LabelRightUpdate();
    } else if (refreshListedRow(rowid)) {
        return;
    } else {
        app.UpdatelbList();
    }
    lbList->SetListIndex(lbList->RowOfKey(rowid));
}

// A changed entry that stays in the listed group keeps its place in database order, so its
// row is rewritten where it stands instead of refilling the whole list: what the list then
// shows is what a refill would show. False when a refill is needed: no group is chosen (the
// list then shows every entry), the entry left the group, or it is not listed.
bool WinMain::refreshListedRow(qint64 rowid)
{
    const int group = lbGroup->ListIndex();
    const int row = lbList->RowOfKey(rowid);
    if (group < 0 || row < 0) return false;
    const auto entry = StoredEntry::Read(*App::Instance().DataDB, rowid);
    if (!entry || !entry->Loaded()) return false;
    // "All Groups" (by its place) lists every entry; another group, those filed under it.
    const EntryQueries::GroupRow listed = GroupRowAt(group);
    if (listed.fixed != EntryQueries::FixedGroup::AllGroups &&
        !(entry->Value(StoredEntry::Group) == listed.name)) {
        return false;
    }
    // The row exactly as a fill makes it, from the row as stored: the name's stored form too,
    // so Copy and Delete find the entry by it. A failed read refills (and reports).
    auto one = EntryQueries::ReadEntry(*App::Instance().DataDB, rowid, bbShow->isChecked());
    if (!one || one->empty()) return false;
    ListBoxRow filled = std::move(EntryListRows(std::move(*one)).front());
    lbList->Model().SetCells(row, std::move(filled.cells));
    // Selected again: the editor loads the entry as saved.
    if (lbList->ListIndex() == row) {
        lbList_Change();
    } else {
        lbList->SetListIndex(row);
    }
    return true;
}
