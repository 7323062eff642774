#include "export/ExportTarget.h"

#include <QDir>
#include <QFileInfo>

namespace ExportTarget {

QString Resolved(const QString& path)
{
    QFileInfo info(QDir::current().absoluteFilePath(path));
    // As deep as QSaveFile goes; a loop of links ends there too.
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth) {
        info.setFile(info.symLinkTarget());
    }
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
