// The windows over stores another tool may have written: a UTF-16 text encoding, groups stored
// as NULL, '' or Latin-1 bytes, a NULL that another program turns into ''. Driven with real
// clicks and keys; each save must store exactly the typed change, every other column byte for
// byte.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "StoredValueCases.h"
#include "UserActions.h"
#include "browse/WinCreateGroup.h"
#include "browse/WinEditGroup.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"

namespace {

// Every entry as "rowid|class|hex|..." over its eight columns, in the store's own encoding.
const QString EveryColumn = QStringLiteral(
    "SELECT rowid||'|'||typeof(Name)||'|'||hex(Name)||'|'||typeof(GroupName)||'|'||"
    "hex(GroupName)||'|'||typeof(Username)||'|'||hex(Username)||'|'||typeof(AccNum)||'|'||"
    "hex(AccNum)||'|'||typeof(Pw)||'|'||hex(Pw)||'|'||typeof(URL)||'|'||hex(URL)||'|'||"
    "typeof(Comment)||'|'||hex(Comment)||'|'||typeof(Temp)||'|'||hex(Temp) "
    "FROM ListTable ORDER BY rowid");

class StoreValuesWindow : public EditingFixture {
protected:
    // The stores of a first start, the entries store made anew in `encoding` before its
    // tables; groups Work and Home, Bank (in Work) with a NULL, a BLOB and text beyond ASCII.
    void startOver(const char* encoding, const std::vector<Insert>& more = {})
    {
        prepareStores(QStringLiteral("pwWin"));
        const QString file = folder.file(EntriesStore::FileName);
        ASSERT_TRUE(QFile::remove(file));
        {
            Database data(file);
            ASSERT_TRUE(data.CreateDatabaseFile());
            ASSERT_TRUE(data.ForEachRow(QStringLiteral("PRAGMA encoding='%1'").arg(encoding), {},
                                        [](const RowView&) {}));
            ASSERT_TRUE(EntriesStore::EnsureTables(data));
            ASSERT_TRUE(data.Commit());
        }
        std::vector<Insert> inserts{
            {QStringLiteral("INSERT INTO GroupTable VALUES('1','Work'), ('1','Home')"), {}},
            {QStringLiteral("INSERT INTO ListTable VALUES('2', 'Bank', 'Work', NULL, X'00FF10', "
                            "?, 'https://bank.example', 'c', ?)"),
             {QStringLiteral("p\u00e4\u20ac"), QStringLiteral("l1\nl2")}},
            {QStringLiteral(
                 "INSERT INTO ListTable VALUES('2','Mail','Home','m','a','pm','','','')"),
             {}},
        };
        inserts.insert(inserts.end(), more.begin(), more.end());
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore(inserts));
        ASSERT_NO_FATAL_FAILURE(openMainWindow());
        before = entries();
        fake.messages.clear();
    }

    QStringList entries() { return storedRows(EntriesStore::FileName, EveryColumn); }
    // "typeof|hex" of the entry's group as stored; "<none>" for no such entry.
    QString storedGroupOf(const QString& name)
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT typeof(GroupName)||'|'||hex(GroupName) FROM "
                                         "ListTable WHERE Name='%1'")
                              .arg(name))
            .value(0, QStringLiteral("<none>"));
    }

    // "text|<hex>" of the text as the store holds it, in its own encoding.
    QString asStored(const QString& text)
    {
        Database db(folder.file(EntriesStore::FileName));
        EXPECT_TRUE(db.Connect());
        QString hex;
        db.ForEachRow(QStringLiteral("SELECT hex(CAST(? AS TEXT))"), {text},
                      [&hex](const RowView& row) { hex = row.Text(0); });
        return QStringLiteral("text|") + hex;
    }

    // The edit-entry window on Bank, in Work.
    WinEditList* openEditWindow()
    {
        chooseGroup(QStringLiteral("Work"));
        if (!win->bbMini->isChecked()) click(win->bbMini);
        chooseEntry(QStringLiteral("Bank"));
        win->_DocEdit_Action();
        auto* window = Windows::Live<WinEditList>();
        if (window != nullptr) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }
    WinNewList* openNewWindow()
    {
        if (!win->bbMini->isChecked()) click(win->bbMini);
        click(win->bbCreateDoc);
        auto* window = Windows::Live<WinNewList>();
        if (window != nullptr) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }
    // Picks a chooser's row as the keyboard does, by its place (rows may show alike).
    static void pick(QComboBox* chooser, int row)
    {
        chooser->setFocus();
        chooser->setCurrentIndex(row);
        emit chooser->activated(row);
    }
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QString messages() const { return fake.messages.join(QLatin1Char('\n')); }

    QStringList before;
};

// ---- Store encodings x roads -----------------------------------------------------------------

