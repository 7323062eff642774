#pragma once

#include <ostream>

// Group names as another tool may leave them in GroupTable, with what a save must store for
// an entry filed under them.
struct StoredGroup {
    const char* what;
    const char* sql;     // the GroupTable value, as an SQL literal
    const char* stored;  // "typeof|hex" of an entry filed under it
};

inline void PrintTo(const StoredGroup& group, std::ostream* out) { *out << group.what; }

inline const StoredGroup StoredGroups[] = {
    {"Null", "NULL", "null|"},
    {"Empty", "''", "text|"},
    {"Latin1", "CAST(X'436166E9' AS TEXT)", "text|436166E9"},
    {"Plain", "'Plain'", "text|506C61696E"},
};
