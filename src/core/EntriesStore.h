#pragma once

#include <QString>

class Database;

// The entries store: tables ListTable (one row per entry) and GroupTable (one row per group).
namespace EntriesStore {

inline const QString FileName = QStringLiteral("mydata.pwd");
inline const QString AllGroups = QStringLiteral("All Groups");
inline const QString UnGroup = QStringLiteral("UnGroup");

// The table statements, exactly as every store has been made (two blanks before Temp).
inline const QString CreateListTable = QStringLiteral(
    "create table ListTable(NuL Integer, Name varchar, GroupName varchar, Username varchar, "
    "AccNum varchar, Pw varchar, URL varchar, Comment varchar,  Temp varchar)");
inline const QString CreateGroupTable =
    QStringLiteral("create table GroupTable(NuG Integer, GroupName varchar)");

// Creates whichever of the two tables the store lacks (both for a new file). Pending until
// the caller commits.
bool EnsureTables(Database& db);

// Inserts "All Groups" and "UnGroup" unless GroupTable holds them already, so each exists
// exactly once. Pending until the caller commits.
bool SeedGroups(Database& db);

}  // namespace EntriesStore
