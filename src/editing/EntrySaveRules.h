#pragma once

#include <QString>
#include <optional>

#include "core/StoredValue.h"

class Database;

// The one set of rules by which an entry is created or changed, whatever form it was typed
// in: the content editor of the main window, the new-entry window or the edit-entry window.
// No widgets: the forms hand in their texts and turn the result into what the user sees.
//
// Names are stored as typed and compared trimmed with trimmed. A save writes in one
// transaction and commits it. On Outcome::DatabaseError the store's error is left set and
// its transaction open, so that the caller reports it with a rollback
// (App::DisplayDatabaseError(true)); nothing of the save is then kept.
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
};

enum class Outcome {
    Saved,
    BlankName,      // the trimmed name is empty
    DuplicateName,  // another entry's trimmed name equals it
    EntryGone,      // the entry being changed was deleted or renamed meanwhile
    DatabaseError,  // a read, write or the commit failed: report with rollback
    GroupGone,      // the chosen group is not in GroupTable (renamed or deleted meanwhile)
    NoEntryChosen,  // a change was asked for with no entry loaded
};

struct Result {
    Outcome outcome = Outcome::Saved;
    qint64 rowid = -1;    // the saved entry's row
    QString trimmedName;  // the name as the messages quote it
    QString group;        // the group a GroupGone refusal names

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

// Whether an entry other than the row `except` has this trimmed name; nullopt when the read
// failed (the store's error is set).
std::optional<bool> NameTaken(Database& db, const QString& trimmedName, qint64 except = -1);

// Adds a row; the first entry of a store also adds the pseudo-groups.
Result SaveNew(Database& db, const EntryFields& fields);

// Changes the row `rowid`, which must still carry the name `storedName` (as ReadEntry read it,
// or as the entry list holds it); a rowid below zero (no entry loaded) is refused. A name or
// group left as loaded keeps its stored value.
Result SaveEdit(Database& db, qint64 rowid, const StoredValue& storedName,
                const EntryFields& fields);

}  // namespace EntrySaveRules
