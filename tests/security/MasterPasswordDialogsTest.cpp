/*
 * Drives the dialogs that set, change and remove the master password, and the notices around them,
 * as a user would: open a window, type, press a button, then look at the window, the messages and
 * the files. Two places must stay in step, the password record in the settings database and the
 * entries store, which is sealed under the password. So most tests press a write button and then
 * compare both with what they held before. The later tests make one or both writes fail and check
 * that the message told to the user matches what the files really hold. The fixture supplies the
 * app, the menu items, the fake message box and the known entries, while the windows are found
 * through their live instances.
 */
#include <sqlite3.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "SealedStores.h"
#include "SecurityFixture.h"
#include "core/AtomicFile.h"
#include "core/StoreCipher.h"
#include "platform/BevelButton.h"
#include "platform/Canvas.h"
#include "platform/Pictures.h"
#include "security/EntriesLock.h"
#include "security/MasterPassword.h"
#include "security/PasswordChecks.h"
#include "security/WinAppPassword.h"
#include "security/WinRemovepwWin.h"
#include "security/WinSetpwWin.h"
#include "security/WinSetpwWinFirst.h"
#include "security/WinWarning.h"
#include "security/WinWarnpw.h"

namespace {

using namespace PasswordChecks;

// Each opener goes through a menu item rather than building the window itself, so the menu's
// choice of window is tested too. The openers return a value, so they can use EXPECT but not
// ASSERT, which needs a void function. That is why callers test the returned pointer for null
// before using it.
class DialogsTest : public SecurityFixture {
protected:
    // The same menu item serves this and openChange. Which dialog appears depends on whether a
    // master password is set, so this one needs a state without a password and also checks that
    // the change dialog did not open.
    WinSetpwWinFirst* openFirstTime()
    {
        item("FileSetPassword")->trigger();
        auto* dialog = Windows::Live<WinSetpwWinFirst>();
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(Windows::Live<WinSetpwWin>(), nullptr);
        return dialog;
    }
    // Needs a master password to be set first, otherwise the menu item leads to the first-time
    // dialog and both checks fail.
    WinSetpwWin* openChange()
    {
        item("FileSetPassword")->trigger();
        auto* dialog = Windows::Live<WinSetpwWin>();
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(Windows::Live<WinSetpwWinFirst>(), nullptr);
        return dialog;
    }
    WinRemovepwWin* openRemove()
    {
        item("FileRemoveMasterPassword")->trigger();
        auto* dialog = Windows::Live<WinRemovepwWin>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // Keeps the order of the arguments, so callers can compare the result with a list written in
    // the same order as the fields.
    static QStringList texts(std::initializer_list<QLineEdit*> fields)
    {
        QStringList all;
        for (QLineEdit* field : fields) all << field->text();
        return all;
    }

    // Closes the window as its close box does; the fields are still there to be looked at.
    static void closeBox(QWidget* window) { ASSERT_TRUE(window->close()); }
};

// ---- Layouts ------------------------------------------------------------------------------

struct Place {
    // Used both to find the control by its object name and to check its place in the creation
    // order.
    const char* name;
    QRect rect;
    const char* text;  // caption or label text; nullptr for fields and pictures
};

// A minimum and a maximum equal to the actual size are what make the window fixed. The ASSERT
// inside leaves this helper but not the calling test, so one missing control ends the check of its
// own window and the next window is still examined.
void expectLayout(QWidget* window, const char* title, QSize size, std::initializer_list<Place> rows)
{
    SCOPED_TRACE(title);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(title));
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->minimumSize(), size) << "not resizable";
    EXPECT_EQ(window->maximumSize(), size);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    // Made in the order of the rows, so later controls lie above earlier ones.
    QStringList made;
    // children() lists objects in the order they were added, unless a widget was raised or lowered
    // since. Children that are not widgets, such as actions, have no row in the table and are
    // skipped.
    for (QObject* child : window->children()) {
        if (child->isWidgetType()) made << child->objectName();
    }
    QStringList listed;
    for (const Place& row : rows) {
        listed << QString::fromLatin1(row.name);
        // Found by name and not by position, so a wrong order shows up in the final comparison and
        // does not upset the geometry checks.
        auto* control = window->findChild<QWidget*>(QLatin1String(row.name));
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_EQ(control->geometry(), row.rect) << row.name;
        // The kind of control decides which checks apply. A control of none of these kinds, such
        // as the canvas in the warning, is held to its rectangle alone, and the row text is not
        // read for fields.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(label->text(), QString::fromUtf8(row.text)) << row.name;
            // Plain text keeps Qt from guessing at markup in a caption, so the label shows the
            // characters exactly as they are written in the table.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << row.name;
        } else if (auto* button = qobject_cast<BevelButton*>(control)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(row.text)) << row.name;
            // Clicking a button must not take the focus away from the field being typed in, and
            // the Tab test below relies on buttons being passed over.
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << row.name;
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << row.name;
            EXPECT_NE(button->Picture(), nullptr) << row.name;
            EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0x00, 0x40, 0x80));
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            EXPECT_EQ(field->echoMode(), QLineEdit::Password) << row.name;
            EXPECT_TRUE(field->text().isEmpty()) << row.name;
        }
    }
    // Comparing whole lists catches an extra control, a missing one and a swapped pair at once,
    // which the checks row by row would not.
    EXPECT_EQ(made, listed);
}

