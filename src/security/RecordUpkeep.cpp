#include "security/RecordUpkeep.h"

#include <QAbstractEventDispatcher>

#include "platform/WorkerThreads.h"
#include "security/EntriesLock.h"

RecordUpkeep::RecordUpkeep(Apply apply, Idle idle, StartFailed startFailed)
    : m_apply(std::move(apply)), m_idle(std::move(idle)), m_startFailed(std::move(startFailed))
{
}

RecordUpkeep::~RecordUpkeep()
{
    stopWaitingForIdle();
    // At most one key derivation.
    WorkerThreads::WaitFor(*this);
}

void RecordUpkeep::Start(std::shared_ptr<EntriesLock::RecordCheck> check)
{
    Drop();
    m_waiting = std::move(check);
    QMetaObject::invokeMethod(this, &RecordUpkeep::launch, Qt::QueuedConnection);
}

void RecordUpkeep::launch()
{
    if (!m_waiting) return;
    m_running = std::move(m_waiting);
    // The thread shares the check and nothing else: it may outlive a lock, never this object.
    const std::shared_ptr<EntriesLock::RecordCheck> check = m_running;
    const bool started = WorkerThreads::Start(
        *this, [check] { check->Run(); },
        [this, check] {
            if (check != m_running) {
                emit Settled();  // dropped meanwhile
                return;
            }
            m_running.reset();
            m_ran = check;
            applyWhenIdle();
        });
    if (started) return;
    // Nothing would ever end the wait: the check goes (its password with it) and the record
    // stays as it is until the next login.
    m_running.reset();
    if (m_startFailed) m_startFailed();
    emit Settled();
}

void RecordUpkeep::applyWhenIdle()
{
    if (!m_ran) {
        stopWaitingForIdle();
        return;
    }
    if (m_idle && !m_idle()) {
        // The event loop about to wait for input, whichever loop it is, is the next idle moment;
        // nothing polls meanwhile.
        if (!m_idleWatch) {
            m_idleWatch = connect(QAbstractEventDispatcher::instance(thread()),
                                  &QAbstractEventDispatcher::aboutToBlock, this,
                                  &RecordUpkeep::applyWhenIdle);
            emit WaitsForIdle();
        }
        return;
    }
    stopWaitingForIdle();
    const std::shared_ptr<EntriesLock::RecordCheck> check = std::move(m_ran);
    m_apply(*check);
    emit Settled();
}

void RecordUpkeep::stopWaitingForIdle()
{
    if (m_idleWatch) disconnect(m_idleWatch);
    m_idleWatch = {};
}

void RecordUpkeep::FinishNow()
{
    if (!m_waiting) return;
    const std::shared_ptr<EntriesLock::RecordCheck> check = std::move(m_waiting);
    check->Run();
    m_apply(*check);
}

void RecordUpkeep::Drop()
{
    m_waiting.reset();
    m_running.reset();
    stopWaitingForIdle();
    if (m_ran) {
        m_ran.reset();
        emit Settled();
    }
}
