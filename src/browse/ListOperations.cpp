// The fills of the main window's two lists and the copy of the selected entry.
#include <QToolButton>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/EntryListRows.h"
#include "core/EntryQueries.h"
#include "core/GroupQueries.h"
#include "core/SecretText.h"
#include "core/StoredEntry.h"
#include "editing/ContentEditor.h"
#include "editing/EntryWindow.h"
#include "mainwindow/WinMain.h"
#include "platform/ChooserRows.h"
#include "platform/ListBox.h"

bool App::UpdatelbGroup()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return false;
    const auto groups = EntryQueries::ReadGroupRows(*DataDB);
    if (!groups) {
        DisplayDatabaseError(false);
        return false;
    }
    // Each row keeps its group's rowid, so a command acts on the very group the user chose.
    std::vector<ListBoxRow> rows;
    rows.reserve(groups->size());
    // Each row keeps its GroupTable rowid and its name as stored (class and bytes), so a
    // command acts on that row and files under that very value even when the name is NULL, ''
    // or not valid UTF-8; the program's own two rows are marked where they stand.
    for (const EntryQueries::GroupRow& group : *groups) {
        rows.push_back({ChooserRows::GroupCells(group), group.rowid, 0, 0});
    }
    main->lbGroup->SetRows(std::move(rows));
    // The refill chose no group: a title that named only the group (no entry shown) must not
    // name one that may be gone.
    if (!main->Editor().Loaded().Loaded()) main->TitleByGroup();
    // Open entry windows and the editor offer the groups as they are now; a loaded entry
    // keeps its group.
    EntryWindow::GroupsChanged();
    main->PopNewUpdate();
    return true;
}

std::optional<std::vector<ListBoxRow>> WinMain::ReadEntryRows(const EntryQueries::Filter& filter)
{
    App& app = App::Instance();
    auto entries = EntryQueries::ReadEntries(*app.DataDB, filter, bbShow->isChecked());
    if (!entries) {
        app.DisplayDatabaseError(false);
        return std::nullopt;
    }
    return EntryListRows(std::move(*entries));
}

bool App::FillEntryList(const EntryQueries::Filter& filter)
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return false;
    // Read first: a failed read leaves the list as it was.
    auto rows = main->ReadEntryRows(filter);
    if (!rows) return false;
    main->lbList->SetRows(std::move(*rows));
    return true;
}

bool App::UpdatelbList()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return false;
    const auto group = main->SelectedGroup();
    return FillEntryList(group ? EntryQueries::GroupFilter(*group) : EntryQueries::Filter{});
}

bool App::UpdatelbListAll() { return FillEntryList({}); }

bool App::SelectList()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return false;
    const int selected = main->lbList->ListIndex();
    if (selected < 0) return false;
    // Emptied first, so a failed read never leaves the previous entry's values to be copied.
    WipeSelection();
    auto entry = StoredEntry::Read(*DataDB, main->lbList->Key(selected));
    if (!entry) {
        DisplayDatabaseError(false);
        return false;
    }
    // The row is gone, or its rowid now holds another entry.
    if (!entry->Loaded() || !(entry->Value(StoredEntry::Name) == main->EntryNameAt(selected))) {
        return false;
    }
    QString* const targets[] = {&SelectName, &SelectGroupName, &SelectUsername, &SelectAccNum,
                                &SelectPw,   &SelectURL,       &SelectComment,  &SelectTemp};
    for (int i = 0; i < StoredEntry::ColumnCount; ++i) *targets[i] = entry->Text(i);
    return true;
}

void App::WipeSelection()
{
    for (QString* field : {&SelectName, &SelectGroupName, &SelectUsername, &SelectAccNum, &SelectPw,
                           &SelectURL, &SelectComment, &SelectTemp}) {
        SecretText::Wipe(*field);
    }
}
