/*
 * Drives the program through its main window and checks what a lock leaves behind: which windows
 * stay, what the hidden window, the clipboard and the stores still hold, and what a login brings
 * back. A typical test sets a master password, puts the program into some state, locks it, passes
 * through expectLocked() to get the login window, and hands that to logIn() to unlock again. The
 * tests share the fixture's win, app and fake; fake collects message boxes, questions and the
 * clipboard text, so a test that counts them has to clear what its own setup produced. Without a
 * master password a lock only shows a notice, so the password comes first. Two parameterised
 * suites built on the same class run every combination of copying and clearing, and of unsavable
 * changes and the answers to them.
 */
#include <QBackingStore>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "LoginSteps.h"
#include "SecurityFixture.h"
#include "core/AtomicFile.h"
#include "core/EntriesStore.h"
#include "editing/ContentEditor.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"
#include "export/WinExport.h"
#include "platform/BevelButton.h"
#include "platform/NoteArea.h"
#include "security/WinAppPassword.h"
#include "security/WinRemovepwWin.h"
#include "security/WinSetpwWin.h"
#include "security/WinSetpwWinFirst.h"
#include "security/WinWarning.h"
#include "security/WinWarnpw.h"

namespace {

// Holds the helpers that the tests and both parameterised suites share. They act on the fixture's
// own main window, so they hold no state besides what the program and the fake platform keep.
class LockTest : public SecurityFixture {
protected:
    // The lists and selection the user would come back to.
    struct View {
        // The first column of every row in the order shown, so rows that come back in another
        // order count as a difference just like missing ones.
        QStringList groups, entries;
        int group, entry;
        QString title;
        // The defaulted comparison takes in every member, so a member added to this struct is
        // checked by all the before-and-after comparisons without further work.
        bool operator==(const View&) const = default;
    };
    View view() const
    {
        // The initialisers follow the order of the members: two empty lists for the loops below to
        // fill, then the two selected indexes and the title.
        View v{{}, {}, win->lbGroup->ListIndex(), win->lbList->ListIndex(), win->windowTitle()};
        for (int row = 0; row < win->lbGroup->ListCount(); ++row)
            v.groups << win->lbGroup->Cell(row, 0);
        for (int row = 0; row < win->lbList->ListCount(); ++row)
            v.entries << win->lbList->Cell(row, 0);
        return v;
    }

    QWidget* openWindowNamed(const char* name)
    {
        // A plain widget registered under a program window's name takes that window's place, which
        // lets a test see how the lock treats the name without building the real window and its
        // data. Nothing here deletes it.
        auto* window = new QWidget;
        window->setObjectName(QLatin1String(name));
        Windows::Register(QByteArray(name), window);
        window->show();
        return window;
    }

    // The login window that a lock leaves: minimised, empty, the only window up.
    WinAppPassword* expectLocked()
    {
        auto* login = Windows::Live<WinAppPassword>();
        EXPECT_NE(login, nullptr);
        // ASSERT macros can only leave a function that returns void, so this helper records the
        // failure with EXPECT and returns null. Callers that go on to use the window assert on the
        // result first.
        if (login == nullptr) return nullptr;
        EXPECT_TRUE(login->isMinimized());
        EXPECT_TRUE(login->tfPW->text().isEmpty());
        EXPECT_EQ(Windows::Live<WinMain>(), win) << "hidden, not discarded";
        EXPECT_FALSE(win->isVisible());
        // The whole list is compared, so one forgotten dialog is enough to fail. Qt counts a
        // minimised window as visible, which is why the login window is expected in it.
        EXPECT_EQ(visibleWindows(), QList<QWidget*>{login});
        return login;
    }

    // Makes no check of the outcome, so it serves for wrong passwords as well as right ones; the
    // caller looks at the main window or the messages afterwards. It can be called again on the
    // same login window after a refusal, when the refused text is still in the field.
    void logIn(WinAppPassword* login, const QString& password)
    {
        // The login window is minimised after a lock. It is restored and made active first so that
        // the typing reaches a window in the state a user would have.
        login->showNormal();
        QApplication::setActiveWindow(login);
        type(login->tfPW, password);
        // The key is derived off the window's thread: wait for the login's answer.
        LoginSteps::answered(login, [login] { QTest::keyClick(login->tfPW, Qt::Key_Return); });
    }

    // How many pixels of the main window's kept frame are dark inside the control, its border
    // left out: the ink of the texts it showed. No frame kept is no ink.
    int inkIn(const QWidget* control) const
    {
        // The backing store is the buffer the window's widgets are painted into. The type check
        // has to come before the cast below, since a paint device need not be a QImage; such a
        // device counts as no ink too.
        QBackingStore* store = win->backingStore();
        QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
        if (device == nullptr || device->devType() != QInternal::Image) return 0;
        const QImage& frame = *static_cast<const QImage*>(device);
        const qreal ratio = frame.devicePixelRatio();
        // The control's rectangle is moved into the main window's coordinates, then shrunk by 4 on
        // each side to leave the border out.
        const QRect inside =
            QRect(control->mapTo(win, QPoint(0, 0)), control->size()).adjusted(4, 4, -4, -4);
        // Widget coordinates are logical pixels while the image is in device pixels. With a ratio
        // of 2, an inner left edge at 14 becomes column 28; with a ratio of 1 nothing changes.
        const QRect pixels(QPoint(qRound(inside.left() * ratio), qRound(inside.top() * ratio)),
                           QPoint(qRound(inside.right() * ratio), qRound(inside.bottom() * ratio)));
        int ink = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                // Points outside the image are skipped, as when a control reaches past the edge of
                // the window. On the grey scale of 0 to 255, values below 128 are the darker half,
                // so dark text counts and a light background does not.
                if (frame.valid(x, y) && qGray(frame.pixel(x, y)) < 128) ++ink;
            }
        }
        return ink;
    }

    // Runs the step, during which the store's write fails and the file is out of reach while
    // the store tries to go back to it: the store then saves nothing more.
    void failWithItsWayBack(const std::function<void()>& step)
    {
        // The file is moved aside from within the failure hook, at the very moment of the failing
        // rename. Moved earlier, it would already be missing when the save begins; moved later,
        // the store could still go back to it.
        const QString store = folder.file(EntriesStore::FileName);
        const QString away = store + QStringLiteral(".away");
        // Returning true makes the step fail, false lets it run. A second failing rename within
        // the same step would find no file to move, and the EXPECT would report it.
        AtomicFile::SetFailureForTests([&](AtomicFile::Step failing) {
            if (failing != AtomicFile::Step::Rename) return false;
            EXPECT_TRUE(QFile::rename(store, away));
            return true;
        });
        step();
        // The hook refers to this function's local variables, so it has to be removed before they
        // go out of scope.
        AtomicFile::SetFailureForTests({});
        // The file returns to its place before anything else is checked, because the callers go on
        // to log in, quit or compare its bytes.
        ASSERT_TRUE(QFile::rename(away, store));
        // Confirms that the setup reached the state the callers need. An ASSERT ends this function
        // only, which is why they call it inside ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(app->DataDB->Diverged());
    }

    // The comments of the entries as the file holds them, read after a commit.
    QStringList storedComments()
    {
        EXPECT_TRUE(app->DataDB->Commit());
        QStringList comments;
        // Ordering by rowid gives each entry a fixed place, so a test can tell which entry
        // changed: {"c", "c8", "c", "c"} means the second one did.
        auto rs =
            app->DataDB->SQLSelect(QStringLiteral("select Comment from ListTable order by rowid"));
        // A query that gives no result set leaves the list empty, and the caller's comparison then
        // fails instead of a null pointer being followed.
        for (; rs && !rs->Eof(); rs->MoveNext()) comments << rs->Field(QStringLiteral("Comment"));
        return comments;
    }

    // Every shortcut of the menus, pressed on both windows.
    void pressEveryShortcut(QWidget* login)
    {
        // QTest sends the key straight to the given widget, so the hidden main window receives it
        // too. The helper checks nothing itself: the caller watches the actions with signal spies
        // and looks for windows that opened.
        for (const Qt::Key key : {Qt::Key_L, Qt::Key_S, Qt::Key_R, Qt::Key_W, Qt::Key_O, Qt::Key_P,
                                  Qt::Key_N, Qt::Key_T, Qt::Key_D, Qt::Key_G, Qt::Key_M}) {
            QTest::keyClick(login, key, Qt::ControlModifier);
            QTest::keyClick(win, key, Qt::ControlModifier);
        }
    }
};

