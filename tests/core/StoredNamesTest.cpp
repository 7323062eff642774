// Entries and groups whose names another writer stored as NULL, as a BLOB or as TEXT that is
// not valid UTF-8: every command finds them by their row and the value as stored.
#include <gtest/gtest.h>

#include <QFile>

#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/EntryQueries.h"
#include "core/GroupQueries.h"
#include "editing/EntrySaveRules.h"
#include "export/ExportWriter.h"

namespace {

// One way a name may be stored, as an SQL literal.
struct StoredName {
    const char* what;
    const char* value;
    // Shows as the same text but is another stored value (nullptr: no such value).
    const char* lookalike;
    // The name a save types, for a name that shows blank (nullptr: left as shown).
    const char* typed;
};

const StoredName Names[] = {
    {"TEXT that is not UTF-8", "CAST(X'FF41' AS TEXT)", "CAST(X'FE41' AS TEXT)", nullptr},
    {"a BLOB", "X'426C6F62'", "'Blob'", nullptr},
    {"NULL", "NULL", "''", "Named"},
    {"plain text", "'Plain'", nullptr, nullptr},
    // Shows as the program's own "All Groups" row, and is an ordinary group.
    {"a BLOB that shows as 'All Groups'", "X'416C6C2047726F757073'", "'All Groups'", nullptr},
};

// A store with a group and an entry of each stored name beside ordinary ones: the entry
// "Odd" is filed under the odd group with "Odd two"; Bank and Mail are in Work.
class StoredNamesTest : public ::testing::Test {
protected:
    void fill(const StoredName& name)
    {
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(EntriesStore::SeedGroups(db));
        exec("insert into GroupTable values(1, 'Work')");
        exec(QStringLiteral("insert into GroupTable values(1, %1)").arg(name.value));
        exec(
            "insert into ListTable(NuL, Name, GroupName, Username) values(2, 'Bank', 'Work', 'b')");
        exec(QStringLiteral("insert into ListTable(NuL, Name, GroupName, Username) values"
                            "(2, %1, 'Work', 'odd user'), (2, 'In odd', %1, 'o1'), "
                            "(2, 'In odd too', %1, 'o2')")
                 .arg(name.value));
        exec(
            "insert into ListTable(NuL, Name, GroupName, Username) values(2, 'Mail', 'Work', 'm')");
        ASSERT_TRUE(db.Commit());
    }

    // Fills a store of its own in that folder, so each stored name starts from a new file.
    void fillIn(const TempFolder& own, const StoredName& name)
    {
        db.Close();
        db.SetDatabaseFile(own.file(EntriesStore::FileName));
        fill(name);
    }

    // Exports the names of the group's entries to file.
    ExportWriter::Result exportNames(const EntryQueries::GroupRow& group, const QString& file)
    {
        ExportWriter::Fields nameOnly{};
        nameOnly[0] = true;
        return ExportWriter(nameOnly, QStringLiteral(","))
            .Write(db, group, file, ExportTarget::Guard());
    }

    void exec(const QString& sql)
    {
        ASSERT_TRUE(db.SQLExecute(sql)) << db.ErrorMessage().toStdString();
    }
    void exec(const char* sql) { exec(QString::fromLatin1(sql)); }

    // Every row of a select, its cells joined by '|', read on a connection of its own.
    QStringList rows(const char* sql)
    {
        Database reader(db.DatabaseFile());
        EXPECT_TRUE(reader.Connect());
        QStringList out;
        EXPECT_TRUE(reader.ForEachRow(QString::fromLatin1(sql), {}, [&out](const RowView& row) {
            QStringList cells;
            for (int i = 0; i < row.Count(); ++i) cells << row.Text(i);
            out << cells.join(QLatin1Char('|'));
        }));
        return out;
    }
    QStringList entries()
    {
        return rows(
            "select typeof(Name), hex(Name), typeof(GroupName), hex(GroupName), Username "
            "from ListTable order by rowid");
    }

    // The odd group as the group list holds it.
    EntryQueries::GroupRow oddGroup()
    {
        const auto groups = EntryQueries::ReadGroupRows(db);
        EXPECT_TRUE(groups && groups->size() == 4);
        return groups && groups->size() == 4 ? groups->back() : EntryQueries::GroupRow{};
    }

    // The odd entry as a list fill and a load read it.
    struct Loaded {
        qint64 rowid = -1;
        QByteArray listed;
        QStringList fields;
        StoredEntry entry;
    };
    Loaded oddEntry() { return entryAt(1); }

