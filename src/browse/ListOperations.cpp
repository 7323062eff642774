// The fills of the main window's two lists and the copy of the selected entry.
#include <QToolButton>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/EntryListRows.h"
#include "core/EntryQueries.h"
#include "core/GroupQueries.h"
#include "core/SecretText.h"
#include "editing/EntryWindow.h"
#include "mainwindow/WinMain.h"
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
    // Each row keeps its GroupTable rowid and the stored bytes of its name, so a deletion acts
    // on that row even when the name is NULL or not valid UTF-8.
    for (const EntryQueries::GroupRow& group : *groups) {
        ListBoxRow& row = rows.emplace_back();
        row.cells.Append(QByteArrayView(group.name));
        row.key = group.rowid;
    }
    main->lbGroup->SetRows(std::move(rows));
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
    auto fields = EntryQueries::ReadEntry(*DataDB, main->lbList->Key(selected));
    if (!fields) {
        DisplayDatabaseError(false);
        return false;
    }
    // The row is gone, or its rowid now holds another entry.
    if (fields->size() < 8 || fields->at(0) != main->lbList->Cell(selected, 0)) return false;
    QString* const targets[] = {&SelectName, &SelectGroupName, &SelectUsername, &SelectAccNum,
                                &SelectPw,   &SelectURL,       &SelectComment,  &SelectTemp};
    for (int i = 0; i < 8; ++i) (*targets[i]).swap((*fields)[i]);
    return true;
}

void App::WipeSelection()
{
    for (QString* field : {&SelectName, &SelectGroupName, &SelectUsername, &SelectAccNum, &SelectPw,
                           &SelectURL, &SelectComment, &SelectTemp}) {
        SecretText::Wipe(*field);
    }
}