TEST_F(LockTest, LockWithoutAPasswordOnlyShowsTheNotice)
{
    const View before = view();
    // The notice from the first round stays open, so the second press finds one already up and has
    // to end in the same state.
    for (int round = 0; round < 2; ++round) {
        press(win->bbLock);
        auto* notice = Windows::Live<WinWarnpw>();
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->windowTitle(), QStringLiteral("Security"));
        EXPECT_TRUE(win->isVisible());
        EXPECT_EQ(Windows::Live<WinAppPassword>(), nullptr);
        EXPECT_EQ(QApplication::topLevelWidgets().count(notice), 1) << "one notice";
    }
    // The hidden button and the menu action are two more ways to lock, and without a password they
    // must leave the window and its lists alone as well.
    win->Lockk->click();
    item("FileLock")->trigger();
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(view(), before);
    EXPECT_TRUE(fake.messages.isEmpty());

    // Set Now: the first-time dialog, and the notice goes.
    press(Windows::Live<WinWarnpw>()->bbEnterKey);
    EXPECT_EQ(Windows::Live<WinWarnpw>(), nullptr);
    EXPECT_NE(Windows::Live<WinSetpwWinFirst>(), nullptr);
    EXPECT_EQ(Windows::Live<WinSetpwWin>(), nullptr);
}

TEST_F(LockTest, SetNowOpensTheChangeDialogOnceAPasswordWasSetMeanwhile)
{
    press(win->bbLock);
    auto* notice = Windows::Live<WinWarnpw>();
    ASSERT_NE(notice, nullptr);
    // The password appears while the notice is open. Which dialog follows therefore has to be
    // decided when the button is pressed, not when the notice was shown.
    setMasterPassword(QStringLiteral("set elsewhere"));
    press(notice->bbEnterKey);
    EXPECT_EQ(Windows::Live<WinWarnpw>(), nullptr);
    EXPECT_NE(Windows::Live<WinSetpwWin>(), nullptr) << "asks for the old password";
    EXPECT_EQ(Windows::Live<WinSetpwWinFirst>(), nullptr);
}

TEST_F(LockTest, LockClearsAPasswordThatTheProgramLeftOnTheClipboard)
{
    setMasterPassword(QStringLiteral("open sesame"));
    for (const bool otherProgramCopiedSince : {false, true}) {
        SCOPED_TRACE(otherProgramCopiedSince ? "another program copied since" : "ours");
        // The first round ends locked, so the second has to log in before it can copy again. In
        // the first round there is no login window yet and this is skipped.
        if (Windows::Live<WinAppPassword>() != nullptr) logIn(expectLocked(), "open sesame");
        QApplication::setActiveWindow(win);
        item("CopyPasswordtoClipboard")->trigger();
        // The value is there before the lock, so an empty clipboard afterwards is the lock's
        // doing.
        ASSERT_EQ(fake.Text(), QStringLiteral("m@il"));
        if (otherProgramCopiedSince) fake.OtherProgramCopies(QStringLiteral("theirs"));
        QTest::keyClick(win, Qt::Key_L, Qt::ControlModifier);
        ASSERT_NE(expectLocked(), nullptr);
        // Clearing depends on who copied last: the program's own password is replaced by an empty
        // text, while "theirs" from another program must survive the lock.
        EXPECT_EQ(fake.Text(), otherProgramCopiedSince ? QStringLiteral("theirs") : QString());
    }
}

// What the program's fields copy (the toolkit puts it on the clipboard itself) is cleared at
// Lock and quit like the Copy commands' copies, unless another program copied since.
enum class CopyRoad { Command, CtrlCNote, CtrlCComment, CtrlCShownPassword, CtrlXComment };
enum class CopyEnd { Lock, Quit };
struct FieldCopyCase {
    CopyRoad road;
    CopyEnd end;
    bool otherProgramCopiedSince;
};

// The fixture comes from LockTest and the combination to run from GetParam(), so each combination
// gets a program of its own and shows up as a separate test.
class FieldCopyTest : public LockTest, public ::testing::WithParamInterface<FieldCopyCase> {
protected:
    // Selects the whole text of the field and presses the key with Ctrl.
    static void selectAndPress(QWidget* field, Qt::Key key)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        // A failed ASSERT leaves this helper but not the test that called it. The test's own check
        // of the clipboard text is what stops it then.
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, key, Qt::ControlModifier);
    }
};

TEST_P(FieldCopyTest, WhatTheProgramCopiedIsGoneFromTheClipboardAtLockAndQuit)
{
    const FieldCopyCase c = GetParam();
    setMasterPassword(QStringLiteral("open sesame"));
    // The button is pressed only when it is not checked yet, so the test starts from the same view
    // whatever state the fixture came up in.
    if (!win->bbDetail->isChecked()) press(win->bbDetail);
    QString copied;
    // Each branch copies in its own way and records the text it expects, which is what the
    // selected entry holds in that field: "n" for the note, "c" for the comment, "m@il" for the
    // password.
    switch (c.road) {
    case CopyRoad::Command:
        item("CopyPasswordtoClipboard")->trigger();
        copied = QStringLiteral("m@il");
        break;
    case CopyRoad::CtrlCNote:
        selectAndPress(win->tfTemp, Qt::Key_C);
        copied = QStringLiteral("n");
        break;
    case CopyRoad::CtrlCComment:
        selectAndPress(win->tfComment, Qt::Key_C);
        copied = QStringLiteral("c");
        break;
    case CopyRoad::CtrlCShownPassword:
        press(win->bbShow);
        // QLineEdit does not copy while it masks its text, so the password has to be shown first;
        // otherwise Ctrl+C would put nothing on the clipboard.
        ASSERT_EQ(win->tfPW->echoMode(), QLineEdit::Normal);
        selectAndPress(win->tfPW, Qt::Key_C);
        copied = QStringLiteral("m@il");
        break;
    case CopyRoad::CtrlXComment:
        selectAndPress(win->tfComment, Qt::Key_X);
        // Unlike a copy, a cut also changes the entry. This road therefore locks or quits with an
        // edit under way, and the lock must still finish without a message.
        ASSERT_TRUE(win->tfComment->text().isEmpty());
        copied = QStringLiteral("c");
        break;
    }
    // Both conditions have to hold before the lock or quit. If the copy had never arrived, or did
    // not count as the program's own, the final comparison would prove nothing.
    ASSERT_EQ(fake.Text(), copied);
    ASSERT_TRUE(fake.ProgramHoldsClipboard());
    if (c.otherProgramCopiedSince) fake.OtherProgramCopies(QStringLiteral("theirs"));
    const QString expected = c.otherProgramCopiedSince ? QStringLiteral("theirs") : QString();

    if (c.end == CopyEnd::Lock) {
        QTest::keyClick(win, Qt::Key_L, Qt::ControlModifier);
        ASSERT_NE(expectLocked(), nullptr);
        EXPECT_EQ(fake.Text(), expected);
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
        return;
    }
    // A quit has no effect on an event loop that has not started. The zero timer holds the action
    // back until execUntilQuit() is running the loop.
    QTimer::singleShot(0, item("FileQuit"), &QAction::trigger);
    EXPECT_EQ(execUntilQuit(), 0);
    EXPECT_EQ(fake.Text(), expected);
}

