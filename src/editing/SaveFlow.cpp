/*
 * Carries the result of a save to the user. New saves, lets Reported show a refusal or failure,
 * and only after success calls beforeShown and has the main window show the entry. The result is
 * returned either way, so the caller can still act on the outcome.
 */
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
    // Runs ahead of the message and the rollback, so after a DatabaseError the transaction is
    // still open here.
    if (beforeReport) beforeReport(result.outcome);
    App& app = App::Instance();
    if (result.outcome == EntrySaveRules::Outcome::DatabaseError) {
        app.DisplayDatabaseError(true);
    } else {
        platform::dialogs().MsgBox(result.Message(app.ItemName, changedName));
    }
    return false;
}

void ShowSaved(qint64 rowid, const EntrySaveRules::EntryFields* filedBy)
{
    WinMain* main = Windows::Live<WinMain>();
    if (main == nullptr) return;
    if (filedBy == nullptr) return main->ShowSavedEntry(rowid);
    main->ShowSavedEntry(rowid, filedBy->group, filedBy->groupRow);
}

EntrySaveRules::Result New(const EntrySaveRules::EntryFields& fields,
                           const std::function<void()>& beforeShown,
                           const BeforeReport& beforeReport)
{
    auto result = EntrySaveRules::SaveNew(*App::Instance().DataDB, fields);
    if (!Reported(result, {}, beforeReport)) return result;
    if (beforeShown) beforeShown();
    ShowSaved(result.rowid, &fields);
    return result;
}

}  // namespace SaveFlow
