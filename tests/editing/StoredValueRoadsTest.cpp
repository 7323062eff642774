// The save rules and the group writes against stores that hold values as another tool may
// leave them: a UTF-16 text encoding, groups stored as NULL, '' or Latin-1 bytes, and a row or
// group changed by another program between a save's checks and its write.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "StoredValueCases.h"
#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/EntryQueries.h"
#include "core/GroupQueries.h"
#include "core/StoredEntry.h"
#include "editing/EntrySaveRules.h"
#include "editing/EntrySaveSeam.h"

namespace {

using EntrySaveRules::EntryFields;
using EntrySaveRules::Outcome;

// Every ListTable column (and the GroupTable rows) as "typeof|hex", read on a connection of
// its own: what the file holds, in the store's own encoding.
const QString EveryColumn = QStringLiteral(
    "SELECT rowid, typeof(Name)||'|'||hex(Name), typeof(GroupName)||'|'||hex(GroupName), "
    "typeof(Username)||'|'||hex(Username), typeof(AccNum)||'|'||hex(AccNum), "
    "typeof(Pw)||'|'||hex(Pw), typeof(URL)||'|'||hex(URL), "
    "typeof(Comment)||'|'||hex(Comment), typeof(Temp)||'|'||hex(Temp) "
    "FROM ListTable ORDER BY rowid");
const QString EveryGroup = QStringLiteral(
    "SELECT rowid, typeof(GroupName)||'|'||hex(GroupName) FROM GroupTable ORDER BY rowid");

// A store made by another tool: its text encoding chosen before the tables exist; groups Work
// and Home; Bank (in Work) with a NULL, a BLOB, text beyond ASCII and a note with CR LF.
class StoreOfValues : public ::testing::Test {
protected:
    void make(const char* encoding)
    {
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(db.ForEachRow(QStringLiteral("PRAGMA encoding='%1'").arg(encoding), {},
                                  [](const RowView&) {}));
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(EntriesStore::SeedGroups(db));
        ASSERT_TRUE(db.SQLExecute(
            QStringLiteral("INSERT INTO GroupTable VALUES('1','Work'), ('1', 'Home')")));
        ASSERT_TRUE(db.SQLExecute(
            QStringLiteral("INSERT INTO ListTable VALUES('2', 'Bank', 'Work', NULL, X'00FF10', "
                           "?, 'https://bank.example', 'c', ?)"),
            {QStringLiteral("p\u00e4\u20ac\U0001F600"), QStringLiteral("l1\r\nl2")}));
        ASSERT_TRUE(db.SQLExecute(QStringLiteral(
            "INSERT INTO ListTable VALUES('2', 'Mail', 'Home', 'm', 'a', 'pm', '', '', '')")));
        ASSERT_TRUE(db.Commit());
        QString stored;
        ASSERT_TRUE(db.ForEachRow(QStringLiteral("PRAGMA encoding"), {},
                                  [&stored](const RowView& row) { stored = row.Text(0); }));
        ASSERT_EQ(stored, QString::fromLatin1(encoding));
    }

    QStringList read(const QString& sql)
    {
        Database reader(folder.file(EntriesStore::FileName));
        EXPECT_TRUE(reader.Connect());
        QStringList out;
        EXPECT_TRUE(reader.ForEachRow(sql, {}, [&out](const RowView& row) {
            QStringList cells;
            for (int i = 0; i < row.Count(); ++i) cells << row.Text(i);
            out << cells.join(QLatin1Char('|'));
        }));
        return out;
    }
    QStringList entries() { return read(EveryColumn); }
    QStringList groupRows() { return read(EveryGroup); }

    // "text|<hex>" of the text as this store holds it, in its own encoding.
    QString asStored(const QString& text)
    {
        QString hex;
        db.ForEachRow(QStringLiteral("SELECT hex(CAST(? AS TEXT))"), {text},
                      [&hex](const RowView& row) { hex = row.Text(0); });
        return QStringLiteral("text|") + hex;
    }

    StoredEntry load(qint64 rowid) { return StoredEntry::Read(db, rowid).value_or(StoredEntry()); }
    static EntryFields fieldsOf(const StoredEntry& loaded)
    {
        EntryFields fields;
        for (int c = 0; c < StoredEntry::ColumnCount; ++c) fields.Text(c) = loaded.Text(c);
        return fields;
    }
    EntryQueries::GroupRow group(const QByteArray& shown)
    {
        for (const auto& row :
             EntryQueries::ReadGroupRows(db).value_or(std::vector<EntryQueries::GroupRow>{})) {
            if (row.name.bytes() == shown) return row;
        }
        ADD_FAILURE() << "no group " << shown.toStdString();
        return {};
    }

