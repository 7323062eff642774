#pragma once

#include "security/PasswordWindow.h"

class BevelButton;
class QLabel;
class QLineEdit;

// Sets a master password while none is set: the new password, typed twice.
class WinSetpwWinFirst : public PasswordWindow {
    Q_OBJECT

public:
    WinSetpwWinFirst();

    void bbTable_Action(bool down);  // Show
    void bbTable1_Action();          // Save
    void bbTable11_Action();         // Cancel

    QLabel* Label2;
    QLineEdit* tfNewPassword;
    QLabel* Label3;
    QLineEdit* tfRePassword;
    BevelButton* bbTable;
    BevelButton* bbTable1;
    BevelButton* bbTable11;
    QLabel* Label5;
    QLabel* Label6;
};
