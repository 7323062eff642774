#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/EntryQueries.h"
#include "core/StoredEntry.h"
#include "core/StoredValue.h"

class Database;

// The one set of rules by which an entry is created or changed, whatever form it was typed
// in: the content editor of the main window, the new-entry window or the edit-entry window.
// No widgets: the forms hand in their texts and turn the result into what the user sees.
//
// Names are stored as typed and compared trimmed with trimmed. A change writes only the columns
// whose text the person changed from the entry as loaded, and only while each of them still
// holds the value it was loaded with. A save writes in one transaction and commits it. On
// Outcome::DatabaseError the store's error is left set and its transaction open, so that the caller
// reports it with a rollback (App::DisplayDatabaseError(true)); nothing of the save is then kept.
namespace EntrySaveRules {

// The texts of one form, as typed.
struct EntryFields {
    QString name;
    QString group;  // the group chooser's text; empty when nothing is chosen
    QString username;
    QString accNum;
    QString password;
    QString url;
    QString comment;
    QString note;
    // The group list's row the chooser's text was picked from, when it was: a group is filed
    // by its name as GroupTable stores it, which the text may not spell (bytes that are not
    // UTF-8). nullopt: the text alone names the group.
    std::optional<EntryQueries::GroupRow> groupRow;

    // The text of a column, in StoredEntry's order.
    const QString& Text(int column) const;
    QString& Text(int column);
};

enum class Outcome {
    Saved,
    BlankName,         // the trimmed name is empty
    DuplicateName,     // another entry's trimmed name equals it
    EntryGone,         // the entry being changed was deleted or renamed meanwhile
    DatabaseError,     // a read, write or the commit failed: report with rollback
    GroupGone,         // the chosen group is not in GroupTable (renamed or deleted meanwhile)
    NoEntryChosen,     // a change was asked for with no entry loaded
    ChangedElsewhere,  // a column being written was changed by another window or program
};

struct Result {
    Outcome outcome = Outcome::Saved;
    qint64 rowid = -1;     // the saved entry's row
    QString trimmedName;   // the name as the messages quote it
    QString group;         // the group a GroupGone refusal names
    bool written = false;  // false for a change that changed nothing: no write was made
    // ChangedElsewhere: the row as it is stored now, which the form offers instead.
    std::optional<StoredEntry> stored;

    bool Saved() const { return outcome == Outcome::Saved; }
    // The message box text of a refused save, empty for Saved and DatabaseError. itemWord is
    // the program's word for an entry.
    QString Message(const QString& itemWord, const QString& changedName = {}) const;
};

QString TrimmedName(const QString& name);
// The group a save files the entry under: "UnGroup" for no group or "All Groups".
QString StoredGroup(const QString& chooserText);

// Whether a save may file an entry under the chooser's text: "UnGroup" (also for no group and
// "All Groups") or a group GroupTable holds. (A change that leaves an entry in the group it
// has keeps it, listed or not.) nullopt when the read failed (the store's error is set).
std::optional<bool> GroupKnown(Database& db, const QString& chooserText);

// The columns whose text differs from what the form showed right after its load (`shown`); a
// text changed and changed back is no change. A group counts as changed when its text or the
// group list row it was picked from differs.
std::vector<int> ChangedColumns(const EntryFields& shown, const EntryFields& fields);

// Whether an entry other than the row `except` has this trimmed name; nullopt when the read
// failed (the store's error is set).
std::optional<bool> NameTaken(Database& db, const QString& trimmedName, qint64 except = -1);

// Adds a row; the first entry of a store also adds the pseudo-groups.
Result SaveNew(Database& db, const EntryFields& fields);

// Changes the row that `loaded` was read from, which must still carry its stored name: only
// the columns whose text differs from what the form showed after the load (`shown`) are
// written, each only while it still holds its loaded value (otherwise ChangedElsewhere, with
// the row as stored now). No entry loaded is refused; no column changed is Saved with nothing
// written and no rule asked. The name rules apply to a name being written only.
Result SaveEdit(Database& db, const StoredEntry& loaded, const EntryFields& shown,
                const EntryFields& fields);
// The same for a form that shows the loaded values' texts exactly as they decode.
Result SaveEdit(Database& db, const StoredEntry& loaded, const EntryFields& fields);
// The loaded values' texts (UTF-8 decoded, NULL as empty) as a form would show them.
EntryFields TextsOf(const StoredEntry& loaded);

// The entry `loaded` was read from is gone, and the person chose to keep what they typed as a
// new entry: a new row takes the columns they changed (measured as SaveEdit measures) as typed,
// and every other column as loaded, storage class and bytes. The name rules apply to the name
// the row gets.
Result SaveAsNew(Database& db, const StoredEntry& loaded, const EntryFields& shown,
                 const EntryFields& fields);

}  // namespace EntrySaveRules
