/*
 * Keeps the baseline against which the editor's typing is judged and runs the saves that rest on
 * it. m_loaded holds the entry as stored and m_shown holds what the controls showed then; a column
 * counts as changed when its control now differs from m_shown. The saves hand both, with the
 * present texts, to EntrySaveRules. Load, Settle and offer move the baseline on, so a value put
 * into a control by code must be followed by TakeShown or it would pass for typing.
 */
#include "editing/EntryForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "app/App.h"
#include "core/SecretText.h"
#include "editing/SaveFlow.h"
#include "platform/ChooserRows.h"
#include "platform/ForgetTexts.h"
#include "platform/NoteArea.h"
#include "platform/Platform.h"

namespace {

bool contains(const std::vector<int>& columns, int column)
{
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

}  // namespace

void EntryForm::Load(StoredEntry entry)
{
    m_loaded.Forget();
    m_loaded = std::move(entry);
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        // The group chooser is left as it is, so loading an empty entry keeps its present choice,
        // which TakeShown then records.
        if (column != StoredEntry::Group) ForgetTexts::Field(m_controls.Control(column));
    }
    if (m_loaded.Loaded()) m_controls.Load(m_loaded);
    // Comes last because it reads the controls: taken before they are filled, the loaded texts
    // would count as changes.
    TakeShown();
}

void EntryForm::TakeShown()
{
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) TakeShown(column);
}

// Without `stored` only the shown text moves on and m_loaded keeps its value; with it both move
// together.
void EntryForm::TakeShown(int column, const StoredEntry* stored)
{
    QString& shown = m_shown.Text(column);
    SecretText::Wipe(shown);
    shown = shownNow(column);
    if (column == StoredEntry::Group) m_shown.groupRow = ChooserRows::Chosen(*m_controls.group);
    if (stored != nullptr) m_loaded.Adopt(column, *stored);
}

// The controls are not touched here: text still standing in them would count as changed against
// the emptied baseline.
void EntryForm::Forget()
{
    m_loaded.Forget();
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        SecretText::Wipe(m_shown.Text(column));
    }
    m_shown.groupRow.reset();
}

QString EntryForm::shownNow(int column) const
{
    switch (column) {
    case StoredEntry::Group:
        return m_controls.group->currentText();
    case StoredEntry::Note:
        return m_controls.note->Text();
    default:
        return static_cast<QLineEdit*>(m_controls.Control(column))->text();
    }
}

// With no entry loaded, picking another group and typing a note gives just {Note}, the exact list
// SaveBeforeNewWindow compares with.
std::vector<int> EntryForm::Changed() const
{
    EntrySaveRules::EntryFields now = Read();
    std::vector<int> changed = EntrySaveRules::ChangedColumns(m_shown, now);
    // The note area makes a new copy at each read: it holds the note and goes here.
    SecretText::Wipe(now.note);
    // With no entry loaded the chooser follows the group list: no change of the person's.
    if (!m_loaded.Loaded()) std::erase(changed, static_cast<int>(StoredEntry::Group));
    return changed;
}

bool EntryForm::Changed(int column) const
{
    const std::vector<int> changed = Changed();
    return std::find(changed.begin(), changed.end(), column) != changed.end();
}

// Leaves the baseline alone, so after a success the caller has to call Settle, or the same change
// stays pending.
EntrySaveRules::Result EntryForm::SaveQuietly(Database& db) const
{
    return m_loaded.Loaded() ? EntrySaveRules::SaveEdit(db, m_loaded, m_shown, Read())
                             : EntrySaveRules::SaveNew(db, Read());
}

void EntryForm::Settle(Database& db)
{
    if (m_loaded.Loaded()) {
        // When the entry cannot be read again the older m_loaded stays, yet the texts on screen
        // still become the baseline below.
        if (auto stored = StoredEntry::Read(db, m_loaded.rowid()); stored && stored->Loaded()) {
            m_loaded.Forget();
            m_loaded = std::move(*stored);
        }
    }
    TakeShown();
}

EntrySaveRules::Result EntryForm::SaveNew(const Hooks& hooks)
{
    return SaveFlow::New(Read(), hooks.beforeShown, hooks.beforeReport);
}

EntrySaveRules::Result EntryForm::SaveChange(const Hooks& hooks)
{
    using EntrySaveRules::Outcome;
    const EntrySaveRules::EntryFields fields = Read();
    Database& db = *App::Instance().DataDB;
    auto result = EntrySaveRules::SaveEdit(db, m_loaded, m_shown, fields);
    if (result.outcome == Outcome::EntryGone) return settleGone(result, hooks);
    if (!SaveFlow::Reported(result, m_loaded.Text(StoredEntry::Name), hooks.beforeReport)) {
        // The result still goes back as not saved; the person decides with the next save.
        if (result.outcome == Outcome::ChangedElsewhere && result.stored) offer(*result.stored);
        return result;
    }
    SaveFlow::ShowSaved(result.rowid);
    return result;
}

EntrySaveRules::Result EntryForm::settleGone(const EntrySaveRules::Result& gone, const Hooks& hooks)
{
    App& app = App::Instance();
    if (hooks.beforeReport) hooks.beforeReport(gone.outcome);
    const QString message =
        gone.Message(app.ItemName, m_loaded.Text(StoredEntry::Name)) +
        QStringLiteral("\n\nSave as New stores what you typed as a new ") + app.ItemName +
        QStringLiteral(
            ", with the fields you did not change as they were. Discard drops what you "
            "typed. Keep Editing leaves everything as it is here.");
    enum Choice { AsNew, Discard, Keep };
    const int choice = platform::dialogs().Choose(
        message,
        {QStringLiteral("Save as New"), QStringLiteral("Discard"), QStringLiteral("Keep Editing")},
        AsNew);
    if (choice == Discard) {
        // Emptied before the hook runs, so the list refill there finds no typing pending.
        Load({});
        if (hooks.discarded) hooks.discarded();
        // Discard also returns the EntryGone outcome, which the editor counts as Refused, so the
        // action that asked for the save does not go on.
        return gone;
    }
    if (choice != AsNew) return gone;
    EntrySaveRules::EntryFields fields = Read();
    auto result = EntrySaveRules::SaveAsNew(*app.DataDB, m_loaded, m_shown, fields);
    if (!SaveFlow::Reported(result, {}, hooks.beforeReport)) return result;
    // Filed under the group picked, or under the one the form showed when left alone; the
    // lists are shown from a copy, since showing them reloads the form.
    if (!contains(EntrySaveRules::ChangedColumns(m_shown, fields), StoredEntry::Group)) {
        fields.group = m_shown.group;
        fields.groupRow = m_shown.groupRow;
    }
    if (hooks.beforeShown) hooks.beforeShown();
    SaveFlow::ShowSaved(result.rowid, &fields);
    return result;
}

// Say name A and note N were loaded, N2 was typed, and the store now holds B and N3. The name
// control shows B, which becomes its baseline. The note keeps N2 while m_loaded takes N3, and
// since m_shown still has N, the note stays changed.
void EntryForm::offer(const StoredEntry& stored)
{
    const std::vector<int> typed = Changed();
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        if (contains(typed, column)) {
            // Typed over it: a save again stores the typing over what is stored now.
            m_loaded.Adopt(column, stored);
            continue;
        }
        // Shown first, then taken as shown: in the other order the offered value would look like
        // typing.
        m_controls.Show(column, stored.Value(column));
        TakeShown(column, &stored);
    }
}
