#include "platform/WorkerThreads.h"

#include <QThread>

namespace WorkerThreads {
namespace {

std::function<bool()>& startFailure()
{
    static std::function<bool()> hook;
    return hook;
}

}  // namespace

bool Start(QObject& owner, std::function<void()> work, std::function<void()> done)
{
    QThread* thread = QThread::create(std::move(work));
    thread->setParent(&owner);
    QObject::connect(thread, &QThread::finished, &owner, [thread, done = std::move(done)] {
        thread->deleteLater();
        done();
    });
    if (!startFailure() || !startFailure()()) thread->start();
    // A thread the system could not make neither runs nor ever finishes: nothing would end the
    // owner's wait.
    if (thread->isRunning() || thread->isFinished()) return true;
    delete thread;
    return false;
}

void WaitFor(QObject& owner)
{
    for (QThread* thread : owner.findChildren<QThread*>(Qt::FindDirectChildrenOnly)) {
        thread->wait();
    }
}

void SetStartFailureForTests(std::function<bool()> fail) { startFailure() = std::move(fail); }

}  // namespace WorkerThreads
