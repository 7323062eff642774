#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <optional>

#include "SealedStores.h"
#include "TempFolder.h"
#include "core/AtomicFile.h"
#include "core/Database.h"
#include "core/SettingsStore.h"
#include "security/EntriesLock.h"
#include "security/MasterPassword.h"

using Outcome = EntriesLock::UnlockAttempt::Outcome;

namespace {

const QString P = QStringLiteral("old pass");
const QString Q = QStringLiteral("new pass");
const QStringList Entries = {QStringLiteral("alpha"), QStringLiteral("beta")};

class EntriesLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.CreateDatabaseFile());
        ASSERT_TRUE(SettingsStore::CreateInitialTable(settings));
        ASSERT_TRUE(settings.Commit());
    }

    void setRecord(const QString& value)
    {
        ASSERT_TRUE(MasterPassword::RewriteRows(settings, value));
        ASSERT_TRUE(settings.Commit());
    }
    QString record()
    {
        AppSettings loaded;
        EXPECT_TRUE(SettingsStore::Load(settings, loaded));
        return loaded.pwWin;
    }
    void makePlain()
    {
        Database plain(path);
        ASSERT_TRUE(plain.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(plain));
        ASSERT_TRUE(SealedStores::addEntries(plain, Entries));
        ASSERT_TRUE(plain.Commit());
    }

    // The entries sealed under P, with the record of P.
    void sealUnderP()
    {
        ASSERT_TRUE(SealedStores::makeSealed(path, P, Entries));
        setRecord(*MasterPassword::Hash(P));
    }

    Outcome unlock(const QString& typed, QString* message = nullptr)
    {
        EntriesLock::UnlockAttempt attempt(typed, path, record());
        attempt.Run();
        const Outcome outcome = attempt.Finish(data, settings);
        EXPECT_FALSE(attempt.WriteFailed());
        // What the program runs off the window's thread afterwards.
        if (const auto check = attempt.TakeRecordCheck()) {
            check->Run();
            EXPECT_TRUE(check->Apply(settings));
        }
        if (message != nullptr) *message = attempt.Message();
        return outcome;
    }

    TempFolder folder;
    QString path = folder.file(QStringLiteral("mydata.pwd"));
    Database settings{folder.file(QStringLiteral("storage.kfs"))};
    Database data;
};

