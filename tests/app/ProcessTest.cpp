#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "SealedStores.h"
#include "UserActions.h"
#include "app/ProcessGuards.h"
#include "app/Windows.h"
#include "core/EntriesStore.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

namespace {

class ProcessTest : public AppFixture {
protected:
    // Runs the event loop until the program quits; a watchdog fails a quit that never comes.
    int runUntilQuit()
    {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &watchdog,
                         [] { QCoreApplication::exit(99); });
        watchdog.start(30000);
        return QApplication::exec();
    }

    struct FileState {
        QByteArray bytes;
        QDateTime modified;
        bool operator==(const FileState&) const = default;
    };
    FileState state(const QString& name) const
    {
        return {folder.read(name), QFileInfo(folder.file(name)).lastModified()};
    }
};

// A second process of the program that holds the data folder until it is killed (-9): this
// version's lock, or QLockFile's as older versions took it.
class OtherCopy {
public:
    enum class Kind { ThisVersion, QLockFileCopy };
    explicit OtherCopy(const QString& folder, Kind kind = Kind::ThisVersion)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_hold) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            bool taken = false;
            InstanceLock ours(folder);
            QLockFile older(folder + QLatin1Char('/') + InstanceLock::FileName);
            older.setStaleLockTime(0);
            if (kind == Kind::ThisVersion) {
                taken = ours.Take() == InstanceLock::Result::Taken;
            } else {
                taken = older.tryLock(0);
            }
            const char answer = taken ? 'y' : 'n';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
            char never;
            n = ::read(m_hold[0], &never, 1);  // blocks until killed
            ::_exit(0);
        }
        char taken = 'n';
        [[maybe_unused]] const ssize_t n = ::read(ready[0], &taken, 1);
        m_holds = taken == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~OtherCopy() { Kill(); }
    bool Holds() const { return m_holds; }
    void Kill()
    {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        ::close(m_hold[0]);
        ::close(m_hold[1]);
    }

private:
    pid_t m_pid = -1;
    int m_hold[2] = {-1, -1};
    bool m_holds = false;
};

int modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return static_cast<int>(info.st_mode & 07777);
}

// The number of a process that has ended.
pid_t goneProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(ProcessTest, ASecondCopyQuitsUntouchedAndALockLeftByAKilledCopyIsTakenOver)
{
    prepareStores(QStringLiteral("pwWin"));
    for (const auto kind : {OtherCopy::Kind::ThisVersion, OtherCopy::Kind::QLockFileCopy}) {
        SCOPED_TRACE(kind == OtherCopy::Kind::ThisVersion ? "this version" : "a QLockFile copy");
        const FileState data = state(EntriesStore::FileName);
        const FileState settings = state(SettingsStore::FileName);
        OtherCopy running(folder.path(), kind);
        ASSERT_TRUE(running.Holds());

        fake.messages.clear();
        EXPECT_FALSE(makeApp().Event_Open());
        EXPECT_EQ(
            fake.messages,
            QStringList{QStringLiteral("The program is already running: another copy "
                                       "holds \"%1\". Close that copy first. This copy "
                                       "quits without opening your data.")
                            .arg(QDir::toNativeSeparators(folder.file(InstanceLock::FileName)))});
        EXPECT_TRUE(visibleWindows().isEmpty());
        EXPECT_EQ(app->DataDB, nullptr);
        EXPECT_EQ(app->StoragesDB, nullptr);
        discardApp();
        EXPECT_TRUE(state(EntriesStore::FileName) == data);
        EXPECT_TRUE(state(SettingsStore::FileName) == settings);
        EXPECT_TRUE(QFileInfo::exists(folder.file(InstanceLock::FileName))) << "the holder's";

        running.Kill();
        ASSERT_TRUE(QFileInfo::exists(folder.file(InstanceLock::FileName))) << "left behind";
        fake.messages.clear();
        EXPECT_TRUE(makeApp().Event_Open());
        EXPECT_TRUE(fake.messages.isEmpty());
        EXPECT_NE(Windows::Live<WinMain>(), nullptr);
        discardApp();
    }
}

