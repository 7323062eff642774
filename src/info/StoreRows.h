#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Database;

// The raw rows of both stores for the store viewer, as text, in database order. The master
// password record and the entries' passwords are never read: the store hands back "******"
// in their place. A failed read returns nullopt and leaves the store's error set.
namespace StoreRows {

using Rows = std::vector<QStringList>;

inline const QString Masked = QStringLiteral("******");

// Table Initial of the settings store: Name, Value.
std::optional<Rows> Settings(Database& storages);
// Table ListTable: NuL, Name, GroupName, Username, AccNum, the masked password, URL, Comment,
// Temp.
std::optional<Rows> Entries(Database& data);
// Table GroupTable: NuG, GroupName.
std::optional<Rows> Groups(Database& data);

}  // namespace StoreRows
