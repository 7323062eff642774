// The save rules on real stores in temporary folders, without windows.
#include <gtest/gtest.h>

#include <QStringList>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/StoredEntry.h"
#include "editing/EntrySaveRules.h"

namespace {

using EntrySaveRules::EntryFields;
using EntrySaveRules::Outcome;

// A password made of what SQL text treats specially: quotes, a backtick, backslashes, the LIKE
// wildcards % and _, a comment mark and a semicolon. Pasted raw into a statement it would fail or
// be stored as something else.
const QString Quotes = QStringLiteral("p'a\"s\\s`%_\\\\'\"--;");

struct Stored {
    QString name;
    QString group;
};

// One save and what must come of it. The rows afterwards are compared as a whole list, so a save
// that touches a neighbouring entry fails the case too.
struct Case {
    const char* what;
    std::vector<Stored> stored;  // ListTable before the save (GroupTable seeded unless empty)
    // A position, not a rowid: rowidOf() turns it into one, so the cases need not know how the
    // database numbers its rows.
    int target;                  // -1: a new entry; else the stored row (0-based) changed
    EntryFields typed;
    Outcome outcome;
    QString message;
    QStringList after;  // "Name|GroupName|Pw" of every row afterwards, in database order
};

const QString Bank = QStringLiteral("Bank");

// A filled-in form. Its texts differ from those store() writes ('u', 'a', 'url', 'c', 'n'), so an
// edit made with it changes those columns as well as the one the case is about.
EntryFields form(const QString& name, const QString& group = QStringLiteral("Work"),
                 const QString& pw = QStringLiteral("pw"))
{
    return {name,
            group,
            QStringLiteral("user"),
            QStringLiteral("acc"),
            pw,
            QStringLiteral("https://example.com"),
            QStringLiteral("comment"),
            QStringLiteral("note"),
            std::nullopt};
}

// The entry as a form loads it.
StoredEntry loadedFrom(Database& store, qint64 rowid)
{
    // A row that cannot be read gives an empty entry, which SaveEdit answers with NoEntryChosen,
    // so a failed load shows as a wrong outcome.
    return StoredEntry::Read(store, rowid).value_or(StoredEntry());
}

// In the expected rows pw0 and pw1 are passwords store() wrote and pw is the one from form(), so
// they tell which row was saved. Names are compared trimmed and with letter case kept, yet stored
// with their padding. An entry that keeps its name is not a duplicate, even beside another that
// matches it.
std::vector<Case> cases()
{
    // Holds an emoji, which takes two UTF-16 units in a QString; a conversion that loses
    // characters on the way to the file or back changes the name.
    const QString uni = QStringLiteral("Zürich 名前 😀");
    return {
        {"blank name",
         {{Bank, "Work"}},
         -1,
         form(QStringLiteral(" \t ")),
         Outcome::BlankName,
         QStringLiteral("Name field cannot be blank"),
         {"Bank|Work|pw0"}},
        {"padded typed name of a stored one",
         {{Bank, "Work"}},
         -1,
         form(QStringLiteral("  Bank  ")),
         Outcome::DuplicateName,
         QStringLiteral("The Name 'Bank' already exists"),
         {"Bank|Work|pw0"}},
        {"name of a padded stored one",
         {{QStringLiteral(" Bank "), "Work"}},
         -1,
         form(Bank),
         Outcome::DuplicateName,
         QStringLiteral("The Name 'Bank' already exists"),
         {" Bank |Work|pw0"}},
        {"Unicode white space counts as padding",
         {{QStringLiteral("\u3000Bank\u00a0"), "Work"}},
         -1,
         form(QStringLiteral("Bank\u2003")),
         Outcome::DuplicateName,
         QStringLiteral("The Name 'Bank' already exists"),
         {"\u3000Bank\u00a0|Work|pw0"}},
        {"a padded new name is stored as typed",
         {{QStringLiteral("Other"), "Work"}},
         -1,
         form(QStringLiteral(" Bank")),
         Outcome::Saved,
         {},
         {"Other|Work|pw0", " Bank|Work|pw"}},
        {"Unicode name",
         {{Bank, "Work"}},
         -1,
         form(uni),
         Outcome::Saved,
         {},
         {"Bank|Work|pw0", uni + "|Work|pw"}},
        {"letter case differs: not a duplicate",
         {{Bank, "Work"}},
         -1,
         form(QStringLiteral("bank")),
         Outcome::Saved,
         {},
         {"Bank|Work|pw0", "bank|Work|pw"}},
        {"first entry of an empty store",
         {},
         -1,
         form(Bank, QString()),
         Outcome::Saved,
         {},
         {"Bank|UnGroup|pw"}},
        {"'All Groups' chosen files under UnGroup",
         {{QStringLiteral("A"), "Work"}},
         -1,
         form(Bank, QStringLiteral("All Groups")),
         Outcome::Saved,
         {},
         {"A|Work|pw0", "Bank|UnGroup|pw"}},
        {"quotes and backslashes in the password",
         {},
         -1,
         form(Bank, QString(), Quotes),
         Outcome::Saved,
         {},
         {"Bank|UnGroup|" + Quotes}},
        {"change only the password",
         {{Bank, "Work"}, {QStringLiteral("B"), "Work"}},
         0,
         form(Bank, "Work", QStringLiteral("new")),
         Outcome::Saved,
         {},
         {"Bank|Work|new", "B|Work|pw1"}},
        {"a trailing blank added keeps the entry",
         {{Bank, "Work"}},
         0,
         form(QStringLiteral("Bank ")),
         Outcome::Saved,
         {},
         {"Bank |Work|pw"}},
        {"' x' beside 'x' saves under its own name",
         {{QStringLiteral("x"), "Work"}, {QStringLiteral(" x"), "Work"}},
         1,
         form(QStringLiteral(" x"), "Work", QStringLiteral("new")),
         Outcome::Saved,
         {},
         {"x|Work|pw0", " x|Work|new"}},
        {"renamed to another's name, padded",
         {{Bank, "Work"}, {QStringLiteral("B"), "Work"}},
         1,
         form(QStringLiteral(" Bank ")),
         Outcome::DuplicateName,
         QStringLiteral("The Name 'Bank' already exists"),
         {"Bank|Work|pw0", "B|Work|pw1"}},
        {"blank rename",
         {{Bank, "Work"}},
         0,
         form(QString()),
         Outcome::BlankName,
         QStringLiteral("Name field cannot be blank"),
         {"Bank|Work|pw0"}},
        {"moved to another group",
         {{Bank, "Work"}},
         0,
         form(Bank, QStringLiteral("Home")),
         Outcome::Saved,
         {},
         {"Bank|Home|pw"}},
        {"of two equal names only the changed row changes",
         {{Bank, "Work"}, {Bank, "Work"}},
         1,
         form(Bank, "Work", QStringLiteral("new")),
         Outcome::Saved,
         {},
         {"Bank|Work|pw0", "Bank|Work|new"}},
        {"edit saved while 'All Groups' is chosen",
         {{Bank, "Work"}},
         0,
         form(Bank, QStringLiteral("All Groups")),
         Outcome::Saved,
         {},
         {"Bank|UnGroup|pw"}},
    };
}

// A real database in a temporary folder, new for each test. The save runs on db while rows() reads
// through a second connection, so a check sees what was committed and not what is merely pending.
class SaveRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(db.Commit());
    }

    // The entries, under the pseudo-groups and the groups Work and Home.
    void store(const std::vector<Stored>& rows)
    {
        // With no rows GroupTable stays empty too, as in a new store, and the save itself has to
        // add the two pseudo-groups.
        if (!rows.empty()) {
            ASSERT_TRUE(EntriesStore::SeedGroups(db));
            for (const char* group : {"Work", "Home"}) {
                ASSERT_TRUE(db.SQLExecute(QStringLiteral("INSERT INTO GroupTable VALUES('1',?)"),
                                          {QString::fromLatin1(group)}));
            }
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            // Row i gets the password pw followed by i, so the second row reads pw1. Inserting in
            // order keeps a row's place in the vector equal to its place by rowid, which rowidOf()
            // counts on.
            ASSERT_TRUE(db.SQLExecute(QStringLiteral("INSERT INTO ListTable VALUES"
                                                     "('2',?,?,'u','a',?,'url','c','n')"),
                                      {rows[i].name, rows[i].group, "pw" + QString::number(i)}));
        }
        ASSERT_TRUE(db.Commit());
    }

    // Read on a connection of its own: what the file holds.
    QStringList rows(const QString& sql =
                         QStringLiteral("SELECT Name, GroupName, Pw FROM ListTable ORDER BY rowid"))
    {
        Database reader(folder.file(EntriesStore::FileName));
        // EXPECT, because googletest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(reader.Connect());
        QStringList out;
        reader.ForEachRow(sql, {}, [&out](const RowView& row) {
            QStringList cells;
            for (int i = 0; i < row.Count(); ++i) cells << row.Text(i);
            out << cells.join(QLatin1Char('|'));
        });
        return out;
    }
    QStringList groups() { return rows(QStringLiteral("SELECT GroupName FROM GroupTable")); }

    // Position 1 skips one row in rowid order and takes the second. A position past the end
    // matches no row and gives -1.
    qint64 rowidOf(int index)
    {
        qint64 id = -1;
        db.ForEachRow(QStringLiteral("SELECT rowid FROM ListTable ORDER BY rowid LIMIT 1 OFFSET ?"),
                      {QString::number(index)}, [&id](const RowView& row) { id = row.Int64(0); });
        return id;
    }

    // Must stay above db: members are built in the order of declaration, and db's path comes from
    // folder. Destruction runs the other way, so the database goes before its folder.
    TempFolder folder;
    Database db{folder.file(EntriesStore::FileName)};
};

