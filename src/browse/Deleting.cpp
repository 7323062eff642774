// Deleting the selected entry, and the selected group with its entries.
#include "app/App.h"
#include "app/Windows.h"
#include "core/EntriesStore.h"
#include "core/EntryQueries.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"
#include "platform/Platform.h"

namespace {

// The selected row of a list; -1 when there is none, with the message when the list is empty.
int selectedRow(const ListBox& list, const QString& messageWhenEmpty)
{
    if (list.ListCount() == 0) {
        platform::dialogs().MsgBox(messageWhenEmpty);
        return -1;
    }
    return list.ListIndex();
}

}  // namespace

void App::DeleteListItem()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return;
    const int selected =
        selectedRow(*main->lbList, QStringLiteral("Please select first the doc to be edited"));
    if (selected < 0) return;
    // The row is named by its rowid, so of two entries with one name exactly this one goes.
    if (!EntryQueries::DeleteEntry(*DataDB, main->lbList->Key(selected)) || !DataDB->Commit()) {
        DisplayDatabaseError(true);
        return;
    }
    UpdatelbList();
}

void App::DeleteGroupItem()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return;
    const int selected =
        selectedRow(*main->lbGroup, QStringLiteral("Please select first the group to be edited"));
    if (selected < 0) return;
    const QString group = main->lbGroup->Cell(selected, 0);
    // The confirmation names what the store holds under the group, not what the list shows.
    const auto names = EntryQueries::EntryNamesInGroup(*DataDB, group);
    if (!names) {
        DisplayDatabaseError(false);
        return;
    }
    for (const QString& reserved : {EntriesStore::AllGroups, EntriesStore::UnGroup}) {
        if (group == reserved) {
            platform::dialogs().MsgBox(QLatin1Char('\'') + reserved +
                                       QStringLiteral("' cannot be deleted! \n"));
            return;
        }
    }
    if (!main->ConfirmDelete(EntryQueries::GroupDeletionText(group, *names))) return;
    if (!EntryQueries::DeleteGroup(*DataDB, group) || !DataDB->Commit()) {
        DisplayDatabaseError(true);
        return;
    }
    UpdatelbList();
    UpdatelbGroup();
}
