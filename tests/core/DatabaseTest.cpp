/*
 * Checks the database wrapper against real files in a temporary folder: creating and connecting,
 * transactions, record sets and error reporting. The fixture starts each of its tests with three
 * committed rows, so a rollback or a close without commit has a known state to return to. Changes
 * through a record set rely on the select naming Database::SelectRowid, which ties the current row
 * to its stored one. The tests read the table back with a fresh select to see what really changed.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "TempFolder.h"
#include "core/Database.h"

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    // A connected store with one table t(a, b) and committed rows "1","2","3".
    void SetUp() override
    {
        // Creating the file also connects, so statements can follow without a call to Connect().
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("create table t(a varchar, b varchar)")));
        for (const char* value : {"1", "2", "3"}) {
            ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into t(a) values(?)"),
                                      {QString::fromLatin1(value)}));
        }
        // Without this commit the rows would still be pending, and the first Rollback() in a test
        // would take them away.
        ASSERT_TRUE(db.Commit());
    }

    // The select must return a column called a. A failed select is reported as a test failure and
    // gives an empty list, so the caller does not crash on null.
    QStringList column(const QString& sql)
    {
        QStringList values;
        auto rs = db.SQLSelect(sql);
        EXPECT_NE(rs, nullptr);
        for (; rs && !rs->Eof(); rs->MoveNext()) values << rs->Field(QStringLiteral("a"));
        return values;
    }

    // Declared before db, so it outlives it: members are destroyed in reverse order, and the store
    // goes before its folder does.
    TempFolder folder;
    Database db{folder.file(QStringLiteral("store.db"))};
};

TEST_F(DatabaseTest, CreatedFileIsPrivateAndNeverTakesOverAnExistingOne)
{
    const auto permissions = QFileInfo(db.DatabaseFile()).permissions();
    // Only the read and write bits of group and others are kept by the mask, and none of them may
    // be set.
    EXPECT_EQ(
        permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
        QFile::Permissions());

    folder.write(QStringLiteral("other.db"), "precious bytes");
    Database other(folder.file(QStringLiteral("other.db")));
    // Creation must fail on any file already there, even one that is not a database, and must not
    // truncate it.
    EXPECT_FALSE(other.CreateDatabaseFile());
    EXPECT_TRUE(other.Error());
    EXPECT_EQ(folder.read(QStringLiteral("other.db")), QByteArray("precious bytes"));
}

TEST(DatabaseConnect, RefusesFilesThatAreNotDatabasesAndLeavesThemUnchanged)
{
    TempFolder folder;
    const QByteArray garbage(
        "This is not a database file, but it is long enough to look like one. "
        "0123456789012345678901234567890123456789");
    folder.write(QStringLiteral("bad.db"), garbage);
    Database bad(folder.file(QStringLiteral("bad.db")));
    // SQLite opens a file without reading it, so garbage is noticed only on first access.
    // Connect() has to touch the content for the error to come here and not at some later
    // statement.
    EXPECT_FALSE(bad.Connect());
    EXPECT_FALSE(bad.IsConnected());
    EXPECT_EQ(bad.ErrorCode(), SQLITE_NOTADB);
    EXPECT_FALSE(bad.ErrorMessage().isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("bad.db")), garbage);

    Database missing(folder.file(QStringLiteral("missing.db")));
    // SQLite can create a file that does not exist when opening it, so the test checks that a
    // failed Connect() leaves none behind.
    EXPECT_FALSE(missing.Connect());
    EXPECT_FALSE(QFileInfo::exists(missing.DatabaseFile()));
}

TEST_F(DatabaseTest, WritesArePendingUntilCommit)
{
    // The test starts no transaction itself; the first write opens one, and it stays open until
    // Commit() or Rollback().
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into t(a) values('4')")));
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(column(QStringLiteral("select a from t order by rowid")).size(), 4)
        << "later statements see pending changes";
    ASSERT_TRUE(db.Rollback());
    EXPECT_EQ(column(QStringLiteral("select a from t order by rowid")),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into t(a) values('5')")));
    db.Close();  // closing without a commit discards
    // Rows 1 to 3 were committed in the setup and survive the reconnect, while row 5 was still
    // pending and is gone.
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(column(QStringLiteral("select a from t order by rowid")).size(), 3);
}

TEST_F(DatabaseTest, RecordSetWalksTheRowsOfItsSelectOnly)
{
    // The rowid has to be among the selected columns, or DeleteRecord() below would refuse.
    auto rs = db.SQLSelect(
        QStringLiteral("select %1, * from t order by rowid").arg(Database::SelectRowid));
    ASSERT_NE(rs, nullptr);
    DatabaseRecord record;
    record.Column(QStringLiteral("a"), QStringLiteral("x"));
    int seen = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        ++seen;
        // Asks for "A" although the column is a: field names ignore letter case.
        if (rs->Field(QStringLiteral("A")) == QStringLiteral("2")) {
            ASSERT_TRUE(rs->DeleteRecord());
            // The new row gets rowid 4, after the walk's current position, so a walk over the live
            // table would meet it and count four.
            ASSERT_TRUE(db.InsertRecord(QStringLiteral("t"), record));
        }
    }
    EXPECT_EQ(seen, 3) << "a row inserted during the walk is not met";
    EXPECT_EQ(column(QStringLiteral("select a from t order by rowid")),
              QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("x")}));
}

TEST_F(DatabaseTest, UpdateChangesTheCurrentRowByRowid)
{
    // Two rows with the same value: only the current one changes.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into t(a) values('1')")));
    // The value '1' is now in rowids 1 and 4. MoveNext() goes to the second match, so an update
    // that went by value would also change the first row.
    auto rs = db.SQLSelect(QStringLiteral("select %1, a, b from t where a='1' order by rowid")
                               .arg(Database::SelectRowid));
    ASSERT_NE(rs, nullptr);
    rs->MoveNext();
    rs->Edit();
    rs->SetField(QStringLiteral("b"), QStringLiteral("it's \"quoted\""));
    ASSERT_TRUE(rs->Update());
    auto check = db.SQLSelect(QStringLiteral("select b from t order by rowid"));
    QStringList values;
    for (; !check->Eof(); check->MoveNext()) values << check->Field(QStringLiteral("b"));
    // Only the fourth row has the text, quotes intact. The other three are NULL in b and read as
    // empty.
    EXPECT_EQ(values,
              QStringList({QString(), QString(), QString(), QStringLiteral("it's \"quoted\"")}));
}

// A table whose rowid is an INTEGER PRIMARY KEY: the engine names a plain "rowid" column
// after the key, so the record set must find the rowid under its own alias.
TEST_F(DatabaseTest, RecordSetsUpdateAndDeleteRowsOfATableWithAnIntegerKey)
{
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("create table k(id INTEGER PRIMARY KEY, v varchar)")));
    for (const char* value : {"x", "y", "z"}) {
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into k(v) values(?)"),
                                  {QString::fromLatin1(value)}));
    }
    // The keys run 1, 2, 3 for x, y and z. The walk updates row 1 and deletes row 2, which leaves
    // "1|first" and "3|z".
    auto rs = db.SQLSelect(
        QStringLiteral("select %1, * from k order by rowid").arg(Database::SelectRowid));
    ASSERT_NE(rs, nullptr);
    rs->Edit();
    rs->SetField(QStringLiteral("v"), QStringLiteral("first"));
    // On failure the column names are printed, which shows under what name the rowid arrived.
    EXPECT_TRUE(rs->Update()) << rs->columns().join(QLatin1Char(',')).toStdString();
    rs->MoveNext();
    EXPECT_TRUE(rs->DeleteRecord());
    ASSERT_TRUE(db.Commit());
    const QStringList expected{QStringLiteral("1|first"), QStringLiteral("3|z")};
    QStringList stored;
    auto check = db.SQLSelect(QStringLiteral("select id, v from k order by rowid"));
    for (; check && !check->Eof(); check->MoveNext()) {
        stored << check->Field(QStringLiteral("id")) + QLatin1Char('|') +
                      check->Field(QStringLiteral("v"));
    }
    EXPECT_EQ(stored, expected);

    // Without the rowid the record set refuses rather than change some other row.
    auto plain = db.SQLSelect(QStringLiteral("select v from k order by rowid"));
    ASSERT_NE(plain, nullptr);
    plain->Edit();
    plain->SetField(QStringLiteral("v"), QStringLiteral("lost"));
    // Both calls must return false, and the error must also be set on the database.
    EXPECT_FALSE(plain->Update());
    EXPECT_FALSE(plain->DeleteRecord());
    EXPECT_TRUE(db.Error());
}

TEST_F(DatabaseTest, TableNamesMatchRegardlessOfLetterCase)
{
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("create table listtable(x)")));
    ASSERT_TRUE(db.Commit());
    // The last name, "T", finds the table t from the setup.
    for (const char* name : {"listtable", "ListTable", "LISTTABLE", "T"}) {
        EXPECT_EQ(db.TableExists(QString::fromLatin1(name)), true) << name;
    }
    // Ignoring letter case must not loosen the match any further: one extra character makes it
    // another table.
    EXPECT_EQ(db.TableExists(QStringLiteral("list_table")), false);
}

TEST_F(DatabaseTest, FailuresSetTheErrorAndSuccessClearsIt)
{
    // A select that cannot be prepared gives null and not an empty record set, so callers have to
    // check before using it.
    EXPECT_EQ(db.SQLSelect(QStringLiteral("select * from missing")), nullptr);
    EXPECT_TRUE(db.Error());
    EXPECT_EQ(db.ErrorCode(), SQLITE_ERROR);
    EXPECT_TRUE(db.ErrorMessage().contains(QStringLiteral("missing")));
    EXPECT_FALSE(db.SQLExecute(QStringLiteral("insert into missing values(1)")));
    EXPECT_TRUE(db.Error());
    // One statement that works clears both the flag and the code, so an error must be read before
    // the next call.
    EXPECT_NE(db.SQLSelect(QStringLiteral("select * from t")), nullptr);
    EXPECT_FALSE(db.Error());
    EXPECT_EQ(db.ErrorCode(), 0);
}

TEST_F(DatabaseTest, ValuesAreBoundNeverSpliced)
{
    // Pasted between quotes in a statement, this text would close the string after x and then run
    // the drop. Bound as a value it is plain data, both in the insert and in the where clause.
    const QString hostile = QStringLiteral("x'); drop table t; --");
    DatabaseRecord record;
    record.Column(QStringLiteral("a"), hostile);
    ASSERT_TRUE(db.InsertRecord(QStringLiteral("t"), record));
    auto rs = db.SQLSelect(QStringLiteral("select a from t where a=?"), {hostile});
    ASSERT_NE(rs, nullptr);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Field(QStringLiteral("a")), hostile);
    // The table is still there, so no part of the text ran as SQL.
    EXPECT_EQ(db.TableExists(QStringLiteral("t")), true);
}

TEST_F(DatabaseTest, FieldReadsNullAndUnknownColumnsAsEmptyText)
{
    auto rs = db.SQLSelect(QStringLiteral("select a, b from t order by rowid"));
    ASSERT_NE(rs, nullptr);
    // Column b was never given a value. NULL and an unknown column both read as empty text, so a
    // caller cannot tell a misspelled name from an empty field by the result.
    EXPECT_EQ(rs->Field(QStringLiteral("b")), QString());
    EXPECT_EQ(rs->Field(QStringLiteral("nope")), QString());
    EXPECT_EQ(rs->Field(QStringLiteral("a")), QStringLiteral("1"));
}

TEST(DatabaseRecordTest, SettingAColumnAgainReplacesItsValue)
{
    DatabaseRecord record;
    record.Column(QStringLiteral("Name"), QStringLiteral("a"));
    record.Column(QStringLiteral("Value"), QStringLiteral("b"));
    // "name" hits the existing "Name", since letter case is ignored. The record keeps two columns,
    // and the value at position 0 turns from a to c without moving to the end.
    record.Column(QStringLiteral("name"), QStringLiteral("c"));
    ASSERT_EQ(record.columns().size(), 2u);
    EXPECT_EQ(record.columns()[0].second, QStringLiteral("c"));
}

}  // namespace
