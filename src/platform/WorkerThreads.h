#pragma once

#include <functional>

class QObject;

// Slow work (a key derivation) on a thread of its own, owned by the object that waits for it:
// the owner hears on its own thread when the work has ended, and waits for work still running
// when it goes, since a thread must not be destroyed while it runs.
namespace WorkerThreads {

// Runs work on a new thread, a child of owner, then done on owner's thread (not at all when the
// owner has gone by then). False when no thread could be started: neither work nor done runs,
// and the caller ends its wait itself.
[[nodiscard]] bool Start(QObject& owner, std::function<void()> work, std::function<void()> done);

// Waits until every thread that Start gave owner has ended; owners call it in their destructor.
void WaitFor(QObject& owner);

// Test hook: a Start for which it answers true fails as if the system had no thread to give.
void SetStartFailureForTests(std::function<bool()> fail);

}  // namespace WorkerThreads
