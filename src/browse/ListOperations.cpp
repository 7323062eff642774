// The fills of the main window's two lists and the copy of the selected entry.
#include <QToolButton>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/EntryListRows.h"
#include "core/EntryQueries.h"
#include "core/GroupQueries.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

bool App::UpdatelbGroup()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return false;
    const auto groups = GroupQueries::ReadGroupRows(*DataDB);
    if (!groups) {
        DisplayDatabaseError(false);
        return false;
    }
    // Each row keeps its group's rowid, so a command acts on the very group the user chose.
    std::vector<ListBoxRow> rows;
    rows.reserve(groups->size());
    for (const GroupQueries::GroupRow& group : *groups) rows.push_back({{group.name}, group.rowid});
    main->lbGroup->SetRows(std::move(rows));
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
    const int selected = main->lbGroup->ListIndex();
    return FillEntryList(selected < 0
                             ? EntryQueries::Filter{}
                             : EntryQueries::GroupFilter(main->lbGroup->Cell(selected, 0)));
}

bool App::UpdatelbListAll() { return FillEntryList({}); }

bool App::SelectList()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return false;
    const int selected = main->lbList->ListIndex();
    if (selected < 0) return false;
    const auto fields = EntryQueries::ReadEntry(*DataDB, main->lbList->Key(selected));
    if (!fields) {
        DisplayDatabaseError(false);
        return false;
    }
    if (fields->size() < 8) return false;  // the row is no longer stored
    QString* const targets[] = {&SelectName, &SelectGroupName, &SelectUsername, &SelectAccNum,
                                &SelectPw,   &SelectURL,       &SelectComment,  &SelectTemp};
    for (int i = 0; i < 8; ++i) *targets[i] = fields->at(i);
    return true;
}
