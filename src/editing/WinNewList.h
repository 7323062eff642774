#pragma once

#include "editing/EntryWindow.h"

class BevelButton;
class QLabel;

// The new-entry window: a new entry typed in a window of its own (narrow mode, or Save in
// the Note Form with nothing selected). It proposes a default name, offers the main window's
// groups with the current one chosen and takes over the main window's note. OK stores the
// entry by the save rules and closes the window; a refused save keeps it open as typed.
class WinNewList : public EntryWindow {
    Q_OBJECT

public:
    WinNewList();

    // Default name, group rows and choice, the main window's note, the title.
    void Event_Open();
    void bbCreate_Action();
    void bbCancel_Action();
    void BevelButton1_Action();

    QLabel* LabelNewDoc = nullptr;
    QLabel* LabelNewDoc1 = nullptr;
    BevelButton* bbCancel = nullptr;
    BevelButton* bbCreate = nullptr;
    QLabel* LabelNewDoc2 = nullptr;
    QLabel* LabelNewDoc21 = nullptr;
    QLabel* LabelNewDoc211 = nullptr;
    QLabel* LabelNewDoc2111 = nullptr;
    QLabel* LabelNewDoc21111 = nullptr;
    QLabel* LabelNewDoc211111 = nullptr;
    BevelButton* BevelButton1 = nullptr;  // "Try Example"

    void ForgetEntry() override;
    // The note the window took from the main window's editor when it opened.
    const QString& TakenNote() const { return m_takenNote; }

private:
    // The main window editor's note, which the window took when it opened.
    QString m_takenNote;
};