std::vector<FieldCopyCase> fieldCopyCases()
{
    // Five roads, two ends and two states of the clipboard give 5 x 2 x 2 = 20 cases.
    std::vector<FieldCopyCase> cases;
    for (const CopyRoad road : {CopyRoad::Command, CopyRoad::CtrlCNote, CopyRoad::CtrlCComment,
                                CopyRoad::CtrlCShownPassword, CopyRoad::CtrlXComment}) {
        for (const CopyEnd end : {CopyEnd::Lock, CopyEnd::Quit}) {
            for (const bool other : {false, true}) cases.push_back({road, end, other});
        }
    }
    return cases;
}

std::string fieldCopyName(const ::testing::TestParamInfo<FieldCopyCase>& info)
{
    // Indexed by the enum's value, so the order has to follow CopyRoad. CtrlCNote has the value 1;
    // with Lock and no other program copying, its test is named CtrlCNote_Lock_Ours. GoogleTest
    // needs the names to be unique, which is why all three members go into them.
    static const std::array<const char*, 5> roads{"Command", "CtrlCNote", "CtrlCComment",
                                                  "CtrlCShownPassword", "CtrlXComment"};
    return std::string(roads[static_cast<std::size_t>(info.param.road)]) +
           (info.param.end == CopyEnd::Lock ? "_Lock" : "_Quit") +
           (info.param.otherProgramCopiedSince ? "_TheirsSince" : "_Ours");
}

INSTANTIATE_TEST_SUITE_P(Roads, FieldCopyTest, ::testing::ValuesIn(fieldCopyCases()),
                         fieldCopyName);

TEST_F(LockTest, LockClosesEveryWindowThatReachesTheStoresAndHidesTheMainWindow)
{
    setMasterPassword(QStringLiteral("open sesame"));
    const View before = view();
    // These four names are registered with plain widgets, while the three windows after them are
    // the program's real ones. The lock has to close both kinds.
    for (const char* name : {"WinAbout", "WinEditList", "WinExport", "WinCreateGroup"}) {
        openWindowNamed(name);
    }
    Windows::Show<WinWarnpw>();
    Windows::Show<WinWarning>();
    auto* change = Windows::Show<WinSetpwWin>();
    QTest::keyClicks(change->tfOldPassword, QStringLiteral("open sesame"));
    // A QPointer becomes null when its widget is deleted, so the field can be looked at after the
    // lock without risking a dangling pointer.
    const QPointer<QLineEdit> typedField = change->tfOldPassword;
    // The spies count from here to the end of the test. The lock count must stay at 1 through all
    // the shortcuts pressed while locked, and the other must stay at 0 until the menus work again.
    QSignalSpy newDoc(item("DocNew"), &QAction::triggered);
    QSignalSpy lock(item("FileLock"), &QAction::triggered);

    QApplication::setActiveWindow(win);
    QTest::keyClick(win, Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(lock.count(), 1);
    WinAppPassword* login = expectLocked();
    ASSERT_NE(login, nullptr);
    for (const char* name : {"WinAbout", "WinEditList", "WinExport", "WinCreateGroup", "WinWarnpw",
                             "WinWarning", "WinSetpwWin"}) {
        EXPECT_EQ(Windows::LiveByName(name), nullptr) << name;
    }
    // The dialog has left the registry but is not deleted yet, which makes it possible to read
    // what its field still holds.
    ASSERT_FALSE(typedField.isNull());
    EXPECT_TRUE(typedField->text().isEmpty()) << "the closed dialog's password is wiped";

    // Nothing in the menus runs while locked.
    QApplication::setActiveWindow(login);
    pressEveryShortcut(login);
    EXPECT_EQ(lock.count(), 1);
    EXPECT_EQ(newDoc.count(), 0);
    for (const char* name : {"WinSetpwWin", "WinSetpwWinFirst", "WinRemovepwWin", "WinWarnpw"}) {
        EXPECT_EQ(Windows::LiveByName(name), nullptr) << name;
    }
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(fake.messages.isEmpty());

    // Cancel keeps it locked; a wrong password too; the right one brings the window back.
    login->showNormal();
    press(login->PushCancel);
    EXPECT_TRUE(login->isMinimized());
    // Differs from the real password in the case of a single letter, so a comparison that ignored
    // case would let it through.
    logIn(login, QStringLiteral("open Sesame"));
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("Wrong Password!")});
    EXPECT_FALSE(win->isVisible());
    // A refused password stays in the field, so the next attempt starts from a field that is not
    // empty.
    EXPECT_EQ(login->tfPW->text(), QStringLiteral("open Sesame"));
    logIn(login, QStringLiteral("open sesame"));
    EXPECT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(Windows::Live<WinAppPassword>(), nullptr);
    EXPECT_EQ(Windows::Live<WinMain>(), win);
    EXPECT_TRUE(win->isVisible());
    // Compared with the state from before the lock, although the user has since cancelled once and
    // been refused once.
    EXPECT_EQ(view(), before) << "lists and selection as they were";
    EXPECT_EQ(storedEntries(), Entries);

    QApplication::setActiveWindow(win);
    QTest::keyClick(win, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(newDoc.count(), 1) << "the menus work again";
}

