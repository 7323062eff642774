#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "editing/EntrySaveRules.h"

// What the user sees of a save from any form. A refused save shows its message, a failed one
// the database error report with rollback; either way nothing is written and the form keeps
// its values. A saved entry is shown: the lists are refilled and the entry is selected by its
// rowid (which loads it into the content editor). EntryForm runs every form's save through
// here.
namespace SaveFlow {

// Runs before a save that did not go through is reported, so that the form can first bring the
// field the message is about into view.
using BeforeReport = std::function<void(EntrySaveRules::Outcome)>;

// True for a save that went through; otherwise the person is told why (`changedName` names
// the entry a change was for) and false.
bool Reported(const EntrySaveRules::Result& result, const QString& changedName,
              const BeforeReport& beforeReport);

// Shows the saved entry `rowid` in the lists; for a new entry, the group of `filedBy` (by the
// group list row it was picked from, else by its name) is chosen in the group list first.
void ShowSaved(qint64 rowid, const EntrySaveRules::EntryFields* filedBy = nullptr);

// Adds an entry and shows it. beforeShown runs once the entry is stored, before the lists show
// it; beforeReport before a save that did not go through is reported.
EntrySaveRules::Result New(const EntrySaveRules::EntryFields& fields,
                           const std::function<void()>& beforeShown = {},
                           const BeforeReport& beforeReport = {});

}  // namespace SaveFlow
