/*
 * Tests the program from start to quit: creating and opening the two stores, logging in, reporting
 * store errors, rewriting the master password and closing windows. The fixtures supply a data
 * folder, the app and a fake that collects message boxes, so a test can compare the exact reports.
 * StoreErrorTest and WindowsTest start the app in SetUp, so their tests begin with a running
 * program and no master password. Results are often read back from the store files with
 * storedRows, which shows what was really committed rather than what the app holds in memory.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "LoginSteps.h"
#include "app/Windows.h"
#include "mainwindow/WinMain.h"
#include "security/MasterPassword.h"
#include "security/WinAppPassword.h"

namespace {

using LoginSteps::answered;
using LoginSteps::typeAndConfirm;

// Written as the content of either store to make its opening fail, and compared afterwards to show
// that the file was not changed.
const QString Garbage = QStringLiteral(
    "Not a database at all, though longer than the header of one. 0123456789abcdefghijklmnop");

class StartUpTest : public AppFixture {};

TEST_F(StartUpTest, FirstStartCreatesBothStoresAndShowsOnlyTheMainWindow)
{
    ASSERT_TRUE(makeApp().Event_Open());
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    // Ordering sqlite_master by rowid lists the tables as they were created, so this also fixes
    // that ListTable comes before GroupTable.
    EXPECT_EQ(storedRows(QStringLiteral("mydata.pwd"),
                         QStringLiteral("select name from sqlite_master order by rowid")),
              QStringList({QStringLiteral("ListTable"), QStringLiteral("GroupTable")}));
    // These nine rows are the full set of settings; later tests only count them and expect 9.
    EXPECT_EQ(storedRows(QStringLiteral("storage.kfs"),
                         QStringLiteral("select Name from Initial order by rowid")),
              QStringList({QStringLiteral("ProgramName"), QStringLiteral("Version"),
                           QStringLiteral("VerInstall"), QStringLiteral("ItemGroup"),
                           QStringLiteral("ItemName"), QStringLiteral("Slogan"),
                           QStringLiteral("CreatedDate"), QStringLiteral("pwWin"),
                           QStringLiteral("PosisiLock")}));
    for (const QString& name : {QStringLiteral("mydata.pwd"), QStringLiteral("storage.kfs")}) {
        // Both files hold private data: mode 0600 passes, while 0640 would fail because its group
        // read bit is in the mask below.
        const auto permissions = QFileInfo(folder.file(name)).permissions();
        EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        EXPECT_FALSE(permissions &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther))
            << name.toStdString();
    }
    EXPECT_EQ(app->ItemName, QStringLiteral("Doc"));
    EXPECT_FALSE(app->IsMasterPasswordSet());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

    const auto shown = visibleWindows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], Windows::Live<WinMain>());
    EXPECT_EQ(shown[0]->windowTitle(), QStringLiteral("Keyloft Mac - Home"));
    // With no password set, the login window must not even be registered, let alone be visible.
    EXPECT_EQ(Windows::Live<WinAppPassword>(), nullptr);

    // Closing must end the connection and leave the nine settings in place, neither dropped nor
    // added twice.
    app->Event_Close();
    EXPECT_FALSE(app->DataDB->IsConnected());
    EXPECT_EQ(
        storedRows(QStringLiteral("storage.kfs"), QStringLiteral("select * from Initial")).size(),
        9);
}

TEST_F(StartUpTest, AStoreThatIsNotADatabaseIsReportedAndLeftUntouched)
{
    // 26 is SQLite's result code for a file that is not a database. The settings store is opened
    // first, so in the entries case it has already opened well when the failure comes, and still
    // only one box may appear.
    const struct {
        QString file;
        QStringList prefixes;  // one box: the store that failed, never the other one
    } cases[] = {
        {QStringLiteral("mydata.pwd"), {QStringLiteral("DataQ Error: 26\n\n")}},
        {QStringLiteral("storage.kfs"), {QStringLiteral("Storages Error: 26\n\n")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Each round spoils one store only, so the box can be traced to that file.
        folder.write(c.file, Garbage.toLatin1());
        fake.messages.clear();
        App& started = makeApp();
        EXPECT_FALSE(started.Event_Open());
        ASSERT_EQ(fake.messages.size(), c.prefixes.size());
        for (int i = 0; i < c.prefixes.size(); ++i) {
            EXPECT_TRUE(fake.messages[i].startsWith(c.prefixes[i]))
                << fake.messages[i].toStdString();
        }
        EXPECT_TRUE(visibleWindows().isEmpty());
        // The app is taken down before the bytes are compared, so a change made while it shuts
        // down would be noticed too.
        discardApp();
        EXPECT_EQ(folder.read(c.file), Garbage.toLatin1());
        // Otherwise the next round would start with two bad files and could fail for the wrong
        // one.
        QFile::remove(folder.file(c.file));
    }
}

TEST_F(StartUpTest, StoresWithoutTheirTablesGetThem)
{
    // An empty file is an empty database to the engine; the other holds a foreign table.
    folder.write(QStringLiteral("mydata.pwd"), QByteArray());
    {
        // The inner block ends this connection before the app opens the same file.
        Database settings(folder.file(QStringLiteral("storage.kfs")));
        ASSERT_TRUE(settings.CreateDatabaseFile());
        ASSERT_TRUE(settings.SQLExecute(QStringLiteral("create table Other(x)")));
        ASSERT_TRUE(settings.Commit());
    }
    // Missing tables are an ordinary case: the start must succeed and add them without a message,
    // even beside a table it does not know.
    ASSERT_TRUE(makeApp().Event_Open());
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(storedRows(QStringLiteral("mydata.pwd"),
                         QStringLiteral("select name from sqlite_master order by rowid")),
              QStringList({QStringLiteral("ListTable"), QStringLiteral("GroupTable")}));
    EXPECT_EQ(
        storedRows(QStringLiteral("storage.kfs"), QStringLiteral("select * from Initial")).size(),
        9);
    EXPECT_EQ(app->ProgramName, QStringLiteral("Keyloft Mac"));
}

TEST_F(StartUpTest, StoresWhoseTableNamesDifferInLetterCaseStartWithoutAReport)
{
    {
        // SQLite compares table names without regard to letter case, so "listtable" already is
        // ListTable, and creating it again would fail.
        Database data(folder.file(QStringLiteral("mydata.pwd")));
        ASSERT_TRUE(data.CreateDatabaseFile());
        // The app's own statements are used with only the names changed, so the columns stay
        // right. Both replacements run on each statement, and a name that is not in it changes
        // nothing.
        for (const QString& statement :
             {EntriesStore::CreateListTable, EntriesStore::CreateGroupTable}) {
            ASSERT_TRUE(data.SQLExecute(QString(statement)
                                            .replace(QLatin1String("ListTable"), "listtable")
                                            .replace(QLatin1String("GroupTable"), "grouptable")));
        }
        ASSERT_TRUE(data.Commit());
        Database settings(folder.file(QStringLiteral("storage.kfs")));
        ASSERT_TRUE(settings.CreateDatabaseFile());
        ASSERT_TRUE(settings.SQLExecute(QStringLiteral("create table INITIAL(Name, Value)")));
        // Only two of the nine settings are given. The name "Mine" differs from the usual one, so
        // finding it after the start proves that this table was read and not replaced.
        ASSERT_TRUE(settings.SQLExecute(
            QStringLiteral("insert into INITIAL values('ProgramName','Mine'),('pwWin','pwWin')")));
        ASSERT_TRUE(settings.Commit());
    }
    ASSERT_TRUE(makeApp().Event_Open());
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(app->ProgramName, QStringLiteral("Mine"));
    // The two lower-case names alone must remain; a check that respected letter case would have
    // tried to add a second pair.
    EXPECT_EQ(storedRows(QStringLiteral("mydata.pwd"),
                         QStringLiteral("select name from sqlite_master order by rowid")),
              QStringList({QStringLiteral("listtable"), QStringLiteral("grouptable")}));
}

TEST_F(StartUpTest, AStoreThatCannotBeCreatedEndsTheStart)
{
    // A dangling link stands where the file would go: nothing may be written through it. The
    // settings store is opened first.
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("nowhere/x")),
                            folder.file(QStringLiteral("storage.kfs"))));
    EXPECT_FALSE(makeApp().Event_Open());
    EXPECT_EQ(
        fake.messages,
        QStringList({QStringLiteral(
            "Database Error\n\nThere was an error when creating the Storage.kds database.")}));
    // The first app must be gone before another one is made for the second part of the test.
    discardApp();

    // A data folder that cannot be made takes no lock file either: the start ends there,
    // before any store.
    fake.messages.clear();
    // The dangling link is still there, so no folder can be made below it, and opening the lock
    // file inside fails with ENOENT, the reason quoted in the message.
    const QString below = folder.file(QStringLiteral("storage.kfs/below"));
    // Made directly instead of through makeApp, because this app needs a different data folder.
    app = std::make_unique<App>(argc, argv, below);
    EXPECT_FALSE(app->Event_Open());
    EXPECT_EQ(fake.messages,
              QStringList(
                  {QStringLiteral("The program cannot make sure that it runs only once: \"%1\" "
                                  "cannot be opened or created (%2). Make sure that its folder "
                                  "exists and that you may write there, or remove the file if it "
                                  "is there, then start the program again. This copy quits without "
                                  "opening your data.")
                       .arg(QDir::toNativeSeparators(below + QStringLiteral("/keyloft.lock")),
                            QString::fromLocal8Bit(std::strerror(ENOENT)))}));
    // A null pointer shows that the start ended before a settings store object was even created.
    EXPECT_EQ(app->StoragesDB, nullptr);
}

class LoginTest : public LoginFixture {};

TEST_F(LoginTest, WithAPasswordOnlyTheLoginWindowShowsUntilTheRightOneIsTyped)
{
    // startLocked takes the record to store as the master password: a hash here, plain text in
    // some tests below.
    WinAppPassword* login = startLocked(*MasterPassword::Hash(QStringLiteral("open sesame")));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(visibleWindows(), QList<QWidget*>({login}));
    EXPECT_EQ(login->windowTitle(), QStringLiteral("Keyloft Mac"));
    EXPECT_EQ(login->size(), QSize(335, 104));
    EXPECT_EQ(login->minimumSize(), QSize(335, 104));
    EXPECT_EQ(Windows::Live<WinMain>(), nullptr) << "the main window is not even made";

    // Differs from the right password only in the capital S, so the comparison must respect letter
    // case.
    typeAndConfirm(login, QStringLiteral("open Sesame"));
    EXPECT_EQ(fake.messages, QStringList({QStringLiteral("Wrong Password!")}));
    // A refused text stays in the field so that the user can correct it.
    EXPECT_EQ(login->tfPW->text(), QStringLiteral("open Sesame"));
    EXPECT_EQ(visibleWindows(), QList<QWidget*>({login}));

    // keyClicks adds to what is in the field, so the refused text has to go first.
    login->tfPW->clear();
    QTest::keyClicks(login->tfPW, QStringLiteral("open sesame"));
    // The click only starts the check on another thread; the result arrives later through the
    // event loop, so the expectations below must wait for the window's answer.
    answered(login, [login] { QTest::mouseClick(login->PushPW, Qt::LeftButton); });
    // Still the one message from the refused attempt: the right password adds none.
    EXPECT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(Windows::Live<WinAppPassword>(), nullptr);
    ASSERT_NE(Windows::Live<WinMain>(), nullptr);
    EXPECT_EQ(visibleWindows(), QList<QWidget*>({Windows::Live<WinMain>()}));
    EXPECT_EQ(app->PosisiLock, QStringLiteral("notyet"));
}

TEST_F(LoginTest, ControlsStandAtTheirPlacesAndTabGoesFieldCancelOk)
{
    // No OK is pressed in this test, so a plain record will do and no hash has to be computed.
    WinAppPassword* login = startLocked(QStringLiteral("legacy"));
    ASSERT_NE(login, nullptr);
    const struct {
        QWidget* control;
        QRect place;
    } cases[] = {
        {login->Rectangle1, {111, 28, 204, 22}}, {login->PushCancel, {218, 68, 97, 22}},
        {login->Label1, {111, 9, 190, 18}},      {login->PushPW, {111, 68, 95, 22}},
        {login->Canvas1, {19, 14, 78, 73}},      {login->tfPW, {111, 28, 204, 22}},
    };
    // Rectangle1 and tfPW share one place, 111, 28, 204 by 22, because the field lies exactly over
    // its frame.
    for (const auto& c : cases)
        EXPECT_EQ(c.control->geometry(), c.place) << c.control->objectName().toStdString();
    EXPECT_EQ(login->Label1->text(), QStringLiteral("Please Enter Your Master Password:"));
    EXPECT_EQ(login->tfPW->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(login->Canvas1->pixmap().isNull()) << "the logo is shown";

    // Qt gives keyboard focus only within the active window; without this, focusWidget could be
    // null and the Tab presses would have no target.
    QApplication::setActiveWindow(login);
    login->tfPW->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), login->PushCancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), login->PushPW);
}

TEST_F(LoginTest, ReturnIsOkEscapeDoesNothingAndCancelMinimises)
{
    WinAppPassword* login = startLocked(QStringLiteral("legacy"));
    ASSERT_NE(login, nullptr);
    // Escape is sent to the field and to Cancel, as either could handle the key itself before it
    // reaches the window.
    QTest::keyClick(login->tfPW, Qt::Key_Escape);
    QTest::keyClick(login->PushCancel, Qt::Key_Escape);
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(fake.messages.isEmpty());

    // Cancel neither quits nor opens anything: the program stays locked behind a minimised window.
    QTest::mouseClick(login->PushCancel, Qt::LeftButton);
    EXPECT_TRUE(login->isMinimized());
    EXPECT_EQ(Windows::Live<WinMain>(), nullptr);

    // Return while the focus is on Cancel still means OK.
    login->PushCancel->setFocus();
    // The field is empty, so the wrong-password message proves that OK ran; a press of Cancel
    // would have produced no message.
    answered(login, [login] { QTest::keyClick(login->PushCancel, Qt::Key_Return); });
    EXPECT_EQ(fake.messages, QStringList({QStringLiteral("Wrong Password!")}));
}

TEST_F(LoginTest, ALegacyPlainPasswordUnlocksOnceAndIsStoredAsAHash)
{
    WinAppPassword* login = startLocked(QStringLiteral("old plain"));
    ASSERT_NE(login, nullptr);
    typeAndConfirm(login, QStringLiteral("old plain"));
    EXPECT_TRUE(fake.messages.isEmpty());
    ASSERT_NE(Windows::Live<WinMain>(), nullptr);
    // Read from the file and not from the app, since the point is what the unlock left on disk.
    const QStringList stored =
        storedRows(QStringLiteral("storage.kfs"),
                   QStringLiteral("select Value from Initial where Name='pwWin'"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(MasterPassword::Classify(stored[0]), MasterPassword::Form::Hash);
    // The new hash must still accept the same password, or the user would be locked out at the
    // next start.
    EXPECT_TRUE(MasterPassword::CheckMasterPassword(stored[0], QStringLiteral("old plain")));
}

// With a plain store no password can be checked against such a record: the login says so and
// what the user can do, instead of "Wrong Password!" forever.
TEST_F(LoginTest, MissingEmptyOrDamagedRecordsKeepTheProgramLockedAndSaySo)
{
    const struct {
        const char* label;
        std::optional<QString> pwWin;  // nullopt: no row at all
    } cases[] = {
        {"missing row", std::nullopt},
        {"empty row", QString()},
        {"damaged hash", QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$AAAA$AAAA")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Run by hand to end the app of the previous round, so that its store files can be removed
        // and made anew.
        TearDown();
        QFile::remove(folder.file(QStringLiteral("mydata.pwd")));
        QFile::remove(folder.file(QStringLiteral("storage.kfs")));
        fake.messages.clear();
        prepareStores(c.pwWin.value_or(QString()));
        // prepareStores writes a row in any case, so the "missing row" case deletes it afterwards
        // and commits, before the app starts.
        if (!c.pwWin) {
            Database settings(folder.file(QStringLiteral("storage.kfs")));
            ASSERT_TRUE(settings.Connect());
            ASSERT_TRUE(
                settings.SQLExecute(QStringLiteral("delete from Initial where Name='pwWin'")));
            ASSERT_TRUE(settings.Commit());
        }
        // A bad record does not make the start fail; it leads to the login window, where the
        // problem is explained.
        ASSERT_TRUE(makeApp().Event_Open());
        WinAppPassword* login = Windows::Live<WinAppPassword>();
        ASSERT_NE(login, nullptr);
        // Three tempting guesses: nothing, the value stored when no password is set, and the
        // record's own text. For the empty row the first and the last are the same, and neither
        // may unlock.
        for (const QString& typed :
             {QString(), QStringLiteral("pwWin"), c.pwWin.value_or(QString())}) {
            typeAndConfirm(login, typed);
        }
        // One message for each of the three attempts, so repeating does not silence the
        // explanation.
        ASSERT_EQ(fake.messages.size(), 3);
        for (const QString& message : fake.messages) {
            EXPECT_TRUE(message.startsWith(
                QStringLiteral("The master password record in \"storage.kfs\" is damaged")))
                << message.toStdString();
            EXPECT_TRUE(message.contains(folder.path())) << "says where to remove it";
        }
        EXPECT_EQ(Windows::Live<WinMain>(), nullptr);
    }
}

class StoreErrorTest : public AppFixture {
protected:
    void SetUp() override { ASSERT_TRUE(makeApp().Event_Open()); }
};

// The report names each store whose operation failed, once: never a second box "... Error: 0
// not an error" for the store that did nothing wrong, never again for a failure already shown.
TEST_F(StoreErrorTest, TheReportShowsEachFailedStoreOnceAndRollsBothBack)
{
    // Selecting from a missing table is a simple way to make one store fail, with SQLite's general
    // error code 1.
    const QString noSuchTable = QStringLiteral("select * from NoSuchTable");
    const struct {
        const char* name;
        bool dataFails, settingsFail;
        QStringList boxes;
    } cases[] = {
        {"entries store", true, false, {"DataQ Error: 1\n\nno such table"}},
        {"settings store", false, true, {"Storages Error: 1\n\nno such table"}},
        {"both",
         true,
         true,
         {"DataQ Error: 1\n\nno such table", "Storages Error: 1\n\nno such table"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.messages.clear();
        // Both stores get an uncommitted change in each case, so there is something to roll back
        // even in the store that does not fail.
        ASSERT_TRUE(app->DataDB->SQLExecute(
            QStringLiteral("insert into GroupTable values('1','Pending')")));
        ASSERT_TRUE(app->StoragesDB->SQLExecute(QStringLiteral("delete from Initial")));
        if (c.dataFails) {
            EXPECT_EQ(app->DataDB->SQLSelect(noSuchTable), nullptr);
        }
        if (c.settingsFail) {
            EXPECT_EQ(app->StoragesDB->SQLSelect(noSuchTable), nullptr);
        }
        // True asks for a rollback as well as the report; false, used further down, only reports.
        app->DisplayDatabaseError(true);
        ASSERT_EQ(fake.messages.size(), c.boxes.size())
            << fake.messages.join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < c.boxes.size(); ++i) {
            EXPECT_TRUE(fake.messages[i].startsWith(c.boxes[i])) << fake.messages[i].toStdString();
        }
        // The rollback covers both stores, whichever one failed, so that they cannot drift apart.
        EXPECT_FALSE(app->DataDB->InTransaction());
        EXPECT_FALSE(app->StoragesDB->InTransaction());
        // Nothing new has failed since the last report, so the number of boxes must stay the same.
        app->DisplayDatabaseError(true);
        EXPECT_EQ(fake.messages.size(), c.boxes.size()) << "reported once";
    }

    // A failed read reported without a rollback, then a failed write of the other store: the
    // second report is about the write alone.
    fake.messages.clear();
    EXPECT_EQ(app->StoragesDB->SQLSelect(noSuchTable), nullptr);
    app->DisplayDatabaseError(false);
    ASSERT_TRUE(
        app->DataDB->SQLExecute(QStringLiteral("insert into GroupTable values('1','Pending')")));
    EXPECT_FALSE(app->DataDB->SQLExecute(QStringLiteral("insert into NoSuchTable values(1)")));
    app->DisplayDatabaseError(true);
    // One box from each report. A third would mean that the failed read of the settings store was
    // shown again.
    ASSERT_EQ(fake.messages.size(), 2) << fake.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("Storages Error: 1")));
    EXPECT_TRUE(fake.messages[1].startsWith(QStringLiteral("DataQ Error: 1")));

    // Quitting commits what is still pending, so a change that had escaped the rollback would now
    // be in the files: a "Pending" group, or fewer than nine settings.
    app->Event_Close();
    EXPECT_TRUE(storedRows(QStringLiteral("mydata.pwd"), QStringLiteral("select * from GroupTable"))
                    .isEmpty());
    EXPECT_EQ(
        storedRows(QStringLiteral("storage.kfs"), QStringLiteral("select * from Initial")).size(),
        9);
}

TEST_F(StoreErrorTest, AFailedMasterPasswordRewriteIsReportedAndChangesNothing)
{
    // The trigger makes the insert of the rewrite fail with the text "refused", while the store
    // itself stays usable.
    ASSERT_TRUE(
        app->StoragesDB->SQLExecute(QStringLiteral("create trigger refuse before insert on Initial "
                                                   "begin select raise(abort, 'refused'); end")));
    // Committed so that the rollback after the failed rewrite cannot remove the trigger, and so
    // that nothing but the rewrite is pending.
    ASSERT_TRUE(app->StoragesDB->Commit());
    EXPECT_FALSE(app->RewriteMasterPassword(QStringLiteral("new one")));
    ASSERT_EQ(fake.messages.size(), 1) << "only the store that failed";
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("Storages Error: ")));
    EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("refused")));
    // The value "pwWin" in the row of the same name means that no password is set; both the file
    // and the loaded copy must still hold it.
    EXPECT_EQ(storedRows(QStringLiteral("storage.kfs"),
                         QStringLiteral("select Value from Initial where Name='pwWin'")),
              QStringList({QStringLiteral("pwWin")}));
    EXPECT_EQ(app->pwWin, QStringLiteral("pwWin"));
}

TEST_F(StoreErrorTest, SettingAndRemovingTheMasterPasswordTakesEffectAtTheNextLoad)
{
    ASSERT_TRUE(app->RewriteMasterPassword(QStringLiteral("new one")));
    EXPECT_FALSE(app->IsMasterPasswordSet()) << "the rewrite leaves the loaded value alone";
    // Only this load brings the rewritten record into the app; the checks of the password rely on
    // it.
    app->StoragesGetUpdate();
    EXPECT_TRUE(app->IsMasterPasswordSet());
    EXPECT_TRUE(app->CheckMasterPassword(QStringLiteral("new one")));
    // An empty optional removes the password by writing back the value that means none is set.
    ASSERT_TRUE(app->RewriteMasterPassword(std::nullopt));
    app->StoragesGetUpdate();
    EXPECT_EQ(app->pwWin, QStringLiteral("pwWin"));
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(StoreErrorTest, QuitCommitsWhatIsPending)
{
    // Left uncommitted on purpose, so that only Event_Close can bring the row into the file.
    ASSERT_TRUE(
        app->DataDB->SQLExecute(QStringLiteral("insert into GroupTable values('1','Kept')")));
    app->Event_Close();
    app->Event_Close();  // a second quit finds both stores closed
    EXPECT_EQ(storedRows(QStringLiteral("mydata.pwd"),
                         QStringLiteral("select GroupName from GroupTable")),
              QStringList({QStringLiteral("Kept")}));
    EXPECT_TRUE(fake.messages.isEmpty());
}

class WindowsTest : public AppFixture {
protected:
    void SetUp() override { ASSERT_TRUE(makeApp().Event_Open()); }

    // Registers a bare widget under the name of a real window. Closing looks windows up by name,
    // so the tests need not build the real ones.
    QWidget* openWindowNamed(const char* name)
    {
        auto* window = new QWidget;
        Windows::Register(QByteArray(name), window);
        window->show();
        return window;
    }
};

TEST_F(WindowsTest, AllWindowsCloseClosesTheListedWindowsAndOnlyHidesTheMainWindow)
{
    openWindowNamed("WinAbout");
    openWindowNamed("WinEditList");
    QWidget* createGroup = openWindowNamed("WinCreateGroup");
    QWidget* notice = openWindowNamed("WinWarnpw");
    WinMain* main = Windows::Live<WinMain>();
    // Counted after the four windows are open; hidden top-level widgets count too, so hiding the
    // main window does not change the number.
    const auto before = QApplication::topLevelWidgets().size();

    app->AllWindowsClose();
    EXPECT_EQ(Windows::LiveByName("WinAbout"), nullptr);
    EXPECT_EQ(Windows::LiveByName("WinEditList"), nullptr);
    // It writes the entries store, so it may not stay open while the program is locked.
    EXPECT_EQ(Windows::LiveByName("WinCreateGroup"), nullptr);
    // The pointer is still valid here, because a closed window is deleted only when its deferred
    // delete event is handled, further down.
    EXPECT_FALSE(createGroup->isVisible());
    // The no-password notice is not among the windows to close, so it stays in view.
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(Windows::Live<WinMain>(), main);
    EXPECT_FALSE(main->isVisible());
    // Carries out the pending deletions now. Three windows were closed, so the count must drop by
    // exactly 3; a smaller drop would mean that closing had made a window first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before - 3) << "no window was created";

    app->WinM();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Windows::Live<WinMain>(), main) << "the hidden main window comes back as it was";
}

// Notes, in order, which watched windows went out of sight (closing hides a window too).
class Journal final : public QObject {
public:
    QStringList entries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The object name is what identifies a window here, so each watched window needs one to be
        // recognised in the list.
        if (event->type() == QEvent::Hide) entries << watched->objectName();
        // Returning false lets the event go on to the window, so watching does not alter how it
        // closes.
        return false;
    }
};

TEST_F(WindowsTest, AllWindowsCloseClosesEachListedWindowInOrder)
{
    // The expected order of closing. WinMain has its place in the middle although it is only
    // hidden, since the journal notes hiding as well.
    const QStringList listed = {QStringLiteral("WinNewList"),       QStringLiteral("WinPwGen"),
                                QStringLiteral("WinSetting"),       QStringLiteral("WinAbout"),
                                QStringLiteral("WinHelp"),          QStringLiteral("WinMain"),
                                QStringLiteral("WinSetpwWin"),      QStringLiteral("WinWarning"),
                                QStringLiteral("WinSetpwWinFirst"), QStringLiteral("WinWizard"),
                                QStringLiteral("WinRemovepwWin"),   QStringLiteral("WinStorages"),
                                QStringLiteral("WinExport"),        QStringLiteral("WinEditGroup"),
                                QStringLiteral("WinCreateGroup"),   QStringLiteral("WinEditList")};
    const QStringList outside = {QStringLiteral("WinAppPassword"), QStringLiteral("WinWarnpw")};
    Journal journal;
    // Opened in reverse, so the order of closing is the list's own.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        // SetUp has already opened the real main window, which must not be registered a second
        // time.
        if (*it == QLatin1String("WinMain")) continue;
        // Register takes the name for the lookup; the object name is set as well because the
        // journal writes that one down.
        openWindowNamed(it->toLatin1().constData())->setObjectName(*it);
    }
    for (const QString& name : outside) openWindowNamed(name.toLatin1().constData());
    // The filters go in after all windows are open, and the outside ones are watched too, so
    // hiding one of them would add an entry.
    for (const QString& name : listed + outside) {
        Windows::LiveByName(name.toLatin1())->installEventFilter(&journal);
    }

    app->AllWindowsClose();
    // Equality covers the order, the absence of repeats and that no outside window was hidden.
    EXPECT_EQ(journal.entries, listed);
    for (const QString& name : listed) {
        // After the call only the main window may still be registered among the listed ones.
        const bool kept = name == QLatin1String("WinMain");
        EXPECT_EQ(Windows::LiveByName(name.toLatin1()) != nullptr, kept) << name.toStdString();
    }
    for (const QString& name : outside) {
        ASSERT_NE(Windows::LiveByName(name.toLatin1()), nullptr) << name.toStdString();
        EXPECT_TRUE(Windows::LiveByName(name.toLatin1())->isVisible()) << name.toStdString();
    }
}

TEST_F(WindowsTest, ClosingTheMainWindowClosesTheOthersTheCreateGroupWindowToo)
{
    openWindowNamed("WinExport");
    openWindowNamed("WinCreateGroup");
    QWidget* notice = openWindowNamed("WinWarnpw");
    // close() returns true only if the window accepted it, so a refused close ends the test here.
    ASSERT_TRUE(Windows::Live<WinMain>()->close());
    // Here the main window itself is gone, unlike after AllWindowsClose, which only hides it.
    EXPECT_EQ(Windows::Live<WinMain>(), nullptr);
    EXPECT_EQ(Windows::LiveByName("WinExport"), nullptr);
    EXPECT_EQ(Windows::LiveByName("WinCreateGroup"), nullptr);
    EXPECT_TRUE(notice->isVisible());
}

}  // namespace
