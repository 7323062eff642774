// The gear buttons of the three entry forms, pressed on the real forms: the content editor, the
// new-entry window and the edit-entry window.
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

#include "EditingFixture.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"
#include "generator/GeneratorButtons.h"
#include "platform/NoteArea.h"

namespace {

using GeneratorButtons::Role;

// What a press of each role writes: the shape of the whole text.
bool hasShape(Role role, const QString& text)
{
    switch (role) {
    case Role::Name:
        return QRegularExpression(QStringLiteral("^Name[0-9]{7}$")).match(text).hasMatch();
    case Role::Username:
        return QRegularExpression(QStringLiteral("^myUN[0-9]{4}$")).match(text).hasMatch();
    case Role::Password:
        // The first pattern fixes length and alphabet, and the three searches then demand one
        // character of each kind. "abcdefghijk1" has twelve allowed characters but still fails,
        // because it has no capital.
        return QRegularExpression(QStringLiteral("^[0-9A-Za-z]{12}$")).match(text).hasMatch() &&
               text.contains(QRegularExpression(QStringLiteral("[0-9]"))) &&
               text.contains(QRegularExpression(QStringLiteral("[A-Z]"))) &&
               text.contains(QRegularExpression(QStringLiteral("[a-z]")));
    }
    // Reached only by a value outside the three roles, so a role added without a shape here fails
    // its test.
    return false;
}

// The values keep the order of the fields, so an index into one list is good for the other.
QStringList texts(const std::vector<QLineEdit*>& fields)
{
    QStringList values;
    for (const QLineEdit* field : fields) values << field->text();
    return values;
}

// The pointer entering a button at a point of it; returns that point on the screen.
QPoint enter(QWidget* button)
{
    // Off the corner and with unequal coordinates, so a hint placed from the button's origin or
    // with x and y swapped lands elsewhere.
    const QPoint local(6, 9);
    const QPoint global = button->mapToGlobal(local);
    QCursor::setPos(global);
    QEnterEvent event{QPointF(local), QPointF(local), QPointF(global)};
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack and callers can check the hint at once.
    QCoreApplication::sendEvent(button, &event);
    return global;
}

class GearButtonsTest : public EditingFixture {
protected:
    void SetUp() override { start(standardEntries()); }

