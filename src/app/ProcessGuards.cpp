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
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSysInfo>
#include <cerrno>
#include <cstring>

#include "core/EntriesStore.h"
#include "core/SettingsStore.h"

namespace ProcessGuards {

bool DisableCoreDumps()
{
    const rlimit none{0, 0};
    const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
    return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && noCore;
}

bool MakeDataFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    struct stat there {};
    // A symbolic link to a folder serves as the folder (a data folder kept elsewhere).
    if (::stat(path.constData(), &there) == 0) return S_ISDIR(there.st_mode);
    const QFileInfo info(QString::fromLocal8Bit(path));
    if (!QDir().mkpath(info.absolutePath())) return false;
    if (::mkdir(path.constData(), S_IRWXU) != 0) return errno == EEXIST;
    // A umask may have taken the user's own bits; the folder is new, so setting them is ours.
    const int made = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (made < 0) return false;
    const bool mine = ::fchmod(made, S_IRWXU) == 0;
    ::close(made);
    return mine;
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

InstanceLock::InstanceLock(const QString& dataFolder)
    : m_folder(dataFolder), m_path(QDir(dataFolder).filePath(FileName))
{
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

std::function<void(struct stat&)>& lockStatHook()
{
    static std::function<void(struct stat&)> hook;
    return hook;
}

std::function<void(const QString&, struct stat&)>& storeStatHook()
{
    static std::function<void(const QString&, struct stat&)> hook;
    return hook;
}

// The lock file as its name shows it, and as the descriptor held shows it.
int lstatLock(const char* path, struct stat& info)
{
    const int result = ::lstat(path, &info);
    if (result == 0 && lockStatHook()) lockStatHook()(info);
    return result;
}

int fstatLock(int fd, struct stat& info)
{
    const int result = ::fstat(fd, &info);
    if (result == 0 && lockStatHook()) lockStatHook()(info);
    return result;
}

bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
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

void InstanceLock::SetLockStatForTests(std::function<void(struct stat&)> change)
{
    lockStatHook() = std::move(change);
}

void InstanceLock::SetStoreStatForTests(std::function<void(const QString&, struct stat&)> change)
{
    storeStatHook() = std::move(change);
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0) {
        // Another file may bear the name by now (removed and made again by hand, or by an older
        // copy): that one is not ours to remove.
        const QByteArray path = QFile::encodeName(m_path);
        struct stat held {};
        struct stat named {};
        if (fstatLock(m_fd, held) == 0 && lstatLock(path.constData(), named) == 0 &&
            sameFile(held, named)) {
            ::unlink(path.constData());
        }
        ::close(m_fd);
    }
    releaseFolder();
}

InstanceLock::Result InstanceLock::Take()
{
    if (m_fd >= 0) return Result::Taken;
    // The folder first: it is what keeps a second copy out, whatever becomes of the file.
    if (const Result folder = takeFolder(); folder != Result::Taken) return folder;
    if (const Result stores = checkStores(); stores != Result::Taken) {
        releaseFolder();
        return stores;
    }
    const Result file = takeFile();
    if (file != Result::Taken) releaseFolder();
    return file;
}

InstanceLock::Result InstanceLock::takeFolder()
{
    const QByteArray folder = QFile::encodeName(m_folder);
    // A data folder reached through a symbolic link is locked where it really is, so every
    // copy that reaches it, by whatever name, meets the one lock.
    m_folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0) {
        // A folder that is missing or out of reach keeps the lock file out of reach too.
        m_openError = errno;
        struct stat named {};
        const bool link = ::lstat(folder.constData(), &named) == 0 && S_ISLNK(named.st_mode);
        return link ? Result::FolderALink : Result::CannotOpen;
    }
    struct stat info {};
    if (::fstat(m_folderFd, &info) != 0) {
        m_openError = errno;
        releaseFolder();
        return Result::CannotOpen;
    }
    // Whoever may write in the folder may rename a file of theirs over a store. A sticky folder
    // does not keep them out either: they may still add a file of their own, such as a journal
    // that the engine would roll back into a store.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        m_folderMode = info.st_mode & 07777;
        releaseFolder();
        return Result::FolderOpen;
    }
    if (::flock(m_folderFd, LOCK_EX | LOCK_NB) != 0) {
        m_openError = errno;
        releaseFolder();
        return m_openError == EWOULDBLOCK ? Result::HeldByAnother : Result::CannotOpen;
    }
    return Result::Taken;
}

void InstanceLock::releaseFolder()
{
    if (m_folderFd < 0) return;
    ::close(m_folderFd);
    m_folderFd = -1;
}