// The windows opened here are left open on purpose, because the checks after the tables fetch them
// again through Windows::Live.
TEST_F(DialogsTest, EachWindowHasItsLayout)
{
    expectLayout(openFirstTime(), "Set Master Password for First Time", {345, 243},
                 {{"Label2", {20, 14, 100, 20}, "New Password:"},
                  {"tfNewPassword", {20, 35, 305, 22}, nullptr},
                  {"Label3", {20, 69, 148, 20}, "Re-enter New Password:"},
                  {"tfRePassword", {20, 89, 305, 22}, nullptr},
                  {"bbTable", {70, 139, 55, 52}, "Show"},
                  {"bbTable1", {137, 139, 55, 52}, "Save"},
                  {"bbTable11", {204, 139, 55, 52}, "Cancel"},
                  {"Label5", {20, 203, 305, 18}, "* Please Set Your Master Password to protect"},
                  {"Label6", {28, 221, 272, 18}, "Your Application and Storage Data"}});
    // Shown directly and not through the menu, since no master password is set here and the menu
    // item would give the first-time dialog again.
    expectLayout(Windows::Show<WinSetpwWin>(), "Set Master Password", {345, 295},
                 {{"Label4", {20, 14, 100, 20}, "Old Password:"},
                  {"tfOldPassword", {20, 35, 305, 22}, nullptr},
                  {"Label2", {20, 69, 100, 20}, "New Password:"},
                  {"tfNewPassword", {20, 90, 305, 22}, nullptr},
                  {"Label3", {20, 124, 148, 20}, "Re-enter New Password:"},
                  {"tfRePassword", {20, 145, 305, 22}, nullptr},
                  {"bbShow", {73, 187, 57, 52}, "Show"},
                  {"bbSave", {140, 187, 57, 52}, "Save"},
                  {"bbCancel", {207, 187, 57, 52}, "Cancel"},
                  {"Label5", {20, 251, 305, 18}, "* Please Set Your Master Password to protect"},
                  {"Label6", {28, 269, 272, 18}, "Your Application and Storage Data"}});
    // The row order matters here. The star label at x 183, y 92 lies inside the Remove button,
    // which spans x 140 to 194 and y 85 to 139. It is made after that button, so it is drawn on
    // top of it and stays visible.
    expectLayout(Windows::Show<WinRemovepwWin>(), "Remove Master Password", {345, 188},
                 {{"Label4", {20, 18, 100, 20}, "Old Password:"},
                  {"tfOldPassword", {20, 39, 305, 22}, nullptr},
                  {"Label5", {20, 164, 305, 18}, "* This Button will remove Your Master Password."},
                  {"bbTable", {73, 85, 55, 55}, "Show"},
                  {"bbRemove", {140, 85, 55, 55}, "Remove"},
                  {"Label6", {183, 92, 6, 6}, "*"},
                  {"bbCancel", {207, 85, 55, 55}, "Close"}});
    expectLayout(Windows::Show<WinWarning>(), "Keyloft Mac -Security", {385, 178},
                 {{"Canvas1", {21, 30, 46, 50}, nullptr},
                  {"Label1",
                   {78, 22, 298, 88},
                   "WARNING: Keyloft Mac uses state of the encryption.\n"
                   "Please keep and remember your password.\n"
                   "If you forget your password, you will NOT be able\n"
                   "to recover your Data!\n"
                   "Please Read Help file for details."},
                  {"bbClose", {161, 114, 57, 52}, "Close"}});
    expectLayout(
        Windows::Show<WinWarnpw>(), "Security", {289, 132},
        {{"Label1", {31, 19, 227, 41}, "You have not Set the Master Password.\nPlease Set First!"},
         {"bbClose", {153, 63, 62, 55}, "Close"},
         {"bbEnterKey", {79, 63, 62, 55}, "Set Now"}});

    EXPECT_EQ(Windows::Live<WinWarning>()->Canvas1->Backdrop(), Pictures::urgent_48());
    // The casts give the list one element type, as it could not be deduced from pointers to
    // different window classes.
    for (QWidget* notice : {static_cast<QWidget*>(Windows::Live<WinWarning>()),
                            static_cast<QWidget*>(Windows::Live<WinWarnpw>())}) {
        EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(notice->isModal());
    }
    for (QWidget* dialog : {static_cast<QWidget*>(Windows::Live<WinSetpwWin>()),
                            static_cast<QWidget*>(Windows::Live<WinSetpwWinFirst>()),
                            static_cast<QWidget*>(Windows::Live<WinRemovepwWin>())}) {
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(dialog->isModal());
        // The length test skips the one-character star label of the remove dialog, which is no
        // note. The italic rule is waived for that dialog, while the size limit holds for the
        // notes of the three dialogs.
        for (const char* note : {"Label5", "Label6"}) {
            auto* label = dialog->findChild<QLabel*>(QLatin1String(note));
            if (label != nullptr && label->text().size() > 1) {
                EXPECT_TRUE(label->font().italic() || dialog == Windows::Live<WinRemovepwWin>());
                EXPECT_LE(label->font().pixelSize(), 11);
            }
        }
    }
    // The product's own name stays in the warning whatever the settings call it.
    Windows::Live<WinWarning>()->close();
    // The name is changed while no warning is open, so the one shown next takes its title from the
    // new value.
    app->ProgramName = QStringLiteral("Vault");
    auto* warning = Windows::Show<WinWarning>();
    EXPECT_EQ(warning->windowTitle(), QStringLiteral("Vault -Security"));
    EXPECT_TRUE(warning->Label1->text().startsWith(
        QStringLiteral("WARNING: Keyloft Mac uses state of the encryption.\n")));
}

