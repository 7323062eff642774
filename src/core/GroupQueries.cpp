/*
 * Checks typed group names against the rows of GroupTable and writes them when no rule refuses.
 * Creating and renaming both read the groups first, run the checks on that snapshot, then execute
 * statements that stay pending until a single commit at the end. A rename works with two forms of
 * a row: the text form serves comparisons and messages, while the stored form from EntryQueries
 * finds the row in SQL.
 */
#include "core/GroupQueries.h"

#include <algorithm>

#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/EntryQueries.h"
#include "core/ShownText.h"

namespace GroupQueries {
namespace {

bool isReserved(const QString& trimmedName)
{
    return trimmedName == EntriesStore::AllGroups || trimmedName == EntriesStore::UnGroup;
}

Refusal exists(const QString& name)
{
    return {Refusal::Kind::Exists, QStringLiteral("The group name '") + ShownText::Elided(name) +
                                       QStringLiteral("' already exists")};
}

Outcome refused(Refusal refusal) { return {Outcome::Kind::Refused, std::move(refusal)}; }

std::optional<GroupRow> findRow(const std::vector<GroupRow>& rows, qint64 rowid)
{
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [rowid](const GroupRow& row) { return row.rowid == rowid; });
    if (it == rows.end()) return std::nullopt;
    return *it;
}

}  // namespace

std::optional<std::vector<GroupRow>> ReadGroupRows(Database& db)
{
    const auto stored = EntryQueries::ReadGroupRows(db);
    if (!stored) return std::nullopt;
    std::vector<GroupRow> rows;
    rows.reserve(stored->size());
    for (const EntryQueries::GroupRow& row : *stored) {
        // Both fixed kinds become one flag, because the checks treat them alike.
        rows.push_back({row.rowid, row.name.Text(), row.fixed != EntryQueries::FixedGroup::None});
    }
    return rows;
}

QStringList SplitNames(const QString& typed)
{
    QStringList names;
    // The input " a, ,b," gives "a" and "b"; commas alone give an empty list, which CheckNewNames
    // refuses as blank.
    for (const QString& typedName : typed.split(QLatin1Char(','))) {
        const QString name = typedName.trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names;
}

std::optional<Refusal> CheckNewNames(const QStringList& names,
                                     const std::vector<GroupRow>& existing)
{
    if (names.isEmpty()) {
        return Refusal{Refusal::Kind::Blank, QStringLiteral("Group name field cannot be blank")};
    }
    // Each name is looked up among those before it: for "a, b, a" the repeat is found at k = 2,
    // within the first two names.
    for (qsizetype k = 1; k < names.size(); ++k) {
        if (names.first(k).contains(names[k])) {
            return Refusal{Refusal::Kind::Repeated, exists(names[k]).message};
        }
    }
    // The stored rows form the outer loop, which decides the name reported: with a stored above b,
    // typing "b, a" is refused over a.
    for (const GroupRow& row : existing) {
        const QString stored = row.name.trimmed();
        for (const QString& name : names) {
            if (name == stored) return exists(name);
        }
    }
    // Reserved even before the first group has seeded them.
    for (const QString& name : names) {
        if (isReserved(name)) return exists(name);
    }
    return std::nullopt;
}

std::optional<Refusal> CheckRename(const GroupRow& group, const QString& typed,
                                   const std::vector<GroupRow>& existing)
{
    const QString old = group.name.trimmed();
    // Tested before the typed text is looked at, so a blank name for a fixed group also gets this
    // message.
    if (group.fixed) {
        return Refusal{Refusal::Kind::Unchangeable,
                       QStringLiteral("Sorry '") + ShownText::Elided(old) +
                           QStringLiteral("' name could not be edited!")};
    }
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        return Refusal{Refusal::Kind::Blank, QStringLiteral("Sorry 'Group Name' cannot be empty!")};
    }
    if (isReserved(name)) return exists(name);
    for (const GroupRow& row : existing) {
        // The group's own row is skipped by rowid, so a name stored as "x " can be changed to "x".
        if (row.rowid != group.rowid && row.name.trimmed() == name) return exists(name);
    }
    return std::nullopt;
}

