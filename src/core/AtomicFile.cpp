#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Sodium.h"

namespace AtomicFile {
namespace {

const QString TempMark = QStringLiteral(".tmp-");

std::function<bool(Step)>& failure()
{
    static std::function<bool(Step)> hook;
    return hook;
}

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
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Result Replace(const QString& path, const unsigned char* data, size_t size)
{
    if (!SodiumReady()) return {false, ENOMEM, QStringLiteral("The random source failed.")};
    const QString temp = tempName(path);
    const QByteArray tempPath = QFile::encodeName(temp);
    const int fd = injected(Step::Create) ? -1
                                          : ::open(tempPath.constData(),
                                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return failed("The store file could not be created");
    auto abandon = [&](const char* what) {
        const Result result = failed(what);
        ::close(fd);
        ::unlink(tempPath.constData());
        return result;
    };
    if (!writeAll(fd, data, size)) return abandon("The store file could not be written");
    if (injected(Step::Sync) || ::fsync(fd) != 0) {
        return abandon("The store file could not be synced");
    }
    if (::close(fd) != 0) {
        const Result result = failed("The store file could not be written");
        ::unlink(tempPath.constData());
        return result;
    }
    if (injected(Step::Rename) ||
        ::rename(tempPath.constData(), QFile::encodeName(path).constData()) != 0) {
        const Result result = failed("The store file could not be replaced");
        ::unlink(tempPath.constData());
        return result;
    }
    // The rename is durable only once the folder is synced. The new file is in place by now
    // whatever happens here, so a failed folder sync is no failed replace.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

void RemoveLeftovers(const QString& path)
{
    const QFileInfo info(path);
    QDir folder = info.absoluteDir();
    const QStringList leftovers =
        folder.entryList({info.fileName() + TempMark + QLatin1Char('*')}, QDir::Files);
    for (const QString& name : leftovers) folder.remove(name);
}

void SetFailureForTests(std::function<bool(Step)> fail) { failure() = std::move(fail); }

}  // namespace AtomicFile