// Keys are sent to whichever widget has the focus, not to a named field, so the test follows the
// real tab chain.
TEST_F(DialogsTest, TabGoesThroughThePasswordFieldsInOrderAndReturnSavesNothing)
{
    auto* change = Windows::Show<WinSetpwWin>();
    // focusWidget() answers for the active window, so without this the focus checks could look at
    // no widget or at another window.
    QApplication::setActiveWindow(change);
    EXPECT_EQ(QApplication::focusWidget(), change->tfOldPassword);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), change->tfNewPassword);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), change->tfRePassword);
    // The dialog has three fields, so the third Tab has to wrap round to the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), change->tfOldPassword) << "the buttons take no focus";

    auto* first = Windows::Show<WinSetpwWinFirst>();
    QApplication::setActiveWindow(first);
    EXPECT_EQ(QApplication::focusWidget(), first->tfNewPassword);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first->tfRePassword);
    // Typed into the second field while the first stays empty. If Return did press Save, this
    // would be refused with the message for an empty new password, and the check for no messages
    // would catch it.
    QTest::keyClicks(first->tfRePassword, QStringLiteral("abc"));
    // No button is a default or cancel button: Return and Escape do nothing.
    QTest::keyClick(first->tfRePassword, Qt::Key_Return);
    QTest::keyClick(first->tfRePassword, Qt::Key_Escape);
    EXPECT_TRUE(fake.messages.isEmpty());
    // A dialog closes on Escape by default in Qt, so still being visible shows that the key was
    // ignored.
    EXPECT_TRUE(first->isVisible());

    auto* remove = Windows::Show<WinRemovepwWin>();
    QApplication::setActiveWindow(remove);
    EXPECT_EQ(QApplication::focusWidget(), remove->tfOldPassword);
}

// ---- Show toggles and a fresh start -------------------------------------------------------

