/*
 * Brings a store up to the tables and group rows it needs, adding what is absent; SeedGroups
 * queries GroupTable, so EnsureTables has to come first on a new store.
 */
#include "core/EntriesStore.h"

#include "core/Database.h"

namespace EntriesStore {
namespace {

bool ensureTable(Database& db, const QString& table, const QString& statement)
{
    const auto exists = db.TableExists(table);
    // An empty result means the lookup failed, which is not the same as a missing table, so
    // nothing is created.
    if (!exists) return false;
    return *exists || db.SQLExecute(statement);
}

}  // namespace

bool EnsureTables(Database& db)
{
    return ensureTable(db, QStringLiteral("ListTable"), CreateListTable) &&
           ensureTable(db, QStringLiteral("GroupTable"), CreateGroupTable);
}

bool SeedGroups(Database& db)
{
    for (const QString& name : {AllGroups, UnGroup}) {
        auto rs = db.SQLSelect(QStringLiteral("SELECT 1 FROM GroupTable WHERE GroupName=? LIMIT 1"),
                               {name});
        if (!rs) return false;
        if (!rs->Eof()) continue;
        DatabaseRecord record;
        record.Column(QStringLiteral("NuG"), QStringLiteral("1"));
        record.Column(QStringLiteral("GroupName"), name);
        // A failure on the second name leaves the first one's insert pending, for the caller to
        // roll back.
        if (!db.InsertRecord(QStringLiteral("GroupTable"), record)) return false;
    }
    return true;
}

}  // namespace EntriesStore
