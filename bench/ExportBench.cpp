// Export of every field of every entry to a file at 1,000, 10,000 and 100,000 entries, next to
// a plain read of the same rows written out unchanged, so the ratio shows what the export adds;
// and the lines of a separator of up to a megabyte.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "BenchStore.h"
#include "core/Database.h"
#include "export/ExportWriter.h"

namespace {

constexpr ExportWriter::Fields Every{true, true, true, true, true, true, true, true};

void ExportEveryField(benchmark::State& state)
{
    Database& db = store(static_cast<int>(state.range(0))).db;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.txt"));
    const ExportWriter writer(Every, QStringLiteral("     ,    "));
    const ExportTarget::Guard guard(std::nullopt, {db.Place().value()});
    qint64 lines = 0;
    for (auto _ : state) {
        const auto result = writer.Write(db, std::nullopt, file, guard);
        if (result.outcome != ExportWriter::Outcome::Written) state.SkipWithError("export failed");
        lines = result.lines;
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["MiB"] = static_cast<double>(QFile(file).size()) / (1024.0 * 1024.0);
}

// The baseline: the same select, each value written as it is, one buffered file write per row.
void PlainReadAndWrite(benchmark::State& state)
{
    Database& db = store(static_cast<int>(state.range(0))).db;
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile out(dir.filePath(QStringLiteral("plain.txt")));
        out.open(QIODevice::WriteOnly);
        QByteArray line;
        db.ForEachRow(QStringLiteral("SELECT Name, GroupName, Username, AccNum, Pw, URL, Comment, "
                                     "Temp FROM ListTable ORDER BY rowid"),
                      {}, [&](const RowView& row) {
                          line.clear();
                          for (int k = 0; k < row.Count(); ++k) line.append(row.Bytes(k));
                          line.append('\n');
                          out.write(line);
                      });
    }
}

// A separator of n equal characters: the worst case for a quoting check that looks at each of
// the separator's repeats in turn. Each iteration sets up the writer and builds 100 lines whose
// values end in a start of the separator; the time should grow with n, not with its square.
void HugeSeparator(benchmark::State& state)
{
    const auto length = static_cast<qsizetype>(state.range(0));
    const QString separator(length, QLatin1Char('a'));
    const QByteArray ending(length / 2, 'a');
    const QByteArray values[] = {"jdoe" + ending, "Mail", ending, "https://mail.example.com"};
    QByteArray line;
    for (auto _ : state) {
        const ExportWriter writer({true, true, true, true, false, false, false, false}, separator);
        for (int i = 0; i < 100; ++i) {
            line.resize(0);  // keeps its capacity: the allocator stays out of the figure
            writer.AppendLine(line, {values[0], values[1], values[2], values[3]});
        }
        benchmark::DoNotOptimize(line.data());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(ExportEveryField) SIZES;
BENCHMARK(PlainReadAndWrite) SIZES;
BENCHMARK(HugeSeparator)
    ->Arg(16 * 1024)
    ->Arg(128 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
