// kill -9 at random moments while a helper saves entries and changes the master password:
// afterwards the store opens with one of the two passwords and holds every save reported done.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <memory>
#include <random>

#include "SealedStores.h"
#include "TempFolder.h"
#include "core/SettingsStore.h"
#include "security/EntriesLock.h"
#include "security/MasterPassword.h"

namespace {

const QString Passwords[2] = {QStringLiteral("first password"), QStringLiteral("second password")};
constexpr int WatchdogMs = 20000;

TEST(StoreCrash, KilledAnywhereTheStoreOpensWithAPasswordAndKeepsEveryReportedSave)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("mydata.pwd"));
    ASSERT_TRUE(SealedStores::makeSealed(path, Passwords[0], {}));
    Database settings(folder.file(SettingsStore::FileName));
    ASSERT_TRUE(settings.CreateDatabaseFile());
    ASSERT_TRUE(SettingsStore::CreateInitialTable(settings));
    ASSERT_TRUE(MasterPassword::RewriteRows(settings, *MasterPassword::Hash(Passwords[0])));
    ASSERT_TRUE(settings.Commit());
    settings.Close();

    std::mt19937 random(1217);
    QSet<QString> reported;
    int changes = 0;
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE(run);
        QProcess driver;
        driver.start(QStringLiteral(KEYLOFT_CRASH_DRIVER), {folder.path(), QString::number(run)});
        ASSERT_TRUE(driver.waitForStarted(WatchdogMs));
        // Kill after a random number of reported steps, while the driver is in its next one.
        const int steps = 1 + int(random() % 8);
        for (int seen = 0; seen < steps;) {
            if (!driver.canReadLine()) {
                ASSERT_TRUE(driver.waitForReadyRead(WatchdogMs))
                    << "the driver stopped: " << driver.readAllStandardError().toStdString();
                continue;
            }
            const QString line = QString::fromUtf8(driver.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("saved "))) reported << line.mid(6);
            if (line.startsWith(QStringLiteral("changed "))) ++changes;
            ++seen;
        }
        driver.kill();
        ASSERT_TRUE(driver.waitForFinished(WatchdogMs));
        // Lines that came out before the kill landed count as reported too.
        for (const QByteArray& rest : driver.readAllStandardOutput().split('\n')) {
            if (rest.startsWith("saved ")) reported << QString::fromUtf8(rest.mid(6));
        }

        int opens = 0;
        for (const QString& password : Passwords) {
            auto key = SealedStores::keyFor(path, password);
            if (!key) continue;
            ++opens;
            Database data(path);
            ASSERT_TRUE(data.ConnectSealed(std::move(key)));
            const QStringList names = SealedStores::entryNames(data);
            for (const QString& name : reported) {
                EXPECT_TRUE(names.contains(name)) << name.toStdString() << " was lost";
            }
        }
        ASSERT_EQ(opens, 1) << "the store opens with exactly one of the two passwords";
    }
    EXPECT_GT(changes, 5) << "the kills fell among password changes too";

    // Nothing in clear anywhere in the folder, leftovers of the kills included.
    for (const QString& name : reported) {
        EXPECT_TRUE(SealedStores::filesHolding(folder.path(), name).isEmpty())
            << name.toStdString();
    }
    // The login accepts the password that opens the store and brings the record in line.
    Database data;
    ASSERT_TRUE(settings.Connect());
    for (const QString& password : Passwords) {
        AppSettings loaded;
        ASSERT_TRUE(SettingsStore::Load(settings, loaded));
        EntriesLock::UnlockAttempt attempt(password, path, loaded.pwWin);
        if (attempt.Finish(data, settings) != EntriesLock::UnlockAttempt::Outcome::Unlocked)
            continue;
        // The record is brought in line by the check that the program runs once the entries
        // are shown: a kill between a change's two writes leaves it behind the store until then.
        const std::shared_ptr<EntriesLock::RecordCheck> check = attempt.TakeRecordCheck();
        ASSERT_NE(check, nullptr) << "a sealed store's login checks the record";
        check->Run();
        ASSERT_TRUE(check->Apply(settings));
        ASSERT_TRUE(SettingsStore::Load(settings, loaded));
        EXPECT_TRUE(MasterPassword::CheckMasterPassword(loaded.pwWin, password));
        // A save can be done with its report cut off by the kill: more is fine, less is not.
        EXPECT_GE(SealedStores::entryNames(data).size(), reported.size());
    }
    EXPECT_TRUE(data.IsConnected());
}

}  // namespace