class StoreEncodingsWindow : public StoreValuesWindow,
                             public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startOver(GetParam())); }
    const QString typed = QStringLiteral("typed \u00fc");
};

TEST_P(StoreEncodingsWindow, TheEditorSavesATypedComment)
{
    loadBank();
    replaceText(win->tfComment, typed);
    tabOut(win->tfComment);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(entries(), WithStored(before, 0, StoredEntry::Comment, asStored(typed)));
    EXPECT_FALSE(app->DataDB->InTransaction());
}

TEST_P(StoreEncodingsWindow, TheEditWindowSavesATypedComment)
{
    WinEditList* window = openEditWindow();
    ASSERT_NE(window, nullptr);
    replaceText(window->tfComment, typed);
    click(window->bbEditList);
    settle();
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr) << "saved and closed";
    EXPECT_EQ(entries(), WithStored(before, 0, StoredEntry::Comment, asStored(typed)));
}

TEST_P(StoreEncodingsWindow, TheNewWindowAddsAnEntry)
{
    chooseGroup(QStringLiteral("Work"));
    WinNewList* window = openNewWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->PopNew->currentText(), QStringLiteral("Work"));
    replaceText(window->TFName, QStringLiteral("N\u00e9w"));
    click(window->bbCreate);
    settle();
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr);
    const QStringList after = entries();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.mid(0, 2), before);
    EXPECT_TRUE(after[2].section(QLatin1Char('|'), 1, 4) ==
                asStored(QStringLiteral("N\u00e9w")) + "|" + asStored(QStringLiteral("Work")))
        << after[2].toStdString();
}

TEST_P(StoreEncodingsWindow, TheGroupRenameWindowRenamesWithTheEntries)
{
    const QString renamed = QStringLiteral("W\u00f6rk");
    clickRow(win->lbGroup, rowOf(win->lbGroup, QStringLiteral("Work")), true);
    WinEditGroup* window = Windows::Live<WinEditGroup>();
    ASSERT_NE(window, nullptr);
    replaceText(window->TFName, renamed);
    click(window->bbEdit);
    settle();
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(Windows::Live<WinEditGroup>(), nullptr);
    EXPECT_EQ(entries(), WithStored(before, 0, StoredEntry::Group, asStored(renamed)));
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", renamed, "Home"}));
    EXPECT_EQ(listed(win->lbList), QStringList{"Bank"}) << "the renamed group lists its entry";
}

// Renamed in the editor, the entry stays listed: its row is rewritten where it stands and shows
// the new name (a view had drawn the old one), and Copy finds the entry by it.
TEST_P(StoreEncodingsWindow, ARenamedEntryIsShownAndCopiedUnderItsNewName)
{
    loadBank();
    const int row = win->lbList->ListIndex();
    QAbstractItemModel* rows = win->lbList->model();
    ASSERT_EQ(rows->data(rows->index(row, 0), Qt::DisplayRole).toString(), QStringLiteral("Bank"));
    replaceText(win->TFName, QStringLiteral("B\u00e4nk"));
    tabOut(win->TFName);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    ASSERT_EQ(win->lbList->ListIndex(), row) << "rewritten where it stands";
    EXPECT_EQ(rows->data(rows->index(row, 0), Qt::DisplayRole).toString(),
              QStringLiteral("B\u00e4nk"));
    EXPECT_EQ(win->lbList->Cell(row, 0), QStringLiteral("B\u00e4nk"));
    win->_CopyNametoClipboard_Action();
    EXPECT_EQ(fake.copied, QStringList{QStringLiteral("B\u00e4nk")})
        << "the entry is found by its new name";
}

// ---- A row rewritten after a save is the row a fill makes ------------------------------------

// A name whose bytes are not valid in the store's encoding shows other characters than it holds
// (U+FFFD, or a surrogate read with the unit after it). Its row, rewritten after a save, still
// carries the name as stored, so Copy and Delete find the entry.
struct OddName {
    const char* encoding;
    const char* sql;  // the name, an SQL literal
};

inline void PrintTo(const OddName& name, std::ostream* out) { *out << name.encoding; }

class OddNameAfterSave : public StoreValuesWindow, public ::testing::WithParamInterface<OddName> {};

