// A click in a list first saves what was typed, and that save can refill the list: the click
// still acts on the entry or group it was pressed on, found by its row and its stored name,
// wherever the refill put it; when it is gone nothing is selected.
#include <QComboBox>
#include <QLineEdit>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "UserActions.h"

namespace {

// What was typed before the click.
enum class Typed {
    BankMovedToHome,  // the save takes Bank out of the listed group Work: the list is refilled
    BanksComment,     // Bank stays where it is: its row is rewritten in place
    NewEntry,         // a new entry in Work: both lists are refilled
};

struct Case {
    const char* name;
    Typed typed;
    bool groupList;  // clicked in the group list, else in the entry list
    const char* pointed;
    // What another program changed meanwhile, which the refill shows.
    std::vector<const char*> underneath;
    const char* selected;  // afterwards, in the list that was clicked
};

const Case Cases[] = {
    {"EntryMovedUp", Typed::BankMovedToHome, false, " x", {}, " x"},
    {"EntryGone",
     Typed::BankMovedToHome,
     false,
     " x",
     {"DELETE FROM ListTable WHERE Name=' x'"},
     "<none>"},
    {"NothingMoved", Typed::BanksComment, false, "y", {}, "y"},
    {"GroupMovedUp",
     Typed::NewEntry,
     true,
     "Club",
     {"DELETE FROM GroupTable WHERE GroupName='Home'", "INSERT INTO GroupTable VALUES('1','Zed')"},
     "Club"},
    {"GroupGone",
     Typed::NewEntry,
     true,
     "Club",
     {"DELETE FROM GroupTable WHERE GroupName='Club'", "INSERT INTO GroupTable VALUES('1','Zed')"},
     "<none>"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PointedRowTest : public EditingFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Groups Work, Home and Club; Bank, " x", "x", "y" and "z" in Work.
    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        std::vector<Insert> inserts;
        for (const char* group : {"Work", "Home", "Club"}) {
            inserts.push_back({QStringLiteral("insert into GroupTable values('1',?)"),
                               {QString::fromLatin1(group)}});
        }
        for (const char* name : {"Bank", " x", "x", "y", "z"}) {
            inserts.push_back(
                {QStringLiteral("insert into ListTable values('2',?,'Work','u','a','p','','c','')"),
                 {QString::fromLatin1(name)}});
        }
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore(inserts));
        ASSERT_NO_FATAL_FAILURE(openMainWindow());
        fake.messages.clear();
    }

    QStringList storedEntries()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT Name, GroupName, Comment FROM ListTable "
                                         "ORDER BY rowid"));
    }
};

TEST_P(PointedRowTest, AClickActsOnTheRowItWasPressedOnAfterTheSave)
{
    const Case& c = GetParam();
    chooseGroup(QStringLiteral("Work"));
    click(win->bbDetail);
    switch (c.typed) {
    case Typed::BankMovedToHome:
        chooseEntry(QStringLiteral("Bank"));
        win->PopNew->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(win->PopNew, Qt::Key_Down);
        ASSERT_EQ(win->PopNew->currentText(), QStringLiteral("Home"));
        break;
    case Typed::BanksComment:
        chooseEntry(QStringLiteral("Bank"));
        typeInto(win->tfComment, QStringLiteral(" typed"));
        break;
    case Typed::NewEntry:
        click(win->bbCreateDoc);
        typeInto(win->TFName, QStringLiteral("Fresh"));
        ASSERT_EQ(win->PopNew->currentText(), QStringLiteral("Work"));
        break;
    }
    ListBox* list = c.groupList ? win->lbGroup : win->lbList;
    const int row = rowOf(list, QString::fromLatin1(c.pointed));
    ASSERT_GE(row, 0);
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    for (const char* sql : c.underneath) {
        WriteUnderneath(folder.file(EntriesStore::FileName), QString::fromLatin1(sql));
    }

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(c.groupList ? selectedGroup() : selectedEntry(), QString::fromLatin1(c.selected));
    if (!c.groupList && selectedEntry() != QStringLiteral("<none>")) {
        EXPECT_EQ(win->TFName->text(), selectedEntry()) << "the editor shows the entry chosen";
    }

    ASSERT_TRUE(app->DataDB->Commit());
    const QStringList stored = storedEntries();
    switch (c.typed) {
    case Typed::BankMovedToHome:
        EXPECT_TRUE(stored.contains(QStringLiteral("Bank|Home|c")));
        break;
    case Typed::BanksComment:
        EXPECT_TRUE(stored.contains(QStringLiteral("Bank|Work|c typed")));
        break;
    case Typed::NewEntry:
        EXPECT_TRUE(stored.last().startsWith(QStringLiteral("Fresh|Work|")));
        break;
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Clicks, PointedRowTest, ::testing::ValuesIn(Cases), caseName);

}  // namespace
