// The fills of the main window's two lists and the copy of the selected entry.
#include <QToolButton>

#include "browse/EntryListRows.h"
#include "app/App.h"
#include "core/EntryQueries.h"
#include "app/Windows.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

bool App::UpdatelbGroup()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return false;
    const auto groups = EntryQueries::ReadGroups(*DataDB);
    if (!groups) {
        DisplayDatabaseError(false);
        return false;
    }
    std::vector<ListBoxRow> rows;
    rows.reserve(static_cast<size_t>(groups->size()));
    for (const QString& group : *groups) rows.push_back({{group}});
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

void App::SelectList()
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return;
    const int selected = main->lbList->ListIndex();
    if (selected < 0) return;
    const auto fields = EntryQueries::ReadEntry(*DataDB, main->lbList->Key(selected));
    if (!fields) {
        DisplayDatabaseError(false);
        return;
    }
    if (fields->size() < 8) return;  // the row is no longer stored
    QString* const targets[] = {&SelectName, &SelectGroupName, &SelectUsername, &SelectAccNum,
                                &SelectPw,   &SelectURL,       &SelectComment,  &SelectTemp};
    for (int i = 0; i < 8; ++i) *targets[i] = fields->at(i);
}
