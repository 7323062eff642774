#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/StoredEntry.h"
#include "editing/EntryForm.h"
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
    // True while a field differs from what it showed when the entry was loaded (a text changed
    // back is no change). With no entry loaded, fields the user filled are worth keeping.
    bool Pending() const { return m_form.Pending(); }
    qint64 ShownRowid() const { return m_form.Loaded().rowid(); }
    // The entry the fields were loaded from, as stored then; not Loaded() for none.
    const StoredEntry& Loaded() const { return m_form.Loaded(); }

    // The one gate that everything replacing, clearing or reloading the loaded entry, or
    // ending the program, passes first: a pending change is saved now, by Save(), with its
    // rules and messages. False when that save was refused or failed, or the change went to
    // the new-entry window instead: the caller must not go on, and the fields keep what was
    // typed.
    bool SavePending();
    // The gate at quit, where nobody can be asked: the same rules and transaction without a
    // word. A change the rules refuse, or whose write fails, is lost only here. A note typed in
    // the Note Form with no entry chosen is saved as the new-entry window would propose it.
    void SavePendingQuietly();
    // The gate at Lock: like SavePending, but a note typed in the Note Form with no entry
    // chosen is saved as the new-entry window would propose it, since no window may open.
    bool SavePendingWithoutWindow();
    // The new-entry window took the editor's note when it opened (`note`): before its OK saves,
    // the editor's own pending new entry is saved first, unless it is just that note, which the
    // window's entry carries. False (with a message naming the editor's entry) when the editor
    // holds another new entry typed with that same note, or its save was refused.
    bool SaveBeforeNewWindow(const QString& note);
    // After a gate that did not go through: true when its save was refused or failed, false
    // when the change went to the new-entry window instead.
    bool NotSaved() const
    {
        return m_lastSave == SaveEnd::Refused || m_lastSave == SaveEnd::Failed;
    }
    // The person gave up the pending change: the fields show the loaded entry as it was loaded
    // (none: empty), and nothing is saved.
    void GiveUp();
    // The window saved the note it took: the editor lets it go (it counts as shown), so the
    // entry shown next loads.
    void ReleaseTakenNote(const QString& note);
    // Qt asks the event filter installed last first. The gate must judge a click or key in a
    // list or the search box before any other filter there acts on it (the search box's own
    // press empties it, which searches): whoever adds a filter to such a control calls this
    // afterwards, which puts the gate in front again.
    void GateFirst(QObject* control);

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
    // Shows the entry (none: empty fields) without counting as an edit. A pending change is
    // saved first; false, with everything kept, when that save was refused or failed. No door,
    // however it reaches here, can drop typing.
    bool load(StoredEntry entry);
    // A load refused: the list shows the entry the fields hold again.
    void keepSelection();
    // A save from the editor now would open the new-entry window (a new entry in the Note
    // Form) instead of saving in place.
    bool handsToWindow() const;
    // A Note Form note with no entry chosen, saved as the new-entry window would propose it.
    EntrySaveRules::Result saveProposedNote(bool quietly);
    static QString textOf(const QWidget* field);
    void setTextOf(QWidget* field, const QString& text);
    void copyField(const QWidget* field);
    // A change by the user: saved by the next auto-save, kept until saved.
    void markEdited();
    // The Detail toggle, pressed by the person.
    void detailToggled();
    void saveEnded(SaveEnd end);
    // The entry being changed was gone and the person let go of what they typed: the form is
    // empty and the list shows the store.
    void discarded();
    static SaveEnd endOf(EntrySaveRules::Outcome outcome);
    // What the editor's form does at a save's outcome.
    EntryForm::Hooks hooks();
    // Runs one of the form's saves as the editor's save.
    void saveBy(EntrySaveRules::Result (EntryForm::*save)(const EntryForm::Hooks&));
    // The list boxes (and their viewports) and the search box, whose clicks and keys can
    // replace the loaded entry.
    std::array<QObject*, 5> entryReplacingControls() const;
    bool replacesEntry(const QObject* watched) const;
    // A click (or drop) in a list or the search box: true when it may go on after the gate.
    // A click in a list acts on the row it was pressed on, also when the save the gate ran
    // refilled the list and put another row there.
    bool clickGoesOn(QObject* watched, const QEvent& event);
    // A save that did not go through while the field it is about lies out of view (narrow
    // mode, or the Note Form): the editor is brought back, before the message, with that field
    // focused.
    std::function<void(EntrySaveRules::Outcome)> fieldToFixShown();
    void showFieldToFix(EntrySaveRules::Outcome outcome);

    WinMain& w;
    // The entry the fields were loaded from, and what they showed then.
    EntryForm m_form;
    // A save is under way: the reload it ends with shows what was just stored.
    bool m_saving = false;
    // Changed since the last save was tried: leaving a field saves.
    bool m_edited = false;
    bool m_loading = false;
    SaveEnd m_lastSave = SaveEnd::Saved;
    // An auto-save that the focus change of a click ran did not save: the click must not go on
    // to change the selection, or the typed values would be replaced.
    bool m_holdClick = false;
    // What LabelContent shows: overwritten when replaced, since it names the entry.
    QString m_label;
};
