#include "export/ExportTarget.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/AtomicFile.h"

namespace ExportTarget {
namespace {

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

// The file or folder at path, its links followed.
std::optional<Identity> identityOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

// What a write of an export would touch: the name in a folder, and the file there if any.
struct Place {
    Identity folder;
    QString name;
    std::optional<Identity> file;
};

std::optional<Place> placeOf(const AtomicFile::Resolution& resolved)
{
    if (resolved.status != AtomicFile::Resolution::Status::Complete) return std::nullopt;
    const QFileInfo info(resolved.path);
    const std::optional<Identity> folder = identityOf(info.absolutePath());
    if (!folder) return std::nullopt;
    std::optional<Identity> file;
    if (resolved.exists) {
        file = identityOf(resolved.path);
        if (!file) return std::nullopt;
    }
    return Place{*folder, info.fileName(), file};
}

// Whether the folder at path, or one it lies in, is the given one.
bool inFolder(QString folder, const Identity& given)
{
    for (;;) {
        if (identityOf(folder) == given) return true;
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) return false;
        folder = parent;
    }
}

}  // namespace

Guard::Guard(QString dataFolder, QStringList programFiles)
    : m_dataFolder(std::move(dataFolder)), m_files(std::move(programFiles))
{
}

Verdict Guard::Check(const QString& path) const
{
    using Status = AtomicFile::Resolution::Status;
    const AtomicFile::Resolution target = AtomicFile::Resolve(path);
    switch (target.status) {
    case Status::Complete:
        break;
    case Status::NoFolder:
        return {Verdict::Kind::NoFolder, target.path, target.error};
    case Status::TooManyLinks:
    case Status::Unreadable:
        return {Verdict::Kind::Unresolvable, target.path, target.error};
    }
    const std::optional<Place> place = placeOf(target);
    if (!place) return {Verdict::Kind::Unresolvable, target.path, errno != 0 ? errno : EIO};
    const Verdict refused{Verdict::Kind::ProgramFile, target.path, 0};

    // Nothing lands in the data folder or below it, however the folder is reached.
    if (const std::optional<Identity> data =
            m_dataFolder.isEmpty() ? std::nullopt : identityOf(m_dataFolder)) {
        if (place->file == data || inFolder(QFileInfo(target.path).absolutePath(), *data)) {
            return refused;
        }
    }
    // Each program file where its links lead and under its own name, with its companions
    // there: a fresh companion has no inode yet, so its folder and name stand for it.
    for (const QString& file : m_files) {
        for (const QString& base : {file, AtomicFile::Target(file)}) {
            for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
                const std::optional<Place> own =
                    placeOf(AtomicFile::Resolve(base + QLatin1String(companion)));
                if (!own) continue;
                if (own->folder == place->folder && own->name == place->name) return refused;
                if (own->file && own->file == place->file) return refused;
            }
        }
    }
    return {Verdict::Kind::Allowed, target.path, 0};
}

}  // namespace ExportTarget