TEST_F(DialogsTest, ShowRevealsEveryFieldAndAReopenedDialogStartsEmptyAndMasked)
{
    // The three dialogs name their fields and buttons differently. These functions hide that
    // behind the common base class, so one loop can test them all. The casts inside are valid
    // because each case hands its functions the window that its own open returned.
    struct Case {
        const char* what;
        std::function<PasswordWindow*()> open;
        std::function<QAbstractButton*(PasswordWindow*)> toggle;
        std::function<QList<QLineEdit*>(PasswordWindow*)> fields;
        std::function<QAbstractButton*(PasswordWindow*)> cancel;
    };
    const Case cases[] = {
        {"first time", [] { return Windows::Show<WinSetpwWinFirst>(); },
         [](PasswordWindow* w) { return static_cast<WinSetpwWinFirst*>(w)->bbTable; },
         [](PasswordWindow* w) {
             auto* d = static_cast<WinSetpwWinFirst*>(w);
             return QList<QLineEdit*>{d->tfNewPassword, d->tfRePassword};
         },
         [](PasswordWindow* w) { return static_cast<WinSetpwWinFirst*>(w)->bbTable11; }},
        {"change", [] { return Windows::Show<WinSetpwWin>(); },
         [](PasswordWindow* w) { return static_cast<WinSetpwWin*>(w)->bbShow; },
         [](PasswordWindow* w) {
             auto* d = static_cast<WinSetpwWin*>(w);
             return QList<QLineEdit*>{d->tfOldPassword, d->tfNewPassword, d->tfRePassword};
         },
         [](PasswordWindow* w) { return static_cast<WinSetpwWin*>(w)->bbCancel; }},
        {"remove", [] { return Windows::Show<WinRemovepwWin>(); },
         [](PasswordWindow* w) { return static_cast<WinRemovepwWin*>(w)->bbTable; },
         [](PasswordWindow* w) {
             return QList<QLineEdit*>{static_cast<WinRemovepwWin*>(w)->tfOldPassword};
         },
         [](PasswordWindow* w) { return static_cast<WinRemovepwWin*>(w)->bbCancel; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each dialog is closed once by its cancel button and once by its close box, as both ways
        // have to wipe the fields.
        for (const bool byCloseBox : {false, true}) {
            PasswordWindow* dialog = c.open();
            const QList<QLineEdit*> fields = c.fields(dialog);
            QStringList typed;
            for (QLineEdit* field : fields) {
                // The field's own name makes each text different, for example "tfNewPassword
                // s3cret ", so text that ended up in the wrong field would be noticed. The blanks
                // show that nothing is trimmed.
                typed << field->objectName() + QStringLiteral(" s3cret ");
                QTest::keyClicks(field, typed.last());
            }
            // Reads the modes afresh on each call, in field order, so a toggle that missed one
            // field gives a list that matches neither expected one.
            auto echo = [&fields] {
                QList<QLineEdit::EchoMode> modes;
                for (QLineEdit* field : fields) modes << field->echoMode();
                return modes;
            };
            const QList<QLineEdit::EchoMode> masked(fields.size(), QLineEdit::Password);
            const QList<QLineEdit::EchoMode> shown(fields.size(), QLineEdit::Normal);
            press(c.toggle(dialog));
            EXPECT_TRUE(c.toggle(dialog)->isChecked());
            EXPECT_EQ(echo(), shown);
            press(c.toggle(dialog));
            EXPECT_EQ(echo(), masked);
            // The third press leaves the fields readable when the dialog is closed. A reopened
            // dialog that kept the old state would then start with the toggle down, and the checks
            // on the fresh one would fail.
            press(c.toggle(dialog));
            QStringList now;
            for (QLineEdit* field : fields) now << field->text();
            EXPECT_EQ(now, typed) << "the text stays as typed";

            // Closing writes nothing and wipes the fields; the next opening is a fresh dialog.
            if (byCloseBox) {
                ASSERT_TRUE(dialog->close());
            } else {
                press(c.cancel(dialog));
            }
            // The pointers still hold after the close because the dialog is deleted later and not
            // at once. These reads have to come before an event loop gets to carry out that
            // deletion.
            for (QLineEdit* field : fields) EXPECT_TRUE(field->text().isEmpty());
            // The loop knows the dialog only by its base class, so the lookup uses the name of its
            // real class from the meta object.
            EXPECT_EQ(Windows::LiveByName(dialog->metaObject()->className()), nullptr);
            PasswordWindow* fresh = c.open();
            EXPECT_FALSE(c.toggle(fresh)->isChecked());
            for (QLineEdit* field : c.fields(fresh)) {
                EXPECT_TRUE(field->text().isEmpty());
                EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            }
            // Leaves no window of this class open, so the next round gets a new dialog and not
            // this one.
            fresh->close();
        }
    }
    EXPECT_TRUE(fake.messages.isEmpty());
    // This text is the record's value while no master password is set, so finding it alone shows
    // that nothing was saved by any of the rounds.
    EXPECT_EQ(storedPwWin(), QStringList{QStringLiteral("pwWin")});
}

// ---- Refusals -----------------------------------------------------------------------------

TEST_F(DialogsTest, FirstTimeRefusalsComeInTheirOrderAndKeepTheDialogAsTyped)
{
    // The order of the tests shows in the cases where more than one rule is broken. With an empty
    // new password and "abc" re-entered the two also differ, yet the message is the one for the
    // missing password. The last two cases show that letter case and a trailing blank count as
    // differences.
    const struct {
        const char* newPassword;
        const char* reEntered;
        QString message;
    } cases[] = {
        {"", "", NoNewPassword},     {"", "abc", NoNewPassword},  {"abc", "", NoReEntry},
        {"abc", "abd", NotMatching}, {"abc", "ABC", NotMatching}, {"abc ", "abc", NotMatching},
    };
    WinSetpwWinFirst* dialog = openFirstTime();
    ASSERT_NE(dialog, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " for '" + c.newPassword + "'/'" + c.reEntered +
                     "'");
        // Cleared for each case, so the comparison with a list of one shows that a press gives
        // exactly one message.
        fake.messages.clear();
        // One dialog takes the cases in turn, so typing has to replace what the case before left
        // in the field.
        type(dialog->tfNewPassword, QString::fromUtf8(c.newPassword));
        type(dialog->tfRePassword, QString::fromUtf8(c.reEntered));
        bool shownDuringMessage = false;
        // Runs at the moment the message is given, which is the only time to see whether the
        // dialog was still on screen behind it.
        fake.onMessage = [&](const QString&) { shownDuringMessage = dialog->isVisible(); };
        press(dialog->bbTable1);
        EXPECT_EQ(fake.messages, QStringList{c.message});
        EXPECT_TRUE(shownDuringMessage);
        EXPECT_EQ(Windows::Live<WinSetpwWinFirst>(), dialog);
        // A refusal must leave the typed text alone, so that the user can correct it without
        // starting again.
        EXPECT_EQ(texts({dialog->tfNewPassword, dialog->tfRePassword}),
                  QStringList({QString::fromUtf8(c.newPassword), QString::fromUtf8(c.reEntered)}));
        EXPECT_EQ(Windows::Live<WinWarning>(), nullptr);
    }
    // The callback refers to a variable of the loop body that no longer exists, so it has to be
    // taken away before another message can call it.
    fake.onMessage = nullptr;
    EXPECT_EQ(storedPwWin(), QStringList{QStringLiteral("pwWin")});
    EXPECT_EQ(storedEntries(), Entries);
}

// The order is: empty new password, wrong old password, empty re-entry, mismatch. The case
// "wrong", "", "new" breaks the first two rules and gets the message for the empty new password.
// The case "wrong", "new", "" breaks the second and third and gets the one for the old password.
TEST_F(DialogsTest, ChangeRefusalsTestTheNewPasswordBeforeTheOldOne)
{
    setMasterPassword(QStringLiteral("old one"));
    // With a password set the record is a hash, so the test keeps what is stored now and compares
    // it at the end, rather than spelling out a value.
    const QStringList before = storedPwWin();
    const struct {
        const char* oldPassword;
        const char* newPassword;
        const char* reEntered;
        QString message;
    } cases[] = {
        {"", "", "", NoNewPassword},
        {"wrong", "", "new", NoNewPassword},
        {"old one", "", "", NoNewPassword},
        {"wrong", "new", "", WrongOldPassword},
        {"wrong", "new", "new", WrongOldPassword},
        {"", "new", "new", WrongOldPassword},
        {"Old one", "new", "new", WrongOldPassword},
        {"old one ", "new", "new", WrongOldPassword},
        {"old one", "new", "", NoReEntry},
        {"old one", "new", "New", NotMatching},
    };
    WinSetpwWin* dialog = openChange();
    ASSERT_NE(dialog, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " for '" + c.oldPassword + "'/'" + c.newPassword +
                     "'/'" + c.reEntered + "'");
        fake.messages.clear();
        type(dialog->tfOldPassword, QString::fromUtf8(c.oldPassword));
        type(dialog->tfNewPassword, QString::fromUtf8(c.newPassword));
        type(dialog->tfRePassword, QString::fromUtf8(c.reEntered));
        press(dialog->bbSave);
        EXPECT_EQ(fake.messages, QStringList{c.message});
        EXPECT_EQ(Windows::Live<WinSetpwWin>(), dialog);
        EXPECT_EQ(texts({dialog->tfOldPassword, dialog->tfNewPassword, dialog->tfRePassword}),
                  QStringList({QString::fromUtf8(c.oldPassword), QString::fromUtf8(c.newPassword),
                               QString::fromUtf8(c.reEntered)}));
    }
    // Checked once after the loop, which is enough: a write made by any of the cases would still
    // show here.
    EXPECT_EQ(storedPwWin(), before);
    EXPECT_EQ(Windows::Live<WinWarning>(), nullptr);
}

TEST_F(DialogsTest, RemoveRefusesAWrongOrEmptyPasswordAndWritesNothing)
{
    // The blanks at both ends are part of the password. If the check trimmed its input, "spaced"
    // would be accepted, and if it ignored letter case, " Spaced " would be.
    setMasterPassword(QStringLiteral(" spaced "));
    const QStringList before = storedPwWin();
    WinRemovepwWin* dialog = openRemove();
    ASSERT_NE(dialog, nullptr);
    for (const char* typed : {"", "spaced", " Spaced "}) {
        SCOPED_TRACE(typed);
        fake.messages.clear();
        type(dialog->tfOldPassword, QString::fromUtf8(typed));
        press(dialog->bbRemove);
        EXPECT_EQ(fake.messages, QStringList{WrongOldPassword});
        EXPECT_EQ(Windows::Live<WinRemovepwWin>(), dialog);
        EXPECT_EQ(dialog->tfOldPassword->text(), QString::fromUtf8(typed));
    }
    EXPECT_EQ(storedPwWin(), before);
}

