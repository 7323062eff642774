// The sealed entries store as users have it on disk: a store sealed by an earlier version opens
// to the same rows, and stores another tool left in write-ahead-log mode are sealed and opened
// without loss.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
// The rows hold what a faulty round trip would spoil: letters outside ASCII, a symbol, a line
// break, quotes with a comma, and empty fields. Order counts, as listRows() returns the table by
// rowid.
const QStringList FixtureRows[] = {
    {"2", "Mail", "Personal", "alice", "", "s3cret-mail", "https://mail.example", "", ""},
    {"2", "Grüße ☃", "Personal", "jürgen", "DE-42", "pässwörd", "https://grüße.example/login?x=1",
     "line one\nline two", ""},
    {"2", "Bank", "Money", "bob", "12-34-56", "\"quoted\", comma", "bank.example", "PIN 1234", ""},
};
const QStringList FixtureGroups = {QStringLiteral("All Groups"), QStringLiteral("UnGroup"),
                                   QStringLiteral("Personal"), QStringLiteral("Money")};

// KEYLOFT_FIXTURES has to be defined by the build as a string literal: it is joined to the file
// name at compile time.
QString fixtureFile() { return QStringLiteral(KEYLOFT_FIXTURES "/sealed-store-v1.pwd"); }

// Reads every column of every row as text. Taking row.Count() columns rather than a fixed number
// means that a column added to or lost from ListTable shows up as a difference from the expected
// rows.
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

// Ordered by rowid, so a comparison also checks that the groups kept their sequence.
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
    // Takes over a settings file that is already in the folder or makes a new one, then writes a
    // fresh hash either way. A second Settings in the same folder therefore acts as a restart of
    // the program with the given password.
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
    // The hash that login() passes on. It stays that of the constructor's password, even when a
    // test later rewrites the rows in db with something else.
    QString record;
};

// The login's own road: derive, check, open.
Outcome login(const QString& password, const QString& path, Settings& settings, Database& data)
{
    // Run() is given neither database; only Finish() gets the connections. Callers pass data
    // unconnected, and it is Finish() that opens it at path.
    EntriesLock::UnlockAttempt attempt(password, path, settings.record);
    attempt.Run();
    const Outcome outcome = attempt.Finish(data, settings.db);
    // Expected of every login made through this helper, refused ones included, so it does not suit
    // a test in which a write is meant to fail.
    EXPECT_FALSE(attempt.WriteFailed());
    return outcome;
}

TEST(SealedFormat, AStoreSealedByTheFirstVersionOpensToItsRows)
{
    // Has to stay in scope for both logins below: the fixture's key was derived under these
    // limits, while the other tests of this suite run without this object.
    const ProductionKdfLimits production;
    TempFolder folder;
    const QString path = folder.file(EntriesStore::FileName);
    // Works on a copy, so the fixture itself stays out of reach of anything the login may write.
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
    // Comparing bytes is a strict check here: each sealing takes a fresh nonce, so even a rewrite
    // of the very same rows would change the file.
    EXPECT_EQ(folder.read(EntriesStore::FileName), file) << "opening writes nothing";

    // A second, unused connection, so that nothing from the successful login can help this one.
    // The record is the same; only the password differs by its last digit.
    Database wrong;
    EXPECT_EQ(login(QStringLiteral("Fixture pass 2"), path, settings, wrong),
              Outcome::WrongPassword);
}

