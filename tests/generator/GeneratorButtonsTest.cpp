/*
 * Checks that pressing a generator button fills its own text field and that pointing at the button
 * shows its hint. The form built here stands for a real entry window, so a simulated click runs
 * through the button's signal to GeneratorButtons::Press with the form's own QuickGenerator and
 * the target field. Enter events go through the form's event filter to GeneratorButtons::ShowHint,
 * and the tests read the recorded result from FakePlatform. The fixture shows and activates the
 * form before each test, because the focus checks need an active window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "FakePlatform.h"
#include "generator/GeneratorButtons.h"
#include "generator/QuickGenerator.h"
#include "platform/BevelButton.h"

namespace {

using GeneratorButtons::Role;

// A stand-in for an entry window: Name, Username and Password fields, each with a gear button
// wired the way the entry forms wire theirs, and the window's own quick generator.
class EntryForm : public QWidget {
public:
    // The click handler keeps a reference to its row, not a copy. That works because rows is a
    // member array that never moves or grows while the form lives.
    EntryForm()
    {
        resize(400, 200);
        int top = 10;
        for (Row& row : rows) {
            row.field = new QLineEdit(this);
            row.field->setGeometry(10, top, 200, 23);
            row.button = new BevelButton(this);
            row.button->setGeometry(316, top, 24, 24);
            QObject::connect(row.button, &QToolButton::clicked, this,
                             [this, &row] { GeneratorButtons::Press(row.role, quick, row.field); });
            row.button->installEventFilter(this);
            top += 40;
        }
    }

    struct Row {
        Role role;
        QLineEdit* field = nullptr;
        BevelButton* button = nullptr;
    };
    Row rows[3] = {{Role::Name}, {Role::Username}, {Role::Password}};
    QuickGenerator quick;

    // Indexing by the cast ties the order of rows to the numeric values of Role: Name, Username
    // and Password must be 0, 1 and 2. Reordering either one alone would return the wrong row.
    Row& row(Role role) { return rows[static_cast<int>(role)]; }

protected:
    // The MouseEnter handlers: a hint below the pointer.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Enter) {
            for (const Row& r : rows) {
                if (r.button == watched) GeneratorButtons::ShowHint(r.role);
            }
        }
        // The base filter returns false, so the button still handles the Enter event itself after
        // the hint is shown.
        return QWidget::eventFilter(watched, event);
    }
};

class GeneratorButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<EntryForm>();
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    // Input the test queued (QCursor::setPos moves the pointer) is delivered while this
    // application lives: the next application object of the process would meet it with a
    // pointing device that is gone.
    void TearDown() override { QCoreApplication::processEvents(); }

    // Declaration order matters here. QApplication keeps a reference to argc and uses argv for its
    // whole life, so both come before it, and form comes last so that its widgets are destroyed
    // while the application still exists.
    int argc = 1;
    char arg0[8] = "keyloft";
    char* argv[2] = {arg0, nullptr};
    QApplication qapp{argc, argv};
    FakePlatform fake;
    std::unique_ptr<EntryForm> form;
};

// Empty text counts as a failure, so a generator value that a press never filled cannot pass.
bool digitsOnly(const QString& text)
{
    for (QChar c : text) {
        if (!c.isDigit()) return false;
    }
    return !text.isEmpty();
}

TEST_F(GeneratorButtonsTest, APressReplacesItsFieldOnlyAndKeepsTheFocus)
{
    // The focused field always differs from the pressed one, so a press that moved the focus would
    // show. Lengths are prefix plus digits: "Name" and 7 digits give 11, "myUN" and 4 give 8. A
    // password has no prefix, and the empty one matches any text.
    const struct {
        Role role;
        Role focused;  // the field that holds the focus during the press
        const char* prefix;
        int length;
    } cases[] = {
        {Role::Name, Role::Password, "Name", 11},
        {Role::Username, Role::Name, "myUN", 8},
        {Role::Password, Role::Name, "", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GeneratorButtons::Hint(c.role).toStdString());
        for (EntryForm::Row& r : form->rows) r.field->setText(QStringLiteral("typed value"));
        QLineEdit* field = form->row(c.role).field;
        QLineEdit* focused = form->row(c.focused).field;
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
        // QLineEdit emits textEdited for user typing but not for setText, and editingFinished on
        // Return or loss of focus. Both counts stay at zero only if the press sets the text in
        // code and leaves the focus alone.
        QSignalSpy edited(field, &QLineEdit::textEdited);
        QSignalSpy finished(field, &QLineEdit::editingFinished);

        QTest::mouseClick(form->row(c.role).button, Qt::LeftButton);
        const QString text = field->text();
        EXPECT_EQ(text.size(), c.length) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QLatin1String(c.prefix))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("typed"))) << "the whole text is replaced";
        EXPECT_TRUE(focused->hasFocus());
        EXPECT_EQ(edited.count(), 0) << "no signal that a form saves on";
        EXPECT_EQ(finished.count(), 0);
        for (const EntryForm::Row& other : form->rows) {
            if (other.role != c.role) {
                EXPECT_EQ(other.field->text(), QStringLiteral("typed value"));
            }
        }
    }
}

TEST_F(GeneratorButtonsTest, NameAndUserNameComeFromTheFormsRenewedDigitsAndPasswordsKeepZ)
{
    QuickGenerator otherForm;
    otherForm.PWGen();
    otherForm.PWGen7();
    const QString otherZ4 = otherForm.z4;
    form->quick.PWGen();
    const QString z = form->quick.z;

    QTest::mouseClick(form->row(Role::Username).button, Qt::LeftButton);
    // z4 is read after the click because the press itself renews it. PWGen alone leaves it empty,
    // so digits here show that the press used this form's generator.
    EXPECT_TRUE(digitsOnly(form->quick.z4));
    EXPECT_EQ(form->row(Role::Username).field->text(), QStringLiteral("myUN") + form->quick.z4);
    QTest::mouseClick(form->row(Role::Name).button, Qt::LeftButton);
    EXPECT_TRUE(digitsOnly(form->quick.z7));
    EXPECT_EQ(form->row(Role::Name).field->text(), QStringLiteral("Name") + form->quick.z7);

    QTest::mouseClick(form->row(Role::Password).button, Qt::LeftButton);
    const QString first = form->row(Role::Password).field->text();
    QTest::mouseClick(form->row(Role::Password).button, Qt::LeftButton);
    EXPECT_NE(form->row(Role::Password).field->text(), first) << "every press is a new password";
    EXPECT_EQ(form->quick.z, z);
    EXPECT_EQ(otherForm.z4, otherZ4) << "another form's generator is untouched";
}

TEST_F(GeneratorButtonsTest, EnteringAButtonShowsItsHintTwentyPixelsBelowThePointer)
{
    EXPECT_EQ(GeneratorButtons::Hint(Role::Name), QStringLiteral("Name Generator"));
    EXPECT_EQ(GeneratorButtons::Hint(Role::Username), QStringLiteral("Username Generator"));
    EXPECT_EQ(GeneratorButtons::Hint(Role::Password), QStringLiteral("Password Generator"));

    for (const EntryForm::Row& r : form->rows) {
        const QPoint pointer = r.button->mapToGlobal(QPoint(5, 7));
        QCursor::setPos(pointer);
        ASSERT_EQ(QCursor::pos(), pointer);
        // sendEvent delivers the event before it returns, so the hint can be checked at once. For
        // the button point (5, 7), the hint belongs at (5, 27) in the same coordinates.
        QEnterEvent enter(QPointF(5, 7), QPointF(5, 7), QPointF(pointer));
        QCoreApplication::sendEvent(r.button, &enter);
        ASSERT_FALSE(fake.tooltips.empty());
        EXPECT_EQ(fake.tooltips.back().first, GeneratorButtons::Hint(r.role));
        EXPECT_EQ(fake.tooltips.back().second, pointer + QPoint(0, 20));
    }
    // Three buttons entered once each must give three hints in total, so a repeated hint fails
    // here even if its text and position are right.
    EXPECT_EQ(fake.tooltips.size(), 3u);
}

}  // namespace
