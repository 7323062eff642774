#pragma once

#include <vector>

#include "core/EntryQueries.h"
#include "platform/ListBox.h"

// Rows of the entry list for entries read from the store: cell 0 the name, the seven hidden
// cells after it, the URL cell underlined, the rowid as the row's key.
std::vector<ListBoxRow> EntryListRows(std::vector<EntryQueries::EntryRow> entries);
