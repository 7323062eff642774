/*
 * Checks how group names are validated, created and renamed, first as plain rules on a list in
 * memory and then against a real store. The rule tests pass typed text and existing groups to the
 * checks and compare the kind of refusal and its message. The store tests call CreateGroups and
 * RenameGroup, which must end in one of three ways: everything committed, refused with nothing
 * written, or failed with nothing left after a rollback. To prove the last, the fixture makes one
 * step at a time fail and compares the store with the snapshot in before, which a test must renew
 * after changing the store itself.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ReadLock.h"
#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/GroupQueries.h"

namespace {

using GroupQueries::GroupRow;
using GroupQueries::Outcome;
using Kind = GroupQueries::Refusal::Kind;

// The flag true marks the two pseudo-groups. The last name is stored with blanks around it on
// purpose, to show that stored names are compared trimmed. The order counts as well, since it
// decides which clash is reported.
const std::vector<GroupRow> Listed{{1, QStringLiteral("All Groups"), true},
                                   {2, QStringLiteral("UnGroup"), true},
                                   {3, QStringLiteral("Work")},
                                   {4, QStringLiteral("Home")},
                                   {5, QStringLiteral(" Spaced ")}};

// Builds the expected message. The name is passed as it should be shown, so trimmed even where the
// stored one has blanks.
QString exists(const char* name)
{
    return QStringLiteral("The group name '%1' already exists").arg(QLatin1String(name));
}

// Input is split at commas, trimmed, and empty parts are dropped, so " , ,," counts as blank. The
// comparison is case-sensitive: "work" is allowed beside Work. For repeats, the name whose second
// occurrence comes first is reported: in "A,B,B,A" that is B, at the third place, before the
// second A at the fourth.
TEST(GroupRules, NewNames)
{
    const struct {
        const char* typed;
        std::vector<GroupRow> existing;
        std::optional<Kind> refusal;
        QString message;
    } cases[] = {
        {"Bank", Listed, std::nullopt, {}},
        {" Bank ,  Internet ,, Web ,", Listed, std::nullopt, {}},
        {"work", Listed, std::nullopt, {}},
        {"", Listed, Kind::Blank, QStringLiteral("Group name field cannot be blank")},
        {"   ", Listed, Kind::Blank, QStringLiteral("Group name field cannot be blank")},
        {" , ,,", Listed, Kind::Blank, QStringLiteral("Group name field cannot be blank")},
        {"A, B , A", Listed, Kind::Repeated, exists("A")},
        {"A,B,B,A", Listed, Kind::Repeated, exists("B")},
        // The name matching the topmost stored group is named, whatever the typed order.
        {"Home, Work", Listed, Kind::Exists, exists("Work")},
        {"Spaced", Listed, Kind::Exists, exists("Spaced")},
        {"New, All Groups", Listed, Kind::Exists, exists("All Groups")},
        {" UnGroup ", Listed, Kind::Exists, exists("UnGroup")},
        // Reserved before the first group has seeded the pseudo-groups.
        {"UnGroup", {}, Kind::Exists, exists("UnGroup")},
        {"All Groups", {}, Kind::Exists, exists("All Groups")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto refusal = GroupQueries::CheckNewNames(
            GroupQueries::SplitNames(QString::fromUtf8(c.typed)), c.existing);
        // Must be fatal: the lines below dereference both optionals.
        ASSERT_EQ(refusal.has_value(), c.refusal.has_value());
        if (!refusal) continue;
        EXPECT_EQ(refusal->kind, *c.refusal);
        EXPECT_EQ(refusal->message, c.message);
    }
    EXPECT_EQ(
        GroupQueries::SplitNames(QStringLiteral(" Bank ,  Internet ,, Web ,")),
        QStringList({QStringLiteral("Bank"), QStringLiteral("Internet"), QStringLiteral("Web")}));
}

// A rename follows the same trimming and case rules, but the group's own row is left out of the
// duplicate check. That is why Work may stay "Work", and " Spaced " may become "Spaced", while
// Work may not take the name "Spaced ".
TEST(GroupRules, Renames)
{
    const GroupRow work = Listed[2];
    const QString empty = QStringLiteral("Sorry 'Group Name' cannot be empty!");
    const struct {
        GroupRow group;
        const char* typed;
        std::optional<Kind> refusal;
        QString message;
    } cases[] = {
        {work, "Office", std::nullopt, {}},
        {work, " Office ", std::nullopt, {}},
        {work, "Work", std::nullopt, {}},
        {work, "WORK", std::nullopt, {}},
        {work, "", Kind::Blank, empty},
        {work, "   ", Kind::Blank, empty},
        {work, "Home", Kind::Exists, exists("Home")},
        {work, "Spaced ", Kind::Exists, exists("Spaced")},
        {work, "All Groups", Kind::Exists, exists("All Groups")},
        {work, "UnGroup", Kind::Exists, exists("UnGroup")},
        // A pseudo-group is refused before its field is looked at.
        {Listed[0], "", Kind::Unchangeable,
         QStringLiteral("Sorry 'All Groups' name could not be edited!")},
        {Listed[1], "Other", Kind::Unchangeable,
         QStringLiteral("Sorry 'UnGroup' name could not be edited!")},
        // A group renamed to itself, stored with blanks, keeps its place.
        {Listed[4], "Spaced", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group.name.toStdString() + " -> " + c.typed);
        const auto refusal = GroupQueries::CheckRename(c.group, QString::fromUtf8(c.typed), Listed);
        ASSERT_EQ(refusal.has_value(), c.refusal.has_value());
        if (!refusal) continue;
        EXPECT_EQ(refusal->kind, *c.refusal);
        EXPECT_EQ(refusal->message, c.message);
    }
}

// A store with the two pseudo-groups, Work and Home, and entries in Work, Home and UnGroup.
class GroupStoreTest : public ::testing::Test {
protected:
    // Everything is committed before the snapshot is taken, so a later rollback returns to exactly
    // this state.
    void SetUp() override
    {
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(EntriesStore::SeedGroups(db));
        for (const char* group : {"Work", "Home"}) {
            ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into GroupTable values(1, ?)"),
                                      {QString::fromLatin1(group)}));
        }
        for (const auto& [name, group] :
             {std::pair{"Bank", "Work"}, std::pair{"Roof", "Home"}, std::pair{"Mail", "Work"},
              std::pair{"Loose", "UnGroup"}}) {
            ASSERT_TRUE(db.SQLExecute(
                QStringLiteral("insert into ListTable(NuL, Name, GroupName) values(2, ?, ?)"),
                {QString::fromLatin1(name), QString::fromLatin1(group)}));
        }
        ASSERT_TRUE(db.Commit());
        before = snapshot();
    }

    // Runs a query and returns one string per row, its fields joined with "|", as in "Bank|Work".
    // A failed query is recorded and gives an empty list, since the loop condition also guards
    // against a null result.
    QStringList column(const QString& sql)
    {
        QStringList values;
        auto rs = db.SQLSelect(sql);
        EXPECT_NE(rs, nullptr);
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            QStringList row;
            for (const QString& c : rs->columns()) row << rs->Field(c);
            values << row.join(QLatin1Char('|'));
        }
        return values;
    }
    QStringList groups()
    {
        // Ordering by rowid makes the position of a group visible, so a rename done as delete and
        // insert would show up as a changed order.
        return column(QStringLiteral("select GroupName from GroupTable order by rowid"));
    }
    QStringList entries()
    {
        return column(QStringLiteral("select Name, GroupName from ListTable order by rowid"));
    }
    QStringList snapshot() { return groups() + entries(); }

    // What the window does with a failed write: the report rolls back. Then a later commit
    // (of some other change) must find nothing of the attempt pending.
    void settleAfterFailure()
    {
        // The error must still be set after the attempt has returned, because the report to the
        // user is made from it.
        EXPECT_TRUE(db.Error());
        ASSERT_TRUE(db.Rollback());
        ASSERT_TRUE(db.Commit());
    }

    // A trigger that refuses one write, or another connection's read that holds off the commit.
    struct Failure {
        const char* step;
        const char* trigger;  // nullptr: the commit fails
    };

    // Runs the attempt once under each failure: it must fail, and after the rollback and a
    // later commit the store must be as it was.
    template <size_t N>
    void expectEachFailureLeavesNothing(const Failure (&failures)[N],
                                        const std::function<Outcome()>& attempt)
    {
        // Each round has to leave the store as it found it, since the next one starts from the
        // same snapshot.
        for (const Failure& f : failures) {
            SCOPED_TRACE(f.step);
            if (f.trigger != nullptr) {
                // The trigger text fills %1, for example "before update on GroupTable". In SQLite
                // raise(abort) undoes only the statement that failed; what the attempt wrote in
                // earlier statements stays pending, and that is what the rollback must clear.
                ASSERT_TRUE(db.SQLExecute(QStringLiteral("create trigger refuse %1 begin "
                                                         "select raise(abort, 'refused'); end")
                                              .arg(QLatin1String(f.trigger))));
                // Without this commit the rollback after the attempt would remove the trigger as
                // well, and dropping it below would fail.
                ASSERT_TRUE(db.Commit());
            }
            {
                // Lives in this inner block so that the other connection lets go before
                // settleAfterFailure; its commit should not meet the same lock.
                std::optional<ReadLock> reader;
                if (f.trigger == nullptr) {
                    ASSERT_TRUE(reader.emplace(db.DatabaseFile()).held());
                }
                EXPECT_EQ(attempt().kind, Outcome::Kind::WriteFailed);
                if (f.trigger != nullptr) {
                    // Shows that the attempt failed because of the trigger and not for some other
                    // reason, and that the message is kept.
                    EXPECT_TRUE(db.ErrorMessage().contains(QStringLiteral("refused")));
                }
            }
            settleAfterFailure();
            EXPECT_EQ(snapshot(), before);
            if (f.trigger != nullptr) {
                // The trigger's name is fixed, so it must go before the next round creates
                // another.
                ASSERT_TRUE(db.SQLExecute(QStringLiteral("drop trigger refuse")));
                ASSERT_TRUE(db.Commit());
            }
        }
    }

    // The group as the group list holds it.
    EntryQueries::GroupRow chosen(const char* name)
    {
        // Reads the rows anew and compares the raw name bytes. The row carries the rowid and the
        // stored name, the two things a rename checks before it acts. If no row has the name, the
        // result is a default row.
        const auto rows = EntryQueries::ReadGroupRows(db);
        EXPECT_TRUE(rows.has_value());
        for (const auto& row : rows.value_or(std::vector<EntryQueries::GroupRow>{})) {
            if (row.name.bytes() == name) return row;
        }
        return {};
    }

    // Declared before db, which takes its path from it and must be destroyed first.
    TempFolder folder;
    Database db{folder.file(QStringLiteral("mydata.pwd"))};
    QStringList before;
};

TEST_F(GroupStoreTest, CreatesTheTrimmedNamesInTheOrderTyped)
{
    const Outcome outcome =
        GroupQueries::CreateGroups(db, QStringLiteral(" Bank ,  Internet,, Web ,"));
    EXPECT_EQ(outcome.kind, Outcome::Kind::Done);
    EXPECT_FALSE(db.InTransaction()) << "committed";
    EXPECT_EQ(groups(),
              QStringList({"All Groups", "UnGroup", "Work", "Home", "Bank", "Internet", "Web"}));
    EXPECT_EQ(column(QStringLiteral("select NuG from GroupTable where GroupName='Web'")),
              QStringList({QStringLiteral("1")}));
}

// With an empty group table, creating a group must first write All Groups and UnGroup, in that
// order, so that they stay on top of the list.
TEST_F(GroupStoreTest, TheFirstGroupOfAStoreComesAfterThePseudoGroups)
{
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("delete from GroupTable")));
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(GroupQueries::CreateGroups(db, QStringLiteral("Work")).kind, Outcome::Kind::Done);
    EXPECT_EQ(groups(), QStringList({"All Groups", "UnGroup", "Work"}));
    // A store that has them (at any place) gets no second copy.
    EXPECT_EQ(GroupQueries::CreateGroups(db, QStringLiteral("Home")).kind, Outcome::Kind::Done);
    EXPECT_EQ(groups(), QStringList({"All Groups", "UnGroup", "Work", "Home"}));
}

TEST_F(GroupStoreTest, ARefusedInputWritesNothing)
{
    // One input for each reason: blank, repeated, existing and reserved. "New, Home" also shows
    // that the names are accepted or refused together: New is valid but must not be written.
    for (const char* typed : {"", "A, B, A", "New, Home", "UnGroup"}) {
        SCOPED_TRACE(typed);
        const Outcome outcome = GroupQueries::CreateGroups(db, QString::fromLatin1(typed));
        EXPECT_EQ(outcome.kind, Outcome::Kind::Refused);
        ASSERT_TRUE(outcome.refusal.has_value());
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(GroupStoreTest, AFailureAtAnyStepOfACreateLeavesNothingBehind)
{
    // Emptying the table makes the create write four rows, All Groups, UnGroup, A and B. Each
    // trigger below stops one of them, so the later cases fail with more and more writes already
    // pending.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("delete from GroupTable")));
    ASSERT_TRUE(db.Commit());
    // The store differs from what SetUp left, so the comparison needs a new snapshot.
    before = snapshot();
    const Failure failures[] = {
        {"first pseudo-group", "before insert on GroupTable when new.GroupName='All Groups'"},
        {"second pseudo-group", "before insert on GroupTable when new.GroupName='UnGroup'"},
        {"first name", "before insert on GroupTable when new.GroupName='A'"},
        {"last name", "before insert on GroupTable when new.GroupName='B'"},
        {"commit", nullptr},
    };
    expectEachFailureLeavesNothing(
        failures, [this] { return GroupQueries::CreateGroups(db, QStringLiteral("A, B")); });
}

// A read that fails must not be taken for an empty group list or a missing group; it gets its own
// outcome, apart from Refused and WriteFailed.
TEST_F(GroupStoreTest, AFailedReadIsReportedAsSuch)
{
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("drop table GroupTable")));
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(GroupQueries::CreateGroups(db, QStringLiteral("A")).kind, Outcome::Kind::ReadFailed);
    EXPECT_EQ(
        GroupQueries::RenameGroup(db, {3, StoredValue::Listed("Work")}, QStringLiteral("B")).kind,
        Outcome::Kind::ReadFailed);
    EXPECT_TRUE(db.Error());
}

// Bank and Mail follow their group to the trimmed name Office, while Roof and Loose keep theirs.
// The group stays third in the list.
TEST_F(GroupStoreTest, ARenameMovesTheGroupsEntriesAndKeepsItsPlace)
{
    const Outcome outcome =
        GroupQueries::RenameGroup(db, chosen("Work"), QStringLiteral("  Office "));
    EXPECT_EQ(outcome.kind, Outcome::Kind::Done);
    EXPECT_FALSE(db.InTransaction()) << "committed";
    EXPECT_EQ(groups(), QStringList({"All Groups", "UnGroup", "Office", "Home"}));
    EXPECT_EQ(entries(), QStringList({"Bank|Office", "Roof|Home", "Mail|Office", "Loose|UnGroup"}));
}

TEST_F(GroupStoreTest, ARenameActsOnlyOnTheGroupChosenIfItIsStillThere)
{
    // Taken before the changes below, this plays the part of an outdated list: it keeps the rowid
    // and the old name Work.
    const EntryQueries::GroupRow work = chosen("Work");
    // Renamed meanwhile, then deleted meanwhile: refused, and nothing else is renamed.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("update GroupTable set GroupName='Job' where rowid=?"),
                              {QString::number(work.rowid)}));
    ASSERT_TRUE(db.Commit());
    before = snapshot();
    // The first step is empty because the rename to Job has already been made; there the rowid
    // exists but holds another name. The second step deletes the row. Each time before must match
    // the store just ahead of the attempt.
    const std::function<void()> meanwhile[] = {
        [] {},
        [this, work] {
            ASSERT_TRUE(db.SQLExecute(QStringLiteral("delete from GroupTable where rowid=?"),
                                      {QString::number(work.rowid)}));
            ASSERT_TRUE(db.Commit());
            before = snapshot();
        },
    };
    for (const auto& change : meanwhile) {
        change();
        const Outcome outcome = GroupQueries::RenameGroup(db, work, QStringLiteral("Office"));
        ASSERT_EQ(outcome.kind, Outcome::Kind::Refused);
        EXPECT_EQ(outcome.refusal->kind, Kind::Gone);
        // The message gives the name the user chose, not Job, which the row holds by then.
        EXPECT_EQ(outcome.refusal->message, QStringLiteral("The group 'Work' no longer exists"));
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(GroupStoreTest, AFailureAtAnyStepOfARenameLeavesNothingBehind)
{
    // These follow the writes of a rename: the group row, then its entries Bank and Mail. In the
    // "last entry" case the group row has already been changed when Mail is refused, so the
    // rollback has real work to undo.
    const Failure failures[] = {
        {"group row", "before update on GroupTable"},
        {"first entry", "before update on ListTable when old.Name='Bank'"},
        {"last entry", "before update on ListTable when old.Name='Mail'"},
        {"commit", nullptr},
    };
    // One chosen row serves all four rounds, as each failure must leave the rowid and the name
    // unchanged.
    const EntryQueries::GroupRow work = chosen("Work");
    expectEachFailureLeavesNothing(failures, [this, work] {
        return GroupQueries::RenameGroup(db, work, QStringLiteral("Office"));
    });
}

}  // namespace
