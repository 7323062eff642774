#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "editing/EntrySaveRules.h"
#include "generator/GeneratorButtons.h"

class QLineEdit;
class QMenu;
class QuickGenerator;
class QWidget;
class WinMain;

// The content editor of the main window: the Detail Form and the Note Form beside the lists.
// The controls are the main window's members (WinMain.TFName, WinMain.tfPW, ...); this class
// owns what they do: loading and clearing the selected entry, the caption, the password mask,
// the two layouts, saving (by the save rules), auto-save, the field menus and the copy and
// open-URL buttons. The main window's methods of the same names call it.
class ContentEditor : public QObject {
    Q_OBJECT

public:
    explicit ContentEditor(WinMain& window);

    // Layout and loading.
    void DetailUpdate();
    // Places the note frame and area for the current form at the window's current size, and
    // clips the editor's controls to their pane.
    void PlaceNote();
    void PopNewUpdate();
    void CallNote();
    void CallNoteClear();
    // Lock: the fields and the group chooser let go of the loaded entry, of what was typed and
    // of their undo history, and the editor holds no entry; nothing is saved.
    void Forget();
    void LabelContentUpdate();
    void ShowPW();
    void DocNewButton();
    void DocEditButton();

    // Saving: the dispatch, and its two branches on the editor's fields.
    void Save();
    void DocNewItem();
    void DocEditItem();
    // The editor's texts as a save reads them.
    EntrySaveRules::EntryFields Fields() const;
    // A gear button's press: the Username or Password field gets a new value from the
    // generator. The focus stays and nothing is saved now; the value counts as the user's
    // change, so the editor's next save (auto-save included) stores it.
    void Generate(GeneratorButtons::Role role, QuickGenerator& generator);
    // True while the fields hold a change the user made since the entry was last loaded or
    // saved. With no entry loaded, only fields that hold text are worth keeping.
    bool Pending() const;
    qint64 ShownRowid() const { return m_shownRowid; }

    // The one gate that everything replacing, clearing or reloading the loaded entry, or
    // ending the program, passes first: a pending change is saved now, by Save(), with its
    // rules and messages. False when that save was refused or failed, or the change went to
    // the new-entry window instead: the caller must not go on, and the fields keep what was
    // typed.
    bool SavePending();
    // The gate at quit, where nobody can be asked: the same rules and transaction without a
    // word. A change the rules refuse, or whose write fails, is lost only here.
    void SavePendingQuietly();

    // The field menus: the captions offered for a field, and the action of a caption.
    void ConstructFieldMenu(QWidget* field, QMenu& menu) const;
    void FieldMenuAction(QWidget* field, const QString& caption);

    // The Detail Form's controls, shown only in that form.
    std::vector<QWidget*> FieldRows() const;
    // The seven text controls, in the order of the form.
    std::vector<QWidget*> TextFields() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How the last save ended.
    enum class SaveEnd { Saved, Refused, Failed, ToWindow };

    void connectControls();
    void connectFieldMenus();
    void connectButtons();
    // Auto-save when the focus leaves an edited control for another control of the program.
    void focusLeft(Qt::FocusReason reason);
    // Replaces every text without counting as an edit.
    void setTexts(const QString& name, const QString& username, const QString& accNum,
                  const QString& password, const QString& url, const QString& comment,
                  const QString& note);
    static QString textOf(const QWidget* field);
    void setTextOf(QWidget* field, const QString& text);
    void copyField(const QWidget* field);
    // A change by the user: saved by the next auto-save, kept until saved.
    void markEdited();
    void saveEnded(SaveEnd end);
    // The entry being changed was deleted or renamed elsewhere: what was typed stays in the
    // fields as a new entry, which the next save creates, and the list shows the store.
    void keepAsNewEntry();
    static SaveEnd endOf(EntrySaveRules::Outcome outcome);
    // The entry a save changes: its rowid and the name it was loaded with; nullopt with none
    // selected.
    std::optional<std::pair<qint64, StoredValue>> editTarget() const;
    // The list boxes (and their viewports) and the search box, whose clicks and keys can
    // replace the loaded entry.
    std::array<QObject*, 5> entryReplacingControls() const;
    bool replacesEntry(const QObject* watched) const;

    WinMain& w;
    // The entry the fields were loaded from: its rowid (-1: none) and its stored name.
    qint64 m_shownRowid = -1;
    StoredValue m_shownName;
    // Changed since the last save was tried: leaving a field saves.
    bool m_edited = false;
    // Changed since the entry was loaded or last saved: the gate saves.
    bool m_pending = false;
    bool m_loading = false;
    SaveEnd m_lastSave = SaveEnd::Saved;
    // An auto-save that the focus change of a click ran did not save: the click must not go on
    // to change the selection, or the typed values would be replaced.
    bool m_holdClick = false;
};
