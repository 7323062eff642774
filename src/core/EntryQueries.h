#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/PackedCells.h"
#include "core/SecretText.h"
#include "core/StoredValue.h"

class Database;

// Reads and deletions of entries and groups for the main window's lists. Every read is in
// database order; a failed read returns nullopt and leaves the store's error set for the
// report. Deletions are pending until the caller commits.
namespace EntryQueries {

// One entry as the entry list shows it: the rowid that identifies the row, and the eight
// cells Name, GroupName, Username, AccNum, Pw (or "******"), URL, Comment, Temp. A ninth
// cell (StoredNameCell) keeps, beside the Name cell, the name's class and stored bytes
// (StoredValue::WithPackedBeside) where the Name cell cannot stand for it alone: a NULL, a
// number, a BLOB, or any name of a store whose text is UTF-16.
struct EntryRow {
    qint64 rowid = -1;
    PackedCells cells;
};
inline constexpr int StoredNameCell = 8;
// The name as stored that an entry row's cells carry.
StoredValue StoredName(QByteArrayView nameCell, QByteArrayView storedNameCell);

inline const QString MaskedPassword = QStringLiteral("******");
inline const QString SearchPlaceholder = QStringLiteral("Search...");

// The two groups the program keeps in GroupTable for itself: "All Groups" stands for every
// entry, "UnGroup" files an entry with no group. Each is the first row holding that text as the
// seeding finds it (EntriesStore::SeedGroups); a list knows them by that place, never by the text
// a row shows, so any other row (a BLOB or another text that shows alike) is an ordinary group.
enum class FixedGroup : quint8 { None, AllGroups, UnGroup };

// One GroupTable row: its rowid and its name as stored (class and bytes: NULL, '' and bytes
// that are not UTF-8 each stay what they are); the group lists keep both, and a command names
// the group it acts on by them. `fixed` says whether the row is one of the program's own.
struct GroupRow {
    qint64 rowid = -1;
    StoredValue name;
    FixedGroup fixed = FixedGroup::None;
};

struct Filter {
    // The text names a group or is a search: its last copy is overwritten as it goes.
    ~Filter() { SecretText::Wipe(text); }
    enum class Kind { All, Group, Search } kind = Kind::All;
    QString text;    // the group name, or the search text
    int column = 0;  // search: the row of the column menu (see SearchColumn)
    // group: the group list's row, whose entries are those filed under its stored name
    std::optional<GroupRow> listed = std::nullopt;
};

// The filter of a chosen group: "All Groups" stands for every entry. A group chosen in the
// group list is named by its row, so a name stored as NULL or as bytes that are not UTF-8
// lists its entries too, and only the "All Groups" row lists every entry.
Filter GroupFilter(const QString& group);
Filter GroupFilter(const GroupRow& listed);

// The ListTable column searched by the row of the column menu; empty for a bad index.
QString SearchColumn(int row);
// "%text%" with %, _ and the escape character escaped, for LIKE ... ESCAPE '\'.
QString LikePattern(const QString& text);

std::optional<std::vector<EntryRow>> ReadEntries(Database& db, const Filter& filter,
                                                 bool showPasswords);
// The one entry of that rowid as a fill lists it; no row when it is gone.
std::optional<std::vector<EntryRow>> ReadEntry(Database& db, qint64 rowid, bool showPasswords);
std::optional<QStringList> ReadGroups(Database& db);
// Every GroupTable row, in database order, the program's own two marked.
std::optional<std::vector<GroupRow>> ReadGroupRows(Database& db);

// The rows the last insert, update or delete changed; nullopt when that could not be read.
std::optional<qint64> RowsChanged(Database& db);

// How a write finds the row it acts on: by its rowid and while it still holds the value it was
// read or listed with. Each condition takes its parameters as ?1 (the rowid) and ?2, ?3.
// ListTable row ?1 still named `name`:
QString EntryStillNamed(const StoredValue& name);
SqlParams EntryParams(qint64 rowid, const StoredValue& name);
// GroupTable row ?1 still holding the name the group list read:
QString GroupStillNamed(const GroupRow& group);
// A ListTable entry filed under that group (compared with the stored name, NULL included):
QString InListedGroup(const GroupRow& group);
SqlParams GroupParams(const GroupRow& group);
// The name GroupTable row ?first stores, while it still holds the name as listed (parameters
// ?first+1, ?first+2); NULL otherwise. Bind GroupParams(group) from ?first.
QString StoredGroupName(const GroupRow& group, int first);
// Whether GroupTable row ?first still holds the name as listed, with the same parameters.
QString GroupStillStored(const GroupRow& group, int first);
// Whether GroupTable still holds the group by its row and its name as listed; nullopt when the
// read failed (the store's error is set).
std::optional<bool> GroupStored(Database& db, const GroupRow& group);

// The names of the entries filed under the group of a GroupTable row (by the stored value,
// so a NULL or damaged group name is met too), in database order.
std::optional<QStringList> EntryNamesInGroup(Database& db, qint64 groupRowid);

// A deletion acts only on a row that still holds the name the list showed: the store may have
// been changed underneath (by another program), and a rowid may since name another row.
// The row is named by its rowid and its name as stored, which the list row carries.
enum class Deletion { Done, Gone, Failed };
Deletion DeleteEntry(Database& db, qint64 rowid, const StoredValue& name);
// Deletes the group row and the entries filed under its stored name, in one transaction that
// the caller commits (or rolls back unless Done).
Deletion DeleteGroup(Database& db, const GroupRow& group);

// The text the delete confirmation shows for a group, naming the entries that will go.
QString GroupDeletionText(const QString& group, const QStringList& entryNames);

}  // namespace EntryQueries
