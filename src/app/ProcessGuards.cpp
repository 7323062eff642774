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
#include <cstring>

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

std::function<int(const char*, int, mode_t)>& openHook()
{
    static std::function<int(const char*, int, mode_t)> hook;
    return hook;
}

std::optional<uid_t>& userHook()
{
    static std::optional<uid_t> user;
    return user;
}

int openLockFile(const char* path)
{
    // No O_TRUNC: nothing is written before the file is known to be the lock's own. Not through
    // a link, and non-blocking, so a FIFO put in place cannot hold the start.
    constexpr int Flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    return openHook() ? openHook()(path, Flags, 0600) : ::open(path, Flags, 0600);
}

}  // namespace

void InstanceLock::SetBetweenOpenAndLockForTests(std::function<void()> hook)
{
    betweenOpenAndLock() = std::move(hook);
}

void InstanceLock::SetOpenForTests(std::function<int(const char*, int, mode_t)> open)
{
    openHook() = std::move(open);
}

void InstanceLock::SetUserForTests(std::optional<uid_t> user) { userHook() = user; }

InstanceLock::Result InstanceLock::Take()
{
    if (m_fd >= 0) return Result::Taken;
    const QByteArray path = QFile::encodeName(m_path);
    // A copy that quits removes the file while it still holds it: a file opened just before
    // that is then gone or replaced, and the open is tried again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // What is not a regular file is never opened (a device may act on an open).
        struct stat named {};
        if (::lstat(path.constData(), &named) == 0 && !S_ISREG(named.st_mode)) {
            return Result::NotAFile;
        }
        const int fd = openLockFile(path.constData());
        if (fd < 0) {
            m_openError = errno;
            // Put in place since the look above: a link (ELOOP), a folder, a socket.
            if (m_openError == ELOOP || m_openError == EISDIR || m_openError == ENXIO) {
                return Result::NotAFile;
            }
            return Result::CannotOpen;
        }
        if (betweenOpenAndLock()) betweenOpenAndLock()();
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            m_openError = errno;
            ::close(fd);
            return m_openError == EWOULDBLOCK ? Result::HeldByAnother : Result::CannotOpen;
        }
        // The file held must still be the file named: one removed or replaced meanwhile is
        // held by nobody else, and another copy may hold the one that bears the name now.
        struct stat held {};
        if (::fstat(fd, &held) != 0 || ::lstat(path.constData(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        // Looked at through the descriptor held, so what is judged is what would be written.
        const Result kind = !S_ISREG(held.st_mode)                            ? Result::NotAFile
                            : held.st_uid != userHook().value_or(::geteuid()) ? Result::NotOwn
                            : held.st_nlink != 1                              ? Result::MoreNames
                                                                              : Result::Taken;
        if (kind != Result::Taken) {
            ::close(fd);
            return kind;
        }
        m_fd = fd;
        writeHolder();
        return Result::Taken;
    }
    // Other copies keep taking and leaving it: one of them runs.
    return Result::HeldByAnother;
}

QString InstanceLock::RefusalMessage(Result result) const
{
    const QString file = QLatin1Char('"') + QDir::toNativeSeparators(m_path) + QLatin1Char('"');
    const QString quits = QStringLiteral("This copy quits without opening your data.");
    QString why;
    switch (result) {
    case Result::Taken:
        return {};
    case Result::HeldByAnother:
        return QStringLiteral(
                   "The program is already running: another copy holds %1. Close "
                   "that copy first. %2")
            .arg(file, quits);
    case Result::NotAFile:
        why = QStringLiteral(
                  "%1 is not a regular file (a symbolic link, a folder or a special "
                  "file bears that name). Remove it")
                  .arg(file);
        break;
    case Result::NotOwn:
        why = QStringLiteral("%1 belongs to another user. Remove it").arg(file);
        break;
    case Result::MoreNames:
        why = QStringLiteral(
                  "%1 is a hard link: the same file has another name too, maybe one "
                  "of your stores, and is left as it is. Remove the name %2 only (the "
                  "file keeps its other names)")
                  .arg(file, FileName);
        break;
    case Result::CannotOpen:
        why = QStringLiteral(
                  "%1 cannot be opened or created (%2). Make sure that its folder "
                  "exists and that you may write there, or remove the file if it is "
                  "there")
                  .arg(file, QString::fromLocal8Bit(std::strerror(m_openError)));
        break;
    }
    return QStringLiteral(
               "The program cannot make sure that it runs only once: %1, then start "
               "the program again. %2")
        .arg(why, quits);
}

void InstanceLock::writeHolder() const
{
    // A file of ours left by a copy that made it with another mode is made owner-only too.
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