// ---- Writes -------------------------------------------------------------------------------

// Notes, each time the security notice shows, whether a password dialog was still open.
class NoticeWatch final : public QObject {
public:
    // A filter on the application object sees events before the widget they are meant for. This
    // way the watch needs no pointer to the notice, which does not exist yet when the watch is set
    // up.
    NoticeWatch() { qApp->installEventFilter(this); }
    ~NoticeWatch() override { qApp->removeEventFilter(this); }
    QList<bool> dialogsOpenAtShow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Matched by object name, because the window is seen here only as a plain QObject. One
        // entry is added for each Show event, so the length of the list also tells how often the
        // notice appeared.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("WinWarning")) {
            dialogsOpenAtShow << (Windows::Live<WinSetpwWinFirst>() != nullptr ||
                                  Windows::Live<WinSetpwWin>() != nullptr);
        }
        // False passes the event on, so the notice is shown as usual.
        return false;
    }
};

// Goes through two saves, first from no password to one and then from that one to another, with
// the same watch running across both.
TEST_F(DialogsTest, SavingClosesAndWipesTheDialogBeforeTheNoticeOpens)
{
    WinSetpwWinFirst* first = openFirstTime();
    ASSERT_NE(first, nullptr);
    // These pointers become null when the fields are deleted. The test can therefore tell a wiped
    // field from one that is already gone before it reads the text.
    const QPointer<QLineEdit> newField = first->tfNewPassword;
    const QPointer<QLineEdit> reField = first->tfRePassword;
    type(first->tfNewPassword, QStringLiteral(" first pass "));
    type(first->tfRePassword, QStringLiteral(" first pass "));
    NoticeWatch watch;
    press(first->bbTable1);
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(Windows::Live<WinSetpwWinFirst>(), nullptr);
    // A list with a single false means one notice, shown when neither password dialog was live any
    // more.
    EXPECT_EQ(watch.dialogsOpenAtShow, QList<bool>{false}) << "closed before the notice shows";
    ASSERT_FALSE(newField.isNull()) << "deleted later, after the close";
    EXPECT_TRUE(newField->text().isEmpty());
    EXPECT_TRUE(reField->text().isEmpty());
    auto* warning = Windows::Live<WinWarning>();
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->windowTitle(), QStringLiteral("Keyloft Mac -Security"));

    // Stored as a hash, blanks and all; the loaded value follows at the next reload.
    QStringList stored = storedPwWin();
    ASSERT_EQ(stored.size(), 1);
    // Searched for without the outer blanks, so the password would be found in the record whether
    // it was stored trimmed or as typed.
    EXPECT_FALSE(stored[0].contains(QStringLiteral("first pass")));
    app->StoragesGetUpdate();
    // The blanks typed into the dialog have to survive hashing: the padded text is accepted and
    // the trimmed one is not.
    EXPECT_TRUE(app->CheckMasterPassword(QStringLiteral(" first pass ")));
    EXPECT_FALSE(app->CheckMasterPassword(QStringLiteral("first pass")));

    // The next Set Master Password is the change dialog.
    WinSetpwWin* change = openChange();
    ASSERT_NE(change, nullptr);
    type(change->tfOldPassword, QStringLiteral(" first pass "));
    // The new password is the very text that the record holds when no password is set. It must
    // still be stored as a hash, otherwise the next reload would take the record to mean that
    // there is none.
    type(change->tfNewPassword, QStringLiteral("pwWin"));
    type(change->tfRePassword, QStringLiteral("pwWin"));
    // Closed so that the notice from the next save sends a Show event of its own and gives the
    // watch its second entry.
    Windows::Live<WinWarning>()->close();
    press(change->bbSave);
    EXPECT_EQ(watch.dialogsOpenAtShow, QList<bool>({false, false}));
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(Windows::Live<WinSetpwWin>(), nullptr);
    // Fetched again, since the earlier pointer belongs to the notice that was closed before the
    // save.
    warning = Windows::Live<WinWarning>();
    ASSERT_NE(warning, nullptr);
    stored = storedPwWin();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_NE(stored[0], QStringLiteral("pwWin")) << "the sentinel's text is a password too";
    app->StoragesGetUpdate();
    EXPECT_TRUE(app->IsMasterPasswordSet());
    EXPECT_TRUE(app->CheckMasterPassword(QStringLiteral("pwWin")));
    EXPECT_EQ(storedEntries(), Entries);

    press(warning->bbClose);
    EXPECT_EQ(Windows::Live<WinWarning>(), nullptr);
}

