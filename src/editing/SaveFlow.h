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
// name) is selected. beforeShown runs once the entry is stored, before the lists show it;
// beforeReport before a save that did not go through is reported.
EntrySaveRules::Result New(const EntrySaveRules::EntryFields& fields,
                           const std::function<void()>& beforeShown = {},
                           const BeforeReport& beforeReport = {});

// Changes the entry as `loaded` read it: only what the person changed (EntrySaveRules::SaveEdit).
// A change that changed nothing writes nothing and shows the entry as stored.
EntrySaveRules::Result Edit(const StoredEntry& loaded, const EntrySaveRules::EntryFields& fields,
                            const BeforeReport& beforeReport = {});

}  // namespace SaveFlow
