#pragma once

#include <sys/types.h>

#include <QString>
#include <optional>

#include "core/AtomicFile.h"

// A file or folder known by what the system holds, not by a name: its device and inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;

    // The file or folder at path, its links followed.
    static std::optional<FileIdentity> Of(const QString& path);
    // The file or folder open at the descriptor.
    static std::optional<FileIdentity> OfOpen(int fd);
};

// Where a write to a path lands, its links followed: a name in a folder, and the file there if
// any. The folder is known by its identity; its path is where it was found, which a rename may
// since have taken elsewhere.
struct FilePlace {
    FileIdentity folder;
    QString folderPath;
    QString name;
    std::optional<FileIdentity> file;

    // Nullopt when the path cannot be walked to its end or a part of it cannot be looked at.
    static std::optional<FilePlace> Of(const QString& path);
    // The same, of a path already walked; nullopt unless the walk was complete.
    static std::optional<FilePlace> Of(const AtomicFile::Resolution& resolved);
};