TEST_F(SaveRulesTest, EveryCaseOfTheTable)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable")));
        // The groups go as well, because a save adds the pseudo-groups and a case with an empty
        // store must start without them.
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM GroupTable")));
        ASSERT_TRUE(db.Commit());
        store(c.stored);
        // A change loads its entry right before saving, so nobody has altered the row in between
        // and the name and group rules decide alone.
        const EntrySaveRules::Result result =
            c.target < 0 ? EntrySaveRules::SaveNew(db, c.typed)
                         : EntrySaveRules::SaveEdit(db, loadedFrom(db, rowidOf(c.target)), c.typed);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.Message(QStringLiteral("Doc")), c.message);
        EXPECT_FALSE(db.InTransaction()) << "nothing left pending";
        EXPECT_EQ(rows(), c.after);
        if (result.Saved()) {
            // A new entry has the highest rowid and so the last position: with two rows expected
            // that is index 1. A change must report the row it was given.
            EXPECT_EQ(result.rowid,
                      c.target < 0 ? rowidOf(int(c.after.size()) - 1) : rowidOf(c.target));
            // store() has added the pseudo-groups already unless the case starts empty. A count of
            // 1 covers both: the save adds missing ones and no second pair.
            const QStringList seeded = groups();
            EXPECT_EQ(seeded.count(QStringLiteral("All Groups")), 1) << "seeded exactly once";
            EXPECT_EQ(seeded.count(QStringLiteral("UnGroup")), 1) << "seeded exactly once";
        }
    }
}

