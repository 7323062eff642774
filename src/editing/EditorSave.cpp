// Saving from the content editor: the dispatch, its two branches, auto-save, and the road of
// every save (SaveFlow) that the entry windows share.
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/EntryListRows.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/EntryQueries.h"
#include "core/ShownText.h"
#include "core/StoredEntry.h"
#include "editing/ContentEditor.h"
#include "editing/SaveFlow.h"
#include "editing/WinNewList.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"
#include "platform/Platform.h"

namespace SaveFlow {
namespace {

bool accepted(const EntrySaveRules::Result& result, const QString& changedName,
              const BeforeReport& beforeReport)
{
    App& app = App::Instance();
    if (!result.Saved() && beforeReport) beforeReport(result.outcome);
    switch (result.outcome) {
    case EntrySaveRules::Outcome::Saved:
        return true;
    case EntrySaveRules::Outcome::DatabaseError:
        app.DisplayDatabaseError(true);
        return false;
    default:
        platform::dialogs().MsgBox(result.Message(app.ItemName, changedName));
        return false;
    }
}

}  // namespace

EntrySaveRules::Result New(const EntrySaveRules::EntryFields& fields,
                           const std::function<void()>& beforeShown,
                           const BeforeReport& beforeReport)
{
    auto result = EntrySaveRules::SaveNew(*App::Instance().DataDB, fields);
    if (!accepted(result, {}, beforeReport)) return result;
    if (beforeShown) beforeShown();
    if (WinMain* main = Windows::Live<WinMain>()) main->ShowSavedEntry(result.rowid, fields.group);
    return result;
}

EntrySaveRules::Result Edit(const StoredEntry& loaded, const EntrySaveRules::EntryFields& fields,
                            const BeforeReport& beforeReport)
{
    auto result = EntrySaveRules::SaveEdit(*App::Instance().DataDB, loaded, fields);
    if (!accepted(result, loaded.Text(StoredEntry::Name), beforeReport)) return result;
    if (WinMain* main = Windows::Live<WinMain>()) main->ShowSavedEntry(result.rowid);
    return result;
}

}  // namespace SaveFlow

void WinMain::ShowSavedEntry(qint64 rowid, const std::optional<QString>& group)
{
    App& app = App::Instance();
    if (group) {
        app.UpdatelbGroup();
        const int row = group->isEmpty() ? -1 : lbGroup->RowOf(*group);
        // Choosing the group lists its entries; with none chosen every entry is listed.
        lbGroup->SetListIndex(row);
        if (row < 0) app.UpdatelbList();
        LabelRightUpdate();
    } else if (refreshListedRow(rowid)) {
        return;
    } else {
        app.UpdatelbList();
    }
    lbList->SetListIndex(lbList->RowOfKey(rowid));
}

// A changed entry that stays in the listed group keeps its place in database order, so its
// row is rewritten where it stands instead of refilling the whole list: what the list then
// shows is what a refill would show. False when a refill is needed: no group is chosen (the
// list then shows every entry), the entry left the group, or it is not listed.
bool WinMain::refreshListedRow(qint64 rowid)
{
    const int group = lbGroup->ListIndex();
    const int row = lbList->RowOfKey(rowid);
    if (group < 0 || row < 0) return false;
    const auto entry = StoredEntry::Read(*App::Instance().DataDB, rowid);
    if (!entry || !entry->Loaded()) return false;
    const QString listed = lbGroup->Cell(group, 0);
    if (listed != EntriesStore::AllGroups &&
        !(entry->Value(StoredEntry::Group) == GroupRowAt(group).name)) {
        return false;
    }
    // The cells as a fill makes them (the password masked unless shown).
    QStringList cells;
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) cells << entry->Text(column);
    if (!bbShow->isChecked()) cells[4] = EntryQueries::MaskedPassword;
    std::vector<EntryQueries::EntryRow> one(1);
    one[0] = {rowid, PackedCells(cells)};
    const ListBoxRow filled = std::move(EntryListRows(std::move(one)).front());
    for (int cell = 0; cell < filled.cells.Count(); ++cell) {
        lbList->SetCell(row, cell, filled.cells.At(cell));
    }
    // Selected again: the editor loads the entry as saved.
    if (lbList->ListIndex() == row) {
        lbList_Change();
    } else {
        lbList->SetListIndex(row);
    }
    return true;
}

EntrySaveRules::EntryFields ContentEditor::Fields() const { return form().Read(); }