    void TearDown() override { EntrySaveRules::Seam::SetBeforeWrite({}); }

    TempFolder folder;
    Database db{folder.file(EntriesStore::FileName)};
};

// ---- A UTF-16 store edits exactly like a UTF-8 one ----------------------------------------

class StoreEncodings : public StoreOfValues, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(make(GetParam())); }
};

TEST_P(StoreEncodings, EachSaveWritesExactlyTheTypedChange)
{
    const QStringList before = entries();
    const QString comment = QStringLiteral("typed \u00fc\u20ac");
    const QString name = QStringLiteral("Bank \u2713");
    struct Road {
        const char* what;
        std::function<void(EntryFields&)> type;
        int column;  // the column written, as it should be stored afterwards
        QString stored;
    };
    const Road roads[] = {
        {"a comment", [&](EntryFields& f) { f.comment = comment; }, StoredEntry::Comment,
         asStored(comment)},
        {"a rename", [&](EntryFields& f) { f.name = name; }, StoredEntry::Name, asStored(name)},
        {"a group move",
         [&](EntryFields& f) {
             f.group = QStringLiteral("Home");
             f.groupRow = group("Home");
         },
         StoredEntry::Group, asStored(QStringLiteral("Home"))},
    };
    QStringList expected = before;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const StoredEntry loaded = load(1);
        ASSERT_TRUE(loaded.Loaded());
        EntryFields typed = fieldsOf(loaded);
        road.type(typed);
        const auto result = EntrySaveRules::SaveEdit(db, loaded, typed);
        EXPECT_EQ(result.outcome, Outcome::Saved) << result.Message("Doc").toStdString();
        EXPECT_TRUE(result.written);
        EXPECT_FALSE(db.InTransaction());
        expected = WithStored(expected, 0, road.column, road.stored);
        EXPECT_EQ(entries(), expected) << "the typed column only, every other byte for byte";
    }
}

TEST_P(StoreEncodings, ANewEntryAndTheNameRulesReadTheStoresEncoding)
{
    const QStringList before = entries();
    EXPECT_EQ(EntrySaveRules::NameTaken(db, QStringLiteral("Bank")), true);
    EXPECT_EQ(EntrySaveRules::NameTaken(db, QStringLiteral("Bank"), 1), false);
    EXPECT_EQ(EntrySaveRules::NameTaken(db, QStringLiteral("Ban")), false);

    EntryFields typed{QStringLiteral("N\u00e9w"), QStringLiteral("Work"), QString(),
                      QStringLiteral("acc"),      QStringLiteral("pw"),   QStringLiteral("u"),
                      QStringLiteral("c"),        QStringLiteral("n"),    group("Work")};
    const auto result = EntrySaveRules::SaveNew(db, typed);
    ASSERT_EQ(result.outcome, Outcome::Saved);
    QStringList after = entries();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.mid(0, 2), before);
    EXPECT_TRUE(after[2].startsWith(QString::number(result.rowid) + "|" +
                                    asStored(QStringLiteral("N\u00e9w")) + "|" +
                                    asStored(QStringLiteral("Work"))))
        << after[2].toStdString();
    EXPECT_EQ(EntrySaveRules::SaveNew(db, typed).outcome, Outcome::DuplicateName);
}

