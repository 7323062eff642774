#pragma once

// Entries stores of a given size for the benchmarks, made once per size and text encoding and
// kept: 50 groups, entries with every field filled and a note of some 160 characters.
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/Database.h"
#include "core/EntriesStore.h"

inline constexpr int Groups = 50;

struct Store {
    explicit Store(int entries, const char* encoding = "UTF-8")
    {
        db.SetDatabaseFile(dir.filePath(QStringLiteral("mydata.pwd")));
        db.CreateDatabaseFile();
        // Before the tables: a store's text encoding is fixed by its first table.
        db.ForEachRow(QStringLiteral("PRAGMA encoding='%1'").arg(QLatin1String(encoding)), {},
                      [](const RowView&) {});
        EntriesStore::EnsureTables(db);
        EntriesStore::SeedGroups(db);
        for (int g = 0; g < Groups; ++g) {
            db.SQLExecute(QStringLiteral("insert into GroupTable values('1',?)"), {group(g)});
        }
        const QString note = QStringLiteral("Security questions and recovery codes. ").repeated(4);
        for (int i = 0; i < entries; ++i) {
            const QString n = QString::number(i);
            db.SQLExecute(QStringLiteral("insert into ListTable values('2',?,?,?,?,?,?,?,?)"),
                          {QStringLiteral("Account ") + n, group(i % Groups),
                           QStringLiteral("user") + n + QStringLiteral("@example.com"),
                           QStringLiteral("4000-1234-") + n, QStringLiteral("pw-%1-Xy9!q").arg(i),
                           QStringLiteral("https://service%1.example.com/login").arg(i),
                           QStringLiteral("Opened in 2019"), note});
        }
        db.Commit();
    }
    static QString group(int g) { return QStringLiteral("Group %1").arg(g); }

    QTemporaryDir dir;
    Database db;
};

// A store of that many entries whose text is "UTF-8", "UTF-16le" or "UTF-16be".
inline Store& store(int entries, const std::string& encoding = "UTF-8")
{
    static std::map<std::pair<int, std::string>, std::unique_ptr<Store>> stores;
    auto& slot = stores[{entries, encoding}];
    if (!slot) slot = std::make_unique<Store>(entries, encoding.c_str());
    return *slot;
}