    // Clicks only when the button is not yet checked, so calling this with the detail form already
    // up leaves it alone. It returns void because ASSERT macros need that.
    void detailForm()
    {
        if (!win->bbDetail->isChecked()) click(win->bbDetail);
        ASSERT_TRUE(win->bbDetail->isChecked());
    }
    // The order matters: a field's position here is its slot in the list from texts(), with TFun
    // at 1 and tfPW at 3.
    std::vector<QLineEdit*> editorFields() const
    {
        return {win->TFName, win->TFun, win->tfAcc, win->tfPW, win->tfURL, win->tfComment};
    }
};

TEST_F(GearButtonsTest, TheEditorsGearsFillOneFieldKeepTheFocusAndSaveNothing)
{
    detailForm();
    chooseEntry(QStringLiteral("Bank"));
    // Pointers to members let one loop body serve both gears; each is resolved against win inside
    // the loop.
    struct Case {
        Role role;
        BevelButton* WinMain::*button;
        QLineEdit* WinMain::*field;
        QLineEdit* WinMain::*focused;
    };
    // In each row the focused field differs from the one the gear fills, so a press that moved the
    // focus to its target would be caught.
    const Case cases[] = {
        {Role::Username, &WinMain::bbUNgen, &WinMain::TFun, &WinMain::TFName},
        {Role::Password, &WinMain::bbPWgen, &WinMain::tfPW, &WinMain::tfComment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GeneratorButtons::Hint(c.role).toStdString());
        QLineEdit* focused = win->*c.focused;
        QTest::mouseClick(focused, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(focused->hasFocus());
        // The first gear's value was stored when this click left the Name field.
        const QStringList before = stored();
        // Taken after the click that sets the focus and before the press, so any difference found
        // later comes from the press alone.
        QStringList expected = texts(editorFields());
        const QString note = win->tfTemp->toPlainText();

        click(win->*c.button);
        QLineEdit* field = win->*c.field;
        EXPECT_TRUE(hasShape(c.role, field->text())) << field->text().toStdString();
        const std::vector<QLineEdit*> fields = editorFields();
        // The generated value can't be known beforehand, so it is copied into its own slot, for
        // the password slot 3. The comparison below then tests the other five fields, while
        // hasShape has judged this one.
        expected[std::find(fields.begin(), fields.end(), field) - fields.begin()] = field->text();
        EXPECT_EQ(texts(editorFields()), expected) << "only the gear's field changes";
        EXPECT_EQ(win->tfTemp->toPlainText(), note);
        EXPECT_TRUE(focused->hasFocus()) << "the focus stays";
        EXPECT_EQ(stored(), before) << "a press writes nothing";

        enter(win->*c.button);
        EXPECT_EQ(win->LabelLeft->text(), GeneratorButtons::Hint(c.role));
    }
    // Checked after both presses, so it also shows that the password press left the user name and
    // its digits in step. With z4 at "0417" the field must read "myUN0417".
    EXPECT_EQ(win->TFun->text(), QStringLiteral("myUN") + win->Quick.z4) << "the window's own";
    EXPECT_EQ(win->tfPW->echoMode(), QLineEdit::Password) << "masked while Show is up";
    EXPECT_TRUE(fake.tooltips.empty()) << "the main window's hints go to its tooltip bar";
    EXPECT_TRUE(fake.messages.isEmpty());

    // Leaving the field later stores the entry with the generated values among its own.
    const QString username = win->TFun->text();
    const QString password = win->tfPW->text();
    tabOut(win->tfComment);
    EXPECT_TRUE(stored().contains(QStringLiteral("Bank|Work|") + username + QLatin1Char('|') +
                                  password + QStringLiteral("|line 1\nline 2")))
        << stored().join(QLatin1Char(',')).toStdString();
}

TEST_F(GearButtonsTest, AGeneratedPasswordWithTheFocusInTheListIsSavedBeforeAnotherEntryLoads)
{
    detailForm();
    chooseEntry(QStringLiteral("Bank"));
    // With the focus in the list, no edit field is left when the next entry is chosen, so the save
    // has to come from the change of entry itself.
    ASSERT_TRUE(win->lbList->hasFocus());
    click(win->bbPWgen);
    const QString generated = win->tfPW->text();
    EXPECT_TRUE(hasShape(Role::Password, generated));
    EXPECT_TRUE(win->lbList->hasFocus());
    chooseEntry(QStringLiteral("Mail"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("Mail"));
    // Only the password differs from the entry as it started: "user" and the two-line note must
    // come through the save unchanged.
    EXPECT_EQ(stored().at(0),
              QStringLiteral("Bank|Work|user|") + generated + QStringLiteral("|line 1\nline 2"));
    chooseEntry(QStringLiteral("Bank"));
    EXPECT_EQ(win->tfPW->text(), generated) << "reloaded from the store";
    EXPECT_TRUE(fake.messages.isEmpty());
}

// Both entry windows, each gear in turn, with the focus in another field of the window.
TEST_F(GearButtonsTest, TheWindowsGearsFillOneFieldKeepTheFocusSaveNothingAndHintBelow)
{
    click(win->bbMini);
    chooseEntry(QStringLiteral("Mail"));
    // Taken once for both windows, so a write by the first would also show in the checks on the
    // second.
    const QStringList before = stored();
    const struct {
        const char* window;
        std::function<EntryWindow*()> open;
    } windows[] = {
        {"new entry",
         [this]() -> EntryWindow* {
             click(win->bbCreateDoc);
             return Windows::Live<WinNewList>();
         }},
        {"edit entry",
         [this]() -> EntryWindow* {
             chooseEntry(QStringLiteral("Mail"));
             win->_DocEdit_Action();
             return Windows::Live<WinEditList>();
         }},
    };
    for (const auto& kind : windows) {
        SCOPED_TRACE(kind.window);
        EntryWindow* w = kind.open();
        ASSERT_NE(w, nullptr);
        // Read after the window is open, because opening the edit window first chooses an entry in
        // the main one.
        const QStringList mainFields = texts(editorFields());
        w->activateWindow();
        // A widget has the focus only while its window is active, so the hasFocus checks below
        // depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // Indexed by the numeric value of Role, so the order must stay name, user name, password.
        QAbstractButton* const gears[] = {w->findChild<QAbstractButton*>("bbName"),
                                          w->findChild<QAbstractButton*>("bbUN"),
                                          w->findChild<QAbstractButton*>("bbPW")};
        const std::vector<QLineEdit*> fields{w->TFName, w->TFun,  w->tfAcc,
                                             w->tfPW,   w->tfURL, w->tfComment};
        for (const Role role : {Role::Name, Role::Username, Role::Password}) {
            SCOPED_TRACE(GeneratorButtons::Hint(role).toStdString());
            // No gear writes to tfAcc, so it can hold the focus for all three roles.
            QTest::mouseClick(w->tfAcc, Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(w->tfAcc->hasFocus());
            QStringList expected = texts(fields);
            const QString note = w->tfTemp->toPlainText();
            const QString z = w->Quick.z;

            click(gears[static_cast<int>(role)]);
            // The roles map to slots 0, 1 and 3; slot 2 is tfAcc, which holds the focus.
            QLineEdit* field = fields[role == Role::Name ? 0 : role == Role::Username ? 1 : 3];
            EXPECT_TRUE(hasShape(role, field->text())) << field->text().toStdString();
            expected[role == Role::Name ? 0 : role == Role::Username ? 1 : 3] = field->text();
            EXPECT_EQ(texts(fields), expected) << "only the gear's field changes";
            EXPECT_EQ(w->tfTemp->toPlainText(), note);
            EXPECT_TRUE(w->tfAcc->hasFocus()) << "the focus stays";
            EXPECT_EQ(w->Quick.z, z) << "a password press keeps the window's z";
            // From the window's own digits, renewed by the press.
            const QString digits = role == Role::Name       ? QStringLiteral("Name") + w->Quick.z7
                                   : role == Role::Username ? QStringLiteral("myUN") + w->Quick.z4
                                                            : field->text();
            EXPECT_EQ(field->text(), digits);
            EXPECT_EQ(stored(), before) << "a press writes nothing";

            // Emptied for each gear, so the count of one below belongs to this pointer entry
            // alone.
            fake.tooltips.clear();
            const QPoint pointer = enter(gears[static_cast<int>(role)]);
            ASSERT_EQ(fake.tooltips.size(), 1u) << "at once";
            EXPECT_EQ(fake.tooltips[0].first, GeneratorButtons::Hint(role));
            // The hint sits 20 pixels under the pointer: entering at (106, 209) on the screen puts
            // it at (106, 229).
            EXPECT_EQ(fake.tooltips[0].second, pointer + QPoint(0, 20));
        }
        EXPECT_EQ(texts(editorFields()), mainFields) << "the main window is untouched";
        // Holds because this test never presses a gear of the main window, so digits found here
        // would have come from the entry window's presses.
        EXPECT_TRUE(win->Quick.z4.isEmpty()) << "another window's generator is untouched";
        w->close();
        EXPECT_EQ(stored(), before) << "closing without OK or Save writes nothing";
    }
    EXPECT_TRUE(fake.messages.isEmpty());
}

}  // namespace
