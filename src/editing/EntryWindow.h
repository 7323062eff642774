#pragma once

#include <QHash>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "editing/EntryForm.h"
#include "editing/EntrySaveRules.h"
#include "generator/GeneratorButtons.h"
#include "generator/QuickGenerator.h"

class AnchorLayout;
class BevelButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class NoteArea;

// What the new-entry and the edit-entry windows share: the eight fields under the names the
// content editor uses, the layout from a table of design rectangles and edge locks, the tab
// order, the password mask (it follows the main window's Show toggle), tooltips at the
// pointer, and the group chooser filled from the main window's group list and refilled
// whenever that list is.
class EntryWindow : public QWidget {
    Q_OBJECT

public:
    QComboBox* PopNew = nullptr;
    QLineEdit* TFName = nullptr;
    QLineEdit* TFun = nullptr;
    QLineEdit* tfAcc = nullptr;
    QLineEdit* tfPW = nullptr;
    QLineEdit* tfURL = nullptr;
    QLineEdit* tfComment = nullptr;
    NoteArea* tfTemp = nullptr;
    // The buttons both windows have: name, user name and password generators, open URL, Clear.
    BevelButton* bbName = nullptr;
    BevelButton* bbUN = nullptr;
    BevelButton* bbPW = nullptr;
    BevelButton* bbURL = nullptr;
    BevelButton* bbClear = nullptr;

    // The window's texts as a save reads them.
    EntrySaveRules::EntryFields Fields() const { return m_form->Read(); }
    // The window's form: its controls, the entry it loaded and what they showed then.
    EntryForm& Form() const { return *m_form; }
    // Refills the group chooser from the main window's group list, after groups were made,
    // renamed or deleted. The chosen text stays chosen; a text the list no longer holds stays
    // as a row of its own, so that a save names it and is refused instead of filing the entry
    // elsewhere unasked. Unless the person chose a row, a window may follow a group of its own
    // instead (FollowedEntry).
    void RefreshGroupChooser();
    // Every open entry window follows the main window's group list.
    static void GroupsChanged();
    // Lock: lets go of the entry values the window keeps beside its fields.
    virtual void ForgetEntry()
    {
        m_form->Forget();
        Quick.Forget();
    }
    // Empties the seven text fields; the chooser keeps its rows and choice.
    void bbClear_Action();
    // Hands the URL field's text to the browser (web and mail addresses only).
    void bbURL_Action();
    // Masks the password while the main window's Show toggle is up.
    void ShowPW();
    // The gear buttons: the field beside the button gets a new value from this window's own
    // generator. A press keeps the focus and saves nothing; the window's OK or Save does.
    void bbName_Action();
    void bbUN_Action();
    void bbPW_Action();

    // This window's quick generator; another window's presses never touch it.
    QuickGenerator Quick;

    // A copy button's tooltip waits a moment first; this shows it now (the timer's end).
    void ShowPendingHint();
    const QTimer& HintTimer() const { return m_hintTimer; }

protected:
    EntryWindow(const QString& title, QSize size);

    struct Row {
        const char* name;
        QRect rect;
        int locks;
    };
    // Places a made control by its design rectangle and locks, under its name.
    template <class Control>
    Control* Make(const Row& row)
    {
        auto* control = new Control(this);
        place(control, row);
        return control;
    }
    QLabel* MakeLabel(const Row& row, const char* text);
    // An icon button: with a caption the icon lies over it, without one it is the icon alone.
    BevelButton* MakeButton(const Row& row, const char* caption, const QPixmap* picture);
    // After every control is made: tab order, looks, mask, and the shared buttons' actions
    // and tooltips.
    void FinishControls();
    // What this window reads or saves reloads the main window's editor: a change typed there
    // (in a form that narrow mode may hide), for its loaded entry or as a new one in the Detail
    // Form, is saved first. False when that save was refused or failed: the window goes no
    // further. (A new entry typed in the Note Form is saved by way of the new-entry window,
    // which takes the note when it opens.)
    static bool MainEditorSaved();
    // Rows of the main window's group list, in order, in place of the chooser's; none chosen.
    void FillGroupChooser();
    // The entry whose stored group a refill shows while the person has not chosen one (the
    // loaded entry, read anew: its group may have been renamed); nullopt: the text shown stays.
    virtual std::optional<StoredEntry> FollowedEntry() { return std::nullopt; }
    void OnHoverTooltip(QWidget* control, const QString& text, bool delayed = false);
    // Wires the three gear buttons to their handlers; entering one shows its hint at once.
    void ConnectGenerators();
    // Copies the field's text; a password as a secret.
    void CopyField(const QWidget* field) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QWidget* control, const Row& row);

    AnchorLayout* m_layout;
    // Made with the controls (FinishControls).
    std::unique_ptr<EntryForm> m_form;
    bool m_groupChosen = false;  // the person picked a row of the chooser
    QHash<QObject*, std::pair<QString, bool>> m_hints;
    QTimer m_hintTimer;
    QString m_pendingHint;
};
