#include "export/ExportTarget.h"

#include <QDir>
#include <QFileInfo>

#include "core/AtomicFile.h"

namespace ExportTarget {

QString Resolved(const QString& path)
{
    // The final target of its links, as the store writes follow them (a dangling one too).
    const QFileInfo info(AtomicFile::Target(QDir::current().absoluteFilePath(path)));
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) return QDir::cleanPath(info.absoluteFilePath());
    return QDir(folder).filePath(info.fileName());
}

bool ReplacesProgramFile(const QString& path, const QString& dataFolder,
                         const QStringList& programFiles)
{
    const QString target = Resolved(path);
    for (const QString& file : programFiles) {
        if (Resolved(file) == target) return true;
    }
    const QFileInfo info(target);
    if (!info.exists()) return false;
    const QString folder = QFileInfo(dataFolder).canonicalFilePath();
    return !folder.isEmpty() && info.absolutePath() == folder;
}

}  // namespace ExportTarget