// Every state a crash can leave between the store and the record, and the legacy ones.
TEST_F(EntriesLockTest, APasswordThatOpensTheStoreIsTheMasterPassword)
{
    enum class Store { SealedP, SealedQ, Plain, Missing };
    const QString damaged = QStringLiteral("$argon2id$v=19$m=1048576,t=16,p=1$AAAA$AAAA");
    const struct {
        const char* label;
        Store store;
        QString record;  // "#P" / "#Q": the hash of P / Q
        QString typed;
        Outcome outcome;
    } cases[] = {
        {"sealed, record agrees", Store::SealedP, QStringLiteral("#P"), P, Outcome::Unlocked},
        {"sealed, wrong password", Store::SealedP, QStringLiteral("#P"), Q, Outcome::WrongPassword},
        {"sealed, empty password", Store::SealedP, QStringLiteral("#P"), QString(),
         Outcome::WrongPassword},
        {"change cut before the record: new", Store::SealedQ, QStringLiteral("#P"), Q,
         Outcome::Unlocked},
        {"change cut before the record: old", Store::SealedQ, QStringLiteral("#P"), P,
         Outcome::WrongPassword},
        {"set cut before the record", Store::SealedP, QStringLiteral("pwWin"), P,
         Outcome::Unlocked},
        {"sealed, damaged record", Store::SealedP, damaged, P, Outcome::Unlocked},
        {"sealed, empty record", Store::SealedP, QString(), P, Outcome::Unlocked},
        {"sealed, damaged record, wrong password", Store::SealedP, damaged, Q,
         Outcome::WrongPassword},
        {"plain store of an earlier version", Store::Plain, QStringLiteral("#P"), P,
         Outcome::Unlocked},
        {"plain store, wrong password", Store::Plain, QStringLiteral("#P"), Q,
         Outcome::WrongPassword},
        {"plain store, legacy record", Store::Plain, P, P, Outcome::Unlocked},
        {"plain store, legacy record, a prefix", Store::Plain, P, P.left(P.size() - 1),
         Outcome::WrongPassword},
        {"plain store, legacy record, longer", Store::Plain, P, P + QLatin1Char('s'),
         Outcome::WrongPassword},
        {"plain store, legacy record, other case", Store::Plain, P, P.toUpper(),
         Outcome::WrongPassword},
        {"plain store, damaged record", Store::Plain, damaged, P, Outcome::RecordDamaged},
        {"plain store, empty record", Store::Plain, QString(), P, Outcome::RecordDamaged},
        {"no store yet", Store::Missing, QStringLiteral("#P"), P, Outcome::Unlocked},
        {"no store, damaged record", Store::Missing, damaged, P, Outcome::RecordDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        data.Close();
        QFile::remove(path);
        if (c.store == Store::SealedP || c.store == Store::SealedQ) {
            ASSERT_TRUE(SealedStores::makeSealed(path, c.store == Store::SealedP ? P : Q, Entries));
        } else if (c.store == Store::Plain) {
            makePlain();
        }
        setRecord(c.record == QLatin1String("#P")   ? *MasterPassword::Hash(P)
                  : c.record == QLatin1String("#Q") ? *MasterPassword::Hash(Q)
                                                    : c.record);
        const QString recordBefore = record();
        const QByteArray before = folder.read(QStringLiteral("mydata.pwd"));

        QString message;
        ASSERT_EQ(unlock(c.typed, &message), c.outcome);
        if (c.outcome != Outcome::Unlocked) {
            EXPECT_FALSE(data.IsConnected());
            EXPECT_EQ(folder.read(QStringLiteral("mydata.pwd")), before) << "file untouched";
            EXPECT_EQ(record(), recordBefore);
            EXPECT_EQ(message == QLatin1String("Wrong Password!"),
                      c.outcome == Outcome::WrongPassword);
            continue;
        }
        // Open, sealed under the typed password, and the record follows it.
        EXPECT_TRUE(data.IsSealed());
        EXPECT_EQ(SealedStores::entryNames(data),
                  c.store == Store::Missing ? QStringList() : Entries);
        EXPECT_NE(SealedStores::keyFor(path, c.typed), nullptr);
        EXPECT_EQ(MasterPassword::Classify(record()), MasterPassword::Form::Hash);
        EXPECT_TRUE(MasterPassword::CheckMasterPassword(record(), c.typed));
        if (c.record == QLatin1String("#P") && c.typed == P) {
            EXPECT_EQ(record(), recordBefore) << "a record that agrees is left alone";
        }
    }
}

TEST_F(EntriesLockTest, SetChangeAndRemoveRewriteTheStoreAndTheRecord)
{
    makePlain();
    data.SetDatabaseFile(path);
    ASSERT_TRUE(data.Connect());
    const struct {
        std::optional<QString> password;
    } steps[] = {{P}, {Q}, {std::nullopt}, {P}};
    int added = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.password.value_or(QStringLiteral("(removed)")).toStdString());
        // A change pending in the store goes along.
        ASSERT_TRUE(SealedStores::addEntries(data, {QStringLiteral("added %1").arg(++added)}));
        ASSERT_EQ(EntriesLock::Change(step.password, data, settings),
                  EntriesLock::ChangeResult::Changed);
        EXPECT_EQ(data.IsSealed(), step.password.has_value());
        if (step.password) {
            EXPECT_TRUE(MasterPassword::CheckMasterPassword(record(), *step.password));
            EXPECT_NE(SealedStores::keyFor(path, *step.password), nullptr);
        } else {
            EXPECT_EQ(record(), MasterPassword::Sentinel);
            Database plain(path);
            ASSERT_TRUE(plain.Connect()) << "a plain database file again";
        }
        EXPECT_EQ(SealedStores::entryNames(data).size(), Entries.size() + added);
    }
    EXPECT_TRUE(EntriesLock::Lock(data));
    EXPECT_EQ(unlock(P), Outcome::Unlocked);
    EXPECT_EQ(SealedStores::entryNames(data).size(), Entries.size() + added);
}

