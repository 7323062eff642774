// The entries store behind the login window: sealed while a master password is set, opened only
// by the right password, closed again by a lock.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "LoginSteps.h"
#include "SealedStores.h"
#include "app/Windows.h"
#include "core/StoreCipher.h"
#include "mainwindow/WinMain.h"
#include "platform/BevelButton.h"
#include "platform/WorkerThreads.h"
#include "security/MasterPassword.h"
#include "security/RecordUpkeep.h"
#include "security/WinAppPassword.h"

namespace {

using LoginSteps::typeAndConfirm;

const QString Password = QStringLiteral("open sesame");
// Entry texts that must never be found in clear in the data folder.
const QStringList Secrets = {QStringLiteral("Bank of Nowhere"), QStringLiteral("jdoe-4711"),
                             QStringLiteral("S3cr3t-Pw!"), QStringLiteral("routing 0042 9917"),
                             QStringLiteral("safe code under the stairs")};

class SealedLoginTest : public LoginFixture {
protected:
    void addSecretEntry()
    {
        ASSERT_TRUE(app->DataDB->SQLExecute(
            QStringLiteral("insert into ListTable values('2',?,'Banks',?,?,?,'',?,?)"),
            {Secrets[0], Secrets[1], Secrets[4].left(9), Secrets[2], Secrets[3], Secrets[4]}));
        ASSERT_TRUE(app->DataDB->Commit());
    }

    void expectNoSecretInTheFolder()
    {
        for (const QString& secret : Secrets) {
            EXPECT_EQ(SealedStores::filesHolding(folder.path(), secret), QStringList())
                << secret.toStdString();
        }
    }
};

TEST_F(SealedLoginTest, TheStoreOpensOnlyAtTheRightPasswordAndNothingOfItIsInClearOnDisk)
{
    // What a removal of the password killed before its rename would leave: the store in clear.
    folder.write(QStringLiteral("mydata.pwd.tmp-5eed5eed5eed5eed"), Secrets[2].toUtf8());
    WinAppPassword* login = startLocked(*MasterPassword::Hash(Password));
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(app->DataDB->IsConnected()) << "not opened before the login";
    expectNoSecretInTheFolder();

    typeAndConfirm(login, QStringLiteral("open sesame "));
    EXPECT_EQ(fake.messages, QStringList({QStringLiteral("Wrong Password!")}));
    EXPECT_FALSE(app->DataDB->IsConnected());

    typeAndConfirm(login, Password);
    ASSERT_TRUE(app->DataDB->IsConnected());
    EXPECT_TRUE(app->DataDB->IsSealed()) << "a plain store is sealed at the first login";
    addSecretEntry();
    expectNoSecretInTheFolder();

    // Lock closes the store; the next login brings the same entries back.
    app->LockEntries();
    EXPECT_FALSE(app->DataDB->IsConnected());
    expectNoSecretInTheFolder();
    ASSERT_TRUE(app->UnlockEntries(Password));
    EXPECT_EQ(SealedStores::entryNames(*app->DataDB), QStringList({Secrets[0]}));

    // Quit commits and closes; still nothing in clear.
    addSecretEntry();
    app->Event_Close();
    expectNoSecretInTheFolder();
    EXPECT_EQ(fake.messages.size(), 1);
}

// The lock as the main window runs it: login window, other windows closed, store locked. Only the
// right password opens the store again, and the main window comes back as it was.
TEST_F(SealedLoginTest, ALockedStoreOpensAgainOnlyAtTheLoginWithTheListsAsTheyWere)
{
    WinAppPassword* login = startLocked(*MasterPassword::Hash(Password));
    ASSERT_NE(login, nullptr);
    typeAndConfirm(login, Password);
    addSecretEntry();
    WinMain* main = Windows::Live<WinMain>();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(app->UpdatelbList());
    ASSERT_EQ(main->lbList->ListCount(), 1);

    login = Windows::Show<WinAppPassword>();
    ASSERT_NE(login, nullptr);
    login->showMinimized();
    app->AllWindowsClose();
    app->LockEntries();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(app->DataDB->IsConnected());
    expectNoSecretInTheFolder();

    typeAndConfirm(login, QStringLiteral("not it"));
    EXPECT_FALSE(main->isVisible());
    typeAndConfirm(login, Password);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Windows::Live<WinMain>(), main);
    EXPECT_EQ(main->lbList->ListCount(), 1);
    EXPECT_TRUE(app->DataDB->IsSealed());
    EXPECT_EQ(fake.messages, QStringList({QStringLiteral("Wrong Password!")}));
}

