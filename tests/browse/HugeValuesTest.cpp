/*
 * Checks that very long stored values are shortened wherever they are shown, but kept whole in the
 * list's cells and on the clipboard. The setup writes the values before the program opens its
 * store, so they take the same path as ordinary data. The test then reads list text, window title,
 * messages and confirmations against a length limit, and finally compares the copied texts with
 * the full values.
 */
#include <QAction>
#include <QTest>

#include "AppFixture.h"
#include "UserActions.h"
#include "app/Windows.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/WinMain.h"
#include "platform/ListBox.h"

namespace {

// One entry whose name, group and URL are a megabyte each, as a pasted page would make them.
class HugeValuesTest : public AppFixture {
protected:
    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        const QString data = folder.file(EntriesStore::FileName);
        WriteUnderneath(data,
                        QStringLiteral("insert into GroupTable values(1, 'All Groups'), "
                                       "(1, 'UnGroup'), (1, ?)"),
                        {hugeGroup});
        // The placeholders take name, group and URL in that order. The group equals the one
        // inserted above, so the entry belongs to it.
        WriteUnderneath(
            data, QStringLiteral("insert into ListTable values('2',?,?,'u','a','pw',?,'c','note')"),
            {hugeName, hugeGroup, hugeUrl});
        ASSERT_TRUE(makeApp().Event_Open());
        main = Windows::Live<WinMain>();
        ASSERT_NE(main, nullptr);
        QApplication::setActiveWindow(main);
    }

    // Reads the model's display text, which is what the list draws, whereas Cell() returns the
    // full value.
    static qsizetype shownLength(ListBox* list, int row)
    {
        return list->model()->data(list->model()->index(row, 0), Qt::DisplayRole).toString().size();
    }

    // 1 << 20 is 1048576 characters, far above the limit of 400.
    const QString hugeName = QString(1 << 20, QLatin1Char('N'));
    const QString hugeGroup = QString(1 << 20, QLatin1Char('G'));
    const QString hugeUrl = QStringLiteral("file:") + QString(1 << 20, QLatin1Char('u'));
    // A few hundred characters of the value, and the fixed words around it.
    static constexpr qsizetype Bound = 400;
    WinMain* main = nullptr;
};

TEST_F(HugeValuesTest, ListsTitlesAndMessagesShowTheHeadWhileCopiesStayWhole)
{
    EXPECT_LE(shownLength(main->lbList, 0), Bound);
    // Row 2 is the huge group, after the two pseudo-groups.
    EXPECT_LE(shownLength(main->lbGroup, 2), Bound);
    EXPECT_EQ(main->lbList->Cell(0, 0), hugeName) << "the row keeps the whole value";

    ClickRow(main->lbGroup, 2);
    EXPECT_LE(main->windowTitle().size(), Bound);
    EXPECT_TRUE(main->windowTitle().startsWith(QStringLiteral("Keyloft Mac - GGGG")));

    ClickRow(main->lbList, 0);
    MenuBar1::Instance()->Item(QStringLiteral("DocsOpenURL"))->trigger();
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_LE(fake.messages[0].size(), Bound);
    EXPECT_TRUE(
        fake.messages[0].startsWith(QStringLiteral("This address cannot be opened: file:")));

    // One answer for each deletion. Both decline, so the entry is still there to be copied below.
    fake.confirmAnswers = {false, false};
    MenuBar1::Instance()->Item(QStringLiteral("DocDel"))->trigger();
    main->lbGroup_ContextualMenuAction(QStringLiteral("Delete Group"));
    ASSERT_EQ(fake.confirmations.size(), 2u);
    EXPECT_LE(fake.confirmations[0].message.size(), Bound);
    EXPECT_LE(fake.confirmations[1].message.size(), 2 * Bound) << "entry and group names";

    MenuBar1::Instance()->Item(QStringLiteral("CopyNametoClipboard"))->trigger();
    MenuBar1::Instance()->Item(QStringLiteral("CopyURLtoClipboard"))->trigger();
    EXPECT_EQ(fake.copied, QStringList({hugeName, hugeUrl}));
}

}  // namespace
