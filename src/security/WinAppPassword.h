#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: asks for the master password at start and after a lock.
class WinAppPassword : public QWidget {
    Q_OBJECT

public:
    WinAppPassword();

    void Event_Open();
    void PushPW_Action();
    void PushCancel_Action();

    QFrame* Rectangle1;
    QPushButton* PushCancel;
    QLabel* Label1;
    QPushButton* PushPW;
    QLabel* Canvas1;
    QLineEdit* tfPW;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
