// Saving from the content editor: the dispatch, its two branches, auto-save, and the road of
// every save (SaveFlow) that the entry windows share.
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/App.h"
#include "app/Windows.h"
#include "browse/EntryListRows.h"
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

bool accepted(const EntrySaveRules::Result& result, const QString& changedName)
{
    App& app = App::Instance();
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

bool New(const EntrySaveRules::EntryFields& fields)
{
    const auto result = EntrySaveRules::SaveNew(*App::Instance().DataDB, fields);
    if (!accepted(result, {})) return false;
    if (WinMain* main = Windows::Live<WinMain>()) main->ShowSavedEntry(result.rowid, fields.group);
    return true;
}

bool Edit(qint64 rowid, const StoredValue& storedName, const EntrySaveRules::EntryFields& fields)
{
    const auto result =
        EntrySaveRules::SaveEdit(*App::Instance().DataDB, rowid, storedName, fields);
    if (!accepted(result, storedName.Text())) return false;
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
    m_edited = false;
    m_refused = false;
    if (w.lbList->ListIndex() >= 0) {
        DocEditItem();
    } else if (w.bbDetail->isChecked()) {
        DocNewItem();
    } else {
        Windows::Show<WinNewList>();
    }
}

void ContentEditor::DocNewItem() { m_refused = !SaveFlow::New(Fields()); }

void ContentEditor::DocEditItem()
{
    const int row = w.lbList->ListIndex();
    if (row < 0) return;
    const qint64 rowid = w.lbList->Key(row);
    // The name the entry was loaded with; it is the stored one unless the entry changed since.
    const StoredValue stored =
        rowid == m_shownRowid ? m_shownName : StoredValue::Listed(w.lbList->CellBytes(row, 0));
    m_refused = !SaveFlow::Edit(rowid, stored, Fields());
}

void ContentEditor::focusLeft(Qt::FocusReason reason)
{
    // A menu, a message box or another window taking the focus is no leaving of the field.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::MenuBarFocusReason) {
        return;
    }
    if (!m_edited) return;
    // Locked: the store is closed. The change stays pending and is saved when the field is
    // left after the login.
    if (App::Instance().EntriesLocked()) return;
    Save();
    if (m_refused && reason == Qt::MouseFocusReason) {
        // Refused: the click that moved the focus must not change the selection. It is
        // delivered right after this; the flag lasts only until then.
        m_holdClick = true;
        QTimer::singleShot(0, this, [this] { m_holdClick = false; });
    }
}

bool ContentEditor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        if (watched != w.lbList->viewport() && watched != w.lbGroup->viewport()) {
            focusLeft(static_cast<QFocusEvent*>(event)->reason());
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_holdClick && (watched == w.lbList->viewport() || watched == w.lbGroup->viewport())) {
            m_holdClick = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
