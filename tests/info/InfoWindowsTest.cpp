/*
 * Checks the About, Help, wizard, settings and store viewer windows by opening them from menu
 * items, main window buttons, handlers or Windows::Show and reading their widgets. Windows::Live
 * returns the open window of a type or null, so comparing pointers tells a reused window from a
 * new one, once settle() has carried out pending deletions. Some tests change fields of app midway
 * to show which texts are read only when a window is made. The second fixture fills the stores
 * with known secrets before each viewer test, so that the lists can be searched for them.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include "../mainwindow/WinMainFixture.h"
#include "app/Windows.h"
#include "info/WinAbout.h"
#include "info/WinHelp.h"
#include "info/WinSetting.h"
#include "info/WinStorages.h"
#include "info/WinWizard.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/WebAddresses.h"
#include "platform/BevelButton.h"
#include "platform/ColumnListBox.h"
#include "platform/Pictures.h"

namespace {

class InfoWindowsTest : public WinMainFixture {
protected:
    // Closing a window leaves its deletion to a posted event, which simulated clicks do not
    // deliver. Without this call Windows::Live could still find the closed window.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Feeds the failure message of the lock test, so that a window left open is named there.
    static QStringList visibleTitles()
    {
        QStringList titles;
        for (QWidget* shown : visibleWindows()) titles << shown->windowTitle();
        return titles;
    }
};

// ---- About --------------------------------------------------------------------------------

TEST_F(InfoWindowsTest, AboutShowsTheSettingsOfTheStore)
{
    MenuBar1::Instance()->Item(QStringLiteral("HelpAbout"))->trigger();
    auto* about = Windows::Live<WinAbout>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Keyloft Mac"));
    EXPECT_EQ(about->Label1->text(), QStringLiteral("About Keyloft Mac 1.3"));
    EXPECT_EQ(about->Label2->text(), QStringLiteral("Save your secret data in secure storage"));
    EXPECT_EQ(about->Label5->text(), QStringLiteral("Modified Date:- May 27 2011"));
    EXPECT_EQ(about->Label4->text(), QStringLiteral("Full Install and Uninstall Version"));
    EXPECT_EQ(about->Label8->text(), QStringLiteral("All Right Reserved."));
    EXPECT_EQ(about->Label9->text(), WinAbout::CopyrightNotice);
    EXPECT_EQ(about->BevelButton1->text(), WebAddresses::HomePage);
    EXPECT_EQ(about->size(), QSize(477, 336));
    EXPECT_EQ(about->minimumSize(), about->maximumSize());
    EXPECT_EQ(about->bbVisit->Picture(), Pictures::voip_241());
    EXPECT_EQ(about->bbEnterKey->Picture(), Pictures::book_24());
    EXPECT_EQ(about->bbClose->Picture(), Pictures::close_24());

    // Asked again: the same window, its texts not filled again.
    app->ProgramName = QStringLiteral("Changed");
    MenuBar1::Instance()->Item(QStringLiteral("HelpAbout"))->trigger();
    EXPECT_EQ(Windows::Live<WinAbout>(), about);
    // ProgramName has changed by now, so the old name in the label proves that showing an open
    // window does not fill it again.
    EXPECT_EQ(about->Label1->text(), QStringLiteral("About Keyloft Mac 1.3"));
}

TEST_F(InfoWindowsTest, AboutShowsAnOlderStoresTextsAndMissingOnesAsEmpty)
{
    // The fields have to be set before the window is shown, because it takes its texts when it is
    // made.
    app->ProgramName = QStringLiteral("Keyloft <b>Pro</b>");
    app->Version.clear();
    app->CreatedDate.clear();
    auto* about = Windows::Show<WinAbout>();
    ASSERT_NE(about, nullptr);
    // The blank before the version stays when the version is empty, hence the space at the end:
    // "About ", the name, a blank and nothing more.
    EXPECT_EQ(about->Label1->text(), QStringLiteral("About Keyloft <b>Pro</b> "));
    // Plain text makes the label show the <b> tags of the name as typed; Qt's automatic format
    // could take them for markup and print bold text.
    EXPECT_EQ(about->Label1->textFormat(), Qt::PlainText);
    // Without a date the text stops at the colon. With one, as in the test above, "- May 27 2011"
    // follows it.
    EXPECT_EQ(about->Label5->text(), QStringLiteral("Modified Date:"));
}

TEST_F(InfoWindowsTest, AboutButtonsOpenTheMakersPagesAndClose)
{
    auto* about = Windows::Show<WinAbout>();
    ASSERT_NE(about, nullptr);
    QTest::mouseClick(about->bbVisit, Qt::LeftButton);
    QTest::mouseClick(about->BevelButton1, Qt::LeftButton);
    QTest::mouseClick(about->bbEnterKey, Qt::LeftButton);
    // An ASSERT, as the next lines index into the list. Its entries stand in the order of the
    // clicks.
    ASSERT_EQ(fake.opened.size(), 3u);
    EXPECT_EQ(fake.opened[0], QUrl(WebAddresses::HomePage));
    EXPECT_EQ(fake.opened[1], QUrl(WebAddresses::HomePage));
    EXPECT_EQ(fake.opened[2], QUrl(WebAddresses::AboutDetail));
    // If AboutDetail were the same as HomePage, the check on opened[2] could not tell the two
    // targets apart. The next two lines keep it distinct from the other pages as well.
    EXPECT_NE(WebAddresses::AboutDetail, WebAddresses::HomePage);
    EXPECT_NE(WebAddresses::AboutDetail, WebAddresses::ProductDetail);
    EXPECT_NE(WebAddresses::AboutDetail, WebAddresses::ReleaseNotes);

    QTest::mouseClick(about->bbClose, Qt::LeftButton);
    settle();
    EXPECT_EQ(Windows::Live<WinAbout>(), nullptr);
}

// ---- Help and wizard ----------------------------------------------------------------------

TEST_F(InfoWindowsTest, HelpHasNoMenuItemAndShowsItsWelcomeLine)
{
    EXPECT_EQ(MenuBar1::Instance()->Item(QStringLiteral("HelpHelp")), nullptr);
    // With no menu item to trigger, the handler is called directly. It opens the window although
    // it returns false, unlike _ToolsSetting_Action(), which returns true.
    EXPECT_FALSE(win->_HelpHelp_Action());
    auto* help = Windows::Live<WinHelp>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Keyloft Mac -Help"));
    EXPECT_EQ(help->LabelLeft->text(), QStringLiteral("Welcome to The  Keyloft Mac 1.3 - Help"));
    EXPECT_EQ(help->lbGroup->topLevelItemCount(), 0);
    EXPECT_TRUE(help->taListContent->toPlainText().isEmpty());
}

TEST_F(InfoWindowsTest, HelpStretchesItsPanelAndKeepsTheTopicListsWidth)
{
    auto* help = Windows::Show<WinHelp>();
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->size(), QSize(743, 428));
    // The lists sit inside a panel, so their own geometry is relative to it; this gives their
    // place in the window, where one set of numbers can be compared.
    const auto inWindow = [help](QWidget* w) { return QRect(w->mapTo(help, QPoint()), w->size()); };
    EXPECT_EQ(inWindow(help->lbGroup), QRect(-1, 46, 206, 359));
    EXPECT_EQ(inWindow(help->taListContent), QRect(212, 46, 532, 359));

    // The window grows by 200 by 100. The content box takes both, from 532 x 359 to 732 x 459,
    // while the topic list keeps its width of 206 and grows only in height. The panel starts at -1
    // and is 944 wide, so it ends exactly at the right edge, 943. It ends at 46 + 460 = 506, which
    // leaves 3 pixels above the label at 509.
    help->resize(943, 528);
    EXPECT_EQ(help->PPanelMain->geometry(), QRect(-1, 46, 944, 460));
    EXPECT_EQ(inWindow(help->lbGroup), QRect(-1, 46, 206, 459));
    EXPECT_EQ(inWindow(help->taListContent), QRect(212, 46, 732, 459));
    EXPECT_EQ(help->LabelLeft->geometry(), QRect(8, 509, 592, 18));
    EXPECT_EQ(help->minimumSize(), QSize(64, 64));
}

TEST_F(InfoWindowsTest, NothingShowsTheWizardAndLockClosesEveryInformationWindow)
{
    auto* wizard = Windows::Show<WinWizard>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("New Data with Wizard"));
    EXPECT_EQ(wizard->size(), QSize(600, 317));
    EXPECT_TRUE(wizard->children().isEmpty());
    EXPECT_FALSE(wizard->windowFlags() & Qt::WindowMaximizeButtonHint);

    Windows::Show<WinAbout>();
    Windows::Show<WinHelp>();
    win->bbSetting->click();
    win->bbStorage->click();
    // The wizard, About, Help, the settings form and the store viewer make five; the main window
    // is the sixth.
    ASSERT_EQ(visibleWindows().size(), 6);

    app->AllWindowsClose();
    settle();
    EXPECT_EQ(Windows::Live<WinAbout>(), nullptr);
    EXPECT_EQ(Windows::Live<WinHelp>(), nullptr);
    EXPECT_EQ(Windows::Live<WinWizard>(), nullptr);
    EXPECT_EQ(Windows::Live<WinSetting>(), nullptr);
    EXPECT_EQ(Windows::Live<WinStorages>(), nullptr);
    // This covers the main window too: locking leaves nothing of the program on the screen.
    EXPECT_TRUE(visibleWindows().isEmpty()) << visibleTitles().join(QLatin1Char('|')).toStdString();
}

// ---- Settings form ------------------------------------------------------------------------

TEST_F(InfoWindowsTest, SettingsFormKeepsItsTextOnlyWhileOpen)
{
    // Both hidden buttons and the unnamed menu handler show the one form.
    win->bbOption->click();
    auto* form = Windows::Live<WinSetting>();
    ASSERT_NE(form, nullptr);
    // click() fires a button even while it is hidden; only a disabled button ignores it. The
    // pointer check below shows that each way leads to the form already open.
    win->bbSetting->click();
    EXPECT_TRUE(win->_ToolsSetting_Action());
    EXPECT_EQ(Windows::Live<WinSetting>(), form);
    EXPECT_EQ(MenuBar1::Instance()->Item(QStringLiteral("ToolsSetting")), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Keyloft Mac -Setting"));
    EXPECT_EQ(form->size(), QSize(539, 443));

    // Tab walks the nine fields in order, typing into each.
    const QStringList storesBefore =
        storedRows(SettingsStore::FileName, QStringLiteral("select * from Initial")) +
        storedRows(EntriesStore::FileName, QStringLiteral("select * from ListTable"));
    // focusWidget() returns null while no window of the program is active, and the loop below uses
    // its result unchecked.
    QApplication::setActiveWindow(form);
    form->tfNamePre->setFocus();
    QStringList order;
    // Each field gets its place in the tab order as text, "v0" to "v8". That is why tfURL, the
    // sixth, is expected to hold "v5" further down.
    for (int i = 0; i < 9; ++i) {
        QWidget* field = QApplication::focusWidget();
        order << field->objectName();
        QTest::keyClicks(field, QStringLiteral("v%1").arg(i));
        QTest::keyClick(field, Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{"tfNamePre", "tfNameSuff", "tfUNpre", "tfUNsuff", "tfPw", "tfURL",
                                  "tfAcc", "tfComment", "tfTemp"}));
    // tfTemp is a text edit, where Tab can also insert a tab character. The bare "v8" shows that
    // Tab left the field and added nothing.
    EXPECT_EQ(form->tfTemp->toPlainText(), QStringLiteral("v8"));
    EXPECT_EQ(form->tfPw->echoMode(), QLineEdit::Normal);

    // OK does nothing: the text stays and no store changes.
    QTest::mouseClick(form->bbEdit, Qt::LeftButton);
    EXPECT_EQ(Windows::Live<WinSetting>(), form);
    EXPECT_EQ(form->tfURL->text(), QStringLiteral("v5"));
    // The same two queries as before the typing are run again, so a row added, removed or altered
    // by OK would make the lists differ.
    EXPECT_EQ(storedRows(SettingsStore::FileName, QStringLiteral("select * from Initial")) +
                  storedRows(EntriesStore::FileName, QStringLiteral("select * from ListTable")),
              storesBefore);

    QTest::mouseClick(form->bbClear, Qt::LeftButton);
    // The search finds line edits only; tfTemp is of another type and is checked separately below.
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    }
    EXPECT_TRUE(form->tfTemp->toPlainText().isEmpty());
    // Clearing a form that is already empty must work as well and must not close it.
    QTest::mouseClick(form->bbClear, Qt::LeftButton);
    EXPECT_EQ(Windows::Live<WinSetting>(), form);

    QTest::keyClicks(form->tfComment, QStringLiteral("kept?"));
    QTest::mouseClick(form->bbCancel, Qt::LeftButton);
    settle();
    EXPECT_EQ(Windows::Live<WinSetting>(), nullptr);
    // Renamed while no form exists, so the next one is built with the new name in its title. The
    // empty comment field shows that the text typed before Cancel was not carried over.
    app->ProgramName = QStringLiteral("Renamed");
    win->bbSetting->click();
    form = Windows::Live<WinSetting>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->tfComment->text().isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Renamed -Setting"));
}

// ---- Store viewer -------------------------------------------------------------------------

class StoreViewerTest : public InfoWindowsTest {
protected:
    // Leaves the stores holding what the viewer has to mask: a master password and three entries
    // that differ only in their password, the second of which is empty.
    void SetUp() override
    {
        InfoWindowsTest::SetUp();
        ASSERT_TRUE(app->RewriteMasterPassword(QStringLiteral("master-secret")));
        app->StoragesGetUpdate();
        ASSERT_TRUE(app->DataSeedGroups());
        for (const char* pw : {"entry-secret-1", "", "entry-secret-3"}) {
            ASSERT_TRUE(app->DataDB->SQLExecute(
                QStringLiteral("insert into ListTable values('2', 'Name', 'UnGroup', 'user', "
                               "'acc', ?, 'url', 'comment', 'note')"),
                {QString::fromLatin1(pw)}));
        }
        ASSERT_TRUE(app->DataDB->Commit());
    }

    // Makes one string of each row, its cells joined by '|', so that a whole list can be compared
    // at once. The columns are counted from the model, so an extra column would show up as an
    // extra cell.
    static QStringList rows(const ColumnListBox* box)
    {
        QStringList result;
        for (int row = 0; row < box->ListCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < box->model()->columnCount(); ++column) {
                cells << box->Cell(row, column);
            }
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }
};

TEST_F(StoreViewerTest, NeverShowsAPasswordOrTheMasterPasswordRecord)
{
    // An ordinary setting next to the record: it has to appear in full, which shows that the mask
    // falls on single rows and not on the whole value column.
    ASSERT_TRUE(app->StoragesDB->SQLExecute(
        QStringLiteral("insert into Initial values('Custom', 'kept')")));
    ASSERT_TRUE(app->StoragesDB->Commit());
    win->bbStorage->click();
    auto* viewer = Windows::Live<WinStorages>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Storages"));
    EXPECT_EQ(viewer->size(), QSize(872, 517));

    const QStringList settings = rows(viewer->lbStorageValue);
    EXPECT_TRUE(settings.contains(QStringLiteral("pwWin|******")));
    EXPECT_TRUE(settings.contains(QStringLiteral("ProgramName|Keyloft Mac")));
    EXPECT_TRUE(settings.contains(QStringLiteral("Custom|kept")));
    // The middle entry has an empty password and still shows ******, so the list does not give
    // away which entries have none.
    EXPECT_EQ(rows(viewer->lbList),
              (QStringList{"2|Name|UnGroup|user|acc|******|url|comment|note",
                           "2|Name|UnGroup|user|acc|******|url|comment|note",
                           "2|Name|UnGroup|user|acc|******|url|comment|note"}));
    EXPECT_EQ(rows(viewer->lbGroup), (QStringList{"1|All Groups", "1|UnGroup"}));

    // No cell, under any role, holds a secret.
    const QStringList secrets{QStringLiteral("master-secret"), app->pwWin,
                              QStringLiteral("entry-secret-1"), QStringLiteral("entry-secret-3")};
    for (const ColumnListBox* box : {viewer->lbStorageValue, viewer->lbList, viewer->lbGroup}) {
        const QAbstractItemModel* model = box->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                // A model can hold other text for tooltips, editing or custom data than it
                // displays. Running from role 0, the display role, up to Qt::UserRole searches
                // those as well.
                for (int role = 0; role <= Qt::UserRole; ++role) {
                    const QString shown = model->index(row, column).data(role).toString();
                    for (const QString& secret : secrets) {
                        // contains() and not equality, so a secret inside a longer text is found
                        // too. Roles without text come back as an empty string and are passed
                        // over.
                        EXPECT_FALSE(!shown.isEmpty() && shown.contains(secret))
                            << box->objectName().toStdString() << " " << row << "," << column;
                    }
                }
            }
        }
    }
}

TEST_F(StoreViewerTest, EveryFillReplacesTheLastAndTheHiddenPushButtonOnlyShows)
{
    win->bbStorage->click();
    win->bbStorage->click();
    auto* viewer = Windows::Live<WinStorages>();
    ASSERT_NE(viewer, nullptr);
    // The store was read twice by now. If a fill added to the list instead of replacing it, there
    // would be 6 entries and 4 groups.
    EXPECT_EQ(viewer->lbList->ListCount(), 3);
    EXPECT_EQ(viewer->lbGroup->ListCount(), 2);
    const int settings = viewer->lbStorageValue->ListCount();

    // Shown again without a fill: the rows of the last fill stay.
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("delete from ListTable")));
    ASSERT_TRUE(app->DataDB->Commit());
    win->PushButton1->click();
    EXPECT_EQ(Windows::Live<WinStorages>(), viewer);
    EXPECT_EQ(viewer->lbList->ListCount(), 3);
    EXPECT_EQ(viewer->lbStorageValue->ListCount(), settings);

    viewer->close();
    settle();
    // This window is new and has never been filled. The entries were deleted above, so their empty
    // list proves little, but the settings and groups are still in the stores and stay unread.
    win->PushButton1->click();
    viewer = Windows::Live<WinStorages>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->lbStorageValue->ListCount(), 0);
    EXPECT_EQ(viewer->lbList->ListCount(), 0);
    EXPECT_EQ(viewer->lbGroup->ListCount(), 0);
    // The headers are there without a fill. Column 5, counted from 0, is the sixth cell, where the
    // mask stands in the rows above.
    EXPECT_EQ(viewer->lbList->model()->headerData(5, Qt::Horizontal).toString(),
              QStringLiteral("Password"));
}

TEST_F(StoreViewerTest, AFailedReadIsReportedAndLeavesOnlyThatListEmpty)
{
    // Entries and groups share this database. Dropping one table makes a single read fail while
    // its neighbour still succeeds.
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral("drop table GroupTable")));
    ASSERT_TRUE(app->DataDB->Commit());
    win->bbStorage->click();
    auto* viewer = Windows::Live<WinStorages>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->lbList->ListCount(), 3);
    EXPECT_EQ(viewer->lbGroup->ListCount(), 0);
    // An ASSERT, as the next line reads the first message. Only the start of that message is
    // compared.
    ASSERT_EQ(fake.messages.size(), 1) << "only the store that failed";
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("DataQ Error: ")));
}

}  // namespace
