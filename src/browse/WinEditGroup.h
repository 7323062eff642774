#pragma once

#include <QWidget>
#include <optional>

#include "core/GroupQueries.h"

class BevelButton;
class QLabel;
class QLineEdit;

// Gives the group that was selected when the window opened a new name; its entries move with
// it. A refused name or a failed write keeps the window open with the text as typed.
class WinEditGroup : public QWidget {
    Q_OBJECT

public:
    WinEditGroup();

    // Titles the window and fills the field; closes it again when there is no group at all.
    void Event_Open();
    void TFName_Open();
    // The rename. True when the window is done with: renamed, or nothing it could rename.
    bool EditGroup();
    void bbEdit_Action();
    void bbClear_Action();
    void bbCancel_Action();

    QLabel* LabelNewDoc = nullptr;
    QLineEdit* TFName = nullptr;
    BevelButton* bbEdit = nullptr;
    BevelButton* bbClear = nullptr;
    BevelButton* bbCancel = nullptr;

private:
    // The group selected when the window opened: its row and its name as the list held it.
    std::optional<EntryQueries::GroupRow> m_group;
    // What the field showed right after it was filled: a name left as shown is no rename.
    QString m_shown;
};
