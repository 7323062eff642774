#pragma once

#include <QString>
#include <functional>

#include "editing/EntrySaveRules.h"

// The one road of a save from any form: the save rules, then what the user sees. A refused
// save shows its message, a failed one the database error report with rollback; either way
// nothing is written and the form keeps its values. A saved entry is shown: the lists are
// refilled and the entry is selected by its rowid (which loads it into the content editor).
namespace SaveFlow {

// Runs before a save that did not go through is reported, so that the form can first bring the
// field the message is about into view.
using BeforeReport = std::function<void(EntrySaveRules::Outcome)>;

// Adds an entry; afterwards the group list is refilled and the group the form chose (by its
// name) is selected. True when saved. outcome, when given, receives how the save ended.
bool New(const EntrySaveRules::EntryFields& fields, EntrySaveRules::Outcome* outcome = nullptr,
         const BeforeReport& beforeReport = {});

// Changes the entry of that rowid, which must still carry storedName. True when saved.
bool Edit(qint64 rowid, const StoredValue& storedName, const EntrySaveRules::EntryFields& fields,
          EntrySaveRules::Outcome* outcome = nullptr, const BeforeReport& beforeReport = {});

}  // namespace SaveFlow
