#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QObject>
#include <QString>
#include <array>
#include <csignal>
#include <functional>
#include <optional>

#include "core/HeldFolder.h"

class QSocketNotifier;

// Guards of the running process: what a crash may leave behind, how it ends, and that one
// copy at a time uses a data folder.
namespace ProcessGuards {

// No core file, and no attaching by other processes of the user: a crash must not write the
// secrets in memory to the disk. True when both took effect.
bool DisableCoreDumps();

// Makes the data folder, with its parents, when it is not there: the folder itself readable and
// writable by the user only. A folder that is there is left as it is, rights and all. True when
// the folder is there afterwards.
bool MakeDataFolder(const QString& folder);

}  // namespace ProcessGuards

// Ends the program through its normal quit on SIGTERM, SIGINT and SIGHUP, as sent at logout or
// by kill, whatever is open: the event loop ends as at File > Exit, so aboutToQuit commits and
// closes the stores and clears the clipboard. The handler only writes the signal's number to a
// socket; the event loop that runs (the main one, or a modal box's own) reads it. The signals
// are unblocked on this thread, since a launcher may have started the program with them
// blocked. The previous handlers come back when the object goes.
class QuitOnSignals final : public QObject {
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    static constexpr std::array<int, 3> Signals{SIGTERM, SIGINT, SIGHUP};

    // Whether a signal asked the program to quit. Start-up checks it once its steps are done:
    // a signal that came while a start-up message was open ended that message, and the event
    // loop must then not start.
    bool Received() const { return m_received; }

private:
    static void onSignal(int number);
    void readSignals();
    // What a signal does; the one place to change it.
    void quit();

    int m_sockets[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    std::array<struct sigaction, Signals.size()> m_previous{};
    bool m_received = false;
};

// One running copy per data folder. The copy holds the data folder itself, locked with an
// exclusive flock(2) on a descriptor of the folder for the program's life: removing, renaming or
// replacing any file in it lets no second copy start, and the system lets go when the holder ends
// however it ends (a crash, kill -9). Then it holds a lock file in the folder the same way, which
// names its holder in the lines QLockFile writes (process id, program, host), and which keeps
// out copies that lock only the file (older versions, copies built on QLockFile). A copy that
// finds the lock free takes it over whatever the file holds (nothing, garbage, the number of a
// process that is gone), and a copy that finds the folder or the file held refuses.
// The file is opened without truncation, never through a symbolic link and never in a way that
// could block, then held, and only then looked at: it is written only when it is a regular file
// of the user's own with no other name and not one of the stores. Whatever else bears the name
// (a link, a folder, a FIFO, another user's file, a second name of another file, a store mounted
// over the name) is left exactly as it is and refused, and so is a file that cannot be opened:
// no copy may run without the lock. At quit the name is removed only while it is still the file
// held. A folder that others may write in is refused, sticky or not, and so is a store, or a
// journal, log or index beside one, of another user: their files are never opened, and no rights
// are ever changed but the lock file's.
class InstanceLock {
public:
    static inline const QString FileName = QStringLiteral("keyloft.lock");
    explicit InstanceLock(const QString& dataFolder);
    // Removes the file while still holding it, when the name is still that file; then lets the
    // file and the folder go.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result {
        Taken,
        HeldByAnother,
        NotAFile,     // a symbolic link, a folder, a FIFO, a socket or a device bears its name
        NotOwn,       // a file of another user
        MoreNames,    // a file with other names too (a hard link of another file)
        AStore,       // the very file of a store (a bind mount over the name)
        CannotOpen,   // it cannot be opened or made (no permission, a read-only folder)
        FolderALink,  // the data folder's name is a symbolic link that leads to no folder
        FolderOpen,   // others may write in the data folder
        StoreNotOwn,  // a store, or a journal, log or index beside one, of another user
    };
    Result Take();
    // What a start that could not take the lock says: the file, why, and what to do.
    QString RefusalMessage(Result result) const;
    // The data folder held, known by its device and inode; nullopt until Take has taken it.
    std::optional<HeldFolder> Held() const;
    // The lock file held, by its descriptor; nullopt until Take has taken it.
    std::optional<FilePlace> HeldFile() const;

    // Test hooks; production never sets them. The first runs between the open of the file and
    // its lock, where another copy may remove or replace the file. The second opens the file in
    // place of open(2). The third is the user the file must belong to, in place of geteuid().
    // The fourth changes what every look at the lock file (by name or by descriptor) finds, as
    // a bind mount over the name would. The fifth changes what the look at a store or a file
    // beside it finds, by the file's name (another user's file, say).
    static void SetBetweenOpenAndLockForTests(std::function<void()> hook);
    static void SetOpenForTests(std::function<int(const char* path, int flags, mode_t mode)> open);
    static void SetUserForTests(std::optional<uid_t> user);
    static void SetLockStatForTests(std::function<void(struct stat&)> change);
    static void SetStoreStatForTests(std::function<void(const QString& name, struct stat&)> change);

private:
    Result takeFolder();
    Result takeFile();
    // Looks at the stores and the engine's files beside them before anything is opened.
    Result checkStores();
    bool isAStore(const struct stat& held) const;
    void releaseFolder();
    void writeHolder() const;

    QString m_folder;
    QString m_path;
    int m_folderFd = -1;
    int m_fd = -1;
    int m_openError = 0;
    mode_t m_folderMode = 0;
    QString m_foreign;  // the file of another user that stopped the start
};
