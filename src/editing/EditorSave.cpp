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

bool New(const EntrySaveRules::EntryFields& fields, EntrySaveRules::Outcome* outcome,
         const BeforeReport& beforeReport)
{
    const auto result = EntrySaveRules::SaveNew(*App::Instance().DataDB, fields);
    if (outcome != nullptr) *outcome = result.outcome;
    if (!accepted(result, {}, beforeReport)) return false;
    if (WinMain* main = Windows::Live<WinMain>()) main->ShowSavedEntry(result.rowid, fields.group);
    return true;
}

bool Edit(qint64 rowid, const StoredValue& storedName, const EntrySaveRules::EntryFields& fields,
          EntrySaveRules::Outcome* outcome, const BeforeReport& beforeReport)
{
    const auto result =
        EntrySaveRules::SaveEdit(*App::Instance().DataDB, rowid, storedName, fields);
    if (outcome != nullptr) *outcome = result.outcome;
    if (!accepted(result, storedName.Text(), beforeReport)) return false;
    if (WinMain* main = Windows::Live<WinMain>()) main->ShowSavedEntry(result.rowid);
    return true;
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
    const auto entry = EntryQueries::ReadEntry(*App::Instance().DataDB, rowid);
    if (!entry || entry->size() != 8) return false;
    const QString listed = lbGroup->Cell(group, 0);
    if (listed != EntriesStore::AllGroups && entry->at(1) != listed) return false;
    // The cells as a fill makes them (the password masked unless shown).
    QStringList cells = *entry;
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

EntrySaveRules::EntryFields ContentEditor::Fields() const
{
    return {w.TFName->text(),    w.PopNew->currentText(), w.TFun->text(),
            w.tfAcc->text(),     w.tfPW->text(),          w.tfURL->text(),
            w.tfComment->text(), w.tfTemp->toPlainText()};
}

void ContentEditor::Save()
{
    // One save stores every field: the edits it was asked for are saved, or refused, once.
    // They stay pending until saved.
    m_edited = false;
    if (w.lbList->ListIndex() >= 0) {
        DocEditItem();
    } else if (w.bbDetail->isChecked()) {
        DocNewItem();
    } else {
        Windows::Show<WinNewList>();
        saveEnded(SaveEnd::ToWindow);
    }
}

void ContentEditor::DocNewItem()
{
    auto outcome = EntrySaveRules::Outcome::DatabaseError;
    const bool saved = SaveFlow::New(Fields(), &outcome, fieldToFixShown());
    saveEnded(saved ? SaveEnd::Saved : endOf(outcome));
}

void ContentEditor::DocEditItem()
{
    const auto target = editTarget();
    if (!target) return;
    auto outcome = EntrySaveRules::Outcome::DatabaseError;
    const bool saved =
        SaveFlow::Edit(target->first, target->second, Fields(), &outcome, fieldToFixShown());
    saveEnded(saved ? SaveEnd::Saved : endOf(outcome));
    if (outcome == EntrySaveRules::Outcome::EntryGone) keepAsNewEntry();
}

void ContentEditor::keepAsNewEntry()
{
    // No longer the loaded entry: the refill below leaves the fields as they are.
    m_shownRowid = -1;
    m_shownName = {};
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

std::optional<std::pair<qint64, StoredValue>> ContentEditor::editTarget() const
{
    const int row = w.lbList->ListIndex();
    if (row < 0) return std::nullopt;
    const qint64 rowid = w.lbList->Key(row);
    // The name the entry was loaded with; it is the stored one unless the entry changed since.
    return std::pair{rowid, rowid == m_shownRowid
                                ? m_shownName
                                : StoredValue::Listed(w.lbList->CellBytes(row, 0))};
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
    if (!m_pending) return false;
    if (w.lbList->ListIndex() >= 0) return true;
    // A new entry: fields left empty hold nothing to keep.
    const auto fields = TextFields();
    return std::any_of(fields.begin(), fields.end(),
                       [](const QWidget* field) { return !textOf(field).isEmpty(); });
}

bool ContentEditor::SavePending()
{
    if (!Pending()) return true;
    // Locked, the store is closed: nothing is replaced either, the window being hidden.
    if (App::Instance().EntriesLocked()) return false;
    Save();
    return m_lastSave == SaveEnd::Saved;
}

void ContentEditor::SavePendingQuietly()
{
    if (!Pending()) return;
    App& app = App::Instance();
    if (!app.DataDB || !app.DataDB->IsConnected() || app.EntriesLocked()) return;
    Database& db = *app.DataDB;
    EntrySaveRules::Result result;
    if (const auto target = editTarget()) {
        result = EntrySaveRules::SaveEdit(db, target->first, target->second, Fields());
    } else if (w.bbDetail->isChecked()) {
        result = EntrySaveRules::SaveNew(db, Fields());
    } else {
        return;  // the Note Form hands a new entry to its window, which cannot open now
    }
    // Nothing of a failed save is kept: the stores are committed next.
    if (result.outcome == EntrySaveRules::Outcome::DatabaseError) db.Rollback();
    if (result.Saved()) m_pending = false;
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