// The entry is gone when its typing is saved as new: every column nobody typed goes into the
// new row as the store held it (class and bytes, in the store's own encoding), the group too,
// whether a group list row showed it or not.
TEST_P(StoreEncodings, SaveAsNewStoresEveryColumnNobodyTypedAsItWas)
{
    const struct {
        const char* what;
        const char* group;  // an SQL literal
        bool listed;        // a GroupTable row holds it
    } groups[] = {
        {"a plain group", "'Work'", true},
        {"a Latin-1 group", "CAST(X'436166E9' AS TEXT)", true},
        {"a NULL group", "NULL", true},
        {"a BLOB group", "X'4A6F62'", true},
        {"a group no row holds", "CAST(X'4C6F7374E9' AS TEXT)", false},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.what);
        if (g.listed && QString::fromLatin1(g.group) != QStringLiteral("'Work'")) {
            ASSERT_TRUE(db.SQLExecute(
                QStringLiteral("INSERT INTO GroupTable VALUES('1', %1)").arg(g.group)));
        }
        // NULL, BLOB, Latin-1 bytes, a no-break space beside a character beyond the BMP, CR LF.
        ASSERT_TRUE(db.SQLExecute(
            QStringLiteral("INSERT INTO ListTable VALUES('2', 'Echo', %1, NULL, X'00FF10', ?, "
                           "CAST(X'436166E9' AS TEXT), 'c', ?)")
                .arg(g.group),
            {QStringLiteral("p\u00a0\U0001F600"), QStringLiteral("l1\r\nl2")}));
        ASSERT_TRUE(db.Commit());
        const QStringList before = entries();
        const qint64 echo = before.last().section(QLatin1Char('|'), 0, 0).toLongLong();
        const StoredEntry loaded = load(echo);
        ASSERT_TRUE(loaded.Loaded());
        EntryFields shown = fieldsOf(loaded);
        if (g.listed) {
            const auto rows = EntryQueries::ReadGroupRows(db);
            ASSERT_TRUE(rows);
            for (const auto& row : *rows) {
                if (row.name == loaded.Value(StoredEntry::Group)) shown.groupRow = row;
            }
            ASSERT_TRUE(shown.groupRow);
        }
        EntryFields typed = shown;
        typed.comment = QStringLiteral("typed");
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable WHERE rowid=?"),
                                  {QString::number(echo)}));
        ASSERT_TRUE(db.Commit());
        ASSERT_EQ(EntrySaveRules::SaveEdit(db, loaded, shown, typed).outcome, Outcome::EntryGone);

        const auto result = EntrySaveRules::SaveAsNew(db, loaded, shown, typed);
        ASSERT_EQ(result.outcome, Outcome::Saved) << result.Message("Doc").toStdString();
        EXPECT_FALSE(db.InTransaction());
        const QStringList after = entries();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.mid(0, before.size() - 1), before.mid(0, before.size() - 1));
        const QStringList made =
            WithStored(before, static_cast<int>(before.size()) - 1, StoredEntry::Comment,
                       asStored(QStringLiteral("typed")));
        EXPECT_EQ(after.last().section(QLatin1Char('|'), 1),
                  made.last().section(QLatin1Char('|'), 1))
            << "every column but the typed one byte for byte";
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable WHERE Name='Echo'")));
        ASSERT_TRUE(db.Commit());
    }
}

// The group the form showed went with the entry: Save as New files nothing, under the gone
// group's name least of all, and leaves nothing pending.
TEST_P(StoreEncodings, SaveAsNewRefusesAGroupGoneMeanwhile)
{
    const StoredEntry loaded = load(2);  // Mail, in Home
    ASSERT_TRUE(loaded.Loaded());
    EntryFields shown = fieldsOf(loaded);
    shown.groupRow = group("Home");
    EntryFields typed = shown;
    typed.comment = QStringLiteral("typed");
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable WHERE rowid=2")));
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM GroupTable WHERE GroupName='Home'")));
    ASSERT_TRUE(db.Commit());
    const QStringList before = entries();

    const auto result = EntrySaveRules::SaveAsNew(db, loaded, shown, typed);
    EXPECT_EQ(result.outcome, Outcome::GroupGone);
    EXPECT_EQ(result.group, QStringLiteral("Home"));
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(entries(), before) << "nothing filed";

    // Gone between the check and the write: the write's own guard files nothing either.
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("INSERT INTO GroupTable VALUES('1','Home')")));
    ASSERT_TRUE(db.Commit());
    shown.groupRow = group("Home");
    EntrySaveRules::Seam::SetBeforeWrite([this] {
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM GroupTable WHERE GroupName='Home'")));
    });
    EXPECT_EQ(EntrySaveRules::SaveAsNew(db, loaded, shown, typed).outcome, Outcome::GroupGone);
    EntrySaveRules::Seam::SetBeforeWrite({});
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(entries(), before);
}