TEST_P(OddNameAfterSave, IsCopiedAndDeletedAfterASave)
{
    ASSERT_NO_FATAL_FAILURE(startOver(
        GetParam().encoding,
        {{QStringLiteral("INSERT INTO ListTable VALUES('2', %1, 'Work', 'odd user', 'a', 'p', '', "
                         "'', '')")
              .arg(QLatin1String(GetParam().sql)),
          {}}}));
    chooseGroup(QStringLiteral("Work"));
    if (!win->bbDetail->isChecked()) click(win->bbDetail);
    ASSERT_EQ(win->lbList->ListCount(), 2);
    clickRow(win->lbList, 1);
    ASSERT_EQ(win->TFun->text(), QStringLiteral("odd user"));
    replaceText(win->TFun, QStringLiteral("typed user"));
    tabOut(win->TFun);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    ASSERT_EQ(win->lbList->ListIndex(), 1);
    QList<QByteArray> rewritten;
    for (int cell = 0; cell <= EntryQueries::StoredNameCell; ++cell) {
        rewritten << win->lbList->CellBytes(1, cell).toByteArray();
    }

    fake.copied.clear();
    win->_CopyUsernametoClipboard_Action();
    EXPECT_EQ(fake.copied, QStringList{"typed user"});
    fake.confirmAnswers = {true};
    click(win->bbDelDoc);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(entries(), before.mid(0, 2)) << "exactly the odd entry went";
    EXPECT_EQ(listed(win->lbList), QStringList{"Bank"});
    EXPECT_FALSE(app->DataDB->InTransaction());

    // The row was the one a fill makes of that entry, cell for cell.
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("INSERT INTO ListTable VALUES('2', %1, 'Work', 'typed user', "
                                   "'a', 'p', '', '', '')")
                        .arg(QLatin1String(GetParam().sql)));
    ASSERT_TRUE(app->UpdatelbList());
    ASSERT_EQ(win->lbList->ListCount(), 2);
    for (int cell = 0; cell <= EntryQueries::StoredNameCell; ++cell) {
        EXPECT_EQ(win->lbList->CellBytes(1, cell).toByteArray(), rewritten[cell]) << cell;
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, OddNameAfterSave,
                         ::testing::Values(OddName{"UTF-8", "CAST(X'426164FF' AS TEXT)"},
                                           OddName{"UTF-16le", "CAST(X'420000D86400' AS TEXT)"},
                                           OddName{"UTF-16be", "CAST(X'0042D8000064' AS TEXT)"}),
                         [](const ::testing::TestParamInfo<OddName>& param) {
                             std::string name = param.param.encoding;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

// An entry and a group named by a BLOB: shown, copied from and deleted through the buttons in
// every encoding. The list row carries the name as stored, so the commands find the row.
class BlobNamesWindow : public StoreValuesWindow,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(BlobNamesWindow, AnEntryAndAGroupNamedByABlobAreCopiedAndDeleted)
{
    ASSERT_NO_FATAL_FAILURE(startOver(
        GetParam(), {{QStringLiteral("INSERT INTO GroupTable VALUES('1', X'4A6F62')"), {}},
                     {QStringLiteral("INSERT INTO ListTable VALUES('2', X'426C6F62', 'Work', "
                                     "'blob user', 'a', 'p', '', '', '')"),
                      {}},
                     {QStringLiteral("INSERT INTO ListTable(NuL, Name, GroupName) VALUES('2', "
                                     "'in blob', X'4A6F62')"),
                      {}}}));
    chooseGroup(QStringLiteral("Work"));
    ASSERT_EQ(listed(win->lbList), (QStringList{"Bank", "Blob"})) << "a BLOB shows as its bytes";
    chooseEntry(QStringLiteral("Blob"));
    win->_CopyUsernametoClipboard_Action();
    EXPECT_EQ(fake.copied, QStringList{"blob user"});

    fake.confirmAnswers = {true};
    click(win->bbDelDoc);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(fake.confirmations.size(), 1u);
    EXPECT_EQ(listed(win->lbList), QStringList{"Bank"});
    EXPECT_EQ(storedRows(EntriesStore::FileName,
                         QStringLiteral("SELECT count(*) FROM ListTable WHERE Name = X'426C6F62'")),
              QStringList{"0"});

    clickRow(win->lbGroup, win->lbGroup->ListCount() - 1);
    ASSERT_EQ(win->lbGroup->Cell(win->lbGroup->ListCount() - 1, 0), QStringLiteral("Job"));
    fake.confirmAnswers = {true};
    click(win->bbDelGroup);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Work", "Home"}));
    EXPECT_EQ(entries(), before.mid(0, 2))
        << "the group's entry went with it; the others as they were";
}

INSTANTIATE_TEST_SUITE_P(Encodings, StoreEncodingsWindow, EncodingCases(), EncodingCaseName);
INSTANTIATE_TEST_SUITE_P(Encodings, BlobNamesWindow, EncodingCases(), EncodingCaseName);

// ---- Groups stored as NULL, '' or Latin-1, chosen in each chooser ------------------------------

class GroupChoosers : public StoreValuesWindow, public ::testing::WithParamInterface<StoredGroup> {
protected:
    void SetUp() override
    {
        const QString value = QString::fromLatin1(GetParam().sql);
        ASSERT_NO_FATAL_FAILURE(startOver(
            "UTF-8", {{QStringLiteral("INSERT INTO GroupTable VALUES('1', %1)").arg(value), {}},
                      {QStringLiteral("INSERT INTO ListTable(NuL, Name, GroupName) VALUES('2', "
                                      "'Inside', %1)")
                           .arg(value),
                       {}}}));
        oddRow = win->lbGroup->ListCount() - 1;  // the group added last
    }
    void expectFiled(const QString& name)
    {
        EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
        EXPECT_EQ(storedGroupOf(name), QString::fromLatin1(GetParam().stored));
        // The group list lists it under that group.
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win));
        clickRow(win->lbGroup, oddRow);
        EXPECT_TRUE(listed(win->lbList).contains(name))
            << listed(win->lbList).join(',').toStdString();
        EXPECT_TRUE(listed(win->lbList).contains(QStringLiteral("Inside")));
    }
    int oddRow = -1;
};

