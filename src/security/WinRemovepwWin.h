#pragma once

#include "security/PasswordWindow.h"

class BevelButton;
class QLabel;
class QLineEdit;

// Removes the master password once the current one is typed.
class WinRemovepwWin : public PasswordWindow {
    Q_OBJECT

public:
    WinRemovepwWin();

    void bbTable_Action(bool down);  // Show
    void bbRemove_Action();
    void bbCancel_Action();  // Close

    QLabel* Label4;
    QLineEdit* tfOldPassword;
    QLabel* Label5;
    BevelButton* bbTable;
    BevelButton* bbRemove;
    QLabel* Label6;
    BevelButton* bbCancel;
};