// Sends awkward texts through an insert, then an update, and reads nine columns back each time.
// Nothing may be trimmed, converted or cut on the way.
TEST_F(SaveRulesTest, EveryFieldIsStoredExactlyAsTyped)
{
    QString note;
    // Runs until the note has at least 102400 UTF-16 units. The number in each line makes a lost,
    // repeated or misplaced piece visible.
    for (int i = 0; note.size() < 100 * 1024; ++i) {
        note += QStringLiteral("line %1 \"quoted\" \\ back 'single' ünï\r\n\t").arg(i);
    }
    // The account 00012 would come back as 12 if it were handled as a number, and the outer blanks
    // would vanish if the trimming used to compare names reached the stored text.
    const EntryFields typed{QStringLiteral(" Name \\ \" ' "),
                            QStringLiteral("Gr'oup"),
                            QStringLiteral("us\"er"),
                            QStringLiteral("00012"),
                            Quotes,
                            QStringLiteral("mailto:a@b"),
                            QStringLiteral("  comment  "),
                            note,
                            std::nullopt};
    // Without this row SaveNew would refuse the group with GroupGone.
    ASSERT_TRUE(
        db.SQLExecute(QStringLiteral("INSERT INTO GroupTable VALUES('1',?)"), {typed.group}));
    ASSERT_TRUE(db.Commit());
    const auto result = EntrySaveRules::SaveNew(db, typed);
    ASSERT_TRUE(result.Saved());
    const QString sql = QStringLiteral(
        "SELECT NuL, Name, GroupName, Username, AccNum, Pw, URL, "
        "Comment, Temp FROM ListTable");
    // The leading 2 is what the save puts into NuL. None of the texts contains the separator, so
    // shifted fields cannot join to the same line.
    const QStringList expected{"2",          typed.name,     typed.group, typed.username,
                               typed.accNum, typed.password, typed.url,   typed.comment,
                               typed.note};
    EXPECT_EQ(rows(sql), QStringList(expected.join(QLatin1Char('|'))));

    EntryFields changed = typed;
    // The change sits at the very end of the long note, where a cut would lose it.
    changed.note += QStringLiteral("more");
    ASSERT_TRUE(EntrySaveRules::SaveEdit(db, loadedFrom(db, result.rowid), changed).Saved());
    QStringList expectedAfter = expected;
    expectedAfter.last() = changed.note;
    EXPECT_EQ(rows(sql), QStringList(expectedAfter.join(QLatin1Char('|'))));
}

