#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <optional>

#include "AppFixture.h"
#include "UserActions.h"
#include "app/ProcessGuards.h"
#include "app/Windows.h"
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
            QStringList{QStringLiteral(
                "The program is already running. This copy quits without opening your data.")});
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