    // The entry of that row of the whole list, loaded as the editor loads it.
    Loaded entryAt(size_t row)
    {
        Loaded loaded;
        const auto listed = EntryQueries::ReadEntries(db, {}, false);
        EXPECT_TRUE(listed && listed->size() == 5);
        if (!listed || listed->size() != 5) return loaded;
        loaded.rowid = (*listed)[row].rowid;
        loaded.listed = (*listed)[row].cells.Bytes(0).toByteArray();
        loaded.entry = StoredEntry::Read(db, loaded.rowid).value_or(StoredEntry());
        EXPECT_TRUE(loaded.entry.Loaded());
        for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
            loaded.fields << loaded.entry.Text(column);
        }
        return loaded;
    }

    static EntrySaveRules::EntryFields edited(const StoredName& name, const QStringList& loaded)
    {
        EntrySaveRules::EntryFields fields{
            loaded.value(0), loaded.value(1), QStringLiteral("new user"),
            loaded.value(3), loaded.value(4), loaded.value(5),
            loaded.value(6), loaded.value(7), std::nullopt};
        if (name.typed != nullptr) fields.name = QString::fromLatin1(name.typed);
        return fields;
    }

    TempFolder folder;
    Database db{folder.file(EntriesStore::FileName)};
};

TEST_F(StoredNamesTest, AnEntrySavedAsLoadedChangesThatRowAndKeepsItsStoredName)
{
    for (const StoredName& name : Names) {
        {
            SCOPED_TRACE(name.what);
            TempFolder own;
            ASSERT_NO_FATAL_FAILURE(fillIn(own, name));
            QStringList expected = entries();
            const Loaded odd = oddEntry();
            // The edit-entry window and the content editor hold the entry as loaded.
            const auto result = EntrySaveRules::SaveEdit(db, odd.entry, edited(name, odd.fields));
            ASSERT_EQ(result.outcome, EntrySaveRules::Outcome::Saved);
            EXPECT_EQ(result.rowid, odd.rowid);
            EXPECT_FALSE(db.InTransaction());
            // The one row changed; a name left as shown keeps its class and bytes.
            QStringList changed = expected[1].split(QLatin1Char('|'));
            changed[4] = QStringLiteral("new user");
            if (name.typed != nullptr) {
                changed[0] = QStringLiteral("text");
                changed[1] = QString::fromLatin1(QByteArray(name.typed).toHex().toUpper());
            }
            expected[1] = changed.join(QLatin1Char('|'));
            EXPECT_EQ(entries(), expected);
        }
    }
}

TEST_F(StoredNamesTest, AnEntrySavedInTheGroupItShowsStaysInThatGroup)
{
    for (const StoredName& name : Names) {
        SCOPED_TRACE(name.what);
        TempFolder own;
        ASSERT_NO_FATAL_FAILURE(fillIn(own, name));
        QStringList expected = entries();
        // "In odd", loaded and saved with the group the form shows for it.
        const Loaded inOdd = entryAt(2);
        ASSERT_EQ(inOdd.fields.size(), 8);
        const auto result =
            EntrySaveRules::SaveEdit(db, inOdd.entry, edited(StoredName{}, inOdd.fields));
        ASSERT_EQ(result.outcome, EntrySaveRules::Outcome::Saved);
        expected[2].replace(QStringLiteral("|o1"), QStringLiteral("|new user"));
        EXPECT_EQ(entries(), expected);
    }
}

TEST_F(StoredNamesTest, AnEntryWhoseNameWasReplacedByALookalikeIsNotSaved)
{
    for (const StoredName& name : Names) {
        if (name.lookalike == nullptr) continue;
        SCOPED_TRACE(name.what);
        TempFolder own;
        ASSERT_NO_FATAL_FAILURE(fillIn(own, name));
        const Loaded odd = oddEntry();
        // Another writer stores a value that shows as the same text.
        exec(QStringLiteral("update ListTable set Name = %1 where rowid = %2")
                 .arg(QLatin1String(name.lookalike))
                 .arg(odd.rowid));
        ASSERT_TRUE(db.Commit());
        const QStringList before = entries();
        const auto result = EntrySaveRules::SaveEdit(db, odd.entry, edited(name, odd.fields));
        EXPECT_EQ(result.outcome, EntrySaveRules::Outcome::EntryGone);
        EXPECT_FALSE(db.InTransaction());
        ASSERT_TRUE(db.Commit());
        EXPECT_EQ(entries(), before);
    }
}