// A store that appears after the login found none (another program's, a copy put back) is
// never overwritten by the empty sealed store that the login starts: not when it is there as
// the store is started, nor when it comes before the store's first write, however short the
// time between.
TEST(SealedCreate, AStoreThatAppearsBeforeTheFirstWriteIsKept)
{
    // The moments are told apart by what has already run when the other store appears: nothing,
    // CreateSealed(), or the Run() of a login.
    enum class When { BeforeTheStart, BeforeTheFirstWrite, AfterTheLoginLooked };
    const struct {
        const char* label;
        When when;
    } cases[] = {
        {"made just before the store is started", When::BeforeTheStart},
        {"made between the start and the first write", When::BeforeTheFirstWrite},
        {"made between the login's look and its creation", When::AfterTheLoginLooked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const QString path = folder.file(EntriesStore::FileName);
        QByteArray theirs;
        // Puts a plain store with one entry at path through a connection of its own. The bytes are
        // read only after Close(), so theirs holds the finished file that must still be there at
        // the end.
        const auto appear = [&] {
            Database other(path);
            ASSERT_TRUE(other.CreateDatabaseFile());
            ASSERT_TRUE(EntriesStore::EnsureTables(other));
            ASSERT_TRUE(SealedStores::addEntries(other, {QStringLiteral("theirs")}));
            ASSERT_TRUE(other.Commit());
            other.Close();
            theirs = folder.read(EntriesStore::FileName);
        };
        Database data(path);
        switch (c.when) {
        case When::BeforeTheStart:
            appear();
            // The file is already there, so the start itself has to refuse.
            EXPECT_FALSE(data.CreateSealed(SealedStores::newKey(QStringLiteral("pw"))));
            break;
        case When::BeforeTheFirstWrite:
            // The start succeeds as no file is in the way yet. The tables can still be made
            // afterwards, and the clash comes out only at Commit(), which has to create the file
            // and must not replace the one it meets.
            ASSERT_TRUE(data.CreateSealed(SealedStores::newKey(QStringLiteral("pw"))));
            appear();
            ASSERT_TRUE(EntriesStore::EnsureTables(data));
            EXPECT_FALSE(data.Commit());
            // Only the first line of the message is compared. It ends in the system's own text for
            // EEXIST, which shows that the commit failed because the file was there and not for
            // some other write error.
            EXPECT_EQ(data.ErrorMessage().section(QLatin1Char('\n'), 0, 0),
                      QStringLiteral("The store file could not be created: ") +
                          QString::fromLocal8Bit(std::strerror(EEXIST)));
            break;
        case When::AfterTheLoginLooked: {
            Settings settings(folder, QStringLiteral("pw"));
            EntriesLock::UnlockAttempt attempt(QStringLiteral("pw"), path, settings.record);
            // Run() comes before appear(), so the attempt has done its part while there was no
            // store. The password fits the record, which leaves the file that has since appeared
            // as the reason for Finish() to fail.
            attempt.Run();
            appear();
            EXPECT_EQ(attempt.Finish(data, settings.db), Outcome::DatabaseFailed);
            break;
        }
        }
        // Closed before the comparison, so that a write made on closing would be noticed too.
        data.Close();
        EXPECT_EQ(folder.read(EntriesStore::FileName), theirs) << "left as it was";
        // The pattern catches whatever has the store's name as its beginning, and passes over the
        // settings store that the third case puts in the same folder.
        EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("mydata.pwd*")}, QDir::AllEntries),
                  QStringList{EntriesStore::FileName})
            << "no temporary file left";
        // Theirs is still a store with its entry.
        Database reread(path);
        ASSERT_TRUE(reread.Connect());
        EXPECT_EQ(SealedStores::entryNames(reread), QStringList{QStringLiteral("theirs")});
    }
}