// SaveEdit must treat a renamed entry like a deleted one: the row counts as the loaded entry only
// while it still carries the loaded name.
TEST_F(SaveRulesTest, AnEntryDeletedOrRenamedMeanwhileIsNotSaved)
{
    store({{Bank, "Work"}, {QStringLiteral("B"), "Work"}});
    // Looked up before the DELETE, since rowidOf() counts positions: with Bank gone, B would move
    // from index 1 to 0.
    const qint64 bank = rowidOf(0);
    const qint64 b = rowidOf(1);
    const StoredEntry loadedBank = loadedFrom(db, bank);
    const StoredEntry loadedB = loadedFrom(db, b);
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("UPDATE ListTable SET Name='B2' WHERE rowid=?"),
                              {QString::number(b)}));
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable WHERE rowid=?"),
                              {QString::number(bank)}));
    ASSERT_TRUE(db.Commit());
    for (const auto& [loaded, name] :
         {std::pair{&loadedBank, Bank}, std::pair{&loadedB, QStringLiteral("B")}}) {
        const auto result = EntrySaveRules::SaveEdit(db, *loaded, form(QStringLiteral("C")));
        EXPECT_EQ(result.outcome, Outcome::EntryGone);
        // The message quotes the name handed in, here the one the form loaded, and not the typed
        // C.
        EXPECT_EQ(result.Message(QStringLiteral("Doc"), name),
                  QStringLiteral("The Doc '") + name +
                      QStringLiteral("' no longer exists: it was deleted or renamed meanwhile. "
                                     "Nothing was saved."));
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_EQ(rows(), QStringList{"B2|Work|pw1"});
}

// The entry is renamed by another writer after the save checked it and before its update
// ran, so the update changes no row (a trigger steps in at that moment: it renames the row
// and drops the update). The save is not reported as saved, and nothing of it is left
// pending for the next commit. The rollback takes the trigger's rename back too, so the row
// is still there as loaded: the save reports it changed elsewhere, not gone.
TEST_F(SaveRulesTest, ASaveThatChangedNoRowIsNotSavedAndLeavesNothingPending)
{
    store({{Bank, "Work"}, {QStringLiteral("Mail"), "Work"}});
    const StoredEntry loaded = loadedFrom(db, rowidOf(0));
    // RAISE(IGNORE) skips this row's update without an error and keeps what the trigger has
    // already done. The statement therefore succeeds, and its success alone does not prove that
    // the row was written.
    ASSERT_TRUE(db.SQLExecute(
        QStringLiteral("CREATE TRIGGER underneath BEFORE UPDATE ON ListTable "
                       "WHEN old.Name = 'Bank' BEGIN "
                       "UPDATE ListTable SET Name = 'Renamed' WHERE rowid = old.rowid; "
                       "SELECT RAISE(IGNORE); END")));
    ASSERT_TRUE(db.Commit());
    const QStringList before = rows();
    const auto result =
        EntrySaveRules::SaveEdit(db, loaded, form(QStringLiteral("Bank 2"), "Home", "new"));
    EXPECT_EQ(result.outcome, Outcome::ChangedElsewhere);
    ASSERT_TRUE(result.stored.has_value());
    // Bank and not Renamed: this copy of the row was read after the rollback.
    EXPECT_EQ(result.stored->Text(StoredEntry::Name), Bank);
    EXPECT_FALSE(result.Saved());
    EXPECT_FALSE(db.InTransaction()) << "nothing left pending";
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(rows(), QStringList({"Bank|Work|pw0", "Mail|Work|pw1"}));
}

