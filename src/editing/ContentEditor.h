#pragma once

#include <QObject>
#include <QString>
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
    // True while the fields hold a change the user made since the entry was loaded.
    bool Edited() const { return m_edited; }
    qint64 ShownRowid() const { return m_shownRowid; }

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

    WinMain& w;
    // The entry the fields were loaded from: its rowid (-1: none) and its stored name.
    qint64 m_shownRowid = -1;
    StoredValue m_shownName;
    bool m_edited = false;
    bool m_loading = false;
    bool m_refused = false;  // the last save was refused or failed
    // An auto-save that the focus change of a click ran was refused: the click must not go on
    // to change the selection, or the typed values would be replaced.
    bool m_holdClick = false;
};
