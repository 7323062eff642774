#pragma once

#include <QWidget>

class BevelButton;
class QLabel;

// The no-password notice: shown by Lock and by Remove Master Password while no master
// password is set; Set Now leads to setting one.
class WinWarnpw : public QWidget {
    Q_OBJECT

public:
    WinWarnpw();

    void Event_Open();
    void bbEnterKey_Action();
    void bbClose_Action();

    QLabel* Label1;
    BevelButton* bbClose;
    BevelButton* bbEnterKey;
};