// A failure at each step of both branches: the result says so, the caller's rollback leaves
// the store exactly as it was, and a later commit writes nothing either.
TEST_F(SaveRulesTest, AFailureAtAnyStepLeavesNothingWritten)
{
    // Failures are made in the store itself, by a missing table, an aborting trigger or a lock, so
    // the save runs just as it would in the program.
    struct Failure {
        const char* what;
        bool edit;
        QString setUp;  // SQL run and committed first; empty: the commit itself fails
    };
    // A renamed table fails the first read; a trigger lets the reads pass and fails at the write.
    // Seeding comes into play because GroupTable is empty in these stores.
    const Failure failures[] = {
        {"the duplicate scan", false, "ALTER TABLE ListTable RENAME TO Gone"},
        {"seeding the pseudo-groups", false,
         "CREATE TRIGGER t BEFORE INSERT ON GroupTable BEGIN SELECT RAISE(ABORT,'no groups'); END"},
        {"the insert", false,
         "CREATE TRIGGER t BEFORE INSERT ON ListTable BEGIN SELECT RAISE(ABORT,'no insert'); END"},
        {"the commit of a new entry", false, {}},
        {"the read of the entry", true, "ALTER TABLE ListTable RENAME TO Gone"},
        {"the update", true,
         "CREATE TRIGGER t BEFORE UPDATE ON ListTable BEGIN SELECT RAISE(ABORT,'no update'); END"},
        {"the commit of a change", true, {}},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        // A store of its own, because the triggers and the renamed table would stay behind for the
        // next failure.
        TempFolder own;
        Database store(own.file(EntriesStore::FileName));
        ASSERT_TRUE(store.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(store));
        ASSERT_TRUE(store.SQLExecute(QStringLiteral(
            "INSERT INTO ListTable VALUES('2','Bank','Work','u','a','pw','','','')")));
        ASSERT_TRUE(store.Commit());
        // Compared later only where there is no set-up SQL, as that SQL changes the file itself.
        const QByteArray before = own.read(EntriesStore::FileName);
        // The first row of a new table has rowid 1. It is loaded before the set-up, which may
        // rename the table.
        const StoredEntry loaded = loadedFrom(store, 1);
        if (!f.setUp.isEmpty()) {
            ASSERT_TRUE(store.SQLExecute(f.setUp));
            ASSERT_TRUE(store.Commit());
        }
        // A new entry without a group goes under UnGroup, and the changed one keeps its stored
        // group Work. So neither is refused for an unlisted group before reaching the step that is
        // meant to fail.
        auto save = [&] {
            return f.edit ? EntrySaveRules::SaveEdit(store, loaded, form(QStringLiteral("Changed")))
                          : EntrySaveRules::SaveNew(store, form(QStringLiteral("New"), QString()));
        };
        EntrySaveRules::Result result;
        if (f.setUp.isEmpty()) {
            // A reader in the middle of its read holds the file: the commit cannot take it.
            Database reader(own.file(EntriesStore::FileName));
            ASSERT_TRUE(reader.Connect());
            bool once = false;
            // The save runs inside the callback because the reader's lock lasts as long as its
            // read. The flag keeps it to the first row.
            reader.ForEachRow(QStringLiteral("SELECT Name FROM ListTable"), {},
                              [&](const RowView&) {
                                  if (!std::exchange(once, true)) result = save();
                              });
        } else {
            result = save();
        }
        EXPECT_EQ(result.outcome, Outcome::DatabaseError);
        EXPECT_TRUE(store.Error());
        EXPECT_NE(store.ErrorCode(), 0);
        EXPECT_TRUE(store.Rollback());  // what the error report does
        // Has nothing to write after the rollback; a change that slipped through would reach the
        // file here and be found below.
        EXPECT_TRUE(store.Commit());
        store.Close();
        if (f.setUp.isEmpty()) {
            EXPECT_EQ(own.read(EntriesStore::FileName), before) << "the file is unchanged";
        }
        Database check(own.file(EntriesStore::FileName));
        ASSERT_TRUE(check.Connect());
        const QString table = f.setUp.startsWith(QLatin1String("ALTER")) ? "Gone" : "ListTable";
        QStringList names;
        check.ForEachRow("SELECT Name||'|'||Pw FROM " + table, {},
                         [&names](const RowView& row) { names << row.Text(0); });
        EXPECT_EQ(names, QStringList{"Bank|pw"});
        QStringList groupRows;
        check.ForEachRow(QStringLiteral("SELECT GroupName FROM GroupTable"), {},
                         [&groupRows](const RowView& row) { groupRows << row.Text(0); });
        EXPECT_TRUE(groupRows.isEmpty()) << "no pseudo-group is left behind";
    }
}

