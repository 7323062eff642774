// The main window's list fills at 1,000, 10,000 and 100,000 entries (50 groups), each next to
// a plain prepared SELECT of the same rows, so the ratio shows what the program adds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>

#include "BenchStore.h"
#include "browse/EntryListRows.h"
#include "core/Database.h"
#include "core/EntryQueries.h"
#include "platform/ListBox.h"

namespace {

// The baseline: one prepared statement (the entry columns, then the given condition) on a
// connection of its own, opened once like the program's, reading every column of every row.
void plainSelect(benchmark::State& state, const char* condition, const char* parameter)
{
    const QByteArray file = store(static_cast<int>(state.range(0))).db.DatabaseFile().toUtf8();
    const QByteArray sql = QByteArray(
                               "SELECT rowid, Name, GroupName, Username, AccNum, Pw, URL, "
                               "Comment, Temp FROM ListTable ") +
                           condition + " ORDER BY rowid";
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(raw, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, sql.constData(), -1, &stmt, nullptr);
        if (parameter != nullptr) sqlite3_bind_text(stmt, 1, parameter, -1, SQLITE_STATIC);
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
            }
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(raw);
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The list fill as the main window runs it: store read, rows built, model and view reset. In a
// UTF-16 store every row also carries its name as stored.
void FillList(benchmark::State& state, const EntryQueries::Filter& filter,
              const char* encoding = "UTF-8")
{
    Database& db = store(static_cast<int>(state.range(0)), encoding).db;
    const size_t heapBefore = mallinfo2().uordblks;
    ListBox list;
    for (auto _ : state) {
        auto rows = EntryQueries::ReadEntries(db, filter, false);
        list.SetRows(EntryListRows(std::move(*rows)));
    }
    state.counters["rows"] = list.ListCount();
    state.counters["rss_MiB"] = static_cast<double>(residentKiB()) / 1024.0;
    // What the filled list holds on the heap (the store's own cache is made before).
    state.counters["list_MiB"] =
        static_cast<double>(mallinfo2().uordblks - heapBefore) / (1024.0 * 1024.0);
}

// The model alone, without a view.
void RefillModelOnly(benchmark::State& state)
{
    Database& db = store(static_cast<int>(state.range(0))).db;
    ListBoxModel model;
    for (auto _ : state) {
        auto rows = EntryQueries::ReadEntries(db, {}, false);
        model.Reset(EntryListRows(std::move(*rows)));
    }
}

// The store read alone, without the list: shows how the refill splits.
void ReadAllOnly(benchmark::State& state)
{
    Database& db = store(static_cast<int>(state.range(0))).db;
    for (auto _ : state) {
        auto rows = EntryQueries::ReadEntries(db, {}, false);
        benchmark::DoNotOptimize(rows->size());
    }
}

}  // namespace

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
// A full refill, one search keystroke (the box holds "unt 12", searching names) and choosing
// a group, each beside its plain SELECT.
BENCHMARK_CAPTURE(FillList, RefillAll, EntryQueries::Filter{}) SIZES;
BENCHMARK_CAPTURE(FillList, RefillAllUtf16, EntryQueries::Filter{}, "UTF-16le") SIZES;
BENCHMARK_CAPTURE(plainSelect, PlainSelectAll, "", nullptr) SIZES;
BENCHMARK_CAPTURE(FillList, SearchKeystroke,
                  EntryQueries::Filter{EntryQueries::Filter::Kind::Search, QStringLiteral("unt 12"),
                                       0})
SIZES;
BENCHMARK_CAPTURE(plainSelect, PlainSearch, "WHERE Name LIKE ? ESCAPE '\\'", "%unt 12%") SIZES;
BENCHMARK_CAPTURE(FillList, SelectGroup, EntryQueries::GroupFilter(QStringLiteral("Group 7")))
SIZES;
BENCHMARK_CAPTURE(plainSelect, PlainSelectGroup, "WHERE GroupName=?", "Group 7") SIZES;
BENCHMARK(ReadAllOnly) SIZES;
BENCHMARK(RefillModelOnly) SIZES;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
