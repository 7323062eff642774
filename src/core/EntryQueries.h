#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/PackedCells.h"

class Database;

// Reads and deletions of entries and groups for the main window's lists. Every read is in
// database order; a failed read returns nullopt and leaves the store's error set for the
// report. Deletions are pending until the caller commits.
namespace EntryQueries {

// One entry as the entry list shows it: the rowid that identifies the row, and the eight
// cells Name, GroupName, Username, AccNum, Pw (or "******"), URL, Comment, Temp.
struct EntryRow {
    qint64 rowid = -1;
    PackedCells cells;
};

inline const QString MaskedPassword = QStringLiteral("******");
inline const QString SearchPlaceholder = QStringLiteral("Search...");

struct Filter {
    enum class Kind { All, Group, Search } kind = Kind::All;
    QString text;    // the group name, or the search text
    int column = 0;  // search: the row of the column menu (see SearchColumn)
};

// The filter of a chosen group: "All Groups" stands for every entry.
Filter GroupFilter(const QString& group);

// The ListTable column searched by the row of the column menu; empty for a bad index.
QString SearchColumn(int row);
// "%text%" with %, _ and the escape character escaped, for LIKE ... ESCAPE '\'.
QString LikePattern(const QString& text);

std::optional<std::vector<EntryRow>> ReadEntries(Database& db, const Filter& filter,
                                                 bool showPasswords);
std::optional<QStringList> ReadGroups(Database& db);

// The stored fields of one entry, in ListTable order; nullopt when the read failed, an empty
// list when the row no longer exists.
std::optional<QStringList> ReadEntry(Database& db, qint64 rowid);

// The names of the entries filed under a group, in database order.
std::optional<QStringList> EntryNamesInGroup(Database& db, const QString& group);

bool DeleteEntry(Database& db, qint64 rowid);
// Deletes the group's entries and its first group row together.
bool DeleteGroup(Database& db, const QString& group);

// The text the delete confirmation shows for a group, naming the entries that will go.
QString GroupDeletionText(const QString& group, const QStringList& entryNames);

}  // namespace EntryQueries
