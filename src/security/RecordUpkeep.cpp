#include "security/RecordUpkeep.h"

#include <QThread>

#include "security/EntriesLock.h"

RecordUpkeep::RecordUpkeep(Apply apply) : m_apply(std::move(apply)) {}

RecordUpkeep::~RecordUpkeep()
{
    // At most one key derivation: a thread must not be destroyed while it runs.
    for (QThread* thread : findChildren<QThread*>(Qt::FindDirectChildrenOnly)) thread->wait();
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
    QThread* thread = QThread::create([check] { check->Run(); });
    thread->setParent(this);
    connect(thread, &QThread::finished, this, [this, thread, check] {
        thread->deleteLater();
        if (check == m_running) {
            m_running.reset();
            m_apply(*check);
        }
        emit Settled();
    });
    thread->start();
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
