#include "platform/WorkerThreads.h"

#include <QThread>

namespace WorkerThreads {

void Start(QObject& owner, std::function<void()> work, std::function<void()> done)
{
    QThread* thread = QThread::create(std::move(work));
    thread->setParent(&owner);
    QObject::connect(thread, &QThread::finished, &owner, [thread, done = std::move(done)] {
        thread->deleteLater();
        done();
    });
    thread->start();
}

void WaitFor(QObject& owner)
{
    for (QThread* thread : owner.findChildren<QThread*>(Qt::FindDirectChildrenOnly)) {
        thread->wait();
    }
}

}  // namespace WorkerThreads
