#pragma once

#include <QString>
#include <QStringList>

// Where an export may go. The export is renamed over its target, so a target that is one of
// the program's own files (a store, the lock file, a file SQLite keeps beside a store) would be
// lost with the program's data.
namespace ExportTarget {

struct Verdict {
    enum class Kind {
        Allowed,       // path is the place the write lands on
        ProgramFile,   // the target is a file of the program's or lies in its data folder
        Unresolvable,  // more than 40 links on the way, a loop, or a part that cannot be read
        NoFolder,      // a folder on the way is missing or a file: nothing can be made there
    };
    Kind kind = Kind::Allowed;
    // Allowed: absolute and free of links, so the write follows none of its own.
    QString path;
    int error = 0;  // errno, for Unresolvable and NoFolder
};

// The files an export must never replace: the data folder and everything in it, and the given
// files (the stores, the lock file) wherever their links lead, with the journal, WAL and
// shared-memory files SQLite keeps beside them. Files and folders are told apart by device and
// inode, so no spelling, link, hard link or bind mount names them past the guard. The
// identities are read at each check: a store rewritten since has a new inode.
class Guard {
public:
    // Guards no program file; still refuses a target that cannot be walked to its end.
    Guard() = default;
    Guard(QString dataFolder, QStringList programFiles);

    Verdict Check(const QString& path) const;

private:
    QString m_dataFolder;
    QStringList m_files;
};

}  // namespace ExportTarget