// What a start may find in the lock file when no copy holds it: nothing (a crash right after
// the file was made), garbage, a process that is gone, or the number of a process that is not
// this program (after a restart of the machine). Each is taken over and made owner-only.
TEST_F(ProcessTest, ALockFileThatNoCopyHoldsIsTakenOverWhateverItSays)
{
    const QString lock = folder.file(InstanceLock::FileName);
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const struct {
        const char* what;
        std::optional<QByteArray> content;
    } cases[] = {
        {"no file", std::nullopt},
        {"an empty file", QByteArray()},
        {"garbage", QByteArray("\x00\xff\x13garbage\n\n\n", 13)},
        {"no process number", "keyloft\nkeyloft\n" + host + "\n"},
        {"a process that is gone", QByteArray::number(goneProcess()) + "\nkeyloft\n" + host + "\n"},
        {"another program's process",
         QByteArray::number(::getppid()) + "\nkeyloft\n" + host + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content) {
            folder.write(InstanceLock::FileName, *c.content);
            ASSERT_TRUE(QFile::setPermissions(
                lock, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        fake.messages.clear();
        EXPECT_TRUE(makeApp().Event_Open());
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_NE(Windows::Live<WinMain>(), nullptr);
        EXPECT_EQ(modeOf(lock), 0600);
        EXPECT_TRUE(folder.read(InstanceLock::FileName)
                        .startsWith(QByteArray::number(::getpid()) + "\nkeyloft\n"));
        QLockFile second(lock);
        second.setStaleLockTime(0);
        EXPECT_FALSE(second.tryLock(0)) << "held";
        discardApp();
        EXPECT_FALSE(QFileInfo::exists(lock)) << "removed at quit";
    }
}

TEST_F(ProcessTest, ARunningCopyKeepsOthersOutUntilItQuits)
{
    ASSERT_TRUE(makeApp().Event_Open());
    QLockFile second(folder.file(InstanceLock::FileName));
    second.setStaleLockTime(0);
    EXPECT_FALSE(second.tryLock(0));
    discardApp();
    EXPECT_TRUE(second.tryLock(0));
}

// What is at a path, as far as a write could change it: kind, inode, links, owner, mode, time
// of the last change, and the bytes of a file or the text of a link.
struct PathState {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    timespec modified{};
    QByteArray content;
    bool operator==(const PathState& other) const
    {
        return exists == other.exists && mode == other.mode && inode == other.inode &&
               links == other.links && owner == other.owner &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && content == other.content;
    }
};

PathState pathState(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return {};
    PathState state{true, info.st_mode, info.st_ino, info.st_nlink, info.st_uid, info.st_mtim, {}};
    if (S_ISLNK(info.st_mode)) state.content = QFile::encodeName(QFile::symLinkTarget(path));
    if (S_ISREG(info.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) state.content = file.readAll();
    }
    return state;
}

// The open of a user who is not the superuser, who cannot open a file without the owner's
// read and write permission, nor make one in a folder without the owner's write permission.
// Tests may run as root, whom the system lets do both.
int openAsAUser(const char* path, int flags, mode_t mode)
{
    struct stat info {};
    if (::lstat(path, &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) {
        errno = EACCES;
        return -1;
    }
    struct stat folder {};
    const QByteArray parent = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    if ((flags & O_CREAT) != 0 && ::lstat(path, &info) != 0 &&
        ::stat(parent.constData(), &folder) == 0 && (folder.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags, mode);
}

// The lock file seen as the given file, as a bind mount of that file over the lock's name shows
// it (making one needs mount rights).
void lockFileSeenAs(const QString& file)
{
    struct stat identity {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &identity), 0);
    InstanceLock::SetLockStatForTests([identity](struct stat& info) {
        info.st_dev = identity.st_dev;
        info.st_ino = identity.st_ino;
    });
}

// Whatever bears the lock's name but a free regular file of the user's own with one name stops
// the start before a store is opened: the message names the file and what to do, what is there
// is left exactly as it is, and so are the stores. Every later start is refused the same way,
// so two copies never run. A FIFO is never opened in a way that waits for a writer.
TEST_F(ProcessTest, ALockNameThatIsNotAFreeFileOfOurOwnStopsTheStartAndIsLeftAsItIs)
{
    prepareStores(QStringLiteral("pwWin"));
    const QString lock = folder.file(InstanceLock::FileName);
    const QByteArray lockPath = QFile::encodeName(lock);
    const QString store = folder.file(EntriesStore::FileName);
    const QByteArray holder = "12345\nkeyloft\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    int socketFd = -1;
    std::unique_ptr<OtherCopy> running;
    const auto unhook = [] {
        InstanceLock::SetUserForTests(std::nullopt);
        InstanceLock::SetOpenForTests({});
        InstanceLock::SetLockStatForTests({});
    };
    const auto unhookAtTheEnd = qScopeGuard(unhook);
    const auto sealStore = [&] {
        ASSERT_TRUE(QFile::remove(store));
        ASSERT_TRUE(
            SealedStores::makeSealed(store, QStringLiteral("pw"), {QStringLiteral("Bank")}));
    };
    using Result = InstanceLock::Result;
    const struct {
        const char* label;
        std::function<void()> make;
        Result result;
        QString says;
    } cases[] = {
        {"another user's file",
         [&] {
             folder.write(InstanceLock::FileName, holder);
             InstanceLock::SetUserForTests(::geteuid() + 1);
         },
         Result::NotOwn,
         QStringLiteral("belongs to another user. Remove it, then start the program again.")},
        {"a file of mode 000",
         [&] {
             folder.write(InstanceLock::FileName, holder);
             ASSERT_TRUE(QFile::setPermissions(lock, {}));
             InstanceLock::SetOpenForTests(openAsAUser);
         },
         Result::CannotOpen,
         QStringLiteral("cannot be opened or created (%1). Make sure that its folder exists and "
                        "that you may write there, or remove the file if it is there, then start "
                        "the program again.")
             .arg(QString::fromLocal8Bit(std::strerror(EACCES)))},
        {"a hard link to the plain entries store",
         [&] { ASSERT_EQ(::link(QFile::encodeName(store).constData(), lockPath.constData()), 0); },
         Result::MoreNames, QStringLiteral("is a hard link: the same file has another name too")},
        {"a hard link to the sealed entries store",
         [&] {
             sealStore();
             ASSERT_EQ(::link(QFile::encodeName(store).constData(), lockPath.constData()), 0);
         },
         Result::MoreNames,
         QStringLiteral("Remove the name keyloft.lock only (the file keeps its other names)")},
        {"the entries store mounted over the name",
         [&] {
             folder.write(InstanceLock::FileName, holder);
             lockFileSeenAs(store);
         },
         Result::AStore,
         QStringLiteral("is one of your stores (mydata.pwd or storage.kfs) under another name, "
                        "and is left as it is. Undo what put it there (a mount, a link), then "
                        "start the program again.")},
        {"a symbolic link to the entries store", [&] { ASSERT_TRUE(QFile::link(store, lock)); },
         Result::NotAFile, QStringLiteral("is not a regular file")},
        {"a symbolic link that leads nowhere",
         [&] { ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("nowhere")), lock)); },
         Result::NotAFile, QStringLiteral("is not a regular file")},
        {"an empty folder", [&] { ASSERT_TRUE(QDir().mkdir(lock)); }, Result::NotAFile,
         QStringLiteral("is not a regular file")},
        {"a folder with a file",
         [&] {
             ASSERT_TRUE(QDir().mkdir(lock));
             folder.write(InstanceLock::FileName + QStringLiteral("/kept"), "kept");
         },
         Result::NotAFile, QStringLiteral("is not a regular file")},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lockPath.constData(), 0600), 0); }, Result::NotAFile,
         QStringLiteral(
             "(a symbolic link, a folder or a special file bears that name). Remove it, then start "
             "the program again.")},
        {"a socket",
         [&] {
             socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(size_t(lockPath.size()), sizeof address.sun_path);
             std::memcpy(address.sun_path, lockPath.constData(), size_t(lockPath.size()));
             ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         },
         Result::NotAFile, QStringLiteral("is not a regular file")},
        {"a lock held by a running copy",
         [&] {
             running = std::make_unique<OtherCopy>(folder.path());
             ASSERT_TRUE(running->Holds());
         },
         Result::HeldByAnother, QStringLiteral("Close that copy first.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.make();
        const FileState data = state(EntriesStore::FileName);
        const FileState settings = state(SettingsStore::FileName);
        const PathState atLock = pathState(lock);
        fake.messages.clear();

        EXPECT_FALSE(makeApp().Event_Open()) << "refused";
        ASSERT_EQ(fake.messages.size(), 1);
        const QString message = fake.messages.first();
        EXPECT_TRUE(
            message.contains(QLatin1Char('"') + QDir::toNativeSeparators(lock) + QLatin1Char('"')))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("This copy quits without opening your data.")))
            << message.toStdString();
        EXPECT_EQ(app->DataDB, nullptr) << "the stores were not opened";
        EXPECT_TRUE(visibleWindows().isEmpty());
        discardApp();
        // And so is every later start.
        InstanceLock another(folder.path());
        EXPECT_EQ(another.Take(), c.result);

        EXPECT_TRUE(state(EntriesStore::FileName) == data) << "the entries store is untouched";
        EXPECT_TRUE(state(SettingsStore::FileName) == settings) << "and so is the settings store";
        EXPECT_TRUE(pathState(lock) == atLock) << "what bears the lock's name is left as it is";

        unhook();
        running.reset();
        if (socketFd >= 0) ::close(socketFd);
        socketFd = -1;
        QFile::remove(folder.file(InstanceLock::FileName + QStringLiteral("/kept")));
        QDir().rmdir(lock);
        ::unlink(lockPath.constData());
    }
    // With the name free again, a start takes the lock and opens the (last) store.
    fake.messages.clear();
    EXPECT_TRUE(makeApp().Event_Open());
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
}