// The group a save files the entry under must be one GroupTable holds, or "UnGroup", or, for a
// change, the entry's own group as stored: a form that copied the groups before one was renamed
// or deleted must not file an entry under a group no list shows.
TEST_F(SaveRulesTest, AGroupThatIsGoneIsRefusedTheEntrysOwnGroupIsKept)
{
    // Renaming a group takes its entries along, hence two statements. The loop splits them at the
    // semicolon, so no text in them may contain one.
    const QString rename = QStringLiteral(
        "UPDATE GroupTable SET GroupName='Job' WHERE GroupName='Work';"
        "UPDATE ListTable SET GroupName='Job' WHERE GroupName='Work'");
    const QString removeHome = QStringLiteral("DELETE FROM GroupTable WHERE GroupName='Home'");
    const QString removeUnGroup =
        QStringLiteral("DELETE FROM GroupTable WHERE GroupName='UnGroup'");
    const QString huge(50000, QLatin1Char('g'));
    // The order matters: the form's entry is loaded, the statements in meanwhile run, then the
    // save comes, as when a window's copy of the groups has gone stale.
    struct GroupCase {
        const char* what;
        QString meanwhile;  // statements run and committed after the form was filled
        int target;         // -1: a new entry; 0: Bank (in Work); 1: Old (in Legacy, unlisted)
        QString chosen;
        QString filedUnder;  // the target's group afterwards; empty: refused
    };
    // Old sits in Legacy, which has no row in GroupTable: Old may stay there, but neither a new
    // entry nor Bank may go there. An empty choice and All Groups end in UnGroup, which is
    // accepted even after its row was deleted.
    const GroupCase cases[] = {
        {"new, the group exists", {}, -1, "Work", "Work"},
        {"new, the group was renamed", rename, -1, "Work", {}},
        {"new, the group was deleted", removeHome, -1, "Home", {}},
        {"new, UnGroup without its row", removeUnGroup, -1, "UnGroup", "UnGroup"},
        {"new, no group", {}, -1, "", "UnGroup"},
        {"new, All Groups", {}, -1, "All Groups", "UnGroup"},
        {"new, another entry's unlisted group", {}, -1, "Legacy", {}},
        {"new, a huge name that is gone", {}, -1, huge, {}},
        {"change, another group that exists", {}, 0, "Home", "Home"},
        // Left as loaded, the group is not written: the entry stays in its renamed group.
        {"change, its group was renamed", rename, 0, "Work", "Job"},
        {"change, the group chosen was deleted", removeHome, 0, "Home", {}},
        {"change, its own unlisted group", {}, 1, "Legacy", "Legacy"},
        {"change, another entry's unlisted group", {}, 0, "Legacy", {}},
        {"change, UnGroup", removeUnGroup, 1, "UnGroup", "UnGroup"},
        {"change, no group", {}, 1, "", "UnGroup"},
        {"change, All Groups", {}, 0, "All Groups", "UnGroup"},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable")));
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM GroupTable")));
        ASSERT_TRUE(db.Commit());
        store({{Bank, "Work"}, {QStringLiteral("Old"), "Legacy"}});
        const StoredEntry loaded = c.target < 0 ? StoredEntry() : loadedFrom(db, rowidOf(c.target));
        for (const QString& statement : c.meanwhile.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            ASSERT_TRUE(db.SQLExecute(statement));
        }
        ASSERT_TRUE(db.Commit());
        const QStringList before = rows();
        const QStringList groupsBefore = groups();
        // A change types the stored name again, so the name rules have no say and the group
        // decides.
        const QString name =
            c.target < 0 ? QStringLiteral("New") : QStringList{Bank, "Old"}[c.target];
        const EntryFields typed = form(name, c.chosen, QStringLiteral("typed"));
        const auto result = c.target < 0 ? EntrySaveRules::SaveNew(db, typed)
                                         : EntrySaveRules::SaveEdit(db, loaded, typed);
        EXPECT_FALSE(db.InTransaction()) << "nothing left pending";
        // Whatever comes next commits: a refused save must have left nothing to commit.
        EXPECT_TRUE(db.Commit());
        if (c.filedUnder.isEmpty()) {
            EXPECT_EQ(result.outcome, Outcome::GroupGone);
            EXPECT_EQ(result.group, c.chosen);
            // Home is shown whole; 50000 letters are shown as the first 300 and an ellipsis.
            // result.group keeps the full name.
            const QString shown =
                c.chosen.size() > 300 ? c.chosen.left(300) + QChar(0x2026) : c.chosen;
            EXPECT_EQ(result.Message(QStringLiteral("Doc")),
                      QStringLiteral("The group '") + shown +
                          QStringLiteral("' no longer exists: it was deleted or renamed "
                                         "meanwhile. Choose another group. Nothing was saved."));
            EXPECT_EQ(rows(), before);
            EXPECT_EQ(groups(), groupsBefore);
        } else {
            ASSERT_EQ(result.outcome, Outcome::Saved);
            // before holds two rows, so a new entry is found at index 2, while a changed one stays
            // at its own index.
            const int row = c.target < 0 ? int(before.size()) : c.target;
            EXPECT_EQ(rows().at(row), name + "|" + c.filedUnder + "|typed");
        }
    }
}

