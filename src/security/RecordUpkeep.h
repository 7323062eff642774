#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace EntriesLock {
class RecordCheck;
}

// Runs the check of the pwWin record that follows a login to a sealed store, off the window's
// thread, so the entries show after one key derivation instead of two.
//
// A check starts from the event loop once the login has been answered, runs on a thread of its
// own and is applied on this object's thread at an idle moment: when it has run while the
// program is in the middle of something (a store inside a transaction, a modal window's loop),
// it waits until the event loop next waits for input with nothing of the kind going on. A lock
// or a change of the password drops it: it is never applied, and its password is wiped when it
// has run (at once, if it had not started). The destructor waits for a check still running, so
// no thread outlives the program's objects.
class RecordUpkeep : public QObject {
    Q_OBJECT

public:
    using Apply = std::function<void(EntriesLock::RecordCheck&)>;
    // Whether a check may be applied now.
    using Idle = std::function<bool()>;
    // Says that a check could not start (no thread): the record is checked at the next login.
    using StartFailed = std::function<void()>;

    RecordUpkeep(Apply apply, Idle idle, StartFailed startFailed);
    ~RecordUpkeep() override;
    RecordUpkeep(const RecordUpkeep&) = delete;
    RecordUpkeep& operator=(const RecordUpkeep&) = delete;

    // Takes the check over (dropping any other) and starts it from the event loop.
    void Start(std::shared_ptr<EntriesLock::RecordCheck> check);
    // Runs a check that has not started yet here and now, and applies it.
    void FinishNow();
    // Drops every check not yet applied.
    void Drop();
    // Whether a check waits to be applied.
    bool Busy() const { return m_waiting || m_running || m_ran; }

signals:
    // A check's thread has ended, and the check has been applied or was dropped, or it could not
    // start (a test hook).
    void Settled();
    // A check has run and waits for an idle moment to be applied (a test hook).
    void WaitsForIdle();

private:
    void launch();
    // Applies the check that has run when the moment is idle, else waits for the next one.
    void applyWhenIdle();
    void stopWaitingForIdle();

    Apply m_apply;
    Idle m_idle;
    StartFailed m_startFailed;
    std::shared_ptr<EntriesLock::RecordCheck> m_waiting;  // not started yet
    std::shared_ptr<EntriesLock::RecordCheck> m_running;  // applied when its thread ends
    std::shared_ptr<EntriesLock::RecordCheck> m_ran;      // has run, waits for an idle moment
    QMetaObject::Connection m_idleWatch;
};