TEST_F(LockTest, TheLockButtonHintAndTheHiddenButtonLockToo)
{
    setMasterPassword(QStringLiteral("pw"));
    // The hover is sent as events, so the test does not depend on where the real pointer is. The
    // hint appears on entering and is expected to remain after leaving.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(win->bbLock, &enter);
    EXPECT_EQ(win->LabelLeft->text(), QStringLiteral("Lock Me"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(win->bbLock, &leave);
    EXPECT_EQ(win->LabelLeft->text(), QStringLiteral("Lock Me"));

    // Each round ends with a login, so the second button starts from an unlocked window again.
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "bbLock" : "Lockk");
        if (byButton) {
            press(win->bbLock);
        } else {
            win->Lockk->click();
        }
        WinAppPassword* login = expectLocked();
        ASSERT_NE(login, nullptr);
        logIn(login, QStringLiteral("pw"));
        ASSERT_TRUE(win->isVisible());
    }
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(LockTest, ClosingTheLoginWindowWhileLockedQuitsWithTheStoresCommitted)
{
    setMasterPassword(QStringLiteral("pw"));
    // Pending changes in both stores, as an edit would leave them before its commit.
    ASSERT_TRUE(app->DataDB->SQLExecute(QStringLiteral(
        "insert into ListTable values('2','Pending','Home','u','a','p','','c','n')")));
    // This row goes into the other store. With a change waiting in each, a quit that committed
    // only one of them would be noticed below.
    ASSERT_TRUE(app->StoragesDB->SQLExecute(
        QStringLiteral("insert into Initial(Name, Value) values('Probe','kept')")));
    press(win->bbLock);
    WinAppPassword* login = expectLocked();
    ASSERT_NE(login, nullptr);

    QSignalSpy aboutToQuit(app.get(), &QCoreApplication::aboutToQuit);
    // The window is closed from inside the running loop, since closing it is what has to end that
    // loop.
    QTimer::singleShot(0, login, &QWidget::close);
    EXPECT_EQ(execUntilQuit(), 0);
    EXPECT_EQ(aboutToQuit.count(), 1);
    EXPECT_FALSE(win->isVisible()) << "never shown without the password";
    EXPECT_TRUE(fake.messages.isEmpty());

    // The next start asks for the password and finds both changes.
    TearDown();
    // The explicit TearDown() above ends the first run, so this reads what reached the disk and
    // not what was still in memory. GoogleTest calls TearDown() again after the test, so it has to
    // bear being called twice.
    EXPECT_EQ(storedRows(QStringLiteral("storage.kfs"),
                         QStringLiteral("select Value from Initial where Name='Probe'")),
              QStringList{QStringLiteral("kept")});
    // A second start on the same folder. With a password stored it has to stop at the login
    // window, and the main window must not exist until the login succeeds.
    ASSERT_TRUE(makeApp().Event_Open());
    login = Windows::Live<WinAppPassword>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(Windows::Live<WinMain>(), nullptr);
    logIn(login, QStringLiteral("pw"));
    ASSERT_NE(Windows::Live<WinMain>(), nullptr);
    QList<QStringList> expected = Entries;
    // A row of storedEntries() holds the name, the group and the password, so of the values
    // inserted above only these three appear.
    expected << QStringList{"Pending", "Home", "p"};
    EXPECT_EQ(storedEntries(), expected);
}

// The user's whole way: set a password, lock, log in, change it, lock, remove it.
TEST_F(LockTest, SetLockChangeLockRemoveKeepsEveryEntry)
{
    const View before = view();
    // Gathers each password as it is set, so the loop at the end can look for them in the
    // messages.
    QStringList secrets;

    // Set, through the menu.
    item("FileSetPassword")->trigger();
    auto* first = Windows::Live<WinSetpwWinFirst>();
    ASSERT_NE(first, nullptr);
    // The leading space, the capital and the punctuation are deliberate test matter: the password
    // has to be taken exactly as typed. The login below with a small "f" must be refused.
    secrets << QStringLiteral(" First pass!");
    QTest::keyClicks(first->tfNewPassword, secrets[0]);
    QTest::keyClicks(first->tfRePassword, secrets[0]);
    press(first->bbTable1);
    ASSERT_EQ(Windows::Live<WinSetpwWinFirst>(), nullptr);
    ASSERT_NE(Windows::Live<WinWarning>(), nullptr);
    EXPECT_EQ(storedEntries(), Entries);

    // Lock from the toolbar; the notice goes with the rest.
    press(win->bbLock);
    WinAppPassword* login = expectLocked();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(Windows::Live<WinWarning>(), nullptr);
    logIn(login, QStringLiteral(" first pass!"));
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("Wrong Password!")});
    logIn(login, secrets[0]);
    ASSERT_TRUE(win->isVisible());
    EXPECT_EQ(view(), before);
    EXPECT_EQ(storedEntries(), Entries);

    // Change: a wrong old password first, then the right one.
    fake.messages.clear();
    item("FileSetPassword")->trigger();
    auto* change = Windows::Live<WinSetpwWin>();
    ASSERT_NE(change, nullptr);
    secrets << QStringLiteral("second");
    // All three fields are filled, with only the old password wrong. The dialog stays open after
    // the refusal, and typing the right old password is enough for the second press to succeed.
    QTest::keyClicks(change->tfOldPassword, QStringLiteral("guess"));
    QTest::keyClicks(change->tfNewPassword, secrets[1]);
    QTest::keyClicks(change->tfRePassword, secrets[1]);
    press(change->bbSave);
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("Please Enter Correct Old Password!")});
    type(change->tfOldPassword, secrets[0]);
    press(change->bbSave);
    // Still the one message from the refusal: a successful change shows the WinWarning window and
    // no message box.
    EXPECT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(Windows::Live<WinSetpwWin>(), nullptr);
    EXPECT_NE(Windows::Live<WinWarning>(), nullptr);
    EXPECT_EQ(storedEntries(), Entries);

    // Lock from the menu: only the new password opens.
    item("FileLock")->trigger();
    login = expectLocked();
    ASSERT_NE(login, nullptr);
    // The replaced password has to fail before the new one is tried, which shows that the change
    // took the old one out of use.
    logIn(login, secrets[0]);
    EXPECT_FALSE(win->isVisible());
    logIn(login, secrets[1]);
    ASSERT_TRUE(win->isVisible());
    EXPECT_EQ(view(), before);

    // Remove: afterwards Lock only shows the notice.
    fake.messages.clear();
    item("FileRemoveMasterPassword")->trigger();
    auto* remove = Windows::Live<WinRemovepwWin>();
    ASSERT_NE(remove, nullptr);
    QTest::keyClicks(remove->tfOldPassword, secrets[1]);
    press(remove->bbRemove);
    EXPECT_EQ(fake.messages,
              QStringList{QStringLiteral("Your Master Password has been successfully removed")});
    EXPECT_EQ(storedPwWin(), QStringList{QStringLiteral("pwWin")});
    press(win->bbLock);
    // With the password gone the program is back where it started: a lock shows the notice and
    // leaves the main window up.
    EXPECT_TRUE(win->isVisible());
    EXPECT_NE(Windows::Live<WinWarnpw>(), nullptr);
    EXPECT_EQ(Windows::Live<WinAppPassword>(), nullptr);
    EXPECT_EQ(view(), before);
    EXPECT_EQ(storedEntries(), Entries);

    // No password ever reached a message box.
    for (const QString& message : fake.messages) {
        for (const QString& secret : secrets) EXPECT_FALSE(message.contains(secret));
    }
}