// A store mounted over the lock's name passes every look at the file itself (a regular file of
// the user's own with one name): it is known by its device and inode, which are a store's, under
// the store's name or where the store's symbolic link leads. Refused, and nothing is written.
TEST_F(ProcessTest, ALockFileThatIsAStoreIsRefusedAndLeftAsItIs)
{
    prepareStores(QStringLiteral("pwWin"));
    const TempFolder elsewhere;
    const QString lock = folder.file(InstanceLock::FileName);
    const QString entries = folder.file(EntriesStore::FileName);
    const auto unhook = qScopeGuard([] { InstanceLock::SetLockStatForTests({}); });
    const struct {
        const char* label;
        std::function<QString()> store;  // the file seen at the lock's name
    } cases[] = {
        {"the entries store", [&] { return entries; }},
        {"the settings store", [&] { return folder.file(SettingsStore::FileName); }},
        {"the file the entries store's symbolic link leads to",
         [&] {
             const QString real = elsewhere.file(QStringLiteral("real.pwd"));
             EXPECT_TRUE(QFile::rename(entries, real));
             EXPECT_TRUE(QFile::link(real, entries));
             return real;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString store = c.store();
        folder.write(InstanceLock::FileName, "12345\nkeyloft\n");
        ASSERT_NO_FATAL_FAILURE(lockFileSeenAs(store));
        const PathState atLock = pathState(lock);
        const PathState atStore = pathState(store);

        {
            InstanceLock copy(folder.path());
            EXPECT_EQ(copy.Take(), InstanceLock::Result::AStore);
        }
        EXPECT_TRUE(pathState(lock) == atLock) << "neither written nor removed";
        EXPECT_TRUE(pathState(store) == atStore);
        InstanceLock::SetLockStatForTests({});
        ASSERT_TRUE(QFile::remove(lock));
    }
}

// A start leaves the rights of an existing data folder as they are, whether it runs or is
// refused, and a refused start changes nothing in the folder at all. A folder that others may
// write in is refused, naming it, sticky or not: in a sticky folder of one's own another user
// may still put a journal of his beside a store, which the engine would roll back into it.
TEST_F(ProcessTest, AStartChangesNoRightsOfTheDataFolder)
{
    prepareStores(QStringLiteral("pwWin"));
    const QString data = folder.path();
    const auto listing = [&] {
        std::vector<std::pair<QString, PathState>> entries{{QStringLiteral("."), pathState(data)}};
        for (const QString& name : QDir(data).entryList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot)) {
            entries.emplace_back(name, pathState(folder.file(name)));
        }
        return entries;
    };
    std::unique_ptr<OtherCopy> running;
    const auto unhook = qScopeGuard([] {
        InstanceLock::SetOpenForTests({});
        InstanceLock::SetUserForTests(std::nullopt);
    });
    const QString quoted = QLatin1Char('"') + QDir::toNativeSeparators(data) + QLatin1Char('"');
    const struct {
        const char* label;
        int mode;
        std::function<void()> make;
        QString refusal;  // empty when the program starts
    } cases[] = {
        {"mode 750", 0750, {}, {}},
        {"mode 700", 0700, {}, {}},
        {"a sticky folder of another user's that others may write in", 01777,
         [] { InstanceLock::SetUserForTests(::geteuid() + 1); },
         QStringLiteral("(its mode is 1777), so they could replace your stores")},
        {"a sticky folder of the user's that others may write in",
         01777,
         {},
         QStringLiteral("other users may write in the data folder %1 (its mode is 1777)")
             .arg(quoted)},
        {"a sticky folder that only the group may write in",
         01770,
         {},
         QStringLiteral("(its mode is 1770)")},
        {"held by a running copy", 0750,
         [&] {
             running = std::make_unique<OtherCopy>(data);
             ASSERT_TRUE(running->Holds());
         },
         QStringLiteral("The program is already running")},
        {"read-only", 0500, [] { InstanceLock::SetOpenForTests(openAsAUser); },
         QStringLiteral("cannot be opened or created")},
        {"the group may write in it",
         0770,
         {},
         QStringLiteral("other users may write in the data folder %1 (its mode is 770), so they "
                        "could replace your stores. Let only yourself write there (chmod go-w %1)")
             .arg(quoted)},
        {"others may write in it", 0707, {}, QStringLiteral("(its mode is 707)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), static_cast<mode_t>(c.mode)), 0);
        if (c.make) {
            ASSERT_NO_FATAL_FAILURE(c.make());
        }
        const auto before = listing();
        fake.messages.clear();

        const bool started = makeApp().Event_Open();
        EXPECT_EQ(started, c.refusal.isEmpty());
        EXPECT_EQ(modeOf(data), c.mode) << "while it runs";
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(fake.messages.size(), 1);
            EXPECT_TRUE(fake.messages.first().contains(c.refusal))
                << fake.messages.first().toStdString();
            EXPECT_TRUE(listing() == before) << "a refused start changes nothing";
        }
        discardApp();
        EXPECT_EQ(modeOf(data), c.mode) << "after it";
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(listing() == before);
        }

        running.reset();
        InstanceLock::SetOpenForTests({});
        InstanceLock::SetUserForTests(std::nullopt);
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0700), 0);
        ::unlink(QFile::encodeName(folder.file(InstanceLock::FileName)).constData());
    }

    // A folder that is not there yet is made, for the user only, whatever the umask allows.
    const mode_t previousUmask = ::umask(0);
    const auto umaskBack = qScopeGuard([previousUmask] { ::umask(previousUmask); });
    const QString fresh = folder.file(QStringLiteral("new/keyloft"));
    app = std::make_unique<App>(argc, argv, fresh);
    EXPECT_EQ(modeOf(fresh), 0700);
    EXPECT_TRUE(app->Event_Open());
    EXPECT_EQ(modeOf(fresh), 0700);
    discardApp();

    // A umask that takes the user's own write bit: the folder made is still the user's to write
    // in. Its parent is there already, as the umask would leave it read-only.
    const QString masked = folder.file(QStringLiteral("masked/keyloft"));
    ASSERT_TRUE(QDir().mkdir(QFileInfo(masked).path()));
    ::umask(0277);
    app = std::make_unique<App>(argc, argv, masked);
    ::umask(0);
    EXPECT_EQ(modeOf(masked), 0700);
    EXPECT_TRUE(app->Event_Open()) << fake.messages.join('\n').toStdString();
    EXPECT_EQ(modeOf(masked), 0700);
    discardApp();

    // A symbolic link to a folder serves as the folder: its rights stay, and the stores are
    // made where it leads.
    const QString target = folder.file(QStringLiteral("target"));
    const QString linked = folder.file(QStringLiteral("linked"));
    ASSERT_TRUE(QDir().mkdir(target));
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup));
    ASSERT_TRUE(QFile::link(target, linked));
    fake.messages.clear();
    app = std::make_unique<App>(argc, argv, linked);
    EXPECT_TRUE(app->Event_Open()) << fake.messages.join('\n').toStdString();
    EXPECT_EQ(modeOf(target), 0750);
    EXPECT_TRUE(QFile::exists(QDir(target).filePath(EntriesStore::FileName)));
    discardApp();

    // A symbolic link that leads to no folder: refused, and nothing is made where it leads.
    const QString nowhere = folder.file(QStringLiteral("nowhere"));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("missing/deeper")), nowhere));
    fake.messages.clear();
    app = std::make_unique<App>(argc, argv, nowhere);
    EXPECT_FALSE(app->Event_Open());
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages.first().contains(
        QStringLiteral("the data folder \"%1\" is a symbolic link that leads to no folder.")
            .arg(QDir::toNativeSeparators(nowhere))))
        << fake.messages.first().toStdString();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("missing"))));
}

