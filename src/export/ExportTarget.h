#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/FilePlace.h"
#include "core/HeldFolder.h"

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

// The files an export must never replace: the data folder and everything in it, and the
// program's files (the stores, the lock file) where their links lead, with the journal, WAL and
// shared-memory files SQLite keeps beside them. All are known by what the program holds, never
// by their names, which a rename while the program runs takes elsewhere: the folder by the
// device and inode of the folder held, each file by the place it lay in when the program last
// opened or wrote it (the folder's identity and the name there, and the file's own identity).
// So no spelling, link, hard link, bind mount or new name of the folder leads past the guard.
// What bears the folder's and the files' names at a check is refused as well: a folder made at
// the name since is another copy's data folder.
class Guard {
public:
    // Guards no program file; still refuses a target that cannot be walked to its end.
    Guard() = default;
    // Without a data folder, guards only the files. The named files are looked up at each check.
    Guard(std::optional<HeldFolder> dataFolder, std::vector<FilePlace> programFiles,
          QStringList namedFiles = {});

    Verdict Check(const QString& path) const;

private:
    bool isProgramFile(const FilePlace& target) const;

    std::optional<HeldFolder> m_dataFolder;
    std::vector<FilePlace> m_files;
    QStringList m_namedFiles;
};

}  // namespace ExportTarget