TEST_F(EntriesLockTest, ARecordThatCannotBeWrittenTakesTheStoreBackToItsKey)
{
    sealUnderP();
    ASSERT_EQ(unlock(P), Outcome::Unlocked);
    ASSERT_TRUE(settings.SQLExecute(QStringLiteral(
        "create trigger refuse before insert on Initial begin select raise(abort, 'no'); end")));
    ASSERT_TRUE(settings.Commit());
    const QString recordBefore = record();

    for (const auto& password : {std::optional<QString>(Q), std::optional<QString>()}) {
        EXPECT_EQ(EntriesLock::Change(password, data, settings),
                  EntriesLock::ChangeResult::RecordFailed);
        EXPECT_TRUE(settings.Error());
        ASSERT_TRUE(settings.Rollback());
        EXPECT_EQ(record(), recordBefore);
        EXPECT_TRUE(data.IsSealed());
        EXPECT_NE(SealedStores::keyFor(path, P), nullptr) << "the old password still opens it";
    }
    // The store keeps working under the old key.
    ASSERT_TRUE(SealedStores::addEntries(data, {QStringLiteral("later")}));
    ASSERT_TRUE(data.Commit());
    EntriesLock::Lock(data);
    ASSERT_EQ(unlock(P), Outcome::Unlocked);
    EXPECT_EQ(SealedStores::entryNames(data).size(), Entries.size() + 1);
}

// A sealed store that opens has proved the password: the record is checked afterwards, by a
// check that holds the password only until it has run.
TEST_F(EntriesLockTest, TheRecordIsCheckedAfterTheSealedStoreOpens)
{
    ASSERT_TRUE(SealedStores::makeSealed(path, P, Entries));
    const QString ofQ = *MasterPassword::Hash(Q);
    setRecord(ofQ);  // a change to P cut short before its record

    EntriesLock::UnlockAttempt wrong(Q, path, record());
    wrong.Run();
    ASSERT_EQ(wrong.Finish(data, settings), Outcome::WrongPassword);
    EXPECT_EQ(wrong.TakeRecordCheck(), nullptr);

    EntriesLock::UnlockAttempt attempt(P, path, record());
    attempt.Run();
    ASSERT_EQ(attempt.Finish(data, settings), Outcome::Unlocked);
    EXPECT_EQ(record(), ofQ) << "not yet";
    const auto check = attempt.TakeRecordCheck();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(attempt.TakeRecordCheck(), nullptr) << "taken once";
    EXPECT_TRUE(check->HoldsPassword());
    check->Run();
    EXPECT_FALSE(check->HoldsPassword()) << "wiped once it has run";

    // A change written meanwhile stands.
    const QString changed = *MasterPassword::Hash(QStringLiteral("changed meanwhile"));
    setRecord(changed);
    EXPECT_TRUE(check->Apply(settings));
    EXPECT_EQ(record(), changed);

    setRecord(ofQ);
    EXPECT_TRUE(check->Apply(settings));
    EXPECT_TRUE(MasterPassword::CheckMasterPassword(record(), P));
}

TEST_F(EntriesLockTest, TheRecordIsNeverChangedWhileTheStoreIsLocked)
{
    sealUnderP();
    const QString before = record();
    const QByteArray store = folder.read(QStringLiteral("mydata.pwd"));
    for (const auto& password : {std::optional<QString>(Q), std::optional<QString>()}) {
        EXPECT_EQ(EntriesLock::Change(password, data, settings), EntriesLock::ChangeResult::Locked);
        EXPECT_EQ(record(), before);
        EXPECT_EQ(folder.read(QStringLiteral("mydata.pwd")), store);
    }
}

TEST_F(EntriesLockTest, LockCommitsClosesAndForgetsTheKey)
{
    sealUnderP();
    ASSERT_EQ(unlock(P), Outcome::Unlocked);
    ASSERT_TRUE(SealedStores::addEntries(data, {QStringLiteral("pending")}));
    EXPECT_TRUE(EntriesLock::Lock(data));
    EXPECT_FALSE(data.IsConnected());
    EXPECT_FALSE(data.IsSealed());
    EXPECT_TRUE(EntriesLock::Lock(data)) << "a second lock finds nothing to do";
    ASSERT_EQ(unlock(P), Outcome::Unlocked);
    EXPECT_EQ(SealedStores::entryNames(data).size(), Entries.size() + 1);
}

// ---- A change whose steps fail -------------------------------------------------------------

// Entry texts of the store (SealedStores::addEntries), never to be found in clear in the folder
// while the record holds a password.
const QStringList EntryTexts = {QStringLiteral("pw-alpha"), QStringLiteral("note beta"),
                                QStringLiteral("user-later"), QStringLiteral("note later")};