// A store, or a journal, log or index beside one, that belongs to another user stops the start
// before anything is opened: the engine would take in whatever such a file holds (a journal of
// another database rolled back into a store). The message names the file; nothing in the folder
// changes, and no store is opened. A store kept elsewhere through a link is judged where it leads.
TEST_F(ProcessTest, AStoreOrLogOfAnotherUserStopsTheStartAndIsLeftAsItIs)
{
    prepareStores(QStringLiteral("pwWin"));
    seedEntriesStore({{QStringLiteral("insert into ListTable values('2','Bank','Work','u','a',"
                                      "'pw','','c','')"),
                       {}}});
    const TempFolder elsewhere;
    const auto listing = [&] {
        std::vector<std::pair<QString, PathState>> entries{
            {QStringLiteral("."), pathState(folder.path())}};
        for (const QString& name : QDir(folder.path())
                                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot)) {
            entries.emplace_back(name, pathState(folder.file(name)));
        }
        return entries;
    };
    const auto unhook = qScopeGuard([] { InstanceLock::SetStoreStatForTests({}); });
    struct Case {
        QString name;      // the file of another user
        bool make = true;  // made for the case (a log or journal); a store is there already
        bool linked = false;
    };
    std::vector<Case> cases;
    for (const QString& store : {EntriesStore::FileName, SettingsStore::FileName}) {
        cases.push_back({store, false});
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            cases.push_back({store + QLatin1String(suffix)});
        }
    }
    cases.push_back({EntriesStore::FileName, false, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + (c.linked ? " (a link's target)" : ""));
        const QString path = folder.file(c.name);
        if (c.make) folder.write(c.name, "another user's bytes");
        const QString real = elsewhere.file(QStringLiteral("real.pwd"));
        if (c.linked) {
            ASSERT_TRUE(QFile::rename(path, real));
            ASSERT_TRUE(QFile::link(real, path));
        }
        // Another user's, as the owner the look finds; for a link, only where it leads.
        InstanceLock::SetStoreStatForTests([&c](const QString& name, struct stat& info) {
            if (name == c.name && (!c.linked || S_ISREG(info.st_mode))) info.st_uid += 1;
        });
        const auto before = listing();
        const PathState target = pathState(real);
        fake.messages.clear();

        EXPECT_FALSE(makeApp().Event_Open());
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_EQ(
            fake.messages.first(),
            QStringLiteral("The file \"%1\" in the data folder \"%2\" belongs to another "
                           "user, who could change your entries or settings through it. The "
                           "program leaves it as it is. Remove it, then start the program "
                           "again. This copy quits without opening your data.")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder.path())));
        EXPECT_EQ(app->DataDB, nullptr) << "no store was opened";
        EXPECT_EQ(app->StoragesDB, nullptr);
        EXPECT_TRUE(visibleWindows().isEmpty());
        discardApp();
        EXPECT_TRUE(listing() == before) << "nothing in the folder changed";
        EXPECT_TRUE(pathState(real) == target);

        InstanceLock::SetStoreStatForTests({});
        if (c.make) {
            ASSERT_TRUE(QFile::remove(path));
        }
        if (c.linked) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(real, path));
        }
    }
    // With every file the user's own, the program starts on the entries as they were.
    fake.messages.clear();
    EXPECT_TRUE(makeApp().Event_Open());
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join('\n').toStdString();
    discardApp();
    EXPECT_EQ(storedRows(EntriesStore::FileName, QStringLiteral("select Name from ListTable")),
              QStringList{QStringLiteral("Bank")});
}

