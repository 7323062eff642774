// Reading the entries store through the record set, against a plain prepared SELECT of the
// same rows: the ratio of the two is what matters, not the absolute times.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <map>
#include <memory>

#include "core/Database.h"
#include "core/EntriesStore.h"

namespace {

// Both benchmarks get their rows from store(), which builds a database file once per size and
// keeps it. One reads it through the program's own Database connection, the other opens the same
// file with sqlite3 directly, so the two timings cover identical rows.
struct Store {
    explicit Store(int entries)
    {
        db.SetDatabaseFile(dir.filePath(QStringLiteral("mydata.pwd")));
        db.CreateDatabaseFile();
        EntriesStore::EnsureTables(db);
        EntriesStore::SeedGroups(db);
        for (int i = 0; i < entries; ++i) {
            const QString n = QString::number(i);
            // Entry 123 becomes "Account 123" in "Group 23" (123 % 50), with "123123123" in the
            // fifth column and a note of 128 characters.
            db.SQLExecute(QStringLiteral("insert into ListTable values('2',?,?,?,?,?,?,?,?)"),
                          {QStringLiteral("Account ") + n, QStringLiteral("Group ") + QString::number(i % 50),
                           QStringLiteral("user") + n + QStringLiteral("@example.com"), n.repeated(3),
                           QStringLiteral("pw-%1-Xy9!").arg(i), QStringLiteral("https://example.com/") + n,
                           QStringLiteral("A short comment"), QStringLiteral("Some note text. ").repeated(8)});
        }
        // The plain benchmark reads over a second connection, which sees the rows once they are
        // committed.
        db.Commit();
    }
    // Declared before db so that it is destroyed after it: the database goes before its folder is
    // removed.
    QTemporaryDir dir;
    Database db;
};

Store& store(int entries)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& slot = stores[entries];
    // Filling happens here on the first request for a size; callers ask before their timed loop,
    // so it stays out of the figures.
    if (!slot) slot = std::make_unique<Store>(entries);
    return *slot;
}

void RecordSetSelectAll(benchmark::State& state)
{
    Database& db = store(static_cast<int>(state.range(0))).db;
    for (auto _ : state) {
        auto rs = db.SQLSelect(QStringLiteral("SELECT * FROM ListTable ORDER BY rowid"));
        benchmark::DoNotOptimize(rs->RecordCount());
    }
}

void PlainSelectAll(benchmark::State& state)
{
    const QByteArray file = store(static_cast<int>(state.range(0))).db.DatabaseFile().toUtf8();
    sqlite3* raw = nullptr;
    // Opened once, outside the loop: each iteration times prepare, stepping and finalize.
    sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM ListTable ORDER BY rowid", -1, &stmt, nullptr);
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Nine columns, as in the insert: the literal '2' and eight bound values.
            for (int c = 0; c < 9; ++c) bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(raw);
}

}  // namespace

BENCHMARK(RecordSetSelectAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSelectAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
