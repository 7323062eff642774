/*
 * Moves text between an entry's numbered columns and the form's widgets. Load passes each column
 * to Show, which finds the widget through Control; Read goes the other way and gathers all of them
 * for a save. Both need all eight pointers set.
 */
#include "editing/EntryFormFields.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/ChooserRows.h"
#include "platform/NoteArea.h"

EntrySaveRules::EntryFields EntryFormFields::Read() const
{
    // Values are matched by position, so two swapped texts would still compile and be saved under
    // each other's column.
    return {name->text(),    group->currentText(), username->text(),
            accNum->text(),  password->text(),     url->text(),
            comment->text(), note->Text(),         ChooserRows::Chosen(*group)};
}

QWidget* EntryFormFields::Control(int column) const
{
    switch (column) {
    case StoredEntry::Name:
        return name;
    case StoredEntry::Group:
        return group;
    case StoredEntry::Username:
        return username;
    case StoredEntry::AccNum:
        return accNum;
    case StoredEntry::Password:
        return password;
    case StoredEntry::Url:
        return url;
    case StoredEntry::Comment:
        return comment;
    // Note, and also any number outside the columns.
    default:
        return note;
    }
}

void EntryFormFields::Show(int column, const StoredValue& value) const
{
    QWidget* control = Control(column);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(value.Text());
    } else if (control == note) {
        note->ShowText(value.Text());
    } else {
        // Only the group is left here; it gets the whole value, since NULL and '' can show the
        // same text.
        ChooserRows::Show(*group, value);
    }
}

void EntryFormFields::Load(const StoredEntry& entry) const
{
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        Show(column, entry.Value(column));
    }
}
