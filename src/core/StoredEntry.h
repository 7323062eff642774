#pragma once

#include <QString>
#include <array>
#include <optional>

#include "core/StoredValue.h"

class Database;

// One ListTable row as a form loaded it: its rowid and each of its eight columns as the store
// holds it (storage class and bytes). A form shows the values' texts; a save compares what the
// form then holds with these texts, writes only the columns the person changed, and checks
// that each of those still holds its value here. A column left alone is never written, so a
// NULL, a BLOB or bytes that are not UTF-8 survive any edit of the other columns.
class StoredEntry {
public:
    // The columns in the order of the entry forms and of ListTable.
    enum Column { Name, Group, Username, AccNum, Password, Url, Comment, Note };
    static constexpr int ColumnCount = 8;
    // The ListTable column's name.
    static QString ColumnName(int column);

    StoredEntry() = default;
    StoredEntry(const StoredEntry&) = default;
    StoredEntry& operator=(const StoredEntry&) = default;
    StoredEntry(StoredEntry&&) = default;
    StoredEntry& operator=(StoredEntry&&) = default;
    ~StoredEntry() { Forget(); }

    // The row this was read from; -1 for none (no entry loaded, or the row is gone).
    qint64 rowid() const { return m_rowid; }
    bool Loaded() const { return m_rowid >= 0; }
    const StoredValue& Value(int column) const { return m_values[static_cast<size_t>(column)]; }
    // The text a form shows for the column: UTF-8 decoded, NULL as empty.
    QString Text(int column) const { return Value(column).Text(); }

    // The row `rowid` as stored. nullopt: the read failed (the store's error is set); an
    // entry that is not Loaded(): no such row.
    static std::optional<StoredEntry> Read(Database& db, qint64 rowid);

    // Takes one column's value from another read of the same row.
    void Adopt(int column, const StoredEntry& from)
    {
        m_values[static_cast<size_t>(column)] = from.Value(column);
    }

    // Overwrites the values' bytes where this is their only copy, and lets the row go.
    void Forget();

private:
    qint64 m_rowid = -1;
    std::array<StoredValue, ColumnCount> m_values;
};
