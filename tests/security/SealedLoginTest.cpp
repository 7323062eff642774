// The entries store behind the login window: sealed while a master password is set, opened only
// by the right password, closed again by a lock.
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "LoginSteps.h"
#include "SealedStores.h"
#include "app/Windows.h"
#include "mainwindow/WinMain.h"
#include "security/MasterPassword.h"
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

}  // namespace
