#pragma once

#include <QString>
#include <cstddef>
#include <functional>

// Replaces a file as a whole: a crash leaves the old file or the new one, never a mix.
namespace AtomicFile {

enum class Step { Create, Write, Sync, Rename };

struct Result {
    bool ok = true;
    int error = 0;  // errno of the failed step
    QString message;
};

// Writes the bytes to a new temporary file beside path (created exclusively, owner-only),
// syncs it, renames it over path and syncs the folder. On failure the temporary file is
// removed and path is untouched.
Result Replace(const QString& path, const unsigned char* data, size_t size);

// Removes temporary files that a crash left beside path.
void RemoveLeftovers(const QString& path);

// Test hook: when set, a step for which it answers true fails as if the system refused it.
void SetFailureForTests(std::function<bool(Step)> fail);

}  // namespace AtomicFile