// A plain entries store with the names, left in write-ahead-log mode as any SQLite tool may.
void makeWalStore(const QString& path, const QStringList& names)
{
    {
        // The inner block ends this connection before the raw one opens the file: SQLite can
        // switch the journal mode only while no other connection is using the database.
        Database db(path);
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(SealedStores::addEntries(db, names));
        ASSERT_TRUE(db.Commit());
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closing the last connection makes SQLite move the log into the database file and delete it,
    // so the store is left as a single file whose header carries the mode.
    sqlite3_close(raw);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Bytes 18 and 19 of an SQLite header are the write and read versions of the format: 2 for
    // write-ahead log, 1 for rollback journal. The last two of the first 20 bytes are just these.
    ASSERT_EQ(in.read(20).right(2), QByteArray("\x02\x02")) << "the header says WAL";
}

// Gives each test a plain store in write-ahead-log mode with the entries in names. Tests that add
// an entry append it to names as well, and close their connection, before they call
// expectSealedWithEntries().
class WalStoreTest : public ::testing::Test {
protected:
    // An ASSERT inside makeWalStore() only returns from that function. The wrapper makes its
    // failure end the set-up too, so that no test runs on a half-made store.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(makeWalStore(path, names)); }

    // After a restart: the login with the password opens the entries, sealed.
    void expectSealedWithEntries(const QString& password)
    {
        // Looks for each entry's password and note in the files of the folder, as a plain copy
        // left anywhere would give them away, not just one in the store itself.
        for (const QString& name : names) {
            for (const QString& text : {QStringLiteral("pw-") + name, QStringLiteral("note ") + name}) {
                EXPECT_TRUE(SealedStores::filesHolding(folder.path(), text).isEmpty())
                    << text.toStdString();
            }
        }
        EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("mydata.pwd*")}, QDir::Files),
                  QStringList({QStringLiteral("mydata.pwd")}))
            << "no log and no index left beside the store";
        // Settings puts a new hash of password over the record that the test left. What this login
        // proves is thus that the store's own key fits the password, not that the earlier record
        // did.
        Settings restarted(folder, password);
        Database data;
        ASSERT_EQ(login(password, path, restarted, data), Outcome::Unlocked)
            << data.ErrorMessage().toStdString();
        EXPECT_TRUE(data.IsSealed());
        EXPECT_EQ(SealedStores::entryNames(data), names);
    }

    TempFolder folder;
    // Initialised from folder, which therefore has to be declared first.
    QString path = folder.file(EntriesStore::FileName);
    // The expected entries in the order of their adding, which is also how entryNames() is
    // compared.
    QStringList names{QStringLiteral("alpha"), QStringLiteral("beta")};
};

TEST_F(WalStoreTest, SettingAMasterPasswordSealsItAndItOpensAfterARestart)
{
    // The constructor always stores a hash, here of an empty password. The sentinel then replaces
    // it, so that Change() starts from a program without a master password.
    Settings settings(folder, QString());
    ASSERT_TRUE(MasterPassword::RewriteRows(settings.db, MasterPassword::Sentinel));
    ASSERT_TRUE(settings.db.Commit());
    Database data(path);
    ASSERT_TRUE(data.Connect());
    // Change() gets a connection that is already open on the plain store, and the same object has
    // to go on as the sealed one, without a new Connect().
    ASSERT_EQ(EntriesLock::Change(QStringLiteral("new pw"), data, settings.db),
              EntriesLock::ChangeResult::Changed)
        << data.ErrorMessage().toStdString();
    EXPECT_TRUE(data.IsSealed());
    EXPECT_EQ(SealedStores::entryNames(data), names) << "the store works on at once";
    // A write after the change shows that the connection kept a working key: the entry has to
    // reach the sealed file and be found again after the restart.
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
    // The record is a hash but the store is still plain. The login has to notice this, seal the
    // store and hand back a sealed connection in one go.
    ASSERT_EQ(login(QStringLiteral("pw"), path, settings, data), Outcome::Unlocked)
        << data.ErrorMessage().toStdString();
    EXPECT_TRUE(data.IsSealed());
    EXPECT_EQ(SealedStores::entryNames(data), names);
    // The check below looks at the files in the folder and logs in anew, so this connection has to
    // be gone first.
    data.Close();
    expectSealedWithEntries(QStringLiteral("pw"));
}