TEST_F(StoredNamesTest, AGroupIsRenamedListedAndExportedWithItsEntries)
{
    for (const StoredName& name : Names) {
        SCOPED_TRACE(name.what);
        TempFolder own;
        ASSERT_NO_FATAL_FAILURE(fillIn(own, name));
        const EntryQueries::GroupRow group = oddGroup();
        const auto names = [this](const EntryQueries::Filter& filter) {
            QStringList listed;
            for (const auto& row : EntryQueries::ReadEntries(db, filter, false)
                                       .value_or(std::vector<EntryQueries::EntryRow>{})) {
                listed << row.cells.At(0);
            }
            return listed;
        };
        const QStringList inGroup{QStringLiteral("In odd"), QStringLiteral("In odd too")};
        EXPECT_EQ(names(EntryQueries::GroupFilter(group)), inGroup) << "choosing the group";

        // Exported: the file is written with the group's entries.
        const QString file = own.file(QStringLiteral("export.txt"));
        const auto exported = exportNames(group, file);
        EXPECT_EQ(exported.outcome, ExportWriter::Outcome::Written);
        EXPECT_EQ(exported.lines, 2);
        EXPECT_EQ(own.read(QStringLiteral("export.txt")),
                  "In odd" + ExportWriter::LineEnd + "In odd too" + ExportWriter::LineEnd);

        // Renamed: its entries move with it, and nothing else changes.
        const auto renamed = GroupQueries::RenameGroup(db, group, QStringLiteral(" Renamed "));
        EXPECT_EQ(renamed.kind, GroupQueries::Outcome::Kind::Done);
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(rows("select GroupName from GroupTable order by rowid"),
                  QStringList({"All Groups", "UnGroup", "Work", "Renamed"}));
        EXPECT_EQ(rows("select Name, GroupName from ListTable where rowid > 2 order by rowid"),
                  QStringList({"In odd|Renamed", "In odd too|Renamed", "Mail|Work"}));
        EXPECT_EQ(rows("select GroupName from ListTable where rowid <= 2 order by rowid"),
                  QStringList({"Work", "Work"}));
        EXPECT_EQ(names(EntryQueries::GroupFilter(QStringLiteral("Renamed"))), inGroup);
    }
}

TEST_F(StoredNamesTest, AGroupWhoseNameWasReplacedByALookalikeIsNeitherRenamedNorExported)
{
    for (const StoredName& name : Names) {
        if (name.lookalike == nullptr) continue;
        SCOPED_TRACE(name.what);
        TempFolder own;
        ASSERT_NO_FATAL_FAILURE(fillIn(own, name));
        const EntryQueries::GroupRow group = oddGroup();
        // Another writer gives the group and its entries a value that the group list tells
        // apart from it (the list keeps bytes, not the class: NULL and '', a BLOB and its text
        // list alike).
        if (QByteArrayView(name.value) == QByteArrayView("NULL") ||
            QByteArrayView(name.value).startsWith("X'")) {
            continue;
        }
        exec(QStringLiteral("update GroupTable set GroupName = %1 where rowid = %2")
                 .arg(QLatin1String(name.lookalike))
                 .arg(group.rowid));
        exec(QStringLiteral("update ListTable set GroupName = %1 where Name like 'In odd%'")
                 .arg(QLatin1String(name.lookalike)));
        ASSERT_TRUE(db.Commit());
        const char* groupNames =
            "select hex(GroupName) from GroupTable union all select hex(GroupName) from ListTable";
        const QStringList before = rows(groupNames);
        const QString file = own.file(QStringLiteral("export.txt"));
        const auto exported = exportNames(group, file);
        EXPECT_EQ(exported.outcome, ExportWriter::Outcome::GroupGone);
        EXPECT_FALSE(QFile::exists(file));
        const auto renamed = GroupQueries::RenameGroup(db, group, QStringLiteral("Renamed"));
        EXPECT_FALSE(db.InTransaction());
        ASSERT_TRUE(db.Commit());
        ASSERT_EQ(renamed.kind, GroupQueries::Outcome::Kind::Refused);
        EXPECT_EQ(renamed.refusal->kind, GroupQueries::Refusal::Kind::Gone);
        EXPECT_EQ(rows(groupNames), before);
    }
}

}  // namespace