TEST_P(GroupChoosers, TheEditorsChooserFilesANewEntry)
{
    chooseGroup(QStringLiteral("Work"));
    if (!win->bbDetail->isChecked()) click(win->bbDetail);
    click(win->bbCreateDoc);
    typeInto(win->TFName, QStringLiteral("Fresh"));
    pick(win->PopNew, oddRow);
    click(win->bbEditList);
    expectFiled(QStringLiteral("Fresh"));
}

TEST_P(GroupChoosers, TheEditorsChooserMovesAnEntry)
{
    loadBank();
    pick(win->PopNew, oddRow);
    tabOut(win->PopNew);
    expectFiled(QStringLiteral("Bank"));
    // Every other column as it was.
    QStringList expected =
        WithStored(before, 0, StoredEntry::Group, QString::fromLatin1(GetParam().stored));
    EXPECT_EQ(entries().first(), expected.first());
}

TEST_P(GroupChoosers, TheNewWindowsChooserFilesANewEntry)
{
    chooseGroup(QStringLiteral("Work"));
    WinNewList* window = openNewWindow();
    ASSERT_NE(window, nullptr);
    replaceText(window->TFName, QStringLiteral("Fresh"));
    pick(window->PopNew, oddRow);
    click(window->bbCreate);
    settle();
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr);
    expectFiled(QStringLiteral("Fresh"));
}

TEST_P(GroupChoosers, TheEditWindowsChooserMovesAnEntry)
{
    WinEditList* window = openEditWindow();
    ASSERT_NE(window, nullptr);
    pick(window->PopNew, oddRow);
    click(window->bbEditList);
    settle();
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr);
    expectFiled(QStringLiteral("Bank"));
    QStringList expected =
        WithStored(before, 0, StoredEntry::Group, QString::fromLatin1(GetParam().stored));
    EXPECT_EQ(entries().first(), expected.first());
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupChoosers, ::testing::ValuesIn(StoredGroups),
                         [](const ::testing::TestParamInfo<StoredGroup>& param) {
                             return std::string(param.param.what);
                         });

// ---- Save as New keeps every column nobody typed, in every encoding --------------------------

enum class FormRoad { Editor, EditWindow };

struct AsNewCase {
    const char* encoding;
    FormRoad road;
    const char* what;
    const char* group;  // the entry's group, an SQL literal; a GroupTable row holds it too
    // A group row listed before it that shows alike, an SQL literal; none for nullptr.
    const char* alike = nullptr;
};

std::string asNewName(const ::testing::TestParamInfo<AsNewCase>& info)
{
    std::string name = info.param.encoding;
    name.erase(name.find('-'), 1);
    return name + (info.param.road == FormRoad::Editor ? "Editor" : "EditWindow") + info.param.what;
}

class SaveAsNewWindow : public StoreValuesWindow,
                        public ::testing::WithParamInterface<AsNewCase> {};