// A copy of an older version, which holds the lock file only: the file at the name, opened (made
// when missing) and locked. The descriptor, or -1 when the file is held by another.
int olderCopyTakes(const QString& lock)
{
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Between the open of the lock file and its lock, another copy may remove or replace the file and
// take the new one. A copy of this version is kept out by the folder already; one that locks only
// the file (an older version) takes the new file, and the file held must then be the file named,
// or both copies would run.
TEST_F(ProcessTest, ALockFileRemovedOrReplacedBeforeItIsLockedIsNotTheLock)
{
    const QString lock = folder.file(InstanceLock::FileName);
    for (const bool older : {false, true}) {
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(std::string(replaced ? "replaced" : "removed") +
                         (older ? ", an older copy" : ", a copy of this version"));
            InstanceLock first(folder.path());
            InstanceLock second(folder.path());
            int olderFd = -1;
            bool moved = false;
            InstanceLock::SetBetweenOpenAndLockForTests([&] {
                if (moved) return;
                moved = true;
                if (replaced) {
                    folder.write(QStringLiteral("fresh"), "");
                    ASSERT_EQ(
                        ::rename(
                            QFile::encodeName(folder.file(QStringLiteral("fresh"))).constData(),
                            QFile::encodeName(lock).constData()),
                        0);
                } else {
                    ASSERT_TRUE(QFile::remove(lock));
                }
                if (older) {
                    olderFd = olderCopyTakes(lock);
                    EXPECT_GE(olderFd, 0);
                } else {
                    EXPECT_EQ(second.Take(), InstanceLock::Result::HeldByAnother)
                        << "the folder is held";
                }
            });
            const InstanceLock::Result result = first.Take();
            InstanceLock::SetBetweenOpenAndLockForTests({});
            EXPECT_TRUE(moved);
            EXPECT_EQ(result,
                      older ? InstanceLock::Result::HeldByAnother : InstanceLock::Result::Taken)
                << "one copy runs, not two";
            if (older) {
                EXPECT_GE(olderFd, 0);
                ::close(olderFd);
                ::unlink(QFile::encodeName(lock).constData());
            }
        }
    }
}