// A fill carries each name the list's name cell cannot stand for alone (any name of a UTF-16
// store, and a NULL, a number or a BLOB in any store) straight from the row: the value it then
// stands for is the store's own copy, class and stored bytes.
TEST_P(StoreEncodings, AListedRowCarriesItsNameAsTheStoreHoldsIt)
{
    ASSERT_TRUE(db.SQLExecute(
        QStringLiteral("INSERT INTO ListTable(NuL, Name) VALUES('2', NULL), ('2', 42), ('2', 1.5), "
                       "('2', X'426C6F62'), ('2', X''), ('2', ''), ('2', CAST(X'00D8' AS TEXT)), "
                       "('2', CAST(X'FF41' AS TEXT)), ('2', ?)"),
        {QString(4000, QChar(0x00e9))}));
    ASSERT_TRUE(db.Commit());
    const bool utf8 = QByteArrayView(GetParam()) == QByteArrayView("UTF-8");
    const auto rows = EntryQueries::ReadEntries(db, {}, false);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 11u);
    for (const auto& row : *rows) {
        std::optional<StoredValue> stored;
        db.ForEachRow(QStringLiteral("SELECT Name FROM ListTable WHERE rowid = ?"),
                      {QString::number(row.rowid)}, [&stored](const RowView& read) {
                          stored = StoredValue::FromColumn(read, 0);
                      });
        ASSERT_TRUE(stored);
        SCOPED_TRACE(row.rowid);
        const bool alone = utf8 && stored->kind() == StoredValue::Kind::Text;
        EXPECT_EQ(row.cells.Count(), alone ? 8 : 9) << "the shown bytes are the stored ones";
        EXPECT_EQ(row.cells.Bytes(0), stored->bytes());
        const StoredValue carried = EntryQueries::StoredName(
            row.cells.Bytes(0), row.cells.Bytes(EntryQueries::StoredNameCell));
        EXPECT_EQ(carried.kind(), stored->kind());
        EXPECT_TRUE(carried == *stored);
        EXPECT_EQ(carried.Packed(), stored->Packed()) << "the same class and bytes";
    }
}

// The program's own groups are the first rows the seeding finds; rows that show alike, a BLOB or
// a second text, are ordinary groups: listed by their own entries, renamed and deleted.
TEST_P(StoreEncodings, TheProgramsOwnGroupsAreTheFirstRowsTheSeedingFinds)
{
    ASSERT_TRUE(db.SQLExecute(
        QStringLiteral("INSERT INTO GroupTable VALUES('1', X'416C6C2047726F757073'), "
                       "('1', 'All Groups'), ('1', X'556E47726F7570'), ('1', 'UnGroup'), "
                       "('1', 'All Groups ')")));
    ASSERT_TRUE(db.Commit());
    const auto groups = EntryQueries::ReadGroupRows(db);
    ASSERT_TRUE(groups);
    using Fixed = EntryQueries::FixedGroup;
    std::vector<Fixed> marks;
    for (const auto& group : *groups) marks.push_back(group.fixed);
    EXPECT_EQ(marks, (std::vector<Fixed>{Fixed::AllGroups, Fixed::UnGroup, Fixed::None, Fixed::None,
                                         Fixed::None, Fixed::None, Fixed::None, Fixed::None,
                                         Fixed::None}));
    EXPECT_EQ(EntryQueries::GroupFilter((*groups)[0]).kind, EntryQueries::Filter::Kind::All);
    for (size_t row = 4; row < groups->size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(EntryQueries::GroupFilter((*groups)[row]).kind,
                  EntryQueries::Filter::Kind::Group);
    }
    const auto renamed = GroupQueries::RenameGroup(db, (*groups)[4], QStringLiteral("Was blob"));
    EXPECT_EQ(renamed.kind, GroupQueries::Outcome::Kind::Done);
    for (size_t fixed : {0u, 1u}) {
        const auto refused = GroupQueries::RenameGroup(db, (*groups)[fixed], QStringLiteral("X"));
        ASSERT_TRUE(refused.refusal);
        EXPECT_EQ(refused.refusal->kind, GroupQueries::Refusal::Kind::Unchangeable);
    }
    EXPECT_FALSE(db.InTransaction());
}

