#include "app/ProcessGuards.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <cerrno>

namespace ProcessGuards {

bool DisableCoreDumps()
{
    const rlimit none{0, 0};
    const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
    return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && noCore;
}

}  // namespace ProcessGuards

namespace {

// The write end for the handler; one QuitOnSignals lives at a time.
volatile std::sig_atomic_t signalSocket = -1;

}  // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_sockets) != 0) {
        m_sockets[0] = m_sockets[1] = -1;
        return;
    }
    signalSocket = m_sockets[0];
    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::readSignals);

    struct sigaction action {};
    action.sa_handler = &QuitOnSignals::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Signals.size(); ++i) sigaction(Signals[i], &action, &m_previous[i]);
}

QuitOnSignals::~QuitOnSignals()
{
    if (m_sockets[0] < 0) return;
    for (size_t i = 0; i < Signals.size(); ++i) sigaction(Signals[i], &m_previous[i], nullptr);
    signalSocket = -1;
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

void QuitOnSignals::onSignal(int number)
{
    // Only async-signal-safe calls here: write(2), with errno kept for the code we interrupted.
    const int savedErrno = errno;
    const int socket = signalSocket;
    if (socket >= 0) {
        const char byte = static_cast<char>(number);
        [[maybe_unused]] const ssize_t written = ::write(socket, &byte, 1);
    }
    errno = savedErrno;
}

void QuitOnSignals::readSignals()
{
    char bytes[16];
    while (::read(m_sockets[1], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

InstanceLock::InstanceLock(const QString& dataFolder) : m_lock(QDir(dataFolder).filePath(FileName))
{
    // Held for hours: never stale by age, only when the process that holds it is gone.
    m_lock.setStaleLockTime(0);
}

InstanceLock::Result InstanceLock::Take()
{
    if (m_lock.tryLock(0)) return Result::Taken;
    return m_lock.error() == QLockFile::LockFailedError ? Result::HeldByAnother : Result::Failed;
}
