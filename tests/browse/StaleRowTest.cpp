/*
 * Runs the menu commands of the real main window while a second writer changes the store file
 * underneath it. The setup seeds groups and entries before the program opens the store, so the
 * lists start out true. A test then changes rows through other(), which leaves the lists as they
 * were, and triggers a command on a listed row. What the program copied, asked or said is read
 * from fake, and what the file holds is read through stored().
 */
#include <QAction>
#include <QLabel>
#include <QTest>

#include "AppFixture.h"
#include "UserActions.h"
#include "app/Windows.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

namespace {

// The program's view of the store against the store itself, changed underneath by another
// writer (a second copy of the program, a sync tool, ...).
class StaleRowTest : public AppFixture {
protected:
    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        // The insert order fixes the row numbers the tests click: All Groups is 0, UnGroup 1 and
        // Work 2. In the entry list Mail is 0 and Bank 1.
        other("insert into GroupTable values(1, 'All Groups'), (1, 'UnGroup'), (1, 'Work')");
        other(
            "insert into ListTable(NuL, Name, GroupName, Pw) values(2, 'Mail', 'Work', "
            "'mail-pw'), (2, 'Bank', 'Work', 'bank-pw')");
        ASSERT_TRUE(makeApp().Event_Open());
        main = Windows::Live<WinMain>();
        ASSERT_NE(main, nullptr);
        QApplication::setActiveWindow(main);
    }

    void other(const char* sql)
    {
        WriteUnderneath(folder.file(EntriesStore::FileName), QString::fromLatin1(sql));
    }
    void trigger(const char* item)
    {
        MenuBar1::Instance()->Item(QString::fromLatin1(item))->trigger();
    }
    QStringList stored(const char* sql)
    {
        return storedRows(EntriesStore::FileName, QString::fromLatin1(sql));
    }
    QStringList listed(ListBox* list) const
    {
        QStringList names;
        for (int row = 0; row < list->ListCount(); ++row) names << list->Cell(row, 0);
        return names;
    }

    WinMain* main = nullptr;
};

TEST_F(StaleRowTest, CopyCopiesNothingOnceTheSelectedRowIsGoneOrHoldsAnotherEntry)
{
    ClickRow(main->lbList, 1);  // Bank, the last row
    // This copy shows that the command works on the row, so an empty clipboard further down means
    // a refusal.
    trigger("CopyPasswordtoClipboard");
    ASSERT_EQ(fake.copied, QStringList{QStringLiteral("bank-pw")});

    // The changes add up. Bank has the highest rowid, and SQLite gives a new row the highest one
    // plus one, so Shop lands exactly where Bank was. Had Mail been deleted instead, Shop would
    // have got a new number.
    const char* changes[] = {
        "delete from ListTable where Name = 'Bank'",
        // The freed rowid goes to the next insert: another entry under the listed rowid.
        "insert into ListTable(NuL, Name, GroupName, Pw) values(2, 'Shop', 'Work', 'shop-pw')",
    };
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        other(change);
        fake.copied.clear();
        for (const char* item : {"CopyPasswordtoClipboard", "CopyNametoClipboard"}) trigger(item);
        EXPECT_TRUE(fake.copied.isEmpty()) << fake.copied.join(QLatin1Char(',')).toStdString();
        // The password must not stay behind in the program's own field either.
        EXPECT_TRUE(app->SelectPw.isEmpty());
        EXPECT_TRUE(fake.messages.isEmpty());
    }
    // Checks the test's own premise: with any other rowid, the second round would only repeat the
    // first case.
    ASSERT_EQ(stored("select rowid from ListTable where Name = 'Shop'"),
              QStringList{QString::number(main->lbList->Key(1))})
        << "the new entry took the listed rowid";
}