enum class Op { Set, Change, Remove };
// How the record's writes fail: refused from the start, refused once the first store write has
// run, or busy (another reader of the settings store) until the second store write starts.
enum class RecordWrites { Work, Refused, RefusedAfterFirstStoreWrite, BusyUntilSecondStoreWrite };

class PasswordChangeFailureTest : public EntriesLockTest {
protected:
    void TearDown() override { AtomicFile::SetFailureForTests({}); }

    // The store and the record before the change: plain without a password (Set), or sealed
    // under P with the record of P, unlocked.
    void prepare(Op op)
    {
        if (op == Op::Set) {
            makePlain();
            setRecord(MasterPassword::Sentinel);
            data.SetDatabaseFile(path);
            ASSERT_TRUE(data.Connect());
        } else {
            sealUnderP();
            ASSERT_EQ(unlock(P), Outcome::Unlocked);
        }
    }

    // Fails the store writes whose numbers (from 1) are in failing, and makes the record's
    // writes fail as asked.
    void injectFailures(QList<int> failing, RecordWrites record)
    {
        other.SetDatabaseFile(settings.DatabaseFile());
        ASSERT_TRUE(other.Connect());
        const auto refuse = [this] {
            return other.SQLExecute(
                       QStringLiteral("create trigger refuse before insert on "
                                      "Initial begin select raise(abort, 'no'); end")) &&
                   other.Commit();
        };
        if (record == RecordWrites::Refused) {
            ASSERT_TRUE(refuse());
        }
        // A read transaction of another connection: the record's commit finds the store busy.
        if (record == RecordWrites::BusyUntilSecondStoreWrite) {
            ASSERT_TRUE(other.SQLExecute(QStringLiteral("select count(*) from Initial")));
        }
        storeWrites = 0;
        AtomicFile::SetFailureForTests([this, failing, record, refuse](AtomicFile::Step step) {
            if (step != AtomicFile::Step::Create) return false;
            ++storeWrites;
            if (storeWrites == 1 && record == RecordWrites::RefusedAfterFirstStoreWrite) {
                EXPECT_TRUE(refuse());
            }
            if (storeWrites == 2 && record == RecordWrites::BusyUntilSecondStoreWrite) {
                EXPECT_TRUE(other.Rollback());
            }
            return failing.contains(storeWrites);
        });
    }

    void endFailures()
    {
        AtomicFile::SetFailureForTests({});
        other.Rollback();
        ASSERT_TRUE(other.SQLExecute(QStringLiteral("drop trigger if exists refuse")));
        ASSERT_TRUE(other.Commit());
        other.Close();
    }

    // Which password opens the store file: nullopt for a plain database file.
    std::optional<QString> opener()
    {
        if (!StoreCipher::LooksSealed(folder.read(QStringLiteral("mydata.pwd")))) return {};
        for (const QString& password : {P, Q}) {
            if (SealedStores::keyFor(path, password)) return password;
        }
        ADD_FAILURE() << "no password opens the store";
        return QStringLiteral("(none)");
    }

    // The password the record holds: nullopt for none.
    std::optional<QString> recorded()
    {
        const QString value = record();
        if (value == MasterPassword::Sentinel) return {};
        for (const QString& password : {P, Q}) {
            if (MasterPassword::CheckMasterPassword(value, password)) return password;
        }
        ADD_FAILURE() << "the record holds no known password";
        return QStringLiteral("(unknown)");
    }

    void expectNoEntryInClearWhileAPasswordIsRecorded()
    {
        if (!recorded()) return;
        for (const QString& text : EntryTexts) {
            EXPECT_EQ(SealedStores::filesHolding(folder.path(), text), QStringList())
                << text.toStdString();
        }
    }

    Database other;
    int storeWrites = 0;
};