// A person or a cleaning script removes or replaces the lock file of a running copy: the copy
// still holds its data folder, so a second copy is refused, and when the first quits it leaves
// the file that bears the name now (not its own) as it is.
TEST_F(ProcessTest, RemovingOrReplacingTheLockFileOfARunningCopyLetsNoSecondCopyStart)
{
    prepareStores(QStringLiteral("pwWin"));
    const QString lock = folder.file(InstanceLock::FileName);
    const QByteArray lockPath = QFile::encodeName(lock);
    const QByteArray another = "4242\nkeyloft\nelsewhere\n";
    const auto newFileAt = [&](const QString& name) {
        folder.write(name, another);
        ASSERT_TRUE(QFileInfo::exists(folder.file(name)));
    };
    const struct {
        const char* label;
        std::function<void()> meddle;
        bool nameTaken;  // another file bears the name afterwards
    } cases[] = {
        {"removed", [&] { ASSERT_EQ(::unlink(lockPath.constData()), 0); }, false},
        {"removed and made again",
         [&] {
             ASSERT_EQ(::unlink(lockPath.constData()), 0);
             newFileAt(InstanceLock::FileName);
         },
         true},
        {"replaced by a rename",
         [&] {
             newFileAt(QStringLiteral("fresh"));
             ASSERT_EQ(::rename(QFile::encodeName(folder.file(QStringLiteral("fresh"))).constData(),
                                lockPath.constData()),
                       0);
         },
         true},
        {"moved aside and a new file linked in its place",
         [&] {
             const QByteArray aside = QFile::encodeName(folder.file(QStringLiteral("aside")));
             const QByteArray fresh = QFile::encodeName(folder.file(QStringLiteral("fresh")));
             ASSERT_EQ(::link(lockPath.constData(), aside.constData()), 0);
             ASSERT_EQ(::unlink(lockPath.constData()), 0);
             newFileAt(QStringLiteral("fresh"));
             ASSERT_EQ(::link(fresh.constData(), lockPath.constData()), 0);
             ASSERT_EQ(::unlink(fresh.constData()), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(makeApp().Event_Open());
        ASSERT_NO_FATAL_FAILURE(c.meddle());
        const PathState atLock = pathState(lock);

        {
            OtherCopy second(folder.path());
            EXPECT_FALSE(second.Holds()) << "another process of this version is refused";
        }
        std::optional<InstanceLock> third(std::in_place, folder.path());
        EXPECT_EQ(third->Take(), InstanceLock::Result::HeldByAnother);
        EXPECT_TRUE(pathState(lock) == atLock) << "a refused copy leaves the name alone";

        discardApp();
        EXPECT_TRUE(pathState(lock) == atLock) << "the quit removes only its own file";
        EXPECT_EQ(QFileInfo::exists(lock), c.nameTaken);
        EXPECT_EQ(third->Take(), InstanceLock::Result::Taken) << "once the first copy is gone";
        third.reset();
        ::unlink(lockPath.constData());
        QFile::remove(folder.file(QStringLiteral("aside")));
    }
}

class QuitSignalTest : public ProcessTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuitSignalTest, EndsTheProgramThroughItsNormalQuit)
{
    prepareStores(QStringLiteral("pwWin"));
    ASSERT_TRUE(makeApp().Event_Open());
    QSignalSpy aboutToQuit(app.get(), &QCoreApplication::aboutToQuit);
    ASSERT_TRUE(app->DataDB->SQLExecute(
        QStringLiteral("insert into ListTable(NuL, Name) values(2, 'pending')")));
    fake.SetSecretText(QStringLiteral("s3cret"));

    ASSERT_EQ(std::raise(GetParam()), 0);
    EXPECT_EQ(runUntilQuit(), 0);
    EXPECT_EQ(aboutToQuit.count(), 1);
    EXPECT_FALSE(app->DataDB->IsConnected());
    EXPECT_FALSE(app->StoragesDB->IsConnected());
    EXPECT_EQ(storedRows(EntriesStore::FileName, QStringLiteral("select Name from ListTable")),
              QStringList{QStringLiteral("pending")})
        << "committed at quit";
    EXPECT_FALSE(fake.TextAvailable()) << "our copy is cleared";
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& signal) {
                             return std::string(signal.param == SIGTERM  ? "SIGTERM"
                                                : signal.param == SIGINT ? "SIGINT"
                                                                         : "SIGHUP");
                         });

TEST_F(ProcessTest, PasswordCopiesAreSecretWipedFromTheAppAndClearedAtQuitUnlessReplaced)
{
    prepareStores(QStringLiteral("pwWin"));
    WriteUnderneath(
        folder.file(EntriesStore::FileName),
        QStringLiteral(
            "insert into ListTable(NuL, Name, Username, Pw) values(2, 'Bank', 'jo', 's3cret')"));
    for (const bool otherCopiesAfterUs : {false, true}) {
        SCOPED_TRACE(otherCopiesAfterUs ? "another program copied since" : "ours");
        fake.copied.clear();
        fake.secretCopies.clear();
        ASSERT_TRUE(makeApp().Event_Open());
        WinMain* main = Windows::Live<WinMain>();
        QApplication::setActiveWindow(main);
        ClickRow(main->lbList, 0);
        MenuBar1::Instance()->Item(QStringLiteral("CopyUsernametoClipboard"))->trigger();
        MenuBar1::Instance()->Item(QStringLiteral("CopyPasswordtoClipboard"))->trigger();
        EXPECT_EQ(fake.copied, QStringList({QStringLiteral("jo"), QStringLiteral("s3cret")}));
        EXPECT_EQ(fake.secretCopies, QStringList{QStringLiteral("s3cret")});
        EXPECT_TRUE(app->SelectPw.isEmpty());
        EXPECT_TRUE(app->SelectUsername.isEmpty());
        EXPECT_TRUE(app->SelectName.isEmpty());

        if (otherCopiesAfterUs) fake.OtherProgramCopies(QStringLiteral("theirs"));
        QTimer::singleShot(0, MenuBar1::Instance()->Item(QStringLiteral("FileQuit")),
                           &QAction::trigger);
        EXPECT_EQ(runUntilQuit(), 0);
        EXPECT_EQ(fake.Text(), otherCopiesAfterUs ? QStringLiteral("theirs") : QString());
        discardApp();
    }
}

// A program started in a child process; killed (-9) if a test leaves it running.
class Child {
public:
    // Runs args[0] with the given variables added to the environment. With termBlocked the
    // child starts with SIGTERM blocked, so a SIGTERM sent at once waits for the program to
    // take it (as a launcher that blocks it would start the program).
    Child(const std::vector<std::string>& args, const std::vector<std::string>& variables,
          bool termBlocked)
    {
        std::vector<std::string> environment(variables);
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string inherited(*entry);
            const std::string name = inherited.substr(0, inherited.find('=') + 1);
            bool replaced = false;
            for (const std::string& variable : variables) replaced |= variable.starts_with(name);
            if (!replaced) environment.push_back(inherited);
        }
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);

        sigset_t term;
        sigset_t previous;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        if (termBlocked) pthread_sigmask(SIG_BLOCK, &term, &previous);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (termBlocked) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (m_pid > 0) m_ended = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    }
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_ended >= 0) ::close(m_ended);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }

    // The wait status once the child has ended; nullopt when it still runs after a watchdog's
    // half minute (the test then fails; nothing is timed).
    std::optional<int> WaitForEnd()
    {
        pollfd ended{m_ended, POLLIN, 0};
        if (m_ended < 0 || ::poll(&ended, 1, 30000) != 1) return std::nullopt;
        int status = 0;
        if (::waitpid(m_pid, &status, 0) != m_pid) return std::nullopt;
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_ended = -1;
};

