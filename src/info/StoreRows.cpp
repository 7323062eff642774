/*
 * Runs one fixed SELECT per table and turns every row into a list of text cells through the shared
 * helper read. The mask is a literal in the SQL itself, spelled like Masked in the header, so the
 * two change together.
 */
#include "info/StoreRows.h"

#include "core/Database.h"

namespace StoreRows {
namespace {

std::optional<Rows> read(Database& db, const QString& sql)
{
    Rows rows;
    const bool ok = db.ForEachRow(sql, {}, [&rows](const RowView& row) {
        QStringList& cells = rows.emplace_back();
        for (int column = 0; column < row.Count(); ++column) cells << row.Text(column);
    });
    // Rows gathered before a failure are dropped: a caller gets all of them or nullopt, never a
    // part.
    if (!ok) return std::nullopt;
    return rows;
}

}  // namespace

std::optional<Rows> Settings(Database& storages)
{
    // The name is compared as the settings load compares it: exactly.
    return read(storages, QStringLiteral("SELECT Name, CASE WHEN Name = 'pwWin' THEN '******' "
                                         "ELSE Value END FROM Initial ORDER BY rowid"));
}

std::optional<Rows> Entries(Database& data)
{
    // The mask stands sixth of nine columns, under the sixth heading of lbList in WinStorages.
    return read(data, QStringLiteral("SELECT NuL, Name, GroupName, Username, AccNum, '******', "
                                     "URL, Comment, Temp FROM ListTable ORDER BY rowid"));
}

std::optional<Rows> Groups(Database& data)
{
    return read(data, QStringLiteral("SELECT NuG, GroupName FROM GroupTable ORDER BY rowid"));
}

}  // namespace StoreRows
