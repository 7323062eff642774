#include "app/ProcessGuards.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QSysInfo>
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
    sigset_t unblocked;
    sigemptyset(&unblocked);
    for (size_t i = 0; i < Signals.size(); ++i) {
        sigaction(Signals[i], &action, &m_previous[i]);
        sigaddset(&unblocked, Signals[i]);
    }
    // A signal that came while blocked is delivered now, to the handler.
    pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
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
    quit();
}

void QuitOnSignals::quit()
{
    m_received = true;
    // exit, not quit: quit() does nothing before the event loop runs (a start-up message, the
    // second copy's notice) and lets a window refuse. exit() ends every running loop, a modal
    // box's nested one included, and a box opened after it returns at once; the main loop then
    // returns and aboutToQuit runs the normal quit.
    QCoreApplication::exit(0);
}

InstanceLock::InstanceLock(const QString& dataFolder) : m_path(QDir(dataFolder).filePath(FileName))
{
}

InstanceLock::~InstanceLock()
{
    if (m_fd < 0) return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

namespace {

std::function<void()>& betweenOpenAndLock()
{
    static std::function<void()> hook;
    return hook;
}

// What bears the lock's name when it is not a regular file: gone when it can go without loss (a
// symbolic link, whose target stays as it is, or an empty folder); false when it must stay.
bool clearedAway(const QByteArray& path, const struct stat& named)
{
    if (S_ISLNK(named.st_mode)) return ::unlink(path.constData()) == 0 || errno == ENOENT;
    if (S_ISDIR(named.st_mode)) return ::rmdir(path.constData()) == 0 || errno == ENOENT;
    return false;
}

}  // namespace

void InstanceLock::SetBetweenOpenAndLockForTests(std::function<void()> hook)
{
    betweenOpenAndLock() = std::move(hook);
}

InstanceLock::Result InstanceLock::Take()
{
    if (m_fd >= 0) return Result::Taken;
    const QByteArray path = QFile::encodeName(m_path);
    // A copy that quits removes the file while it still holds it: a file opened just before
    // that is then gone or replaced, and the open is tried again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        struct stat named {};
        if (::lstat(path.constData(), &named) == 0 && !S_ISREG(named.st_mode)) {
            if (clearedAway(path, named)) continue;
            return Result::NotAFile;
        }
        // Non-blocking: a FIFO put in place since the look above must not hold the start.
        const int fd =
            ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            // Replaced by something else since the look above: looked at again.
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO) continue;
            return Result::Failed;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            continue;
        }
        if (betweenOpenAndLock()) betweenOpenAndLock()();
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Result::HeldByAnother : Result::Failed;
        }
        // The file held must still be the file named: one removed or replaced meanwhile is
        // held by nobody else, and another copy may hold the one that bears the name now.
        if (::fstat(fd, &held) != 0 || ::lstat(path.constData(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        writeHolder();
        return Result::Taken;
    }
    // Other copies keep taking and leaving it: one of them runs.
    return Result::HeldByAnother;
}

void InstanceLock::writeHolder() const
{
    // A file left by a copy that made it with another mode is made owner-only too.
    ::fchmod(m_fd, S_IRUSR | S_IWUSR);
    const QByteArray holder = QByteArray::number(::getpid()) + '\n' +
                              QCoreApplication::applicationName().toUtf8() + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n';
    // What the file says is for people and older copies; the flock is the lock.
    if (::ftruncate(m_fd, 0) == 0 &&
        ::pwrite(m_fd, holder.constData(), static_cast<size_t>(holder.size()), 0) ==
            holder.size()) {
        ::fdatasync(m_fd);
    }
}
