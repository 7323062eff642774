#include "editing/SaveFlow.h"

#include "app/App.h"
#include "app/Windows.h"
#include "mainwindow/WinMain.h"
#include "platform/Platform.h"

namespace SaveFlow {

bool Reported(const EntrySaveRules::Result& result, const QString& changedName,
              const BeforeReport& beforeReport)
{
    if (result.Saved()) return true;
    if (beforeReport) beforeReport(result.outcome);
    App& app = App::Instance();
    if (result.outcome == EntrySaveRules::Outcome::DatabaseError) {
        app.DisplayDatabaseError(true);
    } else {
        platform::dialogs().MsgBox(result.Message(app.ItemName, changedName));
    }
    return false;
}

void ShowSaved(qint64 rowid, const std::optional<QString>& group)
{
    if (WinMain* main = Windows::Live<WinMain>()) main->ShowSavedEntry(rowid, group);
}

EntrySaveRules::Result New(const EntrySaveRules::EntryFields& fields,
                           const std::function<void()>& beforeShown,
                           const BeforeReport& beforeReport)
{
    auto result = EntrySaveRules::SaveNew(*App::Instance().DataDB, fields);
    if (!Reported(result, {}, beforeReport)) return result;
    if (beforeShown) beforeShown();
    ShowSaved(result.rowid, fields.group);
    return result;
}

}  // namespace SaveFlow