// Here the settings database refuses the record while the entries store can still be written. The
// store must therefore come out unchanged as well, or the two would no longer agree on the
// password.
TEST_F(DialogsTest, AWriteFailureIsReportedAndTheDialogStaysAsTyped)
{
    setMasterPassword(QStringLiteral("current"));
    const QStringList before = storedPwWin();
    refuseSettingsWrites();

    // The typed texts belong to the fields by position, so both lists must have the same length
    // and order.
    struct Case {
        const char* what;
        std::function<PasswordWindow*()> open;
        std::function<QList<QLineEdit*>(PasswordWindow*)> fields;
        QStringList typed;
        std::function<QAbstractButton*(PasswordWindow*)> write;
    };
    // The first case shows its dialog directly. A password is already set, so the menu item would
    // open the change dialog instead. The other two can go through the menu.
    const Case cases[] = {
        {"first time",
         [] { return Windows::Show<WinSetpwWinFirst>(); },
         [](PasswordWindow* w) {
             auto* d = static_cast<WinSetpwWinFirst*>(w);
             return QList<QLineEdit*>{d->tfNewPassword, d->tfRePassword};
         },
         {"brand new", "brand new"},
         [](PasswordWindow* w) { return static_cast<WinSetpwWinFirst*>(w)->bbTable1; }},
        {"change",
         [this] { return openChange(); },
         [](PasswordWindow* w) {
             auto* d = static_cast<WinSetpwWin*>(w);
             return QList<QLineEdit*>{d->tfOldPassword, d->tfNewPassword, d->tfRePassword};
         },
         {"current", "changed", "changed"},
         [](PasswordWindow* w) { return static_cast<WinSetpwWin*>(w)->bbSave; }},
        {"remove",
         [this] { return openRemove(); },
         [](PasswordWindow* w) {
             return QList<QLineEdit*>{static_cast<WinRemovepwWin*>(w)->tfOldPassword};
         },
         {"current"},
         [](PasswordWindow* w) { return static_cast<WinRemovepwWin*>(w)->bbRemove; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.messages.clear();
        PasswordWindow* dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        const QList<QLineEdit*> fields = c.fields(dialog);
        for (int i = 0; i < fields.size(); ++i) type(fields[i], c.typed[i]);
        press(c.write(dialog));

        // Only the store that failed is reported.
        ASSERT_EQ(fake.messages.size(), 1) << fake.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("Storages Error: ")));
        EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("refused")));
        // Error texts may quote what the database reported, so the message is searched for each
        // password that was typed.
        for (const QString& message : fake.messages) {
            for (const QString& secret : c.typed) EXPECT_FALSE(message.contains(secret));
        }
        // Compared with the same pointer, so a dialog that was closed and replaced by a new one
        // would not pass.
        EXPECT_EQ(Windows::LiveByName(dialog->metaObject()->className()), dialog);
        EXPECT_TRUE(dialog->isVisible());
        QStringList now;
        for (QLineEdit* field : fields) now << field->text();
        EXPECT_EQ(now, c.typed);
        EXPECT_EQ(Windows::Live<WinWarning>(), nullptr);
        // Whatever a later commit saves, the record is the one before.
        EXPECT_EQ(storedPwWin(), before);
        EXPECT_EQ(storedEntries(), Entries);
        // The refused dialog is still open, and it has to go before the next case opens its own.
        dialog->close();
    }
}

// The store cannot be written: nothing changes, on disk or in what the person is told.
TEST_F(DialogsTest, AStoreThatCannotBeWrittenIsReportedAndNothingChanges)
{
    // The path is needed because the checks below try passwords on the file itself and do not ask
    // the running app.
    const QString store = folder.file(EntriesStore::FileName);
    struct Case {
        const char* what;
        // No value means that the case starts without a password. It also selects which check of
        // the store applies after the failure.
        std::optional<QString> before;  // the master password before
        std::function<void()> typeAndPress;
    };
    // The first-time case has to come first, while no password is set. The cases after it set one,
    // and a failed remove leaves it in place.
    const Case cases[] = {
        {"first time", std::nullopt,
         [this] {
             WinSetpwWinFirst* d = openFirstTime();
             type(d->tfNewPassword, QStringLiteral("brand new"));
             type(d->tfRePassword, QStringLiteral("brand new"));
             press(d->bbTable1);
         }},
        {"change", QStringLiteral("current"),
         [this] {
             WinSetpwWin* d = openChange();
             type(d->tfOldPassword, QStringLiteral("current"));
             type(d->tfNewPassword, QStringLiteral("changed"));
             type(d->tfRePassword, QStringLiteral("changed"));
             press(d->bbSave);
         }},
        {"remove", QStringLiteral("current"),
         [this] {
             WinRemovepwWin* d = openRemove();
             type(d->tfOldPassword, QStringLiteral("current"));
             press(d->bbRemove);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) setMasterPassword(*c.before);
        const QStringList record = storedPwWin();
        fake.messages.clear();
        // The hook fails the rename step alone, so the other steps that ask it go ahead.
        AtomicFile::SetFailureForTests(
            [](AtomicFile::Step step) { return step == AtomicFile::Step::Rename; });
        c.typeAndPress();
        // Taken away straight after the press, so that the checks and the password set for the
        // next case can write normally.
        AtomicFile::SetFailureForTests({});
        // Only the store that failed is reported.
        ASSERT_EQ(fake.messages.size(), 1) << fake.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("DataQ Error: ")));
        EXPECT_EQ(Windows::Live<WinWarning>(), nullptr);
        EXPECT_EQ(storedPwWin(), record);
        // With a password before, the store must still open under that one. Without one, the file
        // must not have become sealed. For example, after the failed change a key is still found
        // for "current".
        if (c.before) {
            EXPECT_NE(SealedStores::keyFor(store, *c.before), nullptr);
        } else {
            EXPECT_FALSE(StoreCipher::LooksSealed(folder.read(EntriesStore::FileName)));
        }
        EXPECT_EQ(storedEntries(), Entries);
        // At most one of these is open after a case, and the other lookups give null.
        for (QWidget* dialog : {static_cast<QWidget*>(Windows::Live<WinSetpwWinFirst>()),
                                static_cast<QWidget*>(Windows::Live<WinSetpwWin>()),
                                static_cast<QWidget*>(Windows::Live<WinRemovepwWin>())}) {
            if (dialog != nullptr) dialog->close();
        }
    }
}

