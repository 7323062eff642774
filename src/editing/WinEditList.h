#pragma once

#include "editing/EntryWindow.h"

class BevelButton;
class QLabel;

// The edit-entry window: changes the entry that was selected in the main window when the
// window was made, whatever is selected later. Save writes into that entry (found by its
// rowid, and only while it still carries the name it was loaded with) and closes the window;
// a refused or failed save keeps it open as typed. The group chooser shows the entry's own
// group, also one the group list lacks: only the person choosing another moves the entry.
class WinEditList : public EntryWindow {
    Q_OBJECT

public:
    WinEditList();

    // Title, then the selected entry loaded; closes at once when the entry list is empty.
    void Event_Open();
    void bbEditList_Action();
    void bbCancel_Action();

    // The entry the window shows, each column as stored when it was read; not Loaded() when
    // none was selected.
    const StoredEntry& Loaded() const { return Form().Loaded(); }

    QLabel* LabelNewDoc = nullptr;
    QLabel* LabelNewDoc1 = nullptr;
    QLabel* LabelNewDoc2 = nullptr;
    QLabel* LabelNewDoc21 = nullptr;
    QLabel* LabelNewDoc211 = nullptr;
    QLabel* LabelNewDoc2111 = nullptr;
    QLabel* LabelNewDoc21111 = nullptr;
    QLabel* LabelNewDoc211111 = nullptr;
    BevelButton* bbCancel = nullptr;
    BevelButton* bbEditList = nullptr;
    BevelButton* bbUNsmall = nullptr;
    BevelButton* bbACCsmall = nullptr;
    BevelButton* bbPWsmall = nullptr;
    BevelButton* bbURLsmall = nullptr;
    BevelButton* bbCommentbbACCsmall = nullptr;
    BevelButton* bbUNsmall1 = nullptr;
    BevelButton* bbCommentbbACCsmall1 = nullptr;

protected:
    // The loaded entry as now stored, while the person leaves its group alone: the chooser
    // follows a rename of its group.
    std::optional<StoredEntry> FollowedEntry() override;
};
