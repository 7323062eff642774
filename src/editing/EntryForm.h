#pragma once

#include <functional>
#include <vector>

#include "core/StoredEntry.h"
#include "editing/EntryFormFields.h"
#include "editing/EntrySaveRules.h"

class Database;

// One entry form's road, the same for the main window's editor, the edit-entry and the
// new-entry windows and the save at quit: the entry the form loaded (each column as stored),
// what its controls showed right after that load, the save, and what the person is shown of
// the save's outcome.
//
// A column counts as changed only when its control's text differs from what the control
// showed after the load; looking at an entry never writes it. The note area gives back the
// value it was loaded with plus what was typed (its own document would turn CR LF into LF and
// a no-break space into a space). The stored values stay what a write is checked against.
class EntryForm {
public:
    // What the form's owner does at an outcome; any may be empty.
    struct Hooks {
        // Before a save that did not go through is reported: brings the field into view.
        std::function<void(EntrySaveRules::Outcome)> beforeReport;
        // A new entry is stored, before the lists show it.
        std::function<void()> beforeShown;
        // The entry was gone and the person let go of what they typed: the form is empty.
        std::function<void()> discarded;
    };

    explicit EntryForm(EntryFormFields controls) : m_controls(controls) {}
    EntryForm(const EntryForm&) = delete;
    EntryForm& operator=(const EntryForm&) = delete;
    ~EntryForm() { Forget(); }

    const EntryFormFields& Controls() const { return m_controls; }
    // The entry the form was loaded from, as stored then; not Loaded() for none.
    const StoredEntry& Loaded() const { return m_loaded; }

    // Shows the entry (none: empty fields), each text control emptied with its undo history
    // first, and takes what the controls then show as shown. The group chooser must hold its
    // rows already.
    void Load(StoredEntry entry);
    // Takes what the controls show now as shown, for a form filled by its owner (the
    // new-entry window's proposal and taken note).
    void TakeShown();
    // One column now shows what the form's owner put there without the person (a group that
    // followed its rename, a note another window took): it counts as shown, and `stored`, when
    // given, as its loaded value.
    void TakeShown(int column, const StoredEntry* stored = nullptr);
    // Lock and close: overwrites the loaded values and the shown texts, and holds no entry.
    void Forget();

    // The texts as a save reads them.
    EntrySaveRules::EntryFields Read() const { return m_controls.Read(); }
    // The columns the person changed since the load. With no entry loaded the group is the
    // list's choice, not a change.
    std::vector<int> Changed() const;
    bool Changed(int column) const;
    bool Pending() const { return !Changed().empty(); }

    // Saves what the person changed in the loaded entry (refused when none is loaded) and
    // shows the outcome: the saved entry in the lists, a refusal's message, a failure's report
    // with rollback. When the entry changed elsewhere, the columns the person left alone show
    // what is stored now. When it is gone, the person chooses: save the typing as a new entry,
    // discard it, or keep editing.
    EntrySaveRules::Result SaveChange(const Hooks& hooks = {});
    // Adds the form's texts as a new entry and shows the outcome the same way.
    EntrySaveRules::Result SaveNew(const Hooks& hooks = {});
    // Saves the change, or the new entry when none is loaded, without a word: for where nobody
    // can be asked (quit, signals).
    EntrySaveRules::Result SaveQuietly(Database& db) const;
    // After a save that nothing reloads (SaveQuietly): the texts count as shown, and the row as
    // now stored as loaded, so a second save finds nothing left.
    void Settle(Database& db);

private:
    // A save refused because the entry changed elsewhere: the columns the person left alone
    // show what is stored, which now counts as loaded and shown.
    void offer(const StoredEntry& stored);
    // The entry is gone: the person's choice, and its outcome.
    EntrySaveRules::Result settleGone(const EntrySaveRules::Result& gone, const Hooks& hooks);
    // The text a column's control shows now; a text area's copy is the caller's to wipe.
    QString shownNow(int column) const;

    EntryFormFields m_controls;
    StoredEntry m_loaded;
    EntrySaveRules::EntryFields m_shown;
};
