// Saving entries at 1,000, 10,000 and 100,000 entries (50 groups): the duplicate scan, a
// change saved through the main window (checks, write, commit, list refresh, reselection),
// and typing in the content editor with auto-save watching. Showing a megabyte in a note area
// and a line field, on one line or in lines of 64.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <limits>
#include <map>
#include <memory>

#include "BenchStore.h"
#include "app/App.h"
#include "app/Windows.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "editing/ContentEditor.h"
#include "editing/EntrySaveRules.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"
#include "platform/NoteArea.h"

namespace {

// The shared benchmark store's file: the program under test opens it itself.
QString storeFile(int entries) { return store(entries).db.DatabaseFile(); }

QString group(int g) { return Store::group(g); }

Database& connection(int entries)
{
    static std::map<int, std::unique_ptr<Database>> open;
    auto& db = open[entries];
    if (!db) {
        db = std::make_unique<Database>(storeFile(entries));
        db->Connect();
    }
    return *db;
}

// The scan a new entry's name goes through: every stored name, none matching.
void DuplicateScan(benchmark::State& state)
{
    Database& db = connection(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(EntrySaveRules::NameTaken(db, QStringLiteral("Brand new name")));
    }
}

// The program's main window over the store of that size, with the entry in the middle of the
// store selected in the Detail Form, in its group or among all entries.
WinMain& mainWindowOn(int entries, bool allGroups)
{
    App& app = App::Instance();
    app.DataDB = std::make_unique<Database>(storeFile(entries));
    app.DataDB->Connect();
    WinMain* main = Windows::Get<WinMain>();
    main->bbDetail->setChecked(true);
    main->DetailUpdate();
    app.UpdatelbGroup();
    const QString wanted = QStringLiteral("Account %1").arg(entries / 2);
    const QString its = group((entries / 2) % Groups);
    for (int g = 0; g < main->lbGroup->ListCount(); ++g) {
        const QString text = main->lbGroup->Cell(g, 0);
        if (text == (allGroups ? EntriesStore::AllGroups : its)) main->lbGroup->SetListIndex(g);
    }
    for (int r = 0; r < main->lbList->ListCount(); ++r) {
        if (main->lbList->Cell(r, 0) == wanted) main->lbList->SetListIndex(r);
    }
    return *main;
}

// A changed password saved as File > Save does: checks, write, commit, the entry list refilled
// and the entry selected and loaded again.
void SaveChangedEntry(benchmark::State& state, bool allGroups, bool rename)
{
    WinMain& main = mainWindowOn(static_cast<int>(state.range(0)), allGroups);
    const QString name = main.TFName->text();
    int i = 0;
    for (auto _ : state) {
        main.tfPW->setText(QStringLiteral("changed %1").arg(++i));
        // A rename makes the save scan every other name for a duplicate.
        if (rename) main.TFName->setText(name + (i % 2 != 0 ? QStringLiteral(" b") : QString()));
        main.Save();
    }
    state.counters["listed"] = main.lbList->ListCount();
    if (main.TFName->text().isEmpty()) state.SkipWithError("the saved entry was not reselected");
    // The next run starts from the same store.
    main.TFName->setText(name);
    main.Save();
}

// One keystroke in the name field of a loaded entry: auto-save only marks the edit. Every other
// keystroke takes the last one back, so the name keeps its length however long the run.
void TypeInEditor(benchmark::State& state)
{
    WinMain& main = mainWindowOn(static_cast<int>(state.range(0)), true);
    const QString name = main.TFName->text();
    main.TFName->setFocus();
    main.TFName->end(false);
    bool typed = false;
    for (auto _ : state) {
        const Qt::Key key = typed ? Qt::Key_Backspace : Qt::Key_A;
        const QString text = typed ? QStringLiteral("\b") : QStringLiteral("a");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(main.TFName, &press);
        QCoreApplication::sendEvent(main.TFName, &release);
        typed = !typed;
    }
    // The name as loaded is no change: the next run's selection has nothing to save (a blank
    // name would be refused with a message box that nobody answers here).
    main.TFName->setText(name);
    if (main.Editor().Pending()) state.SkipWithError("the typed name is still pending");
}

// A megabyte of letters, on one line or in lines of 64, shown in a field of the editor's size
// and drawn; the field is emptied between runs, untimed.
template <class Field, class Show, class Empty>
void showMegabyte(benchmark::State& state, Field& field, QSize size, bool oneLine, Show show,
                  Empty empty)
{
    QString text(1'000'000, u'a');
    if (!oneLine) {
        for (qsizetype i = 64; i < text.size(); i += 65) text[i] = u'\n';
    }
    field.resize(size);
    field.show();
    for (auto _ : state) {
        show(field, text);
        field.repaint();
        state.PauseTiming();
        empty(field);
        state.ResumeTiming();
    }
}

// The note area: a line with no break opportunity is wrapped anywhere, in time in proportion
// to its size.
void ShowNote(benchmark::State& state, bool oneLine)
{
    NoteArea area;
    showMegabyte(
        state, area, {319, 83}, oneLine, [](NoteArea& a, const QString& t) { a.ShowText(t); },
        [](NoteArea& a) { a.Forget(); });
}

void ShowLineField(benchmark::State& state, bool oneLine)
{
    QLineEdit field;
    field.setMaxLength(std::numeric_limits<int>::max());
    showMegabyte(
        state, field, {319, 20}, oneLine, [](QLineEdit& f, const QString& t) { f.setText(t); },
        [](QLineEdit& f) { f.clear(); });
}

}  // namespace

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(DuplicateScan) SIZES;
BENCHMARK_CAPTURE(SaveChangedEntry, GroupListed, false, false) SIZES;
BENCHMARK_CAPTURE(SaveChangedEntry, AllListed, true, false) SIZES;
BENCHMARK_CAPTURE(SaveChangedEntry, RenamedAllListed, true, true) SIZES;
BENCHMARK(TypeInEditor)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShowNote, OneLine, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowNote, LinesOf64, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowLineField, OneLine, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowLineField, LinesOf64, false)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QTemporaryDir settings;
    App app(argc, argv, settings.path());
    app.StoragesInitial();
    app.StoragesGetUpdate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