Outcome CreateGroups(Database& db, const QString& typed)
{
    const QStringList names = SplitNames(typed);
    const auto existing = ReadGroupRows(db);
    if (!existing) return {Outcome::Kind::ReadFailed, std::nullopt};
    // Refusals come before the seeding, so a refused input leaves nothing pending.
    if (auto refusal = CheckNewNames(names, *existing)) return refused(std::move(*refusal));

    bool written = EntriesStore::SeedGroups(db);
    DatabaseRecord record;
    record.Column(QStringLiteral("NuG"), QStringLiteral("1"));
    for (const QString& name : names) {
        if (!written) break;
        record.Column(QStringLiteral("GroupName"), name);
        written = db.InsertRecord(QStringLiteral("GroupTable"), record);
    }
    // The first failed step ends the loop and skips the commit; inserts that already succeeded
    // stay pending for the caller's rollback.
    if (!written || !db.Commit()) return {Outcome::Kind::WriteFailed, std::nullopt};
    return {};
}

Outcome RenameGroup(Database& db, const EntryQueries::GroupRow& chosen, const QString& typed)
{
    const auto gone = [&chosen] {
        return refused({Refusal::Kind::Gone, QStringLiteral("The group '") +
                                                 ShownText::Elided(chosen.name.Text()) +
                                                 QStringLiteral("' no longer exists")});
    };
    const auto existing = ReadGroupRows(db);
    if (!existing) return {Outcome::Kind::ReadFailed, std::nullopt};
    const auto stored = findRow(*existing, chosen.rowid);
    // This compares only the text shown. A row whose stored value differs but shows alike passes
    // here and is caught by the row count after the updates.
    if (!stored || stored->name != chosen.name.Text()) return gone();
    // Saved under the name it shows, the group keeps the name as stored: written back as text,
    // bytes that are not UTF-8 would change in the group and in every entry filed under it.
    if (typed == stored->name) return {};
    // The check uses the row just read, so its fixed flag is current and not the one from when the
    // list was filled.
    if (auto refusal = CheckRename(*stored, typed, *existing)) return refused(std::move(*refusal));

    // The entries first, while the group's row still holds the name they are filed under; both
    // statements find the row by its rowid and the name as the list held it, so a name stored
    // as NULL or as bytes that are not UTF-8 is met as well. Nothing is kept unless the row
    // itself was renamed.
    const SqlParams params = EntryQueries::GroupParams(chosen) << typed.trimmed();
    // GroupParams fills ?1 to ?3, which the two conditions use, so the new name appended after
    // them is ?4 in both statements.
    if (!db.SQLExecute(QStringLiteral("UPDATE ListTable SET GroupName=?4 WHERE ") +
                           EntryQueries::InListedGroup(chosen),
                       params) ||
        !db.SQLExecute(QStringLiteral("UPDATE GroupTable SET GroupName=?4 WHERE ") +
                           EntryQueries::GroupStillNamed(chosen),
                       params)) {
        return {Outcome::Kind::WriteFailed, std::nullopt};
    }
    // The count belongs to the last statement, so it must be read directly after the GroupTable
    // update. The number of entries moved is not checked, since a group may have none.
    const std::optional<qint64> renamed = EntryQueries::RowsChanged(db);
    if (!renamed) return {Outcome::Kind::WriteFailed, std::nullopt};
    // Zero rows means the group no longer matched when the update ran. The rollback happens here
    // because the caller receives Refused, which promises that nothing was written, and the
    // entries update may still be pending.
    if (*renamed != 1) {
        db.Rollback();
        return gone();
    }
    if (!db.Commit()) return {Outcome::Kind::WriteFailed, std::nullopt};
    return {};
}

}  // namespace GroupQueries