// A list row carries the name as stored, so a delete finds an entry or a group whose name is
// a BLOB, or bytes that are not valid in the store's encoding, in every encoding.
TEST_P(StoreEncodings, DeletesFindTheNameTheListRowCarries)
{
    ASSERT_TRUE(db.SQLExecute(QStringLiteral(
        "INSERT INTO GroupTable VALUES('1', X'426C6F62'), ('1', CAST(X'00D8' AS TEXT))")));
    ASSERT_TRUE(db.SQLExecute(QStringLiteral(
        "INSERT INTO ListTable(NuL, Name, GroupName) VALUES('2', X'426C6F62', 'Work'), "
        "('2', CAST(X'00D8' AS TEXT), 'Work'), ('2', NULL, 'Work'), ('2', 'in blob', X'426C6F62'), "
        "('2', 'in odd', CAST(X'00D8' AS TEXT))")));
    ASSERT_TRUE(db.Commit());
    const auto listedName = [this](const QString& where) {
        qint64 rowid = -1;
        db.ForEachRow(QStringLiteral("SELECT rowid FROM ListTable WHERE ") + where, {},
                      [&rowid](const RowView& row) { rowid = row.Int64(0); });
        const auto rows = EntryQueries::ReadEntries(db, {}, false);
        for (const auto& row : rows.value_or(std::vector<EntryQueries::EntryRow>{})) {
            if (row.rowid == rowid) {
                return std::make_pair(
                    rowid, EntryQueries::StoredName(row.cells.Bytes(0),
                                                    row.cells.Bytes(EntryQueries::StoredNameCell)));
            }
        }
        ADD_FAILURE() << "not listed: " << where.toStdString();
        return std::make_pair(rowid, StoredValue());
    };
    for (const char* where :
         {"Name = X'426C6F62'", "Name = CAST(X'00D8' AS TEXT)", "Name IS NULL", "Name = 'Bank'"}) {
        SCOPED_TRACE(where);
        const auto [rowid, name] = listedName(QString::fromLatin1(where));
        EXPECT_EQ(EntryQueries::DeleteEntry(db, rowid, name), EntryQueries::Deletion::Done);
        ASSERT_TRUE(db.Commit());
        EXPECT_EQ(read(QStringLiteral("SELECT count(*) FROM ListTable WHERE %1").arg(where)),
                  QStringList{"0"});
    }
    const auto groupRowsNow = EntryQueries::ReadGroupRows(db);
    ASSERT_TRUE(groupRowsNow);
    for (const auto& row : *groupRowsNow) {
        if (row.rowid <= 4) continue;  // the groups added above come after the first four
        SCOPED_TRACE(row.name.StoredBytes().toHex().toStdString());
        EXPECT_EQ(EntryQueries::DeleteGroup(db, row), EntryQueries::Deletion::Done);
        ASSERT_TRUE(db.Commit());
    }
    EXPECT_EQ(read(QStringLiteral("SELECT Name FROM ListTable ORDER BY rowid")),
              QStringList{"Mail"});
    EXPECT_EQ(groupRows().size(), 4) << "the pseudo-groups, Work and Home";
}

TEST_P(StoreEncodings, AGroupIsRenamedAndDeletedWithItsEntries)
{
    const QStringList before = entries();
    const auto renamed = GroupQueries::RenameGroup(db, group("Work"), QStringLiteral("W\u00f6rk"));
    ASSERT_EQ(renamed.kind, GroupQueries::Outcome::Kind::Done)
        << (renamed.refusal ? renamed.refusal->message.toStdString() : "");
    EXPECT_EQ(entries(),
              WithStored(before, 0, StoredEntry::Group, asStored(QStringLiteral("W\u00f6rk"))));
    EXPECT_EQ(groupRows()[2], "3|" + asStored(QStringLiteral("W\u00f6rk")));

    // Deleted as the group list names it.
    const EntryQueries::GroupRow home = group("Home");
    ASSERT_EQ(EntryQueries::DeleteGroup(db, home), EntryQueries::Deletion::Done);
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(entries().size(), 1) << "Mail went with its group";
    EXPECT_EQ(groupRows().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Encodings, StoreEncodings, EncodingCases(), EncodingCaseName);

// ---- Changed between the check and the write -----------------------------------------------

class RaceTest : public StoreOfValues {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(make("UTF-8")); }

    // Runs `sql` on a connection of its own when the save has checked and is about to write.
    void meanwhile(const QString& sql)
    {
        const QString file = folder.file(EntriesStore::FileName);
        EntrySaveRules::Seam::SetBeforeWrite([file, sql] {
            Database other(file);
            ASSERT_TRUE(other.Connect());
            ASSERT_TRUE(other.SQLExecute(sql)) << other.ErrorMessage().toStdString();
            ASSERT_TRUE(other.Commit());
        });
    }

    // The outcome, with nothing of the save pending: a later commit adds nothing.
    EntrySaveRules::Result settled(const EntrySaveRules::Result& result)
    {
        EXPECT_FALSE(db.InTransaction());
        EXPECT_TRUE(db.Commit());
        return result;
    }
};