// "Edit Doc" with nothing selected loads no entry: its save says so and writes nothing.
TEST_F(SaveRulesTest, AChangeWithNoEntryLoadedIsRefused)
{
    store({{Bank, "Work"}});
    // New is neither blank nor taken and the group exists, so the missing entry is the one reason
    // to refuse.
    const auto result = EntrySaveRules::SaveEdit(db, StoredEntry(), form(QStringLiteral("New")));
    EXPECT_EQ(result.outcome, Outcome::NoEntryChosen);
    EXPECT_EQ(result.Message(QStringLiteral("Doc")),
              QStringLiteral("No Doc is chosen, so nothing was saved."));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(db.Commit());
    EXPECT_EQ(rows(), QStringList{"Bank|Work|pw0"});
}

// Messages quote a value's head only, so a huge name cannot push the words off the box.
TEST_F(SaveRulesTest, MessagesQuoteTheHeadOfAHugeName)
{
    const QString huge(50000, QLatin1Char('n'));
    store({{huge, "Work"}});
    const auto result = EntrySaveRules::SaveNew(db, form(huge));
    ASSERT_EQ(result.outcome, Outcome::DuplicateName);
    EXPECT_EQ(result.Message(QStringLiteral("Doc")), QStringLiteral("The Name '") + huge.left(300) +
                                                         QChar(0x2026) +
                                                         QStringLiteral("' already exists"));
    const StoredEntry loaded = loadedFrom(db, rowidOf(0));
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable")));
    ASSERT_TRUE(db.Commit());
    const auto gone = EntrySaveRules::SaveEdit(db, loaded, form(QStringLiteral("x")));
    ASSERT_EQ(gone.outcome, Outcome::EntryGone);
    EXPECT_EQ(gone.Message(QStringLiteral("Doc"), huge),
              QStringLiteral("The Doc '") + huge.left(300) + QChar(0x2026) +
                  QStringLiteral("' no longer exists: it was deleted or renamed meanwhile. "
                                 "Nothing was saved."));
}

}  // namespace

