#pragma once

// Entries stores of a given size for the benchmarks, made once per size and kept: 50 groups,
// entries with every field filled and a note of some 160 characters.
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "core/Database.h"
#include "core/EntriesStore.h"

inline constexpr int Groups = 50;

struct Store {
    explicit Store(int entries)
    {
        db.SetDatabaseFile(dir.filePath(QStringLiteral("mydata.pwd")));
        db.CreateDatabaseFile();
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

inline Store& store(int entries)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& slot = stores[entries];
    if (!slot) slot = std::make_unique<Store>(entries);
    return *slot;
}
