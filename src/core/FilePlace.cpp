/*
 * Identifies files and folders by device and inode through stat and fstat, so two spellings of a
 * path that lead to the same file compare equal. A place is built from a finished path resolution.
 */
#include "core/FilePlace.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

namespace {

std::optional<FileIdentity> identityOf(const struct stat& info)
{
    return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

std::optional<FileIdentity> FileIdentity::Of(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> FileIdentity::OfOpen(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return std::nullopt;
    return identityOf(info);
}

std::optional<FilePlace> FilePlace::Of(const QString& path)
{
    return Of(AtomicFile::Resolve(path));
}

std::optional<FilePlace> FilePlace::Of(const AtomicFile::Resolution& resolved)
{
    if (resolved.status != AtomicFile::Resolution::Status::Complete) return std::nullopt;
    const QFileInfo info(resolved.path);
    // The folder must exist even when the file does not yet, since a new file is created in it.
    const std::optional<FileIdentity> folder = FileIdentity::Of(info.absolutePath());
    if (!folder) return std::nullopt;
    std::optional<FileIdentity> file;
    if (resolved.exists) {
        file = FileIdentity::Of(resolved.path);
        // The resolution found a file here, so an empty identity would wrongly say that the name
        // is free.
        if (!file) return std::nullopt;
    }
    return FilePlace{*folder, info.absolutePath(), info.fileName(), file};
}
