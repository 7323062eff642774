/*
 * Writes a whole file so that its path shows either the old content or the complete new one.
 * Replace and Create share write(), which finds the real target through Resolve, fills and syncs a
 * temporary file beside it, and then renames that into place. A failure up to the rename removes
 * the temporary file and returns the error code with a text. RemoveLeftovers deletes temporary
 * files that an interrupted run left behind. The test hook and the call table are shared by the
 * whole process and have no lock, so they must not be changed during a write.
 */
#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Sodium.h"

namespace AtomicFile {
namespace {

// Used both to name temporary files and to find leftovers; after a change, files left under the
// old mark are no longer found.
const QString TempMark = QStringLiteral(".tmp-");
std::function<bool(Step)>& failure()
{
    static std::function<bool(Step)> hook;
    return hook;
}

// An entry left empty falls through to the real system call, so a test can replace just one of
// them.
SystemCalls& calls()
{
    static SystemCalls table;
    return table;
}

int sysOpen(const char* path, int flags, mode_t mode)
{
    return calls().open ? calls().open(path, flags, mode) : ::open(path, flags, mode);
}

ssize_t sysWrite(int fd, const void* data, size_t size)
{
    return calls().write ? calls().write(fd, data, size) : ::write(fd, data, size);
}

int sysFsync(int fd) { return calls().fsync ? calls().fsync(fd) : ::fsync(fd); }

int sysClose(int fd) { return calls().close ? calls().close(fd) : ::close(fd); }

int sysRename(const char* from, const char* to)
{
    return calls().rename ? calls().rename(from, to) : ::rename(from, to);
}

int sysUnlink(const char* path) { return calls().unlink ? calls().unlink(path) : ::unlink(path); }

// A rename that fails with EEXIST rather than replace a file. A file system that cannot rename
// so gets a second name for the file (which is never made over an existing one) in its place.
int renameNoReplace(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // EINVAL means the file system does not support the flag, ENOSYS that the kernel lacks the
    // call. Any other error, EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(from, to) != 0) return -1;
    // The result is ignored because the file already has its final name; a failure leaves just a
    // spare name behind.
    sysUnlink(from);
    return 0;
}

// Sets errno as a real failing call would, so failed() reports an injected error the same way.
bool injected(Step step)
{
    if (failure() && failure()(step)) {
        errno = EIO;
        return true;
    }
    return false;
}

Result failed(const char* what)
{
    // Copied first, since building the text below may change errno.
    const int error = errno;
    return {false, error,
            QStringLiteral("%1: %2").arg(QLatin1String(what),
                                         QString::fromLocal8Bit(std::strerror(error)))};
}

// Eight random bytes become 16 hex digits after the mark. The name extends the target's own path,
// so both lie in one folder and the rename stays within one file system.
QString tempName(const QString& path)
{
    unsigned char random[8];
    randombytes_buf(random, sizeof random);
    return path + TempMark +
           QString::fromLatin1(QByteArray(reinterpret_cast<char*>(random), sizeof random).toHex());
}

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        if (injected(Step::Write)) return false;
        const ssize_t n = sysWrite(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data: if 4 of 10 bytes are taken, the next round
        // starts at byte 4 with 6 left.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The components of a path, pushed so that the first is at the back of the pending stack.
void pushComponents(std::vector<QByteArray>& pending, const QByteArray& path)
{
    // For "/a//b" the empty parts are dropped and b is pushed before a, so a is popped first.
    const QList<QByteArray> parts = path.split('/');
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        if (!part->isEmpty()) pending.push_back(*part);
    }
}

// The text of a link, whatever its length.
bool readLink(const QByteArray& link, qsizetype sizeHint, QByteArray& text)
{
    // The size hint can be 0 on some file systems, hence the minimum of 64. One byte more than
    // size is requested to detect a cut text: a 100-byte link fills all 65 bytes, so size doubles
    // to 128 and the second read returns 100.
    for (qsizetype size = std::max<qsizetype>(sizeHint, 64);; size *= 2) {
        text.resize(size + 1);
        const ssize_t n = ::readlink(link.constData(), text.data(), static_cast<size_t>(size) + 1);
        if (n < 0) return false;
        if (n <= size) {
            text.truncate(n);
            return true;
        }
    }
}

}  // namespace

// Walks the path one component at a time, with the unwalked rest on a stack, so a link's text can
// be pushed in place of the link. The third field of the result tells whether something exists at
// the end of the path.
Resolution Resolve(const QString& path)
{
    using Status = Resolution::Status;
    QByteArray start = QFile::encodeName(path);
    if (!start.startsWith('/')) start.prepend(QFile::encodeName(QDir::currentPath()) + '/');
    std::vector<QByteArray> pending;
    pushComponents(pending, start);
    QByteArray done;  // the walked part, free of links; empty for the root
    int links = 0;
    auto stop = [](Status status, const QByteArray& at, int error) {
        return Resolution{status, QFile::decodeName(at), false, error};
    };
    while (!pending.empty()) {
        const QByteArray name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            // done holds no links, so cutting its last name gives the true parent: "/a/b" becomes
            // "/a", and "/a" becomes the empty root. At the root it stays there.
            done.truncate(std::max<qsizetype>(done.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray next = done + '/' + name;
        struct stat info {};
        if (::lstat(next.constData(), &info) != 0) {
            const int error = errno;
            // Only the last component may be missing: that is a file yet to be created. A missing
            // one earlier means there is no folder to create it in.
            if (error == ENOENT && pending.empty()) {
                return {Status::Complete, QFile::decodeName(next), false, 0};
            }
            if (error == ENOENT || error == ENOTDIR) return stop(Status::NoFolder, next, error);
            return stop(Status::Unreadable, next, error);
        }
        if (S_ISLNK(info.st_mode)) {
            // Counted over the whole walk, so links that point at each other end here instead of
            // looping forever.
            if (++links > MaxLinks) return stop(Status::TooManyLinks, next, ELOOP);
            QByteArray text;
            if (!readLink(next, static_cast<qsizetype>(info.st_size), text)) {
                return stop(Status::Unreadable, next, errno);
            }
            // An empty link leads nowhere: the system refuses to walk it.
            if (text.isEmpty()) return stop(Status::NoFolder, next, ENOENT);
            // An absolute link restarts at the root. A relative one continues from the link's own
            // folder, because done has not taken in the link's name.
            if (text.startsWith('/')) done.clear();
            pushComponents(pending, text);
            continue;
        }
        // Anything followed by further components must be a folder; the last one may be of any
        // kind.
        if (!pending.empty() && !S_ISDIR(info.st_mode)) {
            return stop(Status::NoFolder, next, ENOTDIR);
        }
        done = next;
    }
    return {Status::Complete, done.isEmpty() ? QStringLiteral("/") : QFile::decodeName(done), true,
            0};
}

QString Target(const QString& path)
{
    // A path that cannot be walked to its end is left as given: a write there fails, or lands
    // on path itself, never on a place found halfway.
    const Resolution resolved = Resolve(path);
    return resolved.status == Resolution::Status::Complete ? resolved.path : path;
}

namespace {

enum class Existing { Replaced, Kept };

Result write(const QString& path, const unsigned char* data, size_t size, Existing existing)
{
    // Must come before tempName, which draws random bytes from the library.
    if (!SodiumReady()) return {false, ENOMEM, QStringLiteral("The random source failed.")};
    const QString target = Target(path);
    const QString temp = tempName(target);
    const QByteArray tempPath = QFile::encodeName(temp);
    // O_EXCL refuses an existing name, links included, so no other file is ever overwritten here.
    // Mode 0600 limits access to the owner, and the file keeps it after the rename, whatever mode
    // the replaced file had.
    const int fd = injected(Step::Create) ? -1
                                          : sysOpen(tempPath.constData(),
                                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return failed("The store file could not be created");
    auto abandon = [&](const char* what) {
        // Taken before the cleanup, whose calls may change errno.
        const Result result = failed(what);
        sysClose(fd);
        sysUnlink(tempPath.constData());
        return result;
    };
    if (!writeAll(fd, data, size)) return abandon("The store file could not be written");
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (injected(Step::Sync) || sysFsync(fd) != 0) {
        return abandon("The store file could not be synced");
    }
    // Not handled by abandon, which would close again: the descriptor may already be released
    // after a failed close, and its number reused for another file.
    if (sysClose(fd) != 0) {
        const Result result = failed("The store file could not be written");
        sysUnlink(tempPath.constData());
        return result;
    }
    const QByteArray targetPath = QFile::encodeName(target);
    if (injected(Step::Rename) ||
        (existing == Existing::Replaced
             ? sysRename(tempPath.constData(), targetPath.constData())
             : renameNoReplace(tempPath.constData(), targetPath.constData())) != 0) {
        const Result result =
            failed(existing == Existing::Replaced ? "The store file could not be replaced"
                                                  : "The store file could not be created");
        sysUnlink(tempPath.constData());
        return result;
    }
    // The rename is durable only once the folder is synced. The new file is in place by now
    // whatever happens here, so a failed folder sync is no failed replace.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dir = sysOpen(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir >= 0) {
        sysFsync(dir);
        sysClose(dir);
    }
    return {};
}

}  // namespace

Result Replace(const QString& path, const unsigned char* data, size_t size)
{
    return write(path, data, size, Existing::Replaced);
}

// Fails with EEXIST when the target exists and leaves that file as it is. A link to a missing file
// counts as free, and the file is made where the link points.
Result Create(const QString& path, const unsigned char* data, size_t size)
{
    return write(path, data, size, Existing::Kept);
}

// Must not run while a write to the same path is under way, as it would delete that write's
// temporary file.
void RemoveLeftovers(const QString& path)
{
    QStringList places{Target(path)};
    // A link that could not be resolved was written beside itself, one that could beside its
    // target, so both folders are searched.
    if (QFileInfo(path).isSymLink()) places << path;
    for (const QString& place : places) {
        const QFileInfo info(place);
        QDir folder = info.absoluteDir();
        const QStringList leftovers =
            folder.entryList({info.fileName() + TempMark + QLatin1Char('*')}, QDir::Files);
        for (const QString& name : leftovers) folder.remove(name);
    }
}

// An empty function switches the injected failures off again.
void SetFailureForTests(std::function<bool(Step)> fail) { failure() = std::move(fail); }

void SetSystemCallsForTests(SystemCalls table) { calls() = std::move(table); }

}  // namespace AtomicFile
