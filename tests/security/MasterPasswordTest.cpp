/*
 * Checks how a stored master password record is classified, how typed text is tested against it,
 * and how the record is rewritten in the settings table. The classification and check tests are
 * pure table runs over strings; many of their records come from one shared hash with a single part
 * swapped. The rewrite tests work on a real database in a temporary folder and read the rows back
 * in rowid order. RewriteRows leaves the transaction to its caller, so these tests commit or roll
 * back themselves.
 */
#include <gtest/gtest.h>

#include "KdfLimits.h"
#include "TempFolder.h"
#include "core/Database.h"
#include "core/SettingsStore.h"
#include "security/MasterPassword.h"

using MasterPassword::Form;

namespace {

// One hash made once: hashing is deliberately slow.
const QString& hashOfSecret()
{
    // The blanks at both ends belong to the password. The check table below relies on them to show
    // that typed text is not trimmed.
    static const QString hash = *MasterPassword::Hash(QStringLiteral(" S3cret pass "));
    return hash;
}

// Swaps one part of the shared hash and keeps the rest. The text starts with '$', so part 0 is
// empty, 1 is the algorithm, 2 the version, 3 the costs, 4 the salt and 5 the hash itself. For
// example, withPart(2, "v=16") changes only the version. The index must lie within 0 to 5.
QString withPart(int index, const QString& replacement)
{
    QStringList parts = hashOfSecret().split(QLatin1Char('$'));
    parts[index] = replacement;
    return parts.join(QLatin1Char('$'));
}

TEST(MasterPasswordForm, EveryStoredValueHasOneForm)
{
    const QString hash = hashOfSecret();
    // Must stay in scope until the last Classify call. With m=65536 and t=2 the caps are 4 x 65536
    // = 262144 and 4 x 2 = 8, so the table tries exactly these and then 262145 and 9.
    const ProductionKdfLimits production;  // the caps below are four times these
    // The withPart cases count on this layout. If it changed, they would damage another part than
    // their label says, so the test stops here.
    ASSERT_TRUE(hash.startsWith(QStringLiteral("$argon2id$v=19$m=")));
    const struct {
        const char* label;
        QString stored;
        Form form;
    } cases[] = {
        {"sentinel", QStringLiteral("pwWin"), Form::NoPassword},
        {"hash", hash, Form::Hash},
        {"empty row", QString(), Form::Empty},
        {"legacy plain", QStringLiteral("hunter2"), Form::Legacy},
        {"legacy that differs from the sentinel by case", QStringLiteral("PWWIN"), Form::Legacy},
        {"truncated hash", hash.left(hash.size() - 5), Form::Damaged},
        {"hash with a bad character", hash.left(hash.size() - 1) + QLatin1Char('*'), Form::Damaged},
        {"salt too short", withPart(4, QStringLiteral("AAAAAAAAAAAAAAAAAAAA")), Form::Damaged},
        {"hash too short", withPart(5, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA")), Form::Damaged},
        {"memory beyond the cap", withPart(3, QStringLiteral("m=4194304,t=2,p=1")), Form::Damaged},
        // Four times what Hash writes is the most a record may ask; the old cap of 1 GiB and
        // 16 passes froze the login for seconds per attempt.
        {"four times our work", withPart(3, QStringLiteral("m=262144,t=8,p=1")), Form::Hash},
        {"memory just beyond four times", withPart(3, QStringLiteral("m=262145,t=2,p=1")),
         Form::Damaged},
        {"passes just beyond four times", withPart(3, QStringLiteral("m=65536,t=9,p=1")),
         Form::Damaged},
        {"the old cap", withPart(3, QStringLiteral("m=1048576,t=16,p=1")), Form::Damaged},
        {"passes beyond the cap", withPart(3, QStringLiteral("m=65536,t=1000,p=1")), Form::Damaged},
        {"zero passes", withPart(3, QStringLiteral("m=65536,t=0,p=1")), Form::Damaged},
        // libsodium reads no number with a leading zero: such a value could never verify.
        {"memory with a leading zero", withPart(3, QStringLiteral("m=065536,t=2,p=1")),
         Form::Damaged},
        {"passes with a leading zero", withPart(3, QStringLiteral("m=65536,t=02,p=1")),
         Form::Damaged},
        {"parallelism", withPart(3, QStringLiteral("m=65536,t=2,p=4")), Form::Damaged},
        {"other version", withPart(2, QStringLiteral("v=16")), Form::Damaged},
        {"marker only", QStringLiteral("$argon2id$"), Form::Damaged},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MasterPassword::Classify(c.stored), c.form) << c.label;
        // Every form except the sentinel counts as a set password, even an empty or damaged row. A
        // record that is lost or broken therefore does not read as "no password".
        EXPECT_EQ(MasterPassword::IsMasterPasswordSet(c.stored), c.form != Form::NoPassword)
            << c.label;
    }
}

// The form of the stored text decides how the typed text is compared: a hash is verified, a legacy
// record must match exactly, and the sentinel, an empty row and a damaged record accept nothing,
// not even their own text.
TEST(MasterPasswordCheck, AcceptsExactlyTheMasterPassword)
{
    const QString hash = hashOfSecret();
    // The row storing "$argon2id$x" matters most: its marker makes it damaged, so it must not fall
    // back to the plain comparison, which would accept the same text typed in.
    const struct {
        const char* label;
        QString stored;
        QString typed;
        bool accepted;
    } cases[] = {
        {"hash, same text", hash, QStringLiteral(" S3cret pass "), true},
        {"hash, without the blanks", hash, QStringLiteral("S3cret pass"), false},
        {"hash, other case", hash, QStringLiteral(" s3cret pass "), false},
        {"hash, one character off", hash, QStringLiteral(" S3cret pasS "), false},
        {"hash, empty", hash, QString(), false},
        {"hash, the hash text itself", hash, hash, false},
        {"legacy, same text", QStringLiteral("hunter2"), QStringLiteral("hunter2"), true},
        {"legacy, other case", QStringLiteral("hunter2"), QStringLiteral("Hunter2"), false},
        {"legacy, longer", QStringLiteral("hunter2"), QStringLiteral("hunter22"), false},
        {"sentinel never unlocks", QStringLiteral("pwWin"), QStringLiteral("pwWin"), false},
        {"sentinel, empty", QStringLiteral("pwWin"), QString(), false},
        {"empty row, empty text", QString(), QString(), false},
        {"empty row, any text", QString(), QStringLiteral("x"), false},
        {"damaged never unlocks", withPart(5, QStringLiteral("AAAA")),
         QStringLiteral(" S3cret pass "), false},
        {"damaged, its own text", QStringLiteral("$argon2id$x"), QStringLiteral("$argon2id$x"),
         false},
        {"non-ASCII legacy", QStringLiteral("pässwörd"), QStringLiteral("pässwörd"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MasterPassword::CheckMasterPassword(c.stored, c.typed), c.accepted) << c.label;
    }
}

// A password that an older store kept as typed opens for exactly that text: a part of it, more
// than it or the same letters in another case are other passwords.
TEST(MasterPasswordCheck, ALegacyRecordOpensOnlyForTheWholePassword)
{
    const QString stored = QStringLiteral("hunter2");
    // Makes sure the plain comparison is what gets tested. With any other form the refusals below
    // would prove nothing about it.
    ASSERT_EQ(MasterPassword::Classify(stored), Form::Legacy);
    const struct {
        QString typed;
        bool accepted;
    } cases[] = {
        {QStringLiteral("hunter2"), true},  {QStringLiteral("hunter"), false},
        {QStringLiteral("h"), false},       {QStringLiteral("hunter22"), false},
        {QStringLiteral("Hunter2"), false}, {QStringLiteral("HUNTER2"), false},
        {QStringLiteral("hunter3"), false}, {QStringLiteral(" hunter2"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MasterPassword::CheckMasterPassword(stored, c.typed), c.accepted)
            << c.typed.toStdString();
    }
}

// Hashing the same password twice gives two different texts, so records cannot be compared as
// strings; only CheckMasterPassword can tell whether one fits a password.
TEST(MasterPasswordHash, SaltsAnewAndNeverContainsThePassword)
{
    const auto again = MasterPassword::Hash(QStringLiteral(" S3cret pass "));
    ASSERT_TRUE(again);
    EXPECT_NE(*again, hashOfSecret());
    // Searched without the outer blanks and the second word, so that even a part of the password
    // would be found.
    EXPECT_FALSE(again->contains(QStringLiteral("S3cret")));
    EXPECT_TRUE(MasterPassword::CheckMasterPassword(*again, QStringLiteral(" S3cret pass ")));

    // A user may choose the sentinel's own text as password. Once hashed it has the form Hash and
    // unlocks, whereas the same text stored plainly means that no password is set.
    const auto ofSentinel = MasterPassword::Hash(QStringLiteral("pwWin"));
    ASSERT_TRUE(ofSentinel);
    EXPECT_EQ(MasterPassword::Classify(*ofSentinel), Form::Hash);
    EXPECT_TRUE(MasterPassword::CheckMasterPassword(*ofSentinel, QStringLiteral("pwWin")));
}

class RewriteTest : public ::testing::Test {
protected:
    // Commits the initial rows so that a Rollback in a test returns to them and not to an empty
    // file.
    void SetUp() override
    {
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(SettingsStore::CreateInitialTable(db));
        ASSERT_TRUE(db.Commit());
    }

    // Gives each row as "Name=Value" in rowid order, which shows where a rewritten row ended up. A
    // failed select yields an empty list.
    QStringList rows()
    {
        QStringList values;
        auto rs = db.SQLSelect(QStringLiteral("select * from Initial order by rowid"));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            values << rs->Field(QStringLiteral("Name")) + QLatin1Char('=') +
                          rs->Field(QStringLiteral("Value"));
        }
        return values;
    }

    // Must be declared before db: the path of db is built from it, and members are destroyed in
    // reverse order, so the database goes before its folder.
    TempFolder folder;
    Database db{folder.file(QStringLiteral("storage.kfs"))};
};

TEST_F(RewriteTest, ReplacesEachPwWinRowByOneRowAtTheEnd)
{
    // The initial table already has one pwWin row among its nine, so this makes two of ten. Both
    // are replaced: eight other rows keep indexes 0 to 7 and the new ones take 8 and 9.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into Initial values('pwWin','old')")));
    ASSERT_TRUE(MasterPassword::RewriteRows(db, QStringLiteral("new")));
    ASSERT_TRUE(db.Commit());
    const QStringList after = rows();
    ASSERT_EQ(after.size(), 10);
    // Covers indexes 0 to 6; the next line pins index 7, the last row before the rewritten ones.
    EXPECT_EQ(after.mid(0, 7).join(QLatin1Char(',')).contains(QStringLiteral("pwWin")), false);
    EXPECT_EQ(after[7], QStringLiteral("PosisiLock=notyet"));
    EXPECT_EQ(after[8], QStringLiteral("pwWin=new"));
    EXPECT_EQ(after[9], QStringLiteral("pwWin=new"));
}

TEST_F(RewriteTest, InsertsTheRowWhenTheStoreHasNone)
{
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("delete from Initial where Name='pwWin'")));
    ASSERT_TRUE(MasterPassword::RewriteRows(db, QStringLiteral("new")));
    // Read over the same connection, which sees its own changes before a commit.
    EXPECT_EQ(rows().filter(QStringLiteral("pwWin")), QStringList({QStringLiteral("pwWin=new")}));
}

TEST(RewriteKeyedTable, RewritesASettingsTableWithAnIntegerKey)
{
    // A settings store made by another tool, whose table carries a key of its own.
    TempFolder folder;
    Database db{folder.file(QStringLiteral("storage.kfs"))};
    ASSERT_TRUE(db.CreateDatabaseFile());
    // With three columns, an insert that gives two values without naming their columns would fail.
    // RewriteRows must therefore cope with tables wider than the program's own.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral(
        "create table Initial(id INTEGER PRIMARY KEY, Name varchar, Value varchar)")));
    ASSERT_TRUE(db.SQLExecute(QStringLiteral(
        "insert into Initial(Name, Value) values('ProgramName','P'),('pwWin','pwWin')")));
    ASSERT_TRUE(MasterPassword::RewriteRows(db, QStringLiteral("new")))
        << db.ErrorMessage().toStdString();
    ASSERT_TRUE(db.Commit());
    QStringList values;
    // The integer primary key is the rowid here, so this order is also the order of the keys.
    auto rs = db.SQLSelect(QStringLiteral("select Name, Value from Initial order by rowid"));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        values << rs->Field(QStringLiteral("Name")) + QLatin1Char('=') +
                      rs->Field(QStringLiteral("Value"));
    }
    EXPECT_EQ(values, QStringList({QStringLiteral("ProgramName=P"), QStringLiteral("pwWin=new")}));
}

TEST_F(RewriteTest, AFailedStepLeavesTheRowAfterRollback)
{
    // Refuses every insert into the table. The abort undoes only the refused statement and keeps
    // the transaction open, so earlier steps of the rewrite remain until the rollback.
    ASSERT_TRUE(
        db.SQLExecute(QStringLiteral("create trigger refuse before insert on Initial begin select "
                                     "raise(abort, 'refused'); end")));
    // Committed first, so that the later rollback covers the rewrite alone.
    ASSERT_TRUE(db.Commit());
    EXPECT_FALSE(MasterPassword::RewriteRows(db, QStringLiteral("new")));
    // The error is still readable after the failure, so a caller can report it before rolling
    // back.
    EXPECT_TRUE(db.Error());
    ASSERT_TRUE(db.Rollback());
    EXPECT_EQ(rows().filter(QStringLiteral("pwWin")), QStringList({QStringLiteral("pwWin=pwWin")}));
}

}  // namespace
