// Saving from the content editor: the dispatch to its form's save, what the editor does at
// an outcome, and the gate's saves (now, at Lock, at quit, before the new-entry window).
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <vector>

#include "app/App.h"
#include "app/Windows.h"
#include "core/Database.h"
#include "core/ShownText.h"
#include "editing/ContentEditor.h"
#include "editing/SaveFlow.h"
#include "editing/WinNewList.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"
#include "platform/NoteArea.h"
#include "platform/Platform.h"

EntrySaveRules::EntryFields ContentEditor::Fields() const { return m_form.Read(); }

void ContentEditor::Save()
{
    // One save stores every change: the edits it was asked for are saved, or refused, once.
    // They stay pending until saved.
    m_edited = false;
    if (handsToWindow()) {
        Windows::Show<WinNewList>();
        saveEnded(SaveEnd::ToWindow);
    } else if (m_form.Loaded().Loaded() || w.lbList->ListIndex() >= 0) {
        DocEditItem();
    } else {
        DocNewItem();
    }
}

EntryForm::Hooks ContentEditor::hooks()
{
    return {fieldToFixShown(), {}, [this] { discarded(); }};
}

void ContentEditor::DocNewItem() { saveBy(&EntryForm::SaveNew); }

void ContentEditor::DocEditItem() { saveBy(&EntryForm::SaveChange); }

void ContentEditor::saveBy(EntrySaveRules::Result (EntryForm::*save)(const EntryForm::Hooks&))
{
    // The save's reload shows what it stored; an offer of what is stored elsewhere is no edit.
    m_saving = true;
    m_loading = true;
    const auto result = (m_form.*save)(hooks());
    m_loading = false;
    m_saving = false;
    saveEnded(endOf(result.outcome));
}

void ContentEditor::discarded()
{
    App::Instance().UpdatelbList();
    {
        // A refill that failed keeps the stale row; it is let go without clearing the fields.
        const QSignalBlocker quiet(w.lbList->selectionModel());
        w.lbList->SetListIndex(-1);
    }
    w.LabelRightUpdate();
    LabelContentUpdate();
    // The entry let go is named nowhere any more.
    w.TitleByGroup();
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
        // A saved entry the lists did not load again (not listed) counts as shown as stored.
        if (Pending()) m_form.Settle(*App::Instance().DataDB);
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

bool ContentEditor::handsToWindow() const
{
    return !m_form.Loaded().Loaded() && w.lbList->ListIndex() < 0 && !w.bbDetail->isChecked();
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
    fields.note = w.tfTemp->Text();
    if (quietly) return EntrySaveRules::SaveNew(*App::Instance().DataDB, fields);
    m_saving = true;
    auto result = SaveFlow::New(fields, [this] { load({}); });
    m_saving = false;
    return result;
}

bool ContentEditor::SaveBeforeNewWindow(const QString& note)
{
    if (!Pending() || m_form.Loaded().Loaded()) return SavePending();
    const EntrySaveRules::EntryFields fields = Fields();
    // The window's entry carries the note: it is saved once, by the window.
    if (fields.note == note && m_form.Changed() == std::vector<int>{StoredEntry::Note}) {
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
    if (m_form.Loaded().Loaded() || w.tfTemp->Text() != note) return;
    m_form.TakeShown(StoredEntry::Note);
}

void ContentEditor::SavePendingQuietly()
{
    if (!Pending()) return;
    App& app = App::Instance();
    if (!app.DataDB || !app.DataDB->IsConnected() || app.EntriesLocked()) return;
    Database& db = *app.DataDB;
    const bool proposedNote = !m_form.Loaded().Loaded() && !w.bbDetail->isChecked();
    const EntrySaveRules::Result result =
        proposedNote ? saveProposedNote(true) : m_form.SaveQuietly(db);
    // Nothing of a failed save is kept: the stores are committed next.
    if (result.outcome == EntrySaveRules::Outcome::DatabaseError) db.Rollback();
    if (!result.Saved()) return;
    // Saved once: a second gate at the same quit finds nothing left to save.
    m_form.Settle(db);
}