// The record and the way back of the store both fail: the person is told which password opens
// the entries now, and that is what the files say.
TEST_F(DialogsTest, AFailedWriteWhoseUndoFailsTooSaysWhichPasswordOpensTheEntries)
{
    const QString store = folder.file(EntriesStore::FileName);
    // Declared outside the injector because the hook goes on counting after the injector has
    // returned.
    int storeWrites = 0;
    // Fails the store write numbered failing; refuses the settings writes from the store write
    // numbered refuseAt (0: from now).
    const auto inject = [&](int failing, int refuseAt) {
        // With (2, 0) settings writes are refused at once, the first store write succeeds and the
        // second, which would undo it, fails. With (1, 1) a settings write made before the store
        // is touched still goes through. The first store write then fails, and settings writes
        // from there on are refused.
        storeWrites = 0;
        if (refuseAt == 0) refuseSettingsWrites();
        // The two numbers are copied into the hook, since they are parameters and gone once the
        // injector returns. The counter is shared by reference.
        AtomicFile::SetFailureForTests([&, failing, refuseAt](AtomicFile::Step step) {
            // Counting at the create step alone gives one count for each store write, however many
            // other steps ask the hook.
            if (step != AtomicFile::Step::Create) return false;
            // The counter goes up before the comparison, so the first write is number 1. A
            // refuseAt of 0 never matches here and is dealt with above.
            if (++storeWrites == refuseAt) refuseSettingsWrites();
            return storeWrites == failing;
        });
    };
    // The refusal is a trigger inside the settings database, so it lasts until it is dropped and
    // committed. ASSERT leaves just this lambda, so the callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the whole test when it cannot be removed.
    const auto endFailures = [this] {
        AtomicFile::SetFailureForTests({});
        ASSERT_TRUE(app->StoragesDB->SQLExecute(QStringLiteral("drop trigger refuse")));
        ASSERT_TRUE(app->StoragesDB->Commit());
    };
    // Three messages are expected in a fixed order: the store's error, the settings' error, then
    // the plain sentence that says which password applies. The list is cleared at the end, so each
    // of the three parts of the test counts from zero.
    const auto expectTold = [this](const QString& plainly) {
        ASSERT_EQ(fake.messages.size(), 3) << fake.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("DataQ Error: ")));
        EXPECT_TRUE(fake.messages[1].startsWith(QStringLiteral("Storages Error: ")));
        EXPECT_TRUE(fake.messages[2].startsWith(plainly)) << fake.messages[2].toStdString();
        fake.messages.clear();
    };
    // Looks for the web address of each entry in the files of the folder, so a readable copy left
    // behind by a failed write or undo would be found.
    const auto expectNoEntryInClear = [this] {
        for (const QStringList& entry : Entries) {
            const QString text = webAddress(entry);
            EXPECT_EQ(SealedStores::filesHolding(folder.path(), text), QStringList())
                << text.toStdString();
        }
    };
    const QString newOpens =
        QStringLiteral("Your entries are now encrypted under the new master password");

    // First time: the store is sealed under the new password, the record still says none.
    WinSetpwWinFirst* first = openFirstTime();
    ASSERT_NE(first, nullptr);
    type(first->tfNewPassword, QStringLiteral("brand new"));
    type(first->tfRePassword, QStringLiteral("brand new"));
    // The store is sealed by write 1, the record is refused, and write 2, which would bring back
    // the unsealed store, fails.
    inject(2, 0);
    press(first->bbTable1);
    ASSERT_NO_FATAL_FAILURE(endFailures());
    expectTold(newOpens);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(Windows::Live<WinWarning>(), nullptr);
    EXPECT_NE(SealedStores::keyFor(store, QStringLiteral("brand new")), nullptr);
    // The two files now disagree: the store opens with "brand new" while the record still says
    // that no password is set.
    EXPECT_EQ(storedPwWin(), QStringList{QStringLiteral("pwWin")});
    EXPECT_EQ(storedEntries(), Entries);
    expectNoEntryInClear();
    first->close();

    // Change: the new password opens the store, the record still holds the old one.
    setMasterPassword(QStringLiteral("current"));
    WinSetpwWin* change = openChange();
    ASSERT_NE(change, nullptr);
    type(change->tfOldPassword, QStringLiteral("current"));
    type(change->tfNewPassword, QStringLiteral("changed"));
    type(change->tfRePassword, QStringLiteral("changed"));
    inject(2, 0);
    press(change->bbSave);
    ASSERT_NO_FATAL_FAILURE(endFailures());
    expectTold(newOpens);
    // The store is tried with the new password and the record below with the old one, because
    // after this failure each of them follows a different password.
    EXPECT_NE(SealedStores::keyFor(store, QStringLiteral("changed")), nullptr);
    QStringList record = storedPwWin();
    ASSERT_EQ(record.size(), 1);
    // Tested on the record as read from the database and not on the value the app has loaded, as
    // the two can differ until a reload.
    EXPECT_TRUE(MasterPassword::CheckMasterPassword(record[0], QStringLiteral("current")));
    EXPECT_EQ(storedEntries(), Entries);
    expectNoEntryInClear();
    change->close();

    // Remove: the store stays sealed under the password, which still opens it.
    setMasterPassword(QStringLiteral("current"));
    WinRemovepwWin* remove = openRemove();
    ASSERT_NE(remove, nullptr);
    type(remove->tfOldPassword, QStringLiteral("current"));
    // Unlike the cases above, settings writes are refused only once the store write begins. The
    // record can therefore be changed first and then not be put back.
    inject(1, 1);
    press(remove->bbRemove);
    ASSERT_NO_FATAL_FAILURE(endFailures());
    expectTold(
        QStringLiteral("The master password could not be removed: your entries stay "
                       "encrypted under it, and it still opens them."));
    EXPECT_TRUE(remove->isVisible());
    // The store is what decides here: it must still be sealed under the password that the message
    // names.
    EXPECT_NE(SealedStores::keyFor(store, QStringLiteral("current")), nullptr);
    EXPECT_EQ(storedEntries(), Entries);
    expectNoEntryInClear();
    // The next start asks for it, and the record follows the store again.
    discardApp();
    // A new app object reads the files from the start, as a restart would, so nothing remembered
    // from the failed remove can help it.
    ASSERT_TRUE(makeApp().Event_Open());
    // The main window must not appear before the password has been given, so the password window
    // is the one that is live.
    EXPECT_EQ(Windows::Live<WinMain>(), nullptr);
    ASSERT_NE(Windows::Live<WinAppPassword>(), nullptr);
    ASSERT_TRUE(app->UnlockEntries(QStringLiteral("current")));
    // The check below uses the loaded value, so the record is read again after the unlock.
    app->StoragesGetUpdate();
    EXPECT_TRUE(app->CheckMasterPassword(QStringLiteral("current")));
}