// A lock while the user is typing in the content editor: nothing is written to the closed
// store, nothing is reported, and after the login the typed text is still there, as the user
// left it, and is saved when the field is left.
TEST_F(LockTest, ALockInTheMiddleOfAnEditSavesTheTypingBeforeTheStoreCloses)
{
    setMasterPassword(QStringLiteral("open sesame"));
    if (!win->bbDetail->isChecked()) press(win->bbDetail);
    const View before = view();
    QTest::mouseClick(win->tfPW, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(win->tfPW->hasFocus());
    QTest::keyClick(win->tfPW, Qt::Key_End);
    QTest::keyClicks(win->tfPW, QStringLiteral("2"));
    ASSERT_EQ(win->tfPW->text(), QStringLiteral("m@il2"));

    // The key goes to the field that is being edited, which has not been left yet. Saving when a
    // field loses the focus cannot be relied on here, so the lock has to save the typing itself
    // before it closes the store.
    QTest::keyClick(win->tfPW, Qt::Key_L, Qt::ControlModifier);
    WinAppPassword* login = expectLocked();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(app->DataDB->IsConnected());
    // The store is closed and yet reports no error. A write attempted after the closing would show
    // up here.
    EXPECT_FALSE(app->DataDB->Error()) << app->DataDB->ErrorMessage().toStdString();
    EXPECT_TRUE(fake.messages.isEmpty());

    logIn(login, QStringLiteral("open sesame"));
    ASSERT_TRUE(win->isVisible());
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(view(), before);
    EXPECT_EQ(win->tfPW->text(), QStringLiteral("m@il2"));
    QList<QStringList> expected = Entries;
    // Row 1 is the selected entry and column 2 its password: "m@il" with the typed "2" at the end.
    expected[1][2] = QStringLiteral("m@il2");
    EXPECT_EQ(storedEntries(), expected) << "the lock saved it first";

    QApplication::setActiveWindow(win);
    win->tfPW->setFocus();
    // Leaving the field after the login must neither change the stored entry nor bring up a
    // message, since its text was saved by the lock.
    QTest::keyClick(win->tfPW, Qt::Key_Tab);
    EXPECT_EQ(storedEntries(), expected);
    EXPECT_TRUE(fake.messages.isEmpty());
}

// An edit window with typed changes is closed by the lock, its changes dropped as its Cancel
// would, and nothing is reported.
TEST_F(LockTest, ALockClosesAnEditWindowWithTypedChangesAndWritesNothing)
{
    setMasterPassword(QStringLiteral("open sesame"));
    // With this view chosen, the edit action opens a separate edit window, which is what the test
    // needs. Other tests choose the detail view and type into the main window's own fields.
    press(win->bbMini);
    win->_DocEdit_Action();
    QPointer<WinEditList> edit = Windows::Live<WinEditList>();
    ASSERT_FALSE(edit.isNull());
    edit->activateWindow();
    // Waits until the window really is active, because the click and the typing that follow need
    // it to take the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(edit));
    ASSERT_EQ(edit->tfPW->text(), QStringLiteral("m@il"));
    QTest::mouseClick(edit->tfPW, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(edit->tfPW, Qt::Key_End);
    QTest::keyClicks(edit->tfPW, QStringLiteral("2"));

    // The user goes back to the main window and locks, the edit window still open.
    QApplication::setActiveWindow(win);
    press(win->bbLock);
    // Objects given to deleteLater() go when the event loop handles their DeferredDelete events.
    // No loop runs here, so the events are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edit.isNull()) << "closed and discarded";
    WinAppPassword* login = expectLocked();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(app->DataDB->Error()) << app->DataDB->ErrorMessage().toStdString();
    EXPECT_TRUE(fake.messages.isEmpty());
    logIn(login, QStringLiteral("open sesame"));
    EXPECT_TRUE(fake.messages.isEmpty());
    // The typed "2" must appear nowhere: an edit window's changes count only when it is saved,
    // unlike typing in the main window's editor.
    EXPECT_EQ(storedEntries(), Entries);
}

// While locked, what can still run in the hidden main window reaches nothing in the closed
// store: the end of a resize, the editor's edited field losing the focus, the windows'
// activation changing as the user brings the login window up.
TEST_F(LockTest, NothingReachesTheClosedStoreWhileLocked)
{
    setMasterPassword(QStringLiteral("open sesame"));
    if (!win->bbDetail->isChecked()) press(win->bbDetail);
    QTest::mouseClick(win->TFName, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(win->TFName, Qt::Key_End);
    QTest::keyClicks(win->TFName, QStringLiteral("x"));
    press(win->bbLock);
    WinAppPassword* login = expectLocked();
    ASSERT_NE(login, nullptr);
    // Taken after the lock, so this is the emptied window. The steps below must neither refill the
    // lists nor move the selection.
    const View before = view();

    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"resize ended", [this] { win->Event_Resized(); }},
        {"field left",
         [this] {
             // The field sits in a hidden window, so the loss of focus is sent to it directly
             // instead of waiting for a real change of focus.
             QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
             QApplication::sendEvent(win->TFName, &out);
         }},
        {"login window restored",
         [login] {
             login->showNormal();
             QApplication::setActiveWindow(login);
         }},
        {"events", [] { QCoreApplication::processEvents(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_FALSE(app->DataDB->Error()) << app->DataDB->ErrorMessage().toStdString();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(view(), before) << "the lists keep their rows and selection";
        // Emptied after every step, so a message is charged to the step that caused it and not to
        // those that follow.
        fake.messages.clear();
    }
    logIn(login, QStringLiteral("open sesame"));
    EXPECT_TRUE(fake.messages.isEmpty());
    QList<QStringList> expected = Entries;
    // The name of row 1 with the typed "x" at its end. It was typed before the lock, so it has to
    // be in the store although the field was never left until then.
    expected[1][0] = QStringLiteral("Mailx");
    EXPECT_EQ(storedEntries(), expected) << "the lock saved the typing first";
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Mailx"));
}

// Lock forgets the entries: the lists, the editor's fields and their undo history (which holds
// what was typed), the window's captions. The login fills them again as they were.
TEST_F(LockTest, LockEmptiesTheListsAndTheEditorWithItsUndoAndTheLoginFillsThemAgain)
{
    setMasterPassword(QStringLiteral("open sesame"));
    if (!win->bbDetail->isChecked()) press(win->bbDetail);
    // Typed at the end of each field (auto-saved as the next field takes the focus): the undo
    // history of every field holds it.
    const std::vector<QWidget*> typedInto{win->TFun,  win->tfAcc,     win->tfPW,
                                          win->tfURL, win->tfComment, win->tfTemp};
    for (QWidget* field : typedInto) {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        // In a QPlainTextEdit the End key only goes to the end of the line and Ctrl+End to the end
        // of the text; a QLineEdit has one line and needs no modifier.
        const bool area = qobject_cast<QPlainTextEdit*>(field) != nullptr;
        QTest::keyClick(field, Qt::Key_End, area ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClicks(field, QStringLiteral("9"));
    }
    ASSERT_EQ(win->tfComment->text(), QStringLiteral("c9"));
    const View before = view();
    ASSERT_FALSE(before.entries.isEmpty());

    press(win->bbLock);
    ASSERT_NE(expectLocked(), nullptr);
    EXPECT_EQ(win->lbGroup->ListCount(), 0);
    EXPECT_EQ(win->lbList->ListCount(), 0);
    EXPECT_EQ(win->PopNew->count(), 0);
    EXPECT_EQ(win->windowTitle(), app->ProgramName) << "no group or entry name";
    EXPECT_FALSE(win->LabelContent->text().contains(QStringLiteral("Mail")));
    // The editor names its own text fields, so this loop covers more than the six typed into
    // above, and a field added to that list is checked as well.
    for (QWidget* field : win->Editor().TextFields()) {
        SCOPED_TRACE(field->objectName().toStdString());
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            EXPECT_TRUE(line->text().isEmpty());
            EXPECT_FALSE(line->isUndoAvailable());
            // An empty field is not enough, since its history could still bring the text back.
            // Undo is therefore tried as well as asked about.
            line->undo();
            EXPECT_TRUE(line->text().isEmpty()) << "undo brings nothing back";
        } else if (auto* area = qobject_cast<QPlainTextEdit*>(field)) {
            EXPECT_TRUE(area->toPlainText().isEmpty());
            EXPECT_FALSE(area->document()->isUndoAvailable());
            area->undo();
            EXPECT_TRUE(area->toPlainText().isEmpty()) << "undo brings nothing back";
        }
    }
    EXPECT_FALSE(win->Editor().Pending());
    EXPECT_TRUE(fake.messages.isEmpty());

    logIn(expectLocked(), QStringLiteral("open sesame"));
    ASSERT_TRUE(win->isVisible());
    EXPECT_EQ(view(), before) << "lists, selection and title as they were";
    // The key of the selected row has to be the rowid the editor shows. Rows and editor are filled
    // again after the login, and a mismatch would send later edits to another entry.
    EXPECT_EQ(win->Editor().ShownRowid(), win->lbList->Key(win->lbList->ListIndex()));
    EXPECT_EQ(win->tfComment->text(), QStringLiteral("c9")) << "the entry as saved, loaded again";
    EXPECT_EQ(win->tfTemp->toPlainText(), QStringLiteral("n9"));
    EXPECT_EQ(win->PopNew->currentText(), QStringLiteral("Work"));
    EXPECT_TRUE(fake.messages.isEmpty());
}

// The login fills the list the way it was filled: by the chosen group, by a search, or with
// every entry; and selects the entry that was selected, if any.
TEST_F(LockTest, TheLoginFillsTheListsAsTheLockFoundThem)
{
    setMasterPassword(QStringLiteral("open sesame"));
    const struct {
        const char* what;
        // Brings the lists into one of the ways they can be filled. The rounds run one after
        // another in the same program, so each starts from what the login before it restored.
        std::function<void()> choose;
        bool freshTitle;  // the title a start shows: the old one named an entry no longer loaded
    } views[] = {
        {"a group, no entry", [this] { clickRow(win->lbGroup, 1); }, false},
        {"a search, an entry",
         [this] {
             QTest::mouseClick(win->tfsearch, Qt::LeftButton);
             QTest::keyClicks(win->tfsearch, QStringLiteral("m"));
             clickRow(win->lbList, 1);
         },
         false},
        {"every entry", [this] { QTest::mouseClick(win->tfsearch, Qt::LeftButton); }, true},
    };
    for (const auto& choice : views) {
        SCOPED_TRACE(choice.what);
        QApplication::setActiveWindow(win);
        choice.choose();
        View expected = view();
        // Only the title may differ in this case. The rows and both selected indexes still have to
        // match what was there before the lock.
        if (choice.freshTitle) expected.title = app->ProgramName + QStringLiteral(" - Home");
        press(win->bbLock);
        ASSERT_NE(expectLocked(), nullptr);
        EXPECT_EQ(win->lbList->ListCount(), 0);
        logIn(expectLocked(), QStringLiteral("open sesame"));
        ASSERT_TRUE(win->isVisible());
        EXPECT_EQ(view(), expected);
    }
    EXPECT_TRUE(fake.messages.isEmpty());
}

// The hidden main window keeps the last frame it drew, and another program on the display can
// map it again: that frame is the emptied window's, with none of the entry's texts.
TEST_F(LockTest, TheHiddenMainWindowsLastFrameShowsNoEntry)
{
    setMasterPassword(QStringLiteral("open sesame"));
    if (!win->bbDetail->isChecked()) press(win->bbDetail);
    // Long dark texts, saved as the focus moves on, and no caret left in a field.
    const QString ink = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW");
    for (QLineEdit* field : {win->tfURL, win->tfComment}) {
        field->setFocus();
        type(field, ink);
    }
    win->tfTemp->setFocus();
    QTest::keyClicks(win->tfTemp, ink);
    // Taking the focus away from the note saves it, so the lock has no pending edit to deal with
    // and no question or message gets in the way.
    win->lbList->setFocus();
    ASSERT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();

    // The note and the lists are scroll areas, which draw their content on an inner viewport; the
    // line edits draw on themselves.
    const struct {
        const char* what;
        QWidget* area;
    } areas[] = {
        {"URL", win->tfURL},
        {"comment", win->tfComment},
        {"note", win->tfTemp->viewport()},
        {"entry list", win->lbList->viewport()},
        {"group list", win->lbGroup->viewport()},
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    win->repaint();
    // inkIn() gives 0 when there is no frame to read, which would satisfy the check after the lock
    // for the wrong reason. Ink found here shows that the frame can be read and the texts are in
    // it.
    for (const auto& a : areas) ASSERT_GT(inkIn(a.area), 0) << a.what << ": shown before";

    press(win->bbLock);
    ASSERT_NE(expectLocked(), nullptr);
    for (const auto& a : areas) EXPECT_EQ(inkIn(a.area), 0) << a.what << ": still in the frame";
    EXPECT_TRUE(fake.messages.isEmpty());
}

// A save whose write failed and whose way back failed too leaves a store that saves nothing
// more; its message says to lock and log in again. The lock then asks: Keep Editing leaves the
// program unlocked, Discard and Lock gives the change up and locks, and the login shows the
// entries as the file holds them.
TEST_F(LockTest, ALockWhileTheStoreSavesNothingMoreDropsTheChangeAndSaysSo)
{
    setMasterPassword(QStringLiteral("open sesame"));
    if (!win->bbDetail->isChecked()) press(win->bbDetail);
    QTest::mouseClick(win->tfComment, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(win->tfComment, Qt::Key_End);
    QTest::keyClicks(win->tfComment, QStringLiteral("9"));

    // The lock first tries to save the typed "9". That write is the one made to fail, so the press
    // sets up the broken state and is itself the first case under test.
    ASSERT_NO_FATAL_FAILURE(failWithItsWayBack([this] { press(win->bbLock); }));
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("DataQ Error: ")));
    EXPECT_TRUE(fake.messages[0].contains(QStringLiteral(
        "Lock the program and log in again, or quit and start it again: a change still in the "
        "editor is then not saved, and the entries open as the file holds them.")))
        << fake.messages[0].toStdString();
    EXPECT_TRUE(win->isVisible()) << "a save that just failed keeps the program unlocked";
    EXPECT_EQ(win->tfComment->text(), QStringLiteral("c9"));
    // No answer was queued for this question, and the fake then chooses Keep Editing, so the
    // program stays unlocked.
    ASSERT_EQ(fake.questions.size(), 1u) << "and asks, Keep Editing pressed";
    EXPECT_TRUE(fake.questions[0].text.startsWith(WinMain::NotSavedMessage));
    fake.messages.clear();
    fake.questions.clear();

    // Nothing is given up unasked: Keep Editing first, then Discard and Lock.
    press(win->bbLock);
    ASSERT_EQ(fake.questions.size(), 1u);
    // The text differs from the first question's. That one followed a save which was tried and
    // failed; by now the store is known to save nothing, and no failing save and no message come
    // before the question.
    EXPECT_TRUE(fake.questions[0].text.startsWith(WinMain::UnsavableMessage));
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->tfComment->text(), QStringLiteral("c9"));
    // Answers are queued by the caption of the button, and this one is used by the next question
    // asked.
    fake.questionAnswers = {QStringLiteral("Discard and Lock")};
    press(win->bbLock);
    WinAppPassword* login = expectLocked();
    ASSERT_NE(login, nullptr);
    // One question from the press that kept editing and one from this press.
    EXPECT_EQ(fake.questions.size(), 2u);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();

    logIn(login, QStringLiteral("open sesame"));
    ASSERT_TRUE(win->isVisible());
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(win->tfComment->text(), QStringLiteral("c")) << "as the file holds it";
    // All four entries hold their first comment, so the discarded "9" did not reach the file by
    // way of the commit in storedComments() either.
    EXPECT_EQ(storedComments(), QStringList({"c", "c", "c", "c"}));
    // Opened again, the store saves.
    QApplication::setActiveWindow(win);
    QTest::mouseClick(win->tfComment, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(win->tfComment, Qt::Key_End);
    QTest::keyClicks(win->tfComment, QStringLiteral("8"));
    QTest::keyClick(win->tfComment, Qt::Key_Tab);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    // The second entry is the selected one and takes the typed "8". This shows that the login
    // replaced the store that had stopped saving with one that works.
    EXPECT_EQ(storedComments(), QStringList({"c", "c8", "c", "c"}));
    EXPECT_EQ(storedEntries(), Entries);
}

// Closing the main window, which quits, likewise asks, and goes on without the change that
// cannot be saved when the person gives it up.
TEST_F(LockTest, ClosingTheWindowWhileTheStoreSavesNothingMoreDropsTheChangeAndSaysSo)
{
    setMasterPassword(QStringLiteral("open sesame"));
    if (!win->bbDetail->isChecked()) press(win->bbDetail);
    QTest::mouseClick(win->tfComment, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(win->tfComment, QStringLiteral("9"));
    ASSERT_NO_FATAL_FAILURE(failWithItsWayBack([this] { press(win->bbLock); }));
    // The setup left a message and a question of its own. They are removed so that the counts
    // below belong to the closing alone.
    fake.messages.clear();
    fake.questions.clear();

    fake.questionAnswers = {QStringLiteral("Discard and Quit")};
    // QWidget::close() returns true only when the window accepts the close event, so this also
    // shows that the answer let the closing go ahead.
    EXPECT_TRUE(win->close());
    EXPECT_FALSE(win->isVisible());
    ASSERT_EQ(fake.questions.size(), 1u);
    EXPECT_TRUE(fake.questions[0].text.startsWith(WinMain::UnsavableMessage));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
}

// File > Quit likewise: the change that cannot be saved is given up when the person chooses so,
// the program quits, and the file holds what it held.
TEST_F(LockTest, QuitWhileTheStoreSavesNothingMoreDropsTheChangeAndLeavesTheFile)
{
    setMasterPassword(QStringLiteral("open sesame"));
    if (!win->bbDetail->isChecked()) press(win->bbDetail);
    QTest::mouseClick(win->tfComment, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(win->tfComment, QStringLiteral("9"));
    ASSERT_NO_FATAL_FAILURE(failWithItsWayBack([this] { press(win->bbLock); }));
    // The failed save must leave the change waiting in the editor; with nothing pending, the quit
    // would have nothing to ask about.
    ASSERT_TRUE(win->Editor().Pending());
    // Read once the file is back in its place. Comparing all its bytes after the quit catches any
    // write, even one that leaves the entries looking the same.
    const QByteArray stored = folder.read(EntriesStore::FileName);
    fake.messages.clear();
    fake.questions.clear();

    fake.questionAnswers = {QStringLiteral("Discard and Quit")};
    QSignalSpy aboutToQuit(app.get(), &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, item("FileQuit"), &QAction::trigger);
    EXPECT_EQ(execUntilQuit(), 0) << "the quit went on";
    EXPECT_EQ(aboutToQuit.count(), 1);
    EXPECT_TRUE(visibleWindows().isEmpty());
    ASSERT_EQ(fake.questions.size(), 1u);
    EXPECT_TRUE(fake.questions[0].text.startsWith(WinMain::UnsavableMessage));
    EXPECT_EQ(folder.read(EntriesStore::FileName), stored) << "the store is as it was";
}

// A change the editor cannot save never ends in silence: Lock and Exit say so and ask. Keep
// Editing leaves the program as it was, unlocked or running, with the typing; Discard gives the
// change up and goes on, and the store holds what it held.
enum class Unsaved { BlankName, DuplicateName, FailingWrite };
// One combination: why the save fails, whether the user locks or quits, and which answer is given.
// With discard false no answer is queued and the fake keeps editing.
struct UnsavedCase {
    Unsaved problem;
    WinMain::Going going;
    bool discard;
};

class UnsavedChangeTest : public LockTest, public ::testing::WithParamInterface<UnsavedCase> {
protected:
    void TearDown() override
    {
        // The failure hook is static and outlives the test object. A failed ASSERT leaves the test
        // before its own reset, and the hook would then go on failing writes during the teardown
        // and in later tests.
        AtomicFile::SetFailureForTests({});
        LockTest::TearDown();
    }
};

TEST_P(UnsavedChangeTest, LockAndExitAskAndDoWhatWasChosen)
{
    const UnsavedCase c = GetParam();
    setMasterPassword(QStringLiteral("open sesame"));
    if (!win->bbDetail->isChecked()) press(win->bbDetail);
    const bool lock = c.going == WinMain::Going::Lock;
    QLineEdit* typed = nullptr;
    // Each branch leaves a pending change that the next save must refuse, and points typed at the
    // field holding it so that the checks below work for all three.
    switch (c.problem) {
    case Unsaved::BlankName:
        // Starts a new entry. The typing goes into another field, so the name is still blank when
        // the save is tried.
        QTest::keyClick(win, Qt::Key_N, Qt::ControlModifier);
        typed = win->TFun;
        QTest::mouseClick(typed, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClicks(typed, QStringLiteral("someone"));
        break;
    case Unsaved::DuplicateName:
        typed = win->TFName;
        QTest::mouseClick(typed, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        // Select All first, so the typing replaces the name. The result is the name of another
        // entry, not an addition to the old one.
        QTest::keyClicks(typed, QStringLiteral("Bank"));
        break;
    case Unsaved::FailingWrite: {
        typed = win->tfComment;
        QTest::mouseClick(typed, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(typed, Qt::Key_End);
        QTest::keyClicks(typed, QStringLiteral("9"));
        // The next write fails (a full disk), once.
        auto failures = std::make_shared<int>(1);
        // The count is shared because the hook is stored as a copy and runs after this block has
        // ended. The first rename sees 1 and fails; later ones see 0 or less and go through. Other
        // steps never reach the decrement, since the step is compared first.
        AtomicFile::SetFailureForTests([failures](AtomicFile::Step step) {
            return step == AtomicFile::Step::Rename && (*failures)-- > 0;
        });
        break;
    }
    }
    const QString typing = typed->text();
    ASSERT_TRUE(win->Editor().Pending());
    // Taken before the lock or quit, so it is the file without the change.
    const QByteArray stored = folder.read(EntriesStore::FileName);
    const QString discard = lock ? QStringLiteral("Discard and Lock") : QStringLiteral("Discard and Quit");
    if (c.discard) fake.questionAnswers = {discard};

    // Only a quit that goes through ends the event loop. When the user keeps editing,
    // execUntilQuit() would wait for a quit that never comes, so in that case the action is
    // triggered directly without a loop.
    if (!lock && c.discard) {
        QTimer::singleShot(0, item("FileQuit"), &QAction::trigger);
        EXPECT_EQ(execUntilQuit(), 0) << "the quit went on";
    } else if (lock) {
        QTest::keyClick(win, Qt::Key_L, Qt::ControlModifier);
    } else {
        item("FileQuit")->trigger();
    }
    EXPECT_EQ(fake.messages.size(), 1) << "the save said why it did not save";
    ASSERT_EQ(fake.questions.size(), 1u);
    const FakePlatform::Question& asked = fake.questions[0];
    EXPECT_EQ(asked.captions, QStringList({discard, QStringLiteral("Keep Editing")}));
    // The index counts the captions above from 0, so 1 is Keep Editing. Pressing Return without
    // reading must not lose the typing.
    EXPECT_EQ(asked.defaultButton, 1) << "Return keeps the change";
    EXPECT_TRUE(asked.text.startsWith(WinMain::NotSavedMessage));
    EXPECT_TRUE(asked.text.contains(lock ? QStringLiteral("The program is not locked.")
                                         : QStringLiteral("The program is still running.")));
    // Writes work again from here on, so a failure in the checks below, some of which commit,
    // cannot come from the hook.
    AtomicFile::SetFailureForTests({});

    if (!c.discard) {
        EXPECT_TRUE(win->isVisible()) << "still unlocked and running";
        EXPECT_EQ(Windows::Live<WinAppPassword>(), nullptr);
        EXPECT_EQ(typed->text(), typing) << "the typing is kept";
        // The change must still count as unsaved, not just be visible, or a later lock or quit
        // would drop it without asking.
        EXPECT_TRUE(win->Editor().Pending());
        EXPECT_EQ(storedEntries(), Entries);
        EXPECT_EQ(storedComments(), QStringList({"c", "c", "c", "c"}));
        return;
    }
    if (!lock) {
        EXPECT_TRUE(visibleWindows().isEmpty());
        EXPECT_EQ(folder.read(EntriesStore::FileName), stored) << "the quit saved nothing";
        return;
    }
    WinAppPassword* login = expectLocked();
    ASSERT_NE(login, nullptr);
    logIn(login, QStringLiteral("open sesame"));
    ASSERT_TRUE(win->isVisible());
    // After the login the editor has to start without the discarded change; if it were still
    // pending, the next save would write it after all.
    EXPECT_FALSE(win->Editor().Pending());
    EXPECT_EQ(storedEntries(), Entries);
    EXPECT_EQ(storedComments(), QStringList({"c", "c", "c", "c"}));
    EXPECT_EQ(folder.read(EntriesStore::FileName), stored);
}

std::vector<UnsavedCase> unsavedCases()
{
    // Three problems, two ways of leaving and two answers give 3 x 2 x 2 = 12 cases.
    std::vector<UnsavedCase> cases;
    for (const Unsaved problem : {Unsaved::BlankName, Unsaved::DuplicateName, Unsaved::FailingWrite}) {
        for (const WinMain::Going going : {WinMain::Going::Lock, WinMain::Going::Quit}) {
            for (const bool discard : {false, true}) cases.push_back({problem, going, discard});
        }
    }
    return cases;
}

std::string unsavedName(const ::testing::TestParamInfo<UnsavedCase>& info)
{
    // The order has to follow Unsaved, whose value is the index. DuplicateName has the value 1;
    // with Quit and discard true, the test is named DuplicateName_Quit_Discard.
    static const std::array<const char*, 3> problems{"BlankName", "DuplicateName", "FailingWrite"};
    return std::string(problems[static_cast<std::size_t>(info.param.problem)]) +
           (info.param.going == WinMain::Going::Lock ? "_Lock" : "_Quit") +
           (info.param.discard ? "_Discard" : "_KeepEditing");
}

INSTANTIATE_TEST_SUITE_P(Problems, UnsavedChangeTest, ::testing::ValuesIn(unsavedCases()),
                         unsavedName);

// The windows that show entry values are closed by the lock and deleted a moment later; until
// then they hold nothing of what they showed.
TEST_F(LockTest, TheWindowsALockClosesHoldNoEntryValueUntilTheyGo)
{
    setMasterPassword(QStringLiteral("open sesame"));
    press(win->bbMini);
    // Each row opens a window that shows or takes entry values and returns it. The name is used
    // later to look the window up in the registry.
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } windows[] = {
        {"WinEditList",
         [this] {
             win->_DocEdit_Action();
             return Windows::Live<WinEditList>();
         }},
        {"WinNewList",
         [] {
             auto* created = Windows::Show<WinNewList>();
             // A new entry has nothing to show yet, so values are typed into it; otherwise there
             // would be little for the lock to wipe.
             QTest::keyClicks(created->tfComment, QStringLiteral("typed comment"));
             QTest::keyClicks(created->tfTemp, QStringLiteral("typed note"));
             return created;
         }},
        {"WinExport",
         [this] {
             win->ShowExportWindow();
             return Windows::Live<WinExport>();
         }},
    };
    std::vector<QPointer<QWidget>> open;
    for (const auto& window : windows) {
        QWidget* shown = window.open();
        ASSERT_NE(shown, nullptr) << window.name;
        open.emplace_back(shown);
    }
    // Makes sure there is something to forget. If the windows had opened empty, the checks after
    // the lock would pass without showing anything.
    ASSERT_EQ(Windows::Live<WinEditList>()->tfPW->text(), QStringLiteral("m@il"));
    ASSERT_GT(Windows::Live<WinExport>()->PopupGroup->count(), 0);

    QApplication::setActiveWindow(win);
    press(win->bbLock);
    ASSERT_NE(expectLocked(), nullptr);
    for (size_t i = 0; i < open.size(); ++i) {
        SCOPED_TRACE(windows[i].name);
        // Closing takes the window out of the registry at once, but the object lives until its
        // deferred deletion is handled. This is the span in which its fields are read.
        ASSERT_FALSE(open[i].isNull()) << "closed, not yet deleted";
        EXPECT_EQ(Windows::LiveByName(windows[i].name), nullptr);
        // The search goes through all descendants by type, so a field added to one of these
        // windows later is checked without touching the test.
        for (const QLineEdit* field : open[i]->findChildren<QLineEdit*>()) {
            EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
        }
        for (const QPlainTextEdit* area : open[i]->findChildren<QPlainTextEdit*>()) {
            EXPECT_TRUE(area->toPlainText().isEmpty()) << area->objectName().toStdString();
        }
        for (const QComboBox* chooser : open[i]->findChildren<QComboBox*>()) {
            EXPECT_EQ(chooser->count(), 0) << chooser->objectName().toStdString();
        }
    }
    // Passing null delivers the waiting deletions of all objects, after which every pointer
    // collected above has to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& window : open) EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(fake.messages.isEmpty());
}

}  // namespace