TEST_F(SealedLoginTest, SettingChangingAndRemovingRewriteTheStore)
{
    prepareStores(MasterPassword::Sentinel);
    ASSERT_TRUE(makeApp().Event_Open());
    addSecretEntry();

    ASSERT_TRUE(app->RewriteMasterPassword(Password));
    EXPECT_TRUE(app->DataDB->IsSealed());
    expectNoSecretInTheFolder();
    ASSERT_TRUE(app->RewriteMasterPassword(QStringLiteral("another")));
    app->StoragesGetUpdate();
    EXPECT_TRUE(app->CheckMasterPassword(QStringLiteral("another")));
    app->LockEntries();
    EXPECT_FALSE(app->UnlockEntries(Password));
    EXPECT_EQ(fake.messages, QStringList({QStringLiteral("Wrong Password!")}));
    ASSERT_TRUE(app->UnlockEntries(QStringLiteral("another")));

    ASSERT_TRUE(app->RewriteMasterPassword(std::nullopt));
    EXPECT_FALSE(app->DataDB->IsSealed());
    EXPECT_EQ(storedRows(EntriesStore::FileName, QStringLiteral("select Name from ListTable")),
              QStringList({Secrets[0]}))
        << "a plain database file of the engine again";
}

TEST_F(SealedLoginTest, ASetCutShortBeforeItsRecordStillAsksForThePassword)
{
    // The store was sealed, then the program died before the record was written.
    prepareStores(MasterPassword::Sentinel);
    {
        Database data(folder.file(EntriesStore::FileName));
        ASSERT_TRUE(data.Connect());
        auto key = SealedStores::newKey(Password);
        ASSERT_TRUE(data.Rekey(key));
    }
    ASSERT_TRUE(makeApp().Event_Open());
    WinAppPassword* login = Windows::Live<WinAppPassword>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(Windows::Live<WinMain>(), nullptr);
    typeAndConfirm(login, Password);
    ASSERT_NE(Windows::Live<WinMain>(), nullptr);
    LoginSteps::recordChecked(*app);
    app->StoragesGetUpdate();
    EXPECT_TRUE(app->CheckMasterPassword(Password)) << "the record follows the store";
}