// Echo is deleted by another program while its comment is typed; the person saves the typing
// as new. The new row holds the typed comment and every other column as the store held it: a
// NULL, a BLOB, bytes that are not UTF-8, a no-break space, CR LF, and the group, in the store's
// own encoding.
TEST_P(SaveAsNewWindow, EveryColumnNobodyTypedKeepsItsClassAndBytes)
{
    const AsNewCase& c = GetParam();
    const QString group = QString::fromLatin1(c.group);
    const QString alike =
        c.alike == nullptr ? QString() : QStringLiteral("('1', %1), ").arg(QLatin1String(c.alike));
    ASSERT_NO_FATAL_FAILURE(startOver(
        c.encoding,
        {{QStringLiteral("INSERT INTO GroupTable VALUES %1('1', %2)").arg(alike, group), {}},
         {QStringLiteral("INSERT INTO ListTable VALUES('2', 'Echo', %1, NULL, X'00FF10', ?, "
                         "CAST(X'436166E9' AS TEXT), 'c', ?)")
              .arg(group),
          {QStringLiteral("p\u00a0\U0001F600"), QStringLiteral("l1\r\nl2")}}}));
    if (c.road == FormRoad::EditWindow) click(win->bbMini);
    clickRow(win->lbGroup, win->lbGroup->ListCount() - 1);
    if (c.road == FormRoad::Editor && !win->bbDetail->isChecked()) click(win->bbDetail);
    chooseEntry(QStringLiteral("Echo"));
    QLineEdit* comment = win->tfComment;
    WinEditList* window = nullptr;
    if (c.road == FormRoad::EditWindow) {
        win->_DocEdit_Action();
        window = Windows::Live<WinEditList>();
        ASSERT_NE(window, nullptr);
        comment = window->tfComment;
    }
    ASSERT_EQ(before.size(), 3);
    replaceText(comment, QStringLiteral("typed"));
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("DELETE FROM ListTable WHERE Name='Echo'"));
    fake.questionAnswers = {QStringLiteral("Save as New")};
    if (window != nullptr) {
        click(window->bbEditList);
    } else {
        tabOut(comment);
    }
    settle();
    EXPECT_EQ(fake.questions.size(), 1u);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    const QStringList after = entries();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.mid(0, 2), before.mid(0, 2));
    const QStringList made =
        WithStored(before, 2, StoredEntry::Comment, asStored(QStringLiteral("typed")));
    EXPECT_EQ(after[2].section(QLatin1Char('|'), 1), made[2].section(QLatin1Char('|'), 1))
        << "every column but the comment byte for byte";
    EXPECT_EQ(listed(win->lbList), QStringList{"Echo"}) << "listed under its own group";
}

std::vector<AsNewCase> asNewCases()
{
    std::vector<AsNewCase> cases;
    for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        for (const FormRoad road : {FormRoad::Editor, FormRoad::EditWindow}) {
            cases.push_back({encoding, road, "Latin1Group", "CAST(X'436166E9' AS TEXT)"});
            cases.push_back({encoding, road, "NullGroup", "NULL"});
            cases.push_back({encoding, road, "NullGroupAfterEmpty", "NULL", "''"});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Encodings, SaveAsNewWindow, ::testing::ValuesIn(asNewCases()), asNewName);

// ---- Groups that show alike are other groups -------------------------------------------------

struct LookAlike {
    const char* what;
    const char* first;   // the entry's group, an SQL literal
    const char* second;  // the group picked, showing alike
    const char* stored;  // "typeof|hex" of an entry filed under the second
};

const LookAlike LookAlikes[] = {
    {"NullAndEmpty", "NULL", "''", "text|"},
    {"Latin1AndReplacement", "CAST(X'436166E9' AS TEXT)", "'Caf' || char(65533)",
     "text|436166EFBFBD"},
    {"BlobAndText", "X'4A6F62'", "'Job'", "text|4A6F62"},
};

enum class Picker { Editor, EditWindow, NewWindow };
// What happens between the pick and the save: nothing, a group created (which refills every
// chooser), or the group picked deleted by another program before that refill.
enum class Between { Nothing, Refill, PickedGone };

struct LookAlikeCase {
    LookAlike pair;
    Picker picker;
    Between between;
};

std::string lookAlikeName(const ::testing::TestParamInfo<LookAlikeCase>& info)
{
    const char* pickers[] = {"Editor", "EditWindow", "NewWindow"};
    const char* betweens[] = {"", "Refill", "PickedGone"};
    return std::string(info.param.pair.what) + pickers[static_cast<int>(info.param.picker)] +
           betweens[static_cast<int>(info.param.between)];
}

class LookAlikeGroups : public StoreValuesWindow,
                        public ::testing::WithParamInterface<LookAlikeCase> {
protected:
    void SetUp() override
    {
        const LookAlike& pair = GetParam().pair;
        ASSERT_NO_FATAL_FAILURE(startOver(
            "UTF-8", {{QStringLiteral("INSERT INTO GroupTable VALUES('1', %1), ('1', %2)")
                           .arg(QString::fromLatin1(pair.first), QString::fromLatin1(pair.second)),
                       {}},
                      {QStringLiteral("INSERT INTO ListTable(NuL, Name, GroupName) VALUES('2', "
                                      "'Inside', %1)")
                           .arg(QString::fromLatin1(pair.first)),
                       {}}}));
        second = win->lbGroup->ListCount() - 1;
        first = second - 1;
        ASSERT_EQ(win->lbGroup->Cell(first, 0), win->lbGroup->Cell(second, 0)) << "they show alike";
    }
    void createGroup()
    {
        QTest::mouseClick(win->bbCreateGroup, Qt::LeftButton);
        WinCreateGroup* window = Windows::Live<WinCreateGroup>();
        ASSERT_NE(window, nullptr);
        QTest::keyClicks(window->TFName, QStringLiteral("Club"));
        QTest::mouseClick(window->bbCreate, Qt::LeftButton);
        settle();
    }
    int first = -1;
    int second = -1;
};

TEST_P(LookAlikeGroups, APickOfTheOtherRowIsSavedAsThatRowsValue)
{
    const LookAlikeCase& c = GetParam();
    const QString firstStored = storedGroupOf(QStringLiteral("Inside"));
    if (c.picker == Picker::EditWindow) click(win->bbMini);
    clickRow(win->lbGroup, first);
    QComboBox* chooser = win->PopNew;
    std::function<void()> save = [this] { tabOut(win->PopNew); };
    QString name = QStringLiteral("Inside");
    if (c.picker == Picker::Editor) {
        if (!win->bbDetail->isChecked()) click(win->bbDetail);
        chooseEntry(name);
    } else if (c.picker == Picker::EditWindow) {
        chooseEntry(name);
        win->_DocEdit_Action();
        WinEditList* window = Windows::Live<WinEditList>();
        ASSERT_NE(window, nullptr);
        chooser = window->PopNew;
        save = [window] { click(window->bbEditList); };
    } else {
        WinNewList* window = openNewWindow();
        ASSERT_NE(window, nullptr);
        name = QStringLiteral("Fresh");
        replaceText(window->TFName, name);
        chooser = window->PopNew;
        save = [window] { click(window->bbCreate); };
    }
    EXPECT_EQ(chooser->currentIndex(), first) << "the entry's own group, by its value";

    pick(chooser, second);
    if (c.between == Between::PickedGone) {
        WriteUnderneath(
            folder.file(EntriesStore::FileName),
            QStringLiteral("DELETE FROM GroupTable WHERE rowid=%1").arg(win->lbGroup->Key(second)));
    }
    if (c.between != Between::Nothing) {
        ASSERT_NO_FATAL_FAILURE(createGroup());
    }
    if (c.between == Between::PickedGone) {
        // The editor saved the pick before the groups were filled again: that save said so.
        if (c.picker != Picker::Editor) {
            EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
            save();
            settle();
        }
        ASSERT_EQ(fake.messages.size(), 1) << messages().toStdString();
        EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("The group '")) &&
                    fake.messages[0].contains(QStringLiteral("no longer exists")))
            << fake.messages[0].toStdString();
        EXPECT_EQ(storedGroupOf(name), c.picker == Picker::NewWindow ? "<none>" : firstStored);
        EXPECT_FALSE(app->DataDB->InTransaction()) << "nothing left pending";
        return;
    }
    if (c.between == Between::Refill && c.picker != Picker::Editor) {
        EXPECT_EQ(chooser->currentIndex(), second) << "the refill keeps the row picked";
    }
    save();
    settle();
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(storedGroupOf(name), QString::fromLatin1(c.pair.stored));
}