bool InstanceLock::isAStore(const struct stat& held) const
{
    for (const QString& name : {EntriesStore::FileName, SettingsStore::FileName}) {
        const QByteArray store = QFile::encodeName(QDir(m_folder).filePath(name));
        struct stat info {};
        // The store's name, and the file its links lead to.
        if (::lstat(store.constData(), &info) == 0 && sameFile(info, held)) return true;
        if (::stat(store.constData(), &info) == 0 && sameFile(info, held)) return true;
    }
    return false;
}

std::optional<HeldFolder> InstanceLock::Held() const
{
    struct stat info {};
    if (m_folderFd < 0 || ::fstat(m_folderFd, &info) != 0) return std::nullopt;
    return HeldFolder{m_folder, info.st_dev, info.st_ino};
}

std::optional<FilePlace> InstanceLock::HeldFile() const
{
    const std::optional<HeldFolder> folder = Held();
    const std::optional<FileIdentity> file = FileIdentity::OfOpen(m_fd);
    if (!folder || !file) return std::nullopt;
    return FilePlace{folder->Identity(), folder->path, FileName, file};
}

InstanceLock::Result InstanceLock::checkStores()
{
    // The engine takes in a journal or log it finds beside a store, whoever made it: a store of
    // the user's own is only as safe as every file the engine reads for it.
    const uid_t user = ::geteuid();
    for (const QString& store : {EntriesStore::FileName, SettingsStore::FileName}) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            const QString name = store + QLatin1String(suffix);
            const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(name));
            struct stat info {};
            if (::lstat(path.constData(), &info) != 0) continue;
            if (storeStatHook()) storeStatHook()(name, info);
            bool foreign = info.st_uid != user;
            // A store kept elsewhere through a link: the file it leads to too.
            if (!foreign && S_ISLNK(info.st_mode) && ::stat(path.constData(), &info) == 0) {
                if (storeStatHook()) storeStatHook()(name, info);
                foreign = info.st_uid != user;
            }
            if (foreign) {
                m_foreign = name;
                return Result::StoreNotOwn;
            }
        }
    }
    return Result::Taken;
}

InstanceLock::Result InstanceLock::takeFile()
{
    const QByteArray path = QFile::encodeName(m_path);
    // A copy that locks only the file (an older version) and quits removes the file while it
    // still holds it: a file opened just before that is then gone or replaced, and the open is
    // tried again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // What is not a regular file is never opened (a device may act on an open).
        struct stat named {};
        if (lstatLock(path.constData(), named) == 0 && !S_ISREG(named.st_mode)) {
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
        if (fstatLock(fd, held) != 0 || lstatLock(path.constData(), named) != 0 ||
            !sameFile(held, named)) {
            ::close(fd);
            continue;
        }
        // Looked at through the descriptor held, so what is judged is what would be written.
        // A store mounted over the name passes every other look.
        const Result kind = !S_ISREG(held.st_mode)                            ? Result::NotAFile
                            : held.st_uid != userHook().value_or(::geteuid()) ? Result::NotOwn
                            : held.st_nlink != 1                              ? Result::MoreNames
                            : isAStore(held)                                  ? Result::AStore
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
    const QString folder = QLatin1Char('"') + QDir::toNativeSeparators(m_folder) + QLatin1Char('"');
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
    case Result::AStore:
        why = QStringLiteral(
                  "%1 is one of your stores (%2 or %3) under another name, and is left as "
                  "it is. Undo what put it there (a mount, a link)")
                  .arg(file, EntriesStore::FileName, SettingsStore::FileName);
        break;
    case Result::FolderALink:
        why = QStringLiteral(
                  "the data folder %1 is a symbolic link that leads to no folder. Make the "
                  "folder it names, or put a folder in its place")
                  .arg(folder);
        break;
    case Result::FolderOpen:
        why = QStringLiteral(
                  "other users may write in the data folder %1 (its mode is %2), so they could "
                  "replace your stores. Let only yourself write there (chmod go-w %1)")
                  .arg(folder, QString::number(m_folderMode, 8));
        break;
    case Result::StoreNotOwn:
        // Not about the lock: the lock was free, and the start stops for another reason.
        return QStringLiteral(
                   "The file %1 in the data folder %2 belongs to another user, who could change "
                   "your entries or settings through it. The program leaves it as it is. Remove "
                   "it, then start the program again. %3")
            .arg(QLatin1Char('"') + QDir::toNativeSeparators(QDir(m_folder).filePath(m_foreign)) +
                     QLatin1Char('"'),
                 folder, quits);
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
