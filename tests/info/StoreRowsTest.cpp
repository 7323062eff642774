/*
 * Checks that the rows StoreRows reads for display carry ****** in place of a password, using
 * database files in a temporary folder. The single test creates each store, plants known values,
 * reads them back and compares the rows as joined lines. Each read returns an optional, so an
 * empty table and a failed read can be told apart.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/SettingsStore.h"
#include "info/StoreRows.h"

namespace {

QStringList joined(const StoreRows::Rows& rows)
{
    QStringList lines;
    for (const QStringList& row : rows) lines << row.join(QLatin1Char('|'));
    return lines;
}

TEST(StoreRowsTest, SecretsNeverLeaveTheStores)
{
    TempFolder folder;
    Database settings(folder.file(SettingsStore::FileName));
    ASSERT_TRUE(settings.CreateDatabaseFile());
    ASSERT_TRUE(SettingsStore::CreateInitialTable(settings));
    ASSERT_TRUE(
        settings.SQLExecute(QStringLiteral("update Initial set Value='$argon2id$v=19$stored-hash' "
                                           "where Name='pwWin'")));
    // Only the row the settings load takes as the record is masked.
    ASSERT_TRUE(settings.SQLExecute(QStringLiteral("insert into Initial values('PWWIN', 'x')")));
    const auto settingRows = StoreRows::Settings(settings);
    ASSERT_TRUE(settingRows.has_value());
    const QStringList shown = joined(*settingRows);
    EXPECT_EQ(shown.first(), QStringLiteral("ProgramName|Keyloft Mac"));
    EXPECT_TRUE(shown.contains(QStringLiteral("pwWin|******")));
    EXPECT_TRUE(shown.contains(QStringLiteral("PWWIN|x")));
    EXPECT_FALSE(shown.join(QString()).contains(QStringLiteral("stored-hash")));

    Database data(folder.file(EntriesStore::FileName));
    ASSERT_TRUE(data.CreateDatabaseFile());
    ASSERT_TRUE(EntriesStore::EnsureTables(data));
    // A failed read would become the row "failed" and so cannot pass for the empty table expected
    // here.
    EXPECT_EQ(StoreRows::Entries(data).value_or(StoreRows::Rows{{"failed"}}), StoreRows::Rows{});
    ASSERT_TRUE(EntriesStore::SeedGroups(data));
    for (const char* pw : {"p1", ""}) {
        ASSERT_TRUE(
            data.SQLExecute(QStringLiteral("insert into ListTable values(2, 'N', 'UnGroup', "
                                           "'u', 'a', ?, 'url', 'c', 'line\nline')"),
                            {QString::fromLatin1(pw)}));
    }
    // A filled and an empty password give the same mask, and the line break in the note comes
    // through unchanged.
    EXPECT_EQ(joined(StoreRows::Entries(data).value()),
              (QStringList{"2|N|UnGroup|u|a|******|url|c|line\nline",
                           "2|N|UnGroup|u|a|******|url|c|line\nline"}));
    EXPECT_EQ(joined(StoreRows::Groups(data).value()), (QStringList{"1|All Groups", "1|UnGroup"}));

    ASSERT_TRUE(data.SQLExecute(QStringLiteral("drop table ListTable")));
    // With its table gone the read returns no value at all, and the database keeps the error.
    EXPECT_FALSE(StoreRows::Entries(data).has_value());
    EXPECT_TRUE(data.Error());
}

}  // namespace