TEST_F(DialogsTest, ARemoveThatSucceedsClosesThenSaysSo)
{
    setMasterPassword(QStringLiteral("current"));
    WinRemovepwWin* dialog = openRemove();
    ASSERT_NE(dialog, nullptr);
    type(dialog->tfOldPassword, QStringLiteral("current"));
    bool closedFirst = false;
    // Looks for the dialog at the moment the message is given. Looking after the press would not
    // tell which of the two came first.
    fake.onMessage = [&](const QString&) {
        closedFirst = Windows::Live<WinRemovepwWin>() == nullptr;
    };
    press(dialog->bbRemove);
    fake.onMessage = nullptr;
    EXPECT_EQ(fake.messages,
              QStringList{QStringLiteral("Your Master Password has been successfully removed")});
    EXPECT_TRUE(closedFirst);
    // Still readable because the closed dialog is deleted later, and already wiped by the close.
    EXPECT_TRUE(dialog->tfOldPassword->text().isEmpty());
    EXPECT_EQ(storedPwWin(), QStringList{QStringLiteral("pwWin")});
    EXPECT_EQ(Windows::Live<WinWarning>(), nullptr);

    // Now the remove item shows the no-password notice, and Set the first-time dialog.
    fake.messages.clear();
    // With no password left there is nothing to remove, so the same menu item now leads to the
    // notice.
    item("FileRemoveMasterPassword")->trigger();
    EXPECT_EQ(Windows::Live<WinRemovepwWin>(), nullptr);
    ASSERT_NE(Windows::Live<WinWarnpw>(), nullptr);
    EXPECT_TRUE(Windows::Live<WinWarnpw>()->isVisible());
    // The opener also checks that the change dialog did not appear, which confirms that the menu
    // goes by the removed password.
    EXPECT_NE(openFirstTime(), nullptr);
    EXPECT_EQ(storedEntries(), Entries);
}

// Another program has the store open in write-ahead-log mode: setting a password is refused with
// a message that says so, and nothing changes until that program lets go.
TEST_F(DialogsTest, SettingAPasswordWhileAnotherProgramHoldsTheStoreIsRefused)
{
    const QString store = folder.file(EntriesStore::FileName);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &other), SQLITE_OK);
    // A plain BEGIN takes no lock in SQLite. The SELECT is what starts the read transaction, and
    // the transaction then keeps the store in use until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL; BEGIN; SELECT count(*) FROM ListTable",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    WinSetpwWinFirst* dialog = openFirstTime();
    ASSERT_NE(dialog, nullptr);
    type(dialog->tfNewPassword, QStringLiteral("brand new"));
    type(dialog->tfRePassword, QStringLiteral("brand new"));
    press(dialog->bbTable1);
    // The whole text is compared, path included, so the user is told which file is in use.
    EXPECT_EQ(fake.messages, QStringList{EntriesLock::StoreInUseMessage(store)});
    EXPECT_EQ(Windows::Live<WinSetpwWinFirst>(), dialog) << "the dialog stays as typed";
    EXPECT_EQ(storedPwWin(), QStringList{QStringLiteral("pwWin")});
    // The refusal has to come before the store is rewritten, so the file must still be unsealed.
    EXPECT_FALSE(StoreCipher::LooksSealed(folder.read(EntriesStore::FileName)));
    EXPECT_EQ(storedEntries(), Entries);

    // The rollback ends the read transaction and the close gives up the connection. When the last
    // connection to a database in this mode closes, SQLite copies the log back into the main file.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    fake.messages.clear();
    // Pressed again without typing anything, which works because the refusal left both fields as
    // they were.
    press(dialog->bbTable1);
    EXPECT_EQ(Windows::Live<WinSetpwWinFirst>(), nullptr);
    EXPECT_NE(SealedStores::keyFor(store, QStringLiteral("brand new")), nullptr);
    // SQLite names its log and shared-memory files after the database with a suffix that begins
    // with a hyphen. None may remain, because a log can hold pages of the store from before it was
    // sealed.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("mydata.pwd-*")}, QDir::Files),
              QStringList());
    EXPECT_EQ(storedEntries(), Entries);
}

// The password changes between the opening of the dialog and the press, so a check against a value
// kept since the opening would accept "first" and turn down "second".
TEST_F(DialogsTest, RemoveChecksThePasswordAsStoredNowNotAsLoadedBefore)
{
    setMasterPassword(QStringLiteral("first"));
    WinRemovepwWin* remove = openRemove();
    ASSERT_NE(remove, nullptr);
    // Changed behind the open dialog's back.
    ASSERT_TRUE(app->RewriteMasterPassword(QStringLiteral("second")));
    type(remove->tfOldPassword, QStringLiteral("first"));
    press(remove->bbRemove);
    EXPECT_EQ(fake.messages, QStringList{WrongOldPassword});
    type(remove->tfOldPassword, QStringLiteral("second"));
    press(remove->bbRemove);
    // The earlier refusal is still in the list, so the last message is the one that belongs to
    // this press.
    EXPECT_EQ(fake.messages.last(),
              QStringLiteral("Your Master Password has been successfully removed"));
}

}  // namespace
