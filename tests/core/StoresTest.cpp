/*
 * Puts the entries and settings stores through table set-up, seeding and loading against a real
 * database file, then judges them by reading the tables back with SQL. The fixture gives each test
 * a new file and one Database that does both the writing and the reading. The order inside a test
 * matters: tables first, then seeding or loading, and two tests leave the tables out to see the
 * failure reported.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/SettingsStore.h"

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.CreateDatabaseFile()); }

    // Flattens a result to one string per row, the fields joined in column order: the row 1, Mine
    // becomes "1|Mine". A failed query marks the test as failed and gives an empty list.
    QStringList rows(const QString& sql)
    {
        QStringList values;
        auto rs = db.SQLSelect(sql);
        // An ASSERT can't be used in a function that returns a value, so the loop below checks rs
        // again before touching it.
        EXPECT_NE(rs, nullptr);
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            QStringList row;
            for (const QString& column : rs->columns()) row << rs->Field(column);
            values << row.join(QLatin1Char('|'));
        }
        return values;
    }

    // Has to stay above db, whose initialiser asks it for the path; db is then also destroyed
    // first.
    TempFolder folder;
    Database db{folder.file(QStringLiteral("store"))};
};

TEST_F(StoreTest, EnsureTablesCreatesOnlyWhatIsMissing)
{
    // One table with a row in it is there beforehand, so that only ListTable is left to create.
    ASSERT_TRUE(db.SQLExecute(EntriesStore::CreateGroupTable));
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into GroupTable values('1','Mine')")));
    ASSERT_TRUE(EntriesStore::EnsureTables(db));
    ASSERT_TRUE(db.Commit());
    // The engine keeps each statement as written, with its leading keywords in upper case.
    auto stored = [](QString statement) {
        return statement.replace(QLatin1String("create table"), QLatin1String("CREATE TABLE"));
    };
    // In rowid order the table made by hand comes first. Anything else added to the schema would
    // show up as an extra string.
    EXPECT_EQ(rows(QStringLiteral("select sql from sqlite_master order by rowid")),
              QStringList(
                  {stored(EntriesStore::CreateGroupTable), stored(EntriesStore::CreateListTable)}));
    EXPECT_EQ(rows(QStringLiteral("select * from GroupTable")),
              QStringList({QStringLiteral("1|Mine")}));
}

TEST_F(StoreTest, TablesWhoseNamesDifferOnlyInLetterCaseAreFound)
{
    // SQLite matches table names without regard to case, so creating ListTable beside listtable
    // would be an error. The single column shows that a table found is taken as it is.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("create table listtable(Name varchar)")));
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("create table GROUPTABLE(GroupName varchar)")));
    ASSERT_TRUE(db.Commit());
    EXPECT_TRUE(EntriesStore::EnsureTables(db)) << db.ErrorMessage().toStdString();
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(rows(QStringLiteral("select name from sqlite_master order by rowid")),
              QStringList({QStringLiteral("listtable"), QStringLiteral("GROUPTABLE")}));
}

TEST_F(StoreTest, SeedGroupsAddsEachPseudoGroupExactlyOnce)
{
    ASSERT_TRUE(EntriesStore::EnsureTables(db));
    ASSERT_TRUE(EntriesStore::SeedGroups(db));
    // The second call finds both rows and must add nothing.
    ASSERT_TRUE(EntriesStore::SeedGroups(db));
    EXPECT_EQ(rows(QStringLiteral("select * from GroupTable order by rowid")),
              QStringList({QStringLiteral("1|All Groups"), QStringLiteral("1|UnGroup")}));

    // A store that lost one of them gets that one back, and keeps the other once.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("delete from GroupTable where GroupName='UnGroup'")));
    // The new row goes after the one left, so the order expected is the same as before.
    ASSERT_TRUE(EntriesStore::SeedGroups(db));
    EXPECT_EQ(rows(QStringLiteral("select GroupName from GroupTable order by rowid")),
              QStringList({QStringLiteral("All Groups"), QStringLiteral("UnGroup")}));
}

// EnsureTables is left out on purpose: the failure has to show both in the return value and in the
// database's error state.
TEST_F(StoreTest, SeedGroupsFailsWithoutTheTable)
{
    EXPECT_FALSE(EntriesStore::SeedGroups(db));
    EXPECT_TRUE(db.Error());
}

TEST_F(StoreTest, NewSettingsStoreHoldsTheNineRowsInOrder)
{
    ASSERT_TRUE(SettingsStore::CreateInitialTable(db));
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(rows(QStringLiteral("select * from Initial order by rowid")),
              QStringList({QStringLiteral("ProgramName|Keyloft Mac"), QStringLiteral("Version|1.3"),
                           QStringLiteral("VerInstall|Full Install and Uninstall Version"),
                           QStringLiteral("ItemGroup|Group"), QStringLiteral("ItemName|Doc"),
                           QStringLiteral("Slogan|Save your secret data in secure storage"),
                           QStringLiteral("CreatedDate|- May 27 2011"),
                           QStringLiteral("pwWin|pwWin"), QStringLiteral("PosisiLock|notyet")}));
    AppSettings settings;
    ASSERT_TRUE(SettingsStore::Load(db, settings));
    EXPECT_EQ(settings.ItemName, QStringLiteral("Doc"));
    EXPECT_EQ(settings.pwWin, QStringLiteral("pwWin"));
    EXPECT_EQ(settings.ProgramName, QStringLiteral("Keyloft Mac"));
}

TEST_F(StoreTest, LoadIgnoresUnknownKeysLetsTheLastDuplicateWinAndKeepsMissingKeys)
{
    ASSERT_TRUE(db.SQLExecute(SettingsStore::InitialTableStatement));
    const std::pair<const char*, const char*> stored[] = {
        {"ItemName", "Entry"}, {"Colour", "blue"}, {"itemname", "lower case is another key"},
        {"ItemName", "Card"},  {"Version", ""},
    };
    for (const auto& [name, value] : stored) {
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into Initial values(?, ?)"),
                                  {QString::fromLatin1(name), QString::fromLatin1(value)}));
    }
    AppSettings settings;
    settings.ProgramName = QStringLiteral("kept");
    // A row with an empty value still counts as a row, so this text must go, while ProgramName has
    // no row and stays.
    settings.Version = QStringLiteral("replaced by the empty row");
    ASSERT_TRUE(SettingsStore::Load(db, settings));
    // Entry is stored first and Card later under the same key, so Card is what remains.
    EXPECT_EQ(settings.ItemName, QStringLiteral("Card"));
    EXPECT_EQ(settings.ProgramName, QStringLiteral("kept"));
    EXPECT_EQ(settings.Version, QString());
    EXPECT_EQ(settings.pwWin, QString());
}

// The Initial table was never created here, so the read itself fails.
TEST_F(StoreTest, LoadReportsAnUnreadableTableAndChangesNothing)
{
    AppSettings settings;
    settings.pwWin = QStringLiteral("before");
    EXPECT_FALSE(SettingsStore::Load(db, settings));
    EXPECT_EQ(settings.pwWin, QStringLiteral("before"));
}

}  // namespace