TEST_F(StaleRowTest, DeleteDeletesOnlyTheListedEntryAndSaysSoWhenItIsGone)
{
    ClickRow(main->lbList, 1);
    other("delete from ListTable where Name = 'Bank'");
    other("insert into ListTable(NuL, Name, GroupName, Pw) values(2, 'Shop', 'Work', 'shop-pw')");

    // A yes is waiting, so if the program did ask, the deletion would go ahead and the checks on
    // the stored rows would show it.
    fake.confirmAnswers = {true};
    trigger("DocDel");
    EXPECT_TRUE(fake.confirmations.empty()) << "no question about an entry that is not there";
    EXPECT_EQ(fake.messages,
              QStringList{QStringLiteral("This entry is no longer in the store, so nothing was "
                                         "deleted. The list now shows the store as it is.")});
    EXPECT_EQ(stored("select Name from ListTable order by rowid"),
              QStringList({QStringLiteral("Mail"), QStringLiteral("Shop")}));
    EXPECT_EQ(listed(main->lbList), QStringList({QStringLiteral("Mail"), QStringLiteral("Shop")}));
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 2"));

    // The reloaded list has Shop in row 1, so the same command on the same row now goes through.
    ClickRow(main->lbList, 1);
    fake.confirmAnswers = {true};
    fake.messages.clear();
    trigger("DocDel");
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(stored("select Name from ListTable"), QStringList{QStringLiteral("Mail")});
}

TEST_F(StaleRowTest, AGroupThatWasRenamedUnderneathIsNotDeleted)
{
    ClickRow(main->lbGroup, 2);
    // The update keeps the row and its rowid, so only the name shows that this is no longer the
    // listed group.
    other("update GroupTable set GroupName = 'Home' where GroupName = 'Work'");
    fake.confirmAnswers = {true};
    main->lbGroup_ContextualMenuAction(QStringLiteral("Delete Group"));
    EXPECT_EQ(fake.messages,
              QStringList{QStringLiteral("This group is no longer in the store, so nothing was "
                                         "deleted. The lists now show the store as it is.")});
    EXPECT_EQ(stored("select count(*) from ListTable"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(listed(main->lbGroup),
              QStringList({QStringLiteral("All Groups"), QStringLiteral("UnGroup"),
                           QStringLiteral("Home")}));
}

TEST_F(StaleRowTest, GroupsWithANullOrDamagedNameCanBeDeleted)
{
    // X'FF' is not valid UTF-8, and the cast stores it as text unchecked. Neither this name nor
    // NULL can be found again by comparing with ordinary text.
    other("insert into GroupTable values(1, NULL), (1, CAST(X'FF' AS TEXT))");
    other(
        "insert into ListTable(NuL, Name, GroupName) values(2, 'Lost', NULL), "
        "(2, 'Odd', CAST(X'FF' AS TEXT))");
    app->UpdatelbGroup();
    ASSERT_EQ(main->lbGroup->ListCount(), 5);
    // Row 3 is right both times: once the first damaged group is gone, the second moves up from
    // row 4.
    for (const char* entry : {"Lost", "Odd"}) {
        SCOPED_TRACE(entry);
        ClickRow(main->lbGroup, 3);
        fake.confirmAnswers = {true};
        fake.confirmations.clear();
        main->lbGroup_ContextualMenuAction(QStringLiteral("Delete Group"));
        ASSERT_EQ(fake.confirmations.size(), 1u);
        EXPECT_TRUE(fake.confirmations[0].message.contains(QLatin1String(entry)))
            << "the confirmation names the entry that goes";
        EXPECT_TRUE(fake.messages.isEmpty());
        EXPECT_TRUE(stored("select Name from ListTable").indexOf(QLatin1String(entry)) < 0);
    }
    EXPECT_EQ(main->lbGroup->ListCount(), 3);
    EXPECT_EQ(stored("select count(*) from GroupTable"), QStringList{QStringLiteral("3")});
    EXPECT_EQ(stored("select Name from ListTable order by rowid"),
              QStringList({QStringLiteral("Mail"), QStringLiteral("Bank")}));
}

}  // namespace
