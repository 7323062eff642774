/*
 * Presses the toolbar's buttons and the rows of its copy drop-down, then checks the clipboard, the
 * dialogs, the labels and the store. The tests choose a group and an entry through the fixture,
 * act on a control of main, and read what fake recorded. Where a total matters, its label is first
 * overwritten with a marker text, so that both an update and the lack of one can be seen. Store
 * contents are compared with before, or with the rows that should remain.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "GroupsFixture.h"
#include "platform/BevelButton.h"

namespace {

class ToolbarButtonsTest : public GroupsFixture {
protected:
    // A separator is written as "-", so one list comparison covers captions, order and grouping.
    QStringList copyRows() const
    {
        QStringList rows;
        for (const QAction* action : main->bbCopyDoc->menu()->actions()) {
            rows << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return rows;
    }
    // Matches the whole caption and gives null when no row has it. A separator has no such text,
    // so it is not returned for a real caption.
    QAction* copyRow(const QString& caption) const
    {
        for (QAction* action : main->bbCopyDoc->menu()->actions()) {
            if (action->text() == caption) return action;
        }
        return nullptr;
    }
    // Opens the drop-down by pressing the button, as a user does, and chooses the row with the
    // keyboard once the menu is up.
    void chooseFromTheButton(const QString& caption)
    {
        // The timer has to be set before the click. With InstantPopup the press opens the menu in
        // an event loop of its own, and mouseClick does not return until the menu closes. The zero
        // timer fires inside that loop, where the Return key chooses the row and ends it. Set
        // after the click, it would come too late and the test would hang.
        QTimer::singleShot(0, [this, caption] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_EQ(menu, main->bbCopyDoc->menu());
            menu->setActiveAction(copyRow(caption));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(main->bbCopyDoc, Qt::LeftButton);
    }
};

TEST_F(ToolbarButtonsTest, TheCopyDropDownHoldsItsTenRows)
{
    EXPECT_EQ(main->bbCopyDoc->text(), QStringLiteral("Copy"));
    EXPECT_EQ(main->bbCopyDoc->popupMode(), QToolButton::InstantPopup);
    // Captions are compared to the letter, with the double spaces in the Comment and Content rows.
    // Eight copy rows, the separator and Export Doc make ten.
    EXPECT_EQ(
        copyRows(),
        QStringList(
            {QStringLiteral("Name to Clipboard"), QStringLiteral("Username to Clipboard"),
             QStringLiteral("Group to Clipboard"), QStringLiteral("Acc Number to Clipboard"),
             QStringLiteral("Password to Clipboard"), QStringLiteral("URL to Clipboard"),
             QStringLiteral("Comment to  to Clipboard"), QStringLiteral("Content  to Clipboard"),
             QStringLiteral("-"), QStringLiteral("Export Doc")}));
}

TEST_F(ToolbarButtonsTest, EachCopyRowCopiesItsStoredFieldThePasswordAsASecret)
{
    chooseGroup(QStringLiteral("Work"));
    chooseEntry(QStringLiteral("Mail"));
    // No two expected texts are equal, so a row wired to another row's field fails its case.
    const struct {
        const char* row;
        QString copied;
    } cases[] = {
        {"Name to Clipboard", QStringLiteral("Mail")},
        {"Username to Clipboard", QStringLiteral("user-Mail")},
        {"Group to Clipboard", QStringLiteral("Work")},
        {"Acc Number to Clipboard", QStringLiteral("acc-Mail")},
        {"Password to Clipboard", QStringLiteral("s3cret")},
        {"URL to Clipboard", QStringLiteral("https://Mail.example")},
        {"Comment to  to Clipboard", QStringLiteral("comment-Mail")},
        {"Content  to Clipboard", QStringLiteral("note of Mail")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        fake.copied.clear();
        fake.secretCopies.clear();
        ASSERT_NE(copyRow(QLatin1String(c.row)), nullptr);
        copyRow(QLatin1String(c.row))->trigger();
        EXPECT_EQ(fake.copied, QStringList{c.copied});
        // Only the password row expects "s3cret". That copy must show up in both records, while
        // the other rows must leave secretCopies empty.
        const bool secret = c.copied == QLatin1String("s3cret");
        EXPECT_EQ(fake.secretCopies, secret ? QStringList{c.copied} : QStringList());
    }
    fake.copied.clear();
    copyRow(QStringLiteral("Export Doc"))->trigger();
    EXPECT_TRUE(fake.copied.isEmpty());
}

TEST_F(ToolbarButtonsTest, TheButtonOpensTheDropDownAndTheChosenRowCopies)
{
    chooseGroup(QStringLiteral("Home"));
    chooseEntry(QStringLiteral("Roof"));
    chooseFromTheButton(QStringLiteral("Password to Clipboard"));
    EXPECT_EQ(fake.secretCopies, QStringList{QStringLiteral("tiles")});
}

TEST_F(ToolbarButtonsTest, CopyRowsCopyNothingWithoutAnEntryOrWhenItsRowIsGone)
{
    // The fields still hold an entry copied earlier.
    chooseEntry(QStringLiteral("Bank"));
    copyRow(QStringLiteral("Name to Clipboard"))->trigger();
    ASSERT_EQ(fake.copied, QStringList{QStringLiteral("Bank")});
    fake.copied.clear();

    // Index -1 takes the selection away, so a row that relied on the leftover fields would still
    // copy Bank.
    main->lbList->SetListIndex(-1);
    for (QAction* action : main->bbCopyDoc->menu()->actions()) action->trigger();
    EXPECT_TRUE(fake.copied.isEmpty()) << fake.copied.join(QLatin1Char('/')).toStdString();

    // Deleted behind the list's back: the list still shows it, the store has it no more.
    chooseEntry(QStringLiteral("Roof"));
    // The deletion goes through the program's own connection, but nothing reloads the list, so
    // Roof stays selected in it.
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from ListTable where Name='Roof'")));
    ASSERT_TRUE(app->DataDB->Commit());
    for (QAction* action : main->bbCopyDoc->menu()->actions()) action->trigger();
    EXPECT_TRUE(fake.copied.isEmpty()) << fake.copied.join(QLatin1Char('/')).toStdString();
}

TEST_F(ToolbarButtonsTest, DeleteDocAsksAboutTheSelectedEntryAndKeepsTotalsOnCancel)
{
    // Choosing a group leaves no entry selected, which is why the first click only gets the
    // request to select one.
    chooseGroup(QStringLiteral("Work"));
    main->LabelSumName->setText(QStringLiteral("as it was"));
    QTest::mouseClick(main->bbDelDoc, Qt::LeftButton);
    EXPECT_EQ(fake.messages,
              QStringList{QStringLiteral("Please select first the doc to be deleted")});
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 2")) << "then the totals";

    chooseEntry(QStringLiteral("Mail"));
    main->LabelSumName->setText(QStringLiteral("as it was"));
    fake.confirmAnswers = {false};
    QTest::mouseClick(main->bbDelDoc, Qt::LeftButton);
    ASSERT_EQ(fake.confirmations.size(), 1u);
    EXPECT_EQ(fake.confirmations[0].message,
              QStringLiteral("Are you sure you want to delete  'Mail' (Doc) ?"));
    // The marker text is still there: a cancelled deletion returns before the totals are written,
    // unlike the refusal above.
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("as it was"));
    EXPECT_EQ(snapshot(), before);

    fake.confirmAnswers = {true};
    QTest::mouseClick(main->bbDelDoc, Qt::LeftButton);
    EXPECT_EQ(storedEntries(), QStringList({"Bank|Work", "Roof|Home", "Loose|UnGroup"}));
    // The list is still filtered by Work, so the total counts the one row shown and not the three
    // left in the store.
    EXPECT_EQ(cells(main->lbList), QStringList{QStringLiteral("Bank")});
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 1"));
}

TEST_F(ToolbarButtonsTest, DeleteDocOnAnEmptyListOrAnEntryGoneMeanwhileAsksNothing)
{
    chooseGroup(QStringLiteral("All Groups"));
    chooseEntry(QStringLiteral("Roof"));
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from ListTable where Name='Roof'")));
    ASSERT_TRUE(app->DataDB->Commit());
    fake.confirmAnswers = {true};
    QTest::mouseClick(main->bbDelDoc, Qt::LeftButton);
    EXPECT_TRUE(fake.confirmations.empty()) << "no question about a row that is gone";
    EXPECT_EQ(fake.messages, QStringList{App::EntryGoneText()});
    // The refusal also reloads the list: four entries less Roof leaves three, and the total
    // follows.
    EXPECT_EQ(cells(main->lbList), QStringList({"Bank", "Mail", "Loose"}));
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 3"));
    fake.messages.clear();

    chooseGroup(QStringLiteral("All Groups"));
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from ListTable")));
    ASSERT_TRUE(app->DataDB->Commit());
    // The list must be reloaded here. With rows still showing, the click would not reach the case
    // of an empty list, which has a message of its own.
    app->UpdatelbList();
    main->LabelSumName->setText(QStringLiteral("stale"));
    QTest::mouseClick(main->bbDelDoc, Qt::LeftButton);
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("You have no Doc")});
    EXPECT_EQ(main->LabelSumName->text(), QStringLiteral("Total: 0"));
}

TEST_F(ToolbarButtonsTest, DeleteGroupChecksTheListThenDeletesAndAlwaysUpdatesTheTotals)
{
    // Each refusal is decided before any question is asked, and the totals are still written
    // afterwards, so the marker "stale" must give way to "Total: 4" each time.
    const struct {
        QString chosen;  // empty: none
        QString message;
    } refusals[] = {
        {QString(), QStringLiteral("Please select first the group to be deleted")},
        {QStringLiteral("All Groups"), QStringLiteral("'All Groups' cannot be deleted! \n")},
        {QStringLiteral("UnGroup"), QStringLiteral("'UnGroup' cannot be deleted! \n")},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.chosen.toStdString());
        fake.messages.clear();
        if (r.chosen.isEmpty()) {
            main->lbGroup->SetListIndex(-1);
        } else {
            chooseGroup(r.chosen);
        }
        main->LabelSumGroup->setText(QStringLiteral("stale"));
        QTest::mouseClick(main->bbDelGroup, Qt::LeftButton);
        EXPECT_EQ(fake.messages, QStringList{r.message});
        EXPECT_EQ(main->LabelSumGroup->text(), QStringLiteral("Total: 4"));
    }
    EXPECT_TRUE(fake.confirmations.empty());
    EXPECT_EQ(snapshot(), before);

    chooseGroup(QStringLiteral("Home"));
    fake.confirmAnswers = {true};
    QTest::mouseClick(main->bbDelGroup, Qt::LeftButton);
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Work"}));
    EXPECT_EQ(main->LabelSumGroup->text(), QStringLiteral("Total: 3"));

    fake.messages.clear();
    // Even the two groups that cannot be deleted by the button are removed here, as only a wholly
    // empty list gives the last message.
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from GroupTable")));
    ASSERT_TRUE(app->DataDB->Commit());
    app->UpdatelbGroup();
    main->LabelSumGroup->setText(QStringLiteral("stale"));
    QTest::mouseClick(main->bbDelGroup, Qt::LeftButton);
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("You have no Group")});
    EXPECT_EQ(main->LabelSumGroup->text(), QStringLiteral("Total: 0"));
}

TEST_F(ToolbarButtonsTest, HoverHintsFollowTheItemWordButNotTheGroupWord)
{
    // The words are changed when the window already exists, so hints fixed while it was built
    // would fail. "Card" must appear in the hints, while "Folder" must not replace "Group".
    app->ItemName = QStringLiteral("Card");
    app->ItemGroup = QStringLiteral("Folder");
    const struct {
        QWidget* control;
        QString hint;
    } cases[] = {
        {main->bbCreateDoc, QStringLiteral("Create New Card")},
        {main->bbDelDoc, QStringLiteral("Delete Card from Database")},
        {main->bbCopyDoc, QStringLiteral("Copy selected item from Card to Clipboard")},
        {main->bbCreateGroup, QStringLiteral("Create New Group")},
        {main->bbDelGroup, QStringLiteral("Delete Group from Database")},
        {main->PopupColumn, QStringLiteral("Filter searching based on the selected item")},
    };
    QTest::mouseClick(main->bbHideTool, Qt::LeftButton);  // written while the bar is hidden too
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        QEvent enter(QEvent::Enter);
        // sendEvent calls the handlers before it returns, so the label can be read at once without
        // running the event loop.
        QApplication::sendEvent(c.control, &enter);
        EXPECT_EQ(main->LabelLeft->text(), c.hint);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c.control, &leave);
        EXPECT_EQ(main->LabelLeft->text(), c.hint) << "the hint stays";
    }
}

TEST_F(ToolbarButtonsTest, TheSearchModePopUpStaysHidden)
{
    // isVisibleTo tells whether the control would show if main did, so the answer does not depend
    // on main being on screen. The control is hidden yet still filled with its four choices.
    EXPECT_FALSE(main->PopupContains->isVisibleTo(main));
    EXPECT_EQ(main->PopupContains->count(), 4);
}

}  // namespace
