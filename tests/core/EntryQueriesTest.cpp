/*
 * Runs the entry and group queries against a real database file and checks which rows come back
 * and which disappear. Each fixture test gets its own store, built by SetUp in a temporary folder.
 * The usual path is a read that yields rowids and stored names, a deletion that takes these back
 * as proof of what was listed, a commit, and a second read that shows what is left. Tests address
 * rows by position, so the order of the inserts in SetUp is part of their expectations. The last
 * two tests need no store and check plain text results.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/EntryQueries.h"
#include "core/StoredEntry.h"

using EntryQueries::Deletion;
using EntryQueries::Filter;

namespace {

// A store with groups and entries whose names and values are awkward on purpose.
class EntryQueriesTest : public ::testing::Test {
protected:
    // A fatal failure here or in add() keeps googletest from running the test body, so the tests
    // can rely on the complete store.
    void SetUp() override
    {
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(EntriesStore::SeedGroups(db));
        // These follow the two seeded groups, so the list reads All Groups, UnGroup, Bob's,
        // 100%_off, Work. The group deletion test picks 100%_off by its index 3.
        for (const QString& group :
             {QStringLiteral("Bob's"), QStringLiteral("100%_off"), QStringLiteral("Work")}) {
            ASSERT_TRUE(
                db.SQLExecute(QStringLiteral("insert into GroupTable values('1', ?)"), {group}));
        }
        // Positions matter: rows 0 and 4 are the two Banks, told apart only by rowid and password,
        // and row 5 is the entry with the empty password and the huge note.
        add(QStringLiteral("Bank"), QStringLiteral("Work"), QStringLiteral("s3cr3t"));
        add(QStringLiteral("O'Brien"), QStringLiteral("Bob's"), QStringLiteral("it's"));
        add(QStringLiteral("50% off"), QStringLiteral("100%_off"), QStringLiteral("a_b"));
        add(QStringLiteral(" lead"), QStringLiteral("UnGroup"), QStringLiteral("back\\slash"));
        add(QStringLiteral("Bank"), QStringLiteral("Work"), QStringLiteral("second bank"));
        add(QStringLiteral("Huge"), QStringLiteral("UnGroup"), QString(), hugeNote);
        ASSERT_TRUE(db.Commit());
    }

    // Name, group, password and note are bound as parameters, so apostrophes, wildcards and
    // backslashes reach the table unchanged. The comment column is derived from the name, "comment
    // Bank" for Bank.
    void add(const QString& name, const QString& group, const QString& pw, const QString& note = {})
    {
        ASSERT_TRUE(db.SQLExecute(
            QStringLiteral("insert into ListTable values('2',?,?,'user','acc',?,'https://x',?,?)"),
            {name, group, pw, QStringLiteral("comment ") + name, note}));
    }

    // Returns cell 0 of each row the filter lists, in the order read. A failed read is recorded as
    // a test failure and then treated as an empty list, so the caller goes on to its own
    // comparison.
    QStringList names(const Filter& filter)
    {
        const auto rows = EntryQueries::ReadEntries(db, filter, false);
        EXPECT_TRUE(rows.has_value());
        QStringList result;
        for (const auto& row : rows.value_or(std::vector<EntryQueries::EntryRow>{})) {
            result << row.cells.At(0);
        }
        return result;
    }

    // Must stay above db: db's initializer asks it for the path, and members are destroyed in
    // reverse order, so the database goes before its folder.
    TempFolder folder;
    Database db{folder.file(QStringLiteral("mydata.pwd"))};
    // 102400 characters: longer than the 60 KB searches below and shorter than the 150 KB one.
    const QString hugeNote = QString(100 * 1024, QLatin1Char('n'));
};

// Each case pairs a filter with the exact names it must list, duplicates and order included, so
// both a missing and a surplus row fail.
TEST_F(EntryQueriesTest, FiltersListExactlyTheirEntriesInDatabaseOrder)
{
    const QStringList all = {QStringLiteral("Bank"),    QStringLiteral("O'Brien"),
                             QStringLiteral("50% off"), QStringLiteral(" lead"),
                             QStringLiteral("Bank"),    QStringLiteral("Huge")};
    // The number in a search filter is the cell searched: 0 name, 1 group, 4 password, 7 note. The
    // literal cases are chosen so that a wildcard reading would list more: "_" as a wildcard
    // matches any password of at least one character, but only "a_b" contains the character
    // itself. "work" finds the group Work because ASCII case is folded.
    const struct {
        const char* label;
        Filter filter;
        QStringList expected;
    } cases[] = {
        {"every entry", {}, all},
        {"All Groups lists every entry", EntryQueries::GroupFilter(QStringLiteral("All Groups")),
         all},
        {"group with apostrophe",
         EntryQueries::GroupFilter(QStringLiteral("Bob's")),
         {QStringLiteral("O'Brien")}},
        {"group with wildcards",
         EntryQueries::GroupFilter(QStringLiteral("100%_off")),
         {QStringLiteral("50% off")}},
        {"UnGroup",
         EntryQueries::GroupFilter(QStringLiteral("UnGroup")),
         {QStringLiteral(" lead"), QStringLiteral("Huge")}},
        {"group without entries", EntryQueries::GroupFilter(QStringLiteral("Nobody")), {}},
        {"search name",
         {Filter::Kind::Search, QStringLiteral("an"), 0},
         {QStringLiteral("Bank"), QStringLiteral("Bank")}},
        {"search is literal: %",
         {Filter::Kind::Search, QStringLiteral("%"), 0},
         {QStringLiteral("50% off")}},
        {"search is literal: _",
         {Filter::Kind::Search, QStringLiteral("_"), 4},
         {QStringLiteral("50% off")}},
        {"search is literal: backslash",
         {Filter::Kind::Search, QStringLiteral("\\"), 4},
         {QStringLiteral(" lead")}},
        {"search apostrophe in passwords",
         {Filter::Kind::Search, QStringLiteral("'"), 4},
         {QStringLiteral("O'Brien")}},
        {"search leading blank",
         {Filter::Kind::Search, QStringLiteral(" l"), 0},
         {QStringLiteral(" lead")}},
        {"search in group column",
         {Filter::Kind::Search, QStringLiteral("work"), 1},
         {QStringLiteral("Bank"), QStringLiteral("Bank")}},
        {"search inside a 100 KB note",
         {Filter::Kind::Search, QStringLiteral("nnnn"), 7},
         {QStringLiteral("Huge")}},
        // Texts past the engine's LIKE pattern limit (a pasted page) still search, literally.
        {"60 KB search inside the note",
         {Filter::Kind::Search, QString(60 * 1024, QLatin1Char('n')), 7},
         {QStringLiteral("Huge")}},
        {"60 KB search folds ASCII case as LIKE does",
         {Filter::Kind::Search, QString(60 * 1024, QLatin1Char('N')), 7},
         {QStringLiteral("Huge")}},
        {"60 KB search of wildcards matches them literally",
         {Filter::Kind::Search, QString(60 * 1024, QLatin1Char('%')), 7},
         {}},
        {"search longer than every value lists none",
         {Filter::Kind::Search, QString(150 * 1024, QLatin1Char('n')), 7},
         {}},
        {"long search in the name column lists none",
         {Filter::Kind::Search, QString(60 * 1024, QLatin1Char('a')), 0},
         {}},
        {"the placeholder lists everything",
         {Filter::Kind::Search, QStringLiteral("Search..."), 3},
         all},
        {"empty search lists everything", {Filter::Kind::Search, QString(), 0}, all},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.filter), c.expected) << c.label;
}

// The password cell is the only one expected to depend on the last argument of ReadEntries. The
// mask has a fixed six characters, so it shows neither the length of a password nor that it is
// empty.
TEST_F(EntryQueriesTest, RowsCarryTheirRowidAndEightCellsWithThePasswordMaskedUnlessShown)
{
    const auto masked = EntryQueries::ReadEntries(db, {}, false);
    const auto shown = EntryQueries::ReadEntries(db, {}, true);
    ASSERT_TRUE(masked && shown);
    ASSERT_EQ(masked->size(), 6u);
    EXPECT_EQ(
        (*masked)[0].cells.ToList(),
        QStringList({QStringLiteral("Bank"), QStringLiteral("Work"), QStringLiteral("user"),
                     QStringLiteral("acc"), QStringLiteral("******"), QStringLiteral("https://x"),
                     QStringLiteral("comment Bank"), QString()}));
    EXPECT_EQ((*masked)[5].cells.At(4), QStringLiteral("******"))
        << "empty passwords are masked too";
    EXPECT_EQ((*shown)[0].cells.At(4), QStringLiteral("s3cr3t"));
    // The long note must come back whole, not cut to a display length.
    EXPECT_EQ((*shown)[5].cells.At(7).size(), 100 * 1024);
    EXPECT_NE((*masked)[0].rowid, (*masked)[4].rowid) << "same name, two rows";

    // Row 4 is the second Bank, so reading by its rowid must give that row's password and not the
    // first Bank's "s3cr3t".
    const auto second = StoredEntry::Read(db, (*masked)[4].rowid);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Text(StoredEntry::Password), QStringLiteral("second bank"));
    // A rowid without a row is a successful read of nothing: the optional has a value, but the
    // entry is not loaded. A failed read gives an empty optional instead.
    const auto gone = StoredEntry::Read(db, 999);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->Loaded());
}

// Both Banks match the name passed along, so only the rowid can decide which goes. The first one's
// password proves that the right row stayed.
TEST_F(EntryQueriesTest, DeletingAnEntryRemovesThatRowOnly)
{
    const auto rows = EntryQueries::ReadEntries(db, {}, false);
    ASSERT_EQ(EntryQueries::DeleteEntry(db, (*rows)[4].rowid, StoredValue::Utf8Text("Bank")),
              Deletion::Done);
    ASSERT_TRUE(db.Commit());
    const auto left = EntryQueries::ReadEntries(db, {}, true);
    ASSERT_EQ(left->size(), 5u);
    EXPECT_EQ((*left)[0].cells.At(4), QStringLiteral("s3cr3t")) << "the other Bank stays";
}

// A deletion needs both the rowid and the name as listed to match the stored row; otherwise it
// reports Gone and removes nothing. This guards against a list that is out of date.
TEST_F(EntryQueriesTest, ADeletionActsOnlyOnARowThatStillHoldsTheListedName)
{
    // Names the list shows as read: NULL as empty, damaged UTF-8 as its bytes.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral(
        "insert into ListTable(Name, GroupName) values(NULL, 'Work'), (CAST(X'FF41' AS TEXT), "
        "'Work'), ('', 'Work')")));
    ASSERT_TRUE(db.Commit());
    // Gives the first matching row's rowid, or -1 when the query fails or finds none; the check
    // for a positive rowid in the loop below catches that.
    const auto rowidOf = [this](const QString& where) {
        auto rs = db.SQLSelect(QStringLiteral("select rowid from ListTable where ") + where);
        return rs && !rs->Eof() ? rs->Field(QStringLiteral("rowid")).toLongLong() : -1;
    };
    const qint64 bank = rowidOf(QStringLiteral("Pw = 's3cr3t'"));
    // The name as the list row carries it.
    const auto listed = [this](qint64 rowid) {
        const auto rows = EntryQueries::ReadEntries(db, {}, false);
        for (const auto& row : rows.value_or(std::vector<EntryQueries::EntryRow>{})) {
            if (row.rowid == rowid) {
                // Uses the raw bytes, since damaged UTF-8 would not survive a conversion to text.
                // The extra cell is needed because a NULL name and an empty one look the same in
                // cell 0.
                return EntryQueries::StoredName(row.cells.Bytes(0),
                                                row.cells.Bytes(EntryQueries::StoredNameCell));
            }
        }
        // No row holds this name, so a failed lookup makes the deletion report Gone where the case
        // expects Done.
        return StoredValue::Utf8Text("no such row");
    };
    const qint64 null = rowidOf(QStringLiteral("Name IS NULL"));
    const qint64 damaged = rowidOf(QStringLiteral("Name = CAST(X'FF41' AS TEXT)"));
    // Finds only the empty name: in SQL a comparison of NULL with '' is not true.
    const qint64 empty = rowidOf(QStringLiteral("Name = ''"));
    // All listed names are read while this table is built, before anything is deleted. The order
    // of the cases matters too: the row of bank must survive the first two, goes in the third and
    // is missing in the fourth. Likewise the NULL row must survive being listed as empty text
    // before its true name deletes it.
    const struct {
        const char* label;
        qint64 rowid;
        StoredValue listed;
        Deletion outcome;
    } cases[] = {
        {"another name now at that rowid", bank, StoredValue::Utf8Text("O'Brien"), Deletion::Gone},
        {"no row at that rowid", 999, StoredValue::Utf8Text("Bank"), Deletion::Gone},
        {"the listed row", bank, listed(bank), Deletion::Done},
        {"deleted already", bank, StoredValue::Utf8Text("Bank"), Deletion::Gone},
        {"NULL name listed as empty text", null, StoredValue::Utf8Text(""), Deletion::Gone},
        {"NULL name", null, listed(null), Deletion::Done},
        {"damaged UTF-8 name", damaged, listed(damaged), Deletion::Done},
        {"empty name", empty, listed(empty), Deletion::Done},
    };
    // Starts at 9, the six entries of SetUp and the three added here. Four cases end in Done, so 5
    // remain.
    qsizetype left = names({}).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_GT(c.rowid, 0);
        EXPECT_EQ(EntryQueries::DeleteEntry(db, c.rowid, c.listed), c.outcome);
        ASSERT_TRUE(db.Commit());
        if (c.outcome == Deletion::Done) --left;
        EXPECT_EQ(names({}).size(), left);
    }
    EXPECT_EQ(names({}).count(QStringLiteral("Bank")), 1);
}

// Groups whose names are not valid text must still match their entries: NULL with NULL, which a
// plain SQL "=" never does, and damaged bytes with the same bytes.
TEST_F(EntryQueriesTest, GroupsWithNullOrDamagedNamesAreDeletedWithTheirEntries)
{
    ASSERT_TRUE(db.SQLExecute(
        QStringLiteral("insert into GroupTable values(1, NULL), (1, CAST(X'C328' AS TEXT))")));
    ASSERT_TRUE(db.SQLExecute(
        QStringLiteral("insert into ListTable(Name, GroupName) values('in null', NULL), "
                       "('in damaged', CAST(X'C328' AS TEXT)), ('elsewhere', 'Work')")));
    ASSERT_TRUE(db.Commit());
    // The empty array stands for the NULL name, whose bytes compare equal to it; "\xc3(" is the
    // same two bytes as X'C328'.
    for (const QByteArray& listed : {QByteArray(), QByteArray("\xc3(")}) {
        SCOPED_TRACE(listed.toHex().toStdString());
        const auto groups = EntryQueries::ReadGroupRows(db);
        ASSERT_TRUE(groups);
        const auto group = std::find_if(groups->begin(), groups->end(),
                                        [&](const auto& g) { return g.name.bytes() == listed; });
        ASSERT_NE(group, groups->end());
        const auto inGroup = EntryQueries::EntryNamesInGroup(db, group->rowid);
        ASSERT_TRUE(inGroup);
        EXPECT_EQ(inGroup->size(), 1) << "the confirmation names the entry that will go";
        EXPECT_EQ(EntryQueries::DeleteGroup(db, *group), Deletion::Done);
        ASSERT_TRUE(db.Commit());
        EXPECT_FALSE(names({}).contains(inGroup->first()));
        // groups still holds the list read before the deletion, so exactly one row must be missing
        // from the new one.
        EXPECT_EQ(EntryQueries::ReadGroupRows(db)->size(), groups->size() - 1);
    }
    EXPECT_TRUE(names({}).contains(QStringLiteral("elsewhere")));

    // A group row that has gone, or that holds another name now, deletes nothing.
    const auto groups = EntryQueries::ReadGroupRows(db);
    // The two odd groups are gone by now, which makes Work the last row again.
    const qint64 work = groups->back().rowid;
    // The rowid is right but the name belongs to another existing group. Neither Work nor Bob's
    // may go on such a mismatch.
    EXPECT_EQ(EntryQueries::DeleteGroup(db, {work, StoredValue::Utf8Text("Bob's")}),
              Deletion::Gone);
    EXPECT_EQ(EntryQueries::DeleteGroup(db, {999, StoredValue::Utf8Text("Work")}), Deletion::Gone);
    ASSERT_TRUE(db.Rollback());
    EXPECT_TRUE(names({}).contains(QStringLiteral("elsewhere")));
    EXPECT_EQ(EntryQueries::ReadGroupRows(db)->size(), groups->size());
}

// The name of this group contains both wildcards and must be matched literally when its entries
// are deleted. Of six entries only "50% off" belongs to it, so five remain.
TEST_F(EntryQueriesTest, DeletingAGroupRemovesExactlyItsEntriesAndItsRow)
{
    const auto groups = EntryQueries::ReadGroupRows(db);
    ASSERT_EQ((*groups)[3].name.bytes(), QByteArray("100%_off"));
    ASSERT_EQ(EntryQueries::DeleteGroup(db, (*groups)[3]), Deletion::Done);
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(*EntryQueries::ReadGroups(db),
              QStringList({QStringLiteral("All Groups"), QStringLiteral("UnGroup"),
                           QStringLiteral("Bob's"), QStringLiteral("Work")}));
    EXPECT_EQ(names({}).size(), 5);
    EXPECT_FALSE(names({}).contains(QStringLiteral("50% off")));
}

TEST_F(EntryQueriesTest, FailedReadsReturnNothingAndSetTheError)
{
    // Only the entry table is dropped, so the group table can still be read and the failure comes
    // from the entries.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("drop table ListTable")));
    EXPECT_FALSE(EntryQueries::ReadEntries(db, {}, false));
    EXPECT_TRUE(db.Error());
    EXPECT_FALSE(StoredEntry::Read(db, 1));
    EXPECT_FALSE(EntryQueries::EntryNamesInGroup(db, 1));
    // Failed must stay distinct from Gone: an error says nothing about whether the row is still
    // there.
    EXPECT_EQ(EntryQueries::DeleteGroup(db, {1, StoredValue::Utf8Text("Work")}), Deletion::Failed);
}

// Up to 14 names are listed in full. At 15 the text shows the first name and counts the others, 15
// - 1 = 14. With no entries it names just the group. Blanks and line breaks are compared exactly.
TEST(GroupDeletionText, NamesTheEntriesThatWillGo)
{
    const auto namesOf = [](int count) {
        QStringList names;
        for (int i = 1; i <= count; ++i) names << QStringLiteral("E%1").arg(i);
        return names;
    };
    const struct {
        int count;
        QString expected;
    } cases[] = {
        {0, QStringLiteral("\n\n'Work' Group")},
        {1, QStringLiteral("\nE1\n(All Docs in  'Work' Group )")},
        {3, QStringLiteral("\nE1\nE2\nE3\n(All Docs in  'Work' Group )")},
        {14, QStringLiteral("\n") + namesOf(14).join(QLatin1Char('\n')) +
                 QStringLiteral("\n(All Docs in  'Work' Group )")},
        {15, QStringLiteral("\n\nE1\nAnd ... 14 Docs more\n\n(All Docs in  'Work' Group )")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EntryQueries::GroupDeletionText(QStringLiteral("Work"), namesOf(c.count)),
                  c.expected)
            << c.count;
    }
}

// The pattern is wrapped in "%" so that it matches anywhere in the value. Inside it "%", "_" and
// the backslash each get a backslash in front, while the apostrophe passes unchanged. An empty
// text gives "%%", which matches every text.
TEST(LikePattern, EscapesWildcardsAndTheEscapeCharacter)
{
    EXPECT_EQ(EntryQueries::LikePattern(QStringLiteral("a%b_c\\d'e")),
              QStringLiteral("%a\\%b\\_c\\\\d'e%"));
    EXPECT_EQ(EntryQueries::LikePattern(QString()), QStringLiteral("%%"));
    EXPECT_EQ(EntryQueries::SearchColumn(7), QStringLiteral("Temp"));
    // Column 7 is the last one; an index past it gives an empty name.
    EXPECT_EQ(EntryQueries::SearchColumn(8), QString());
}

}  // namespace