std::vector<LookAlikeCase> lookAlikeCases()
{
    std::vector<LookAlikeCase> cases;
    for (const LookAlike& pair : LookAlikes) {
        for (const Picker picker : {Picker::Editor, Picker::EditWindow, Picker::NewWindow}) {
            for (const Between between : {Between::Nothing, Between::Refill, Between::PickedGone}) {
                cases.push_back({pair, picker, between});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pairs, LookAlikeGroups, ::testing::ValuesIn(lookAlikeCases()),
                         lookAlikeName);

// An entry filed under a BLOB 'Job' that no group row holds: the chooser offers that value in a
// row of its own, showing "Job" like the listed text group 'Job'. Picking the listed row is a
// change, though the text stays: the entry is moved to that group.
class UnlistedGroupWindow : public StoreValuesWindow,
                            public ::testing::WithParamInterface<Picker> {};

TEST_P(UnlistedGroupWindow, APickOfTheListedRowThatShowsAlikeIsAChange)
{
    ASSERT_NO_FATAL_FAILURE(startOver(
        "UTF-8", {{QStringLiteral("INSERT INTO GroupTable VALUES('1', 'Job')"), {}},
                  {QStringLiteral("INSERT INTO ListTable(NuL, Name, GroupName) VALUES('2', "
                                  "'Loose', X'4A6F62')"),
                   {}}}));
    const int listedRow = win->lbGroup->ListCount() - 1;
    ASSERT_EQ(win->lbGroup->Cell(listedRow, 0), QStringLiteral("Job"));
    if (GetParam() == Picker::EditWindow) click(win->bbMini);
    clickRow(win->lbGroup, 0);  // every entry
    QComboBox* chooser = win->PopNew;
    std::function<void()> save = [this] { tabOut(win->PopNew); };
    if (GetParam() == Picker::Editor) {
        if (!win->bbDetail->isChecked()) click(win->bbDetail);
        chooseEntry(QStringLiteral("Loose"));
    } else {
        chooseEntry(QStringLiteral("Loose"));
        win->_DocEdit_Action();
        WinEditList* window = Windows::Live<WinEditList>();
        ASSERT_NE(window, nullptr);
        chooser = window->PopNew;
        save = [window] { click(window->bbEditList); };
    }
    ASSERT_EQ(chooser->count(), win->lbGroup->ListCount() + 1) << "a row of its own";
    ASSERT_EQ(chooser->currentIndex(), chooser->count() - 1);
    ASSERT_EQ(chooser->currentText(), QStringLiteral("Job"));
    pick(chooser, listedRow);
    save();
    settle();
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(storedGroupOf(QStringLiteral("Loose")), QStringLiteral("text|4A6F62"));
}

INSTANTIATE_TEST_SUITE_P(Pickers, UnlistedGroupWindow,
                         ::testing::Values(Picker::Editor, Picker::EditWindow),
                         [](const ::testing::TestParamInfo<Picker>& param) {
                             return std::string(param.param == Picker::Editor ? "Editor"
                                                                              : "EditWindow");
                         });

// ---- "All Groups" and "UnGroup" are known by their place -------------------------------------

// A group stored as the BLOB 'All Groups' shows like the program's own "All Groups" row (the
// first, seeded), and is an ordinary group: it lists its own entry, it can be deleted, and a
// chooser files under it. Top is filed under the text 'All Groups' itself (another tool).
class FixedRowsByPlace : public StoreValuesWindow,
                         public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startOver(
            GetParam(),
            {{QStringLiteral("INSERT INTO GroupTable VALUES('1', X'416C6C2047726F757073')"), {}},
             {QStringLiteral("INSERT INTO ListTable(NuL, Name, GroupName) VALUES('2', 'Inside', "
                             "X'416C6C2047726F757073')"),
              {}},
             {QStringLiteral("INSERT INTO ListTable(NuL, Name, GroupName) VALUES('2', 'Top', "
                             "'All Groups')"),
              {}}}));
        blobRow = win->lbGroup->ListCount() - 1;
        ASSERT_EQ(win->lbGroup->Cell(0, 0), EntriesStore::AllGroups);
        ASSERT_EQ(win->lbGroup->Cell(blobRow, 0), EntriesStore::AllGroups) << "they show alike";
    }
    static constexpr const char* Blob = "blob|416C6C2047726F757073";
    int blobRow = -1;
};

