#pragma once

#include "security/PasswordWindow.h"

class BevelButton;
class QLabel;
class QLineEdit;

// Changes the master password: the old one, then the new one typed twice.
class WinSetpwWin : public PasswordWindow {
    Q_OBJECT

public:
    WinSetpwWin();

    void bbShow_Action(bool down);
    void bbSave_Action();
    void bbCancel_Action();

    QLabel* Label4;
    QLineEdit* tfOldPassword;
    QLabel* Label2;
    QLineEdit* tfNewPassword;
    QLabel* Label3;
    QLineEdit* tfRePassword;
    BevelButton* bbShow;
    BevelButton* bbSave;
    BevelButton* bbCancel;
    QLabel* Label5;
    QLabel* Label6;
};