namespace {

// Each column in turn is changed by another writer after the form loaded the entry: a save
// that changes the same column is refused with the row as stored now, one that changes another
// column writes only that one.
TEST_F(SaveRulesTest, AColumnChangedElsewhereIsNeverOverwrittenOrWrittenBack)
{
    // Two rounds for each column: the form changes the column the other writer changed, then a
    // different one. The name stands apart in both, since a rename makes the entry count as gone.
    for (int column = 0; column < StoredEntry::ColumnCount; ++column) {
        const QString name = StoredEntry::ColumnName(column);
        SCOPED_TRACE(name.toStdString());
        for (const bool same : {true, false}) {
            SCOPED_TRACE(same ? "same column" : "another column");
            ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable")));
            ASSERT_TRUE(db.Commit());
            store({{Bank, "Work"}, {QStringLiteral("Mail"), "Home"}});
            const StoredEntry loaded = loadedFrom(db, rowidOf(0));
            // Home is a listed group, so the value fits the group column too. A column name cannot
            // be bound as a parameter and is put into the text.
            ASSERT_TRUE(db.SQLExecute(
                QStringLiteral("UPDATE ListTable SET %1='Home' WHERE rowid=?").arg(name),
                {QString::number(loaded.rowid())}));
            ASSERT_TRUE(db.Commit());
            const QStringList before = rows(QStringLiteral("SELECT * FROM ListTable"));

            EntryFields typed;
            // Starts from the loaded texts, so the field set below is the one change the save can
            // see.
            for (int c = 0; c < StoredEntry::ColumnCount; ++c) {
                typed.Text(c) = loaded.Text(c);
            }
            // The remainder keeps the index in range: two past the last column wraps round to
            // column 1.
            const int changed = same ? column : (column + 2) % StoredEntry::ColumnCount;
            typed.Text(changed) = QStringLiteral("Work2");
            // The changed column may be the group, and an unlisted group would be refused for that
            // instead.
            ASSERT_TRUE(
                db.SQLExecute(QStringLiteral("INSERT INTO GroupTable VALUES('1','Work2')")));
            ASSERT_TRUE(db.Commit());
            const auto result = EntrySaveRules::SaveEdit(db, loaded, typed);
            EXPECT_FALSE(db.InTransaction());
            EXPECT_TRUE(db.Commit());
            if (same && column != StoredEntry::Name) {
                EXPECT_EQ(result.outcome, Outcome::ChangedElsewhere);
                ASSERT_TRUE(result.stored.has_value());
                EXPECT_EQ(result.stored->Text(column), QStringLiteral("Home"));
                EXPECT_EQ(rows(QStringLiteral("SELECT * FROM ListTable")), before);
                EXPECT_EQ(result.Message(QStringLiteral("Doc")),
                          QStringLiteral("The Doc 'Bank' was changed elsewhere since it was "
                                         "opened here, so nothing was saved. What you changed "
                                         "stays in the fields; the other fields now show what "
                                         "is stored. Save again to store your changes over it."));
            } else if (column == StoredEntry::Name) {
                // The name is the entry's identity: renamed elsewhere, the entry is gone.
                EXPECT_EQ(result.outcome, Outcome::EntryGone);
                EXPECT_EQ(rows(QStringLiteral("SELECT * FROM ListTable")), before);
            } else {
                // Writing the whole loaded row back would put the old text over Home. The reads
                // below show that the typed column is written and the other left.
                ASSERT_EQ(result.outcome, Outcome::Saved);
                EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM ListTable WHERE rowid=%2")
                                   .arg(name)
                                   .arg(loaded.rowid())),
                          QStringList{"Home"})
                    << "the other writer's value stays";
                EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM ListTable WHERE rowid=%2")
                                   .arg(StoredEntry::ColumnName(changed))
                                   .arg(loaded.rowid())),
                          QStringList{"Work2"});
            }
            ASSERT_TRUE(
                db.SQLExecute(QStringLiteral("DELETE FROM GroupTable WHERE GroupName='Work2'")));
            ASSERT_TRUE(db.Commit());
        }
    }
}

// A form whose texts are those it loaded changes nothing: no write, no commit, no rule asked
// (the entry here has no name and another entry's name would be taken).
TEST_F(SaveRulesTest, AFormAsLoadedWritesNothingAndAsksNoRule)
{
    // Would break both the name rule and the group rule if they were asked.
    store({{QString(), "Gone group"}});
    const StoredEntry loaded = loadedFrom(db, rowidOf(0));
    // With the row gone a lookup would end in EntryGone, so Saved shows that the texts are
    // compared first.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable")));
    ASSERT_TRUE(db.Commit());
    EntryFields typed;
    for (int c = 0; c < StoredEntry::ColumnCount; ++c) {
        typed.Text(c) = loaded.Text(c);
    }
    const auto result = EntrySaveRules::SaveEdit(db, loaded, typed);
    EXPECT_EQ(result.outcome, Outcome::Saved);
    // Tells this apart from a save that changed something, as the outcome is Saved either way.
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(db.InTransaction());
}

}  // namespace