TEST_F(WalStoreTest, AStoreSealedWithItsWalMarkOpensAndIsWrittenWithoutIt)
{
    // What earlier versions sealed: the image as read, header and all.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    sqlite3_int64 size = 0;
    // With no flags set, sqlite3_serialize() returns a copy in memory of its own, which the caller
    // releases with sqlite3_free(). The QByteArray copies the bytes once more and may outlive it.
    unsigned char* bytes = sqlite3_serialize(raw, "main", &size, 0);
    ASSERT_NE(bytes, nullptr);
    const QByteArray image(reinterpret_cast<const char*>(bytes), qsizetype(size));
    sqlite3_free(bytes);
    sqlite3_close(raw);
    // The premise of the test: without the mark in the image, the checks at the end would pass for
    // any store.
    ASSERT_EQ(image.mid(18, 2), QByteArray("\x02\x02"));
    auto key = SealedStores::newKey(QStringLiteral("pw"));
    const QByteArray sealed = StoreCipher::Seal(
        reinterpret_cast<const unsigned char*>(image.data()), size_t(image.size()), *key);
    // The sealed bytes take the place of the plain file under the same name, so the login meets a
    // sealed store whose content still says write-ahead log.
    ASSERT_TRUE(QFile::remove(path));
    folder.write(EntriesStore::FileName, sealed);

    Settings settings(folder, QStringLiteral("pw"));
    Database data;
    ASSERT_EQ(login(QStringLiteral("pw"), path, settings, data), Outcome::Unlocked)
        << data.ErrorMessage().toStdString();
    EXPECT_EQ(SealedStores::entryNames(data), names);
    // A change is needed, as opening alone leaves the file as it is; the commit is what writes the
    // image anew.
    ASSERT_TRUE(SealedStores::addEntries(data, {QStringLiteral("gamma")}));
    ASSERT_TRUE(data.Commit());

    // The rewritten image is in rollback-journal form.
    auto again = SealedStores::keyFor(path, QStringLiteral("pw"));
    ASSERT_NE(again, nullptr);
    // Set by Open() through the allocator passed in. After Ok the buffer belongs to this test,
    // which has to release it with free(), the counterpart of the malloc() in the callback.
    unsigned char* opened = nullptr;
    size_t openedSize = 0;
    ASSERT_EQ(StoreCipher::Open(
                  folder.read(EntriesStore::FileName), *again,
                  [](size_t n) { return static_cast<unsigned char*>(std::malloc(n)); },
                  [](unsigned char* p) { std::free(p); }, &opened, &openedSize),
              StoreCipher::Status::Ok);
    // Makes sure that bytes 18 and 19 exist before they are read.
    ASSERT_GT(openedSize, 20u);
    // 1 in both places stands for the rollback journal, where the image that was sealed had 2.
    EXPECT_EQ(opened[18], 1);
    EXPECT_EQ(opened[19], 1);
    std::free(opened);
    data.Close();
    names << QStringLiteral("gamma");
    expectSealedWithEntries(QStringLiteral("pw"));
}

// Another program's connection on a store in write-ahead-log mode: it has written an entry that
// is still in the log only, and holds a read transaction (a snapshot). Closed when it goes.
class WalReader {
public:
    // The order of the statements matters. With automatic checkpoints off, the inserted row stays
    // in the log. BEGIN alone takes no lock; it is the SELECT after it that starts the read
    // transaction and so fixes the snapshot.
    explicit WalReader(const QString& path)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &m_db), SQLITE_OK);
        EXPECT_EQ(exec("PRAGMA wal_autocheckpoint=0; "
                       "INSERT INTO ListTable(NuL, Name, Pw) VALUES('2', 'gamma', 'pw-gamma'); "
                       "BEGIN; SELECT count(*) FROM ListTable;"),
                  SQLITE_OK);
    }
    // Leaving the scope of the reader is how a test lets the store go: the snapshot ends first,
    // then the connection.
    ~WalReader()
    {
        exec("ROLLBACK");
        sqlite3_close(m_db);
    }
    // A copy would close the same connection a second time.
    WalReader(const WalReader&) = delete;
    WalReader& operator=(const WalReader&) = delete;

private:
    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3* m_db = nullptr;
};

// The names of the engine's log files beside the store.
QStringList logsBeside(const TempFolder& folder)
{
    // The hyphen has to follow the store's name at once, so the store itself and a temporary file
    // such as mydata.pwd.tmp-0123abcd do not match.
    return QDir(folder.path()).entryList({QStringLiteral("mydata.pwd-*")}, QDir::Files);
}