TEST_F(RaceTest, AnEntryChangedOrGoneBetweenTheReadAndTheWriteIsReportedAsSuch)
{
    struct Case {
        const char* what;
        const char* sql;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the comment changed", "UPDATE ListTable SET Comment='other' WHERE rowid=1",
         Outcome::ChangedElsewhere},
        {"the comment set to NULL", "UPDATE ListTable SET Comment=NULL WHERE rowid=1",
         Outcome::ChangedElsewhere},
        {"the entry deleted", "DELETE FROM ListTable WHERE rowid=1", Outcome::EntryGone},
        {"the entry renamed", "UPDATE ListTable SET Name='Bank2' WHERE rowid=1",
         Outcome::EntryGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoredEntry loaded = load(1);
        ASSERT_TRUE(loaded.Loaded());
        meanwhile(QString::fromLatin1(c.sql));
        EntryFields typed = fieldsOf(loaded);
        typed.comment = QStringLiteral("typed");
        const auto result = settled(EntrySaveRules::SaveEdit(db, loaded, typed));
        EntrySaveRules::Seam::SetBeforeWrite({});
        EXPECT_EQ(result.outcome, c.outcome);
        const StoredEntry now = load(1);
        if (c.outcome == Outcome::ChangedElsewhere) {
            ASSERT_TRUE(result.stored.has_value());
            EXPECT_TRUE(result.stored->Value(StoredEntry::Comment) ==
                        now.Value(StoredEntry::Comment))
                << "offered as stored now";
            EXPECT_NE(now.Text(StoredEntry::Comment), QStringLiteral("typed")) << "not written";
        } else {
            EXPECT_FALSE(result.stored.has_value());
        }
        EXPECT_EQ(read(QStringLiteral("SELECT count(*) FROM ListTable WHERE Comment='typed'")),
                  QStringList{"0"});
        // Back to the store of the fixture for the next case.
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("DELETE FROM ListTable WHERE rowid=1")));
        ASSERT_TRUE(db.SQLExecute(
            QStringLiteral("INSERT INTO ListTable(rowid, NuL, Name, GroupName, Comment) "
                           "VALUES(1, '2', 'Bank', 'Work', 'c')")));
        ASSERT_TRUE(db.Commit());
    }
}

// The chosen group goes between the save's check and its write: the save is refused with the
// group's message and nothing is filed, under NULL least of all.
TEST_F(RaceTest, AGroupGoneBetweenTheCheckAndTheWriteFilesNothing)
{
    ASSERT_TRUE(db.SQLExecute(QStringLiteral("INSERT INTO GroupTable VALUES('1', NULL)")));
    ASSERT_TRUE(db.Commit());
    for (const QByteArray& chosen : {QByteArray("Home"), QByteArray()}) {
        SCOPED_TRACE(chosen.isNull() ? "a group stored as NULL" : "Home");
        for (const bool moved : {false, true}) {
            SCOPED_TRACE(moved ? "an entry moved" : "a new entry");
            const EntryQueries::GroupRow row = group(chosen);
            const QStringList before = entries();
            meanwhile(QStringLiteral("DELETE FROM GroupTable WHERE rowid=%1").arg(row.rowid));
            const StoredEntry loaded = load(1);
            EntryFields typed = fieldsOf(loaded);
            typed.group = row.name.Text();
            typed.groupRow = row;
            if (!moved) typed.name = QStringLiteral("New");
            const auto result = settled(moved ? EntrySaveRules::SaveEdit(db, loaded, typed)
                                              : EntrySaveRules::SaveNew(db, typed));
            EntrySaveRules::Seam::SetBeforeWrite({});
            EXPECT_EQ(result.outcome, Outcome::GroupGone);
            EXPECT_EQ(result.group, row.name.Text());
            EXPECT_EQ(entries(), before) << "nothing filed";
            // The group back for the next case.
            ASSERT_TRUE(db.SQLExecute(
                QStringLiteral("INSERT INTO GroupTable(rowid, NuG, GroupName) VALUES(?, '1', ?)"),
                {QString::number(row.rowid),
                 chosen.isNull() ? SqlParam::Null() : SqlParam::Text(chosen)}));
            ASSERT_TRUE(db.Commit());
        }
    }
}

// ---- The storage class is part of the value ------------------------------------------------

