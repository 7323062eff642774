#pragma once

#include <sys/types.h>

#include <QString>
#include <cstddef>
#include <functional>

// Replaces a file as a whole: a crash leaves the old file or the new one, never a mix.
//
// A path that is a symbolic link (or a chain of them) is written at its final target: the
// temporary file is made beside the target and renamed over it, so the link stays a link and
// no earlier copy is left behind at the target.
namespace AtomicFile {

enum class Step { Create, Write, Sync, Rename };

struct Result {
    bool ok = true;
    int error = 0;  // errno of the failed step
    QString message;
};

// As many symbolic links as the system follows in one path before it gives up (ELOOP).
inline constexpr int MaxLinks = 40;

// Where a path leads, found as the system walks it: component by component, each symbolic link
// followed one step at a time, ".." taken after the link before it.
struct Resolution {
    enum class Status {
        Complete,      // path names the place; the file there may be missing (a fresh one)
        NoFolder,      // a folder on the way is missing or a file: nothing can be made there
        TooManyLinks,  // more than MaxLinks links on the way, a loop of them included
        Unreadable,    // a folder or link on the way could not be read
    };
    Status status = Status::Complete;
    // Complete: absolute and free of links, ".", ".." and "//". Otherwise where the walk stopped.
    QString path;
    bool exists = false;  // Complete: something is there
    int error = 0;        // errno of the step that stopped the walk
};
Resolution Resolve(const QString& path);

// The file a write of path replaces: path itself, or the final target of its links (as
// Resolve finds it; path as given when it cannot be walked to its end).
QString Target(const QString& path);

// Writes the bytes to a new temporary file beside the target (created exclusively, owner-only),
// syncs it, renames it over the target and syncs the target's folder. On failure the temporary
// file is removed and the target is untouched.
Result Replace(const QString& path, const unsigned char* data, size_t size);

// As Replace, for a file that must not exist yet: the rename never replaces a file, so one that
// another program made since the caller looked is left as it is and the write fails (EEXIST).
Result Create(const QString& path, const unsigned char* data, size_t size);

// Removes temporary files that a crash left beside the target (and beside path, when a link).
void RemoveLeftovers(const QString& path);

// Test hook: when set, a step for which it answers true fails as if the system refused it.
void SetFailureForTests(std::function<bool(Step)> fail);

// The system calls of a replace, with the signatures of their POSIX namesakes. Tests put
// recording ones in place to check the order of the steps; unset members call the system.
struct SystemCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path)> unlink;
};
void SetSystemCallsForTests(SystemCalls calls);

}  // namespace AtomicFile