TEST_P(FixedRowsByPlace, TheGroupListListsTheBlobGroupsOwnEntryAndDeletesIt)
{
    clickRow(win->lbGroup, blobRow);
    EXPECT_EQ(listed(win->lbList), QStringList{"Inside"});
    clickRow(win->lbGroup, 0);
    EXPECT_EQ(listed(win->lbList), (QStringList{"Bank", "Mail", "Inside", "Top"}));

    // The program's own rows are kept.
    for (const int fixed : {0, 1}) {
        clickRow(win->lbGroup, fixed);
        click(win->bbDelGroup);
        EXPECT_EQ(fake.messages, QStringList{QLatin1Char('\'') + win->lbGroup->Cell(fixed, 0) +
                                             QStringLiteral("' cannot be deleted! \n")});
        fake.messages.clear();
    }
    EXPECT_TRUE(fake.confirmations.empty());

    clickRow(win->lbGroup, blobRow);
    fake.confirmAnswers = {true};
    click(win->bbDelGroup);
    EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(fake.confirmations.size(), 1u);
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Work", "Home"}));
    EXPECT_EQ(storedRows(EntriesStore::FileName,
                         QStringLiteral("SELECT count(*) FROM GroupTable WHERE typeof(GroupName) "
                                        "= 'blob'")),
              QStringList{"0"});
    QStringList kept = before;
    kept.removeAt(2);
    EXPECT_EQ(entries(), kept) << "Inside went with its group; Top and the others stay";
}

TEST_P(FixedRowsByPlace, EachChooserFilesUnderTheBlobGroupAndAllGroupsUnderUnGroup)
{
    const QString unGroup = asStored(EntriesStore::UnGroup);
    const auto expectFiled = [&](const QString& name, bool blob) {
        EXPECT_TRUE(fake.messages.isEmpty()) << messages().toStdString();
        fake.messages.clear();
        EXPECT_EQ(storedGroupOf(name), blob ? QString::fromLatin1(Blob) : unGroup)
            << name.toStdString() << (blob ? ": the BLOB row" : ": the first row");
    };
    // "All Groups" chosen in the group list: every entry stays listed after a move.
    clickRow(win->lbGroup, 0);
    if (!win->bbDetail->isChecked()) click(win->bbDetail);
    chooseEntry(QStringLiteral("Bank"));
    for (const bool blob : {true, false}) {
        pick(win->PopNew, blob ? blobRow : 0);
        tabOut(win->PopNew);
        expectFiled(QStringLiteral("Bank"), blob);
    }

    click(win->bbMini);
    for (const bool blob : {true, false}) {
        chooseEntry(QStringLiteral("Mail"));
        win->_DocEdit_Action();
        WinEditList* window = Windows::Live<WinEditList>();
        ASSERT_NE(window, nullptr);
        pick(window->PopNew, blob ? blobRow : 0);
        click(window->bbEditList);
        settle();
        EXPECT_EQ(Windows::Live<WinEditList>(), nullptr) << "saved and closed";
        expectFiled(QStringLiteral("Mail"), blob);
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    }

    for (const bool blob : {true, false}) {
        const QString name = blob ? QStringLiteral("Fresh") : QStringLiteral("Other");
        WinNewList* window = openNewWindow();
        ASSERT_NE(window, nullptr);
        replaceText(window->TFName, name);
        pick(window->PopNew, blob ? blobRow : 0);
        click(window->bbCreate);
        settle();
        EXPECT_EQ(Windows::Live<WinNewList>(), nullptr) << "saved and closed";
        expectFiled(name, blob);
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    }
}

