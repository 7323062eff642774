// The sealed entries store as users have it on disk: a store sealed by an earlier version opens
// to the same rows, and stores another tool left in write-ahead-log mode are sealed and opened
// without loss.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "KdfLimits.h"
#include "SealedStores.h"
#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/SettingsStore.h"
#include "core/StoreCipher.h"
#include "security/EntriesLock.h"
#include "security/MasterPassword.h"

namespace {

using Outcome = EntriesLock::UnlockAttempt::Outcome;

// tests/fixtures/sealed-store-v1.pwd: made by the first version of the sealed format under the
// program's own key derivation limits (see tests/fixtures/README.md).
const QString FixturePassword = QStringLiteral("Fixture pass 1");
const QStringList FixtureRows[] = {
    {"2", "Mail", "Personal", "alice", "", "s3cret-mail", "https://mail.example", "", ""},
    {"2", "Grüße ☃", "Personal", "jürgen", "DE-42", "pässwörd", "https://grüße.example/login?x=1",
     "line one\nline two", ""},
    {"2", "Bank", "Money", "bob", "12-34-56", "\"quoted\", comma", "bank.example", "PIN 1234", ""},
};
const QStringList FixtureGroups = {QStringLiteral("All Groups"), QStringLiteral("UnGroup"),
                                   QStringLiteral("Personal"), QStringLiteral("Money")};

QString fixtureFile() { return QStringLiteral(KEYLOFT_FIXTURES "/sealed-store-v1.pwd"); }

QList<QStringList> listRows(Database& db)
{
    QList<QStringList> rows;
    db.ForEachRow(QStringLiteral("select * from ListTable order by rowid"), {},
                  [&](const RowView& row) {
                      QStringList values;
                      for (int i = 0; i < row.Count(); ++i) values << row.Text(i);
                      rows << values;
                  });
    return rows;
}

QStringList groups(Database& db)
{
    QStringList names;
    db.ForEachRow(QStringLiteral("select GroupName from GroupTable order by rowid"), {},
                  [&](const RowView& row) { names << row.Text(0); });
    return names;
}

QList<QStringList> expectedRows()
{
    return QList<QStringList>(std::begin(FixtureRows), std::end(FixtureRows));
}

// The settings store beside the entries, its pwWin holding a hash of password.
struct Settings {
    Settings(const TempFolder& folder, const QString& password)
        : db(folder.file(SettingsStore::FileName)), record(*MasterPassword::Hash(password))
    {
        if (QFile::exists(db.DatabaseFile())) {
            EXPECT_TRUE(db.Connect());
        } else {
            EXPECT_TRUE(db.CreateDatabaseFile());
            EXPECT_TRUE(SettingsStore::CreateInitialTable(db));
        }
        EXPECT_TRUE(MasterPassword::RewriteRows(db, record));
        EXPECT_TRUE(db.Commit());
    }
    Database db;
    QString record;
};

// The login's own road: derive, check, open.
Outcome login(const QString& password, const QString& path, Settings& settings, Database& data)
{
    EntriesLock::UnlockAttempt attempt(password, path, settings.record);
    attempt.Run();
    const Outcome outcome = attempt.Finish(data, settings.db);
    EXPECT_FALSE(attempt.WriteFailed());
    return outcome;
}

TEST(SealedFormat, AStoreSealedByTheFirstVersionOpensToItsRows)
{
    const ProductionKdfLimits production;
    TempFolder folder;
    const QString path = folder.file(EntriesStore::FileName);
    ASSERT_TRUE(QFile::copy(fixtureFile(), path)) << fixtureFile().toStdString();
    const QByteArray file = folder.read(EntriesStore::FileName);
    ASSERT_TRUE(StoreCipher::LooksSealed(file));

    Settings settings(folder, FixturePassword);
    Database data;
    ASSERT_EQ(login(FixturePassword, path, settings, data), Outcome::Unlocked)
        << data.ErrorMessage().toStdString();
    ASSERT_TRUE(data.IsSealed());
    EXPECT_EQ(listRows(data), expectedRows());
    EXPECT_EQ(groups(data), FixtureGroups);
    data.Close();
    EXPECT_EQ(folder.read(EntriesStore::FileName), file) << "opening writes nothing";

    Database wrong;
    EXPECT_EQ(login(QStringLiteral("Fixture pass 2"), path, settings, wrong),
              Outcome::WrongPassword);
}

// A plain entries store with the names, left in write-ahead-log mode as any SQLite tool may.
void makeWalStore(const QString& path, const QStringList& names)
{
    {
        Database db(path);
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(SealedStores::addEntries(db, names));
        ASSERT_TRUE(db.Commit());
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_EQ(in.read(20).right(2), QByteArray("\x02\x02")) << "the header says WAL";
}

class WalStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(makeWalStore(path, names)); }

