#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/EntryQueries.h"

class Database;

// Creating and renaming groups: the name rules and the writes. Names are compared trimmed with
// trimmed and with plain (case-sensitive) equality, as the lists file entries under a group.
namespace GroupQueries {

// One row of GroupTable: the rowid that identifies it, its name as stored, and whether it is one
// of the program's own two (EntryQueries::FixedGroup), known by its place.
struct GroupRow {
    qint64 rowid = -1;
    QString name;
    bool fixed = false;
};

// Every group in database order; nullopt when the read failed (the store's error is set).
std::optional<std::vector<GroupRow>> ReadGroupRows(Database& db);

// The names of a comma-separated input, each trimmed, in the order typed; empty names (two
// commas in a row, a comma at either end) are dropped.
QStringList SplitNames(const QString& typed);

// Which check refused a name, and the message that says so.
struct Refusal {
    enum class Kind { Blank, Repeated, Exists, Unchangeable, Gone } kind;
    QString message;
};

// The refusal of new group names against the groups already stored, or nullopt when every
// name may be created. Checked in this order: no name at all; a name typed twice (the first
// repeat is named); a name already stored or reserved for a pseudo-group (the one matching
// the topmost stored group is named).
std::optional<Refusal> CheckNewNames(const QStringList& names,
                                     const std::vector<GroupRow>& existing);

// The refusal of a new name for the stored group `group`, or nullopt when it may be renamed.
// A pseudo-group (by its place, not its text) keeps its name; the new name is checked like a new
// group's, the group's own row aside.
std::optional<Refusal> CheckRename(const GroupRow& group, const QString& typed,
                                   const std::vector<GroupRow>& existing);

// The outcome of a create or a rename. On Refused nothing was written. On ReadFailed and
// WriteFailed the store's error is set; after WriteFailed the caller reports it with a
// rollback, so nothing of the attempt stays pending.
struct Outcome {
    enum class Kind { Done, Refused, ReadFailed, WriteFailed } kind = Kind::Done;
    std::optional<Refusal> refusal;
};

// Creates the groups of a comma-separated input, after the two pseudo-groups when the store
// lacks them, and commits: all or nothing.
Outcome CreateGroups(Database& db, const QString& typed);

// Gives the group chosen earlier (its rowid and its name as the group list held it) the trimmed
// new name and moves its entries along (those filed under its stored name, whatever bytes it
// holds), and commits: all or nothing. Refused with Kind::Gone when the group's row is no
// longer stored under that name.
Outcome RenameGroup(Database& db, const EntryQueries::GroupRow& chosen, const QString& typed);

}  // namespace GroupQueries