TEST_F(PasswordChangeFailureTest, TheStoreDecidesAndNothingIsInClearWhileAPasswordIsRecorded)
{
    using R = EntriesLock::ChangeResult;
    using W = RecordWrites;
    const std::optional<QString> none;
    const struct {
        const char* label;
        Op op;
        QList<int> failingStoreWrites;
        RecordWrites recordWrites;
        R result;
        std::optional<QString> opens;     // the password that opens the store afterwards
        std::optional<QString> recorded;  // the password the record holds afterwards
    } cases[] = {
        {"set", Op::Set, {}, W::Work, R::Changed, P, P},
        {"set, store write fails", Op::Set, {1}, W::Work, R::StoreFailed, none, none},
        {"set, record fails, undone", Op::Set, {}, W::Refused, R::RecordFailed, none, none},
        {"set, record busy, undo fails, record follows",
         Op::Set,
         {2},
         W::BusyUntilSecondStoreWrite,
         R::Changed,
         P,
         P},
        {"set, record and undo fail", Op::Set, {2}, W::Refused, R::NewPasswordInStoreOnly, P, none},
        {"change", Op::Change, {}, W::Work, R::Changed, Q, Q},
        {"change, store write fails", Op::Change, {1}, W::Work, R::StoreFailed, P, P},
        {"change, record fails, undone", Op::Change, {}, W::Refused, R::RecordFailed, P, P},
        {"change, record busy, undo fails, record follows",
         Op::Change,
         {2},
         W::BusyUntilSecondStoreWrite,
         R::Changed,
         Q,
         Q},
        {"change, record and undo fail",
         Op::Change,
         {2},
         W::Refused,
         R::NewPasswordInStoreOnly,
         Q,
         P},
        {"remove", Op::Remove, {}, W::Work, R::Changed, none, none},
        {"remove, record fails", Op::Remove, {}, W::Refused, R::RecordFailed, P, P},
        {"remove, store write fails, record goes back",
         Op::Remove,
         {1},
         W::Work,
         R::StoreFailed,
         P,
         P},
        {"remove, store write and record's way back fail",
         Op::Remove,
         {1},
         W::RefusedAfterFirstStoreWrite,
         R::PasswordKeptInStore,
         P,
         none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        data.Close();
        QFile::remove(path);
        prepare(c.op);
        const std::optional<QString> password =
            c.op == Op::Remove ? std::nullopt : std::optional<QString>(c.op == Op::Set ? P : Q);
        injectFailures(c.failingStoreWrites, c.recordWrites);
        EXPECT_EQ(EntriesLock::Change(password, data, settings), c.result);
        // As the report does: what failed in the settings is rolled back.
        settings.Rollback();
        ASSERT_NO_FATAL_FAILURE(endFailures());
        EXPECT_EQ(opener(), c.opens);
        EXPECT_EQ(recorded(), c.recorded);
        expectNoEntryInClearWhileAPasswordIsRecorded();

        // A later save goes the way the store on disk goes, never to clear text while a password
        // is recorded.
        ASSERT_TRUE(data.IsConnected());
        ASSERT_TRUE(SealedStores::addEntries(data, {QStringLiteral("later")}));
        ASSERT_TRUE(data.Commit());
        EXPECT_EQ(opener(), c.opens);
        expectNoEntryInClearWhileAPasswordIsRecorded();

        // The password the store holds opens it with every entry, and the record follows.
        EXPECT_TRUE(EntriesLock::Lock(data));
        if (c.opens) {
            ASSERT_EQ(unlock(*c.opens), Outcome::Unlocked);
            EXPECT_EQ(recorded(), c.opens);
        } else {
            data.SetDatabaseFile(path);
            ASSERT_TRUE(data.Connect());
        }
        EXPECT_EQ(SealedStores::entryNames(data), Entries + QStringList{QStringLiteral("later")});
    }
}

// A plain store of an earlier version whose record holds a password: when sealing it at the
// login fails, it is kept sealed in memory, so a later save never writes the entries in clear.
TEST_F(PasswordChangeFailureTest, APlainStoreThatCannotBeSealedAtLoginIsNeverWrittenInClear)
{
    makePlain();
    setRecord(*MasterPassword::Hash(P));
    const QByteArray before = folder.read(QStringLiteral("mydata.pwd"));
    AtomicFile::SetFailureForTests(
        [](AtomicFile::Step step) { return step == AtomicFile::Step::Create; });
    EntriesLock::UnlockAttempt attempt(P, path, record());
    ASSERT_EQ(attempt.Finish(data, settings), Outcome::Unlocked);
    EXPECT_TRUE(attempt.WriteFailed());
    EXPECT_TRUE(data.Error()) << "the failed write is kept for the report";
    EXPECT_EQ(folder.read(QStringLiteral("mydata.pwd")), before) << "left as it was";
    AtomicFile::SetFailureForTests({});

    const QString later = QStringLiteral("secret written later");
    ASSERT_TRUE(SealedStores::addEntries(data, {later}));
    ASSERT_TRUE(data.Commit());
    EXPECT_EQ(SealedStores::filesHolding(folder.path(), later), QStringList());
    EXPECT_EQ(opener(), P);
    EXPECT_TRUE(EntriesLock::Lock(data));
    ASSERT_EQ(unlock(P), Outcome::Unlocked);
    EXPECT_EQ(SealedStores::entryNames(data), Entries + QStringList{later});
}

// A store that does not exist yet while a password is recorded is made sealed by its first write;
// when that write fails the login says so and nothing of the store reaches the disk.
TEST_F(PasswordChangeFailureTest, AMissingStoreIsMadeSealedAndAFailedFirstWriteLeavesNothing)
{
    setRecord(*MasterPassword::Hash(P));
    const QString recordBefore = record();
    int creates = 0;
    AtomicFile::SetFailureForTests([&creates](AtomicFile::Step step) {
        if (step == AtomicFile::Step::Create) ++creates;
        return step == AtomicFile::Step::Create;
    });
    {
        EntriesLock::UnlockAttempt attempt(P, path, record());
        EXPECT_EQ(attempt.Finish(data, settings), Outcome::DatabaseFailed);
    }
    AtomicFile::SetFailureForTests({});
    EXPECT_EQ(creates, 1) << "the first write is the sealed one";
    EXPECT_FALSE(data.IsConnected());
    EXPECT_TRUE(data.Error()) << "kept for the report";
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("mydata.pwd*")}, QDir::Files),
              QStringList())
        << "nothing was written";
    EXPECT_EQ(record(), recordBefore);

    // The next login makes it, sealed; what is saved later stays sealed.
    ASSERT_EQ(unlock(P), Outcome::Unlocked);
    EXPECT_TRUE(data.IsSealed());
    ASSERT_TRUE(SealedStores::addEntries(data, Entries));
    ASSERT_TRUE(data.Commit());
    expectNoEntryInClearWhileAPasswordIsRecorded();
    EXPECT_EQ(opener(), P);
    EntriesLock::Lock(data);
    ASSERT_EQ(unlock(P), Outcome::Unlocked);
    EXPECT_EQ(SealedStores::entryNames(data), Entries);

    // A link to a store not made yet: the store is made sealed at the link's target.
    EntriesLock::Lock(data);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere/entries.db"), path));
    ASSERT_EQ(unlock(P), Outcome::Unlocked);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_NE(SealedStores::keyFor(folder.file(QStringLiteral("elsewhere/entries.db")), P),
              nullptr);
}