// Setting a master password, and the first login with a hash record, on a store another program
// holds open: refused, and nothing changes. Once it lets go, the same step seals the store with
// what the log held, and leaves no log beside it.
TEST_F(WalStoreTest, AStoreAnotherProgramHoldsOpenIsNotSealedUntilItLetsGo)
{
    enum class Step { SetPassword, FirstLogin };
    // Both steps run in one test, so each round removes the files and builds them anew. The store
    // is there from SetUp() or the round before, hence the ASSERT; the settings file does not
    // exist yet in the first round, so its removal may fail.
    for (const Step step : {Step::SetPassword, Step::FirstLogin}) {
        SCOPED_TRACE(step == Step::SetPassword ? "setting a password" : "the first login");
        ASSERT_TRUE(QFile::remove(path));
        QFile::remove(folder.file(SettingsStore::FileName));
        ASSERT_NO_FATAL_FAILURE(makeWalStore(path, names));
        Settings settings(folder, QStringLiteral("pw"));
        if (step == Step::SetPassword) {
            ASSERT_TRUE(MasterPassword::RewriteRows(settings.db, MasterPassword::Sentinel));
            ASSERT_TRUE(settings.db.Commit());
        }
        // Reads the record back from the settings store. settings.record would not do, as it is
        // only the copy in memory and never changes.
        auto recordNow = [&settings] {
            AppSettings loaded;
            EXPECT_TRUE(SettingsStore::Load(settings.db, loaded));
            return loaded.pwWin;
        };
        const QString recordBefore = recordNow();
        Database data(path);
        // The step as it is repeated once the reader has gone. When setting a password, data is
        // normally still connected from the refused try and is used as it is; the login opens its
        // own connection.
        auto attempt = [&] {
            if (step == Step::SetPassword) {
                if (!data.IsConnected()) {
                    EXPECT_TRUE(data.Connect());
                }
                return EntriesLock::Change(QStringLiteral("pw"), data, settings.db) ==
                       EntriesLock::ChangeResult::Changed;
            }
            return login(QStringLiteral("pw"), path, settings, data) == Outcome::Unlocked;
        };
        {
            const WalReader reader(path);
            // Confirms that the entry really sits in a log, without which the refusal would not be
            // put to the test.
            ASSERT_FALSE(logsBeside(folder).isEmpty());
            const QByteArray before = folder.read(EntriesStore::FileName);
            if (step == Step::SetPassword) {
                ASSERT_TRUE(data.Connect());
                EXPECT_EQ(EntriesLock::Change(QStringLiteral("pw"), data, settings.db),
                          EntriesLock::ChangeResult::StoreInUse);
                EXPECT_TRUE(data.IsConnected()) << "the store works on, plain";
                EXPECT_FALSE(data.IsSealed());
            } else {
                // Run() is not called here, unlike in login(): the refusal is expected without it.
                EntriesLock::UnlockAttempt refused(QStringLiteral("pw"), path, settings.record);
                EXPECT_EQ(refused.Finish(data, settings.db), Outcome::StoreInUse);
                EXPECT_EQ(refused.Message(), EntriesLock::StoreInUseMessage(path));
                EXPECT_FALSE(data.IsConnected());
            }
            // Both halves are checked, since a store and a record that no longer belong together
            // would lock the user out.
            EXPECT_EQ(folder.read(EntriesStore::FileName), before) << "the store as it was";
            EXPECT_FALSE(StoreCipher::LooksSealed(before));
            EXPECT_EQ(recordNow(), recordBefore) << "the record as it was";
        }
        // Let go: the same step now takes the log in and seals.
        ASSERT_TRUE(attempt()) << data.ErrorMessage().toStdString();
        EXPECT_TRUE(data.IsSealed());
        // Only the log held gamma, so finding it proves that the log was taken in before the
        // sealing. The sum leaves names itself unchanged for the next round.
        EXPECT_EQ(SealedStores::entryNames(data), names + QStringList{QStringLiteral("gamma")});
        EXPECT_EQ(logsBeside(folder), QStringList());
        // One text was in the store file and the other only in the log; after the sealing neither
        // may be readable in any file of the folder.
        for (const QString& text : {QStringLiteral("pw-alpha"), QStringLiteral("pw-gamma")}) {
            EXPECT_EQ(SealedStores::filesHolding(folder.path(), text), QStringList())
                << text.toStdString();
        }
        data.Close();
    }
}

