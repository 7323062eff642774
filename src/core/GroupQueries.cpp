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
        rows.push_back({row.rowid, QString::fromUtf8(row.name)});
    }
    return rows;
}

QStringList SplitNames(const QString& typed)
{
    QStringList names;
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
    for (qsizetype k = 1; k < names.size(); ++k) {
        if (names.first(k).contains(names[k])) {
            return Refusal{Refusal::Kind::Repeated, exists(names[k]).message};
        }
    }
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
    if (isReserved(old)) {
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
        if (row.rowid != group.rowid && row.name.trimmed() == name) return exists(name);
    }
    return std::nullopt;
}

Outcome CreateGroups(Database& db, const QString& typed)
{
    const QStringList names = SplitNames(typed);
    const auto existing = ReadGroupRows(db);
    if (!existing) return {Outcome::Kind::ReadFailed, std::nullopt};
    if (auto refusal = CheckNewNames(names, *existing)) return refused(std::move(*refusal));

    bool written = EntriesStore::SeedGroups(db);
    DatabaseRecord record;
    record.Column(QStringLiteral("NuG"), QStringLiteral("1"));
    for (const QString& name : names) {
        if (!written) break;
        record.Column(QStringLiteral("GroupName"), name);
        written = db.InsertRecord(QStringLiteral("GroupTable"), record);
    }
    if (!written || !db.Commit()) return {Outcome::Kind::WriteFailed, std::nullopt};
    return {};
}

Outcome RenameGroup(Database& db, const GroupRow& chosen, const QString& typed)
{
    const auto existing = ReadGroupRows(db);
    if (!existing) return {Outcome::Kind::ReadFailed, std::nullopt};
    const auto stored = findRow(*existing, chosen.rowid);
    if (!stored || stored->name != chosen.name) {
        return refused({Refusal::Kind::Gone, QStringLiteral("The group '") +
                                                 ShownText::Elided(chosen.name) +
                                                 QStringLiteral("' no longer exists")});
    }
    if (auto refusal = CheckRename(*stored, typed, *existing)) return refused(std::move(*refusal));

    const QString name = typed.trimmed();
    // The group's row and every entry filed under its old name change together.
    const bool written =
        db.SQLExecute(QStringLiteral("UPDATE GroupTable SET GroupName=? WHERE rowid=?"),
                      {name, QString::number(stored->rowid)}) &&
        db.SQLExecute(QStringLiteral("UPDATE ListTable SET GroupName=? WHERE GroupName=?"),
                      {name, stored->name}) &&
        db.Commit();
    if (!written) return {Outcome::Kind::WriteFailed, std::nullopt};
    return {};
}

}  // namespace GroupQueries
