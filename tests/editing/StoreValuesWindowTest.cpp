// The windows over stores another tool may have written: a UTF-16 text encoding, groups stored
// as NULL, '' or Latin-1 bytes, a NULL that another program turns into ''. Driven with real
// clicks and keys; each save must store exactly the typed change, every other column byte for
// byte.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "EditingFixture.h"
#include "StoredValueCases.h"
#include "UserActions.h"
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

INSTANTIATE_TEST_SUITE_P(Encodings, StoreEncodingsWindow,
                         ::testing::Values("UTF-8", "UTF-16le", "UTF-16be"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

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
    QString storedGroupOf(const QString& name)
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT typeof(GroupName)||'|'||hex(GroupName) FROM "
                                         "ListTable WHERE Name='%1'")
                              .arg(name))
            .value(0, QStringLiteral("<none>"));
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

}  // namespace
