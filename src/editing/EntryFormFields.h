#pragma once

#include <QString>

#include "core/StoredEntry.h"
#include "editing/EntrySaveRules.h"

class QComboBox;
class QLineEdit;
class NoteArea;
class QWidget;

// The eight controls of an entry form (the main window's editor, the new-entry and the
// edit-entry windows) by column: what a save reads from them and what a load or a refused save
// shows in them.
struct EntryFormFields {
    QLineEdit* name = nullptr;
    QComboBox* group = nullptr;
    QLineEdit* username = nullptr;
    QLineEdit* accNum = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* url = nullptr;
    QLineEdit* comment = nullptr;
    NoteArea* note = nullptr;

    // The texts as a save reads them, with the group list row the chooser's text came from.
    EntrySaveRules::EntryFields Read() const;
    QWidget* Control(int column) const;
    // Shows a column's value: its text, the group as the chooser's row that keeps that very
    // value (a row of its own when the chooser lacks it).
    void Show(int column, const StoredValue& value) const;
    // Shows every column of the entry.
    void Load(const StoredEntry& entry) const;
};
