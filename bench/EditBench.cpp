// Saving entries at 1,000, 10,000 and 100,000 entries (50 groups): the duplicate scan, a
// change saved through the main window (checks, write, commit, list refresh, reselection),
// and typing in the content editor with auto-save watching. Showing a megabyte in a note area
// and a line field, on one line or in lines of 64, and in a note area on one line whose words
// are joined by no-break spaces. Leaving a note of a megabyte in lines of 64 after a keystroke.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFocusEvent>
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

// How the words of a megabyte of letters are separated.
enum class Words { OneRun, LinesOf64, NoBreakSpaces };

QString megabyte(Words words)
{
    QString text(1'000'000, u'a');
    if (words == Words::LinesOf64) {
        for (qsizetype i = 64; i < text.size(); i += 65) text[i] = u'\n';
    } else if (words == Words::NoBreakSpaces) {
        for (qsizetype i = 8; i < text.size(); i += 9) text[i] = QChar(0x00A0);
    }
    return text;
}

// A megabyte of letters shown in a field of the editor's size and drawn; the field is emptied
// between runs, untimed.
template <class Field, class Show, class Empty>
void showMegabyte(benchmark::State& state, Field& field, QSize size, Words words, Show show,
                  Empty empty)
{
    const QString text = megabyte(words);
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

// The note area: a line with no break opportunity (a no-break space is none) is wrapped
// anywhere, in time in proportion to its size.
void ShowNote(benchmark::State& state, Words words)
{
    NoteArea area;
    showMegabyte(
        state, area, {319, 83}, words, [](NoteArea& a, const QString& t) { a.ShowText(t); },
        [](NoteArea& a) { a.Forget(); });
}

void ShowLineField(benchmark::State& state, Words words)
{
    QLineEdit field;
    field.setMaxLength(std::numeric_limits<int>::max());
    showMegabyte(
        state, field, {319, 20}, words, [](QLineEdit& f, const QString& t) { f.setText(t); },
        [](QLineEdit& f) { f.clear(); });
}

// The main window's editor shows an entry whose note is a megabyte in lines of 64; a keystroke
// at its end (untimed), then the note is left as a Tab leaves it: the checks for a change, the
// save, the lists refilled and the entry shown again. Every other keystroke takes the last one
// back, so the note keeps its size.
void LeaveNote(benchmark::State& state)
{
    Database& db = connection(1);
    db.SQLExecute(QStringLiteral("update ListTable set Temp=?"), {megabyte(Words::LinesOf64)});
    db.Commit();
    WinMain& main = mainWindowOn(1, true);
    main.show();
    NoteArea* note = main.tfTemp;
    bool typed = false;
    for (auto _ : state) {
        state.PauseTiming();
        note->setFocus();
        note->moveCursor(QTextCursor::End);
        const Qt::Key key = typed ? Qt::Key_Backspace : Qt::Key_A;
        const QString text = typed ? QStringLiteral("\b") : QStringLiteral("a");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(note, &press);
        typed = !typed;
        state.ResumeTiming();
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(note, &left);
        QCoreApplication::processEvents();
    }
    if (main.Editor().Pending()) state.SkipWithError("the note left is still pending");
    main.hide();
}

}  // namespace

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(DuplicateScan) SIZES;
BENCHMARK_CAPTURE(SaveChangedEntry, GroupListed, false, false) SIZES;
BENCHMARK_CAPTURE(SaveChangedEntry, AllListed, true, false) SIZES;
BENCHMARK_CAPTURE(SaveChangedEntry, RenamedAllListed, true, true) SIZES;
BENCHMARK(TypeInEditor)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShowNote, OneLine, Words::OneRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowNote, LinesOf64, Words::LinesOf64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowNote, OneLineNoBreakSpaces, Words::NoBreakSpaces)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowLineField, OneLine, Words::OneRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowLineField, LinesOf64, Words::LinesOf64)->Unit(benchmark::kMillisecond);
BENCHMARK(LeaveNote)->Unit(benchmark::kMillisecond);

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
