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

QString App::EntryGoneText()
{
    return QStringLiteral(
        "This entry is no longer in the store, so nothing was deleted. The list "
        "now shows the store as it is.");
}

// A deletion that found its row gone (or holding another name) deleted nothing: it says so,
// and the lists show the store as it now is.
bool App::finishDeletion(EntryQueries::Deletion outcome, const QString& goneMessage)
{
    switch (outcome) {
    case EntryQueries::Deletion::Failed:
        DisplayDatabaseError(true);
        return false;
    case EntryQueries::Deletion::Gone:
        DataDB->Rollback();
        platform::dialogs().MsgBox(goneMessage);
        return true;
    case EntryQueries::Deletion::Done:
        if (DataDB->Commit()) return true;
        DisplayDatabaseError(true);
        return false;
    }
    return false;
}

void App::DeleteListItem()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr || !main->SavePending()) return;
    const int selected =
        selectedRow(*main->lbList, QStringLiteral("Please select first the doc to be edited"));
    if (selected < 0) return;
    // The row is named by its rowid and its name as stored, so of two entries with one name
    // exactly this one goes, whatever the name's class or the store's text encoding.
    const auto outcome = EntryQueries::DeleteEntry(*DataDB, main->lbList->Key(selected),
                                                   main->EntryNameAt(selected));
    if (!finishDeletion(outcome, EntryGoneText())) {
        return;
    }
    UpdatelbList();
}

void App::DeleteGroupItem()
{
    WinMain* main = Windows::Live<WinMain>();
    // A deletion refills the lists: what was typed is saved first.
    if (main == nullptr || !main->SavePending()) return;
    const int selected =
        selectedRow(*main->lbGroup, QStringLiteral("Please select first the group to be edited"));
    if (selected < 0) return;
    const QString group = main->lbGroup->Cell(selected, 0);
    // The group as its row keeps it: its rowid and its name as stored.
    const EntryQueries::GroupRow listed = main->GroupRowAt(selected);
    const qint64 rowid = listed.rowid;
    // The confirmation names what the store holds under the group, not what the list shows.
    const auto names = EntryQueries::EntryNamesInGroup(*DataDB, rowid);
    if (!names) {
        DisplayDatabaseError(false);
        return;
    }
    // The program's own two groups, known by their place: a group that only shows alike is
    // deleted like any other.
    if (listed.fixed != EntryQueries::FixedGroup::None) {
        const QString& fixed = listed.fixed == EntryQueries::FixedGroup::AllGroups
                                   ? EntriesStore::AllGroups
                                   : EntriesStore::UnGroup;
        platform::dialogs().MsgBox(QLatin1Char('\'') + fixed +
                                   QStringLiteral("' cannot be deleted! \n"));
        return;
    }
    if (!main->ConfirmDelete(EntryQueries::GroupDeletionText(group, *names))) return;
    const auto outcome = EntryQueries::DeleteGroup(*DataDB, listed);
    if (!finishDeletion(outcome, QStringLiteral("This group is no longer in the store, so "
                                                "nothing was deleted. The lists now show the "
                                                "store as it is."))) {
        return;
    }
    UpdatelbList();
    UpdatelbGroup();
}
