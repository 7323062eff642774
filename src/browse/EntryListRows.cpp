/*
 * Moves each entry's cells into a list row, in the order given, instead of copying them.
 */
#include "browse/EntryListRows.h"

std::vector<ListBoxRow> EntryListRows(std::vector<EntryQueries::EntryRow> entries)
{
    // A mask with one bit per cell, not an index: bit 5 is cell 5.
    constexpr quint32 UrlCell = 1u << 5;
    std::vector<ListBoxRow> rows;
    rows.reserve(entries.size());
    for (auto& entry : entries) rows.push_back({std::move(entry.cells), entry.rowid, 0, UrlCell});
    return rows;
}