// The second copy's notice is a real modal message box; the signal waits from the start.
TEST_F(ProcessTest, SigtermEndsASecondCopyThroughItsQuit)
{
    const TempFolder home;
    const QString data = home.file(QStringLiteral("keyloft"));
    ASSERT_TRUE(QDir().mkpath(data));
    OtherCopy running(data);
    ASSERT_TRUE(running.Holds());

    Child second({KEYLOFT_PROGRAM}, {"XDG_DATA_HOME=" + home.path().toStdString()}, true);
    ASSERT_GT(second.Pid(), 0);
    ASSERT_EQ(::kill(second.Pid(), SIGTERM), 0);
    const std::optional<int> status = second.WaitForEnd();
    ASSERT_TRUE(status) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by its own quit, not by the signal";
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/mydata.pwd"))) << "never opened";
}

TEST_F(ProcessTest, SigtermWhileAModalMessageBoxIsOpenEndsTheProgramWithItsStoresCommitted)
{
    prepareStores(QStringLiteral("pwWin"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    Child program({KEYLOFT_QUIT_DRIVER, folder.path().toStdString(), std::to_string(ready[1])}, {},
                  false);
    ::close(ready[1]);
    pollfd readable{ready[0], POLLIN, 0};
    char open = 'n';
    const bool answered = ::poll(&readable, 1, 30000) == 1 && ::read(ready[0], &open, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(answered) << "the program never opened its message box";
    ASSERT_EQ(open, 'y');
    ASSERT_TRUE(QFileInfo::exists(folder.file(InstanceLock::FileName)));

    ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
    const std::optional<int> status = program.WaitForEnd();
    ASSERT_TRUE(status) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by its own quit, not by the signal";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(storedRows(EntriesStore::FileName, QStringLiteral("select Name from ListTable")),
              QStringList{QStringLiteral("pending")})
        << "committed at quit";
    EXPECT_FALSE(QFileInfo::exists(folder.file(InstanceLock::FileName))) << "removed at quit";
}

// A settings table that fails every read shows a message during start-up and the start goes
// on; a signal while that message is open ends it, and the program must then not go on to its
// event loop. The fake message box runs a nested event loop, as a modal box does.
TEST_F(ProcessTest, ASignalDuringAStartUpMessageEndsTheStart)
{
    prepareStores(QStringLiteral("pwWin"));
    WriteUnderneath(folder.file(SettingsStore::FileName), QStringLiteral("drop table Initial"));
    WriteUnderneath(folder.file(SettingsStore::FileName),
                    QStringLiteral("create view Initial as select 'pwWin' as Name, 'x' as Value"));
    int boxes = 0;
    int ended = 0;
    fake.onMessage = [&](const QString&) {
        ++boxes;
        if (boxes == 1) {
            ASSERT_EQ(std::raise(SIGTERM), 0);
        }
        QEventLoop box;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &box, [&box] { box.exit(99); });
        watchdog.start(30000);
        if (box.exec() != 99) ++ended;
    };
    EXPECT_FALSE(makeApp().Event_Open());
    EXPECT_GE(boxes, 1);
    EXPECT_EQ(ended, boxes) << "every box ended by the signal";
}

TEST(ProcessGuards, CoreDumpsAreOff)
{
    ASSERT_TRUE(ProcessGuards::DisableCoreDumps());
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit core{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
    EXPECT_EQ(core.rlim_cur, 0u);
    EXPECT_EQ(core.rlim_max, 0u);
}

}  // namespace
