#include "export/ExportTarget.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/AtomicFile.h"

namespace ExportTarget {
namespace {

// The files SQLite keeps beside a store, by the endings of their names; "" is the file itself.
constexpr const char* Companions[] = {"", "-wal", "-shm", "-journal"};

// Whether the folder at path, or one it lies in, is the given one.
bool inFolder(QString folder, const FileIdentity& given)
{
    for (;;) {
        if (FileIdentity::Of(folder) == given) return true;
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) return false;
        folder = parent;
    }
}

}  // namespace

Guard::Guard(std::optional<HeldFolder> dataFolder, std::vector<FilePlace> programFiles,
             QStringList namedFiles)
    : m_dataFolder(std::move(dataFolder)),
      m_files(std::move(programFiles)),
      m_namedFiles(std::move(namedFiles))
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
    const std::optional<FilePlace> place = FilePlace::Of(target);
    if (!place) return {Verdict::Kind::Unresolvable, target.path, errno != 0 ? errno : EIO};
    if (isProgramFile(*place)) return {Verdict::Kind::ProgramFile, target.path, 0};
    return {Verdict::Kind::Allowed, target.path, 0};
}

bool Guard::isProgramFile(const FilePlace& target) const
{
    // Nothing lands in the data folder or below it, however the folder is reached and whatever
    // it is called now; nor in the folder that bears its name now.
    if (m_dataFolder) {
        for (const std::optional<FileIdentity>& data :
             {std::optional(m_dataFolder->Identity()), FileIdentity::Of(m_dataFolder->path)}) {
            if (data && (target.file == data || inFolder(target.folderPath, *data))) return true;
        }
    }
    std::vector<FilePlace> files = m_files;
    for (const QString& named : m_namedFiles) {
        if (const std::optional<FilePlace> place = FilePlace::Of(named)) files.push_back(*place);
    }
    for (const FilePlace& own : files) {
        if (own.file && own.file == target.file) return true;
        // A companion, fresh or not, by its name in the file's folder; an existing one by its
        // identity too (a hard link elsewhere), while the folder is still where it was found.
        const bool folderFound = FileIdentity::Of(own.folderPath) == own.folder;
        for (const char* companion : Companions) {
            const QString name = own.name + QLatin1String(companion);
            if (target.folder == own.folder && target.name == name) return true;
            if (folderFound && target.file &&
                FileIdentity::Of(QDir(own.folderPath).filePath(name)) == target.file) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace ExportTarget
