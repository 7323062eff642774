#pragma once

#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace EntriesLock {
class UnlockAttempt;
}

// The login window: asks for the master password at start and after a lock.
//
// The key derivation behind OK takes a noticeable moment, so it runs on a thread of its own
// under a busy cursor: the window keeps answering, and a second OK meanwhile is ignored.
class WinAppPassword : public QWidget {
    Q_OBJECT

public:
    WinAppPassword();
    ~WinAppPassword() override;

    // Whether an OK is still being worked on.
    bool Busy() const { return m_busy; }

    void Event_Open();
    void PushPW_Action();
    void PushCancel_Action();

    QFrame* Rectangle1;
    QPushButton* PushCancel;
    QLabel* Label1;
    QPushButton* PushPW;
    QLabel* Canvas1;
    QLineEdit* tfPW;

signals:
    // An OK has been answered: unlocked (the window is closing) or refused with a message.
    void Answered(bool unlocked);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finishUnlock(const std::shared_ptr<EntriesLock::UnlockAttempt>& attempt);

    bool m_busy = false;
};