// Another program sets a NULL to '' while the entry is loaded: they show alike, yet the value
// changed. A changed comment is changed elsewhere; a changed name means the entry loaded is
// gone (its identity is the name as stored).
TEST_F(RaceTest, NullAndEmptyAreDifferentValues)
{
    struct Case {
        const char* what;
        const char* column;
        const char* from;
        const char* to;
        Outcome outcome;
    };
    const Case cases[] = {
        {"comment NULL to ''", "Comment", "NULL", "''", Outcome::ChangedElsewhere},
        {"comment '' to NULL", "Comment", "''", "NULL", Outcome::ChangedElsewhere},
        {"comment text to BLOB", "Comment", "'c'", "X'63'", Outcome::ChangedElsewhere},
        {"name NULL to ''", "Name", "NULL", "''", Outcome::EntryGone},
        {"name text to BLOB", "Name", "'Bank'", "CAST('Bank' AS BLOB)", Outcome::EntryGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.SQLExecute(
            QStringLiteral("UPDATE ListTable SET Name='Bank', Comment='c' WHERE rowid=1")));
        const QString set =
            QStringLiteral("UPDATE ListTable SET %1=%2 WHERE rowid=1").arg(QLatin1String(c.column));
        ASSERT_TRUE(db.SQLExecute(set.arg(QLatin1String(c.from))));
        ASSERT_TRUE(db.Commit());
        const StoredEntry loaded = load(1);
        ASSERT_TRUE(db.SQLExecute(set.arg(QLatin1String(c.to))));
        ASSERT_TRUE(db.Commit());
        const QStringList before = entries();
        EntryFields typed = fieldsOf(loaded);
        typed.comment = QStringLiteral("typed");
        const auto result = settled(EntrySaveRules::SaveEdit(db, loaded, typed));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(entries(), before);
    }
}

// ---- Groups by their stored value ---------------------------------------------------------

class GroupsByValue : public StoreOfValues, public ::testing::WithParamInterface<StoredGroup> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(make("UTF-8"));
        ASSERT_TRUE(db.SQLExecute(
            QStringLiteral("INSERT INTO GroupTable VALUES('1', %1)").arg(GetParam().sql)));
        ASSERT_TRUE(db.SQLExecute(
            QStringLiteral("INSERT INTO ListTable(NuL, Name, GroupName) VALUES('2', 'Inside', %1)")
                .arg(GetParam().sql)));
        ASSERT_TRUE(db.Commit());
        const auto rows = EntryQueries::ReadGroupRows(db);
        ASSERT_TRUE(rows);
        chosen = rows->back();
    }
    QString storedGroup(qint64 rowid)
    {
        return read(QStringLiteral("SELECT typeof(GroupName)||'|'||hex(GroupName) FROM ListTable "
                                   "WHERE rowid=%1")
                        .arg(rowid))
            .value(0);
    }
    EntryQueries::GroupRow chosen;
};

TEST_P(GroupsByValue, AnEntryMadeUnderOrMovedToTheGroupKeepsItsStoredValue)
{
    EntryFields typed{QStringLiteral("New"), chosen.name.Text(), {}, {}, {}, {}, {}, {}, chosen};
    const auto made = EntrySaveRules::SaveNew(db, typed);
    ASSERT_EQ(made.outcome, Outcome::Saved);
    EXPECT_EQ(storedGroup(made.rowid), QString::fromLatin1(GetParam().stored));

    const StoredEntry loaded = load(1);
    EntryFields moved = fieldsOf(loaded);
    moved.group = chosen.name.Text();
    moved.groupRow = chosen;
    ASSERT_EQ(EntrySaveRules::SaveEdit(db, loaded, moved).outcome, Outcome::Saved);
    EXPECT_EQ(storedGroup(1), QString::fromLatin1(GetParam().stored));

    // Listed as the group's: the entry there before, and both filed now.
    const auto listed = EntryQueries::ReadEntries(db, EntryQueries::GroupFilter(chosen), false);
    ASSERT_TRUE(listed);
    QStringList names;
    for (const EntryQueries::EntryRow& row : *listed) names << row.cells.At(0);
    EXPECT_EQ(names, QStringList({"Bank", "Inside", "New"}));
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupsByValue, ::testing::ValuesIn(StoredGroups),
                         [](const ::testing::TestParamInfo<StoredGroup>& param) {
                             return std::string(param.param.what);
                         });

}  // namespace