// A program that wrote to the store in write-ahead-log mode and ended without closing it (a
// crash) leaves its log beside the plain store: the first login with a hash record takes it in.
TEST_F(WalStoreTest, ALogLeftBesideAPlainStoreIsTakenInWhenItIsSealed)
{
    // A process of its own is what makes the crash real: its connection ends with it, without the
    // sqlite3_close() that would have emptied and deleted the log.
    const pid_t writer = ::fork();
    // The child reports only through its exit status. _exit() skips destructors and exit handlers,
    // so it neither deletes the folder that the parent still needs nor prints test results a
    // second time.
    if (writer == 0) {
        sqlite3* raw = nullptr;
        const bool wrote =
            sqlite3_open(QFile::encodeName(path).constData(), &raw) == SQLITE_OK &&
            sqlite3_exec(raw,
                         "PRAGMA wal_autocheckpoint=0; INSERT INTO ListTable(NuL, Name, Pw) "
                         "VALUES('2', 'gamma', 'pw-gamma')",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
        ::_exit(wrote ? 0 : 1);  // never closed
    }
    int status = -1;
    // Waits until the writer is gone, and its locks with it. Exit status 0 tells that the row was
    // written.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(logsBeside(folder).contains(QStringLiteral("mydata.pwd-wal")));
    EXPECT_EQ(EntriesLock::StrayLogsMessage(path), QString()) << "a plain store's own log";

    Settings settings(folder, QStringLiteral("pw"));
    Database data;
    ASSERT_EQ(login(QStringLiteral("pw"), path, settings, data), Outcome::Unlocked)
        << data.ErrorMessage().toStdString();
    EXPECT_EQ(SealedStores::entryNames(data), names + QStringList{QStringLiteral("gamma")});
    data.Close();
    names << QStringLiteral("gamma");
    expectSealedWithEntries(QStringLiteral("pw"));
}

// Log files beside a sealed store belong to no store of the program's: a start says so. A link
// by such a name that leads nowhere is said too: the engine would make its log where it leads.
TEST(StrayLogs, LogFilesBesideASealedStoreAreReported)
{
    // How the entry beside the store is made: a regular file, or a symbolic link whose target does
    // not exist.
    enum class Form { File, LinkToNowhere };
    const QStringList all{QStringLiteral("-wal"), QStringLiteral("-shm"),
                          QStringLiteral("-journal")};
    const struct {
        const char* label;
        bool sealed;
        // Suffixes that are added to the store's path; an empty list leaves the store alone in its
        // folder.
        QStringList logs;
        Form form;
        bool reported;
    } cases[] = {
        {"sealed, a log", true, {QStringLiteral("-wal")}, Form::File, true},
        {"sealed, an index", true, {QStringLiteral("-shm")}, Form::File, true},
        {"sealed, a rollback journal", true, {QStringLiteral("-journal")}, Form::File, true},
        {"sealed, all three", true, all, Form::File, true},
        {"sealed, a log linked to nowhere",
         true,
         {QStringLiteral("-wal")},
         Form::LinkToNowhere,
         true},
        {"sealed, an index linked to nowhere",
         true,
         {QStringLiteral("-shm")},
         Form::LinkToNowhere,
         true},
        {"sealed, none", true, {}, Form::File, false},
        {"plain, all three", false, all, Form::File, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const QString path = folder.file(EntriesStore::FileName);
        if (c.sealed) {
            ASSERT_TRUE(SealedStores::makeSealed(path, QStringLiteral("pw"), {}));
        } else {
            Database plain(path);
            ASSERT_TRUE(plain.CreateDatabaseFile());
        }
        for (const QString& suffix : c.logs) {
            if (c.form == Form::File) {
                // One byte is no valid log. The report has to go by the file's presence and not by
                // its content.
                folder.write(EntriesStore::FileName + suffix, "x");
            } else {
                ASSERT_TRUE(
                    QFile::link(folder.file(QStringLiteral("gone") + suffix), path + suffix));
            }
        }
        // An empty string means that there is nothing to report, which is also the answer for a
        // plain store with all three files.
        const QString message = EntriesLock::StrayLogsMessage(path);
        EXPECT_EQ(!message.isEmpty(), c.reported) << message.toStdString();
        for (const QString& suffix : c.logs) {
            if (c.reported) {
                // Each file has to be named by its full path, so that the user can find it.
                EXPECT_TRUE(message.contains(path + suffix)) << message.toStdString();
            }
            // exists() follows a link and is false when it leads nowhere, so isSymLink() is needed
            // to see that such a link is still in place.
            EXPECT_TRUE(QFileInfo(path + suffix).exists() || QFileInfo(path + suffix).isSymLink())
                << "left as it is";
        }
    }
}

}  // namespace