void ContentEditor::Save()
{
    // One save stores every change: the edits it was asked for are saved, or refused, once.
    // They stay pending until saved.
    m_edited = false;
    if (handsToWindow()) {
        Windows::Show<WinNewList>();
        saveEnded(SaveEnd::ToWindow);
    } else if (m_loaded.Loaded() || w.lbList->ListIndex() >= 0) {
        DocEditItem();
    } else {
        DocNewItem();
    }
}

void ContentEditor::DocNewItem()
{
    m_saving = true;
    const auto result = SaveFlow::New(Fields(), {}, fieldToFixShown());
    m_saving = false;
    saveEnded(endOf(result.outcome));
}

void ContentEditor::DocEditItem()
{
    m_saving = true;
    const auto result = SaveFlow::Edit(m_loaded, Fields(), fieldToFixShown());
    m_saving = false;
    saveEnded(endOf(result.outcome));
    if (result.outcome == EntrySaveRules::Outcome::EntryGone) keepAsNewEntry();
    if (result.outcome == EntrySaveRules::Outcome::ChangedElsewhere && result.stored) {
        offerStored(*result.stored);
    }
}

void ContentEditor::offerStored(const StoredEntry& stored)
{
    m_loading = true;
    form().Offer(m_loaded, stored);
    m_loading = false;
    m_loaded = stored;
}

void ContentEditor::keepAsNewEntry()
{
    // No longer the loaded entry: the refill below leaves the fields as they are.
    m_loaded.Forget();
    m_pending = true;
    App::Instance().UpdatelbList();
    {
        // A refill that failed keeps the stale row; it is let go without clearing the fields.
        const QSignalBlocker quiet(w.lbList->selectionModel());
        w.lbList->SetListIndex(-1);
    }
    w.LabelRightUpdate();
    LabelContentUpdate();
}

ContentEditor::SaveEnd ContentEditor::endOf(EntrySaveRules::Outcome outcome)
{
    switch (outcome) {
    case EntrySaveRules::Outcome::Saved:
        return SaveEnd::Saved;
    case EntrySaveRules::Outcome::DatabaseError:
        return SaveEnd::Failed;
    default:
        return SaveEnd::Refused;
    }
}

void ContentEditor::saveEnded(SaveEnd end)
{
    m_lastSave = end;
    switch (end) {
    case SaveEnd::Saved:
        m_pending = false;
        break;
    case SaveEnd::Failed:
        // A write that failed is tried again when a field is left again.
        m_edited = true;
        break;
    case SaveEnd::Refused:
    case SaveEnd::ToWindow:
        // Asked once: the user corrects the fields, and the next change saves again.
        break;
    }
}

bool ContentEditor::Pending() const
{
    // What differs from the entry as loaded, however it came about; a new entry's fields left
    // empty hold nothing to keep.
    if (!m_loaded.Loaded() && !m_pending) return false;
    return !EntrySaveRules::ChangedColumns(m_loaded, Fields()).empty();
}

bool ContentEditor::handsToWindow() const
{
    return !m_loaded.Loaded() && w.lbList->ListIndex() < 0 && !w.bbDetail->isChecked();
}

bool ContentEditor::SavePending()
{
    if (!Pending()) return true;
    // Locked, the store is closed: nothing is replaced either, the window being hidden.
    if (App::Instance().EntriesLocked()) return false;
    Save();
    return m_lastSave == SaveEnd::Saved;
}

bool ContentEditor::SavePendingWithoutWindow()
{
    if (!Pending()) return true;
    if (App::Instance().EntriesLocked()) return false;
    if (!handsToWindow()) return SavePending();
    const auto result = saveProposedNote(false);
    saveEnded(endOf(result.outcome));
    return result.Saved();
}

EntrySaveRules::Result ContentEditor::saveProposedNote(bool quietly)
{
    // As the new-entry window proposes it: a made-up name, the group list's group, the note.
    EntrySaveRules::EntryFields fields;
    fields.name = w.Quick.NewEntryName();
    const int group = w.lbGroup->ListIndex();
    if (group >= 0) {
        fields.group = w.lbGroup->Cell(group, 0);
        fields.groupRow = w.GroupRowAt(group);
    }
    fields.note = w.tfTemp->toPlainText();
    if (quietly) return EntrySaveRules::SaveNew(*App::Instance().DataDB, fields);
    m_saving = true;
    auto result = SaveFlow::New(fields, [this] { load({}); });
    m_saving = false;
    return result;
}