    // After a restart: the login with the password opens the entries, sealed.
    void expectSealedWithEntries(const QString& password)
    {
        for (const QString& name : names) {
            EXPECT_TRUE(SealedStores::filesHolding(folder.path(), name).isEmpty())
                << name.toStdString();
        }
        EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("mydata.pwd*")}, QDir::Files),
                  QStringList({QStringLiteral("mydata.pwd")}))
            << "no log and no index left beside the store";
        Settings restarted(folder, password);
        Database data;
        ASSERT_EQ(login(password, path, restarted, data), Outcome::Unlocked)
            << data.ErrorMessage().toStdString();
        EXPECT_TRUE(data.IsSealed());
        EXPECT_EQ(SealedStores::entryNames(data), names);
    }

    TempFolder folder;
    QString path = folder.file(EntriesStore::FileName);
    QStringList names{QStringLiteral("alpha"), QStringLiteral("beta")};
};

TEST_F(WalStoreTest, SettingAMasterPasswordSealsItAndItOpensAfterARestart)
{
    Settings settings(folder, QString());
    ASSERT_TRUE(MasterPassword::RewriteRows(settings.db, MasterPassword::Sentinel));
    ASSERT_TRUE(settings.db.Commit());
    Database data(path);
    ASSERT_TRUE(data.Connect());
    ASSERT_EQ(EntriesLock::Change(QStringLiteral("new pw"), data, settings.db),
              EntriesLock::ChangeResult::Changed)
        << data.ErrorMessage().toStdString();
    EXPECT_TRUE(data.IsSealed());
    EXPECT_EQ(SealedStores::entryNames(data), names) << "the store works on at once";
    ASSERT_TRUE(SealedStores::addEntries(data, {QStringLiteral("gamma")}));
    ASSERT_TRUE(data.Commit());
    data.Close();
    names << QStringLiteral("gamma");
    expectSealedWithEntries(QStringLiteral("new pw"));
}

TEST_F(WalStoreTest, TheFirstLoginWithAPasswordRecordSealsItAndItOpensAfterARestart)
{
    Settings settings(folder, QStringLiteral("pw"));
    Database data;
    ASSERT_EQ(login(QStringLiteral("pw"), path, settings, data), Outcome::Unlocked)
        << data.ErrorMessage().toStdString();
    EXPECT_TRUE(data.IsSealed());
    EXPECT_EQ(SealedStores::entryNames(data), names);
    data.Close();
    expectSealedWithEntries(QStringLiteral("pw"));
}

TEST_F(WalStoreTest, AStoreSealedWithItsWalMarkOpensAndIsWrittenWithoutIt)
{
    // What earlier versions sealed: the image as read, header and all.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(raw, "main", &size, 0);
    ASSERT_NE(bytes, nullptr);
    const QByteArray image(reinterpret_cast<const char*>(bytes), qsizetype(size));
    sqlite3_free(bytes);
    sqlite3_close(raw);
    ASSERT_EQ(image.mid(18, 2), QByteArray("\x02\x02"));
    auto key = SealedStores::newKey(QStringLiteral("pw"));
    const QByteArray sealed = StoreCipher::Seal(
        reinterpret_cast<const unsigned char*>(image.data()), size_t(image.size()), *key);
    ASSERT_TRUE(QFile::remove(path));
    folder.write(EntriesStore::FileName, sealed);

    Settings settings(folder, QStringLiteral("pw"));
    Database data;
    ASSERT_EQ(login(QStringLiteral("pw"), path, settings, data), Outcome::Unlocked)
        << data.ErrorMessage().toStdString();
    EXPECT_EQ(SealedStores::entryNames(data), names);
    ASSERT_TRUE(SealedStores::addEntries(data, {QStringLiteral("gamma")}));
    ASSERT_TRUE(data.Commit());

    // The rewritten image is in rollback-journal form.
    auto again = SealedStores::keyFor(path, QStringLiteral("pw"));
    ASSERT_NE(again, nullptr);
    unsigned char* opened = nullptr;
    size_t openedSize = 0;
    ASSERT_EQ(StoreCipher::Open(
                  folder.read(EntriesStore::FileName), *again,
                  [](size_t n) { return static_cast<unsigned char*>(std::malloc(n)); },
                  [](unsigned char* p) { std::free(p); }, &opened, &openedSize),
              StoreCipher::Status::Ok);
    ASSERT_GT(openedSize, 20u);
    EXPECT_EQ(opened[18], 1);
    EXPECT_EQ(opened[19], 1);
    std::free(opened);
    data.Close();
    names << QStringLiteral("gamma");
    expectSealedWithEntries(QStringLiteral("pw"));
}

}  // namespace
