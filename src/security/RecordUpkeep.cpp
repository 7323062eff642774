#include "security/RecordUpkeep.h"

#include "platform/WorkerThreads.h"
#include "security/EntriesLock.h"

RecordUpkeep::RecordUpkeep(Apply apply) : m_apply(std::move(apply)) {}

RecordUpkeep::~RecordUpkeep()
{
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
    WorkerThreads::Start(
        *this, [check] { check->Run(); },
        [this, check] {
            if (check == m_running) {
                m_running.reset();
                m_apply(*check);
            }
            emit Settled();
        });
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
}
