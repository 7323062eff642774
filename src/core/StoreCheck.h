#pragma once

#include <QStringList>
#include <optional>

class Database;

// Whether a store file is intact, by the engine's own check of every page (PRAGMA
// quick_check). A damaged store is never written to: a write into a broken page tree can
// spread the damage to rows that were still whole.
namespace StoreCheck {

// The problems found, in the engine's words; empty when the store is intact. nullopt when the
// check could not run (the database's error is then set).
std::optional<QStringList> Problems(Database& db);

}  // namespace StoreCheck