// Loaded, an entry filed under the text 'All Groups' shows the program's own row, the first:
// the chooser finds the row holding its group from the top.
TEST_P(FixedRowsByPlace, AnEntryFiledUnderTheTextAllGroupsShowsTheFirstRow)
{
    clickRow(win->lbGroup, 0);
    if (!win->bbDetail->isChecked()) click(win->bbDetail);
    chooseEntry(QStringLiteral("Top"));
    EXPECT_EQ(win->PopNew->count(), win->lbGroup->ListCount()) << "no row of its own";
    EXPECT_EQ(win->PopNew->currentIndex(), 0);
    chooseEntry(QStringLiteral("Inside"));
    EXPECT_EQ(win->PopNew->currentIndex(), blobRow);
    click(win->bbMini);
    chooseEntry(QStringLiteral("Top"));
    win->_DocEdit_Action();
    WinEditList* window = Windows::Live<WinEditList>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PopNew->count(), win->lbGroup->ListCount()) << "no row of its own";
    EXPECT_EQ(window->PopNew->currentIndex(), 0);
    EXPECT_EQ(entries(), before) << "only looked";
}

INSTANTIATE_TEST_SUITE_P(Encodings, FixedRowsByPlace, EncodingCases(), EncodingCaseName);

// ---- The storage class is part of the value --------------------------------------------------

// A comment stored NULL shows empty; another program sets it to '', which shows alike. Typed in
// then, the comment is refused as changed elsewhere: the value the typing would replace is not
// the one loaded.
TEST_F(StoreValuesWindow, ANullTurnedEmptyElsewhereIsAChange)
{
    ASSERT_NO_FATAL_FAILURE(startOver("UTF-8"));
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("UPDATE ListTable SET Comment=NULL WHERE rowid=1"));
    loadBank();
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("UPDATE ListTable SET Comment='' WHERE rowid=1"));
    const QStringList underneath = entries();
    typeInto(win->tfComment, QStringLiteral("typed"));
    tabOut(win->tfComment);
    EXPECT_EQ(fake.messages,
              QStringList{QStringLiteral(
                  "The Doc 'Bank' was changed elsewhere since it was opened here, so nothing was "
                  "saved. What you changed stays in the fields; the other fields now show what "
                  "is stored. Save again to store your changes over it.")});
    EXPECT_EQ(entries(), underneath);
    EXPECT_EQ(win->tfComment->text(), QStringLiteral("typed")) << "the typing stays";
}

// Another program changes the comment being typed and sets the user name to NULL. The refused
// save shows the NULL as the empty text, which then counts as shown: a second save writes the
// typing over the other comment and leaves the NULL as it is.
TEST_F(StoreValuesWindow, AValueOfferedAfterARefusalCountsAsShown)
{
    ASSERT_NO_FATAL_FAILURE(startOver("UTF-8"));
    chooseGroup(QStringLiteral("Home"));
    if (!win->bbDetail->isChecked()) click(win->bbDetail);
    chooseEntry(QStringLiteral("Mail"));
    ASSERT_EQ(win->TFun->text(), QStringLiteral("m"));
    replaceText(win->tfComment, QStringLiteral("typed"));
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("UPDATE ListTable SET Comment='other', Username=NULL WHERE "
                                   "Name='Mail'"));
    tabOut(win->tfComment);
    ASSERT_EQ(fake.messages.size(), 1) << messages().toStdString();
    EXPECT_TRUE(win->TFun->text().isEmpty()) << "the NULL is offered";
    EXPECT_EQ(win->tfComment->text(), QStringLiteral("typed"));

    replaceText(win->tfComment, QStringLiteral("typed again"));
    tabOut(win->tfComment);
    EXPECT_EQ(fake.messages.size(), 1) << messages().toStdString();
    EXPECT_EQ(storedRows(EntriesStore::FileName,
                         QStringLiteral("SELECT typeof(Username)||'|'||Comment FROM ListTable "
                                        "WHERE Name='Mail'")),
              QStringList{"null|typed again"});
}

}  // namespace
