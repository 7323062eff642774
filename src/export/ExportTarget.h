#pragma once

#include <QString>
#include <QStringList>

// Where an export may go. The export is renamed over its target, so a target that is one of
// the program's own files (a store, the lock file, a leftover of a write) would be lost with
// the program's data.
namespace ExportTarget {

// The file a write to path lands on: symbolic links followed to their final target (a
// dangling one too), and its folder resolved, so "..", "//" and linked folders name the real
// place. A folder that does not exist is left as written, made absolute and clean.
QString Resolved(const QString& path);

// Whether an export to path would replace an existing file of the data folder or one of the
// given files (the stores, wherever their links lead), all compared by resolved path.
bool ReplacesProgramFile(const QString& path, const QString& dataFolder,
                         const QStringList& programFiles);

}  // namespace ExportTarget
