#include "core/AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sodium.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Sodium.h"

namespace AtomicFile {
namespace {

const QString TempMark = QStringLiteral(".tmp-");
// As many links as the system itself follows before it gives up (ELOOP).
constexpr int MaxLinks = 40;

std::function<bool(Step)>& failure()
{
    static std::function<bool(Step)> hook;
    return hook;
}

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
    const int error = errno;
    return {false, error,
            QStringLiteral("%1: %2").arg(QLatin1String(what),
                                         QString::fromLocal8Bit(std::strerror(error)))};
}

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
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Follows the links of a path whose final target does not exist (yet): the file is made there.
QByteArray followLinks(QByteArray path)
{
    for (int hop = 0; hop < MaxLinks; ++hop) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n < 0 || n == ssize_t(sizeof target)) break;
        QByteArray next(target, n);
        if (!next.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            next.prepend(slash < 0 ? QByteArray("./") : path.left(slash + 1));
        }
        path = next;
    }
    return path;
}

}  // namespace

QString Target(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (char* real = ::realpath(encoded.constData(), nullptr)) {
        const QString resolved = QFile::decodeName(real);
        std::free(real);
        return resolved;
    }
    return QFile::decodeName(followLinks(encoded));
}

Result Replace(const QString& path, const unsigned char* data, size_t size)
{
    if (!SodiumReady()) return {false, ENOMEM, QStringLiteral("The random source failed.")};
    const QString target = Target(path);
    const QString temp = tempName(target);
    const QByteArray tempPath = QFile::encodeName(temp);
    const int fd = injected(Step::Create) ? -1
                                          : sysOpen(tempPath.constData(),
                                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return failed("The store file could not be created");
    auto abandon = [&](const char* what) {
        const Result result = failed(what);
        sysClose(fd);
        sysUnlink(tempPath.constData());
        return result;
    };
    if (!writeAll(fd, data, size)) return abandon("The store file could not be written");
    if (injected(Step::Sync) || sysFsync(fd) != 0) {
        return abandon("The store file could not be synced");
    }
    if (sysClose(fd) != 0) {
        const Result result = failed("The store file could not be written");
        sysUnlink(tempPath.constData());
        return result;
    }
    if (injected(Step::Rename) ||
        sysRename(tempPath.constData(), QFile::encodeName(target).constData()) != 0) {
        const Result result = failed("The store file could not be replaced");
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

void RemoveLeftovers(const QString& path)
{
    QStringList places{Target(path)};
    if (QFileInfo(path).isSymLink()) places << path;
    for (const QString& place : places) {
        const QFileInfo info(place);
        QDir folder = info.absoluteDir();
        const QStringList leftovers =
            folder.entryList({info.fileName() + TempMark + QLatin1Char('*')}, QDir::Files);
        for (const QString& name : leftovers) folder.remove(name);
    }
}

void SetFailureForTests(std::function<bool(Step)> fail) { failure() = std::move(fail); }

void SetSystemCallsForTests(SystemCalls table) { calls() = std::move(table); }

}  // namespace AtomicFile