bool ContentEditor::SaveBeforeNewWindow(const QString& note)
{
    if (!Pending() || m_loaded.Loaded()) return SavePending();
    const EntrySaveRules::EntryFields fields = Fields();
    // The window's entry carries the note: it is saved once, by the window.
    if (fields.note == note &&
        EntrySaveRules::ChangedColumns(m_loaded, fields) == std::vector<int>{StoredEntry::Note}) {
        return true;
    }
    if (!note.isEmpty() && fields.note == note) {
        const QString name = EntrySaveRules::TrimmedName(fields.name);
        platform::dialogs().MsgBox(
            QStringLiteral("The main window's editor holds the new ") + App::Instance().ItemName +
            (name.isEmpty() ? QStringLiteral(" without a name")
                            : QStringLiteral(" '") + ShownText::Elided(name) + QLatin1Char('\'')) +
            QStringLiteral(", typed with this note and not saved yet. Save or clear it there "
                           "first; nothing was saved here."));
        return false;
    }
    // The Note Form's road is this window.
    return handsToWindow() || SavePending();
}

void ContentEditor::ReleaseTakenNote(const QString& note)
{
    if (m_loaded.Loaded() || w.tfTemp->toPlainText() != note) return;
    m_pending = false;
}

void ContentEditor::SavePendingQuietly()
{
    if (!Pending()) return;
    App& app = App::Instance();
    if (!app.DataDB || !app.DataDB->IsConnected() || app.EntriesLocked()) return;
    Database& db = *app.DataDB;
    EntrySaveRules::Result result;
    if (m_loaded.Loaded()) {
        result = EntrySaveRules::SaveEdit(db, m_loaded, Fields());
    } else if (w.bbDetail->isChecked()) {
        result = EntrySaveRules::SaveNew(db, Fields());
    } else {
        result = saveProposedNote(true);
    }
    // Nothing of a failed save is kept: the stores are committed next.
    if (result.outcome == EntrySaveRules::Outcome::DatabaseError) db.Rollback();
    if (!result.Saved()) return;
    m_pending = false;
    // Saved once: a second gate at the same quit finds nothing left to save.
    if (m_loaded.Loaded()) {
        if (auto stored = StoredEntry::Read(db, m_loaded.rowid()); stored && stored->Loaded()) {
            m_loaded = std::move(*stored);
        }
    }
}

void ContentEditor::focusLeft(Qt::FocusReason reason)
{
    // A menu, a message box or another window taking the focus is no leaving of the field.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::MenuBarFocusReason) {
        return;
    }
    if (!m_edited || !Pending()) return;
    // A click into a list or the search box: its press, which comes right after this, passes
    // the gate, which saves knowing the row pressed on.
    if (reason == Qt::MouseFocusReason && replacesEntry(QApplication::focusWidget())) return;
    // Locked: the store is closed. The change stays pending and is saved when the field is
    // left after the login.
    if (App::Instance().EntriesLocked()) return;
    Save();
    if (m_lastSave != SaveEnd::Saved && reason == Qt::MouseFocusReason) {
        // Not saved: the click that moved the focus must not change the selection. It is
        // delivered right after this; the flag lasts only until then.
        m_holdClick = true;
        QTimer::singleShot(0, this, [this] { m_holdClick = false; });
    }
}

std::array<QObject*, 5> ContentEditor::entryReplacingControls() const
{
    return {w.lbList, w.lbGroup, w.lbList->viewport(), w.lbGroup->viewport(), w.tfsearch};
}

bool ContentEditor::replacesEntry(const QObject* watched) const
{
    const auto controls = entryReplacingControls();
    return std::find(controls.begin(), controls.end(), watched) != controls.end();
}

namespace {

// Keys that only move the focus or are held for another key change nothing in a list.
bool changesNothing(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool ContentEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (!replacesEntry(watched)) {
        if (event->type() == QEvent::FocusOut) {
            focusLeft(static_cast<QFocusEvent*>(event)->reason());
        }
        return QObject::eventFilter(watched, event);
    }
    // A click or a key in a list or the search box can select, list or search anew, which
    // replaces the loaded entry: what was typed is saved first, or the event goes no further.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Drop:
        if (m_holdClick) {
            m_holdClick = false;
            return true;
        }
        if (!clickGoesOn(watched, *event)) return true;
        break;
    case QEvent::KeyPress:
        if (!changesNothing(*static_cast<QKeyEvent*>(event)) && !SavePending()) return true;
        break;
    case QEvent::InputMethod:
        // Text that an input method commits (compose keys, IBus) is typed like a key.
        if (!static_cast<QInputMethodEvent*>(event)->commitString().isEmpty() && !SavePending()) {
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
