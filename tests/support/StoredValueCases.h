#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

// Rows read as "rowid|class|hex|class|hex|..." over ListTable's eight columns: the rows with
// one column (StoredEntry's order) of one row stored as `value` ("class|hex").
inline QStringList WithStored(QStringList rows, int row, int column, const QString& value)
{
    QStringList cells = rows[row].split(QLatin1Char('|'));
    const QStringList parts = value.split(QLatin1Char('|'));
    cells[1 + 2 * column] = parts[0];
    cells[2 + 2 * column] = parts[1];
    rows[row] = cells.join(QLatin1Char('|'));
    return rows;
}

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

// The three text encodings of an SQLite store, as cases, named without the dash.
inline std::string EncodingCaseName(const ::testing::TestParamInfo<const char*>& param)
{
    std::string name = param.param;
    name.erase(name.find('-'), 1);
    return name;
}
inline auto EncodingCases() { return ::testing::Values("UTF-8", "UTF-16le", "UTF-16be"); }