// Removing the password replaced the file, but the store could not be opened on it again
// (another program took it right then): that is no success, and what the files hold is said.
TEST_F(PasswordChangeFailureTest, AStoreThatCannotBeOpenedAgainAfterItsReplaceIsNoSuccess)
{
    sealUnderP();
    ASSERT_EQ(unlock(P), Outcome::Unlocked);
    sqlite3* holder = nullptr;
    AtomicFile::SystemCalls calls;
    calls.rename = [&holder](const char* from, const char* to) {
        const int renamed = ::rename(from, to);
        if (renamed == 0 && sqlite3_open(to, &holder) == SQLITE_OK) {
            EXPECT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        return renamed;
    };
    AtomicFile::SetSystemCallsForTests(std::move(calls));
    EXPECT_EQ(EntriesLock::Change(std::nullopt, data, settings),
              EntriesLock::ChangeResult::ChangedButClosed);
    AtomicFile::SetSystemCallsForTests({});
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_FALSE(data.IsConnected());
    EXPECT_EQ(opener(), std::nullopt) << "a plain file";
    EXPECT_EQ(recorded(), std::nullopt) << "no password recorded";

    // At the next start the store opens plain with every entry, and saves.
    data.SetDatabaseFile(path);
    ASSERT_TRUE(data.Connect());
    ASSERT_TRUE(SealedStores::addEntries(data, {QStringLiteral("later")}));
    ASSERT_TRUE(data.Commit());
    EXPECT_EQ(SealedStores::entryNames(data), Entries + QStringList{QStringLiteral("later")});
}

}  // namespace