TEST_F(SealedLoginTest, ASecondOkWhileTheFirstIsWorkedOnIsIgnored)
{
    WinAppPassword* login = startLocked(*MasterPassword::Hash(Password));
    ASSERT_NE(login, nullptr);
    QTest::keyClicks(login->tfPW, QStringLiteral("wrong"));
    LoginSteps::answered(login, [login] {
        QTest::keyClick(login->tfPW, Qt::Key_Return);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QTest::keyClick(login->tfPW, Qt::Key_Return);
        QTest::mouseClick(login->PushPW, Qt::LeftButton);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.messages, QStringList({QStringLiteral("Wrong Password!")})) << "one answer";
    EXPECT_FALSE(login->Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A record asking for 1 GiB and 16 passes froze the login for seconds at every attempt. It is
// now a damaged record: with a plain store the login says so; once the store is sealed, the
// password that opens it is the test and the record is mended.
TEST_F(SealedLoginTest, ACostlyRecordIsDamagedAndTheSealedStoreDecides)
{
    const QString costly = *MasterPassword::Hash(Password);
    QStringList parts = costly.split(QLatin1Char('$'));
    parts[3] = QStringLiteral("m=1048576,t=16,p=1");
    WinAppPassword* login = startLocked(parts.join(QLatin1Char('$')));
    ASSERT_NE(login, nullptr);
    typeAndConfirm(login, Password);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].startsWith(
        QStringLiteral("The master password record in \"storage.kfs\" is damaged")));
    EXPECT_FALSE(app->DataDB->IsConnected());

    // Seal the store under the password, then damage the record again.
    discardApp();
    Database data(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(data.Connect());
    auto key = SealedStores::newKey(Password);
    ASSERT_TRUE(data.Rekey(key));
    data.Close();
    fake.messages.clear();
    ASSERT_TRUE(makeApp().Event_Open());
    login = Windows::Live<WinAppPassword>();
    ASSERT_NE(login, nullptr);
    typeAndConfirm(login, QStringLiteral("guess"));
    EXPECT_EQ(fake.messages, QStringList({QStringLiteral("Wrong Password!")}));
    typeAndConfirm(login, Password);
    EXPECT_NE(Windows::Live<WinMain>(), nullptr);
    LoginSteps::recordChecked(*app);
    app->StoragesGetUpdate();
    EXPECT_EQ(MasterPassword::Classify(app->pwWin), MasterPassword::Form::Hash);
    EXPECT_TRUE(app->CheckMasterPassword(Password));
}

TEST_F(SealedLoginTest, ADamagedSealedStoreIsReportedAndLeftAsItIs)
{
    prepareStores(*MasterPassword::Hash(Password));
    {
        Database data(folder.file(EntriesStore::FileName));
        ASSERT_TRUE(data.Connect());
        auto key = SealedStores::newKey(Password);
        ASSERT_TRUE(data.Rekey(key));
    }
    QByteArray damaged = folder.read(EntriesStore::FileName);
    damaged[damaged.size() - 40] ^= 0x01;
    folder.write(EntriesStore::FileName, damaged);
    ASSERT_TRUE(makeApp().Event_Open());
    WinAppPassword* login = Windows::Live<WinAppPassword>();
    ASSERT_NE(login, nullptr);
    typeAndConfirm(login, Password);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(
        fake.messages[0].startsWith(QStringLiteral("The entries store \"mydata.pwd\" is damaged")));
    EXPECT_EQ(folder.read(EntriesStore::FileName), damaged);
    EXPECT_EQ(Windows::Live<WinMain>(), nullptr);
    EXPECT_TRUE(login->isVisible()) << "still locked";
}

// ---- One key derivation per login -----------------------------------------------------------

class OneDerivationTest : public SealedLoginTest {
protected:
    void SetUp() override
    {
        StoreCipher::SetKdfWatchForTests([this] { ++kdfRuns; });
    }
    void TearDown() override
    {
        // A check held by a test must not keep the program from ending.
        proceed.release(100);
        SealedLoginTest::TearDown();
        StoreCipher::SetKdfWatchForTests({});
    }

    // A program started over a store sealed under Password and the record, showing the login.
    WinAppPassword* startSealed(const QString& record)
    {
        discardApp();
        QFile::remove(folder.file(EntriesStore::FileName));
        QFile::remove(folder.file(SettingsStore::FileName));
        prepareStores(record);
        {
            Database data(folder.file(EntriesStore::FileName));
            EXPECT_TRUE(data.Connect());
            auto key = SealedStores::newKey(Password);
            EXPECT_TRUE(data.Rekey(key));
        }
        fake.messages.clear();
        EXPECT_TRUE(makeApp().Event_Open());
        WinAppPassword* login = Windows::Live<WinAppPassword>();
        if (login != nullptr) {
            QObject::connect(login, &WinAppPassword::Answered, login,
                             [this] { runsAtAnswer = kdfRuns; });
        }
        kdfRuns = 0;
        return login;
    }

    QString storedRecord()
    {
        const QStringList rows =
            storedRows(SettingsStore::FileName,
                       QStringLiteral("select Value from Initial where Name='pwWin'"));
        return rows.size() == 1 ? rows[0] : QStringLiteral("(%1 rows)").arg(rows.size());
    }

    // From now on, the second key derivation (the record check's first) waits, once it has
    // begun, until the test lets it go on.
    void holdTheRecordCheck()
    {
        StoreCipher::SetKdfWatchForTests([this] {
            if (++kdfRuns != 2) return;
            entered.release();
            proceed.acquire();
        });
    }

    std::atomic<int> kdfRuns{0};
    int runsAtAnswer = -1;
    QSemaphore entered;
    QSemaphore proceed;
};

TEST_F(OneDerivationTest, ASealedStoreOpensAfterOneKeyDerivationAndTheRecordFollowsAfterwards)
{
    const QString agreeing = *MasterPassword::Hash(Password);
    const struct {
        const char* label;
        QString record;
        int runsInAll;  // the store key, then the record's check and its new hash, if any
    } cases[] = {
        {"record of the password", agreeing, 2},
        {"record of a change cut short", *MasterPassword::Hash(QStringLiteral("previous")), 3},
        {"record kept as typed", Password, 2},
        {"set cut short before its record", MasterPassword::Sentinel, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WinAppPassword* login = startSealed(c.record);
        ASSERT_NE(login, nullptr);

        typeAndConfirm(login, QStringLiteral("not it"));
        EXPECT_EQ(fake.messages, QStringList({QStringLiteral("Wrong Password!")}));
        EXPECT_EQ(runsAtAnswer, 1);
        EXPECT_FALSE(app->PwWinUpkeep().Busy()) << "no record check for a wrong password";
        EXPECT_EQ(storedRecord(), c.record);

        kdfRuns = 0;
        typeAndConfirm(login, Password);
        ASSERT_NE(Windows::Live<WinMain>(), nullptr);
        EXPECT_TRUE(Windows::Live<WinMain>()->isVisible());
        EXPECT_EQ(runsAtAnswer, 1) << "the entries show after one key derivation";
        LoginSteps::recordChecked(*app);
        EXPECT_EQ(kdfRuns, c.runsInAll);
        const QString record = storedRecord();
        EXPECT_EQ(MasterPassword::Classify(record), MasterPassword::Form::Hash);
        EXPECT_TRUE(MasterPassword::CheckMasterPassword(record, Password));
        if (c.record == agreeing) {
            EXPECT_EQ(record, agreeing) << "left alone";
        }
        EXPECT_EQ(fake.messages.size(), 1);
    }
}

// A lock while the record is being checked drops the check: nothing is written while locked,
// and the next login checks again.
TEST_F(OneDerivationTest, ALockWhileTheRecordIsCheckedDropsTheCheck)
{
    const QString previous = *MasterPassword::Hash(QStringLiteral("previous"));
    WinAppPassword* login = startSealed(previous);
    ASSERT_NE(login, nullptr);
    holdTheRecordCheck();
    typeAndConfirm(login, Password);
    WinMain* main = Windows::Live<WinMain>();
    ASSERT_NE(main, nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(entered.tryAcquire(1, LoginSteps::WatchdogMs)) << "the record check began";

    QSignalSpy settled(&app->PwWinUpkeep(), &RecordUpkeep::Settled);
    QTest::mouseClick(main->bbLock, Qt::LeftButton);
    EXPECT_TRUE(app->EntriesLocked());
    EXPECT_FALSE(app->PwWinUpkeep().Busy());
    proceed.release();
    ASSERT_TRUE(settled.wait(LoginSteps::WatchdogMs));
    EXPECT_EQ(storedRecord(), previous) << "nothing written while locked";

    StoreCipher::SetKdfWatchForTests([this] { ++kdfRuns; });
    login = Windows::Live<WinAppPassword>();
    ASSERT_NE(login, nullptr);
    typeAndConfirm(login, Password);
    EXPECT_TRUE(main->isVisible());
    LoginSteps::recordChecked(*app);
    EXPECT_TRUE(MasterPassword::CheckMasterPassword(storedRecord(), Password));
    EXPECT_TRUE(fake.messages.isEmpty());
}

// The program ends while the record is being checked: it waits for the check, which never
// writes after the stores have closed.
TEST_F(OneDerivationTest, QuittingWhileTheRecordIsCheckedEndsCleanly)
{
    const QString previous = *MasterPassword::Hash(QStringLiteral("previous"));
    WinAppPassword* login = startSealed(previous);
    ASSERT_NE(login, nullptr);
    holdTheRecordCheck();
    typeAndConfirm(login, Password);
    QCoreApplication::processEvents();
    ASSERT_TRUE(entered.tryAcquire(1, LoginSteps::WatchdogMs)) << "the record check began";
    app->Event_Close();
    proceed.release();
    discardApp();

    // The record is as it was, or follows the store; the store opens with the password.
    const QString record = storedRecord();
    EXPECT_TRUE(record == previous || MasterPassword::CheckMasterPassword(record, Password));
    EXPECT_NE(SealedStores::keyFor(folder.file(EntriesStore::FileName), Password), nullptr);
    EXPECT_TRUE(fake.messages.isEmpty());
}

// The login window owns the thread that checks the password: a program ended meanwhile waits
// for the check, answers nothing and leaves both stores as they were.
TEST_F(OneDerivationTest, QuittingWhileThePasswordIsCheckedWaitsForTheCheckAndChangesNothing)
{
    WinAppPassword* login = startSealed(*MasterPassword::Hash(Password));
    ASSERT_NE(login, nullptr);
    const QByteArray entries = folder.read(EntriesStore::FileName);
    const QByteArray settings = folder.read(SettingsStore::FileName);
    StoreCipher::SetKdfWatchForTests([this] {
        entered.release();
        proceed.acquire();
    });
    QTest::keyClicks(login->tfPW, Password);
    QTest::keyClick(login->tfPW, Qt::Key_Return);
    ASSERT_TRUE(entered.tryAcquire(1, LoginSteps::WatchdogMs)) << "the check began";

    // The check goes on only after a while, from another thread: the program may end only then.
    std::atomic<bool> released{false};
    std::thread releaser([this, &released] {
        QThread::msleep(200);
        released = true;
        proceed.release();
    });
    discardApp();
    EXPECT_TRUE(released) << "the program ended while its check still ran";
    releaser.join();

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(folder.read(EntriesStore::FileName), entries);
    EXPECT_EQ(folder.read(SettingsStore::FileName), settings);
}

// A thread that cannot start would leave its wait unanswered: the login window would stay busy,
// the record check pending for ever. Each says so and ends its wait instead.
TEST_F(OneDerivationTest, AThreadThatCannotStartEndsTheWaitWithAMessage)
{
    const QString previous = *MasterPassword::Hash(QStringLiteral("previous"));
    const struct {
        const char* label;
        int failingStart;  // the first Start is the login's, the second the record check's
        QString message;
    } cases[] = {
        {"the login's", 1,
         QStringLiteral("The password could not be checked: the program could not start the "
                        "work for it. Please try again.")},
        {"the record check's", 2,
         QStringLiteral("The master password record could not be checked after the login: the "
                        "program could not start the work for it. It is checked at the next "
                        "login.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WinAppPassword* login = startSealed(previous);
        ASSERT_NE(login, nullptr);
        int starts = 0;
        WorkerThreads::SetStartFailureForTests(
            [&starts, &c] { return ++starts == c.failingStart; });
        QSignalSpy answered(login, &WinAppPassword::Answered);
        QTest::keyClicks(login->tfPW, Password);
        QTest::keyClick(login->tfPW, Qt::Key_Return);
        if (c.failingStart == 1) {
            EXPECT_EQ(answered.count(), 1) << "answered at once";
            EXPECT_FALSE(login->Busy());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_TRUE(login->isVisible());
            EXPECT_FALSE(app->DataDB->IsConnected());
            EXPECT_EQ(login->tfPW->text(), Password) << "kept for another OK";
        } else {
            ASSERT_TRUE(answered.count() == 1 || answered.wait(LoginSteps::WatchdogMs));
            QCoreApplication::processEvents();  // the check's start
            EXPECT_FALSE(app->PwWinUpkeep().Busy());
            EXPECT_TRUE(app->DataDB->IsConnected()) << "the entries show all the same";
            EXPECT_EQ(storedRecord(), previous) << "checked at the next login";
        }
        EXPECT_EQ(fake.messages, QStringList{c.message});
        WorkerThreads::SetStartFailureForTests({});

        // Threads again: the login goes through and the record follows.
        fake.messages.clear();
        if (c.failingStart == 2) {
            app->LockEntries();
            login = Windows::Show<WinAppPassword>();
            ASSERT_NE(login, nullptr);
        }
        typeAndConfirm(login, Password);
        EXPECT_TRUE(app->DataDB->IsSealed());
        LoginSteps::recordChecked(*app);
        EXPECT_TRUE(MasterPassword::CheckMasterPassword(storedRecord(), Password));
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    }
}

// The record check's result is written only at an idle moment: never while a store is inside a
// transaction (its commit would carry that step's writes) nor while a modal window is open; it
// then waits for the next moment the event loop waits with neither.
TEST_F(OneDerivationTest, TheRecordCheckIsAppliedOnlyAtAnIdleMoment)
{
    const QString previous = *MasterPassword::Hash(QStringLiteral("previous"));
    std::unique_ptr<QDialog> dialog;
    const struct {
        const char* label;
        std::function<void()> hold;
        std::function<void()> letGo;
    } cases[] = {
        {"a modal window open",
         [&dialog] {
             dialog = std::make_unique<QDialog>();
             dialog->setWindowModality(Qt::ApplicationModal);
             dialog->show();
             ASSERT_EQ(QApplication::activeModalWidget(), dialog.get());
         },
         [&dialog] { dialog.reset(); }},
        {"the entries store inside a transaction",
         [this] {
             ASSERT_TRUE(app->DataDB->SQLExecute(
                 QStringLiteral("insert into GroupTable values('1', 'pending')")));
         },
         [this] { ASSERT_TRUE(app->DataDB->Rollback()); }},
        {"the settings store inside a transaction",
         [this] {
             ASSERT_TRUE(app->StoragesDB->SQLExecute(
                 QStringLiteral("update Initial set Value='pending' where Name='Slogan'")));
         },
         [this] { ASSERT_TRUE(app->StoragesDB->Rollback()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WinAppPassword* login = startSealed(previous);
        ASSERT_NE(login, nullptr);
        holdTheRecordCheck();
        typeAndConfirm(login, Password);
        QCoreApplication::processEvents();
        ASSERT_TRUE(entered.tryAcquire(1, LoginSteps::WatchdogMs)) << "the record check began";

        c.hold();
        QSignalSpy waits(&app->PwWinUpkeep(), &RecordUpkeep::WaitsForIdle);
        QSignalSpy settled(&app->PwWinUpkeep(), &RecordUpkeep::Settled);
        proceed.release();
        ASSERT_TRUE(waits.wait(LoginSteps::WatchdogMs)) << "the check ran and waits";
        QCoreApplication::processEvents();
        EXPECT_EQ(storedRecord(), previous) << "not written meanwhile";
        EXPECT_TRUE(app->PwWinUpkeep().Busy());

        c.letGo();
        ASSERT_TRUE(settled.count() == 1 || settled.wait(LoginSteps::WatchdogMs));
        EXPECT_TRUE(MasterPassword::CheckMasterPassword(storedRecord(), Password));
        EXPECT_EQ(storedRows(SettingsStore::FileName,
                             QStringLiteral("select Value from Initial where Name='Slogan'")),
                  QStringList{app->Slogan})
            << "nothing else was committed with it";
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    }
}

// Logs of the engine beside a sealed store belong to no store of the program's and may hold
// entries in clear: a start says so, leaves them, and goes on to the login. So does a link by
// such a name that leads nowhere (the engine would make its log where it leads).
TEST_F(SealedLoginTest, LogFilesBesideASealedStoreAreReportedAtTheStart)
{
    prepareStores(*MasterPassword::Hash(Password));
    {
        Database data(folder.file(EntriesStore::FileName));
        ASSERT_TRUE(data.Connect());
        auto key = SealedStores::newKey(Password);
        ASSERT_TRUE(data.Rekey(key));
    }
    const struct {
        const char* name;
        bool linkToNowhere;
    } cases[] = {
        {"mydata.pwd-wal", false},
        {"mydata.pwd-journal", false},
        {"mydata.pwd-wal", true},
        {"mydata.pwd-shm", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.linkToNowhere ? " linked to nowhere" : ""));
        const QString log = folder.file(QString::fromLatin1(c.name));
        if (c.linkToNowhere) {
            ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("gone")), log));
        } else {
            folder.write(QString::fromLatin1(c.name), Secrets[2].toUtf8());
        }
        fake.messages.clear();
        ASSERT_TRUE(makeApp().Event_Open());
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_TRUE(fake.messages.first().contains(QDir::toNativeSeparators(log)))
            << fake.messages.first().toStdString();
        EXPECT_NE(Windows::Live<WinAppPassword>(), nullptr);
        discardApp();
        if (c.linkToNowhere) {
            EXPECT_TRUE(QFileInfo(log).isSymLink()) << "left as it is";
        } else {
            EXPECT_EQ(folder.read(QString::fromLatin1(c.name)), Secrets[2].toUtf8())
                << "left as it is";
        }
        ASSERT_TRUE(QFile::remove(log));
    }
}

}  // namespace
