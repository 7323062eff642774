// Memory after Lock: the program on a sealed store of 100,000 entries, every entry listed, a
// password changed and saved (the sealed image written), a search typed, then Lock. Reports the
// resident memory before and after the lock (MiB); each run is a fresh process's first state,
// so the figure is read over several runs (`--benchmark_repetitions`).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <fstream>
#include <malloc.h>
#include <string>

#include "BenchStore.h"
#include "app/App.h"
#include "app/Windows.h"
#include "core/EntriesStore.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

namespace {

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The closed windows' deletion and the lock's own queued step.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void MemoryAfterLock(benchmark::State& state)
{
    WinMain* main = Windows::Live<WinMain>();
    for (int g = 0; g < main->lbGroup->ListCount(); ++g) {
        if (main->lbGroup->Cell(g, 0) == EntriesStore::AllGroups) main->lbGroup->SetListIndex(g);
    }
    main->lbList->SetListIndex(main->lbList->ListCount() / 2);
    main->bbDetail->setChecked(true);
    main->DetailUpdate();
    main->tfPW->setText(main->tfPW->text() + QStringLiteral("!"));
    main->Save();
    main->tfsearch->setText(QStringLiteral("unt 12"));
    main->tfsearch_TextChange();
    settle();
    const double before = residentMiB();
    for (auto _ : state) {
        main->Lock();
        settle();
    }
    state.counters["unlocked_MiB"] = before;
    state.counters["locked_MiB"] = residentMiB();
    // Free memory the C library keeps for reuse: resident only until handed back.
    state.counters["heap_free_MiB"] = static_cast<double>(mallinfo2().fordblks) / (1 << 20);
}

}  // namespace

BENCHMARK(MemoryAfterLock)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QTemporaryDir folder;
    QFile::copy(store(100000).db.DatabaseFile(), folder.filePath(EntriesStore::FileName));
    App app(argc, argv, folder.path());
    if (!app.Event_Open() || !app.RewriteMasterPassword(QStringLiteral("bench lock"))) return 1;
    app.StoragesGetUpdate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
