#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>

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

// A second process of the program that holds the data folder until it is killed (-9).
class OtherCopy {
public:
    explicit OtherCopy(const QString& folder)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_hold) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            QLockFile lock(folder + QLatin1Char('/') + InstanceLock::FileName);
            lock.setStaleLockTime(0);
            const char taken = lock.tryLock(0) ? 'y' : 'n';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &taken, 1);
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

TEST_F(ProcessTest, ASecondCopyQuitsUntouchedAndALockLeftByAKilledCopyIsTakenOver)
{
    prepareStores(QStringLiteral("pwWin"));
    const FileState data = state(EntriesStore::FileName);
    const FileState settings = state(SettingsStore::FileName);
    OtherCopy running(folder.path());
    ASSERT_TRUE(running.Holds());

    EXPECT_FALSE(makeApp().Event_Open());
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The program is already running. This "
                                                        "copy quits without opening your data.")});
    EXPECT_TRUE(visibleWindows().isEmpty());
    EXPECT_EQ(app->DataDB, nullptr);
    EXPECT_EQ(app->StoragesDB, nullptr);
    discardApp();
    EXPECT_TRUE(state(EntriesStore::FileName) == data);
    EXPECT_TRUE(state(SettingsStore::FileName) == settings);

    running.Kill();
    ASSERT_TRUE(QFileInfo::exists(folder.file(InstanceLock::FileName))) << "left behind";
    fake.messages.clear();
    EXPECT_TRUE(makeApp().Event_Open());
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_NE(Windows::Live<WinMain>(), nullptr);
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
